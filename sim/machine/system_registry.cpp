#include "system_registry.h"

namespace sim::system_registry {
namespace {

using OpenFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
using CreateFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, const LPSECURITY_ATTRIBUTES, PHKEY,
                               LPDWORD);

FARPROC Advapi(const char* name) {
  HMODULE advapi = ::GetModuleHandleW(L"advapi32.dll");
  if (advapi == nullptr) advapi = ::LoadLibraryW(L"advapi32.dll");
  return advapi ? ::GetProcAddress(advapi, name) : nullptr;
}

}  // namespace

LONG OpenKey(HKEY root, const wchar_t* path, REGSAM access, HKEY* key) {
  static const auto open = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(Advapi("RegOpenKeyExW")));
  return open ? open(root, path, 0, access, key) : ERROR_PROC_NOT_FOUND;
}

LONG CreateKey(HKEY root, const wchar_t* path, REGSAM access, HKEY* key, DWORD* disposition) {
  static const auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(Advapi("RegCreateKeyExW")));
  return create ? create(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, disposition)
                : ERROR_PROC_NOT_FOUND;
}

}  // namespace sim::system_registry
