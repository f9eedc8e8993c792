// RegisterPowerSettingNotification for window recipients. Wine returns a
// handle and never notifies; here a registration is recorded for the whole
// machine (sim/machine/power_events.h) and the registering thread gets a
// hidden relay window: whoever changes the power state posts the new value
// to the relay, which builds the POWERBROADCAST_SETTING in this process and
// sends WM_POWERBROADCAST to the registered window on that window's thread.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "journal.h"
#include "power_events.h"
#include "power_store.h"
#include "powrprof_call.h"

namespace {

constexpr wchar_t kRelayClass[] = L"VirtualNotebookPowerRelay";

struct Registration {
  DWORD number;
  HWND window;
  GUID setting;
  std::wstring name;
};

std::mutex g_lock;
// By registration number; a handle is the address of its registration.
std::map<DWORD, std::unique_ptr<Registration>> g_registrations;
std::atomic<DWORD> g_nextNumber{1};
// One relay per registering thread; the system destroys it with the thread.
thread_local HWND t_relay = nullptr;

UINT RelayMessage() {
  static const UINT message = ::RegisterWindowMessageW(sim::power::kRelayMessageName);
  return message;
}

void Deliver(DWORD number, ATOM atom) {
  wchar_t text[256] = L"";
  const bool named = ::GlobalGetAtomNameW(atom, text, 256) != 0;
  ::GlobalDeleteAtom(atom);
  HWND window = nullptr;
  std::wstring name;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_registrations.find(number);
    if (it != g_registrations.end()) {
      window = it->second->window;
      name = it->second->name;
    }
  }
  GUID setting;
  std::vector<BYTE> data;
  // Unregistered since the value was posted: the window gets nothing.
  if (window == nullptr || !named || !sim::power::DecodePayload(text, &setting, &data)) return;
  std::vector<BYTE> record(offsetof(POWERBROADCAST_SETTING, Data) + data.size());
  auto* setting_record = reinterpret_cast<POWERBROADCAST_SETTING*>(record.data());
  setting_record->PowerSetting = setting;
  setting_record->DataLength = static_cast<DWORD>(data.size());
  if (!data.empty()) ::memcpy(setting_record->Data, data.data(), data.size());
  const LRESULT result =
      ::SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(record.data()));
  sim::journal::Append(L"powernotify", L"deliver",
                       sim::journal::Details()
                           .Add(L"registration", name)
                           .AddHex(L"window", reinterpret_cast<ULONG_PTR>(window))
                           .Add(L"setting", sim::power::KeyName(setting))
                           .Add(L"result", result));
}

LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RelayMessage() && message != 0) {
    Deliver(static_cast<DWORD>(wParam), static_cast<ATOM>(lParam));
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND ThreadRelay() {
  if (t_relay && ::IsWindow(t_relay)) return t_relay;
  HMODULE self = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&RelayProc), &self);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RelayProc;
  wc.hInstance = self;
  wc.lpszClassName = kRelayClass;
  ::RegisterClassExW(&wc);  // fails harmlessly once registered
  t_relay = ::CreateWindowExW(0, kRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self, nullptr);
  return t_relay;
}

bool WindowOfThisProcess(HWND window) {
  DWORD pid = 0;
  return ::IsWindow(window) && ::GetWindowThreadProcessId(window, &pid) != 0 && pid == ::GetCurrentProcessId();
}

}  // namespace

extern "C" HPOWERNOTIFY WINAPI Sim_RegisterPowerSettingNotification(HANDLE recipient, LPCGUID setting, DWORD flags) {
  sim::powrprof::EnsureFactoryState();
  HWND window = static_cast<HWND>(recipient);
  DWORD error = ERROR_SUCCESS;
  // Service recipients need the service control manager's callbacks, which
  // the suite never uses; only windows are served.
  if (setting == nullptr || flags != DEVICE_NOTIFY_WINDOW_HANDLE) {
    error = ERROR_INVALID_PARAMETER;
  } else if (!WindowOfThisProcess(window)) {
    error = ERROR_INVALID_WINDOW_HANDLE;
  }
  HWND relay = error == ERROR_SUCCESS ? ThreadRelay() : nullptr;
  if (error == ERROR_SUCCESS && relay == nullptr) error = ::GetLastError();
  Registration* handle = nullptr;
  if (error == ERROR_SUCCESS) {
    const DWORD number = g_nextNumber++;
    auto registration = std::make_unique<Registration>(Registration{number, window, *setting, L""});
    handle = registration.get();
    {
      std::lock_guard<std::mutex> guard(g_lock);
      g_registrations.emplace(number, std::move(registration));
    }
    const std::wstring name = sim::power::AddRegistration(number, window, relay, *setting);
    std::lock_guard<std::mutex> guard(g_lock);
    if (name.empty()) {
      g_registrations.erase(number);
      handle = nullptr;
      error = ERROR_ACCESS_DENIED;
    } else {
      handle->name = name;
    }
  }
  sim::journal::Append(L"powernotify", L"RegisterPowerSettingNotification",
                       sim::journal::Details()
                           .AddHex(L"window", reinterpret_cast<ULONG_PTR>(window))
                           .Add(L"setting", setting ? sim::power::KeyName(*setting) : L"null")
                           .Add(L"registration", handle ? handle->name : L"none")
                           .Add(L"error", error));
  if (handle == nullptr) ::SetLastError(error);
  return reinterpret_cast<HPOWERNOTIFY>(handle);
}

extern "C" BOOL WINAPI Sim_UnregisterPowerSettingNotification(HPOWERNOTIFY handle) {
  sim::powrprof::EnsureFactoryState();
  std::wstring name;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto it = g_registrations.begin(); it != g_registrations.end(); ++it) {
      if (reinterpret_cast<HPOWERNOTIFY>(it->second.get()) == handle) {
        name = it->second->name;
        g_registrations.erase(it);
        break;
      }
    }
  }
  if (!name.empty()) sim::power::RemoveRegistration(name);
  sim::journal::Append(L"powernotify", L"UnregisterPowerSettingNotification",
                       sim::journal::Details().Add(L"registration", name.empty() ? L"none" : name));
  if (name.empty()) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
