/*
 * Keeps a temporary copy of a settings file in the same folder, so Commit can move it over the
 * file in one replace; the destructor deletes any copy Commit has not moved.
 */
#include "settings_edit.h"

#include <windows.h>

#include "install_paths.h"

namespace fennick {

SettingsEdit::SettingsEdit(std::wstring file) : m_file(std::move(file)) {
  const std::wstring folder = m_file.substr(0, m_file.find_last_of(L'\\'));
  wchar_t copy[MAX_PATH] = L"";
  // GetTempFileNameW needs a folder shorter than MAX_PATH - 14 and, with 0, creates the empty file
  // itself, which stays empty when the settings file does not exist yet.
  if (folder.size() >= MAX_PATH - 14 || ::GetTempFileNameW(folder.c_str(), L"Q5N", 0, copy) == 0) return;
  if (FileExists(m_file) && !::CopyFileW(m_file.c_str(), copy, FALSE)) {
    ::DeleteFileW(copy);
    return;
  }
  m_copy = copy;
}

SettingsEdit::~SettingsEdit() {
  if (!m_copy.empty()) ::DeleteFileW(m_copy.c_str());
}

bool SettingsEdit::Commit() {
  if (m_copy.empty()) return false;
  // Flushes the profile API's cached copy of the file before it moves.
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_copy.c_str());
  if (!::MoveFileExW(m_copy.c_str(), m_file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return false;
  }
  // Cleared so the destructor does not delete the file now in place.
  m_copy.clear();
  return true;
}

}  // namespace fennick
