// Which Windows the notebook runs: version, service pack, edition and user
// interface language from the machine profile's "Windows" section, so the
// suite can run as Vista or 7, any edition, in any language. Wine answers
// from the prefix's fixed version and the host's locale.
#include <windows.h>

#include <string>
#include <type_traits>

#include "journal.h"
#include "machine_profile.h"

namespace {

constexpr wchar_t kSection[] = L"Windows";

struct WindowsVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
  DWORD servicePack;
  DWORD product;
};

WindowsVersion ReadWindowsVersion() {
  WindowsVersion v;
  v.major = sim::ReadMachineDword(kSection, L"MajorVersion", 6);
  v.minor = sim::ReadMachineDword(kSection, L"MinorVersion", 1);
  v.build = sim::ReadMachineDword(kSection, L"BuildNumber", 7601);
  v.servicePack = sim::ReadMachineDword(kSection, L"ServicePack", 1);
  v.product = sim::ReadMachineDword(kSection, L"ProductType", PRODUCT_HOME_PREMIUM);
  return v;
}

// The home editions report themselves as personal.
bool IsHomeEdition(DWORD product) {
  switch (product) {
    case PRODUCT_STARTER:
    case PRODUCT_STARTER_N:
    case PRODUCT_STARTER_E:
    case PRODUCT_HOME_BASIC:
    case PRODUCT_HOME_BASIC_N:
    case PRODUCT_HOME_BASIC_E:
    case PRODUCT_HOME_PREMIUM:
    case PRODUCT_HOME_PREMIUM_N:
    case PRODUCT_HOME_PREMIUM_E: return true;
    default: return false;
  }
}

// Fills either record of either character width; Info is OSVERSIONINFOW or
// OSVERSIONINFOA, InfoEx the matching extended record.
template <typename Info, typename InfoEx>
BOOL FillVersionInfo(const wchar_t* api, Info* info) {
  if (info == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(Info) && size != sizeof(InfoEx)) {
    sim::journal::Append(L"windows", api, sim::journal::Details().Add(L"size", size).Add(L"result", L"size"));
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const WindowsVersion v = ReadWindowsVersion();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Plain ASCII, the same in either width.
  const std::string csd = v.servicePack != 0 ? "Service Pack " + std::to_string(v.servicePack) : std::string();
  using Char = std::remove_reference_t<decltype(info->szCSDVersion[0])>;
  const size_t capacity = sizeof(info->szCSDVersion) / sizeof(Char);
  size_t i = 0;
  for (; i < csd.size() && i + 1 < capacity; ++i) info->szCSDVersion[i] = static_cast<Char>(csd[i]);
  info->szCSDVersion[i] = 0;
  if (size == sizeof(InfoEx)) {
    auto* ex = reinterpret_cast<InfoEx*>(info);
    ex->wServicePackMajor = static_cast<WORD>(v.servicePack);
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = VER_SUITE_SINGLEUSERTS | (IsHomeEdition(v.product) ? VER_SUITE_PERSONAL : 0);
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  sim::journal::Append(L"windows", api,
                       sim::journal::Details()
                           .Add(L"size", size)
                           .Add(L"major", v.major)
                           .Add(L"minor", v.minor)
                           .Add(L"build", v.build)
                           .Add(L"servicePack", v.servicePack));
  return TRUE;
}

}  // namespace

extern "C" DWORD WINAPI Sim_GetVersion() {
  const WindowsVersion v = ReadWindowsVersion();
  const DWORD version = (v.build & 0x7FFF) << 16 | (v.minor & 0xFF) << 8 | (v.major & 0xFF);
  sim::journal::Append(L"windows", L"GetVersion", sim::journal::Details().AddHex(L"result", version));
  return version;
}

extern "C" BOOL WINAPI Sim_GetVersionExW(LPOSVERSIONINFOW info) {
  return FillVersionInfo<OSVERSIONINFOW, OSVERSIONINFOEXW>(L"GetVersionExW", info);
}

// Not used by the suite; supplied so no caller in the process sees two Windows.
extern "C" BOOL WINAPI Sim_GetVersionExA(LPOSVERSIONINFOA info) {
  return FillVersionInfo<OSVERSIONINFOA, OSVERSIONINFOEXA>(L"GetVersionExA", info);
}

extern "C" BOOL WINAPI Sim_GetProductInfo(DWORD osMajor, DWORD osMinor, DWORD spMajor, DWORD spMinor,
                                          PDWORD productType) {
  sim::journal::Details details;
  details.Add(L"os", std::to_wstring(osMajor) + L"." + std::to_wstring(osMinor))
      .Add(L"sp", std::to_wstring(spMajor) + L"." + std::to_wstring(spMinor));
  if (productType == nullptr) {
    sim::journal::Append(L"windows", L"GetProductInfo", details.Add(L"result", L"parameter"));
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Editions exist from Vista (6.0) on.
  if (osMajor < 6) {
    *productType = PRODUCT_UNDEFINED;
    sim::journal::Append(L"windows", L"GetProductInfo", details.AddHex(L"product", PRODUCT_UNDEFINED));
    return FALSE;
  }
  *productType = ReadWindowsVersion().product;
  sim::journal::Append(L"windows", L"GetProductInfo", details.AddHex(L"product", *productType));
  return TRUE;
}

extern "C" LANGID WINAPI Sim_GetUserDefaultUILanguage() {
  const LANGID language = static_cast<LANGID>(sim::ReadMachineDword(kSection, L"UILanguage", 0x0409));
  sim::journal::Append(L"windows", L"GetUserDefaultUILanguage", sim::journal::Details().AddHex(L"result", language));
  return language;
}
