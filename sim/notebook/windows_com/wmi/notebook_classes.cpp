#include "notebook_classes.h"

#include <sstream>

#include "journal.h"
#include "machine_profile.h"
#include "power_events.h"

namespace nb::wmi {
namespace {

constexpr wchar_t kBaseBoard[] = L"Win32_BaseBoard";
constexpr wchar_t kBios[] = L"Win32_BIOS";
constexpr wchar_t kBrightness[] = L"WmiMonitorBrightness";
constexpr wchar_t kBrightnessMethods[] = L"WmiMonitorBrightnessMethods";
constexpr wchar_t kSetBrightness[] = L"WmiSetBrightness";
// The internal panel's device instance, as the monitor driver names it.
constexpr wchar_t kPanelInstance[] = L"DISPLAY\\KDP0156\\4&2b6c1a5&0&UID67568640_0";

bool Same(const std::wstring& a, const wchar_t* b) { return ::lstrcmpiW(a.c_str(), b) == 0; }

std::wstring Server() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = ARRAYSIZE(name);
  return ::GetComputerNameW(name, &size) ? name : L".";
}

const wchar_t* NamespaceText(Namespace ns) { return ns == Namespace::kCimv2 ? L"ROOT\\CIMV2" : L"root\\wmi"; }

VARIANT Text(const std::wstring& s) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = ::SysAllocStringLen(s.c_str(), static_cast<UINT>(s.size()));
  return v;
}

VARIANT Number(VARTYPE vt, LONG n) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = vt;
  if (vt == VT_UI1) {
    v.bVal = static_cast<BYTE>(n);
  } else if (vt == VT_BOOL) {
    v.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    v.lVal = n;
  }
  return v;
}

// Define() copies; the temporaries are freed here.
void Define(WbemObject* o, const wchar_t* name, CIMTYPE type, VARIANT value, bool key = false) {
  o->Define(name, type, value, key);
  ::VariantClear(&value);
}

std::vector<BYTE> BrightnessLevels() {
  std::wistringstream in(sim::ReadMachineString(L"Display", L"BrightnessLevels", L""));
  std::vector<BYTE> levels;
  unsigned value = 0;
  while (in >> value) {
    if (value <= 100) levels.push_back(static_cast<BYTE>(value));
  }
  return levels;
}

kd::ComPtr<WbemObject> NewObject(Namespace ns, const wchar_t* className, LONG genus) {
  return com::Make<WbemObject>(Server(), NamespaceText(ns), className, genus);
}

// Fills a class (empty values) or an instance (values from the machine).
void Fill(WbemObject* o, const std::wstring& className, bool instance) {
  auto text = [&](const std::wstring& s) { return instance ? Text(s) : VARIANT{}; };
  auto number = [&](VARTYPE vt, LONG n) { return instance ? Number(vt, n) : VARIANT{}; };
  if (Same(className, kBaseBoard)) {
    Define(o, L"Tag", CIM_STRING, text(L"Base Board"), true);
    Define(o, L"Manufacturer", CIM_STRING, text(sim::ReadMachineString(L"Board", L"Manufacturer", L"")));
    Define(o, L"Product", CIM_STRING, text(sim::ReadMachineString(L"Board", L"Product", L"")));
    Define(o, L"SerialNumber", CIM_STRING, text(sim::ReadMachineString(L"Board", L"SerialNumber", L"")));
  } else if (Same(className, kBios)) {
    const std::wstring version = sim::ReadMachineString(L"Board", L"BiosVersion", L"");
    Define(o, L"Name", CIM_STRING, text(version), true);
    Define(o, L"SoftwareElementID", CIM_STRING, text(version), true);
    Define(o, L"SoftwareElementState", CIM_UINT16, number(VT_I4, 3), true);
    Define(o, L"TargetOperatingSystem", CIM_UINT16, number(VT_I4, 0), true);
    Define(o, L"Version", CIM_STRING, text(version), true);
    Define(o, L"Manufacturer", CIM_STRING, text(sim::ReadMachineString(L"Board", L"Manufacturer", L"")));
    Define(o, L"SerialNumber", CIM_STRING, text(sim::ReadMachineString(L"Board", L"BiosSerialNumber", L"")));
  } else if (Same(className, kBrightness)) {
    Define(o, L"InstanceName", CIM_STRING, text(kPanelInstance), true);
    Define(o, L"Active", CIM_BOOLEAN, number(VT_BOOL, 1));
    Define(o, L"CurrentBrightness", CIM_UINT8,
           number(VT_UI1, static_cast<LONG>(sim::ReadMachineDword(L"Display", L"Brightness", 100))));
    const std::vector<BYTE> levels = BrightnessLevels();
    Define(o, L"Levels", CIM_UINT32, number(VT_I4, static_cast<LONG>(levels.size())));
    VARIANT array;
    ::VariantInit(&array);
    if (instance) {
      array.vt = VT_ARRAY | VT_UI1;
      array.parray = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(levels.size()));
      for (LONG i = 0; array.parray && i < static_cast<LONG>(levels.size()); ++i) {
        ::SafeArrayPutElement(array.parray, &i, const_cast<BYTE*>(&levels[i]));
      }
    }
    Define(o, L"Level", CIM_UINT8 | CIM_FLAG_ARRAY, array);
  } else if (Same(className, kBrightnessMethods)) {
    Define(o, L"InstanceName", CIM_STRING, text(kPanelInstance), true);
    Define(o, L"Active", CIM_BOOLEAN, number(VT_BOOL, 1));
  }
}

LONG ReadNumber(IWbemClassObject* in, const wchar_t* name, bool* ok) {
  VARIANT v;
  ::VariantInit(&v);
  VARIANT n;
  ::VariantInit(&n);
  *ok = in && SUCCEEDED(in->Get(name, 0, &v, nullptr, nullptr)) &&
        SUCCEEDED(::VariantChangeType(&n, &v, 0, VT_I4));
  ::VariantClear(&v);
  return *ok ? n.lVal : 0;
}

// The value of the only key of a path "Class.Key=\"value\"", unescaped.
std::wstring KeyValue(const std::wstring& relPath) {
  size_t eq = relPath.find(L'=');
  if (eq == std::wstring::npos) return L"";
  std::wstring raw = relPath.substr(eq + 1);
  if (raw.size() >= 2 && raw.front() == L'"' && raw.back() == L'"') raw = raw.substr(1, raw.size() - 2);
  std::wstring value;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == L'\\' && i + 1 < raw.size()) ++i;
    value += raw[i];
  }
  return value;
}

}  // namespace

std::wstring ClassOfPath(const std::wstring& path) {
  size_t colon = path.find(L':');
  std::wstring rel = colon == std::wstring::npos ? path : path.substr(colon + 1);
  size_t end = rel.find_first_of(L".=");
  return end == std::wstring::npos ? rel : rel.substr(0, end);
}

bool Serves(Namespace ns, const std::wstring& className) {
  if (ns == Namespace::kCimv2) return Same(className, kBaseBoard) || Same(className, kBios);
  return Same(className, kBrightness) || Same(className, kBrightnessMethods);
}

kd::ComPtr<WbemObject> ClassObject(Namespace ns, const std::wstring& className) {
  if (!Serves(ns, className)) return nullptr;
  const wchar_t* name = Same(className, kBaseBoard)  ? kBaseBoard
                        : Same(className, kBios)      ? kBios
                        : Same(className, kBrightness) ? kBrightness
                                                       : kBrightnessMethods;
  kd::ComPtr<WbemObject> o = NewObject(ns, name, WBEM_GENUS_CLASS);
  if (!o) return o;
  Fill(o.Get(), className, false);
  if (Same(className, kBrightnessMethods)) {
    Method set;
    set.name = kSetBrightness;
    Property timeout;
    timeout.name = L"Timeout";
    timeout.type = CIM_UINT32;
    timeout.value.get()->vt = VT_NULL;
    Property brightness;
    brightness.name = L"Brightness";
    brightness.type = CIM_UINT8;
    brightness.value.get()->vt = VT_NULL;
    set.inputs = {timeout, brightness};
    o->DefineMethod(set);
  }
  return o;
}

std::vector<kd::ComPtr<WbemObject>> Instances(Namespace ns, const std::wstring& className) {
  std::vector<kd::ComPtr<WbemObject>> rows;
  kd::ComPtr<WbemObject> cls = ClassObject(ns, className);
  if (!cls) return rows;
  kd::ComPtr<WbemObject> o = NewObject(ns, cls->ClassName().c_str(), WBEM_GENUS_INSTANCE);
  if (!o) return rows;
  Fill(o.Get(), className, true);
  rows.push_back(o);
  return rows;
}

HRESULT ExecuteMethod(Namespace ns, const std::wstring& path, const std::wstring& method, IWbemClassObject* in) {
  const std::wstring className = ClassOfPath(path);
  HRESULT hr = WBEM_S_NO_ERROR;
  bool timeoutOk = false;
  bool brightnessOk = false;
  const LONG timeout = ReadNumber(in, L"Timeout", &timeoutOk);
  const LONG brightness = ReadNumber(in, L"Brightness", &brightnessOk);
  if (ns != Namespace::kWmi || !Same(className, kBrightnessMethods)) {
    hr = WBEM_E_INVALID_CLASS;
  } else if (!Same(method, kSetBrightness)) {
    hr = WBEM_E_INVALID_METHOD;
  } else if (path.find(L'=') == std::wstring::npos) {
    hr = WBEM_E_INVALID_METHOD;  // an instance method called on the class
  } else if (KeyValue(path.substr(path.find(L':') == std::wstring::npos ? 0 : path.find(L':') + 1)) !=
             kPanelInstance) {
    hr = WBEM_E_NOT_FOUND;
  } else if (!timeoutOk || !brightnessOk || brightness < 0 || brightness > 100) {
    hr = WBEM_E_INVALID_METHOD_PARAMETERS;
  } else if (!sim::SetDisplayBrightness(static_cast<DWORD>(brightness))) {
    hr = WBEM_E_FAILED;
  }
  sim::journal::Append(L"wmi", L"method",
                       sim::journal::Details()
                           .Add(L"path", path)
                           .Add(L"method", method)
                           .Add(L"brightness", brightness)
                           .Add(L"timeout", timeout)
                           .AddHex(L"hr", static_cast<unsigned long>(hr)));
  return hr;
}

}  // namespace nb::wmi
