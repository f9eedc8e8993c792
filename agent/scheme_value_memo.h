// A setting of the active scheme switched off for a while, with a memo per
// power source in the registry, so that whoever comes next (the resume, the
// next start, the other program) can switch it on again.
#pragma once

#include <windows.h>

#include "registry_values.h"

struct SchemeValueMemo {
  const GUID* subgroup;
  const GUID* setting;
  const kd::reg::Value* acMemo;
  const kd::reg::Value* dcMemo;
};

// Where the active scheme's value is `from` and `to` can be written, writes
// it and leaves the memo; activates the scheme again if anything changed.
void SwitchWithMemo(const SchemeValueMemo& memo, DWORD from, DWORD to);

// Where a memo is 1, writes `value` into the active scheme and deletes the
// memo once written (a failed write keeps it for the next try); activates
// the scheme again if anything was restored.
void RestoreFromMemo(const SchemeValueMemo& memo, DWORD value);
