// Starting a program in the interactive user's session as the agent does:
// the console session's token, the user's environment, the user's desktop.
#include <gtest/gtest.h>
#include <windows.h>
#include <userenv.h>
#include <wtsapi32.h>

#include <string>

#include "helper_process.h"
#include "journal.h"
#include "machine_profile.h"
#include "token_scope.h"

namespace {

std::wstring PlatformDirectory() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(GetModuleHandleW(L"simplatform.dll"), path, MAX_PATH);
  std::wstring dir = path;
  return dir.substr(0, dir.find_last_of(L'\\'));
}

class UserSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }
};

TEST_F(UserSessionTest, TheConsoleSessionIsTheInteractiveUsersAndGivesAPrimaryToken) {
  const DWORD session = WTSGetActiveConsoleSessionId();
  DWORD own = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &own));
  EXPECT_EQ(session, own);
  EXPECT_NE(session, 0u);

  kd::UniqueHandle token;
  ASSERT_TRUE(WTSQueryUserToken(session, token.put()));
  TOKEN_TYPE type = TokenImpersonation;
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token.get(), TokenType, &type, sizeof(type), &size));
  EXPECT_EQ(type, TokenPrimary);
}

TEST_F(UserSessionTest, TokenQueriesFailAsOnWindows) {
  const DWORD console = WTSGetActiveConsoleSessionId();
  struct Case {
    const wchar_t* what;
    ULONG session;
    bool userLoggedOn;
    bool withoutTcb;
    DWORD error;
  };
  const Case cases[] = {
      {L"services session", 0, true, false, ERROR_NO_TOKEN},
      {L"no such session", console + 7, true, false, ERROR_CTX_WINSTATION_NOT_FOUND},
      {L"nobody logged on", console, false, false, ERROR_NO_TOKEN},
      {L"caller is no service", console, true, true, ERROR_PRIVILEGE_NOT_HELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sim::WriteMachineDword(L"Session", L"UserLoggedOn", c.userLoggedOn ? 1 : 0));
    HANDLE token = nullptr;
    SetLastError(0);
    BOOL ok;
    if (c.withoutTcb) {
      sim_test::ImpersonationWithout noTcb(SE_TCB_NAME);
      ASSERT_TRUE(noTcb.ok());
      ok = WTSQueryUserToken(c.session, &token);
    } else {
      ok = WTSQueryUserToken(c.session, &token);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(token, nullptr);
  }
  SetLastError(0);
  EXPECT_FALSE(WTSQueryUserToken(console, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(UserSessionTest, AProgramStartsOnTheUsersDesktopWithTheUsersEnvironment) {
  kd::UniqueHandle token;
  ASSERT_TRUE(WTSQueryUserToken(WTSGetActiveConsoleSessionId(), token.put()));
  kd::UniqueHandle primary;
  ASSERT_TRUE(
      DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, primary.put()));
  void* environment = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&environment, primary.get(), FALSE));

  std::wstring commandLine = L"\"" + sim_test::HelperPath() + L"\" exit 7";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.lpDesktop = const_cast<LPWSTR>(L"Winsta0\\Default");
  PROCESS_INFORMATION pi{};
  // The user's environment has no path to the build's platform DLL; the
  // helper finds it in its current directory.
  const std::wstring platformDir = PlatformDirectory();
  sim::journal::Mark mark = sim::journal::CurrentMark();
  const BOOL created =
      CreateProcessAsUserW(primary.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                           CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, environment, platformDir.c_str(), &si, &pi);
  DestroyEnvironmentBlock(environment);
  ASSERT_TRUE(created);
  kd::UniqueHandle process(pi.hProcess);
  kd::UniqueHandle thread(pi.hThread);
  EXPECT_EQ(sim_test::WaitForExit(process.get(), 20000), 7u);

  sim::journal::Entry launch;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.event == L"CreateProcessAsUserW"; }, 1000, &launch));
  EXPECT_EQ(launch.Get(L"result"), L"created");
  EXPECT_EQ(launch.Get(L"desktop"), L"Winsta0\\Default");
  EXPECT_EQ(launch.Get(L"flags"), L"0x410");
  EXPECT_EQ(launch.Get(L"pid"), std::to_wstring(pi.dwProcessId));
}

TEST_F(UserSessionTest, AnImpersonationTokenCannotStartAProcess) {
  kd::UniqueHandle token;
  ASSERT_TRUE(WTSQueryUserToken(WTSGetActiveConsoleSessionId(), token.put()));
  kd::UniqueHandle impersonation;
  ASSERT_TRUE(DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenImpersonation,
                               impersonation.put()));
  std::wstring commandLine = L"\"" + sim_test::HelperPath() + L"\" exit 7";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  SetLastError(0);
  EXPECT_FALSE(CreateProcessAsUserW(impersonation.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_TOKEN_TYPE));
}

}  // namespace
