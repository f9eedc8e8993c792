#include "wbem_locator.h"

#include "journal.h"
#include "machine_profile.h"
#include "wbem_services.h"

namespace nb::wmi {
namespace {

// Wine's WMI, loaded once for the life of the process like any system DLL.
kd::ComPtr<IWbemLocator> WineLocator() {
  static HMODULE wbemprox = ::LoadLibraryW(L"wbemprox.dll");
  if (wbemprox == nullptr) return nullptr;
  using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObjectFn>(
      reinterpret_cast<void*>(::GetProcAddress(wbemprox, "DllGetClassObject")));
  kd::ComPtr<IClassFactory> factory;
  kd::ComPtr<IWbemLocator> locator;
  if (get == nullptr ||
      FAILED(get(CLSID_WbemLocator, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf()))) ||
      FAILED(factory->CreateInstance(nullptr, IID_IWbemLocator, reinterpret_cast<void**>(locator.GetAddressOf())))) {
    return nullptr;
  }
  return locator;
}

// "root\wmi", "\\.\root\wmi" or "\\server\root\wmi" name the same local
// namespace.
std::wstring LocalNamespace(const std::wstring& resource) {
  if (resource.size() > 2 && resource[0] == L'\\' && resource[1] == L'\\') {
    size_t end = resource.find(L'\\', 2);
    return end == std::wstring::npos ? L"" : resource.substr(end + 1);
  }
  return resource;
}

}  // namespace

STDMETHODIMP WbemLocator::ConnectServer(const BSTR resource, const BSTR user, const BSTR password,
                                        const BSTR locale, LONG flags, const BSTR authority, IWbemContext* ctx,
                                        IWbemServices** services) {
  if (services == nullptr || resource == nullptr) return WBEM_E_INVALID_PARAMETER;
  *services = nullptr;
  const std::wstring ns = LocalNamespace(com::FromBstr(resource));
  const bool cimv2 = ::lstrcmpiW(ns.c_str(), L"root\\cimv2") == 0;
  const bool wmi = ::lstrcmpiW(ns.c_str(), L"root\\wmi") == 0;
  // A machine whose WMI service is broken answers with the profile's error.
  HRESULT hr = static_cast<HRESULT>(sim::ReadMachineDword(L"Wmi", L"ConnectError", S_OK));
  kd::ComPtr<IWbemLocator> wine = WineLocator();
  kd::ComPtr<IWbemServices> wineServices;
  if (SUCCEEDED(hr)) {
    HRESULT wineHr = wine ? wine->ConnectServer(resource, user, password, locale, flags, authority, ctx,
                                                wineServices.GetAddressOf())
                          : static_cast<HRESULT>(WBEM_E_INVALID_NAMESPACE);
    if (cimv2 || wmi) {
      kd::ComPtr<WbemServices> ours =
          com::Make<WbemServices>(cimv2 ? Namespace::kCimv2 : Namespace::kWmi, wineServices);
      hr = com::Return(ours, services);
    } else {
      hr = wineHr;
      if (SUCCEEDED(hr)) *services = wineServices.Detach();
    }
  }
  sim::journal::Append(L"wmi", L"connect",
                       sim::journal::Details()
                           .Add(L"namespace", com::FromBstr(resource))
                           .Add(L"served", cimv2 || wmi ? 1 : 0)
                           .AddHex(L"hr", static_cast<unsigned long>(hr)));
  return hr;
}

}  // namespace nb::wmi
