// What the agent makes of malformed input, unit by unit: configuration
// values that are no numbers or out of range, a boot delay beyond 32 bits,
// firmware answers of odd lengths and records it cannot read. Each must
// give the default or a refusal, never a number acted on.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent_overclock.h"
#include "config_file.h"
#include "device_control.h"
#include "firmware_channel.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_state.h"
#include "power_event_handlers.h"
#include "power_guids.h"
#include "processor_levels.h"
#include "readable_memory.h"
#include "scheme_provisioning.h"
#include "unique_handle.h"

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool DeviceOn(int id) { return (sim::ReadMachineDword(L"Devices", L"On", 0) >> id) & 1; }

// A device key that is no number leaves the device as its absent key
// would: on. Only a key that reads 0 switches a device off.
TEST(MalformedConfig, ADeviceKeyThatIsNoNumberKeepsTheDeviceOn) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  const std::wstring config = kd::config::ConfigPath();
  DeleteFileW(config.c_str());
  agent::SetCurrentMode(2);
  kd::UniqueHandle wake(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  struct Case {
    std::wstring text;
    bool on;
  };
  const Case cases[] = {
      {L"0", false},          {L"1", true},     {L"-1", true},      {L"abc", true},
      {L"", true},            {L"0x0", true},   {L"00abc", true},   {L"4294967296", true},
      {L"-4294967296", true}, {std::wstring(5000, L'0'), true},
  };
  for (const Case& c : cases) {
    // The camera (device 4) is switched by software and starts on.
    sim::WriteMachineDword(L"Devices", L"On", 0x579);
    kd::config::WriteString(L"ENTERTAINMENT", L"ACDevice4", c.text.c_str());
    agent::DevicePass(wake.get());
    EXPECT_EQ(DeviceOn(4), c.on) << Narrow(c.text.substr(0, 20));
  }
  DeleteFileW(config.c_str());
  agent::SetCurrentMode(0);
}

TEST(MalformedConfig, LevelCountsAreOneByteEachWhateverTheFirmwareAnswers) {
  struct Case {
    int answer;
    int battery, mains;
  };
  const Case cases[] = {
      {0x0604, 4, 6}, {0, 0, 0}, {-1, 255, 255}, {0x12345678, 0x78, 0x56}, {0x1FF04, 4, 255},
  };
  for (const Case& c : cases) {
    const agent::LevelCounts counts = agent::LevelCountsFromQuery(c.answer);
    EXPECT_EQ(counts.battery, c.battery) << std::hex << c.answer;
    EXPECT_EQ(counts.mains, c.mains) << std::hex << c.answer;
  }
}

TEST(MalformedConfig, OnlyALevelOfTheFirmwareGoesOutAsTheProcessorLimit) {
  struct Case {
    int level, count;
    bool sent;
  };
  const Case cases[] = {
      {1, 6, true},  {6, 6, true},   {7, 6, false},   {-5, 6, false},   {-1, 6, false}, {0, 6, false},
      {4, 0, true},  {255, 0, true}, {256, 0, false}, {-1, 0, false},   {2147483647, 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(agent::IsSendableLevel(c.level, c.count), c.sent) << c.level << " of " << c.count;
  }
}

TEST(MalformedConfig, ABootDelayBeyondThirtyTwoBitsIsHeldNotWrapped) {
  struct Case {
    std::optional<DWORD> seconds;
    DWORD ms;
  };
  const Case cases[] = {
      {std::nullopt, 0xFFFFFFFF},  // none configured: at once
      {0, 0},
      {20, 20000},
      {4294967, 4294967000},
      {4294968, 0xFFFFFFFE},  // 4294968000 ms would wrap to 704
      {0xFFFFFFFF, 0xFFFFFFFE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(agent::BootDelayToMs(c.seconds), c.ms) << (c.seconds ? static_cast<long long>(*c.seconds) : -1);
  }
}

// The record of a power-setting notification another program sends holds
// an address of that program, or any number.
TEST(MalformedMessages, OnlyMemoryThatCanBeReadWholeIsReadable) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize;
  // Two pages: the first readable, the second not.
  auto* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
  auto* guarded = static_cast<BYTE*>(VirtualAlloc(nullptr, page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD));
  ASSERT_NE(guarded, nullptr);
  auto* reserved = static_cast<BYTE*>(VirtualAlloc(nullptr, page, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(reserved, nullptr);
  int onStack = 0;
  struct Case {
    const char* name;
    const void* address;
    size_t size;
    bool readable;
  };
  const Case cases[] = {
      {"stack", &onStack, sizeof(onStack), true},
      {"whole first page", pages, page, true},
      {"into the no-access page", pages + page - 8, 16, false},
      {"no-access page", pages + page, 4, false},
      {"guard page", guarded, 4, false},
      {"reserved only", reserved, 4, false},
      {"null", nullptr, 4, false},
      {"low number", reinterpret_cast<const void*>(0x10), 4, false},
      {"wraps round", pages, ~static_cast<size_t>(0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(agent::IsReadableMemory(c.address, c.size), c.readable) << c.name;
  VirtualFree(reserved, 0, MEM_RELEASE);
  VirtualFree(guarded, 0, MEM_RELEASE);
  VirtualFree(pages, 0, MEM_RELEASE);
}

// The handler given what another program may send in place of a record:
// addresses that mean nothing here, and records of odd lengths for a
// setting the agent does not know. It answers and reads nothing it cannot.
TEST(MalformedMessages, APowerSettingRecordThatCannotBeReadIsNotLookedAt) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  auto* page = static_cast<BYTE*>(VirtualAlloc(nullptr, system.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
  ASSERT_NE(page, nullptr);
  for (LPARAM address : {LPARAM{0}, LPARAM{0x10}, reinterpret_cast<LPARAM>(page), static_cast<LPARAM>(-16)}) {
    EXPECT_EQ(agent::HandlePowerBroadcast(PBT_POWERSETTINGCHANGE, address), TRUE) << std::hex << address;
  }
  VirtualFree(page, 0, MEM_RELEASE);

  struct Record {
    POWERBROADCAST_SETTING header;
    BYTE more[8];
  } record = {};
  record.header.PowerSetting = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (DWORD length : {0u, 1u, 3u, 5u, 9u}) {
    record.header.DataLength = length;
    EXPECT_EQ(agent::HandlePowerBroadcast(PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&record)), TRUE) << length;
  }
}

DWORD ReadAc(const kd::power::SchemeKey& key) {
  DWORD value = 0xDEAD;
  PowerReadACValueIndex(nullptr, &kd::power::kSchemeBalanced, &key.subgroup, &key.setting, &value);
  return value;
}

// A scheme value of the file is written only when the setting can take it;
// anything else leaves the scheme's value as it was, as -1 does.
TEST(MalformedConfig, SchemeKeysWriteOnlyValuesTheSettingTakes) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring file = std::wstring(temp) + L"kd_scheme_keys.ini";
  std::map<std::wstring, const kd::power::SchemeKey*> byName;
  for (const kd::power::SchemeKey& key : kd::power::kSchemeKeys) byName[key.acKey] = &key;
  struct Case {
    const wchar_t* key;
    std::wstring text;
    std::optional<DWORD> written;  // nothing: the value before stays
  };
  const Case cases[] = {
      {L"SleepAfterAc", L"600", 600},
      {L"SleepAfterAc", L"0", 0},
      {L"SleepAfterAc", L"-1", std::nullopt},
      {L"SleepAfterAc", L"-5", std::nullopt},
      {L"SleepAfterAc", L"abc", std::nullopt},
      {L"SleepAfterAc", L"", std::nullopt},
      {L"SleepAfterAc", L"4294967296", std::nullopt},
      {L"SleepAfterAc", std::wstring(5000, L'9'), std::nullopt},
      {L"HddOffTimeAc", L"2147483647", 2147483647},
      {L"CpuThrottleMaxAc", L"100", 100},
      {L"CpuThrottleMaxAc", L"101", std::nullopt},
      {L"CpuThrottleMinAc", L"-2", std::nullopt},
      {L"DisplayBrightnessAc", L"250", std::nullopt},
      {L"LidCloseAc", L"3", 3},
      {L"LidCloseAc", L"4", std::nullopt},
      {L"LidCloseAc", L"12abc", std::nullopt},
  };
  for (const Case& c : cases) {
    const kd::power::SchemeKey& key = *byName.at(c.key);
    // A value of the scheme's own that the case must not change.
    constexpr DWORD kBefore = 1;
    ASSERT_EQ(PowerWriteACValueIndex(nullptr, &kd::power::kSchemeBalanced, &key.subgroup, &key.setting, kBefore),
              ERROR_SUCCESS);
    DeleteFileW(file.c_str());
    kd::config::WriteStringTo(file, L"ENTERTAINMENT", c.key, c.text.c_str());
    agent::WriteSchemeKeys(file, L"ENTERTAINMENT", kd::power::kSchemeBalanced);
    EXPECT_EQ(ReadAc(key), c.written.value_or(kBefore)) << Narrow(c.key) << "=" << Narrow(c.text.substr(0, 20));
  }
  DeleteFileW(file.c_str());
}

// Each method the agent calls, with the result's data length the driver
// gives: up to 96 the integer is taken, beyond it (97, or more than the
// reply holds) the result is 0, and the call itself still succeeded.
TEST(MalformedFirmwareReplies, EveryMethodTakesItsResultOnlyUpToNinetySixBytes) {
  struct Method {
    const char* name;
    uint32_t method;
    std::optional<int> argument;
    int answer;  // what the default notebook answers
  };
  const Method methods[] = {
      {"SPGS", agent::kMethodSetMode, 3, 0},
      {"PSTC", agent::kMethodProcessorLimit, 0, 0x0604},
      {"ASOB", agent::kMethodBatteryState, std::nullopt, 50},
      {"SALE", agent::kMethodModeLight, 33, 1},
      {"FANC", agent::kMethodFan, 0x10000, 0x10000},
      {"QMOD", agent::kMethodQuietMode, 0, 1},
  };
  for (DWORD length : {1u, 3u, 5u, 96u, 97u, 2000u}) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"AsobResult", 50));
    agent::FirmwareChannel channel;
    ASSERT_TRUE(channel.Open());
    for (const Method& m : methods) {
      const std::wstring name(m.name, m.name + 4);
      ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", (L"ReplyLength" + name).c_str(), length));
      int result = -7;
      const bool called = m.argument ? channel.Call(m.method, *m.argument, &result) : channel.Call(m.method, &result);
      EXPECT_TRUE(called) << m.name << " " << length;
      EXPECT_EQ(result, length <= 96 ? m.answer : 0) << m.name << " " << length;
    }
  }
}

}  // namespace
