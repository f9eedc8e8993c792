#include "server.h"

#include <string>

#include "unique_handle.h"

namespace nb::com {

std::atomic<long>& ModuleReferences() {
  static std::atomic<long> references{0};
  return references;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return m_creator(iid, out);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  if (lock) {
    ++ModuleReferences();
  } else {
    --ModuleReferences();
  }
  return S_OK;
}

HRESULT GetClassObject(REFCLSID requested, REFCLSID served, Creator creator, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (requested != served) return CLASS_E_CLASSNOTAVAILABLE;
  kd::ComPtr<ClassFactory> factory = Make<ClassFactory>(creator);
  if (!factory) return E_OUTOFMEMORY;
  return factory->QueryInterface(iid, out);
}

HRESULT RegisterServer(HMODULE module, REFCLSID clsid, const wchar_t* name, const wchar_t* threadingModel) {
  wchar_t path[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(module, path, ARRAYSIZE(path));
  if (n == 0 || n >= ARRAYSIZE(path)) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  wchar_t clsidText[40];
  if (::StringFromGUID2(clsid, clsidText, ARRAYSIZE(clsidText)) == 0) return E_UNEXPECTED;
  const std::wstring classKey = std::wstring(L"Software\\Classes\\CLSID\\") + clsidText;
  auto setText = [](HKEY key, const wchar_t* value, const wchar_t* text) {
    return ::RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>((::lstrlenW(text) + 1) * sizeof(wchar_t)));
  };
  kd::UniqueHkey key;
  LONG rc = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, classKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.put(), nullptr);
  if (rc == ERROR_SUCCESS) rc = setText(key.get(), nullptr, name);
  kd::UniqueHkey server;
  if (rc == ERROR_SUCCESS) {
    rc = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (classKey + L"\\InprocServer32").c_str(), 0, nullptr, 0,
                           KEY_SET_VALUE, nullptr, server.put(), nullptr);
  }
  if (rc == ERROR_SUCCESS) rc = setText(server.get(), nullptr, path);
  if (rc == ERROR_SUCCESS) rc = setText(server.get(), L"ThreadingModel", threadingModel);
  return HRESULT_FROM_WIN32(rc);
}

}  // namespace nb::com
