#include "model_detection.h"

#include <windows.h>
#include <powrprof.h>
#include <wbemidl.h>

#include "com_ptr.h"
#include "config_file.h"
#include "mode_table.h"
#include "power_guids.h"
#include "scheme_provisioning.h"

namespace agent {
namespace {

constexpr const wchar_t* kBootModels[] = {L"mk31ra", L"mk51ra", L"mk81ra"};
constexpr wchar_t kBootSchemeName[] = L"Kindlemark Boot";
constexpr wchar_t kBootDcCpu[] = L"1";
constexpr wchar_t kBootAcCpu[] = L"0";

// Holds COM for the thread while detection runs; an apartment the thread
// already has is used as it is.
class ComScope {
 public:
  ComScope() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    m_initialised = SUCCEEDED(hr);
    m_usable = m_initialised || hr == RPC_E_CHANGED_MODE;
  }
  ~ComScope() {
    if (m_initialised) ::CoUninitialize();
  }
  bool usable() const { return m_usable; }

 private:
  bool m_initialised = false;
  bool m_usable = false;
};

HRESULT Query(IWbemServices* services, const wchar_t* wql, kd::ComPtr<IEnumWbemClassObject>* rows) {
  BSTR language = ::SysAllocString(L"WQL");
  BSTR query = ::SysAllocString(wql);
  const HRESULT hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                         nullptr, rows->ReleaseAndGetAddressOf());
  ::SysFreeString(query);
  ::SysFreeString(language);
  return hr;
}

std::wstring WithoutBlanks(const wchar_t* text) {
  std::wstring result;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c != L' ') result += *c;
  }
  return result;
}

bool ReadProduct(IEnumWbemClassObject* rows, std::wstring* product) {
  kd::ComPtr<IWbemClassObject> row;
  ULONG returned = 0;
  if (FAILED(rows->Next(WBEM_INFINITE, 1, row.GetAddressOf(), &returned)) || returned == 0) return false;
  VARIANT value;
  ::VariantInit(&value);
  const bool read = SUCCEEDED(row->Get(L"Product", 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR;
  if (read) *product = WithoutBlanks(value.bstrVal);
  ::VariantClear(&value);
  return read;
}

bool DuplicateIntoBoot(const GUID& base) {
  GUID destination = kd::power::kSchemeBoot;
  GUID* created = &destination;
  const DWORD result = ::PowerDuplicateScheme(nullptr, &base, &created);
  if (created != &destination) ::LocalFree(created);
  return result == ERROR_SUCCESS;
}

void RebuildBootScheme() {
  const GUID& boot = kd::power::kSchemeBoot;
  // A machine that started with the Boot scheme cannot delete it while it
  // runs: the scheme then keeps its settings and gets the values below.
  ::PowerDeleteScheme(nullptr, &boot);
  DuplicateIntoBoot(kd::power::kSchemePowerSaver);
  auto* name = reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(kBootSchemeName));
  const DWORD size = sizeof(kBootSchemeName);
  ::PowerWriteFriendlyName(nullptr, &boot, nullptr, nullptr, name, size);
  ::PowerWriteDescription(nullptr, &boot, nullptr, nullptr, name, size);

  // The primary file, whichever file the agent uses otherwise.
  const std::wstring primary = kd::config::PrimaryConfigPath();
  const wchar_t* section = kd::modes::FindMode(kd::modes::kModeEntertainment)->section;
  kd::config::WriteStringTo(primary, section, kd::config::kKeyDcCpu, kBootDcCpu);
  kd::config::WriteStringTo(primary, section, kd::config::kKeyAcCpu, kBootAcCpu);
  WriteSchemeKeys(primary, section, boot);
}

}  // namespace

bool DetectModel(std::wstring* product) {
  ComScope com;
  if (!com.usable()) return false;
  ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                         nullptr, EOAC_NONE, nullptr);
  kd::ComPtr<IWbemLocator> locator;
  if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.GetAddressOf())))) {
    return false;
  }
  kd::ComPtr<IWbemServices> services;
  BSTR ns = ::SysAllocString(L"ROOT\\CIMV2");
  const HRESULT connected = locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                                   services.GetAddressOf());
  ::SysFreeString(ns);
  if (FAILED(connected)) return false;
  if (FAILED(::CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
    return false;
  }
  kd::ComPtr<IEnumWbemClassObject> rows;
  if (FAILED(Query(services.Get(), L"SELECT Product from Win32_BaseBoard", &rows))) return false;
  if (!ReadProduct(rows.Get(), product)) return false;
  // Its rows are not needed, only that the firmware table answers.
  kd::ComPtr<IEnumWbemClassObject> bios;
  return SUCCEEDED(Query(services.Get(), L"SELECT SerialNumber from Win32_BIOS", &bios));
}

bool HasBootScheme(const std::wstring& product) {
  const std::wstring bare = WithoutBlanks(product.c_str());
  for (const wchar_t* model : kBootModels) {
    if (::lstrcmpiW(bare.c_str(), model) == 0) return true;
  }
  return false;
}

void DetectModelAndBootScheme() {
  std::wstring product;
  if (DetectModel(&product) && HasBootScheme(product)) RebuildBootScheme();
}

}  // namespace agent
