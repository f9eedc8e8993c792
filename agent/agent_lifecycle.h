// The agent's start-up, removal path and shutdown, in their fixed order.
#pragma once

#include <windows.h>

namespace agent {

// Everything wWinMain does; returns the exit code when it returns at all.
int RunAgent(HINSTANCE instance, const wchar_t* arguments);

enum class ShutdownPath {
  kNormal,   // window destroyed or session ended: leaves COM
  kRemoval,  // end of "-ul": COM is left alone
};

// Stops the worker threads, releases what start-up took and ends the
// process with exit code 0.
[[noreturn]] void Shutdown(ShutdownPath path);

}  // namespace agent
