/*
 * Finds, loads and reads the language modules that the resource tests check. Modules() lists each
 * language, English first, and ModulePath turns a flavour and a language id into a file in the
 * build directory, which LoadModule maps as a data file. ReadStringTable walks every string block
 * of a module and every language that block is stored under, decoding the counted strings into a
 * map by id and recording the languages. Text instead asks LoadStringW for one id, so it sees the
 * string the loader itself would pick.
 */
#include "language_modules.h"

#include "process_helpers.h"

namespace langtest {

const std::vector<ModuleInfo>& Modules() {
  static const std::vector<ModuleInfo> modules = {
      {0x0409, "English"},  {0x0407, "German"},   {0x040C, "French"},   {0x040A, "Spanish"},
      {0x0410, "Italian"},  {0x0416, "Portuguese"}, {0x0419, "Russian"}, {0x0411, "Japanese"},
      {0x0412, "Korean"},   {0x0804, "Simplified Chinese"}, {0x0404, "Traditional Chinese"}, {0x0401, "Arabic"},
  };
  return modules;
}

std::wstring ModulePath(const char* flavour, LANGID language) {
  wchar_t name[32];
  // %4.4x writes the id as exactly four lowercase hex digits, so 0x0409 gives \Lang\V0409.dll,
  // well inside the 32-character buffer.
  wsprintfW(name, L"\\Lang\\V%4.4x.dll", language);
  // The flavour is widened one byte per character, which gives the right wide text only for ASCII
  // names such as "sim".
  return testsupport::BuildDirectory() + L"\\" + std::wstring(flavour, flavour + strlen(flavour)) + name;
}

kd::UniqueHmodule LoadModule(const char* flavour, LANGID language) {
  return kd::UniqueHmodule(
      LoadLibraryExW(ModulePath(flavour, language).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

namespace {

// A string block holds 16 counted strings; block n carries ids 16 (n - 1)
// to 16 n - 1.
void ReadBlock(HMODULE module, UINT block, LANGID language, StringTable* table) {
  HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(block), language);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const WCHAR* p = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
  // A block that is absent in this language, or that fails to load, leaves the table unchanged.
  if (p == nullptr) return;
  for (UINT i = 0; i < 16; ++i) {
    // Each entry is a length word followed by that many characters with no terminator; length 0
    // marks an id the block does not carry. For example, entry 5 of block 14 is id 13 * 16 + 5 =
    // 213.
    const UINT length = *p++;
    if (length > 0) table->texts[(block - 1) * 16 + i] = std::wstring(p, length);
    p += length;
  }
}

BOOL CALLBACK OnLanguage(HMODULE module, LPCWSTR, LPCWSTR name, WORD language, LONG_PTR param) {
  auto* table = reinterpret_cast<StringTable*>(param);
  table->languages.insert(language);
  // The block number is the integer resource name, which OnBlock has already checked.
  ReadBlock(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)), language, table);
  return TRUE;
}

BOOL CALLBACK OnBlock(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  // A string-named entry cannot give a block number, so it is skipped; returning TRUE keeps the
  // enumeration going.
  if (!IS_INTRESOURCE(name)) return TRUE;
  EnumResourceLanguagesW(module, type, name, OnLanguage, param);
  return TRUE;
}

}  // namespace

StringTable ReadStringTable(HMODULE module) {
  StringTable table;
  EnumResourceNamesW(module, RT_STRING, OnBlock, reinterpret_cast<LONG_PTR>(&table));
  return table;
}

std::wstring Text(HMODULE module, UINT id) {
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and returns
  // its length; that text has no terminator, so the length bounds the copy.
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, length) : std::wstring();
}

}  // namespace langtest
