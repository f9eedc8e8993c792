#include "hotkey_events.h"

#include "boost_key.h"
#include "hdmi_events.h"
#include "switchable_graphics.h"

namespace agent {
namespace {

enum HotkeyEvent : WPARAM {
  kBoostKey = 112,
  kSwitchableGraphicsKey = 180,
  kHdmiPlugged = 202,
  kHdmiUnplugged = 203,
};

}  // namespace

bool HandleHotkeyEvent(HWND window, WPARAM code) {
  switch (code) {
    case kBoostKey:
      OnBoostKey(window);
      return true;
    case kSwitchableGraphicsKey:
      OnSwitchableGraphicsKey(window);
      return true;
    case kHdmiPlugged:
      OnHdmiPlugged();
      return true;
    case kHdmiUnplugged:
      OnHdmiUnplugged();
      return true;
    default:
      return false;
  }
}

}  // namespace agent
