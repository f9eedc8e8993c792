// Changes to a settings file made on a copy beside it, which then replaces
// the file in one step: an edit interrupted half-way, or failing, leaves
// the file as it was.
#pragma once

#include <string>

namespace fennick {

class SettingsEdit {
 public:
  // Copies file (when it exists) to a new temporary file in its folder.
  explicit SettingsEdit(std::wstring file);
  ~SettingsEdit();  // drops an uncommitted copy
  SettingsEdit(const SettingsEdit&) = delete;
  SettingsEdit& operator=(const SettingsEdit&) = delete;

  // False when no copy could be made.
  bool ok() const { return !m_copy.empty(); }
  // The copy to read and write.
  const std::wstring& path() const { return m_copy; }
  // Replaces the file with the copy; false (the file untouched) on failure.
  bool Commit();

 private:
  std::wstring m_file;
  std::wstring m_copy;
};

}  // namespace fennick
