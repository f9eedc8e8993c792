// The agent's custom power settings in this process, on the virtual
// notebook: the framework's creation rules, the mode-detection setting,
// model detection and the Boot scheme, the battery-saving desktop and the
// hidden desktop icons.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "agent_state.h"
#include "config_file.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "model_detection.h"
#include "power_guids.h"
#include "power_settings/battery_saving_desktop.h"
#include "power_settings/custom_setting_definition.h"
#include "power_settings/custom_settings.h"
#include "power_settings/hide_desktop_icon.h"
#include "power_settings/my_power_setting.h"
#include "process_helpers.h"
#include "registry_values.h"

namespace {

using namespace kd::power;
constexpr DWORD kGenerous = 30000;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring GuidText(const GUID& guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return Lower(std::wstring(text + 1, 36));
}

// The powrprof calls of this process since mark that name the setting.
std::vector<sim::journal::Entry> CallsFor(sim::journal::Mark mark, const GUID& setting, const wchar_t* function) {
  std::vector<sim::journal::Entry> calls;
  const std::wstring name = GuidText(setting);
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.pid == GetCurrentProcessId() && e.component == L"powrprof" && e.event == function &&
        e.Get(L"setting") == name) {
      calls.push_back(e);
    }
  }
  return calls;
}

bool MakeModeScheme(const GUID& base, const GUID& scheme) {
  GUID target = scheme;
  GUID* created = &target;
  const DWORD rc = PowerDuplicateScheme(nullptr, &base, &created);
  if (created != &target) LocalFree(created);
  return rc == ERROR_SUCCESS;
}

void MakeModeSchemes() {
  for (int mode = 1; mode <= 4; ++mode) {
    const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
    MakeModeScheme(info->baseScheme, info->scheme);
  }
}

// A window of this thread stands for the agent's.
class AgentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    m_window = CreateWindowExW(0, L"STATIC", L"agent", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    agent::Agent().window = m_window;
    agent::Agent().directory = testsupport::BuildDirectory() + L"\\sim";
  }
  void TearDown() override {
    agent::ReleaseCustomPowerSettings();
    agent::Agent().window = nullptr;
    agent::Agent().firstProvisioning = false;
    DestroyWindow(m_window);
    CoUninitialize();
  }
  HWND m_window = nullptr;
};

TEST(CustomSettingFrameworkTest, ANullOrEmptyGuidCreatesNothing) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  const GUID empty{};
  struct Case {
    const char* name;
    const GUID* subgroup;
    const GUID* setting;
  };
  const Case cases[] = {
      {"null setting", &kSubgroupCustom, nullptr},
      {"null subgroup", nullptr, &kSettingModeDetection},
      {"empty setting", &kSubgroupCustom, &empty},
      {"empty subgroup", &empty, &kSettingModeDetection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    agent::CMyPowerSetting setting;
    EXPECT_EQ(setting.Create(c.subgroup, c.setting, agent::kCustomSubgroupName, L"name"),
              static_cast<DWORD>(E_FAIL));
    EXPECT_FALSE(setting.IsCreated());
    for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
      EXPECT_NE(e.component, L"powrprof") << e.event;
    }
  }
}

TEST(CustomSettingFrameworkTest, ASettingIsNamedInEveryScheme) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  MakeModeSchemes();
  agent::CMyPowerSetting setting;
  ASSERT_EQ(setting.Create(&kSubgroupCustom, &agent::kQuietModeDefinition.setting, agent::kCustomSubgroupName, L"Quiet mode"),
            0u);
  EXPECT_EQ(setting.Create(&kSubgroupCustom, &agent::kQuietModeDefinition.setting, agent::kCustomSubgroupName, L"Quiet mode"),
            static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  for (const GUID* scheme : {&kSchemeBalanced, &kSchemeMode3}) {
    wchar_t name[64] = L"";
    DWORD size = sizeof(name);
    ASSERT_EQ(PowerReadFriendlyName(nullptr, scheme, &kSubgroupCustom, &agent::kQuietModeDefinition.setting,
                                    reinterpret_cast<UCHAR*>(name), &size),
              0u);
    EXPECT_STREQ(name, L"Quiet mode");
    DWORD index = 9;
    EXPECT_EQ(PowerReadACDefaultIndex(nullptr, scheme, &kSubgroupCustom, &agent::kQuietModeDefinition.setting, &index), 0u);
    EXPECT_EQ(index, 0u);
  }
  EXPECT_EQ(PowerRemovePowerSetting(&kSubgroupCustom, &agent::kQuietModeDefinition.setting), 0u);
}

TEST_F(AgentWindowTest, StartingAgainRewritesTheFeatureSettingsOnlyOnTheFirstStartAfterInstallation) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  MakeModeSchemes();
  agent::CreateCustomPowerSettings();
  agent::ReleaseCustomPowerSettings();

  const agent::CustomSettingDefinition* definitions[] = {&agent::kIntelDpstDefinition,     &agent::kBatterySavingDesktopDefinition,
                                             &agent::kSidebarDefinition,       &agent::kPresentationModeDefinition,
                                             &agent::kHideDesktopIconDefinition, &agent::kQuietModeDefinition};
  struct Case {
    bool firstStart;
    size_t possibleValues;
    size_t valueWrites;  // DC and AC values of the seven schemes
  };
  for (const Case& c : {Case{false, 0, 0}, Case{true, 2, 14}}) {
    SCOPED_TRACE(c.firstStart ? "first start after installation" : "a later start");
    agent::Agent().firstProvisioning = c.firstStart;
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    agent::CreateCustomPowerSettings();
    agent::ReleaseCustomPowerSettings();
    for (const agent::CustomSettingDefinition* definition : definitions) {
      SCOPED_TRACE(testing::Message() << GuidText(definition->setting));
      const std::vector<sim::journal::Entry> created = CallsFor(mark, definition->setting, L"PowerCreateSetting");
      ASSERT_EQ(created.size(), 1u);
      EXPECT_EQ(created[0].Get(L"rc"), L"183");
      EXPECT_EQ(CallsFor(mark, definition->setting, L"PowerWritePossibleValue").size(), c.possibleValues);
      EXPECT_EQ(CallsFor(mark, definition->setting, L"PowerWriteDCValueIndex").size() +
                    CallsFor(mark, definition->setting, L"PowerWriteACValueIndex").size(),
                c.valueWrites);
    }
  }
}

TEST_F(AgentWindowTest, EachSchemeGetsItsDefaultsAndItsModeDetectionIndex) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  MakeModeSchemes();
  agent::CreateCustomPowerSettings();

  struct Case {
    const GUID* setting;
    const GUID* scheme;
    DWORD dc;
    DWORD ac;
  };
  const Case cases[] = {
      {&agent::kBatterySavingDesktopDefinition.setting, &kSchemeMode4, 1, 0},
      {&agent::kBatterySavingDesktopDefinition.setting, &kSchemeMode3, 0, 0},
      {&agent::kSidebarDefinition.setting, &kSchemeMode4, 1, 0},
      {&agent::kIntelDpstDefinition.setting, &kSchemeBalanced, 0, 0},
      {&agent::kPresentationModeDefinition.setting, &kSchemeMode3, 1, 1},
      {&agent::kQuietModeDefinition.setting, &kSchemeMode3, 1, 1},
      {&agent::kQuietModeDefinition.setting, &kSchemeMode4, 0, 0},
      {&agent::kHideDesktopIconDefinition.setting, &kSchemeMode3, 0, 0},
      {&kSettingModeDetection, &kSchemeHighPerformance, 0, 0},
      {&kSettingModeDetection, &kSchemePowerSaver, 2, 2},
      {&kSettingModeDetection, &kSchemeMode1, 3, 3},
      {&kSettingModeDetection, &kSchemeMode4, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << GuidText(*c.setting) << " in " << GuidText(*c.scheme));
    DWORD dc = 99, ac = 99;
    EXPECT_EQ(PowerReadDCValueIndex(nullptr, c.scheme, &kSubgroupCustom, c.setting, &dc), 0u);
    EXPECT_EQ(PowerReadACValueIndex(nullptr, c.scheme, &kSubgroupCustom, c.setting, &ac), 0u);
    EXPECT_EQ(dc, c.dc);
    EXPECT_EQ(ac, c.ac);
  }
  // Windows' power options do not show the mode detection.
  EXPECT_EQ(PowerReadSettingAttributes(&kSubgroupCustom, &kSettingModeDetection), 1u);
}

TEST(ModelDetectionTest, TheBootSchemeIsBuiltOnTheModelsThatHaveOne) {
  CoInitialize(nullptr);
  EXPECT_TRUE(agent::HasBootScheme(L"MK51 RA"));
  EXPECT_TRUE(agent::HasBootScheme(L"mk81ra"));
  EXPECT_FALSE(agent::HasBootScheme(L"MK41 RA"));
  struct Case {
    const wchar_t* profile;
    const wchar_t* product;
    bool boot;
  };
  for (const Case& c : {Case{sim::kDefaultProfile, L"MK41RA", false}, Case{L"boot-model", L"MK51RA", true}}) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    const std::wstring primary = kd::config::PrimaryConfigPath();
    DeleteFileW(primary.c_str());
    CreateDirectoryW(primary.substr(0, primary.find_last_of(L'\\')).c_str(), nullptr);
    kd::config::WriteStringTo(primary, L"ENTERTAINMENT", L"DisplayOffTimeDc", L"300");
    std::wstring product;
    ASSERT_TRUE(agent::DetectModel(&product));
    EXPECT_EQ(product, c.product);

    agent::DetectModelAndBootScheme();
    wchar_t name[64] = L"";
    DWORD size = sizeof(name);
    const DWORD named =
        PowerReadFriendlyName(nullptr, &kSchemeBoot, nullptr, nullptr, reinterpret_cast<UCHAR*>(name), &size);
    DWORD displayOff = 0;
    PowerReadDCValueIndex(nullptr, &kSchemeBoot, &kSubgroupDisplay, &kSettingDisplayOffTime, &displayOff);
    if (c.boot) {
      EXPECT_EQ(named, 0u);
      EXPECT_STREQ(name, L"Kindlemark Boot");
      EXPECT_EQ(displayOff, 300u);
      EXPECT_EQ(kd::config::ReadIntFrom(primary, L"ENTERTAINMENT", L"DCCPU", -1), 1);
      EXPECT_EQ(kd::config::ReadIntFrom(primary, L"ENTERTAINMENT", L"ACCPU", -1), 0);
    } else {
      EXPECT_NE(named, 0u);
    }
    DeleteFileW(primary.c_str());
  }
  CoUninitialize();
}

// ---- the battery-saving desktop, observed where Windows keeps what it changes

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kUserPicture[] = L"C:\\Users\\Public\\user.jpg";
constexpr wchar_t kNewPicture[] = L"C:\\Users\\Public\\new.jpg";

std::wstring DesktopValue(const wchar_t* name) {
  wchar_t value[MAX_PATH] = L"";
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return L"?";
  }
  return value;
}

// As the desktop's control panel saves it: "WallpaperStyle" 0 centre, 2
// stretch, 6 fit.
void ChooseWallpaper(const wchar_t* picture, const wchar_t* style) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"Wallpaper", REG_SZ, picture,
                  static_cast<DWORD>((wcslen(picture) + 1) * sizeof(wchar_t)));
  RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"WallpaperStyle", REG_SZ, style,
                  static_cast<DWORD>((wcslen(style) + 1) * sizeof(wchar_t)));
  RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"TileWallpaper", REG_SZ, L"0", 2 * sizeof(wchar_t));
}

bool AutoHide() {
  APPBARDATA data = {};
  data.cbSize = sizeof(data);
  return (SHAppBarMessage(ABM_GETSTATE, &data) & ABS_AUTOHIDE) != 0;
}

void SetAutoHide(bool on) {
  APPBARDATA data = {};
  data.cbSize = sizeof(data);
  data.lParam = on ? ABS_AUTOHIDE : 0;
  SHAppBarMessage(ABM_SETSTATE, &data);
}

DWORD Bits() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
  return mode.dmBitsPerPel;
}

void SetBits(DWORD bits) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  mode.dmFields = DM_BITSPERPEL;
  mode.dmBitsPerPel = bits;
  ChangeDisplaySettingsW(&mode, CDS_UPDATEREGISTRY);
}

class BatterySavingDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }

  // A user's desktop on a new notebook, and nothing the suite kept.
  void Desktop(const wchar_t* profile, const wchar_t* picture, const wchar_t* style, bool autoHide, DWORD bits) {
    ASSERT_TRUE(sim::ResetMachine(profile));
    DeleteFileW(kd::config::PrimaryConfigPath().c_str());
    kd::reg::DeleteValue(kd::reg::kColorBits);
    kd::reg::DeleteValue(kd::reg::kHideTaskbar);
    ChooseWallpaper(picture, style);
    SetAutoHide(autoHide);
    SetBits(bits);
  }
  static std::wstring BatteryPicture() {
    // The panel's largest mode is 1366 x 768.
    return testsupport::BuildDirectory() + L"\\tests\\Wallpaper\\Long_battery_life_wallpaper_1440x900.jpg";
  }
};

TEST_F(BatterySavingDesktopTest, ThePictureFitsTheLargestScreen) {
  struct Case {
    DWORD width, height;
    const wchar_t* suffix;
  };
  const Case cases[] = {
      {1366, 768, L"1440x900.jpg"},  {1280, 1024, L"1600x1200.jpg"}, {1024, 768, L"1024x768.jpg"},
      {1280, 800, L"1280x800.jpg"},  {1600, 1200, L"1600x1200.jpg"}, {1680, 1050, L"1680x1050.jpg"},
      {1920, 1080, L"1920x1200.jpg"}, {800, 600, L"1024x768.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(agent::BatteryWallpaperSuffix(c.width, c.height), c.suffix) << c.width << "x" << c.height;
  }
}

TEST_F(BatterySavingDesktopTest, OffBringsBackWhatTheUserHad) {
  enum class Between { kNothing, kUserChangesWallpaper, kAgentRestarts, kSwitchedOnAgain };
  struct Case {
    const char* name;
    const wchar_t* profile;
    const wchar_t* picture;
    const wchar_t* style;
    bool autoHide;
    DWORD bits;
    Between between;
    const wchar_t* pictureAfter;
    const wchar_t* styleAfter;
  };
  const Case cases[] = {
      {"plain", sim::kDefaultProfile, kUserPicture, L"0", false, 32, Between::kNothing, kUserPicture, L"0"},
      {"on Vista", L"vista", kUserPicture, L"0", false, 32, Between::kNothing, kUserPicture, L"0"},
      {"picture changed meanwhile", sim::kDefaultProfile, kUserPicture, L"0", false, 32,
       Between::kUserChangesWallpaper, kNewPicture, L"0"},
      {"auto-hide already on", sim::kDefaultProfile, kUserPicture, L"2", true, 32, Between::kNothing, kUserPicture,
       L"2"},
      {"no wallpaper", sim::kDefaultProfile, L"", L"0", false, 32, Between::kNothing, L"", L"0"},
      {"agent restarted while on", sim::kDefaultProfile, kUserPicture, L"6", false, 32, Between::kAgentRestarts,
       kUserPicture, L"6"},
      {"switched on twice", sim::kDefaultProfile, kUserPicture, L"0", false, 32, Between::kSwitchedOnAgain,
       kUserPicture, L"0"},
      {"16-bit user", sim::kDefaultProfile, kUserPicture, L"0", false, 16, Between::kNothing, kUserPicture, L"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop(c.profile, c.picture, c.style, c.autoHide, c.bits);
    agent::CPowerSettingBatterySavingDesktop desktop;
    desktop.SetUp();
    desktop.OnPowerSettingChanged(1);
    EXPECT_TRUE(desktop.applied());
    EXPECT_EQ(Lower(DesktopValue(L"Wallpaper")), Lower(BatteryPicture()));
    EXPECT_EQ(DesktopValue(L"WallpaperStyle"), L"2");
    EXPECT_TRUE(AutoHide());
    EXPECT_EQ(Bits(), 16u);

    agent::CPowerSettingBatterySavingDesktop restarted;
    agent::CPowerSettingBatterySavingDesktop* off = &desktop;
    switch (c.between) {
      case Between::kNothing:
        break;
      case Between::kUserChangesWallpaper:
        ChooseWallpaper(kNewPicture, L"0");
        break;
      case Between::kAgentRestarts:
        restarted.SetUp();
        off = &restarted;
        break;
      case Between::kSwitchedOnAgain:
        desktop.OnPowerSettingChanged(1);
        break;
    }
    off->OnPowerSettingChanged(0);
    EXPECT_FALSE(off->applied());
    EXPECT_EQ(DesktopValue(L"Wallpaper"), c.pictureAfter);
    EXPECT_EQ(DesktopValue(L"WallpaperStyle"), c.styleAfter);
    EXPECT_EQ(AutoHide(), c.autoHide);
    EXPECT_EQ(Bits(), c.bits);
  }
}

// What the suite saved may have been damaged meanwhile (by hand, by a broken
// writer): only what can stand for the user's own desktop is put back.
TEST_F(BatterySavingDesktopTest, DamagedSavedStateGivesBackOnlySoundValues) {
  enum class Mark { kDword, kText, kBinary, kLeave };
  struct Case {
    const char* name;
    std::wstring wallpaper;  // "WALLPAPER" as found when switching off
    const wchar_t* style;    // "WallpaperStyle" as found
    Mark bitsKind;
    DWORD bits;                    // "ColorBits" as found (kDword)
    const wchar_t* pictureAfter;   // nullptr: the battery picture stays
    const wchar_t* styleAfter;
    DWORD bitsAfter;
  };
  const std::wstring tooLong = L"C:\\" + std::wstring(5000, L'x') + L".jpg";
  const Case cases[] = {
      {"sound", kUserPicture, L"3", Mark::kLeave, 0, kUserPicture, L"6", 8},
      {"style no number", kUserPicture, L"abc", Mark::kLeave, 0, kUserPicture, L"0", 8},
      {"style out of range", kUserPicture, L"99", Mark::kLeave, 0, kUserPicture, L"0", 8},
      {"style negative", kUserPicture, L"-1", Mark::kLeave, 0, kUserPicture, L"0", 8},
      {"style beyond 32 bits", kUserPicture, L"4294967298", Mark::kLeave, 0, kUserPicture, L"0", 8},
      {"path too long", tooLong, L"0", Mark::kLeave, 0, nullptr, L"2", 8},
      {"path of 260 characters", L"C:\\" + std::wstring(253, L'x') + L".jpg", L"0", Mark::kLeave, 0, nullptr,
       L"2", 8},
      {"path with a pipe", L"C:\\a|b.jpg", L"0", Mark::kLeave, 0, nullptr, L"2", 8},
      {"path with a tab", L"C:\\a\tb.jpg", L"0", Mark::kLeave, 0, nullptr, L"2", 8},
      {"depth no display has", kUserPicture, L"0", Mark::kDword, 7, kUserPicture, L"0", 32},
      {"depth beyond 32 bits", kUserPicture, L"0", Mark::kDword, 0xFFFFFFFF, kUserPicture, L"0", 32},
      {"depth as text", kUserPicture, L"0", Mark::kText, 0, kUserPicture, L"0", 32},
      {"depth of odd length", kUserPicture, L"0", Mark::kBinary, 0, kUserPicture, L"0", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An 8-bit user, so that every restored depth shows.
    Desktop(sim::kDefaultProfile, kUserPicture, L"0", false, 8);
    agent::CPowerSettingBatterySavingDesktop desktop;
    desktop.SetUp();
    desktop.OnPowerSettingChanged(1);
    ASSERT_EQ(Lower(DesktopValue(L"Wallpaper")), Lower(BatteryPicture()));
    ASSERT_EQ(Bits(), 16u);

    const std::wstring primary = kd::config::PrimaryConfigPath();
    kd::config::WriteStringTo(primary, L"Q5N", L"WALLPAPER", c.wallpaper.c_str());
    kd::config::WriteStringTo(primary, L"Q5N", L"WallpaperStyle", c.style);
    switch (c.bitsKind) {
      case Mark::kDword:
        ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kColorBits, c.bits));
        break;
      case Mark::kText:
        ASSERT_TRUE(kd::reg::WriteString(kd::reg::kColorBits, L"8"));
        break;
      case Mark::kBinary:
        ASSERT_TRUE(kd::reg::WriteBinary(kd::reg::kColorBits, {8, 0, 0}));
        break;
      case Mark::kLeave:
        break;
    }
    desktop.OnPowerSettingChanged(0);
    EXPECT_FALSE(desktop.applied());
    const std::wstring pictureAfter = c.pictureAfter ? c.pictureAfter : BatteryPicture();
    EXPECT_EQ(Lower(DesktopValue(L"Wallpaper")), Lower(pictureAfter));
    EXPECT_EQ(DesktopValue(L"WallpaperStyle"), c.styleAfter);
    EXPECT_EQ(Bits(), c.bitsAfter);
    const kd::reg::Value& mark = kd::reg::kColorBits;
    EXPECT_NE(RegGetValueW(mark.root, mark.subkey, mark.name, RRF_RT_ANY, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // What was found in the file is left there.
    EXPECT_EQ(kd::config::ReadStringFrom(primary, L"Q5N", L"WallpaperStyle", L""), c.style);
  }
}

// ---- desktop icons

class DesktopIconsTest : public ::testing::Test {
 protected:
  void TearDown() override { EndDesktop(); }

  static void EndDesktop() {
    HWND progman = FindWindowW(L"Progman", nullptr);
    if (progman == nullptr) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(progman, &pid);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, kGenerous);
    CloseHandle(process);
  }
  // The user's desktop as the shell shows it at logon: its icon view, once
  // the shell has made all three windows.
  HWND StartDesktop() {
    EndDesktop();
    if (!m_desktop.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\desktop.exe", L"")) return nullptr;
    const ULONGLONG deadline = GetTickCount64() + kGenerous;
    do {
      HWND view = FindWindowExW(FindWindowW(L"Progman", nullptr), nullptr, L"SHELLDLL_DefView", nullptr);
      if (view != nullptr) view = FindWindowExW(view, nullptr, L"SysListView32", nullptr);
      if (view != nullptr) return view;
      Sleep(50);
    } while (GetTickCount64() < deadline);
    return nullptr;
  }
  static std::optional<DWORD> HideIcons() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                     L"HideIcons", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return value;
  }
  static bool Visible(HWND view) { return (GetWindowLongW(view, GWL_STYLE) & WS_VISIBLE) != 0; }
  static void ForgetHideIcons() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                       L"HideIcons");
  }

  testsupport::ChildProcess m_desktop;
};

TEST_F(DesktopIconsTest, HidingAndShowingFollowTheValueAndRefreshTheDesktop) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ForgetHideIcons();
  HWND view = StartDesktop();
  ASSERT_NE(view, nullptr);
  agent::CPowerSettingHideDesktopIcon icons;
  struct Step {
    DWORD value;
    bool visible;
    bool refreshed;  // a change, so the desktop repaints
  };
  const Step steps[] = {{1, false, true}, {1, false, false}, {0, true, true}, {0, true, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "value " << s.value);
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    icons.OnPowerSettingChanged(s.value);
    EXPECT_EQ(Visible(view), s.visible);
    EXPECT_EQ(HideIcons(), std::optional<DWORD>(s.visible ? 0 : 1));
    const bool refreshed = sim::journal::WaitFor(
        mark, [](const sim::journal::Entry& e) { return e.component == L"desktop" && e.event == L"refresh"; },
        s.refreshed ? kGenerous : 1000);
    EXPECT_EQ(refreshed, s.refreshed);
  }
}

TEST_F(DesktopIconsTest, WithoutADesktopNothingIsWritten) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EndDesktop();
  ForgetHideIcons();
  agent::CPowerSettingHideDesktopIcon icons;
  icons.OnPowerSettingChanged(1);
  EXPECT_EQ(HideIcons(), std::nullopt);
}

TEST_F(DesktopIconsTest, TheShellKeepsTheChoiceAtTheNextLogon) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ForgetHideIcons();
  ASSERT_NE(StartDesktop(), nullptr);
  agent::CPowerSettingHideDesktopIcon icons;
  icons.OnPowerSettingChanged(1);
  HWND view = StartDesktop();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(Visible(view));
  ForgetHideIcons();
}

}  // namespace
