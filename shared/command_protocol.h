// The WM_COMMAND protocol between the agent, the settings window and the
// on-screen-notice window. Call sites build and read messages only through
// these helpers so the numbers live in one place.
#pragma once

#include <windows.h>

namespace kd::protocol {

// Low words of wParam.
enum CommandId : WORD {
  kCmdModeHotKey = 92,          // to the agent: mode key pressed outside the suite
  kCmdOsdModeNotice = 108,      // to the notice window: mode notice
  kCmdOsdStepNotice = 202,      // to the notice window: Zenthra / Quovi notice
  kCmdBrightnessRefresh = 1201, // to the agent: ask for a brightness refresh
  kCmdApplyMode = 2338,         // to the agent: apply the mode in the high word
  kCmdSettingsNotice = 2339,    // to the settings window: a code in the high word
};

// lParam of kCmdApplyMode that asks for the fan stop instead of a mode.
inline constexpr LPARAM kFanStopParam = 0x10000;

// High words of kCmdSettingsNotice.
enum SettingsNotice : WORD {
  kNoticeModeHotKey = 0,
  kNoticeBrightness = 1,
  kNoticeRefresh = 2,
  kNoticeSwitchMode1 = 3,
  kNoticeSwitchMode2 = 4,
  kNoticeSwitchMode3 = 5,
  kNoticeSwitchMode4 = 6,
  kNoticeBoostRestored = 7,
  kNoticeExternalMode1 = 11,
  kNoticeExternalMode2 = 12,
  kNoticeExternalMode3 = 13,
  kNoticeExternalMode4 = 14,
  kNoticeBoostStateChanged = 30,
};

// Zenthra and Quovi states carried by kCmdOsdStepNotice.
enum StepNoticeState : WORD {
  kStepNoticeZenthraOff = 0,
  kStepNoticeZenthraOn = 1,
  kStepNoticeQuoviOff = 2,
  kStepNoticeQuoviOn = 3,
};

struct Command {
  WORD id;
  WORD code;
};

constexpr WPARAM MakeCommandParam(WORD id, WORD code) {
  return (static_cast<WPARAM>(code) << 16) | id;
}

constexpr Command DecodeCommandParam(WPARAM wParam) {
  return Command{static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>((wParam >> 16) & 0xFFFF)};
}

// Settings window -> agent: apply a mode now.
constexpr WPARAM ApplyModeParam(int mode) { return MakeCommandParam(kCmdApplyMode, static_cast<WORD>(mode)); }

// Code "mode hot key pressed" from outside the suite.
constexpr WPARAM ModeHotKeyParam() { return MakeCommandParam(kCmdModeHotKey, 0); }

// Agent -> settings window: wParam and lParam of a notice.
constexpr WPARAM SettingsNoticeParam(WORD code) { return MakeCommandParam(kCmdSettingsNotice, code); }
inline constexpr LPARAM kSettingsNoticeLParam = kCmdSettingsNotice;

// The settings notice that switches to mode 1 to 4, and the one telling the
// settings window that the scheme changed outside the suite to that mode.
constexpr WORD SwitchModeNotice(int mode) { return static_cast<WORD>(kNoticeSwitchMode1 + mode - 1); }
constexpr WORD ExternalModeNotice(int mode) { return static_cast<WORD>(mode + 10); }

// Agent -> notice window.
constexpr WPARAM OsdModeNoticeParam(WORD code) { return MakeCommandParam(kCmdOsdModeNotice, code); }
constexpr WPARAM OsdStepNoticeParam(StepNoticeState state) { return MakeCommandParam(kCmdOsdStepNotice, state); }

}  // namespace kd::protocol
