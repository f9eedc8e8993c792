/*
 * Registers and unregisters the server by running its registry-script resources and registering
 * its type library. Every script gets the module path as MODULE and the AppID as APPID, and a
 * control class's script also gets OLEMISC. Registration runs the AppID script, then the class
 * scripts in table order, then the type library; unregistration runs the class scripts, then the
 * type library, then the AppID script. Both hold the thread in the system default locale for their
 * whole run, and per-user mode sends HKCR to the current user and uses the per-user type-library
 * calls where OLEAUT32 has them.
 */
#include "registration.h"

#include <oleauto.h>

#include <string>

#include "com_ptr.h"
#include "guid_text.h"
#include "orbelle_module.h"
#include "registrar.h"
#include "resource.h"

namespace orbelle {
namespace {

// {0C2EC156-3DE0-449F-99FF-4FAE6CA77A99}
constexpr wchar_t kAppId[] = L"{0C2EC156-3DE0-449F-99FF-4FAE6CA77A99}";
// The control's miscellaneous status: recompose on resize, can't link
// inside, inside-out, activate when visible, set client site first.
constexpr wchar_t kControlMiscStatus[] = L"131473";

// control adds the OLEMISC replacement to that class's script.
struct ClassScript {
  UINT id;
  bool control;
};

// The class table's order.
constexpr ClassScript kClassScripts[] = {{IDR_KGENADAPT, false}, {IDR_STATEREFRESH, true}};

// The thread runs in the system's default locale while registering, so
// that key names are compared the same way whatever the user's locale.
class SystemLocaleScope {
 public:
  // Lives on the stack of the register and unregister calls, so the saved locale returns on every
  // path out of them.
  SystemLocaleScope() : m_saved(::GetThreadLocale()) { ::SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
  ~SystemLocaleScope() { ::SetThreadLocale(m_saved); }
  SystemLocaleScope(const SystemLocaleScope&) = delete;
  SystemLocaleScope& operator=(const SystemLocaleScope&) = delete;

 private:
  LCID m_saved;
};

bool ModulePath(std::wstring* path) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(Module().Instance(), buffer, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return false;
  path->assign(buffer, length);
  return true;
}

ScriptOptions OptionsFor(bool perUser, bool control) {
  ScriptOptions options;
  options.perUser = perUser;
  std::wstring module;
  ModulePath(&module);
  options.replacements.emplace_back(L"MODULE", module);
  options.replacements.emplace_back(L"APPID", kAppId);
  if (control) options.replacements.emplace_back(L"OLEMISC", kControlMiscStatus);
  return options;
}

HRESULT RunScript(UINT id, ScriptMode mode, bool perUser, bool control = false) {
  return RunRegistryResource(Module().Instance(), id, mode, OptionsFor(perUser, control));
}

// The type library from the library's own file, else from the file of the
// same name with the extension ".tlb".
HRESULT LoadOwnTypeLib(ITypeLib** typeLib, std::wstring* loadedFrom) {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(Module().Instance(), path, MAX_PATH);
  if (length == 0) return HRESULT_FROM_WIN32(::GetLastError());
  if (length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  // REGKIND_NONE only loads; registering is left to the callers.
  HRESULT hr = ::LoadTypeLibEx(path, REGKIND_NONE, typeLib);
  if (SUCCEEDED(hr)) {
    loadedFrom->assign(path, length);
    return hr;
  }
  std::wstring tlb(path, length);
  const size_t slash = tlb.find_last_of(L'\\');
  const size_t dot = tlb.find_last_of(L'.');
  // The dot counts only after the last backslash: "C:\a\Orbelle.dll" becomes "C:\a\Orbelle.tlb",
  // and "C:\a.b\file" becomes "C:\a.b\file.tlb".
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) tlb.resize(dot);
  tlb += L".tlb";
  if (tlb.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  hr = ::LoadTypeLibEx(tlb.c_str(), REGKIND_NONE, typeLib);
  if (SUCCEEDED(hr)) *loadedFrom = tlb;
  return hr;
}

using RegisterForUser = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUser = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// A function of OLEAUT32.DLL by name; null when it has none (before Vista).
template <class Function>
Function OleAutFunction(const char* name) {
  // Looks in the already loaded OLEAUT32.DLL without loading it.
  HMODULE oleaut = ::GetModuleHandleW(L"OLEAUT32.DLL");
  if (oleaut == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(oleaut, name)));
}

HRESULT RegisterTypeLibrary(bool perUser) {
  kd::ComPtr<ITypeLib> typeLib;
  std::wstring path;
  HRESULT hr = LoadOwnTypeLib(typeLib.GetAddressOf(), &path);
  if (FAILED(hr)) return hr;
  // Keeps the trailing backslash: "C:\a\Orbelle.dll" gives "C:\a\"; with no backslash npos + 1
  // wraps to 0 and the folder is empty.
  std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
  if (perUser) {
    // Without the per-user function, registration falls back to the machine-wide call.
    if (auto forUser = OleAutFunction<RegisterForUser>("RegisterTypeLibForUser")) {
      return forUser(typeLib.Get(), &path[0], &folder[0]);
    }
  }
  return ::RegisterTypeLib(typeLib.Get(), &path[0], &folder[0]);
}

HRESULT UnregisterTypeLibrary(bool perUser) {
  kd::ComPtr<ITypeLib> typeLib;
  std::wstring path;
  HRESULT hr = LoadOwnTypeLib(typeLib.GetAddressOf(), &path);
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  hr = typeLib->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  // Copied so the fields outlive ReleaseTLibAttr.
  const TLIBATTR a = *attributes;
  typeLib->ReleaseTLibAttr(attributes);
  // Unregistering twice is no failure: a library that is not registered
  // leaves nothing to remove.
  BSTR registered = nullptr;
  // The lookup uses the library's own GUID, version and locale, the same values the unregister
  // call gets.
  if (FAILED(::QueryPathOfRegTypeLib(a.guid, a.wMajorVerNum, a.wMinorVerNum, a.lcid, &registered))) return S_OK;
  ::SysFreeString(registered);
  if (perUser) {
    if (auto forUser = OleAutFunction<UnregisterForUser>("UnRegisterTypeLibForUser")) {
      return forUser(a.guid, a.wMajorVerNum, a.wMinorVerNum, a.lcid, a.syskind);
    }
  }
  return ::UnRegisterTypeLib(a.guid, a.wMajorVerNum, a.wMinorVerNum, a.lcid, a.syskind);
}

}  // namespace

HRESULT RegisterServer(bool perUser) {
  SystemLocaleScope locale;
  // The first failing step stops the sequence; steps already done keep their changes.
  HRESULT hr = RunScript(IDR_ORBELLE, ScriptMode::kRegister, perUser);
  if (FAILED(hr)) return hr;
  for (const ClassScript& c : kClassScripts) {
    hr = RunScript(c.id, ScriptMode::kRegister, perUser, c.control);
    if (FAILED(hr)) return hr;
  }
  return RegisterTypeLibrary(perUser);
}

HRESULT UnregisterServer(bool perUser) {
  SystemLocaleScope locale;
  for (const ClassScript& c : kClassScripts) {
    const HRESULT hr = RunScript(c.id, ScriptMode::kUnregister, perUser, c.control);
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = UnregisterTypeLibrary(perUser);
  if (FAILED(hr)) return hr;
  return RunScript(IDR_ORBELLE, ScriptMode::kUnregister, perUser);
}

bool IsPerUserCommandLine(const wchar_t* commandLine) {
  // Only the exact word matches: null, "user /x" and "users" all give false.
  return commandLine != nullptr && ::lstrcmpiW(commandLine, L"user") == 0;
}

}  // namespace orbelle
