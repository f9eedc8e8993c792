/*
 * Checks the processor-step lists and their storage. FillStepControls picks a switch kind from the
 * two types and fills overclock and downclock lists from the step counts, adding 9 (Auto) when
 * there are auto steps. The hot-key flag cuts the overclock list to Off alone. SaveStepValue and
 * LoadStepSelection map a mode and page to configuration keys, and AUTOCLOCK, once set, shows Auto
 * everywhere. StepValueToSave skips a list the user could not see. ResetStoredSteps zeroes stored
 * steps unless a boot-delay registry value exists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "logic_fixture.h"
#include "registry_values.h"
#include "step_lists.h"
#include "string_ids.h"

namespace {

using quillon::StepCapabilities;
using quillon::StepEntry;
using quillon::SwitchKind;

// Only the values are compared, so the text ids can be checked on their own.
std::vector<int> Values(const std::vector<StepEntry>& entries) {
  std::vector<int> values;
  for (const StepEntry& e : entries) values.push_back(e.value);
  return values;
}

struct FillCase {
  const char* name;
  StepCapabilities caps;  // OC type, DC type, OC steps, DC steps, auto steps
  bool hotKey;
  SwitchKind kind;
  std::vector<int> overclock;
  std::vector<int> downclock;
  bool overclockRow;
  bool downclockRow;
  bool zenthra;
  bool ostrel;
};

// Lists are Off, then 1 up to the step count, then 9 if there are auto steps. One overclock step
// with auto gives {0, 1, 9}, and zero downclock steps still give {0, 9} with the row shown. With
// no steps and no auto, both lists are just {0} and both rows are hidden. A nonzero type picks a
// switch and leaves both lists empty; types 1 and 1 together give kBoth with neither switch shown.
const FillCase kFillCases[] = {
    {"one overclock step and auto", {0, 0, 1, 0, 1}, false, SwitchKind::kLists, {0, 1, 9}, {0, 9}, true, true, false,
     false},
    {"hot-key overclock", {0, 0, 1, 0, 1}, true, SwitchKind::kLists, {0}, {0, 9}, false, true, false, false},
    {"every step", {0, 0, 2, 2, 0}, false, SwitchKind::kLists, {0, 1, 2}, {0, 1, 2}, true, true, false, false},
    {"no steps", {0, 0, 0, 0, 0}, false, SwitchKind::kLists, {0}, {0}, false, false, false, false},
    {"Zenthra switch", {1, 0, 1, 1, 0}, false, SwitchKind::kZenthra, {}, {}, false, false, true, false},
    {"Ostrel switch", {0, 5, 1, 1, 0}, false, SwitchKind::kOstrel, {}, {}, false, false, false, true},
    {"types 1 and 1 offer nothing", {1, 1, 1, 1, 1}, false, SwitchKind::kBoth, {}, {}, false, false, false, false},
};

TEST(StepLists, FillByTypesAndCounts) {
  for (const FillCase& c : kFillCases) {
    SCOPED_TRACE(c.name);
    const quillon::StepControls controls = quillon::FillStepControls(c.caps, c.hotKey);
    EXPECT_EQ(controls.kind, c.kind);
    EXPECT_EQ(Values(controls.overclock), c.overclock);
    EXPECT_EQ(Values(controls.downclock), c.downclock);
    EXPECT_EQ(controls.overclockRow, c.overclockRow);
    EXPECT_EQ(controls.downclockRow, c.downclockRow);
    EXPECT_EQ(controls.zenthraSwitch, c.zenthra);
    EXPECT_EQ(controls.ostrelSwitch, c.ostrel);
  }
  // With two steps each and auto, each list has four entries: Off, the two levels, then Auto.
  const quillon::StepControls controls = quillon::FillStepControls({0, 0, 2, 2, 1}, false);
  const UINT overclockTexts[] = {IDS_OC_OFF, IDS_OC_TURBO, IDS_OC_EXTREME_TURBO, IDS_STEP_AUTO};
  const UINT downclockTexts[] = {IDS_DC_OFF, IDS_DC_POWER_SAVING, IDS_DC_EXTREME_POWER_SAVING, IDS_STEP_AUTO};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(controls.overclock[i].textId, overclockTexts[i]);
    EXPECT_EQ(controls.downclock[i].textId, downclockTexts[i]);
  }
}

class StepStoreTest : public logictest::LogicTest {};

TEST_F(StepStoreTest, SaveWritesOnlyTheKeysOfTheModeAndPage) {
  const struct {
    const char* name;
    int mode;
    bool ac;
    int entry;
    // Each case starts from a deleted file, so an expected "<absent>" means this save did not
    // write that key. Extreme turbo saves DCOVERCLOCK as "0" on battery but ACOVERCLOCK as "2" on
    // mains. Auto writes AUTOCLOCK "1", and in mode 1 it also zeroes both overclock keys. Any
    // other entry writes AUTOCLOCK "0".
    std::vector<std::pair<const wchar_t*, const wchar_t*>> written;  // "SECTION/KEY" -> value
  } cases[] = {
      {"extreme turbo on battery", 1, false, 2, {{L"HIGHPERFORMANCE/DCOVERCLOCK", L"0"}, {L"Q5N/AUTOCLOCK", L"0"}}},
      {"extreme turbo on mains", 1, true, 2, {{L"HIGHPERFORMANCE/ACOVERCLOCK", L"2"}, {L"Q5N/AUTOCLOCK", L"0"}}},
      {"auto in mode 1",
       1,
       false,
       9,
       {{L"Q5N/AUTOCLOCK", L"1"}, {L"HIGHPERFORMANCE/DCOVERCLOCK", L"0"}, {L"HIGHPERFORMANCE/ACOVERCLOCK", L"0"}}},
      {"auto in mode 3", 3, true, 9, {{L"Q5N/AUTOCLOCK", L"1"}}},
      {"power saving in mode 4", 4, false, 1, {{L"BATTERYSAVING/DCDOWNCLOCK", L"1"}, {L"Q5N/AUTOCLOCK", L"0"}}},
  };
  const wchar_t* const keys[][2] = {{L"Q5N", L"AUTOCLOCK"},
                                    {L"HIGHPERFORMANCE", L"DCOVERCLOCK"},
                                    {L"HIGHPERFORMANCE", L"ACOVERCLOCK"},
                                    {L"QUIETOFFICE", L"DCDOWNCLOCK"},
                                    {L"QUIETOFFICE", L"ACDOWNCLOCK"},
                                    {L"BATTERYSAVING", L"DCDOWNCLOCK"},
                                    {L"BATTERYSAVING", L"ACDOWNCLOCK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileW(m_path.c_str());
    quillon::SaveStepValue(m_path, c.mode, c.ac, c.entry);
    for (const auto& key : keys) {
      // Keys are matched as "SECTION/KEY" strings against the case's written list.
      const std::wstring name = std::wstring(key[0]) + L"/" + key[1];
      std::wstring expected = L"<absent>";
      for (const auto& w : c.written) {
        if (name == w.first) expected = w.second;
      }
      EXPECT_EQ(Ini(key[0], key[1]), expected) << std::string(name.begin(), name.end());
    }
  }
}

TEST_F(StepStoreTest, LoadSelectsByModePageAndAuto) {
  SetIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
  SetIni(L"HIGHPERFORMANCE", L"DCOVERCLOCK", L"1");
  SetIni(L"QUIETOFFICE", L"DCDOWNCLOCK", L"7");
  SetIni(L"BATTERYSAVING", L"ACDOWNCLOCK", L"1");
  const struct {
    const char* name;
    int mode;
    bool ac;
    int value;
    bool enabled;
  } plain[] = {{"mode 1 mains", 1, true, 2, true},
               {"mode 1 battery offers no step", 1, false, 0, false},
               {"unknown value", 3, false, 0, true},
               {"mode 4 mains", 4, true, 1, true}};
  // Mode 1 on mains reads ACOVERCLOCK 2. Mode 1 on battery reads 0 and disabled, even though
  // DCOVERCLOCK is 1. QUIETOFFICE DCDOWNCLOCK 7 has no entry and reads 0 but stays enabled. Mode 4
  // on mains reads BATTERYSAVING ACDOWNCLOCK 1.
  for (const auto& c : plain) {
    SCOPED_TRACE(c.name);
    const quillon::StepSelection s = quillon::LoadStepSelection(m_path, c.mode, c.ac);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.enabled, c.enabled);
  }
  // "Auto" saved in mode 3 shows in every mode afterwards.
  quillon::SaveStepValue(m_path, 3, false, 9);
  // Auto saved once shows on all eight pages, mode 1 battery included, and always enabled.
  for (int mode = 1; mode <= 4; ++mode) {
    for (bool ac : {false, true}) {
      const quillon::StepSelection s = quillon::LoadStepSelection(m_path, mode, ac);
      EXPECT_EQ(s.value, 9) << mode << ac;
      EXPECT_TRUE(s.enabled);
    }
  }
  const std::vector<StepEntry> withoutAuto = {{IDS_DC_OFF, 0}, {IDS_DC_POWER_SAVING, 1}};
  EXPECT_EQ(quillon::StepEntryIndex(withoutAuto, 9), 0) << "a value no entry has shows Off";
  EXPECT_EQ(quillon::StepEntryIndex(withoutAuto, 1), 1);
}

TEST_F(StepStoreTest, AHiddenStepListIsNotSaved) {
  const StepCapabilities caps{0, 0, 2, 2, 1};
  const quillon::StepControls hotKey = quillon::FillStepControls(caps, true);
  // With the hot key on, mode 1's overclock list is hidden, so nothing is saved for it. Mode 2's
  // downclock list {0, 1, 2, 9} still saves entry 3 as 9.
  EXPECT_EQ(quillon::StepValueToSave(1, hotKey, caps, true, 0), std::nullopt);
  EXPECT_EQ(quillon::StepValueToSave(2, hotKey, caps, true, 3), 9);
  const quillon::StepControls lists = quillon::FillStepControls(caps, false);
  EXPECT_EQ(quillon::StepValueToSave(1, lists, caps, false, 2), 2);
  // Index -1 means nothing selected and saves nothing.
  EXPECT_EQ(quillon::StepValueToSave(1, lists, caps, false, -1), std::nullopt);
  const StepCapabilities ostrel{0, 3, 2, 2, 1};
  const quillon::StepControls switched = quillon::FillStepControls(ostrel, false);
  // A switch in place of lists saves no step value.
  EXPECT_EQ(quillon::StepValueToSave(2, switched, ostrel, false, 0), std::nullopt);
}

TEST_F(StepStoreTest, ResumeResetOfStoredSteps) {
  const wchar_t* const sections[][2] = {{L"HIGHPERFORMANCE", L"DCOVERCLOCK"}, {L"HIGHPERFORMANCE", L"ACOVERCLOCK"},
                                        {L"ENTERTAINMENT", L"DCDOWNCLOCK"},   {L"ENTERTAINMENT", L"ACDOWNCLOCK"},
                                        {L"QUIETOFFICE", L"DCDOWNCLOCK"},     {L"QUIETOFFICE", L"ACDOWNCLOCK"},
                                        {L"BATTERYSAVING", L"DCDOWNCLOCK"},   {L"BATTERYSAVING", L"ACDOWNCLOCK"}};
  auto storeSteps = [&] {
    for (const auto& key : sections) SetIni(key[0], key[1], L"2");
  };
  // The boot-delay value lives in the registry, outside the temporary file, so it is cleared
  // before the test and again at its end.
  kd::reg::DeleteValue(kd::reg::kBootDelay);

  storeSteps();
  // Without the boot delay and AUTOCLOCK, all eight keys are zeroed and the user interface is
  // reset too.
  EXPECT_EQ(quillon::ResetStoredSteps(m_path), quillon::StepReset::kStoredAndUi);
  for (const auto& key : sections) EXPECT_EQ(Ini(key[0], key[1]), L"0");

  storeSteps();
  SetIni(L"Q5N", L"AUTOCLOCK", L"1");
  // When AUTOCLOCK is 1, the keys are still zeroed but only the stored values are reset.
  EXPECT_EQ(quillon::ResetStoredSteps(m_path), quillon::StepReset::kStoredOnly);
  for (const auto& key : sections) EXPECT_EQ(Ini(key[0], key[1]), L"0");

  storeSteps();
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kBootDelay, 5));
  // A boot delay of 5 stops the reset, so every key keeps "2".
  EXPECT_EQ(quillon::ResetStoredSteps(m_path), quillon::StepReset::kNone);
  kd::reg::DeleteValue(kd::reg::kBootDelay);
  for (const auto& key : sections) EXPECT_EQ(Ini(key[0], key[1]), L"2");
}

}  // namespace
