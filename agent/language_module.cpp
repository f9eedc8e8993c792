#include "language_module.h"

#include <shlwapi.h>

#include <vector>

#include "debug_log.h"

namespace agent {
namespace {

constexpr WORD kPrimaryMask = 0x3FF;
constexpr WORD kDefaultSubLanguage = 0x400;

}  // namespace

std::wstring LanguageModulePath(const std::wstring& agentDirectory, LANGID language) {
  if ((language & kPrimaryMask) == LANG_CHINESE) {
    switch (language) {
      case 0x0404:  // Taiwan
      case 0x0C04:  // Hong Kong
      case 0x1404:  // Macao
        return agentDirectory + L"\\Lang\\V0404.dll";
      case 0x0804:  // PRC
      case 0x1004:  // Singapore
        return agentDirectory + L"\\Lang\\V0804.dll";
      default:
        return std::wstring();
    }
  }
  wchar_t name[32];
  ::wnsprintfW(name, 32, L"\\Lang\\V%4.4x.dll", (language & kPrimaryMask) | kDefaultSubLanguage);
  return agentDirectory + name;
}

HMODULE LanguageModule::Load(const std::wstring& agentDirectory) {
  Free();
  const LANGID language = ::GetUserDefaultUILanguage();
  const std::wstring path = LanguageModulePath(agentDirectory, language);
  if (!path.empty()) {
    m_loaded = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  if (m_loaded == nullptr && (language & kPrimaryMask) == LANG_CHINESE) {
    kd::kAgentLog(L"Load mui module failed");
  }
  return module();
}

void LanguageModule::Free() {
  if (m_loaded) {
    ::FreeLibrary(m_loaded);
    m_loaded = nullptr;
  }
}

std::wstring LanguageModule::LoadText(UINT id, int maxChars) const {
  std::vector<wchar_t> buf(maxChars + 1, L'\0');
  int len = ::LoadStringW(module(), id, buf.data(), maxChars + 1);
  return std::wstring(buf.data(), len > 0 ? len : 0);
}

}  // namespace agent
