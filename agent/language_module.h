// The language module: Lang\V%4.4x.dll beside the agent, chosen by the
// user's UI language, loaded on demand and freed after each use. When it
// cannot be loaded the agent's own module, which carries the English
// texts, serves instead.
#pragma once

#include <windows.h>

#include <string>

namespace agent {

// The module file for a UI language; empty for Chinese sub-languages that
// have no module.
std::wstring LanguageModulePath(const std::wstring& agentDirectory, LANGID language);

class LanguageModule {
 public:
  explicit LanguageModule(HMODULE ownModule) : m_ownModule(ownModule) {}
  ~LanguageModule() { Free(); }
  LanguageModule(const LanguageModule&) = delete;
  LanguageModule& operator=(const LanguageModule&) = delete;

  // Frees a module still held, then loads the one for the user's UI
  // language; returns the module to load strings from (never null).
  HMODULE Load(const std::wstring& agentDirectory);
  void Free();

  HMODULE module() const { return m_loaded ? m_loaded : m_ownModule; }
  bool IsOwnModule() const { return m_loaded == nullptr; }

  // A string of the current module, at most maxChars characters.
  std::wstring LoadText(UINT id, int maxChars = 256) const;

 private:
  HMODULE m_ownModule;
  HMODULE m_loaded = nullptr;
};

}  // namespace agent
