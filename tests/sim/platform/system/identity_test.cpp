// Token users and impersonation: the services run as the local system
// account, a thread that impersonates one of them is the system until it
// reverts, and only the system may open the power schemes key for writing.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"
#include "token_scope.h"
#include "unique_handle.h"

namespace {

using sim::journal::Entry;

constexpr wchar_t kSchemesKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
constexpr wchar_t kSystemSid[] = L"S-1-5-18";

std::wstring UserOf(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return L"<no size>";
  std::vector<BYTE> buffer(size);
  LPWSTR text = nullptr;
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size) ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return L"<error>";
  }
  std::wstring sid = text;
  LocalFree(text);
  return sid;
}

std::wstring UserOfProcess(DWORD pid) {
  kd::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  kd::UniqueHandle token;
  if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, token.put())) return L"<no token>";
  return UserOf(token.get());
}

std::wstring ThreadUser() {
  kd::UniqueHandle token;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.put()) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
    return L"<no token>";
  }
  return UserOf(token.get());
}

DWORD ProcessNamed(const wchar_t* name) {
  kd::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (lstrcmpiW(entry.szExeFile, name) == 0) return entry.th32ProcessID;
  }
  return 0;
}

LONG OpenSchemes(REGSAM access) {
  kd::UniqueHkey key;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSchemesKey, 0, access, key.put());
}

TEST(Identity, TheServicesRunAsTheLocalSystemAccountAndProgramsAsTheUser) {
  const DWORD services = ProcessNamed(L"services.exe");
  const DWORD shell = ProcessNamed(L"explorer.exe");
  ASSERT_NE(services, 0u);
  EXPECT_EQ(UserOfProcess(services), kSystemSid);
  const std::wstring self = UserOfProcess(GetCurrentProcessId());
  EXPECT_EQ(self.rfind(L"S-1-5-21-", 0), 0u) << self;
  if (shell != 0) {
    EXPECT_EQ(UserOfProcess(shell), self) << "the shell is the user's";
  }

  // A program that looks for the system as Windows programs do finds it.
  kd::UniqueHandle token;
  const DWORD found = sim_test::FindSystemProcess(&token);
  ASSERT_NE(found, 0u);
  EXPECT_EQ(UserOf(token.get()), kSystemSid);
  // A duplicate of the system's token is the system's.
  kd::UniqueHandle copy;
  ASSERT_TRUE(DuplicateTokenEx(token.get(), TOKEN_QUERY, nullptr, SecurityImpersonation, TokenImpersonation,
                               copy.put()));
  EXPECT_EQ(UserOf(copy.get()), kSystemSid);
}

TEST(Identity, OnlyTheSystemOpensThePowerSchemesKeyForWriting) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  const std::wstring self = ThreadUser();
  EXPECT_EQ(OpenSchemes(KEY_ALL_ACCESS), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenSchemes(KEY_SET_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenSchemes(KEY_READ), ERROR_SUCCESS);
  {
    // Everyone may ask for what they may have: reading.
    kd::UniqueHkey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSchemesKey, 0, MAXIMUM_ALLOWED, key.put()), ERROR_SUCCESS);
    const wchar_t text[] = L"a1841308-3541-4fab-bc81-f71556f20b4a";
    EXPECT_NE(RegSetValueExW(key.get(), L"ActivePowerScheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)),
              ERROR_SUCCESS);
  }
  // Other keys are the registry's as ever, the schemes' own among them.
  EXPECT_EQ(OpenSchemes(KEY_READ), ERROR_SUCCESS);
  {
    kd::UniqueHkey scheme;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            (std::wstring(kSchemesKey) + L"\\381b4222-f694-41f0-9685-ff5bb260df2e").c_str(), 0,
                            KEY_SET_VALUE, scheme.put()),
              ERROR_SUCCESS);
  }

  const sim::journal::Mark mark = sim::journal::CurrentMark();
  DWORD systemPid = 0;
  {
    sim_test::SystemImpersonation system;
    ASSERT_TRUE(system.ok());
    systemPid = system.pid();
    EXPECT_EQ(ThreadUser(), kSystemSid);
    EXPECT_EQ(OpenSchemes(KEY_ALL_ACCESS), ERROR_SUCCESS);
  }
  EXPECT_EQ(ThreadUser(), self) << "RevertToSelf ends the impersonation";
  EXPECT_EQ(OpenSchemes(KEY_ALL_ACCESS), ERROR_ACCESS_DENIED);

  // What a test of a program sees: who it impersonated, the key opened as
  // the system, the end of the impersonation.
  std::vector<std::wstring> seen;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"identity" && e.event == L"impersonate") {
      seen.push_back(L"impersonate " + e.Get(L"user") + L" " + e.Get(L"ok"));
    } else if (e.component == L"registry") {
      seen.push_back(e.event + L" " + e.Get(L"user") + L" " + e.Get(L"rc"));
    } else if (e.component == L"identity" && e.event == L"revert") {
      seen.push_back(L"revert " + e.Get(L"was"));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"impersonate S-1-5-18 1", L"RegOpenKeyExW S-1-5-18 0",
                                             L"revert S-1-5-18", L"RegOpenKeyExW " + self + L" 5"}));
  EXPECT_NE(systemPid, GetCurrentProcessId());
}

TEST(Identity, PrivilegeCheckAsksAClientsImpersonationToken) {
  LUID debug;
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &debug));
  kd::UniqueHandle process;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, process.put()));
  PRIVILEGE_SET wanted{1, PRIVILEGE_SET_ALL_NECESSARY, {{debug, 0}}};
  BOOL held = TRUE;
  SetLastError(0);
  EXPECT_FALSE(PrivilegeCheck(process.get(), &wanted, &held));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));

  kd::UniqueHandle client;
  ASSERT_TRUE(DuplicateTokenEx(process.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenImpersonation,
                               client.put()));
  for (const bool enable : {true, false}) {
    SCOPED_TRACE(enable);
    TOKEN_PRIVILEGES change{1, {{debug, static_cast<DWORD>(enable ? SE_PRIVILEGE_ENABLED : 0)}}};
    ASSERT_TRUE(AdjustTokenPrivileges(client.get(), FALSE, &change, 0, nullptr, nullptr));
    wanted.Privilege[0].Attributes = 0;
    held = !enable;
    ASSERT_TRUE(PrivilegeCheck(client.get(), &wanted, &held));
    EXPECT_EQ(held != FALSE, enable);
    EXPECT_EQ((wanted.Privilege[0].Attributes & SE_PRIVILEGE_USED_FOR_ACCESS) != 0, enable);
  }
}

}  // namespace
