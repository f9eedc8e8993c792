// The on-screen-notice program's package value: the maker's setup records
// the installed RAROVE2 version in the 32-bit registry view, where the
// agent looks for it. It follows the machine's profile on every reset; the
// older KRVOSD package records none.
#include <windows.h>

#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace sim {
namespace {

constexpr wchar_t kPackageKey[] = L"SOFTWARE\\VELK\\KRV Package\\RAROVE2";
constexpr wchar_t kVersionValue[] = L"RAROVE2";

std::wstring InstalledVersion(HKEY key) {
  wchar_t text[64];
  DWORD size = sizeof(text) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key, kVersionValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return L"";
  }
  text[size / sizeof(wchar_t)] = L'\0';
  return text;
}

// Journalled only when the package changes, so a reset's journal starts
// with the reset.
void FollowProfile() {
  const std::wstring version = ReadMachineString(L"Osd", L"Version", L"");
  kd::UniqueHkey key;
  LONG rc = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPackageKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.put(), nullptr);
  if (rc == ERROR_SUCCESS && InstalledVersion(key.get()) == version) return;
  if (rc == ERROR_SUCCESS) {
    if (version.empty()) {
      rc = ::RegDeleteValueW(key.get(), kVersionValue);
      if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
    } else {
      rc = ::RegSetValueExW(key.get(), kVersionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                            static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
    }
  }
  journal::Append(L"osd", L"package", journal::Details().Add(L"version", version).Add(L"rc", rc));
}

const bool kRegistered = RegisterResetHandler(&FollowProfile);

}  // namespace
}  // namespace sim
