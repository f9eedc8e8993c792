#include "install.h"

#include <msiquery.h>

#include "logon_task.h"

namespace {

constexpr wchar_t kTaskName[] = L"VELK Q5N";
constexpr DWORD kPathChars = 260;

}  // namespace

extern "C" UINT __stdcall RunOnLogon(MSIHANDLE install) {
  // A value that does not fit is refused (ERROR_MORE_DATA), never cut short
  // into the path of some other program.
  char value[kPathChars] = {};
  DWORD size = kPathChars;
  if (::MsiGetPropertyA(install, "CustomActionData", value, &size) != ERROR_SUCCESS) return 1;
  wchar_t path[kPathChars] = {};
  ::MultiByteToWideChar(CP_ACP, 0, value, -1, path, kPathChars);
  path[kPathChars - 1] = L'\0';
  return static_cast<UINT>(
      logon_task::CreateLogonTask(kTaskName, L"VELK SSD", L"Q5N Logon start", path, false));
}

extern "C" UINT __stdcall DeleteRunOnLogon(MSIHANDLE) {
  if (!logon_task::IsWindows60()) return 1;
  return static_cast<UINT>(logon_task::DeleteLogonTask(kTaskName));
}

int nInstall = 0;

int fnInstall() { return 42; }

CInstall::CInstall() : m_value(0) {}

CInstall& CInstall::operator=(const CInstall& other) {
  m_value = other.m_value;
  return *this;
}
