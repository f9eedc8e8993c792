#include "sidebar_settings.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "unique_handle.h"

namespace sidebar {
namespace {

constexpr wchar_t kRoot[] = L"Root";
constexpr wchar_t kHashes[] = L"Hashes";
constexpr wchar_t kGadgetName[] = L"PrivateSetting_GadgetName";
constexpr wchar_t kSectionPrefix[] = L"Section ";

std::wstring Read(const std::wstring& file, const wchar_t* section, const std::wstring& key) {
  wchar_t value[1024] = L"";
  ::GetPrivateProfileStringW(section, key.c_str(), L"", value, ARRAYSIZE(value), file.c_str());
  return value;
}

void Write(const std::wstring& file, const std::wstring& section, const wchar_t* key, const std::wstring& value) {
  ::WritePrivateProfileStringW(section.c_str(), key, value.c_str(), file.c_str());
}

std::wstring OrderKey(int index) { return L"Section" + std::to_wstring(index); }

// The numbers of the file's gadget sections.
std::vector<int> SectionNumbers(const std::wstring& file) {
  std::vector<wchar_t> names(32768);
  const DWORD n = ::GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), file.c_str());
  std::vector<int> numbers;
  const size_t prefix = ARRAYSIZE(kSectionPrefix) - 1;
  for (const wchar_t* p = names.data(); p < names.data() + n && *p; p += std::wcslen(p) + 1) {
    if (std::wcsncmp(p, kSectionPrefix, prefix) == 0) numbers.push_back(static_cast<int>(std::wcstol(p + prefix, nullptr, 10)));
  }
  return numbers;
}

// The Sidebar's hash of a gadget: FNV-1a over its manifest, in hex.
std::wstring GadgetHash(const std::wstring& folder) {
  kd::UniqueHandle manifest(::CreateFileW((folder + L"\\gadget.xml").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
  unsigned long long hash = 0xCBF29CE484222325ull;
  BYTE block[4096];
  DWORD read = 0;
  while (manifest && ::ReadFile(manifest.get(), block, sizeof(block), &read, nullptr) && read > 0) {
    for (DWORD i = 0; i < read; ++i) hash = (hash ^ block[i]) * 0x100000001B3ull;
  }
  wchar_t text[20] = L"";
  std::swprintf(text, ARRAYSIZE(text), L"%016llX", hash);
  return text;
}

}  // namespace

std::wstring SettingsFile() {
  wchar_t local[MAX_PATH] = L"";
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local))) return L"";
  return std::wstring(local) + L"\\Microsoft\\Windows Sidebar\\Settings.ini";
}

std::vector<std::wstring> ListedFolders() {
  std::vector<std::wstring> folders;
  const std::wstring file = SettingsFile();
  if (file.empty()) return folders;
  for (int n = 0;; ++n) {
    const std::wstring number = Read(file, kRoot, OrderKey(n));
    if (number.empty()) break;
    const std::wstring folder = Read(file, (kSectionPrefix + number).c_str(), kGadgetName);
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

void RecordGadget(const std::wstring& folder) {
  const std::wstring file = SettingsFile();
  if (file.empty()) return;
  ::SHCreateDirectoryExW(nullptr, file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Write(file, kRoot, L"SettingsVersion", L"00.00.00.01");
    Write(file, kRoot, L"ShowGalleryPrivacyStatementOnceComplete", L"true");
  }
  const std::vector<int> used = SectionNumbers(file);
  const int number = used.empty() ? 1 : *std::max_element(used.begin(), used.end()) + 1;
  int order = 0;
  while (!Read(file, kRoot, OrderKey(order)).empty()) ++order;
  const std::wstring section = kSectionPrefix + std::to_wstring(number);
  Write(file, section, kGadgetName, folder);
  Write(file, section, L"PrivateSetting_Enabled", L"true");
  Write(file, kRoot, OrderKey(order).c_str(), std::to_wstring(number));
  Write(file, kHashes, folder.c_str(), GadgetHash(folder));
}

void RecordPlacement(const std::wstring& folder, long x, long y, long width, long height) {
  const std::wstring file = SettingsFile();
  for (int n = 0;; ++n) {
    const std::wstring number = Read(file, kRoot, OrderKey(n));
    if (number.empty()) return;
    const std::wstring section = kSectionPrefix + number;
    if (::lstrcmpiW(Read(file, section.c_str(), kGadgetName).c_str(), folder.c_str()) != 0) continue;
    Write(file, section, L"PrivateSetting_GadgetDropLocationX", std::to_wstring(x));
    Write(file, section, L"PrivateSetting_GadgetDropLocationY", std::to_wstring(y));
    Write(file, section, L"PrivateSetting_GadgetSize", std::to_wstring(width) + L"," + std::to_wstring(height));
    return;
  }
}

}  // namespace sidebar
