// Process-wide state of the agent, created at start-up and kept until the
// process ends.
#pragma once

#include <windows.h>

#include <string>

#include "firmware_channel.h"
#include "language_module.h"
#include "unique_handle.h"

namespace agent {

struct AgentState {
  HINSTANCE instance = nullptr;
  std::wstring directory;  // the agent's directory, no trailing backslash
  HWND window = nullptr;   // never shown; owner of icons, target of notifications
  FirmwareChannel firmware;
  LanguageModule language{::GetModuleHandleW(nullptr)};  // falls back to the agent itself

  // Named objects the agent creates.
  kd::UniqueHandle modeSwitchEvent;  // "Q5NCellwardenEvent"
  kd::UniqueHandle instanceMutex;    // string 103
  kd::UniqueHandle exitEvent;        // "VELKQ5NExitEvent"
  kd::UniqueHandle findingVista;     // "FindingVista"
  kd::UniqueHandle hubrixWake;       // "HubrixThreadEvent1"
  kd::UniqueHandle hubrixEnd;        // "HubrixThreadEvent2"

  // Power-setting notifications registered on the window.
  HPOWERNOTIFY powerSourceNotify = nullptr;
  HPOWERNOTIFY personalityNotify = nullptr;
  HPOWERNOTIFY batteryNotify = nullptr;
  HPOWERNOTIFY brightnessNotify = nullptr;

  bool pstcSupported = false;
  bool hotKeyResetsOverclock = false;  // "OCBYHKEY"
  int ocType = 0;
  int dcType = 0;
  bool comInitialised = false;
  // [Q5N] "INIT" was 2 at this start: the custom settings start from scratch.
  bool firstProvisioning = false;
};

AgentState& Agent();

}  // namespace agent
