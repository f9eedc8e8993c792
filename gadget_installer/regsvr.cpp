/*
 * Runs regsvr32 silently on the gadget's server DLL in a child process and blocks until it ends,
 * so registration or unregistration is finished before the caller goes on.
 */
#include "regsvr.h"

#include <windows.h>

#include <vector>

#include "install_paths.h"
#include "unique_handle.h"

namespace fennick {

bool RunRegsvr32(const std::wstring& gadgetFolder, bool unregister) {
  const std::wstring server = gadgetFolder + L"\\" + kServerFileName;
  const std::wstring command =
      (unregister ? std::wstring(L"regsvr32 /s /u  \"") : std::wstring(L"regsvr32 /s \"")) + server + L"\"";
  // CreateProcessW may write into its command line, so it gets a writable, zero-ended copy; with
  // no application name, "regsvr32" is found through the search path.
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  kd::UniqueHandle process(info.hProcess);
  kd::UniqueHandle thread(info.hThread);
  ::WaitForSingleObject(process.get(), INFINITE);
  return true;
}

}  // namespace fennick
