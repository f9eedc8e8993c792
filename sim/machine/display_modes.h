// The simulated notebook's display: one adapter driving the built-in panel,
// the modes the panel offers and the mode it runs in. All of it lives in
// the machine's "Display" section, so every process sees the same screen:
//
//   Width, Height, BitsPerPel, Frequency   the current mode
//   RegistryWidth, ... RegistryFrequency   the mode stored for the next start;
//                                          absent until the first change
//   Resolutions   text, "<w>x<h>" separated by blanks
//   ColorDepths   text, bits per pixel separated by blanks
//   Adapter, Monitor                       the device descriptions
//
// The mode list is every resolution in every colour depth at the panel's
// refresh rate, ordered by depth, then width, then height; without a list
// the panel offers only the mode it runs in.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

struct DisplayMode {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bitsPerPel = 0;
  DWORD frequency = 0;
};

bool operator==(const DisplayMode& a, const DisplayMode& b);
inline bool operator!=(const DisplayMode& a, const DisplayMode& b) { return !(a == b); }

DisplayMode ReadCurrentDisplayMode();
// The mode the machine starts in: the stored one, or the current one while
// nothing was stored.
DisplayMode ReadRegistryDisplayMode();
std::vector<DisplayMode> ReadDisplayModes();
bool IsDisplayModeSupported(const DisplayMode& mode);

// Switches the screen to mode; the stored mode stays (the first change
// pins it to the mode in force before). SetRegistryDisplayMode makes a mode
// the one of the next start. False when the registry refused.
bool SetCurrentDisplayMode(const DisplayMode& mode);
bool SetRegistryDisplayMode(const DisplayMode& mode);

std::wstring ReadDisplayAdapterName();
std::wstring ReadMonitorName();

}  // namespace sim
