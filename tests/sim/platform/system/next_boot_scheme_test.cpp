// The running scheme and the scheme of the next start are two things, as
// on Windows: activation sets both, a program's write of
// "ActivePowerScheme" only the second, and a start makes it the first.
#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <string>

#include "journal.h"
#include "machine_profile.h"
#include "power_events.h"
#include "power_guids.h"
#include "token_scope.h"
#include "unique_handle.h"

namespace {

using sim::journal::Entry;
using namespace kd::power;

constexpr wchar_t kSchemesKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
constexpr GUID kBootScheme = {0x4835FF29, 0xF23E, 0x1F7D, {0x0A, 0xF1, 0xEF, 0xDD, 0xCA, 0xBA, 0xAA, 0xE7}};

GUID Running() {
  GUID* active = nullptr;
  GUID result = GUID_NULL;
  if (PowerGetActiveScheme(nullptr, &active) == ERROR_SUCCESS) {
    result = *active;
    LocalFree(active);
  }
  return result;
}

std::wstring Stored() {
  wchar_t text[64] = L"";
  DWORD size = sizeof(text);
  RegGetValueW(HKEY_LOCAL_MACHINE, kSchemesKey, L"ActivePowerScheme", RRF_RT_REG_SZ, nullptr, text, &size);
  return text;
}

// What a program does at the end of a session: the scheme of the next
// start written as the local system account.
LONG RecordForNextStart(const wchar_t* scheme) {
  sim_test::SystemImpersonation system;
  if (!system.ok()) return ERROR_NO_TOKEN;
  kd::UniqueHkey key;
  LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSchemesKey, 0, KEY_ALL_ACCESS, key.put());
  if (rc != ERROR_SUCCESS) return rc;
  return RegSetValueExW(key.get(), L"ActivePowerScheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(scheme),
                        static_cast<DWORD>((lstrlenW(scheme) + 1) * sizeof(wchar_t)));
}

bool Notified(sim::journal::Mark mark) {
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"powernotify") return true;
  }
  return false;
}

TEST(NextBootScheme, ActivationSetsBothAWrittenValueOnlyTheNextStart) {
  ASSERT_TRUE(sim::ResetMachine(L"boot-model"));
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kSchemeHighPerformance), 0u);
  EXPECT_TRUE(IsEqualGUID(Running(), kSchemeHighPerformance));
  EXPECT_EQ(Stored(), L"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");

  // The Boot scheme, as the suite makes it on this board.
  GUID boot = kBootScheme;
  GUID* destination = &boot;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemePowerSaver, &destination), 0u);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_EQ(RecordForNextStart(L"4835ff29-f23e-1f7d-0af1-efddcabaaae7"), ERROR_SUCCESS);
  EXPECT_EQ(Stored(), L"4835ff29-f23e-1f7d-0af1-efddcabaaae7");
  EXPECT_TRUE(IsEqualGUID(Running(), kSchemeHighPerformance)) << "Windows keeps the running scheme";
  EXPECT_FALSE(Notified(mark));

  sim::BootPowerManager();
  EXPECT_TRUE(IsEqualGUID(Running(), kBootScheme));
  Entry booted;
  ASSERT_TRUE(sim::journal::WaitFor(mark, [](const Entry& e) { return e.event == L"boot-scheme"; }, 10000, &booted));
  EXPECT_EQ(booted.Get(L"was"), L"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
  EXPECT_EQ(booted.Get(L"recorded"), L"1");
}

TEST(NextBootScheme, AStartWhoseSchemeIsGoneRunsBalanced) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  GUID copy = kBootScheme;
  GUID* destination = &copy;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemePowerSaver, &destination), 0u);
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kBootScheme), 0u);
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kSchemeHighPerformance), 0u);
  ASSERT_EQ(RecordForNextStart(L"4835ff29-f23e-1f7d-0af1-efddcabaaae7"), ERROR_SUCCESS);
  ASSERT_EQ(PowerDeleteScheme(nullptr, &kBootScheme), 0u) << "a scheme that is only stored may go";

  sim::BootPowerManager();
  EXPECT_TRUE(IsEqualGUID(Running(), kSchemeBalanced));
  EXPECT_EQ(Stored(), L"381b4222-f694-41f0-9685-ff5bb260df2e");
}

}  // namespace
