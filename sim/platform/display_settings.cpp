// EnumDisplaySettings(Ex)W and ChangeDisplaySettings(Ex)W over the machine's
// panel (sim/machine/display_modes.h). Wine's null driver offers a fixed
// 1024 x 768 screen and refuses every change (DISP_CHANGE_BADMODE even for
// a colour depth it lists); here the modes, the current mode and the mode
// stored for the next start are the machine's, shared by all processes.
#include <windows.h>

#include <cstring>

#include "display_modes.h"
#include "display_names.h"
#include "journal.h"

namespace {

// The size of the oldest DEVMODEW a caller may hand in: up to the refresh rate.
constexpr DWORD kMinDevModeSize = FIELD_OFFSET(DEVMODEW, dmICMMethod);
constexpr DWORD kModeFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS |
                              DM_POSITION | DM_DISPLAYORIENTATION;
constexpr DWORD kKnownFlags = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_SET_PRIMARY |
                              CDS_VIDEOPARAMETERS | CDS_ENABLE_UNSAFE_MODES | CDS_DISABLE_UNSAFE_MODES | CDS_RESET |
                              CDS_RESET_EX | CDS_NORESET;

bool IsOurDevice(LPCWSTR name) { return name == nullptr || sim::platform::IsAdapterName(name); }

void FillDevMode(const sim::DisplayMode& mode, DEVMODEW* out) {
  DEVMODEW dm{};
  ::lstrcpynW(dm.dmDeviceName, sim::ReadDisplayAdapterName().c_str(), CCHDEVICENAME);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = DM_SPECVERSION;
  dm.dmSize = out->dmSize;
  dm.dmFields = kModeFields;
  dm.dmDisplayOrientation = DMDO_DEFAULT;
  dm.dmBitsPerPel = mode.bitsPerPel;
  dm.dmPelsWidth = mode.width;
  dm.dmPelsHeight = mode.height;
  dm.dmDisplayFrequency = mode.frequency;
  // Only as much as the caller's structure holds; no driver-private data.
  std::memcpy(out, &dm, out->dmSize < sizeof(dm) ? out->dmSize : sizeof(dm));
}

bool Lookup(DWORD modeNum, sim::DisplayMode* mode) {
  if (modeNum == ENUM_CURRENT_SETTINGS) {
    *mode = sim::ReadCurrentDisplayMode();
    return true;
  }
  if (modeNum == ENUM_REGISTRY_SETTINGS) {
    *mode = sim::ReadRegistryDisplayMode();
    return true;
  }
  const std::vector<sim::DisplayMode> modes = sim::ReadDisplayModes();
  if (modeNum >= modes.size()) return false;
  *mode = modes[modeNum];
  return true;
}

const wchar_t* ModeNumText(DWORD modeNum) {
  if (modeNum == ENUM_CURRENT_SETTINGS) return L"current";
  if (modeNum == ENUM_REGISTRY_SETTINGS) return L"registry";
  return nullptr;
}

// The requested mode: the fields the caller named, the rest as they are now.
sim::DisplayMode Requested(const DEVMODEW& dm, const sim::DisplayMode& current) {
  sim::DisplayMode m = current;
  if (dm.dmFields & DM_PELSWIDTH) m.width = dm.dmPelsWidth;
  if (dm.dmFields & DM_PELSHEIGHT) m.height = dm.dmPelsHeight;
  if (dm.dmFields & DM_BITSPERPEL) m.bitsPerPel = dm.dmBitsPerPel;
  // 0 and 1 stand for the hardware's default rate.
  if ((dm.dmFields & DM_DISPLAYFREQUENCY) && dm.dmDisplayFrequency > 1) m.frequency = dm.dmDisplayFrequency;
  return m;
}

// Every top-level window of every process learns the new mode, on its own
// thread, as after a mode change on Windows.
void BroadcastDisplayChange(const sim::DisplayMode& m) {
  ::SendNotifyMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, m.bitsPerPel,
                       MAKELPARAM(static_cast<WORD>(m.width), static_cast<WORD>(m.height)));
}

LONG SwitchTo(const sim::DisplayMode& target, bool force) {
  const sim::DisplayMode before = sim::ReadCurrentDisplayMode();
  if (target == before && !force) return DISP_CHANGE_SUCCESSFUL;
  if (!sim::SetCurrentDisplayMode(target)) return DISP_CHANGE_FAILED;
  sim::journal::Append(L"display", L"mode-changed",
                       sim::journal::Details()
                           .Add(L"width", target.width)
                           .Add(L"height", target.height)
                           .Add(L"bpp", target.bitsPerPel)
                           .Add(L"frequency", target.frequency)
                           .Add(L"previous-bpp", before.bitsPerPel));
  BroadcastDisplayChange(target);
  return DISP_CHANGE_SUCCESSFUL;
}

LONG Change(LPCWSTR device, const DEVMODEW* dm, HWND hwnd, DWORD flags, sim::DisplayMode* target) {
  if (hwnd != nullptr || !IsOurDevice(device)) return DISP_CHANGE_BADPARAM;
  if ((flags & ~kKnownFlags) != 0) return DISP_CHANGE_BADFLAGS;
  // Storing for all users, or storing without switching, is a registry write.
  if ((flags & (CDS_GLOBAL | CDS_NORESET)) && !(flags & CDS_UPDATEREGISTRY)) return DISP_CHANGE_BADFLAGS;
  if (dm == nullptr) {
    // Back to the mode stored for the start.
    *target = sim::ReadRegistryDisplayMode();
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    return SwitchTo(*target, (flags & CDS_RESET) != 0);
  }
  if (dm->dmSize < kMinDevModeSize) return DISP_CHANGE_BADMODE;
  *target = Requested(*dm, sim::ReadCurrentDisplayMode());
  if (!sim::IsDisplayModeSupported(*target)) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if ((flags & CDS_UPDATEREGISTRY) && !sim::SetRegistryDisplayMode(*target)) return DISP_CHANGE_NOTUPDATED;
  if (flags & CDS_NORESET) return DISP_CHANGE_SUCCESSFUL;
  return SwitchTo(*target, (flags & CDS_RESET) != 0);
}

}  // namespace

extern "C" BOOL WINAPI Sim_EnumDisplaySettingsExW(LPCWSTR device, DWORD modeNum, DEVMODEW* devMode, DWORD flags) {
  sim::DisplayMode mode;
  const bool found =
      devMode != nullptr && devMode->dmSize >= kMinDevModeSize && IsOurDevice(device) && Lookup(modeNum, &mode);
  if (found) FillDevMode(mode, devMode);
  sim::journal::Details details;
  details.Add(L"device", device ? device : L"");
  if (const wchar_t* text = ModeNumText(modeNum)) {
    details.Add(L"mode", text);
  } else {
    details.Add(L"mode", modeNum);
  }
  details.AddHex(L"flags", flags).Add(L"result", found ? 1 : 0);
  if (found) details.Add(L"width", mode.width).Add(L"height", mode.height).Add(L"bpp", mode.bitsPerPel);
  sim::journal::Append(L"display", L"EnumDisplaySettingsW", details);
  return found ? TRUE : FALSE;
}

extern "C" BOOL WINAPI Sim_EnumDisplaySettingsW(LPCWSTR device, DWORD modeNum, DEVMODEW* devMode) {
  return Sim_EnumDisplaySettingsExW(device, modeNum, devMode, 0);
}

extern "C" LONG WINAPI Sim_ChangeDisplaySettingsExW(LPCWSTR device, DEVMODEW* devMode, HWND hwnd, DWORD flags,
                                                    LPVOID lParam) {
  (void)lParam;  // video parameters: the panel has none
  sim::DisplayMode target;
  const LONG result = Change(device, devMode, hwnd, flags, &target);
  sim::journal::Details details;
  details.Add(L"device", device ? device : L"").AddHex(L"flags", flags);
  if (devMode != nullptr) details.AddHex(L"fields", devMode->dmFields);
  if (target.width != 0) {
    details.Add(L"width", target.width).Add(L"height", target.height).Add(L"bpp", target.bitsPerPel);
  }
  details.Add(L"result", result);
  sim::journal::Append(L"display", L"ChangeDisplaySettingsW", details);
  return result;
}

extern "C" LONG WINAPI Sim_ChangeDisplaySettingsW(DEVMODEW* devMode, DWORD flags) {
  return Sim_ChangeDisplaySettingsExW(nullptr, devMode, nullptr, flags, nullptr);
}
