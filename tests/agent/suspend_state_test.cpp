// The sleep-policy component on the virtual notebook: what it changes in the
// power policy, the active scheme and the registry, whether the machine
// slept, and what it logs.
#include "suspend_state.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debug_journal.h"
#include "journal.h"
#include "machine_profile.h"
#include "power_guids.h"
#include "registry_values.h"
#include "unique_handle.h"

namespace {

// Byte of Windows' system power policy record holding the lowest sleep state.
constexpr size_t kLowestSleepStateOffset = 68;
// Ties the SDK record's size to the helper's size constant, so kLowestSleepStateOffset indexes the
// same layout the component reads.
static_assert(sizeof(SYSTEM_POWER_POLICY) == kd::reg::kSystemPowerPolicySize, "Windows' record");

ADMINISTRATOR_POWER_POLICY ReadAdminPolicy() {
  ADMINISTRATOR_POWER_POLICY p{};
  // EXPECT rather than ASSERT, so a failed read still returns the zeroed record, which then fails
  // any comparison that uses it.
  EXPECT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, &p, sizeof(p)), 0);
  return p;
}

// Reads the current policy first, so only the two sleep bounds change and every other field, the
// time-outs among them, is written back as it was.
void WriteAdminPolicy(SYSTEM_POWER_STATE minSleep, SYSTEM_POWER_STATE maxSleep) {
  ADMINISTRATOR_POWER_POLICY p = ReadAdminPolicy();
  p.MinSleep = minSleep;
  p.MaxSleep = maxSleep;
  ASSERT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), nullptr, 0), 0);
}

bool SamePolicy(const ADMINISTRATOR_POWER_POLICY& a, const ADMINISTRATOR_POWER_POLICY& b) {
  return memcmp(&a, &b, sizeof(a)) == 0;
}

// Whatever ReadBinary cannot return comes back as an empty vector, which Start asserts against.
std::vector<BYTE> ReadSystemPowerPolicy() {
  return kd::reg::ReadBinary(kd::reg::kSystemPowerPolicy, kd::reg::kSystemPowerPolicySize)
      .value_or(std::vector<BYTE>());
}

// The active scheme's hybrid-sleep values, AC then DC.
struct HybridSleep {
  DWORD ac, dc;
  bool operator==(const HybridSleep& o) const { return ac == o.ac && dc == o.dc; }
};

HybridSleep ReadHybridSleep() {
  using namespace kd::power;
  // 99 is neither 0 nor 1, so a scheme or value that cannot be read never equals an expected pair
  // such as {0, 0}.
  HybridSleep values{99, 99};
  GUID* scheme = nullptr;
  if (PowerGetActiveScheme(nullptr, &scheme) != ERROR_SUCCESS) return values;
  PowerReadACValueIndex(nullptr, scheme, &kSubgroupSleep, &kSettingDeririSleep, &values.ac);
  PowerReadDCValueIndex(nullptr, scheme, &kSubgroupSleep, &kSettingDeririSleep, &values.dc);
  // PowerGetActiveScheme allocated the GUID; it is freed here, after both reads.
  LocalFree(scheme);
  return values;
}

void WriteHybridSleep(HybridSleep values) {
  using namespace kd::power;
  GUID* scheme = nullptr;
  ASSERT_EQ(PowerGetActiveScheme(nullptr, &scheme), static_cast<DWORD>(ERROR_SUCCESS));
  // Frees the scheme GUID even when an assertion below returns early.
  kd::UniqueLocalMem owner(scheme);
  ASSERT_EQ(PowerWriteACValueIndex(nullptr, scheme, &kSubgroupSleep, &kSettingDeririSleep, values.ac), 0u);
  ASSERT_EQ(PowerWriteDCValueIndex(nullptr, scheme, &kSubgroupSleep, &kSettingDeririSleep, values.dc), 0u);
  // Setting the scheme active again makes the written indexes the ones in effect.
  ASSERT_EQ(PowerSetActiveScheme(nullptr, scheme), 0u);
}

// The memos as "present and 1": 1, present otherwise: the value, absent: -1.
long long Memo(const kd::reg::Value& value) {
  // No DWORD widened to long long is negative, so -1 marks an absent value without ambiguity; a
  // stored 1 reads as 1.
  auto v = kd::reg::ReadDword(value);
  return v ? static_cast<long long>(*v) : -1;
}

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// This thread acts as the same user with the Administrators group for
// denying only, as a program without elevation would.
class NonAdministrator {
 public:
  NonAdministrator() {
    // The Administrators SID goes into the deny-only list of a restricted copy of the process
    // token, which is then duplicated as an impersonation token because SetThreadToken takes only
    // that kind.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins)) {
      return;
    }
    kd::UniqueHandle process, restricted, impersonation;
    SID_AND_ATTRIBUTES disable{admins, 0};
    // The && chain stops at the first failing step, so m_ok is true only if all four succeed;
    // otherwise the thread keeps its own token.
    m_ok = OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, process.put()) &&
           CreateRestrictedToken(process.get(), 0, 1, &disable, 0, nullptr, 0, nullptr, restricted.put()) &&
           DuplicateTokenEx(restricted.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenImpersonation,
                            impersonation.put()) &&
           SetThreadToken(nullptr, impersonation.get());
    // Freed once the token calls are done, on success and on failure alike.
    FreeSid(admins);
  }
  ~NonAdministrator() {
    // Reverts only when the thread token was set, so a failed constructor leaves the thread
    // untouched.
    if (m_ok) RevertToSelf();
  }
  // Not copyable, so no second object can revert the thread's token.
  NonAdministrator(const NonAdministrator&) = delete;
  NonAdministrator& operator=(const NonAdministrator&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

class SuspendStateTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(sim::kDefaultProfile); }

  void Start(const wchar_t* profile) {
    // Each Start resets the virtual machine to the given profile, so a test that calls it again
    // with another profile discards what SetUp did.
    ASSERT_TRUE(sim::ResetMachine(profile));
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    // With both memos deleted, Memo reads -1 until the component writes one.
    kd::reg::DeleteValue(kd::reg::kRestoreSleepAc);
    kd::reg::DeleteValue(kd::reg::kRestoreSleepDc);
    // Windows keeps its system power policy record; so does the notebook.
    ASSERT_FALSE(ReadSystemPowerPolicy().empty());
    m_event = OpenSleepPolicyEvent();
    ASSERT_TRUE(m_event);
    // The same event the settings program opens by name, free.
    kd::UniqueHandle byName(OpenEventW(SYNCHRONIZE, FALSE, L"Q5N_SS_EVENT"));
    ASSERT_TRUE(byName);
    // The event must start set, meaning free; tests reset it to act as a holder.
    ASSERT_TRUE(IsSet(byName.get()));
    m_policyBefore = ReadAdminPolicy();
    m_recordBefore = ReadSystemPowerPolicy();
    // Both marks are taken last, so Lines and Slept see only what the test's own calls produce.
    m_mark = sim::journal::CurrentMark();
    m_debugMark = sim::debug_journal::CurrentMark();
  }

  void TearDown() override {
    // The policy and the scheme are not restored here; the next Start's ResetMachine does that.
    kd::reg::DeleteValue(kd::reg::kShowDMsg);
    kd::reg::DeleteValue(kd::reg::kRestoreSleepAc);
    kd::reg::DeleteValue(kd::reg::kRestoreSleepDc);
  }

  // The component's lines since the mark, without the prefix.
  std::vector<std::wstring> Lines() {
    const std::wstring prefix = L"SuspendState: ";
    std::vector<std::wstring> lines;
    for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(m_debugMark)) {
      // rfind at position 0 matches only at the start, so only lines beginning with the prefix are
      // kept.
      if (l.text.rfind(prefix, 0) == 0) lines.push_back(l.text.substr(prefix.size()));
    }
    return lines;
  }

  // Either a SetSuspendState call or a machine life event counts as sleeping.
  bool Slept() {
    for (const sim::journal::Entry& e : sim::journal::ReadSince(m_mark)) {
      if (e.component == L"power" && e.event == L"SetSuspendState") return true;
      if (e.component == L"machine" && e.event == L"life") return true;
    }
    return false;
  }

  kd::UniqueHandle m_event;
  ADMINISTRATOR_POWER_POLICY m_policyBefore{};
  std::vector<BYTE> m_recordBefore;
  sim::journal::Mark m_mark = 0;
  sim::debug_journal::Mark m_debugMark = 0;
};

TEST_F(SuspendStateTest, WithoutS1OnlyHybridSleepIsSwitchedOffAndRemembered) {
  Start(L"no-s1");
  WriteHybridSleep({1, 1});
  CSuspendState state(m_event.get());
  // SuspendS1 returns false for lack of S1, but it has already switched hybrid sleep off on both
  // sources and written both memos.
  EXPECT_FALSE(state.SuspendS1());

  EXPECT_EQ(ReadHybridSleep(), (HybridSleep{0, 0}));
  EXPECT_EQ(Memo(kd::reg::kRestoreSleepAc), 1);
  EXPECT_EQ(Memo(kd::reg::kRestoreSleepDc), 1);
  EXPECT_TRUE(SamePolicy(ReadAdminPolicy(), m_policyBefore));
  EXPECT_EQ(ReadSystemPowerPolicy(), m_recordBefore);
  EXPECT_FALSE(Slept());
  EXPECT_TRUE(IsSet(m_event.get()));
  const std::vector<std::wstring> expected = {L"SuspendS1 - in", L"SuspendS1 - after WaitForSingleObject...",
                                              L"SuspendS1 - GetPwrCapabilities found not support S1 !!!",
                                              L"SuspendS1 - out"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(SuspendStateTest, AnEventHeldBeyondTheWaitSkipsTheSuspendAndChangesNothing) {
  WriteHybridSleep({1, 1});
  ResetEvent(m_event.get());  // the settings program is using the component
  CSuspendState state(m_event.get());
  // With the event held, SuspendS1 gives up after its wait and before any change; the missing
  // "after WaitForSingleObject" line marks the failed wait.
  EXPECT_FALSE(state.SuspendS1());

  EXPECT_EQ(ReadHybridSleep(), (HybridSleep{1, 1}));
  EXPECT_EQ(Memo(kd::reg::kRestoreSleepAc), -1);
  EXPECT_EQ(Memo(kd::reg::kRestoreSleepDc), -1);
  EXPECT_TRUE(SamePolicy(ReadAdminPolicy(), m_policyBefore));
  EXPECT_EQ(ReadSystemPowerPolicy(), m_recordBefore);
  EXPECT_FALSE(Slept());
  // The holder's event stays the holder's.
  EXPECT_FALSE(IsSet(m_event.get()));
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"SuspendS1 - in", L"SuspendS1 - out"}));
}

TEST_F(SuspendStateTest, WithS1TheMachineSleepsInS1UnderTheS1Policy) {
  // A record that allows S3 at the lowest, so the S1 byte shows.
  std::vector<BYTE> record = m_recordBefore;
  // The offset must lie inside the record before that byte is written.
  ASSERT_GT(record.size(), kLowestSleepStateOffset);
  record[kLowestSleepStateOffset] = static_cast<BYTE>(PowerSystemSleeping3);
  ASSERT_TRUE(kd::reg::WriteBinary(kd::reg::kSystemPowerPolicy, record));
  WriteHybridSleep({1, 1});
  // The other program frees the event a little later: the suspend waits.
  ResetEvent(m_event.get());
  // The thread sets the event after 200 ms, so SuspendS1 succeeds only if its wait lasts longer
  // than that; the captureless lambda converts to the thread routine.
  kd::UniqueHandle releaser(CreateThread(
      nullptr, 0,
      [](void* event) -> DWORD {
        Sleep(200);
        SetEvent(static_cast<HANDLE>(event));
        return 0;
      },
      m_event.get(), 0, nullptr));
  ASSERT_TRUE(releaser);
  CSuspendState state(m_event.get());
  EXPECT_TRUE(state.SuspendS1());
  // Waiting for the thread keeps it from outliving the event handle it was given.
  WaitForSingleObject(releaser.get(), INFINITE);

  const ADMINISTRATOR_POWER_POLICY policy = ReadAdminPolicy();
  EXPECT_EQ(policy.MinSleep, PowerSystemSleeping1);
  EXPECT_EQ(policy.MaxSleep, PowerSystemSleeping1);
  EXPECT_EQ(policy.MaxVideoTimeout, m_policyBefore.MaxVideoTimeout);  // the time-outs are left alone
  std::vector<BYTE> expectedRecord = record;
  expectedRecord[kLowestSleepStateOffset] = static_cast<BYTE>(PowerSystemSleeping1);
  // Only the lowest-sleep-state byte changes; every other byte equals what was written above.
  EXPECT_EQ(ReadSystemPowerPolicy(), expectedRecord);
  EXPECT_EQ(ReadHybridSleep(), (HybridSleep{0, 0}));
  EXPECT_EQ(Memo(kd::reg::kRestoreSleepAc), 1);
  EXPECT_EQ(Memo(kd::reg::kRestoreSleepDc), 1);

  std::vector<std::wstring> sleeps, life;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(m_mark)) {
    if (e.component == L"power" && e.event == L"SetSuspendState") {
      sleeps.push_back(e.Get(L"state") + L" hibernate=" + e.Get(L"hibernate") + L" force=" + e.Get(L"force") +
                       L" disableWake=" + e.Get(L"disableWake"));
    }
    if (e.component == L"machine" && e.event == L"life") life.push_back(e.Get(L"event"));
  }
  // Exactly one suspend, to S1, forced, with wake events disabled and no hibernation; the machine
  // then logs S1 followed by resume.
  EXPECT_EQ(sleeps, std::vector<std::wstring>{L"S1 hibernate=0 force=1 disableWake=1"});
  EXPECT_EQ(life, (std::vector<std::wstring>{L"S1", L"resume"}));
  // The event is free again after a successful suspend.
  EXPECT_TRUE(IsSet(m_event.get()));
  const std::vector<std::wstring> expected = {
      L"SuspendS1 - in",
      L"SuspendS1 - after WaitForSingleObject...",
      L"SuspendS1 - Prepare to call SetSleepPolicyS1",
      L"SetSleepPolicyS1 - RegSetValueEx success",
      L"SuspendS1 - Before SetSuspendState",
      L"SuspendS1 - after SetSuspendState",
      L"SuspendS1 - out",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(SuspendStateTest, RestoringS3PutsBackThePolicyAndTheRememberedHybridSleep) {
  struct Case {
    const char* what;
    // acMemo and dcMemo say which restore memos exist before the call; only those sources get
    // hybrid sleep back, so {1, 0} follows when only the AC memo was written.
    bool acMemo, dcMemo;
    HybridSleep after;
  };
  const Case cases[] = {
      {"both power sources switched off", true, true, {1, 1}},
      {"only mains switched off", true, false, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(sim::kDefaultProfile);
    // As a suspend in S1 left the machine.
    WriteAdminPolicy(PowerSystemSleeping1, PowerSystemSleeping1);
    WriteHybridSleep({0, 0});
    if (c.acMemo) {
      ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kRestoreSleepAc, 1));
    }
    if (c.dcMemo) {
      ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kRestoreSleepDc, 1));
    }
    // The reset event does not stop RestoreS3Policy, unlike SuspendS1, and the event is set when
    // it returns.
    ResetEvent(m_event.get());

    EXPECT_TRUE(CSuspendState(m_event.get()).RestoreS3Policy());
    const ADMINISTRATOR_POWER_POLICY policy = ReadAdminPolicy();
    EXPECT_EQ(policy.MinSleep, PowerSystemSleeping3);
    EXPECT_EQ(policy.MaxSleep, PowerSystemSleeping3);
    EXPECT_EQ(ReadHybridSleep(), c.after);
    // Both memos are gone afterwards, including one that was never written.
    EXPECT_EQ(Memo(kd::reg::kRestoreSleepAc), -1);
    EXPECT_EQ(Memo(kd::reg::kRestoreSleepDc), -1);
    EXPECT_TRUE(IsSet(m_event.get()));
    EXPECT_FALSE(Slept());
  }
}

TEST_F(SuspendStateTest, APolicyWriteTheSystemRefusesFailsTheS1PolicyAndTheSuspend) {
  WriteHybridSleep({1, 1});
  CSuspendState state(m_event.get());
  {
    NonAdministrator user;
    // Must hold; otherwise the refusals below would not come from the system.
    ASSERT_TRUE(user.ok());
    EXPECT_FALSE(state.SetSleepPolicyS1());
    // The event was left set, so SuspendS1 gets past its wait; both this call and the direct one
    // log the set failure, which is why it appears twice below.
    EXPECT_FALSE(state.SuspendS1());
  }
  EXPECT_TRUE(SamePolicy(ReadAdminPolicy(), m_policyBefore));
  EXPECT_FALSE(Slept());
  EXPECT_TRUE(IsSet(m_event.get()));
  // The registry byte's outcome decides nothing; its lines are left out.
  std::vector<std::wstring> lines;
  for (const std::wstring& line : Lines()) {
    // Keeps every line except those starting with the registry prefix.
    if (line.rfind(L"SetSleepPolicyS1 - Reg", 0) != 0) lines.push_back(line);
  }
  // The status is printed in hex without a 0x prefix.
  const wchar_t setFailed[] = L"SetSleepPolicyS1 - CallNtPowerInformation (set) failed !!!, c0000022";
  const std::vector<std::wstring> expected = {
      setFailed,
      L"SuspendS1 - in",
      L"SuspendS1 - after WaitForSingleObject...",
      L"SuspendS1 - Prepare to call SetSleepPolicyS1",
      setFailed,
      L"SuspendS1 - SetSleepPolicyS1 failed !!!",
      L"SuspendS1 - out",
  };
  EXPECT_EQ(lines, expected);
}

struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool operator==(const RawValue& o) const { return type == o.type && data == o.data; }
};

RawValue ReadRawPolicy() {
  RawValue raw;
  DWORD size = 0;
  const kd::reg::Value& v = kd::reg::kSystemPowerPolicy;
  // RRF_RT_ANY with RRF_NOEXPAND reads any type exactly as stored; this first call only learns the
  // size.
  if (RegGetValueW(v.root, v.subkey, v.name, RRF_RT_ANY | RRF_NOEXPAND, &raw.type, nullptr, &size) != ERROR_SUCCESS) {
    return raw;
  }
  raw.data.resize(size);
  RegGetValueW(v.root, v.subkey, v.name, RRF_RT_ANY | RRF_NOEXPAND, &raw.type, raw.data.data(), &size);
  // Shrinks the buffer to the size the second call reports.
  raw.data.resize(size);
  return raw;
}

// Only Windows' own record, 232 bytes of REG_BINARY, gets the S1 byte; a
// value of another size or type is not that record and stays as it is.
TEST_F(SuspendStateTest, ARecordOfAnotherSizeOrTypeIsLeftAlone) {
  struct Case {
    const char* name;
    DWORD type;
    size_t size;
  };
  const Case cases[] = {
      {"231 bytes", REG_BINARY, 231}, {"233 bytes", REG_BINARY, 233}, {"100 bytes", REG_BINARY, 100},
      {"69 bytes", REG_BINARY, 69},   {"empty", REG_BINARY, 0},       {"text of 232 bytes", REG_SZ, 232},
      {"a number", REG_DWORD, 4},
  };
  const kd::reg::Value& v = kd::reg::kSystemPowerPolicy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> data(c.size, 0x33);
    // The two zero bytes make one wide null, so the REG_SZ value ends with its terminator.
    if (c.type == REG_SZ && c.size >= 2) data[c.size - 1] = data[c.size - 2] = 0;
    ASSERT_EQ(RegSetKeyValueW(v.root, v.subkey, v.name, c.type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    const RawValue before = ReadRawPolicy();
    // Moved for each case, so Lines shows only that case's lines.
    m_debugMark = sim::debug_journal::CurrentMark();
    CSuspendState state(m_event.get());
    // The result is not checked here; the value must stay unchanged and the failed query must be
    // logged.
    state.SetSleepPolicyS1();
    EXPECT_TRUE(ReadRawPolicy() == before);
    const std::vector<std::wstring> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"SetSleepPolicyS1 - RegQueryValueEx failed"), lines.end());
  }
  // Writes back the record read at Start, since every case overwrote the value.
  ASSERT_TRUE(kd::reg::WriteBinary(v, m_recordBefore));
}

// "ShowDMsg" is read at each object's first line: a later object of the
// same program follows a change.
TEST_F(SuspendStateTest, EachObjectReadsShowDMsgAtItsFirstLine) {
  // Start set ShowDMsg, so this first object logs; after the value is deleted, a new object logs
  // nothing even though SetSleepPolicyS1 still succeeds.
  CSuspendState first(m_event.get());
  EXPECT_TRUE(first.SetSleepPolicyS1());
  EXPECT_FALSE(Lines().empty());
  ASSERT_TRUE(kd::reg::DeleteValue(kd::reg::kShowDMsg));
  m_debugMark = sim::debug_journal::CurrentMark();
  CSuspendState second(m_event.get());
  EXPECT_TRUE(second.SetSleepPolicyS1());
  EXPECT_EQ(Lines(), std::vector<std::wstring>{});
}

}  // namespace
