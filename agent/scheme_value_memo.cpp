#include "scheme_value_memo.h"

#include <powrprof.h>

namespace {

// The active scheme, freed with the object.
class ActiveScheme {
 public:
  ActiveScheme() {
    if (::PowerGetActiveScheme(nullptr, &m_guid) != ERROR_SUCCESS) m_guid = nullptr;
  }
  ~ActiveScheme() {
    if (m_guid) ::LocalFree(m_guid);
  }
  ActiveScheme(const ActiveScheme&) = delete;
  ActiveScheme& operator=(const ActiveScheme&) = delete;
  const GUID* get() const { return m_guid; }

 private:
  GUID* m_guid = nullptr;
};

struct Source {
  DWORD(WINAPI* read)(HKEY, const GUID*, const GUID*, const GUID*, LPDWORD);
  DWORD(WINAPI* write)(HKEY, const GUID*, const GUID*, const GUID*, DWORD);
  const kd::reg::Value* SchemeValueMemo::*memo;
};

const Source kSources[] = {
    {::PowerReadACValueIndex, ::PowerWriteACValueIndex, &SchemeValueMemo::acMemo},
    {::PowerReadDCValueIndex, ::PowerWriteDCValueIndex, &SchemeValueMemo::dcMemo},
};

}  // namespace

void SwitchWithMemo(const SchemeValueMemo& memo, DWORD from, DWORD to) {
  ActiveScheme scheme;
  if (!scheme.get()) return;
  bool changed = false;
  for (const Source& source : kSources) {
    DWORD value = 0;
    if (source.read(nullptr, scheme.get(), memo.subgroup, memo.setting, &value) == ERROR_SUCCESS && value == from &&
        source.write(nullptr, scheme.get(), memo.subgroup, memo.setting, to) == ERROR_SUCCESS) {
      kd::reg::WriteDword(*(memo.*source.memo), 1);
      changed = true;
    }
  }
  if (changed) ::PowerSetActiveScheme(nullptr, scheme.get());
}

void RestoreFromMemo(const SchemeValueMemo& memo, DWORD value) {
  ActiveScheme scheme;
  if (!scheme.get()) return;
  bool restored = false;
  for (const Source& source : kSources) {
    const kd::reg::Value& flag = *(memo.*source.memo);
    if (kd::reg::ReadDword(flag) != 1u) continue;
    if (source.write(nullptr, scheme.get(), memo.subgroup, memo.setting, value) == ERROR_SUCCESS) {
      kd::reg::DeleteValue(flag);
      restored = true;
    }
  }
  if (restored) ::PowerSetActiveScheme(nullptr, scheme.get());
}
