#include "helper_process.h"

#include <cwchar>

namespace sim_test {

std::wstring HelperPath() {
  wchar_t path[MAX_PATH] = L"";
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  wchar_t* slash = std::wcsrchr(path, L'\\');
  if (slash) slash[1] = L'\0';
  return std::wstring(path) + L"sim_platform_helper.exe";
}

kd::UniqueHandle StartHelper(const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + HelperPath() + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return kd::UniqueHandle();
  }
  kd::UniqueHandle thread(pi.hThread);
  return kd::UniqueHandle(pi.hProcess);
}

DWORD WaitForExit(HANDLE process, DWORD timeoutMs) {
  if (::WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process, &code);
  return code;
}

}  // namespace sim_test
