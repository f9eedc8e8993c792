// The private messages of the notify window, which the KGenAdapt object
// sends and the StateRefresh control's window answers, and the codes of
// the control's Refresh event.
#pragma once

#include <windows.h>

namespace orbelle {

// wParam: the Refresh code to fire; lParam 0.
inline constexpr UINT kRefreshRequestMessage = WM_USER + 1001;
// wParam: what lParam carries (kMemo...).
inline constexpr UINT kHybridSleepMemoMessage = WM_USER + 1002;

inline constexpr WPARAM kMemoDcValue = 0;
inline constexpr WPARAM kMemoAcValue = 1;
inline constexpr WPARAM kMemoRestorePending = 2;

// Refresh codes.
inline constexpr ULONG kRefreshResumed = 1;
inline constexpr ULONG kRefreshCancelled = 2;

}  // namespace orbelle
