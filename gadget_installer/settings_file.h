// Reading the Windows Sidebar's "Settings.ini" as the installer needs it:
// values told apart from missing keys by the sentinel, whole sections, and
// the gadget section of this suite.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fennick {

inline constexpr wchar_t kRoot[] = L"Root";
inline constexpr wchar_t kHashes[] = L"Hashes";
inline constexpr wchar_t kGadgetNameKey[] = L"PrivateSetting_GadgetName";
inline constexpr wchar_t kSentinel[] = L"DefaultErrorValue";

// The key's value, or nothing when the key is missing (read with the
// sentinel as default). Values of any length are read whole.
std::optional<std::wstring> ReadValue(const std::wstring& file, const wchar_t* section, const std::wstring& key);
// The value, or the sentinel's text when the key is missing.
std::wstring ReadValueOrSentinel(const std::wstring& file, const wchar_t* section, const std::wstring& key);

// Every section name of the file, in file order.
std::vector<std::wstring> SectionNames(const std::wstring& file);
// A section's "key=value" lines, each ended by a zero, the list by another
// (as WritePrivateProfileSectionW takes it); empty for a missing section.
std::vector<wchar_t> ReadSection(const std::wstring& file, const std::wstring& section);

// "Section%d" and "Section %s".
std::wstring OrderKey(int index);
std::wstring GadgetSectionName(const std::wstring& number);

struct GadgetSection {
  std::wstring name;  // "Section N"
  int number = -1;    // N, or -1 when the name cannot carry one
};

// The first section whose gadget name contains "Q5N.Gadget".
std::optional<GadgetSection> FindGadgetSection(const std::wstring& file);

}  // namespace fennick
