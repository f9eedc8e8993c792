// What the installer's tests share: a scratch folder, settings files
// written from and read into a plain description, and the installed
// gadget's traces on the machine.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace fennicktest {

// Section -> key -> value; sections without keys are left out, as the
// Sidebar reads them.
using Settings = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

// Writes the description as a new file (any old one deleted first).
void WriteSettings(const std::wstring& file, const Settings& settings);
Settings ReadSettings(const std::wstring& file);

// A new empty folder under the temporary folder, deleted with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& path() const { return m_path; }

 private:
  std::wstring m_path;
};

// The Orbelle class's registered server file, empty when none.
std::wstring RegisteredServer();

}  // namespace fennicktest
