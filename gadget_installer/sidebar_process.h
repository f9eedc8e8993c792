// The running Windows Sidebar as the installer finds, ends and starts it.
#pragma once

namespace fennick {

// True when a process named "sidebar.exe" runs; with terminate, the first
// one found is ended (exit code 0) and waited for.
bool FindSidebar(bool terminate);

// Starts the Sidebar without waiting for it: through ShellExecuteExW for an
// install, ShellExecuteW "open" after an uninstall.
void StartSidebarForInstall();
void RestartSidebar();

}  // namespace fennick
