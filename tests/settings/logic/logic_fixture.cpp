/*
 * Implements the logic fixture. SetUp resets the simulated machine to the default profile and
 * copies each mode's base scheme under the mode's own GUID. It then registers four custom power
 * settings and creates an empty temporary configuration file, which TearDown deletes. The helpers
 * read and write that file and the AC or DC value of a mode's scheme, so each test can seed state
 * and check what a save changed.
 */
#include "logic_fixture.h"

#include <powrprof.h>

#include "config_file.h"
#include "custom_setting_definition.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "power_guids.h"

namespace logictest {
namespace {

// Passing a pointer to a filled GUID asks PowerDuplicateScheme to give the copy that GUID. If the
// call returns a different pointer, it allocated the buffer itself, and that buffer must be
// released with LocalFree.
void CreateModeScheme(const kd::modes::ModeInfo& mode) {
  GUID destination = mode.scheme;
  GUID* created = &destination;
  ASSERT_EQ(::PowerDuplicateScheme(nullptr, &mode.baseScheme, &created), static_cast<DWORD>(ERROR_SUCCESS));
  if (created != &destination) ::LocalFree(created);
}

}  // namespace

quillon::ControlReadings ShownAsLoaded(const quillon::PageValues& loaded) {
  quillon::ControlReadings shown{};
  for (int i = 0; i < quillon::kRowCount; ++i) {
    const quillon::Row row = static_cast<quillon::Row>(i);
    // Slider rows take the stored value directly, with 0 when nothing was read. List rows take
    // their entry index, which is -1 for a value with no entry, such as a display time of 240 s.
    shown[row] = quillon::IsSlider(row) ? static_cast<int>(loaded[row].value_or(0))
                                        : quillon::ListIndexOf(row, loaded[row]);
  }
  return shown;
}

void LogicTest::SetUp() {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  for (int mode = 1; mode <= kd::modes::kModeCount; ++mode) CreateModeScheme(*kd::modes::FindMode(mode));
  for (const agent::CustomSettingDefinition* definition : {&agent::kHideDesktopIconDefinition, &agent::kPresentationModeDefinition,
                                               &agent::kBatterySavingDesktopDefinition, &agent::kSidebarDefinition}) {
    ASSERT_EQ(::PowerCreateSetting(nullptr, &kd::power::kSubgroupCustom, &definition->setting),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  wchar_t dir[MAX_PATH];
  wchar_t file[MAX_PATH];
  ASSERT_NE(::GetTempPathW(MAX_PATH, dir), 0u);
  // A unique number of 0 makes GetTempFileNameW create the empty file, so the path exists before
  // the test runs.
  ASSERT_NE(::GetTempFileNameW(dir, L"q5n", 0, file), 0u);
  m_path = file;
}

void LogicTest::TearDown() {
  // The path stays empty if SetUp stopped before creating the file.
  if (!m_path.empty()) ::DeleteFileW(m_path.c_str());
}

std::wstring LogicTest::Ini(const wchar_t* section, const wchar_t* key) const {
  // The "<absent>" default lets tests tell a missing key from one written with an empty value.
  return kd::config::ReadStringFrom(m_path, section, key, L"<absent>");
}

void LogicTest::SetIni(const wchar_t* section, const wchar_t* key, const wchar_t* value) const {
  kd::config::WriteStringTo(m_path, section, key, value);
}

std::optional<DWORD> LogicTest::SchemeValue(int mode, bool ac, const GUID& subgroup, const GUID& setting) {
  const GUID& scheme = kd::modes::FindMode(mode)->scheme;
  DWORD value = 0;
  const DWORD rc = ac ? ::PowerReadACValueIndex(nullptr, &scheme, &subgroup, &setting, &value)
                      : ::PowerReadDCValueIndex(nullptr, &scheme, &subgroup, &setting, &value);
  // A failed read, for example of a setting never written to that scheme, comes back as nullopt.
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return value;
}

void LogicTest::SetSchemeValue(int mode, bool ac, const GUID& subgroup, const GUID& setting, DWORD value) {
  const GUID& scheme = kd::modes::FindMode(mode)->scheme;
  const DWORD rc = ac ? ::PowerWriteACValueIndex(nullptr, &scheme, &subgroup, &setting, value)
                      : ::PowerWriteDCValueIndex(nullptr, &scheme, &subgroup, &setting, value);
  ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace logictest
