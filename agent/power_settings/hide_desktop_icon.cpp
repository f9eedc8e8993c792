#include "hide_desktop_icon.h"

#include "desktop_icon_view.h"
#include "unique_handle.h"

namespace agent {
namespace {

constexpr wchar_t kAdvancedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr wchar_t kHideIcons[] = L"HideIcons";

void WriteHideIcons(DWORD hide) {
  kd::UniqueHkey user;
  if (::RegOpenCurrentUser(KEY_WRITE, user.put()) != ERROR_SUCCESS) return;
  kd::UniqueHkey advanced;
  if (::RegCreateKeyExW(user.get(), kAdvancedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, advanced.put(), nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExW(advanced.get(), kHideIcons, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hide), sizeof(hide));
}

}  // namespace

int CPowerSettingHideDesktopIcon::OnPowerSettingChanged(DWORD value) {
  Log(L"PowerSettingChanged", static_cast<int>(value));
  HWND view = FindDesktopIconView();
  if (view == nullptr) return 1;
  const bool hide = value != 0;
  const bool visible = (::GetWindowLongW(view, GWL_STYLE) & WS_VISIBLE) != 0;
  if (hide != visible) return 1;  // already as asked
  WriteHideIcons(hide ? 1 : 0);
  ::ShowWindow(view, hide ? SW_HIDE : SW_SHOWNORMAL);
  RefreshDesktop(view);
  return 1;
}

}  // namespace agent
