// journal [--follow]: prints the journal as it is stored, one event a line.
#include <windows.h>

#include "commands.h"
#include "journal.h"
#include "output.h"

namespace notebook {
namespace {

std::wstring Format(const sim::journal::Entry& e) {
  return e.time + L"  " + e.process + L"[" + std::to_wstring(e.pid) + L"]  " + e.component + L" " + e.event +
         (e.details.empty() ? L"" : L"  " + e.details) + L"\n";
}

}  // namespace

int RunJournal(const Arguments& arguments) {
  bool follow = false;
  for (const std::wstring& a : arguments) {
    if (a == L"--follow" || a == L"-f") {
      follow = true;
    } else {
      PrintError(L"usage: notebook journal [--follow]\n");
      return 2;
    }
  }
  sim::journal::Mark mark = 0;
  for (;;) {
    // Read up to the current end; a reset empties the file, so start over.
    sim::journal::Mark end = sim::journal::CurrentMark();
    if (end < mark) mark = 0;
    for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) Print(Format(e));
    mark = end;
    if (!follow) return 0;
    ::Sleep(200);
  }
}

}  // namespace notebook
