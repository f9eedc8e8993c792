// The agent's command line: the whole text after the program name must
// equal an argument exactly; anything else starts the agent normally.
#pragma once

namespace agent {

enum class StartAction {
  kNormal,        // no argument, "-lid", or anything unrecognised
  kOpenSettings,  // "-ui": signal the running agent and exit
  kRemove,        // "-ul": remove the suite's traces and exit
};

StartAction ParseCommandLine(const wchar_t* arguments);

}  // namespace agent
