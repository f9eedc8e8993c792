#include "uninstall.h"

#include <shlobj.h>

#include "gadget_removal.h"
#include "install_paths.h"
#include "regsvr.h"
#include "sidebar_process.h"
#include "tree_copy.h"

namespace fennick {

void Uninstall() {
  // The Sidebar owns the settings file: it is ended before the file changes.
  const bool sidebarWasRunning = FindSidebar(true);
  RemoveGadgetFromSettings(UserSettingsFile());
  const std::wstring profile = DefaultProfileFolder();
  if (!profile.empty()) RemoveGadgetFromSettings(DefaultSidebarFolder(profile) + L"\\Settings.ini");

  const std::wstring destination = RewriteProgramFiles(GadgetPath());
  ::SHCreateDirectory(nullptr, destination.c_str());
  RunRegsvr32(destination, true);
  DeleteTree(destination);
  if (sidebarWasRunning) RestartSidebar();
}

}  // namespace fennick
