#include "notify_icons.h"

#include <cwchar>

#include "life_cycle.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace sim {
namespace {

constexpr wchar_t kSection[] = L"NotifyIcons";

// GUIDs as registry text, without pulling OLE into every user of the machine.
std::wstring GuidText(const GUID& g) {
  wchar_t text[40];
  std::swprintf(text, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

bool ParseGuid(const std::wstring& text, GUID* g) {
  unsigned long d1 = 0;
  unsigned int d2 = 0, d3 = 0, b[8] = {};
  if (std::swscanf(text.c_str(), L"{%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0], &b[1], &b[2],
                   &b[3], &b[4], &b[5], &b[6], &b[7]) != 11) {
    return false;
  }
  g->Data1 = d1;
  g->Data2 = static_cast<unsigned short>(d2);
  g->Data3 = static_cast<unsigned short>(d3);
  for (int i = 0; i < 8; ++i) g->Data4[i] = static_cast<unsigned char>(b[i]);
  return true;
}

std::wstring TrayKey() { return std::wstring(kMachineKey) + L"\\" + kSection; }

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
  return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
         ERROR_SUCCESS;
}

bool SetQword(HKEY key, const wchar_t* name, unsigned long long value) {
  return ::RegSetValueExW(key, name, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
         ERROR_SUCCESS;
}

bool SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

unsigned long long GetNumber(HKEY key, const wchar_t* name) {
  unsigned long long value = 0;
  DWORD size = sizeof(value);
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) return 0;
  return type == REG_DWORD ? (value & 0xFFFFFFFFull) : value;
}

std::wstring GetText(HKEY key, const wchar_t* name) {
  wchar_t data[600];
  DWORD size = sizeof(data) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::wstring();
  }
  data[size / sizeof(wchar_t)] = L'\0';
  return data;
}

bool Write(HKEY key, const NotifyIcon& icon) {
  const std::wstring guid = icon.hasGuid ? GuidText(icon.guid) : std::wstring();
  return SetQword(key, L"Window", icon.window) && SetDword(key, L"Id", icon.id) && SetText(key, L"Guid", guid) &&
         SetDword(key, L"CallbackMessage", icon.callbackMessage) && SetQword(key, L"Icon", icon.icon) &&
         SetText(key, L"Tip", icon.tip) && SetDword(key, L"State", icon.state) &&
         SetDword(key, L"Version", icon.version) && SetDword(key, L"OwnerPid", icon.ownerPid) &&
         SetDword(key, L"BalloonShown", icon.balloonShown ? 1 : 0) && SetText(key, L"BalloonTitle", icon.balloonTitle) &&
         SetText(key, L"BalloonText", icon.balloonText) && SetDword(key, L"BalloonFlags", icon.balloonFlags);
}

NotifyIcon Read(HKEY key) {
  NotifyIcon icon;
  icon.window = GetNumber(key, L"Window");
  icon.id = static_cast<UINT>(GetNumber(key, L"Id"));
  const std::wstring guid = GetText(key, L"Guid");
  icon.hasGuid = !guid.empty() && ParseGuid(guid, &icon.guid);
  icon.callbackMessage = static_cast<UINT>(GetNumber(key, L"CallbackMessage"));
  icon.icon = GetNumber(key, L"Icon");
  icon.tip = GetText(key, L"Tip");
  icon.state = static_cast<DWORD>(GetNumber(key, L"State"));
  icon.version = static_cast<UINT>(GetNumber(key, L"Version"));
  icon.ownerPid = static_cast<DWORD>(GetNumber(key, L"OwnerPid"));
  icon.balloonShown = GetNumber(key, L"BalloonShown") != 0;
  icon.balloonTitle = GetText(key, L"BalloonTitle");
  icon.balloonText = GetText(key, L"BalloonText");
  icon.balloonFlags = static_cast<DWORD>(GetNumber(key, L"BalloonFlags"));
  return icon;
}

// Every program that owned an icon ends with a restart or shut-down.
void OnNewStart(LifeEvent event) {
  if (event == LifeEvent::kRestart || event == LifeEvent::kShutdown) {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, TrayKey().c_str());
  }
}

const bool g_registered = RegisterLifeEventHandler(OnNewStart);

}  // namespace

std::wstring NotifyIcon::Key() const {
  if (hasGuid) return GuidText(guid);
  wchar_t name[64];
  std::swprintf(name, 64, L"%016llX-%u", window, id);
  return name;
}

std::vector<NotifyIcon> ReadNotifyIcons() {
  std::vector<NotifyIcon> icons;
  kd::UniqueHkey tray;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, TrayKey().c_str(), 0, KEY_READ, tray.put()) != ERROR_SUCCESS) return icons;
  wchar_t name[128];
  for (DWORD i = 0;; ++i) {
    DWORD chars = 128;
    if (::RegEnumKeyExW(tray.get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    kd::UniqueHkey key;
    if (::RegOpenKeyExW(tray.get(), name, 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS) {
      icons.push_back(Read(key.get()));
    }
  }
  return icons;
}

bool FindNotifyIcon(const NotifyIcon& probe, NotifyIcon* found) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (TrayKey() + L"\\" + probe.Key()).c_str(), 0, KEY_QUERY_VALUE,
                      key.put()) != ERROR_SUCCESS) {
    return false;
  }
  if (found) *found = Read(key.get());
  return true;
}

bool AddNotifyIcon(const NotifyIcon& icon) {
  // Creating the key decides, across processes, who added the icon first.
  kd::UniqueHkey key;
  DWORD disposition = 0;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (TrayKey() + L"\\" + icon.Key()).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.put(), &disposition) != ERROR_SUCCESS ||
      disposition != REG_CREATED_NEW_KEY) {
    return false;
  }
  return Write(key.get(), icon);
}

bool UpdateNotifyIcon(const NotifyIcon& icon) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (TrayKey() + L"\\" + icon.Key()).c_str(), 0, KEY_SET_VALUE, key.put()) !=
      ERROR_SUCCESS) {
    return false;
  }
  return Write(key.get(), icon);
}

bool DeleteNotifyIcon(const NotifyIcon& probe) {
  return ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, (TrayKey() + L"\\" + probe.Key()).c_str()) == ERROR_SUCCESS;
}

}  // namespace sim
