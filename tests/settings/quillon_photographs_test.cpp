// Photographs of the settings dialog for people to judge: every mode on
// both pages, on the default notebook with its firmware's step lists, into
// build\quillon\mode<n>-<page>.png, and the dialog in each language of the
// language modules into build\quillon\lang-<id>.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>

#include <string>

#include "firmware_values.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "process_helpers.h"
#include "resource.h"

namespace {

constexpr DWORD kGenerous = 30000;

DWORD Notebook(const std::wstring& arguments) {
  testsupport::ChildProcess notebook;
  if (!notebook.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", arguments)) return 255;
  DWORD code = 255;
  if (!notebook.WaitExit(kGenerous, &code)) return 254;
  return code;
}

// The mode schemes, as the agent provisions them, so that the rows show
// values.
bool MakeModeSchemes() {
  for (int mode = 1; mode <= kd::modes::kModeCount; ++mode) {
    const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
    GUID target = info->scheme;
    GUID* created = &target;
    const DWORD rc = PowerDuplicateScheme(nullptr, &info->baseScheme, &created);
    if (created != &target) LocalFree(created);
    if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

std::wstring PhotoFolder() {
  const std::wstring folder = testsupport::BuildDirectory() + L"\\quillon";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

class QuillonPhotographs : public ::testing::Test {
 protected:
  void TearDown() override {
    Close();
    sim::ResetMachine(sim::kDefaultProfile);
  }

  HWND Open() {
    if (!m_quillon.Start(testsupport::BuildDirectory() + L"\\sim\\Quillon.exe", L"")) return nullptr;
    m_dialog = testsupport::WaitForWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle, kGenerous);
    if (m_dialog && !Idle()) m_dialog = nullptr;
    return m_dialog;
  }

  void Close() {
    if (!m_quillon.IsRunning()) return;
    if (m_dialog) PostMessageW(m_dialog, WM_COMMAND, IDCANCEL, 0);
    m_quillon.WaitExit(kGenerous, nullptr);
    m_dialog = nullptr;
  }

  bool Idle() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(m_dialog, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result) != 0;
  }

  // Sent, as a control tells its dialog of a click: handled when this returns.
  void Click(int id) {
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(m_dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(m_dialog, id)), SMTO_NORMAL, kGenerous,
                                    &result));
  }

  DWORD Photograph(const std::wstring& file) {
    return Notebook(L"screenshot \"Kindlemark Deriri\" \"" + PhotoFolder() + L"\\" + file + L"\"");
  }

  testsupport::ChildProcess m_quillon;
  HWND m_dialog = nullptr;
};

TEST_F(QuillonPhotographs, EveryModeOnBothPages) {
  // Firmware that offers step lists, so that their rows show.
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_OC_TYPE, 0));
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_DC_TYPE, 0));
  ASSERT_TRUE(MakeModeSchemes());
  ASSERT_NE(Open(), nullptr);
  for (int mode = 1; mode <= 4; ++mode) {
    Click(IDC_MODE1 + mode - 1);
    for (int page : {IDC_PAGE_BATTERY, IDC_PAGE_MAINS}) {
      Click(page);
      const std::wstring file = L"mode" + std::to_wstring(mode) + (page == IDC_PAGE_BATTERY ? L"-battery" : L"-mains");
      EXPECT_EQ(Photograph(file + L".png"), 0u) << mode;
    }
  }
}

TEST_F(QuillonPhotographs, EveryLanguage) {
  const wchar_t* const languages[] = {L"0409", L"0401", L"0404", L"0407", L"040a", L"040c",
                                      L"0410", L"0411", L"0412", L"0416", L"0419", L"0804"};
  for (const wchar_t* language : languages) {
    ASSERT_EQ(Notebook(std::wstring(L"reset default --language ") + language), 0u);
    ASSERT_TRUE(MakeModeSchemes());
    ASSERT_NE(Open(), nullptr) << language;
    EXPECT_EQ(Photograph(std::wstring(L"lang-") + language + L".png"), 0u) << language;
    Close();
  }
}

}  // namespace
