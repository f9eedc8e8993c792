// Presentation mode: one keep-awake thread however often the value comes,
// stopped through the named event, which exists once monitoring started.
#include "presentation_mode.h"

#include <tlhelp32.h>

#include <cwchar>
#include <set>

#include "custom_setting_definition.h"
#include "feature_fixture.h"
#include "setting_provisioning.h"
#include "unique_handle.h"

namespace {

using featuretest::Entry;

// SetThreadExecutionState calls of this process with exactly these flags.
std::function<bool(const Entry&)> ExecutionState(EXECUTION_STATE flags) {
  // The lambda captures the flags by value. It parses the journalled flags as hexadecimal: "0x3"
  // gives 3, which is ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED. Text that does not parse gives 0.
  return [flags](const Entry& e) {
    return e.pid == ::GetCurrentProcessId() && e.component == L"power" && e.event == L"SetThreadExecutionState" &&
           std::wcstoul(e.Get(L"flags").c_str(), nullptr, 16) == flags;
  };
}

// A zero timeout tests the event's state without waiting for it.
bool Signalled(HANDLE event) { return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// The snapshot lists every thread on the machine and is filtered to this process. If the snapshot
// fails, Thread32First fails too and the set comes back empty.
std::set<DWORD> ThreadsOfThisProcess() {
  std::set<DWORD> ids;
  kd::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
  }
  return ids;
}

class PresentationModeTest : public featuretest::FeatureTest {
 protected:
  // Once provisioned, the object must be monitoring and the exit event must open by name. The
  // event is kept in m_event so that each test can poll it.
  void Provision(agent::CPowerSettingPresentationMode& mode) {
    agent::ProvisionFeatureSetting(mode, agent::kPresentationModeDefinition, m_window, false);
    ASSERT_TRUE(mode.IsMonitoring());
    m_event.reset(::OpenEventW(SYNCHRONIZE, FALSE, agent::kPresentationExitEventName));
    ASSERT_TRUE(m_event.valid());
  }

  // Applies the values; the threads started meanwhile, opened to be
  // waited for.
  std::vector<kd::UniqueHandle> ThreadsStartedBy(agent::CPowerSettingPresentationMode& mode,
                                                 std::initializer_list<DWORD> values) {
    // The threads started by the calls are the ids in the second snapshot that are not in the
    // first.
    const std::set<DWORD> before = ThreadsOfThisProcess();
    for (DWORD value : values) mode.OnPowerSettingChanged(value);
    std::vector<kd::UniqueHandle> started;
    for (DWORD id : ThreadsOfThisProcess()) {
      if (!before.count(id)) started.emplace_back(::OpenThread(SYNCHRONIZE, FALSE, id));
    }
    return started;
  }

  kd::UniqueHandle m_event;
};

TEST_F(PresentationModeTest, TheEventComesOnlyWithMonitoring) {
  // This object is never provisioned, so starting its monitoring directly must create no named
  // event.
  agent::CPowerSettingPresentationMode unmonitored;
  unmonitored.OnMonitoringStarted();
  EXPECT_EQ(::OpenEventW(SYNCHRONIZE, FALSE, agent::kPresentationExitEventName), nullptr);
}

TEST_F(PresentationModeTest, ValueOneTwiceRunsOneThreadThatValueZeroEnds) {
  agent::CPowerSettingPresentationMode mode;
  Provision(mode);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);  // the second round starts after a thread ended
    std::vector<kd::UniqueHandle> started = ThreadsStartedBy(mode, {1, 1});
    ASSERT_EQ(started.size(), 1u);
    // In the second round the event is still signalled from the first round's 0. Expecting it
    // clear here shows that value 1 clears it again.
    EXPECT_FALSE(Signalled(m_event.get()));
    mode.OnPowerSettingChanged(0);
    EXPECT_TRUE(Signalled(m_event.get()));
    EXPECT_EQ(::WaitForSingleObject(started[0].get(), featuretest::kGenerous), WAIT_OBJECT_0);
  }
}

TEST_F(PresentationModeTest, ValueZeroWithoutAThreadOnlySignals) {
  agent::CPowerSettingPresentationMode mode;
  Provision(mode);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  // A 0 with no thread running still signals the event, but starts no thread and makes no
  // SetThreadExecutionState call.
  EXPECT_TRUE(ThreadsStartedBy(mode, {0}).empty());
  EXPECT_TRUE(Signalled(m_event.get()));
  EXPECT_TRUE(featuretest::EntriesSince(mark, [](const Entry& e) {
                return e.event == L"SetThreadExecutionState";
              }).empty());
}

TEST_F(PresentationModeTest, KeepsTheSystemAndDisplayAwakeUntilSwitchedOff) {
  agent::CPowerSettingPresentationMode mode;
  Provision(mode);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  std::vector<kd::UniqueHandle> started = ThreadsStartedBy(mode, {1});
  ASSERT_EQ(started.size(), 1u);
  // The idle timers are reset once a period (10 s), never held.
  const auto kept = featuretest::WaitForEntries(mark, ExecutionState(ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED), 1);
  ASSERT_EQ(kept.size(), 1u);
  // idleReset "1" with continuous "0x0" means ES_CONTINUOUS was not passed: each call only resets
  // the idle timers.
  EXPECT_EQ(kept[0].Get(L"idleReset"), L"1");
  EXPECT_EQ(kept[0].Get(L"continuous"), L"0x0");
  mode.OnPowerSettingChanged(0);
  EXPECT_EQ(::WaitForSingleObject(started[0].get(), featuretest::kGenerous), WAIT_OBJECT_0);
}

TEST_F(PresentationModeTest, DestroyingTheObjectEndsItsThread) {
  std::vector<kd::UniqueHandle> started;
  {
    agent::CPowerSettingPresentationMode mode;
    Provision(mode);
    // The thread handle is opened before the object is destroyed, so it outlives the object and
    // can be waited on after the scope ends.
    started = ThreadsStartedBy(mode, {1});
    ASSERT_EQ(started.size(), 1u);
  }
  EXPECT_EQ(::WaitForSingleObject(started[0].get(), featuretest::kGenerous), WAIT_OBJECT_0);
}

}  // namespace
