#include "language_module.h"

#include <vector>

#include "debug_log.h"
#include "language_choice.h"

namespace agent {

std::wstring LanguageModulePath(const std::wstring& agentDirectory, LANGID language) {
  return kd::ChooseLanguageModule(agentDirectory, language).path;
}

HMODULE LanguageModule::Load(const std::wstring& agentDirectory) {
  Free();
  const LANGID language = ::GetUserDefaultUILanguage();
  const std::wstring path = LanguageModulePath(agentDirectory, language);
  if (!path.empty()) {
    m_loaded = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  if (m_loaded == nullptr && PRIMARYLANGID(language) == LANG_CHINESE) {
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
