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

TEST_F(UserSessionTest, TheConsoleSessionIsTheInteractiveUsersAndGivesTheSystemAPrimaryToken) {
  sim_test::SystemImpersonation system;
  ASSERT_TRUE(system.ok());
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
    enum { kSystem, kSystemWithoutTcb, kUser } caller;
    DWORD error;
  };
  const Case cases[] = {
      {L"services session", 0, true, Case::kSystem, ERROR_NO_TOKEN},
      {L"no such session", console + 7, true, Case::kSystem, ERROR_CTX_WINSTATION_NOT_FOUND},
      {L"nobody logged on", console, false, Case::kSystem, ERROR_NO_TOKEN},
      {L"the system without its privilege", console, true, Case::kSystemWithoutTcb, ERROR_PRIVILEGE_NOT_HELD},
      // An administrator's elevated program, as the logon task starts one.
      {L"caller is no service", console, true, Case::kUser, ERROR_PRIVILEGE_NOT_HELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sim::WriteMachineDword(L"Session", L"UserLoggedOn", c.userLoggedOn ? 1 : 0));
    HANDLE token = nullptr;
    SetLastError(0);
    BOOL ok;
    if (c.caller == Case::kUser) {
      ok = WTSQueryUserToken(c.session, &token);
    } else {
      sim_test::SystemImpersonation system;
      ASSERT_TRUE(system.ok());
      if (c.caller == Case::kSystemWithoutTcb) {
        sim_test::ImpersonationWithout noTcb(SE_TCB_NAME);
        ASSERT_TRUE(noTcb.ok());
        ok = WTSQueryUserToken(c.session, &token);
      } else {
        ok = WTSQueryUserToken(c.session, &token);
      }
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(token, nullptr);
  }
  sim_test::SystemImpersonation system;
  ASSERT_TRUE(system.ok());
  SetLastError(0);
  EXPECT_FALSE(WTSQueryUserToken(console, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(UserSessionTest, AProgramStartsOnTheUsersDesktopWithTheUsersEnvironment) {
  kd::UniqueHandle token;
  {
    sim_test::SystemImpersonation system;
    ASSERT_TRUE(system.ok());
    ASSERT_TRUE(WTSQueryUserToken(WTSGetActiveConsoleSessionId(), token.put()));
  }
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
  {
    sim_test::SystemImpersonation system;
    ASSERT_TRUE(system.ok());
    ASSERT_TRUE(WTSQueryUserToken(WTSGetActiveConsoleSessionId(), token.put()));
  }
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

// A service starting a program with its own token: the program is the
// system too, and may ask for the user's token as its starter could.
TEST_F(UserSessionTest, AProgramStartedWithTheSystemsTokenRunsAsTheSystem) {
  kd::UniqueHandle systemToken;
  ASSERT_NE(sim_test::FindSystemProcess(&systemToken), 0u);
  kd::UniqueHandle primary;
  ASSERT_TRUE(
      DuplicateTokenEx(systemToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, primary.put()));
  std::wstring commandLine = L"\"" + sim_test::HelperPath() + L"\" user-token";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(CreateProcessAsUserW(primary.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
  kd::UniqueHandle process(pi.hProcess);
  kd::UniqueHandle thread(pi.hThread);
  EXPECT_EQ(sim_test::WaitForExit(process.get(), 20000), 0u);
  sim::journal::Entry launch;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.event == L"CreateProcessAsUserW"; }, 1000, &launch));
  EXPECT_EQ(launch.Get(L"user"), L"S-1-5-18");

  // The same program started as the user is refused.
  kd::UniqueHandle asUser = sim_test::StartHelper(L"user-token");
  ASSERT_TRUE(asUser);
  EXPECT_EQ(sim_test::WaitForExit(asUser.get(), 20000), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
}

}  // namespace
