#include "command_line.h"

#include <cwchar>

namespace agent {

StartAction ParseCommandLine(const wchar_t* arguments) {
  if (arguments == nullptr) return StartAction::kNormal;
  if (std::wcscmp(arguments, L"-ui") == 0) return StartAction::kOpenSettings;
  if (std::wcscmp(arguments, L"-ul") == 0) return StartAction::kRemove;
  // "-lid" (the agent restarting itself in the user's session) starts
  // normally, as does everything else.
  return StartAction::kNormal;
}

}  // namespace agent
