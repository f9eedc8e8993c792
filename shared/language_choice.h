// Which language module "Lang\\V%4.4x.dll" a program loads for a UI
// language, and the language it records for that choice. Chinese has one
// module per script; its other sub-languages have none.
#pragma once

#include <windows.h>

#include <string>

namespace kd {

struct LanguageChoice {
  std::wstring path;  // empty: no module for this language
  LANGID recorded;    // the language the program goes on as; kNoLanguage with no module
};

inline constexpr LANGID kNoLanguage = 0;

LanguageChoice ChooseLanguageModule(const std::wstring& programDirectory, LANGID language);

}  // namespace kd
