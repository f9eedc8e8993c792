// notebook.exe: the virtual notebook's console. "notebook <command> ...";
// without a command it lists the commands.
#include <windows.h>

#include "commands.h"
#include "output.h"

namespace {

int Usage() {
  std::wstring text = L"usage: notebook <command> [arguments]\n\n";
  for (const notebook::Command& c : notebook::Commands()) {
    std::wstring usage = c.usage;
    usage.resize(usage.size() < 24 ? 24 : usage.size() + 1, L' ');
    text += L"  " + usage + c.help + L"\n";
  }
  notebook::PrintError(text);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  for (const notebook::Command& c : notebook::Commands()) {
    if (::lstrcmpiW(argv[1], c.name) == 0) return c.run(notebook::Arguments(argv + 2, argv + argc));
  }
  notebook::PrintError(std::wstring(L"unknown command: ") + argv[1] + L"\n");
  return Usage();
}
