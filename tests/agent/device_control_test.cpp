// The device-control pass against the notebook's Hubrix library: which
// devices the current mode switches, seen by the machine.
#include "device_control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config_file.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_state.h"
#include "unique_handle.h"

namespace {

// SetStatus calls since mark: device id -> on/off asked.
std::map<int, int> SetStatusCalls(sim::journal::Mark mark) {
  std::map<int, int> calls;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"hubrix" && e.event == L"SetStatus") calls[std::stoi(e.Get(L"id"))] = std::stoi(e.Get(L"on"));
  }
  return calls;
}

bool DeviceOn(int id) { return (sim::ReadMachineDword(L"Devices", L"On", 0) >> id) & 1; }

class DeviceControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Default notebook on mains: devices 0, 3, 4, 5, 6 switched by software,
    // 8 and 10 by the firmware, all on; ids 1, 2, 7, 9 and 11 absent.
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    m_config = kd::config::ConfigPath();
    DeleteFileW(m_config.c_str());
    m_wake.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  void TearDown() override {
    if (m_thread) {
      SetEvent(m_end.get());
      WaitForSingleObject(m_thread.get(), 20000);
    }
    DeleteFileW(m_config.c_str());
    agent::SetCurrentMode(0);
  }

  // The device-control thread on the test's events.
  void StartThread() {
    m_end.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_events = {m_wake.get(), m_end.get()};
    m_thread.reset(CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          auto* events = static_cast<Events*>(p);
          agent::RunDeviceControl(events->wake, events->end);
          return 0;
        },
        &m_events, 0, nullptr));
    ASSERT_TRUE(m_thread);
  }

  struct Events {
    HANDLE wake, end;
  };
  std::wstring m_config;
  kd::UniqueHandle m_wake;
  kd::UniqueHandle m_end;
  kd::UniqueHandle m_thread;
  Events m_events{};
};

TEST_F(DeviceControlTest, ThePassFollowsTheModesKeysForThePowerSource) {
  agent::SetCurrentMode(2);
  kd::config::WriteInt(L"ENTERTAINMENT", L"ACDevice4", 0);   // camera off on mains
  kd::config::WriteInt(L"ENTERTAINMENT", L"DCDevice5", 0);   // battery only: ignored
  kd::config::WriteInt(L"ENTERTAINMENT", L"ACDevice10", 0);  // wireless, firmware-switched
  kd::config::WriteInt(L"HIGHPERFORMANCE", L"ACDevice0", 0); // another mode: ignored
  sim::journal::Mark mark = sim::journal::CurrentMark();
  agent::DevicePass(m_wake.get());

  std::map<int, int> calls = SetStatusCalls(mark);
  // Off where the key says 0; absent devices, whose GetCaps fails, are
  // still asked to switch on; devices already on are left alone.
  const std::map<int, int> expected = {{1, 1}, {2, 1}, {4, 0}, {7, 1}, {9, 1}, {10, 0}, {11, 1}};
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(DeviceOn(4));
  EXPECT_FALSE(DeviceOn(10));
  EXPECT_TRUE(DeviceOn(5));
  EXPECT_TRUE(DeviceOn(0));
}

// A present device whose library answers GetCaps with 0 is the firmware's:
// it is switched without asking its state, and it follows the key.
TEST_F(DeviceControlTest, APresentDeviceTheFirmwareSwitchesIsSwitchedWithoutAskingItsState) {
  sim::WriteMachineDword(L"Devices", L"NoCaps", 1u << 6);
  agent::SetCurrentMode(2);
  for (int key : {0, 1}) {
    SCOPED_TRACE(key);
    kd::config::WriteInt(L"ENTERTAINMENT", L"ACDevice6", key);
    sim::journal::Mark mark = sim::journal::CurrentMark();
    agent::DevicePass(m_wake.get());
    EXPECT_EQ(SetStatusCalls(mark)[6], key);
    EXPECT_EQ(DeviceOn(6), key == 1);
    for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
      EXPECT_FALSE(e.component == L"hubrix" && e.event == L"GetStatus" && e.Get(L"id") == L"6");
    }
  }
}

TEST_F(DeviceControlTest, OnBatteryTheDcKeysCountAndAbsentKeysSwitchOn) {
  sim::WritePowerSource({false, true, 50});
  sim::WriteMachineDword(L"Devices", L"On", 0);  // everything off
  agent::SetCurrentMode(4);
  kd::config::WriteInt(L"BATTERYSAVING", L"DCDevice3", 0);
  sim::journal::Mark mark = sim::journal::CurrentMark();
  agent::DevicePass(m_wake.get());
  EXPECT_FALSE(DeviceOn(3));
  for (int id : {0, 4, 5, 6, 8, 10}) EXPECT_TRUE(DeviceOn(id)) << id;
  EXPECT_EQ(SetStatusCalls(mark).count(3), 0u);  // already off
}

TEST_F(DeviceControlTest, NoModeMeansNoSwitching) {
  agent::SetCurrentMode(0);
  sim::journal::Mark mark = sim::journal::CurrentMark();
  agent::DevicePass(m_wake.get());
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) EXPECT_NE(e.component, L"hubrix");
}

TEST_F(DeviceControlTest, TwoQuickRequestsGiveOnePassForTheLaterMode) {
  for (int id = 0; id < kd::config::kDeviceCount; ++id) {
    kd::config::WriteInt(L"HIGHPERFORMANCE", kd::config::DeviceKey(true, id).c_str(), 0);  // mode 1: all off
  }
  // mode 2 has no device keys: all on.
  StartThread();
  // Another program switching a device holds the notebook's device lock, so
  // the first pass waits inside its first switch.
  kd::UniqueHandle deviceLock(CreateMutexW(nullptr, FALSE, L"VirtualNotebook Hubrix devices"));
  ASSERT_EQ(WaitForSingleObject(deviceLock.get(), 20000), WAIT_OBJECT_0);
  sim::journal::Mark mark = sim::journal::CurrentMark();
  agent::SetCurrentMode(1);
  SetEvent(m_wake.get());
  const bool firstPassAtDevice0 = sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.component == L"hubrix" && e.event == L"GetStatus"; }, 20000);
  agent::SetCurrentMode(2);
  SetEvent(m_wake.get());
  ReleaseMutex(deviceLock.get());
  ASSERT_TRUE(firstPassAtDevice0);
  // The last id of a pass: absent, so still asked to switch on.
  ASSERT_TRUE(sim::journal::WaitFor(
      mark,
      [](const sim::journal::Entry& e) {
        return e.component == L"hubrix" && e.event == L"SetStatus" && e.Get(L"id") == L"11";
      },
      20000));
  SetEvent(m_end.get());
  ASSERT_EQ(WaitForSingleObject(m_thread.get(), 20000), WAIT_OBJECT_0);

  std::vector<int> switchedOff;
  int passesAtDevice1 = 0;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component != L"hubrix") continue;
    if (e.event == L"SetStatus" && e.Get(L"on") == L"0") switchedOff.push_back(std::stoi(e.Get(L"id")));
    if (e.event == L"GetCaps" && e.Get(L"id") == L"1") ++passesAtDevice1;
  }
  // The first pass ended after the device it was switching.
  EXPECT_EQ(switchedOff, std::vector<int>{0});
  EXPECT_EQ(passesAtDevice1, 1);
  for (int id : {0, 3, 4, 5, 6, 8, 10}) EXPECT_TRUE(DeviceOn(id)) << id;
}

TEST_F(DeviceControlTest, TheThreadRunsAPassPerRequestAndEndsOnItsEvent) {
  agent::SetCurrentMode(3);
  kd::config::WriteInt(L"QUIETOFFICE", L"ACDevice6", 0);
  StartThread();
  sim::journal::Mark mark = sim::journal::CurrentMark();
  SetEvent(m_wake.get());
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.component == L"device" && e.event == L"off"; }, 20000));
  EXPECT_FALSE(DeviceOn(6));
  SetEvent(m_end.get());
  EXPECT_EQ(WaitForSingleObject(m_thread.get(), 20000), WAIT_OBJECT_0);
}

TEST_F(DeviceControlTest, RemovalSwitchesOnEveryDeviceTheLibraryKnows) {
  sim::WriteMachineDword(L"Devices", L"On", 0);
  sim::journal::Mark mark = sim::journal::CurrentMark();
  agent::EnableAllDevices();
  const std::map<int, int> expected = {{0, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {8, 1}, {10, 1}};
  EXPECT_EQ(SetStatusCalls(mark), expected);
  for (int id : {0, 3, 4, 5, 6, 8, 10}) EXPECT_TRUE(DeviceOn(id)) << id;
}

}  // namespace
