#include "active_desktop.h"

#include "journal.h"
#include "unique_handle.h"

namespace nb::desktop {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// How Windows 7 records each style: "WallpaperStyle" and "TileWallpaper".
struct StyleValues {
  DWORD style;
  const wchar_t* wallpaperStyle;
  const wchar_t* tile;
};
constexpr StyleValues kStyles[] = {
    {WPSTYLE_CENTER, L"0", L"0"},      {WPSTYLE_TILE, L"0", L"1"},      {WPSTYLE_STRETCH, L"2", L"0"},
    {WPSTYLE_KEEPASPECT, L"6", L"0"},  {WPSTYLE_CROPTOFIT, L"10", L"0"},
};

std::wstring ReadText(HKEY key, const wchar_t* name) {
  wchar_t data[MAX_PATH * 2] = L"";
  DWORD size = sizeof(data) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return L"";
  }
  data[size / sizeof(wchar_t)] = L'\0';
  return data;
}

LONG WriteText(HKEY key, const wchar_t* name, const std::wstring& value) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

ActiveDesktop::ActiveDesktop() {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return;
  m_wallpaper = ReadText(key.get(), L"Wallpaper");
  const std::wstring style = ReadText(key.get(), L"WallpaperStyle");
  const std::wstring tile = ReadText(key.get(), L"TileWallpaper") == L"1" ? L"1" : L"0";
  for (const StyleValues& s : kStyles) {
    if (style == s.wallpaperStyle && tile == s.tile) m_style = s.style;
  }
}

STDMETHODIMP ActiveDesktop::GetWallpaper(PWSTR wallpaper, UINT size, DWORD) {
  if (wallpaper == nullptr || size == 0) return E_INVALIDARG;
  ::lstrcpynW(wallpaper, m_wallpaper.c_str(), static_cast<int>(size));
  return S_OK;
}

STDMETHODIMP ActiveDesktop::SetWallpaper(PCWSTR wallpaper, DWORD) {
  if (wallpaper == nullptr) return E_INVALIDARG;
  m_wallpaper = wallpaper;
  return S_OK;
}

STDMETHODIMP ActiveDesktop::GetWallpaperOptions(LPWALLPAPEROPT options, DWORD) {
  if (options == nullptr || options->dwSize != sizeof(WALLPAPEROPT)) return E_INVALIDARG;
  options->dwStyle = m_style;
  return S_OK;
}

STDMETHODIMP ActiveDesktop::SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD) {
  if (options == nullptr || options->dwSize != sizeof(WALLPAPEROPT)) return E_INVALIDARG;
  for (const StyleValues& s : kStyles) {
    if (s.style == options->dwStyle) {
      m_style = options->dwStyle;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// AD_APPLY_SAVE stores the wallpaper; a refresh puts it on the desktop
// (SPI_SETDESKWALLPAPER also writes "Wallpaper", which a save already did).
STDMETHODIMP ActiveDesktop::ApplyChanges(DWORD flags) {
  LONG rc = ERROR_SUCCESS;
  if (flags & AD_APPLY_SAVE) {
    kd::UniqueHkey key;
    rc = ::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr);
    for (const StyleValues& s : kStyles) {
      if (rc != ERROR_SUCCESS || s.style != m_style) continue;
      rc = WriteText(key.get(), L"Wallpaper", m_wallpaper);
      if (rc == ERROR_SUCCESS) rc = WriteText(key.get(), L"WallpaperStyle", s.wallpaperStyle);
      if (rc == ERROR_SUCCESS) rc = WriteText(key.get(), L"TileWallpaper", s.tile);
    }
  }
  BOOL refreshed = FALSE;
  if (rc == ERROR_SUCCESS && (flags & (AD_APPLY_REFRESH | AD_APPLY_FORCE))) {
    refreshed = ::SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(m_wallpaper.c_str()), 0);
  }
  sim::journal::Append(L"active-desktop", L"apply",
                       sim::journal::Details()
                           .AddHex(L"flags", flags)
                           .Add(L"wallpaper", m_wallpaper)
                           .Add(L"style", static_cast<long long>(m_style))
                           .Add(L"refreshed", refreshed ? 1 : 0)
                           .Add(L"rc", rc));
  return HRESULT_FROM_WIN32(rc);
}

}  // namespace nb::desktop
