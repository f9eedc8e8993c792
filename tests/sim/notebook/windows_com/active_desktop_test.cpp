// The notebook's active-desktop object through IActiveDesktop, as the
// battery-saving desktop uses it.
#include <windows.h>
#include <wininet.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "com_ptr.h"
#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

using kd::ComPtr;

std::wstring DesktopValue(const wchar_t* name) {
  wchar_t data[520] = L"";
  DWORD size = sizeof(data);
  ::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, data, &size);
  return data;
}

class ActiveDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_HRESULT_SUCCEEDED(m_com.result());
    // The user's own wallpaper, centred.
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", REG_SZ,
                                                L"C:\\Users\\Public\\user.jpg", 26 * sizeof(wchar_t)));
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WallpaperStyle",
                                                REG_SZ, L"0", 2 * sizeof(wchar_t)));
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"TileWallpaper",
                                                REG_SZ, L"0", 2 * sizeof(wchar_t)));
  }

  static ComPtr<IActiveDesktop> Create() {
    ComPtr<IActiveDesktop> desktop;
    EXPECT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IActiveDesktop, reinterpret_cast<void**>(desktop.GetAddressOf())));
    return desktop;
  }

  static std::wstring Wallpaper(IActiveDesktop* desktop) {
    wchar_t path[260] = L"";
    EXPECT_HRESULT_SUCCEEDED(desktop->GetWallpaper(path, 260, 0));
    return path;
  }

  static DWORD Style(IActiveDesktop* desktop) {
    WALLPAPEROPT options{sizeof(options), 0xFFFF};
    EXPECT_HRESULT_SUCCEEDED(desktop->GetWallpaperOptions(&options, 0));
    return options.dwStyle;
  }

  kd::ComApartment m_com;
};

TEST_F(ActiveDesktopTest, WallpaperRoundTripsWithItsStyleOnceApplied) {
  const struct {
    DWORD style;
    const wchar_t* wallpaperStyle;
    const wchar_t* tile;
  } cases[] = {{WPSTYLE_STRETCH, L"2", L"0"}, {WPSTYLE_TILE, L"0", L"1"}, {WPSTYLE_CROPTOFIT, L"10", L"0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    ComPtr<IActiveDesktop> desktop = Create();
    ASSERT_TRUE(desktop);
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    ASSERT_HRESULT_SUCCEEDED(desktop->SetWallpaper(L"C:\\Kd\\Wallpaper\\Long_battery_life_wallpaper_1440x900.jpg", 0));
    WALLPAPEROPT options{sizeof(options), c.style};
    ASSERT_HRESULT_SUCCEEDED(desktop->SetWallpaperOptions(&options, 0));
    ASSERT_HRESULT_SUCCEEDED(desktop->ApplyChanges(AD_APPLY_ALL));

    EXPECT_EQ(L"C:\\Kd\\Wallpaper\\Long_battery_life_wallpaper_1440x900.jpg", DesktopValue(L"Wallpaper"));
    EXPECT_EQ(c.wallpaperStyle, DesktopValue(L"WallpaperStyle"));
    EXPECT_EQ(c.tile, DesktopValue(L"TileWallpaper"));
    EXPECT_TRUE(sim::journal::WaitFor(
        mark, [](const sim::journal::Entry& e) { return e.component == L"active-desktop" && e.event == L"apply"; }, 0));

    ComPtr<IActiveDesktop> again = Create();
    EXPECT_EQ(L"C:\\Kd\\Wallpaper\\Long_battery_life_wallpaper_1440x900.jpg", Wallpaper(again.Get()));
    EXPECT_EQ(c.style, Style(again.Get()));
  }
}

TEST_F(ActiveDesktopTest, ChangesStayInTheObjectUntilApplied) {
  ComPtr<IActiveDesktop> desktop = Create();
  ASSERT_TRUE(desktop);
  EXPECT_EQ(L"C:\\Users\\Public\\user.jpg", Wallpaper(desktop.Get()));
  EXPECT_EQ(static_cast<DWORD>(WPSTYLE_CENTER), Style(desktop.Get()));
  ASSERT_HRESULT_SUCCEEDED(desktop->SetWallpaper(L"", 0));
  EXPECT_EQ(L"", Wallpaper(desktop.Get()));
  EXPECT_EQ(L"C:\\Users\\Public\\user.jpg", Wallpaper(Create().Get()));

  WALLPAPEROPT wrongSize{sizeof(WALLPAPEROPT) + 4, WPSTYLE_STRETCH};
  EXPECT_EQ(E_INVALIDARG, desktop->SetWallpaperOptions(&wrongSize, 0));
  WALLPAPEROPT unknownStyle{sizeof(WALLPAPEROPT), 99};
  EXPECT_EQ(E_INVALIDARG, desktop->SetWallpaperOptions(&unknownStyle, 0));
}

}  // namespace
