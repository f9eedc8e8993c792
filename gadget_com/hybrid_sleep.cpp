/*
 * Switches off the hybrid-sleep setting of the active power scheme and later writes it back.
 * SwitchHybridSleepOff sends the notify window the current mains and battery values as memos. It
 * then writes 0 for both and reapplies the scheme so the change takes effect. RestoreHybridSleep
 * writes the saved values back. Each of its two writes goes through WriteInActiveScheme, which
 * fetches the active scheme again.
 */
#include "hybrid_sleep.h"

#include <powrprof.h>

#include "notify_messages.h"
#include "power_guids.h"
#include "unique_handle.h"

namespace orbelle {
namespace {

using kd::power::kSettingDeririSleep;
using kd::power::kSubgroupSleep;

// The active scheme's GUID, freed with LocalFree.
kd::UniqueLocalMem ActiveScheme() {
  GUID* scheme = nullptr;
  // An empty holder tells callers there is no scheme, and they return without writing anything.
  if (::PowerGetActiveScheme(nullptr, &scheme) != ERROR_SUCCESS) return kd::UniqueLocalMem();
  return kd::UniqueLocalMem(scheme);
}

const GUID* AsGuid(const kd::UniqueLocalMem& memory) { return static_cast<const GUID*>(memory.get()); }

void Memo(HWND window, WPARAM kind, LPARAM value) {
  // SendMessageW returns only after the window has handled the memo, so the saved value is stored
  // before the setting is overwritten.
  if (window != nullptr) ::SendMessageW(window, kHybridSleepMemoMessage, kind, value);
}

using WriteIndex = DWORD(WINAPI*)(HKEY, const GUID*, const GUID*, const GUID*, DWORD);

void WriteInActiveScheme(WriteIndex write, DWORD value) {
  kd::UniqueLocalMem scheme = ActiveScheme();
  if (!scheme) return;
  // The write's result is not checked; reactivating the scheme applies whatever was stored.
  write(nullptr, AsGuid(scheme), &kSubgroupSleep, &kSettingDeririSleep, value);
  ::PowerSetActiveScheme(nullptr, AsGuid(scheme));
}

}  // namespace

void SwitchHybridSleepOff(HWND notifyWindow) {
  kd::UniqueLocalMem scheme = ActiveScheme();
  if (!scheme) return;
  const GUID* guid = AsGuid(scheme);
  // Both start at 0, so a failed read is sent as 0 and later restored as off.
  DWORD ac = 0;
  DWORD dc = 0;
  ::PowerReadACValueIndex(nullptr, guid, &kSubgroupSleep, &kSettingDeririSleep, &ac);
  Memo(notifyWindow, kMemoAcValue, static_cast<LPARAM>(ac));
  ::PowerReadDCValueIndex(nullptr, guid, &kSubgroupSleep, &kSettingDeririSleep, &dc);
  Memo(notifyWindow, kMemoDcValue, static_cast<LPARAM>(dc));
  const bool acWritten = ::PowerWriteACValueIndex(nullptr, guid, &kSubgroupSleep, &kSettingDeririSleep, 0) ==
                         ERROR_SUCCESS;
  const bool dcWritten = ::PowerWriteDCValueIndex(nullptr, guid, &kSubgroupSleep, &kSettingDeririSleep, 0) ==
                         ERROR_SUCCESS;
  ::PowerSetActiveScheme(nullptr, guid);
  // Restore is requested only when both values really became 0.
  if (acWritten && dcWritten) Memo(notifyWindow, kMemoRestorePending, 0);
}

void RestoreHybridSleep(DWORD savedAc, DWORD savedDc) {
  // Any non-zero saved value is written as 1: a saved 2 is restored as 1, a saved 0 as 0.
  WriteInActiveScheme(&::PowerWriteACValueIndex, savedAc != 0 ? 1 : 0);
  WriteInActiveScheme(&::PowerWriteDCValueIndex, savedDc != 0 ? 1 : 0);
}

}  // namespace orbelle
