#include "installer_fixture.h"

#include <shlobj.h>

#include <cwchar>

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
  DeleteTree(m_path);
  ::SHCreateDirectoryExW(nullptr, m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { DeleteTree(m_path); }

void DeleteTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

bool CopyTree(const std::wstring& from, const std::wstring& to) {
  ::SHCreateDirectoryExW(nullptr, to.c_str(), nullptr);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    ok = ok && ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? CopyTree(from + L"\\" + name, to + L"\\" + name)
                    : ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) != FALSE);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return ok;
}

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
