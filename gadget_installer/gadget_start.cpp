/*
 * Starts the gadget through the Shell's IDesktopGadget and waits until the Sidebar has recorded
 * it. StartGadget starts the Sidebar when it is not found and runs the gadget with retries. It
 * then polls the user's settings file until the gadget's section holds its drop position and size,
 * giving up after kRecordWaitMs.
 */
#include "gadget_start.h"

#include <shobjidl.h>

#include <cstdio>

#include "com_ptr.h"
#include "install_paths.h"
#include "settings_file.h"
#include "sidebar_process.h"
#include "unique_handle.h"

namespace fennick {
namespace {

constexpr int kRunTries = 5;
constexpr DWORD kRunRetryMs = 1000;

bool RunThroughDesktopGadget(const std::wstring& folder) {
  kd::ComApartment com(COINIT_APARTMENTTHREADED);
  if (FAILED(com.result())) return false;
  kd::ComPtr<IDesktopGadget> gadget;
  if (FAILED(::CoCreateInstance(CLSID_DesktopGadget, nullptr, CLSCTX_INPROC_SERVER, IID_IDesktopGadget,
                                reinterpret_cast<void**>(gadget.GetAddressOf())))) {
    return false;
  }
  // There are at most five tries, one second apart, so about five seconds pass before this gives
  // up.
  for (int i = 0; i < kRunTries; ++i) {
    const HRESULT hr = gadget->RunGadget(folder.c_str());
    // A gadget that is already running counts as started.
    if (hr == S_OK || hr == kGadgetAlreadyRunning) return true;
    ::Sleep(kRunRetryMs);
  }
  return false;
}

}  // namespace

bool GadgetIsPlaced(const std::wstring& settingsFile) {
  const std::optional<GadgetSection> section = FindGadgetSection(settingsFile);
  if (!section) return false;
  for (const wchar_t* key :
       {L"PrivateSetting_GadgetDropLocationX", L"PrivateSetting_GadgetDropLocationY", L"PrivateSetting_GadgetSize"}) {
    if (!ReadValue(settingsFile, section->name.c_str(), key)) return false;
  }
  return true;
}

bool StartGadget(const std::wstring& folder) {
  if (!FindSidebar(false)) StartSidebarForInstall();
  if (!RunThroughDesktopGadget(folder)) return false;
  const std::wstring settings = UserSettingsFile();
  // GetTickCount64 does not wrap, so the deadline comparison holds however long the machine has
  // been running.
  const ULONGLONG deadline = ::GetTickCount64() + kRecordWaitMs;
  while (!GadgetIsPlaced(settings)) {
    if (::GetTickCount64() >= deadline) {
      std::printf("Fail to find the gadget in the settings of the Windows Sidebar.");
      return false;
    }
    ::Sleep(kRecordPollMs);
  }
  return true;
}

}  // namespace fennick
