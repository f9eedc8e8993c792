#include "install.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>

#include "default_profile.h"
#include "gadget_choice.h"
#include "gadget_start.h"
#include "install_paths.h"
#include "regsvr.h"
#include "tree_copy.h"

namespace fennick {

void Install() {
  const wchar_t* gadget = ChooseGadget();
  if (gadget == nullptr) return;
  const std::wstring source = ModuleFolder() + L"\\" + gadget;
  const std::wstring destination = RewriteProgramFiles(GadgetPath());

  const bool existed = FolderExists(destination);
  ::SHCreateDirectory(nullptr, destination.c_str());
  if (!CopyTree(source, destination)) {
    // Nothing is registered from a half-copied gadget; a folder this install
    // made goes again, an earlier install's stays with its registration.
    std::printf("Fail to copy the gadget files. Error code = %d.", static_cast<int>(::GetLastError()));
    if (!existed) DeleteTree(destination);
    return;
  }
  if (!RunRegsvr32(destination, false)) return;
  if (!StartGadget(destination)) return;
  CopySettingsToDefaultProfile(DefaultProfileFolder(), UserSettingsFile(), destination);
}

}  // namespace fennick
