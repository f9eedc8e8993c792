#include "installer_fixture.h"

#include <shlobj.h>

#include <cwchar>

#include "tree_copy.h"
#include "unique_handle.h"

namespace fennicktest {

void WriteSettings(const std::wstring& file, const Settings& settings) {
  ::DeleteFileW(file.c_str());
  ::SHCreateDirectoryExW(nullptr, file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
  for (const auto& section : settings) {
    for (const auto& key : section.second) {
      ::WritePrivateProfileStringW(section.first.c_str(), key.first.c_str(), key.second.c_str(), file.c_str());
    }
  }
}

Settings ReadSettings(const std::wstring& file) {
  Settings settings;
  std::vector<wchar_t> names(32768);
  ::GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), file.c_str());
  for (const wchar_t* name = names.data(); *name; name += std::wcslen(name) + 1) {
    std::vector<wchar_t> lines(32768);
    ::GetPrivateProfileSectionW(name, lines.data(), static_cast<DWORD>(lines.size()), file.c_str());
    for (const wchar_t* line = lines.data(); *line; line += std::wcslen(line) + 1) {
      const std::wstring text = line;
      const size_t equals = text.find(L'=');
      settings[name][text.substr(0, equals)] = equals == std::wstring::npos ? L"" : text.substr(equals + 1);
    }
  }
  return settings;
}

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH] = L"";
  ::GetTempPathW(MAX_PATH, temp);
  m_path = std::wstring(temp) + L"fennick_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
           std::to_wstring(::GetTickCount64());
  fennick::DeleteTree(m_path);
  ::SHCreateDirectoryExW(nullptr, m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { fennick::DeleteTree(m_path); }

std::wstring RegisteredServer() {
  wchar_t path[MAX_PATH] = L"";
  LONG size = sizeof(path);
  if (::RegQueryValueW(HKEY_CLASSES_ROOT, L"CLSID\\{6C15CD09-6EBE-4DE8-B7F9-0B7643DCC7F9}\\InprocServer32", path,
                       &size) != ERROR_SUCCESS) {
    return L"";
  }
  return path;
}

}  // namespace fennicktest
