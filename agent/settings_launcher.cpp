#include "settings_launcher.h"

#include <memory>

#include "agent_state.h"
#include "debug_log.h"
#include "settings_window.h"
#include "unique_handle.h"

namespace agent {
namespace {

constexpr wchar_t kThreadFailedText[] = L"CreateThread failed";
constexpr wchar_t kThreadFailedCaption[] = L"Cellwarden";

// What the thread works with, copied so it shares nothing with the window
// thread.
struct LauncherArguments {
  std::wstring programPath;
  HANDLE findingVista;
  HANDLE exitEvent;
};

// A program that cannot be started is skipped: the next signal tries again.
void StartSettingsProgram(const std::wstring& programPath) {
  kd::kAgentLog(programPath.c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(programPath.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return;
  }
  kd::UniqueHandle processHandle(process.hProcess);
  kd::UniqueHandle threadHandle(process.hThread);
}

DWORD WINAPI SettingsLauncherThread(void* parameter) {
  const std::unique_ptr<LauncherArguments> arguments(static_cast<LauncherArguments*>(parameter));
  RunSettingsLauncher(arguments->programPath, arguments->findingVista, arguments->exitEvent);
  return 0;
}

}  // namespace

std::wstring SettingsProgramPath(const std::wstring& agentDirectory) { return agentDirectory + L"\\Quillon.exe"; }

void RunSettingsLauncher(const std::wstring& programPath, HANDLE findingVista, HANDLE exitEvent) {
  // The exit event comes first, so it wins when both are set. Each wait
  // consumes one signal of the auto-reset "FindingVista".
  const HANDLE events[] = {exitEvent, findingVista};
  for (;;) {
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    if (FindSettingsWindow() == nullptr) StartSettingsProgram(programPath);
  }
}

void StartSettingsLauncherThread() {
  AgentState& a = Agent();
  auto arguments = std::make_unique<LauncherArguments>(
      LauncherArguments{SettingsProgramPath(a.directory), a.findingVista.get(), a.exitEvent.get()});
  kd::UniqueHandle thread(::CreateThread(nullptr, 0, SettingsLauncherThread, arguments.get(), 0, nullptr));
  if (!thread) {
    ::MessageBoxW(nullptr, kThreadFailedText, kThreadFailedCaption, MB_OK);
    return;
  }
  arguments.release();  // the thread owns them now
}

}  // namespace agent
