// Each case on a newly reset notebook with the four mode schemes and the
// custom settings the agent would have created, and a configuration file
// of its own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "setting_rows.h"

namespace logictest {

// The controls as the dialog fills them from loaded values, before any edit.
quillon::ControlReadings ShownAsLoaded(const quillon::PageValues& loaded);

class LogicTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Reads of the file and the mode schemes, as the test sees them.
  std::wstring Ini(const wchar_t* section, const wchar_t* key) const;
  void SetIni(const wchar_t* section, const wchar_t* key, const wchar_t* value) const;
  static std::optional<DWORD> SchemeValue(int mode, bool ac, const GUID& subgroup, const GUID& setting);
  static void SetSchemeValue(int mode, bool ac, const GUID& subgroup, const GUID& setting, DWORD value);

  std::wstring m_path;
};

}  // namespace logictest
