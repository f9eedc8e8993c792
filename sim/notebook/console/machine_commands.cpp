// reset, profiles and state.
#include <windows.h>

#include <cwchar>

#include <string>

#include "commands.h"
#include "display_modes.h"
#include "firmware.h"
#include "machine_profile.h"
#include "output.h"
#include "power_store.h"

namespace notebook {
namespace {

std::wstring Hex(DWORD value) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%02lx", static_cast<unsigned long>(value));
  return text;
}

std::wstring StepName(DWORD step) {
  switch (step) {
    case 0: return L"none";
    case 1: return L"1 (normal)";
    case 2: return L"2 (OC step 1)";
    case 3: return L"3 (OC step 2)";
    case 4: return L"4 (DC step 1)";
    case 5: return L"5 (DC step 2)";
    case 6: return L"6 (auto step)";
    default: return std::to_wstring(step) + L" (?)";
  }
}

std::wstring YesNo(bool value) { return value ? L"yes" : L"no"; }

// "<guid> (<friendly name>)", or what went wrong.
std::wstring SchemeText(DWORD rc, const GUID& scheme) {
  if (rc != ERROR_SUCCESS) return L"none";
  wchar_t name[256] = L"";
  DWORD size = sizeof(name);
  if (sim::power::ReadText(&scheme, nullptr, nullptr, sim::power::TextField::kFriendlyName,
                           reinterpret_cast<BYTE*>(name), &size) != ERROR_SUCCESS) {
    return sim::power::KeyName(scheme) + L" (no such scheme)";
  }
  return sim::power::KeyName(scheme) + L" (" + name + L")";
}

// The running scheme and the one the next start activates.
std::wstring SchemeState() {
  GUID running = GUID_NULL, stored = GUID_NULL;
  const DWORD runningRc = sim::power::ActiveScheme(&running);
  const DWORD storedRc = sim::power::StoredActiveScheme(&stored);
  return L"power scheme   " + SchemeText(runningRc, running) + L"\n  next boot    " + SchemeText(storedRc, stored) +
         L"\n";
}

// Devices by id (+ on, - off), GPUs and the notice program.
std::wstring OutsideState() {
  const DWORD present = sim::ReadMachineDword(L"Devices", L"Present", 0);
  const DWORD on = sim::ReadMachineDword(L"Devices", L"On", 0);
  std::wstring devices;
  for (DWORD id = 0; id < 12; ++id) {
    if ((present >> id) & 1u) devices += L" " + std::to_wstring(id) + (((on >> id) & 1u) ? L"+" : L"-");
  }
  std::wstring text = L"devices       " + (devices.empty() ? std::wstring(L" none") : devices) + L"\n";
  text += L"NVIDIA GPUs    ";
  text += sim::ReadMachineDword(L"Gpu", L"LibraryPresent", 0)
              ? std::to_wstring(sim::ReadMachineDword(L"Gpu", L"Count", 0)) + L" (" +
                    sim::ReadMachineString(L"Gpu", L"Names", L"") + L")"
              : std::wstring(L"no driver library");
  text += L"\nnotices        " + sim::ReadMachineString(L"Osd", L"Kind", L"none") + L" " +
          sim::ReadMachineString(L"Osd", L"Version", L"") + L"\n";
  return text;
}

std::wstring UserDesktopValue(const wchar_t* name) {
  wchar_t value[MAX_PATH] = L"";
  DWORD size = sizeof(value);
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return L"";
  }
  return value;
}

// "WallpaperStyle" and "TileWallpaper" as the desktop's control panel names them.
std::wstring WallpaperStyleName() {
  const std::wstring style = UserDesktopValue(L"WallpaperStyle");
  if (UserDesktopValue(L"TileWallpaper") == L"1") return L"tile";
  if (style == L"2") return L"stretch";
  if (style == L"6") return L"fit";
  if (style == L"10") return L"fill";
  return L"centre";
}

HWND IconViewUnder(HWND host) {
  HWND shellView = host ? ::FindWindowExW(host, nullptr, L"SHELLDLL_DefView", nullptr) : nullptr;
  return shellView ? ::FindWindowExW(shellView, nullptr, L"SysListView32", nullptr) : nullptr;
}

std::wstring DesktopIcons() {
  HWND progman = ::FindWindowW(L"Progman", nullptr);
  if (progman == nullptr) return L"no desktop running";
  HWND view = IconViewUnder(progman);
  for (HWND worker = ::FindWindowExW(nullptr, nullptr, L"WorkerW", nullptr); worker && !view;
       worker = ::FindWindowExW(nullptr, worker, L"WorkerW", nullptr)) {
    view = IconViewUnder(worker);
  }
  if (view == nullptr) return L"no icon view";
  return (::GetWindowLongW(view, GWL_STYLE) & WS_VISIBLE) ? L"shown" : L"hidden";
}

std::wstring DesktopState() {
  const sim::DisplayMode current = sim::ReadCurrentDisplayMode();
  sim::DisplayMode largest;
  for (const sim::DisplayMode& mode : sim::ReadDisplayModes()) {
    if (mode.width > largest.width || (mode.width == largest.width && mode.height > largest.height)) largest = mode;
  }
  std::wstring text = L"display        " + std::to_wstring(current.width) + L"x" + std::to_wstring(current.height) +
                      L", " + std::to_wstring(current.bitsPerPel) + L" bits; largest mode " +
                      std::to_wstring(largest.width) + L"x" + std::to_wstring(largest.height) + L"\n";
  const std::wstring wallpaper = UserDesktopValue(L"Wallpaper");
  text += L"wallpaper      " + (wallpaper.empty() ? std::wstring(L"none") : wallpaper + L" (" + WallpaperStyleName() + L")") +
          L"\n";
  text += L"taskbar        " +
          std::wstring(sim::ReadMachineDword(L"Taskbar", L"AutoHide", 0) ? L"auto-hidden" : L"always shown") + L"\n";
  text += L"desktop icons  " + DesktopIcons() + L"\n";
  return text;
}

}  // namespace

namespace {

// A Windows language id in hex ("0407" or "0x0407").
bool ParseLanguage(const std::wstring& text, DWORD* language) {
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(text.c_str(), &end, 16);
  if (text.empty() || *end != L'\0' || value == 0 || value > 0xFFFF) return false;
  *language = value;
  return true;
}

}  // namespace

// "reset <profile> [--language <id>]": a notebook of the profile, sold with
// a Windows of that user-interface language.
int RunReset(const Arguments& arguments) {
  DWORD language = 0;
  const bool withLanguage = arguments.size() == 3 && arguments[1] == L"--language";
  if ((arguments.size() != 1 && !withLanguage) || (withLanguage && !ParseLanguage(arguments[2], &language))) {
    PrintError(L"usage: notebook reset <profile> [--language <language id in hex, e.g. 0407>]\n");
    return 2;
  }
  if (sim::FindProfile(arguments[0].c_str()) == nullptr) {
    PrintError(L"unknown profile: " + arguments[0] + L" (see: notebook profiles)\n");
    return 2;
  }
  if (!sim::ResetMachine(arguments[0].c_str()) ||
      (withLanguage && !sim::WriteMachineDword(L"Windows", L"UILanguage", language))) {
    PrintError(L"the machine state could not be written completely\n");
    return 1;
  }
  Print(L"machine reset to profile " + sim::CurrentProfileName() + L"\n");
  return 0;
}

int RunProfiles(const Arguments&) {
  for (const sim::Profile& p : sim::Profiles()) Print(std::wstring(p.name) + L"\t" + p.description + L"\n");
  return 0;
}

int RunState(const Arguments&) {
  const std::wstring profile = sim::CurrentProfileName();
  if (profile.empty()) {
    PrintError(L"the machine has not been reset yet (notebook reset <profile>)\n");
    return 1;
  }
  const sim::PowerSource power = sim::ReadPowerSource();
  const sim::firmware::State fw = sim::firmware::ReadState();
  std::wstring text;
  text += L"profile        " + profile + L"\n";
  text += L"board          " + fw.board + L"\n";
  text += L"UI language    " + Hex(sim::ReadMachineDword(L"Windows", L"UILanguage", 0x0409)) + L"\n";
  text += L"power          " + std::wstring(power.onMains ? L"mains" : L"battery") + L", battery " +
          (power.batteryPresent ? std::to_wstring(power.batteryPercent) + L"%" : std::wstring(L"absent")) + L"\n";
  text += SchemeState();
  text += L"KRVACPI driver " + std::wstring(fw.driverPresent ? L"present" : L"absent") + L"\n";
  text += L"  mode code    " + std::to_wstring(fw.mode) + L"\n";
  text += L"  cpu limit    " + std::to_wstring(fw.processorLimit) + L"\n";
  text += L"  mode light   " + std::wstring(fw.light ? L"on" : L"off") + L"\n";
  text += L"  fan stopped  " + YesNo(fw.fanStopped) + L"\n";
  text += L"  quiet mode   " + YesNo(fw.quietMode) + L"\n";
  text += L"KGFNEX service " + std::wstring(fw.servicePresent ? L"present" : L"absent") + L"\n";
  text += L"  capabilities " + Hex(fw.capabilities) + L", static " + Hex(fw.staticBits) + L"\n";
  text += L"  OC type      " + std::to_wstring(fw.ocType) + L", DC type " + std::to_wstring(fw.dcType) + L"\n";
  text += L"  step         " + StepName(fw.step) + L"\n";
  text += L"  pending      " + StepName(fw.pendingStep);
  if (const wchar_t* until = sim::firmware::DeferredUntil(fw.pendingType); fw.pendingStep != 0 && until) {
    text += std::wstring(L" until ") + until;
  }
  text += L"\n";
  text += L"  resume notes " + std::to_wstring(fw.resumeNotices) + L"\n";
  text += OutsideState();
  text += DesktopState();
  Print(text);
  return 0;
}

}  // namespace notebook
