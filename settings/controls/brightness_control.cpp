/*
 * Reads and sets display brightness through WMI. Each operation opens its own WmiConnection, which
 * initialises COM, connects to root\wmi and sets the proxy security, then closes it all when it
 * leaves scope. The constructor stores the supported levels from WmiMonitorBrightness.
 * GetCurrentLevelIndex maps the current brightness to the nearest stored level, and SetLevel calls
 * WmiSetBrightness on the WmiMonitorBrightnessMethods instances with the chosen level.
 */
#include "brightness_control.h"

#include <windows.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <functional>

#include "bstr.h"
#include "com_ptr.h"

namespace {

constexpr wchar_t kNamespace[] = L"root\\wmi";
constexpr wchar_t kLevelsQuery[] = L"Select * from WmiMonitorBrightness";
constexpr wchar_t kMethodsQuery[] = L"Select * from WmiMonitorBrightnessMethods";
constexpr wchar_t kMethodsClass[] = L"WmiMonitorBrightnessMethods";
constexpr wchar_t kSetMethod[] = L"WmiSetBrightness";
constexpr DWORD kAuthenticationLevel = RPC_C_AUTHN_LEVEL_PKT_PRIVACY;  // 6
constexpr DWORD kCapabilities = EOAC_SECURE_REFS;                       // 2
constexpr DWORD kProxyAuthentication = RPC_C_AUTHN_WINNT;               // 10

// A VARIANT cleared with the scope.
struct Variant {
  VARIANT v;
  Variant() { ::VariantInit(&v); }
  ~Variant() { ::VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

// One connection to root\wmi, opened for one operation and closed with it.
class WmiConnection {
 public:
  // Any failing step leaves m_services empty, so ForEach and services() report nothing. m_com is
  // kept so that the destructor uninitialises COM only when this initialisation succeeded.
  WmiConnection() : m_com(::CoInitialize(nullptr)) {
    if (FAILED(m_com)) return;
    const HRESULT security = ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, kAuthenticationLevel,
                                                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, kCapabilities, nullptr);
    // RPC_E_TOO_LATE means the process security was already set, which is accepted.
    if (FAILED(security) && security != RPC_E_TOO_LATE) return;
    kd::ComPtr<IWbemLocator> locator;
    if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  reinterpret_cast<void**>(locator.GetAddressOf())))) {
      return;
    }
    kd::Bstr ns(kNamespace);
    if (FAILED(locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, m_services.GetAddressOf()))) {
      return;
    }
    // Without a working proxy blanket the services pointer is dropped, so later calls see no
    // connection.
    if (FAILED(::CoSetProxyBlanket(m_services.Get(), kProxyAuthentication, RPC_C_AUTHZ_NONE, nullptr,
                                   RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
      m_services.Reset();
    }
  }
  ~WmiConnection() {
    m_services.Reset();
    if (SUCCEEDED(m_com)) ::CoUninitialize();
  }
  WmiConnection(const WmiConnection&) = delete;
  WmiConnection& operator=(const WmiConnection&) = delete;

  IWbemServices* services() const { return m_services.Get(); }

  // Calls visit for every row of the query until it answers false; false
  // when the query could not run.
  bool ForEach(const wchar_t* query, const std::function<bool(IWbemClassObject*)>& visit) const {
    // Only a missing connection or a failed query gives false; a query that returns no rows still
    // gives true.
    if (!m_services) return false;
    kd::Bstr language(L"WQL");
    kd::Bstr text(query);
    kd::ComPtr<IEnumWbemClassObject> rows;
    if (FAILED(m_services->ExecQuery(language, text, WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, rows.GetAddressOf()))) {
      return false;
    }
    for (;;) {
      kd::ComPtr<IWbemClassObject> row;
      ULONG returned = 0;
      // Rows are fetched one at a time, waiting without limit, and any result other than one row
      // ends the loop.
      if (rows->Next(WBEM_INFINITE, 1, row.GetAddressOf(), &returned) != WBEM_S_NO_ERROR || returned == 0) break;
      if (!visit(row.Get())) break;
    }
    return true;
  }

 private:
  HRESULT m_com;
  kd::ComPtr<IWbemServices> m_services;
};

bool ReadNumber(IWbemClassObject* row, const wchar_t* name, long* value) {
  Variant v;
  if (FAILED(row->Get(name, 0, &v.v, nullptr, nullptr))) return false;
  // Converted in place to a 32-bit integer, so integer properties of other types read the same
  // way.
  if (FAILED(::VariantChangeType(&v.v, &v.v, 0, VT_I4))) return false;
  *value = v.v.lVal;
  return true;
}

}  // namespace

CBrightnessControl::CBrightnessControl() {
  WmiConnection wmi;
  wmi.ForEach(kLevelsQuery, [this](IWbemClassObject* row) {
    Variant level;
    // Instances without a byte-array Level are skipped, and returning true moves on to the next
    // one.
    if (FAILED(row->Get(L"Level", 0, &level.v, nullptr, nullptr)) || level.v.vt != (VT_ARRAY | VT_UI1)) return true;
    SAFEARRAY* array = level.v.parray;
    LONG lower = 0;
    // If the bound calls fail, upper -1 against lower 0 gives no elements, and the empty list
    // still replaces m_levels.
    LONG upper = -1;
    ::SafeArrayGetLBound(array, 1, &lower);
    ::SafeArrayGetUBound(array, 1, &upper);
    std::vector<unsigned long> levels;
    for (LONG i = lower; i <= upper; ++i) {
      BYTE value = 0;
      if (SUCCEEDED(::SafeArrayGetElement(array, &i, &value))) levels.push_back(value);
    }
    m_levels = std::move(levels);  // the last instance wins
    return true;
  });
}

// Assumes ascending levels: a value below the first gives 0, one above the last gives the last
// index, and between two neighbours the closer one wins.
int CBrightnessControl::NearestLevel(const std::vector<unsigned long>& levels, int percent) {
  if (percent < 0 || percent > 100 || levels.empty()) return -1;
  const unsigned long p = static_cast<unsigned long>(percent);
  if (p < levels.front()) return 0;
  if (p > levels.back()) return static_cast<int>(levels.size()) - 1;
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    if (levels[i] <= p && p <= levels[i + 1]) {
      // With levels {0, 25, 50, 75, 100} and 60, 75 is 15 away and 50 is 10, so index 2; with {0,
      // 10} and 5 the strict compare fails and the lower index 0 wins.
      return static_cast<int>(levels[i + 1] - p < p - levels[i] ? i + 1 : i);
    }
  }
  // Levels out of order: the exact one, if any.
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] == p) return static_cast<int>(i);
  }
  return -1;
}

int CBrightnessControl::GetCurrentLevelIndex() const {
  WmiConnection wmi;
  int index = -1;
  wmi.ForEach(kLevelsQuery, [&](IWbemClassObject* row) {
    long current = 0;
    // Each instance overwrites index, so with several monitors the last one read is returned.
    if (ReadNumber(row, L"CurrentBrightness", &current)) index = NearestLevel(static_cast<int>(current));
    return true;
  });
  return index;
}

int CBrightnessControl::SetLevel(int index) const {
  // An out-of-range index or an empty level list returns 0 before any connection is opened.
  if (index < 0 || m_levels.empty() || static_cast<size_t>(index) >= m_levels.size()) return 0;
  WmiConnection wmi;
  IWbemServices* services = wmi.services();
  if (services == nullptr) return 0;
  wchar_t brightness[16];
  ::wsprintfW(brightness, L"%i", static_cast<int>(m_levels[index]));
  bool succeeded = false;
  wmi.ForEach(kMethodsQuery, [&](IWbemClassObject* row) {
    kd::Bstr className(kMethodsClass);
    kd::Bstr methodName(kSetMethod);
    kd::ComPtr<IWbemClassObject> cls;
    kd::ComPtr<IWbemClassObject> signature;
    kd::ComPtr<IWbemClassObject> in;
    // A failure stops the loop at this instance, but an earlier success still makes the call
    // return 1.
    if (FAILED(services->GetObject(className, 0, nullptr, cls.GetAddressOf(), nullptr))) return false;
    if (FAILED(cls->GetMethod(kSetMethod, 0, signature.GetAddressOf(), nullptr)) || !signature) return false;
    if (FAILED(signature->SpawnInstance(0, in.GetAddressOf()))) return false;
    kd::Bstr timeoutText(L"0");
    kd::Bstr brightnessText(brightness);
    VARIANT timeout = kd::TextVariant(timeoutText);
    VARIANT value = kd::TextVariant(brightnessText);
    if (FAILED(in->Put(L"Timeout", 0, &timeout, 0)) || FAILED(in->Put(L"Brightness", 0, &value, 0))) return false;
    Variant path;
    // The method runs on this row's own object path, so each methods instance visited gets the
    // level.
    if (FAILED(row->Get(L"__PATH", 0, &path.v, nullptr, nullptr)) || path.v.vt != VT_BSTR) return false;
    if (FAILED(services->ExecMethod(path.v.bstrVal, methodName, 0, nullptr, in.Get(), nullptr, nullptr))) return false;
    succeeded = true;
    return true;
  });
  return succeeded ? 1 : 0;
}
