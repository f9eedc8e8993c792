/*
 * Copies the installing user's gadget settings into the Sidebar Settings.ini of the default
 * profile. CopySettingsToDefaultProfile first makes the Sidebar and Gadgets folders. It then reads
 * the gadget's hash, its section contents and two Root values from the user's file, all before it
 * opens the target. The writes go through a SettingsEdit copy that Commit applies at the end. The
 * target's earlier sections for this gadget are removed first, and the new section takes a free
 * number and the first free order key, so other gadgets' entries stay as they are.
 */
#include "default_profile.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <set>

#include "gadget_removal.h"
#include "install_paths.h"
#include "settings_edit.h"
#include "settings_file.h"

namespace fennick {
namespace {

constexpr wchar_t kSettingsVersion[] = L"SettingsVersion";
constexpr wchar_t kGalleryShown[] = L"ShowGalleryPrivacyStatementOnceComplete";

int LastError() { return static_cast<int>(::GetLastError()); }

// Creates one folder level unless it exists.
bool EnsureFolder(const std::wstring& folder) {
  // CreateDirectoryW makes only the last level and fails when the parent is missing, which is why
  // the Sidebar folder is made before Gadgets.
  return FolderExists(folder) || ::CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
}

// The first "Section%d" missing from the target's "Root".
std::wstring FirstFreeOrderKey(const std::wstring& file) {
  // If OrderKey(0) through OrderKey(2) exist, this returns OrderKey(3); the scan stops at the
  // first gap.
  int k = 0;
  while (ReadValue(file, kRoot, OrderKey(k))) ++k;
  return OrderKey(k);
}

// The user's section number, unless the target holds another gadget's
// section of that number: then the lowest number above every section the
// target has, so no other gadget's settings are overwritten.
int FreeSectionNumber(const std::wstring& file, int wanted) {
  std::set<int> used;
  int highest = -1;
  for (const std::wstring& name : SectionNames(file)) {
    // The size check skips a bare "Section " with no number after it. wcstol reads non-digits as
    // 0.
    if (name.size() <= 8 || name.compare(0, 8, L"Section ") != 0) continue;
    const int number = static_cast<int>(std::wcstol(name.c_str() + 8, nullptr, 10));
    used.insert(number);
    highest = std::max(highest, number);
  }
  // Example: with "Section 2" and "Section 5" in the target, wanted 3 gives 3, wanted 2 gives 6,
  // and wanted -1 also gives 6. A target with no sections gives 0.
  return wanted >= 0 && used.count(wanted) == 0 ? wanted : highest + 1;
}

}  // namespace

void CopySettingsToDefaultProfile(const std::wstring& profileFolder, const std::wstring& userSettings,
                                  const std::wstring& gadgetPathIn) {
  const std::wstring sidebarFolder = DefaultSidebarFolder(profileFolder);
  // The empty check short-circuits, so no folder is created under a path built from an empty
  // profile folder.
  if (profileFolder.empty() || !EnsureFolder(sidebarFolder)) {
    std::printf("Fail to create windows sidebar folder in default user folder. Error code = %d.", LastError());
    return;
  }
  if (!EnsureFolder(sidebarFolder + L"\\Gadgets")) {
    std::printf("Fail to create gadgets folder in default user folder. Error code = %d.", LastError());
    return;
  }
  const std::wstring target = sidebarFolder + L"\\Settings.ini";
  const std::wstring gadgetPath = RewriteProgramFiles(gadgetPathIn);
  ::SHCreateDirectory(nullptr, gadgetPath.c_str());

  // The Hashes section keys its entries by the gadget path, so the same path string is used again
  // for the write below.
  const std::optional<std::wstring> hash = ReadValue(userSettings, kHashes, gadgetPath);
  if (!hash) {
    std::printf("Fail to get the value of turbo monitor key in hashes section! Error code = %d.\r\n", LastError());
    return;
  }
  const std::optional<GadgetSection> section = FindGadgetSection(userSettings);
  if (!section) {
    std::printf("Fail to find the section for turbo monitor. Error code = %d.\r\n", LastError());
    return;
  }
  const std::vector<wchar_t> content = ReadSection(userSettings, section->name);
  const std::wstring version = ReadValueOrSentinel(userSettings, kRoot, kSettingsVersion);
  const std::wstring gallery = ReadValueOrSentinel(userSettings, kRoot, kGalleryShown);

  // Written on a copy: a failure half-way leaves the profile's file whole.
  SettingsEdit edit(target);
  if (!edit.ok()) {
    std::printf("Fail to write turbo section. Error code = %d.", LastError());
    return;
  }
  const std::wstring& file = edit.path();
  // An earlier install's section gives way to this one rather than staying
  // beside it.
  RemoveGadgetSections(file);
  // This runs after RemoveGadgetSections, so the gadget's own old section no longer counts as
  // taken, and only another gadget's section forces a new number.
  const std::wstring number = std::to_wstring(FreeSectionNumber(file, section->number));

  if (!::WritePrivateProfileStringW(kRoot, kSettingsVersion, version.c_str(), file.c_str())) {
    std::printf("Fail to write setting version of root section. Error code = %d.", LastError());
  }
  if (!::WritePrivateProfileStringW(kRoot, kGalleryShown, gallery.c_str(), file.c_str())) {
    std::printf("Fail to write gallery show value of root section. Error code = %d.", LastError());
  }
  if (!::WritePrivateProfileStringW(kRoot, FirstFreeOrderKey(file).c_str(), number.c_str(), file.c_str())) {
    std::printf("Fail to write section order key of root section. Error code = %d.", LastError());
  }
  // WritePrivateProfileSectionW replaces the whole section with content, which it reads as
  // null-separated key=value strings that end with an empty one.
  if (!::WritePrivateProfileSectionW(GadgetSectionName(number).c_str(), content.data(), file.c_str())) {
    std::printf("Fail to write turbo section. Error code = %d.", LastError());
  }
  if (!::WritePrivateProfileStringW(kHashes, gadgetPath.c_str(), hash->c_str(), file.c_str())) {
    std::printf("Fail to write the turbo value of turbo key. Error code = %d.", LastError());
  }
  // A failed write above only prints its line; Commit still runs. Only the early returns leave the
  // target untouched.
  edit.Commit();
}

}  // namespace fennick
