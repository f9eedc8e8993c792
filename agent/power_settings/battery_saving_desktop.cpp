#include "battery_saving_desktop.h"

#include <windows.h>
#include <wininet.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <cwctype>
#include <optional>

#include "com_ptr.h"
#include "config_file.h"
#include "registry_values.h"
#include "windows_version.h"

namespace agent {
namespace {

constexpr int kMaxDisplayDevices = 8;
constexpr DWORD kReducedBits = 16;
// The depth restored when the saved one is no depth the display offers.
constexpr DWORD kUsualBits = 32;
constexpr int kWallpaperChars = 260;
constexpr DWORD kSavedWallpaperChars = 520;
constexpr wchar_t kNoWallpaper[] = L"Empty";
constexpr wchar_t kPicturePrefix[] = L"\\Long_battery_life_wallpaper_";

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The largest mode of the display attached to the desktop; the screen's
// size when no mode can be read.
SIZE LargestDisplayMode() {
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  bool found = false;
  for (DWORD i = 0; i < kMaxDisplayDevices && !found; ++i) {
    device.cb = sizeof(device);
    found = ::EnumDisplayDevicesW(nullptr, i, &device, 0) && (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
  }
  SIZE largest = {0, 0};
  if (found) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    for (DWORD n = 0; ::EnumDisplaySettingsW(device.DeviceName, n, &mode); ++n) {
      const LONG w = static_cast<LONG>(mode.dmPelsWidth);
      const LONG h = static_cast<LONG>(mode.dmPelsHeight);
      if (w > largest.cx || (w == largest.cx && h > largest.cy)) largest = {w, h};
    }
  }
  if (largest.cx == 0 || largest.cy == 0) {
    largest = {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  return largest;
}

bool FileExists(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

bool DisplayOffersDepth(DWORD bits) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  for (DWORD n = 0; ::EnumDisplaySettingsW(nullptr, n, &mode); ++n) {
    if (mode.dmBitsPerPel == bits) return true;
  }
  return false;
}

// A path the wallpaper functions can take (they hold 260 characters) and
// that names a file at all; text the user or a broken writer left in the
// file is not handed to the desktop.
bool IsUsableWallpaperPath(const std::wstring& path) {
  if (path.size() >= MAX_PATH) return false;
  for (wchar_t c : path) {
    if (c < L' ' || std::wcschr(L"<>\"|?*", c) != nullptr) return false;
  }
  return true;
}

// A style IActiveDesktop knows; anything else stands for the default.
DWORD UsableWallpaperStyle(int style) {
  return style >= WPSTYLE_CENTER && style <= WPSTYLE_CROPTOFIT ? static_cast<DWORD>(style) : WPSTYLE_CENTER;
}

std::optional<DWORD> CurrentBits() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  if (!::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
  return mode.dmBitsPerPel;
}

// For this session only: the stored mode stays the user's.
void SetBits(DWORD bits) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  mode.dmFields = DM_BITSPERPEL;
  mode.dmBitsPerPel = bits;
  ::ChangeDisplaySettingsW(&mode, 0);
}

UINT AppBarState() {
  APPBARDATA data = {};
  data.cbSize = sizeof(data);
  return static_cast<UINT>(::SHAppBarMessage(ABM_GETSTATE, &data));
}

void SetAppBarState(UINT state) {
  APPBARDATA data = {};
  data.cbSize = sizeof(data);
  data.lParam = state;
  ::SHAppBarMessage(ABM_SETSTATE, &data);
}

std::wstring CurrentWallpaper(IActiveDesktop* desktop) {
  wchar_t wallpaper[kWallpaperChars] = L"";
  if (kd::IsWindows7()) {
    if (FAILED(desktop->GetWallpaper(wallpaper, kWallpaperChars, 0))) wallpaper[0] = L'\0';
  } else if (!::SystemParametersInfoW(SPI_GETDESKWALLPAPER, kWallpaperChars, wallpaper, 0)) {
    wallpaper[0] = L'\0';
  }
  return wallpaper;
}

}  // namespace

const wchar_t* BatteryWallpaperSuffix(DWORD width, DWORD height) {
  if (height == 0) return L"1024x768.jpg";
  if (width * 10 / height < 14) return width <= 1024 ? L"1024x768.jpg" : L"1600x1200.jpg";
  if (width <= 1280) return L"1280x800.jpg";
  if (width <= 1440) return L"1440x900.jpg";
  if (width <= 1680) return L"1680x1050.jpg";
  return L"1920x1200.jpg";
}

void CPowerSettingBatterySavingDesktop::ResolvePaths() {
  if (m_wallpaperFolder.empty()) m_wallpaperFolder = kd::config::ProgramDirectory() + L"\\Wallpaper";
  if (m_configPath.empty()) m_configPath = kd::config::PrimaryConfigPath();
}

void CPowerSettingBatterySavingDesktop::SetUp() {
  ResolvePaths();
  ChooseBatteryWallpaper();
}

void CPowerSettingBatterySavingDesktop::ChooseBatteryWallpaper() {
  const SIZE screen = LargestDisplayMode();
  m_batteryWallpaper =
      m_wallpaperFolder + kPicturePrefix +
      BatteryWallpaperSuffix(static_cast<DWORD>(screen.cx), static_cast<DWORD>(screen.cy));
  if (!FileExists(m_batteryWallpaper)) {
    Log(L"BatterySavingDesktop doesn't exist");
    Log(m_batteryWallpaper.c_str());
    m_batteryWallpaper.clear();
  }
}

int CPowerSettingBatterySavingDesktop::OnPowerSettingChanged(DWORD value) {
  ResolvePaths();
  const Switch to = value == 1 ? Switch::kOn : Switch::kOff;
  Log(to == Switch::kOn ? L"PowerSettingChanged, Enable battery saving desktop"
                        : L"PowerSettingChanged, Disable battery saving desktop");
  SwitchTaskbar(to);
  SwitchWallpaper(to);
  SwitchColourDepth(to);
  m_applied = to == Switch::kOn;
  return 1;
}

void CPowerSettingBatterySavingDesktop::SwitchTaskbar(Switch to) {
  m_taskbarBusy = true;
  const UINT state = AppBarState();
  if (to == Switch::kOn) {
    if (!(state & ABS_AUTOHIDE)) {
      // Only a taskbar the suite hid is shown again.
      if (kd::reg::WriteDword(kd::reg::kHideTaskbar, 1)) SetAppBarState(state | ABS_AUTOHIDE);
    } else if (!kd::reg::IsExactlyOne(kd::reg::kHideTaskbar)) {
      // The user's own auto-hide; one the suite set earlier stays marked.
      kd::reg::DeleteValue(kd::reg::kHideTaskbar);
    }
  } else {
    if (kd::reg::IsExactlyOne(kd::reg::kHideTaskbar)) SetAppBarState(state & ~static_cast<UINT>(ABS_AUTOHIDE));
    kd::reg::DeleteValue(kd::reg::kHideTaskbar);
  }
  m_taskbarBusy = false;
}

void CPowerSettingBatterySavingDesktop::SwitchWallpaper(Switch to) {
  kd::ComPtr<IActiveDesktop> desktop;
  if (FAILED(::CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                                reinterpret_cast<void**>(desktop.GetAddressOf())))) {
    return;
  }
  const std::wstring current = CurrentWallpaper(desktop.Get());
  std::wstring saved =
      kd::config::ReadStringFrom(m_configPath, kd::config::kGeneralSection, kd::config::kKeyWallpaper, L"",
                                 kSavedWallpaperChars - 1);
  if (!IsUsableWallpaperPath(saved)) {
    Log(L"saved wallpaper unusable");
    saved.clear();
  }
  const bool currentIsOurs = Lower(current).rfind(Lower(m_wallpaperFolder), 0) == 0;

  if (to == Switch::kOn) {
    if (m_batteryWallpaper.empty()) return;
    if (!currentIsOurs) {
      WALLPAPEROPT options = {sizeof(options), WPSTYLE_CENTER};
      desktop->GetWallpaperOptions(&options, 0);
      // The user's picture is replaced only once it is kept.
      const std::wstring folder = m_configPath.substr(0, m_configPath.find_last_of(L'\\'));
      ::CreateDirectoryW(folder.c_str(), nullptr);
      if (!kd::config::WriteStringTo(m_configPath, kd::config::kGeneralSection, kd::config::kKeyWallpaper,
                                     current.empty() ? kNoWallpaper : current.c_str()) ||
          !kd::config::WriteStringTo(m_configPath, kd::config::kGeneralSection, kd::config::kKeyWallpaperStyle,
                                     std::to_wstring(options.dwStyle).c_str())) {
        Log(L"save wallpaper failed");
        return;
      }
    }
    WALLPAPEROPT stretch = {sizeof(stretch), WPSTYLE_STRETCH};
    desktop->SetWallpaper(m_batteryWallpaper.c_str(), 0);
    desktop->SetWallpaperOptions(&stretch, 0);
    desktop->ApplyChanges(AD_APPLY_ALL);
    return;
  }
  if (!currentIsOurs || saved.empty()) return;
  const std::wstring restore = saved == kNoWallpaper ? L"" : saved;
  WALLPAPEROPT options = {sizeof(options),
                          UsableWallpaperStyle(kd::config::ReadIntFrom(m_configPath, kd::config::kGeneralSection,
                                                                       kd::config::kKeyWallpaperStyle, 0))};
  if (FAILED(desktop->SetWallpaper(restore.c_str(), 0))) return;
  if (FAILED(desktop->SetWallpaperOptions(&options, 0))) return;
  desktop->ApplyChanges(AD_APPLY_ALL);
}

void CPowerSettingBatterySavingDesktop::SwitchColourDepth(Switch to) {
  const std::optional<DWORD> bits = CurrentBits();
  if (!bits) return;
  if (to == Switch::kOn) {
    if (*bits == kReducedBits) return;
    // Without the user's depth kept, it is not changed.
    if (kd::reg::WriteDword(kd::reg::kColorBits, *bits)) SetBits(kReducedBits);
    return;
  }
  // Only a depth the suite lowered is raised again; "ColorBits" is its mark.
  // A mark that holds no depth of this display (another type, a number no
  // display has) still says the suite lowered it: the usual depth comes back.
  const std::optional<DWORD> saved = kd::reg::ReadDword(kd::reg::kColorBits);
  if (!saved && !kd::reg::Exists(kd::reg::kColorBits)) return;
  const DWORD restore = saved && DisplayOffersDepth(*saved) ? *saved : kUsualBits;
  if (restore != *bits) SetBits(restore);
  kd::reg::DeleteValue(kd::reg::kColorBits);
}

}  // namespace agent
