// The confirmation texts of a Zenthra or Ostrel switch: the gadget's
// "lang.ini", in the Sidebar's shared gadget folder beside the host
// program, one section per user-interface language.
#pragma once

#include <windows.h>

#include <memory>

namespace orbelle {

// The section of a language id ("ENG" for every id the table lacks).
const wchar_t* LanguageSection(LANGID language);

// The text of the key in the user's language: empty when the file, the
// section or the key is missing; null only when no buffer could be had.
std::unique_ptr<wchar_t[]> ReadConfirmationText(const wchar_t* key);

}  // namespace orbelle
