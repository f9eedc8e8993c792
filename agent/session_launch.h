// The agent's copy in the interactive user's session. An agent started
// outside that session (by a service, or a task in session 0) starts
// "Cellwarden.exe -lid" on the user's desktop, with the user's token and
// environment; an agent already in it is refused the token and runs on.
#pragma once

#include <string>

namespace agent {

// "<agentDirectory>\\Cellwarden.exe -lid".
std::wstring SelfLaunchCommandLine(const std::wstring& agentDirectory);

// Starts the command line in the active console session and does not wait
// for it. A token that cannot be had is logged by its error; true when the
// process was created.
bool LaunchInUserSession(std::wstring commandLine);

}  // namespace agent
