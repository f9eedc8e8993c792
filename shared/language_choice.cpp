#include "language_choice.h"

#include <shlwapi.h>

namespace kd {
namespace {

constexpr WORD kPrimaryMask = 0x3FF;
constexpr WORD kDefaultSubLanguage = 0x400;
constexpr LANGID kTraditionalChinese = 0x0404;
constexpr LANGID kSimplifiedChinese = 0x0804;

}  // namespace

LanguageChoice ChooseLanguageModule(const std::wstring& programDirectory, LANGID language) {
  const WORD primary = language & kPrimaryMask;
  if (primary == LANG_CHINESE) {
    switch (language) {
      case 0x0404:  // Taiwan
      case 0x0C04:  // Hong Kong
      case 0x1404:  // Macao
        return {programDirectory + L"\\Lang\\V0404.dll", kTraditionalChinese};
      case 0x0804:  // PRC
      case 0x1004:  // Singapore
        return {programDirectory + L"\\Lang\\V0804.dll", kSimplifiedChinese};
      default:
        return {std::wstring(), kNoLanguage};
    }
  }
  wchar_t name[32];
  ::wnsprintfW(name, 32, L"\\Lang\\V%4.4x.dll", primary | kDefaultSubLanguage);
  return {programDirectory + name, static_cast<LANGID>(primary + kDefaultSubLanguage)};
}

}  // namespace kd
