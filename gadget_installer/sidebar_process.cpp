/*
 * Finds the Sidebar by listing process IDs, opening each process and comparing its first module's
 * base name with "sidebar.exe", case ignored; the first match may be terminated. Both start
 * functions launch the program SidebarProgram names and return without waiting.
 */
#include "sidebar_process.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include "install_paths.h"
#include "unique_handle.h"

namespace fennick {
namespace {

constexpr DWORD kMaxProcesses = 1024;
constexpr wchar_t kSidebarImage[] = L"sidebar.exe";
// Query, read and terminate; SYNCHRONIZE to wait for the end.
constexpr DWORD kProcessRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE;
// A terminated Sidebar is gone long before this on any machine.
constexpr DWORD kExitWaitMs = 10000;

}  // namespace

bool FindSidebar(bool terminate) {
  DWORD ids[kMaxProcesses] = {};
  DWORD bytes = 0;
  if (!::EnumProcesses(ids, sizeof(ids), &bytes)) return false;
  // At most 1024 process IDs are seen; bytes tells how many were filled.
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    kd::UniqueHandle process(::OpenProcess(kProcessRights, FALSE, ids[i]));
    // A process that refuses these rights is skipped, so a Sidebar that cannot be opened with them
    // is not found.
    if (!process) continue;
    HMODULE first = nullptr;
    DWORD needed = 0;
    wchar_t name[MAX_PATH] = L"";
    // The first module a process lists is its executable, whose base name is the one compared.
    if (!::EnumProcessModules(process.get(), &first, sizeof(first), &needed) ||
        ::GetModuleBaseNameW(process.get(), first, name, MAX_PATH) == 0 || ::lstrcmpiW(name, kSidebarImage) != 0) {
      continue;
    }
    if (terminate && ::TerminateProcess(process.get(), 0)) ::WaitForSingleObject(process.get(), kExitWaitMs);
    return true;
  }
  return false;
}

void StartSidebarForInstall() {
  const std::wstring program = SidebarProgram();
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.lpFile = program.c_str();
  info.nShow = SW_SHOWNORMAL;
  ::ShellExecuteExW(&info);
}

void RestartSidebar() {
  const std::wstring program = SidebarProgram();
  ::ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace fennick
