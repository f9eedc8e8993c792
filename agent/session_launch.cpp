#include "session_launch.h"

#include <windows.h>
#include <userenv.h>
#include <wtsapi32.h>

#include "debug_log.h"
#include "unique_handle.h"

namespace agent {
namespace {

constexpr DWORD kLaunchFlags = CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT;

// The words the log uses for the reasons a session has no token for us.
const wchar_t* TokenErrorText(DWORD error) {
  switch (error) {
    case ERROR_PRIVILEGE_NOT_HELD:
      return L"ERROR_PRIVILEGE_NOT_HELD";
    case ERROR_INVALID_PARAMETER:
      return L"ERROR_INVALID_PARAMETER";
    case ERROR_ACCESS_DENIED:
      return L"ERROR_ACCESS_DENIED";
    case ERROR_NO_TOKEN:
      return L"ERROR_NO_TOKEN";
    default:
      return L"other error";
  }
}

// The user's environment block; empty when it cannot be built, and the
// process then gets none rather than the agent's.
class UserEnvironment {
 public:
  explicit UserEnvironment(HANDLE token) {
    if (!::CreateEnvironmentBlock(&m_block, token, FALSE)) m_block = nullptr;
  }
  ~UserEnvironment() {
    if (m_block) ::DestroyEnvironmentBlock(m_block);
  }
  UserEnvironment(const UserEnvironment&) = delete;
  UserEnvironment& operator=(const UserEnvironment&) = delete;
  void* get() const { return m_block; }

 private:
  void* m_block = nullptr;
};

}  // namespace

std::wstring SelfLaunchCommandLine(const std::wstring& agentDirectory) {
  return agentDirectory + L"\\Cellwarden.exe -lid";
}

bool LaunchInUserSession(std::wstring commandLine) {
  kd::UniqueHandle sessionToken;
  if (!::WTSQueryUserToken(::WTSGetActiveConsoleSessionId(), sessionToken.put())) {
    kd::kAgentLog(TokenErrorText(::GetLastError()));
    return false;
  }
  kd::UniqueHandle token;
  const BOOL duplicated = ::DuplicateTokenEx(sessionToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification,
                                             TokenPrimary, token.put());
  sessionToken.reset();
  if (!duplicated) return false;

  UserEnvironment environment(token.get());
  wchar_t desktop[] = L"Winsta0\\Default";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessAsUserW(token.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE, kLaunchFlags,
                              environment.get(), nullptr, &startup, &process)) {
    return false;
  }
  // The copy runs on its own; nothing here waits for it.
  kd::UniqueHandle processHandle(process.hProcess);
  kd::UniqueHandle threadHandle(process.hThread);
  return true;
}

}  // namespace agent
