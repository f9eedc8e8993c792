/*
 * Takes this suite's gadget out of a Sidebar settings file. RemoveGadgetSections walks the Root
 * order keys and deletes each section whose gadget name contains the gadget folder name, together
 * with its order key. It then deletes the Hashes entry. RemoveGadgetFromSettings runs this on a
 * SettingsEdit copy and commits only when something changed.
 */
#include "gadget_removal.h"

#include <windows.h>

#include <cstdio>

#include "install_paths.h"
#include "settings_edit.h"
#include "settings_file.h"

namespace fennick {

bool RemoveOrderKey(const std::wstring& file, const std::wstring& value) {
  bool removed = false;
  int k = 0;
  // Example: keys 0 to 3 hold 4, 7, 9 and 2, and value is 7. Key 1 is deleted, 9 moves to key 1
  // and 2 moves to key 2, the loop stops at k=4, and key 3 is erased, leaving 4, 9, 2.
  for (;; ++k) {
    const std::optional<std::wstring> current = ReadValue(file, kRoot, OrderKey(k));
    if (!current) break;
    // Only the first key that matches, compared without regard to case, is removed.
    if (!removed && ::lstrcmpiW(current->c_str(), value.c_str()) == 0) {
      if (!::WritePrivateProfileStringW(kRoot, OrderKey(k).c_str(), nullptr, file.c_str())) {
        std::printf("Fail to remove order key in setting file. Error code = %d.", static_cast<int>(::GetLastError()));
      }
      removed = true;
    } else if (removed) {
      ::WritePrivateProfileStringW(kRoot, OrderKey(k - 1).c_str(), current->c_str(), file.c_str());
    }
  }
  // The last key moved down; its old place goes.
  if (removed && k > 0) ::WritePrivateProfileStringW(kRoot, OrderKey(k - 1).c_str(), nullptr, file.c_str());
  return removed;
}

bool RemoveGadgetSections(const std::wstring& file) {
  bool changed = false;
  // k is not advanced after a removal, because the next gadget's number has moved into
  // OrderKey(k).
  for (int k = 0;;) {
    const std::optional<std::wstring> number = ReadValue(file, kRoot, OrderKey(k));
    if (!number || number->empty()) break;
    const std::wstring section = GadgetSectionName(*number);
    const std::optional<std::wstring> gadget = ReadValue(file, section.c_str(), kGadgetNameKey);
    if (gadget && ContainsNoCase(*gadget, kGadgetFolderName)) {
      ::WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, file.c_str());
      changed = true;
      // The next gadget's key moved into this place: read it again.
      if (RemoveOrderKey(file, *number)) continue;
    }
    ++k;
  }
  const std::wstring hashKey = GadgetHashKey();
  if (ReadValue(file, kHashes, hashKey)) {
    ::WritePrivateProfileStringW(kHashes, hashKey.c_str(), nullptr, file.c_str());
    changed = true;
  }
  return changed;
}

void RemoveGadgetFromSettings(const std::wstring& file) {
  if (file.empty() || !FileExists(file)) return;
  SettingsEdit edit(file);
  if (!edit.ok()) return;
  if (RemoveGadgetSections(edit.path())) edit.Commit();
}

}  // namespace fennick
