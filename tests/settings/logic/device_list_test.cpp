/*
 * Checks the device list on the "few-devices" machine profile. SupportedDevices yields devices 4
 * and 10 in id order. LoadDeviceTicks reads one tick per listed device from the mode's section,
 * with false picking the DC keys and true the AC keys, and a missing key reading as ticked.
 * SaveDeviceTicks writes only the chosen page's keys for the listed devices.
 */
#include <gtest/gtest.h>

#include "device_list.h"
#include "logic_fixture.h"
#include "machine_profile.h"
#include "string_ids.h"

namespace {

class DeviceListTest : public logictest::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    // This replaces the default profile that the base SetUp loaded.
    ASSERT_TRUE(sim::ResetMachine(L"few-devices"));
  }
};

TEST_F(DeviceListTest, OnlyTheSupportedDevicesInIdOrder) {
  const std::vector<quillon::DeviceEntry> devices = quillon::SupportedDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].id, 4);
  EXPECT_EQ(devices[0].textId, static_cast<UINT>(IDS_DEVICE_CAMERA));
  EXPECT_EQ(devices[1].id, 10);
  EXPECT_EQ(devices[1].textId, static_cast<UINT>(IDS_DEVICE_WIRELESS));
}

TEST_F(DeviceListTest, TicksFromThePagesKeysAbsentTicked) {
  const std::vector<quillon::DeviceEntry> devices = quillon::SupportedDevices();
  // Nothing has been written yet, so both devices read as ticked.
  EXPECT_EQ(quillon::LoadDeviceTicks(m_path, 2, false, devices), (std::vector<bool>{true, true}));
  SetIni(L"ENTERTAINMENT", L"DCDevice10", L"0");
  SetIni(L"ENTERTAINMENT", L"ACDevice4", L"0");
  // On the false (DC) page, DCDevice4 is absent and reads ticked, while DCDevice10 is "0". On the
  // AC page it is the other way round.
  EXPECT_EQ(quillon::LoadDeviceTicks(m_path, 2, false, devices), (std::vector<bool>{true, false}));
  EXPECT_EQ(quillon::LoadDeviceTicks(m_path, 2, true, devices), (std::vector<bool>{false, true}));
}

TEST_F(DeviceListTest, SaveWritesTheListedDevicesOfThePageOnly) {
  const std::vector<quillon::DeviceEntry> devices = quillon::SupportedDevices();
  SetIni(L"QUIETOFFICE", L"ACDevice4", L"1");
  // Disable All, then Save on "On Battery".
  quillon::SaveDeviceTicks(m_path, 3, false, devices, std::vector<bool>(devices.size(), false));
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"DCDevice4"), L"0");
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"DCDevice10"), L"0");
  // The AC key written beforehand is untouched, and ACDevice10 stays absent.
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"ACDevice4"), L"1");
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"ACDevice10"), L"<absent>");
  // Ids outside the supported list are never written.
  for (int id : {0, 1, 2, 3, 5, 6, 7, 8, 9, 11}) {
    EXPECT_EQ(Ini(L"QUIETOFFICE", (L"DCDevice" + std::to_wstring(id)).c_str()), L"<absent>") << id;
  }
  quillon::SaveDeviceTicks(m_path, 3, true, devices, {true, false});
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"ACDevice4"), L"1");
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"ACDevice10"), L"0");
}

}  // namespace
