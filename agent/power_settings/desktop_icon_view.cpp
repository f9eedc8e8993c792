#include "desktop_icon_view.h"

#include "windows_version.h"

namespace agent {
namespace {

constexpr WPARAM kRefreshKey = VK_F5;
constexpr LPARAM kRepeatCountOne = 1;

HWND IconViewUnder(HWND host) {
  if (host == nullptr) return nullptr;
  HWND shellView = ::FindWindowExW(host, nullptr, L"SHELLDLL_DefView", nullptr);
  return shellView ? ::FindWindowExW(shellView, nullptr, L"SysListView32", nullptr) : nullptr;
}

}  // namespace

HWND FindDesktopIconView() {
  if (kd::IsWindows7()) {
    for (HWND worker = ::FindWindowExW(nullptr, nullptr, L"WorkerW", nullptr); worker != nullptr;
         worker = ::FindWindowExW(nullptr, worker, L"WorkerW", nullptr)) {
      if (HWND view = IconViewUnder(worker)) return view;
    }
  }
  return IconViewUnder(::FindWindowW(L"ProgMan", nullptr));
}

void RefreshDesktop(HWND iconView) {
  if (iconView == nullptr) return;
  ::PostMessageW(::GetParent(iconView), WM_KEYDOWN, kRefreshKey, kRepeatCountOne);
}

}  // namespace agent
