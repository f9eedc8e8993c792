// IActiveDesktop's wallpaper part: the object holds the wallpaper and its
// style, read from where Windows keeps them when it is created; changes
// stay in the object until ApplyChanges saves them and refreshes the
// desktop. Desktop items (the web components of old) are not offered.
#pragma once

#include <windows.h>
#include <wininet.h>
#include <shlobj.h>

#include <string>

#include "com_object.h"

namespace nb::desktop {

class ActiveDesktop : public com::Object<IActiveDesktop> {
 public:
  ActiveDesktop();

  STDMETHODIMP ApplyChanges(DWORD flags) override;
  STDMETHODIMP GetWallpaper(PWSTR wallpaper, UINT size, DWORD flags) override;
  STDMETHODIMP SetWallpaper(PCWSTR wallpaper, DWORD reserved) override;
  STDMETHODIMP GetWallpaperOptions(LPWALLPAPEROPT options, DWORD reserved) override;
  STDMETHODIMP SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD reserved) override;
  STDMETHODIMP GetPattern(PWSTR, UINT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetPattern(PCWSTR, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemOptions(LPCOMPONENTSOPT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetDesktopItemOptions(LPCCOMPONENTSOPT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddDesktopItem(LPCCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddDesktopItemWithUI(HWND, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP ModifyDesktopItem(LPCCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveDesktopItem(LPCCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemCount(int*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItem(int, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemByID(ULONG_PTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GenerateDesktopItemHtml(PCWSTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddUrl(HWND, PCWSTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemBySource(PCWSTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IActiveDesktop; }

 private:
  std::wstring m_wallpaper;
  DWORD m_style = WPSTYLE_CENTER;
};

}  // namespace nb::desktop
