// What the caller's token allows: the seams check privileges as Windows
// does, against the thread's impersonation token or else the process token,
// so AdjustTokenPrivileges (which Wine implements) decides the outcome.
#pragma once

namespace sim::seam {

enum class PrivilegeNeed {
  kHeld,     // present in the token, enabled or not
  kEnabled,  // present and enabled
};

bool CallerHasPrivilege(const wchar_t* privilegeName, PrivilegeNeed need);

}  // namespace sim::seam
