#include "confirmation_text.h"

#include <new>
#include <string>

namespace orbelle {
namespace {

constexpr DWORD kTextChars = 1024;
constexpr wchar_t kLangFile[] = L"Shared Gadgets\\Q5N.Gadget\\lang.ini";

struct Range {
  LANGID first;
  LANGID last;
  LANGID step;  // 0: the one id
  const wchar_t* section;
};

// Primary-language ids and each listed sublanguage; Spanish deliberately
// lacks 0x040A (traditional sort), which reads English.
constexpr Range kSections[] = {
    {0x0001, 0x0001, 0, L"ARA"},      {0x0401, 0x4001, 0x0400, L"ARA"},
    {0x0004, 0x0004, 0, L"CHS"},      {0x0804, 0x0804, 0, L"CHS"},
    {0x0007, 0x0007, 0, L"GER"},      {0x0407, 0x1407, 0x0400, L"GER"},
    {0x000A, 0x000A, 0, L"SPA"},      {0x080A, 0x500A, 0x0400, L"SPA"},
    {0x000C, 0x000C, 0, L"FRE"},      {0x040C, 0x180C, 0x0400, L"FRE"},
    {0x0010, 0x0010, 0, L"ITA"},      {0x0410, 0x0810, 0x0400, L"ITA"},
    {0x0011, 0x0011, 0, L"JAP"},      {0x0411, 0x0411, 0, L"JAP"},
    {0x0012, 0x0012, 0, L"KOR"},      {0x0412, 0x0412, 0, L"KOR"},
    {0x0016, 0x0016, 0, L"POR"},      {0x0416, 0x0816, 0x0400, L"POR"},
    {0x0019, 0x0019, 0, L"RUS"},      {0x0419, 0x0419, 0, L"RUS"},
    {0x0404, 0x0404, 0, L"CHT"},      {0x0C04, 0x1404, 0x0400, L"CHT"},
    {0x7C04, 0x7C04, 0, L"CHT"},
};

bool InRange(const Range& r, LANGID id) {
  if (id < r.first || id > r.last) return false;
  return r.step == 0 ? id == r.first : (id - r.first) % r.step == 0;
}

}  // namespace

const wchar_t* LanguageSection(LANGID language) {
  for (const Range& r : kSections) {
    if (InRange(r, language)) return r.section;
  }
  return L"ENG";
}

std::unique_ptr<wchar_t[]> ReadConfirmationText(const wchar_t* key) {
  std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[kTextChars]());
  if (!text) return text;
  wchar_t host[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, host, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return text;
  std::wstring path(host, length);
  const size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos) return text;
  path.resize(slash + 1);
  path += kLangFile;
  ::GetPrivateProfileStringW(LanguageSection(::GetUserDefaultUILanguage()), key, L"", text.get(), kTextChars,
                             path.c_str());
  return text;
}

}  // namespace orbelle
