/*
 * Reads Settings.ini through the profile API, growing buffers by 512 characters until an answer
 * fits. Values are read with the sentinel as default so a missing key can be told apart from an
 * empty one; FindGadgetSection walks the section names in file order and reads each section's
 * gadget name to find this suite's entry.
 */
#include "settings_file.h"

#include <windows.h>

#include <cwchar>

#include "install_paths.h"

namespace fennick {
namespace {

constexpr DWORD kGrowth = 512;
constexpr size_t kSentinelCompare = ARRAYSIZE(kSentinel);  // with its terminating zero
constexpr size_t kShortestNumberedName = 8;
constexpr size_t kLongestNumberedName = 259;

// A double-zero-ended list read by fill(buffer, chars), which answers
// chars - 2 when the list did not fit.
template <class Fill>
std::vector<wchar_t> ReadList(Fill fill) {
  std::vector<wchar_t> buffer(kGrowth);
  for (;;) {
    const DWORD n = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    // With 512 characters, an answer of 510 (chars - 2) means the list was cut short, so the
    // buffer grows to 1024; an answer of 100 fits.
    if (n + 2 < buffer.size()) {
      // Keeps the n characters and the zero at index n, then adds one more, so even an empty
      // answer (n = 0) ends in two zeros.
      buffer.resize(n + 1);
      buffer.push_back(L'\0');
      return buffer;
    }
    buffer.resize(buffer.size() + kGrowth);
  }
}

}  // namespace

std::optional<std::wstring> ReadValue(const std::wstring& file, const wchar_t* section, const std::wstring& key) {
  std::wstring value = ReadValueOrSentinel(file, section, key);
  // The sentinel and its terminating zero: a longer value is a real one.
  if (value.size() + 1 == kSentinelCompare && value == kSentinel) return std::nullopt;
  return value;
}

std::wstring ReadValueOrSentinel(const std::wstring& file, const wchar_t* section, const std::wstring& key) {
  std::vector<wchar_t> buffer(kGrowth);
  for (;;) {
    const DWORD n = ::GetPrivateProfileStringW(section, key.c_str(), kSentinel, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), file.c_str());
    // A cut-short value answers size - 1 (511 of 512), which fails this test and grows the buffer.
    if (n + 1 < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() + kGrowth);
  }
}

std::vector<std::wstring> SectionNames(const std::wstring& file) {
  const std::vector<wchar_t> list = ReadList([&](wchar_t* buffer, DWORD chars) {
    return ::GetPrivateProfileSectionNamesW(buffer, chars, file.c_str());
  });
  std::vector<std::wstring> names;
  for (const wchar_t* p = list.data(); *p != L'\0'; p += std::wcslen(p) + 1) names.emplace_back(p);
  return names;
}

std::vector<wchar_t> ReadSection(const std::wstring& file, const std::wstring& section) {
  return ReadList([&](wchar_t* buffer, DWORD chars) {
    return ::GetPrivateProfileSectionW(section.c_str(), buffer, chars, file.c_str());
  });
}

std::wstring OrderKey(int index) { return L"Section" + std::to_wstring(index); }

std::wstring GadgetSectionName(const std::wstring& number) { return L"Section " + number; }

std::optional<GadgetSection> FindGadgetSection(const std::wstring& file) {
  for (const std::wstring& name : SectionNames(file)) {
    const std::optional<std::wstring> gadget = ReadValue(file, name.c_str(), kGadgetNameKey);
    if (!gadget || !ContainsNoCase(*gadget, kGadgetFolderName)) continue;
    GadgetSection found{name, -1};
    if (name.size() >= kShortestNumberedName && name.size() <= kLongestNumberedName) {
      // The number is read from index 7, the space after "Section"; wcstol skips that space, so
      // "Section 12" gives 12.
      found.number = static_cast<int>(std::wcstol(name.c_str() + kShortestNumberedName - 1, nullptr, 10));
    }
    return found;
  }
  return std::nullopt;
}

}  // namespace fennick
