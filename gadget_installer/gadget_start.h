// Starting the installed gadget for the installing user: the Sidebar runs
// it through Windows' desktop-gadget class and records it in the user's
// settings file, which the installer waits for.
#pragma once

#include <windows.h>

#include <string>

namespace fennick {

// How long the installer waits for the Sidebar to record the gadget's
// placement; the Sidebar does so within moments of running it.
inline constexpr DWORD kRecordWaitMs = 60000;
inline constexpr DWORD kRecordPollMs = 200;

// The run method's answer for a gadget the Sidebar already shows.
inline constexpr HRESULT kGadgetAlreadyRunning = static_cast<HRESULT>(0x8004131F);

// True when the Sidebar runs the gadget of folder and has recorded it.
bool StartGadget(const std::wstring& folder);

// True when the settings file's gadget section has its placement.
bool GadgetIsPlaced(const std::wstring& settingsFile);

}  // namespace fennick
