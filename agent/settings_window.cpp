#include "settings_window.h"

#include "command_protocol.h"
#include "object_names.h"

namespace agent {

HWND FindSettingsWindow() { return ::FindWindowW(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle); }

void NotifySettingsWindow(WORD code) {
  HWND settings = FindSettingsWindow();
  if (settings == nullptr) return;
  ::PostMessageW(settings, WM_COMMAND, kd::protocol::MakeCommandParam(kd::protocol::kCmdSettingsNotice, code),
                 kd::protocol::kCmdSettingsNotice);
}

}  // namespace agent
