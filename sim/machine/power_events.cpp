#include "power_events.h"

#include <cwchar>
#include <map>

#include "journal.h"
#include "power_guids.h"
#include "power_store.h"
#include "unique_handle.h"

namespace sim::power {
namespace {

constexpr wchar_t kWindowValue[] = L"Window";
constexpr wchar_t kRelayValue[] = L"Relay";
constexpr wchar_t kProcessValue[] = L"Process";
constexpr wchar_t kNumberValue[] = L"Number";
constexpr wchar_t kSettingValue[] = L"Setting";
constexpr wchar_t kLastValue[] = L"Value";

// POWER_SOURCE as the power-source notification reports it.
constexpr DWORD kPoAc = 0;
constexpr DWORD kPoDc = 1;
// GUID_ACTIVE_POWERSCHEME: the active scheme itself, whatever its personality.
constexpr GUID kNotifyActiveScheme = {0x31F9F286, 0x5084, 0x42FE, {0xB7, 0x20, 0x2B, 0x02, 0x64, 0x99, 0x37, 0x63}};

std::vector<BYTE> GuidBytes(const GUID& guid) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&guid);
  return std::vector<BYTE>(p, p + sizeof(guid));
}

std::vector<BYTE> DwordBytes(DWORD value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(p, p + sizeof(value));
}

// The value as a person reads it in the journal.
std::wstring ValueText(const std::vector<BYTE>& data) {
  if (data.size() == sizeof(DWORD)) {
    DWORD v;
    ::memcpy(&v, data.data(), sizeof(v));
    return std::to_wstring(v);
  }
  if (data.size() == sizeof(GUID)) {
    GUID g;
    ::memcpy(&g, data.data(), sizeof(g));
    return KeyName(g);
  }
  std::wstring out;
  for (BYTE b : data) {
    wchar_t hex[3];
    ::swprintf(hex, 3, L"%02x", b);
    out += hex;
  }
  return out;
}

bool WindowOfProcess(HWND window, DWORD pid) {
  DWORD owner = 0;
  return ::IsWindow(window) && ::GetWindowThreadProcessId(window, &owner) != 0 && owner == pid;
}

struct Record {
  std::wstring name;
  DWORD pid = 0;
  DWORD number = 0;
  HWND window = nullptr;
  HWND relay = nullptr;
  GUID setting{};
  std::vector<BYTE> last;
};

bool ReadRecord(HKEY root, const std::wstring& name, Record* r) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(root, name.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return false;
  r->name = name;
  unsigned long long window = 0, relay = 0;
  DWORD size = sizeof(window);
  bool ok = ::RegQueryValueExW(key.get(), kWindowValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&window), &size) ==
            ERROR_SUCCESS;
  size = sizeof(relay);
  ok = ok && ::RegQueryValueExW(key.get(), kRelayValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&relay), &size) ==
                 ERROR_SUCCESS;
  size = sizeof(r->pid);
  ok = ok && ::RegQueryValueExW(key.get(), kProcessValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&r->pid), &size) ==
                 ERROR_SUCCESS;
  size = sizeof(r->number);
  ok = ok && ::RegQueryValueExW(key.get(), kNumberValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&r->number),
                                &size) == ERROR_SUCCESS;
  wchar_t text[64] = L"";
  size = sizeof(text) - sizeof(wchar_t);
  ok = ok && ::RegQueryValueExW(key.get(), kSettingValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                 ERROR_SUCCESS;
  text[size / sizeof(wchar_t)] = L'\0';
  ok = ok && ParseGuid(text, &r->setting);
  BYTE last[64];
  size = sizeof(last);
  if (::RegQueryValueExW(key.get(), kLastValue, nullptr, nullptr, last, &size) == ERROR_SUCCESS) {
    r->last.assign(last, last + size);
  }
  r->window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(window));
  r->relay = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(relay));
  return ok;
}

void StoreLast(const std::wstring& name, const std::vector<BYTE>& data) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kRegistrationsKey) + L"\\" + name).c_str(), 0, KEY_SET_VALUE,
                      key.put()) == ERROR_SUCCESS) {
    ::RegSetValueExW(key.get(), kLastValue, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
  }
}

// Hands the value to the registration's relay; the relay's process builds
// the record and sends it to the window.
bool Post(const Record& r, const std::vector<BYTE>& data) {
  static const UINT relayMessage = ::RegisterWindowMessageW(kRelayMessageName);
  ATOM atom = ::GlobalAddAtomW(EncodePayload(r.setting, data).c_str());
  bool posted = atom != 0 && ::PostMessageW(r.relay, relayMessage, r.number, atom);
  if (!posted && atom != 0) ::GlobalDeleteAtom(atom);
  journal::Append(L"powernotify", L"post",
                  journal::Details()
                      .Add(L"to", r.name)
                      .Add(L"setting", KeyName(r.setting))
                      .Add(L"value", ValueText(data))
                      .Add(L"ok", posted ? 1 : 0));
  return posted;
}

std::vector<std::wstring> RegistrationNames(HKEY root) {
  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[64];
    DWORD chars = 64;
    if (::RegEnumKeyExW(root, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  return names;
}

}  // namespace

bool CurrentValue(const GUID& setting, std::vector<BYTE>* data) {
  const PowerSource source = ReadPowerSource();
  if (IsEqualGUID(setting, kd::power::kNotifyPowerSource)) {
    *data = DwordBytes(source.onMains ? kPoAc : kPoDc);
    return true;
  }
  if (IsEqualGUID(setting, kd::power::kNotifyBatteryPercentage)) {
    if (!source.batteryPresent) return false;
    *data = DwordBytes(source.batteryPercent);
    return true;
  }
  GUID active;
  if (ActiveScheme(&active) != ERROR_SUCCESS) return false;
  if (IsEqualGUID(setting, kd::power::kNotifySchemePersonality)) {
    *data = GuidBytes(SchemePersonality(active));
    return true;
  }
  if (IsEqualGUID(setting, kNotifyActiveScheme)) {
    *data = GuidBytes(active);
    return true;
  }
  GUID subgroup;
  DWORD index = 0;
  if (!FindSubgroupOf(setting, &subgroup) ||
      ReadValueIndex(active, subgroup, setting, source.onMains ? Source::kAc : Source::kDc, &index) != ERROR_SUCCESS) {
    return false;
  }
  *data = DwordBytes(index);
  return true;
}

std::wstring AddRegistration(DWORD number, HWND window, HWND relay, const GUID& setting) {
  StateLock lock;
  Record r;
  // Numbered so that the registry lists a process's registrations in the
  // order they were made, which is the order their windows are told.
  wchar_t name[32];
  ::swprintf(name, 32, L"%lu.%06lu", static_cast<unsigned long>(::GetCurrentProcessId()),
             static_cast<unsigned long>(number));
  r.name = name;
  r.pid = ::GetCurrentProcessId();
  r.number = number;
  r.window = window;
  r.relay = relay;
  r.setting = setting;
  kd::UniqueHkey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kRegistrationsKey) + L"\\" + r.name).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
    return L"";
  }
  const unsigned long long w = reinterpret_cast<ULONG_PTR>(window);
  const unsigned long long rl = reinterpret_cast<ULONG_PTR>(relay);
  const std::wstring settingText = KeyName(setting);
  ::RegSetValueExW(key.get(), kWindowValue, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&w), sizeof(w));
  ::RegSetValueExW(key.get(), kRelayValue, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&rl), sizeof(rl));
  ::RegSetValueExW(key.get(), kProcessValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&r.pid), sizeof(r.pid));
  ::RegSetValueExW(key.get(), kNumberValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
  ::RegSetValueExW(key.get(), kSettingValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(settingText.c_str()),
                   static_cast<DWORD>((settingText.size() + 1) * sizeof(wchar_t)));
  // Windows tells a new registration the current value at once.
  std::vector<BYTE> data;
  if (CurrentValue(setting, &data)) {
    ::RegSetValueExW(key.get(), kLastValue, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    Post(r, data);
  }
  return r.name;
}

void RemoveRegistration(const std::wstring& name) {
  StateLock lock;
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kRegistrationsKey) + L"\\" + name).c_str());
}

void NotifyChanges(const wchar_t* cause) {
  kd::UniqueHkey root;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistrationsKey, 0, KEY_READ, root.put()) != ERROR_SUCCESS) return;
  std::map<std::wstring, std::vector<BYTE>> current;  // by setting, computed once per change
  int posted = 0;
  for (const std::wstring& name : RegistrationNames(root.get())) {
    Record r;
    if (!ReadRecord(root.get(), name, &r) || !WindowOfProcess(r.window, r.pid) || !WindowOfProcess(r.relay, r.pid)) {
      ::RegDeleteTreeW(root.get(), name.c_str());
      journal::Append(L"powernotify", L"stale", journal::Details().Add(L"registration", name));
      continue;
    }
    const std::wstring key = KeyName(r.setting);
    auto it = current.find(key);
    if (it == current.end()) {
      std::vector<BYTE> data;
      if (!CurrentValue(r.setting, &data)) data.clear();
      it = current.emplace(key, data).first;
    }
    if (it->second.empty() || it->second == r.last) continue;
    StoreLast(name, it->second);
    if (Post(r, it->second)) ++posted;
  }
  journal::Append(L"powernotify", L"changes", journal::Details().Add(L"cause", cause).Add(L"posted", posted));
}

std::wstring EncodePayload(const GUID& setting, const std::vector<BYTE>& data) {
  std::wstring text = KeyName(setting) + L":";
  for (BYTE b : data) {
    wchar_t hex[3];
    ::swprintf(hex, 3, L"%02x", b);
    text += hex;
  }
  return text;
}

bool DecodePayload(const std::wstring& text, GUID* setting, std::vector<BYTE>* data) {
  const size_t colon = text.find(L':');
  if (colon == std::wstring::npos || !ParseGuid(text.substr(0, colon), setting)) return false;
  const std::wstring hex = text.substr(colon + 1);
  if (hex.size() % 2 != 0) return false;
  data->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    wchar_t* end = nullptr;
    const std::wstring pair = hex.substr(i, 2);
    unsigned long b = ::wcstoul(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return false;
    data->push_back(static_cast<BYTE>(b));
  }
  return true;
}

}  // namespace sim::power
