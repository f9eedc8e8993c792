#include "mode_notice.h"

#include <windows.h>

#include <optional>

#include "command_protocol.h"
#include "config_file.h"
#include "debug_log.h"
#include "decimal_text.h"
#include "mode_state.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_source.h"
#include "registry_values.h"

namespace agent {
namespace {

constexpr int kNoticeChild = kd::protocol::kCmdOsdModeNotice;

struct NoticeCodes {
  int boost;  // 0: the mode has no boost notice
  int automatic;
  int stepped;
  int plain;
};
constexpr NoticeCodes kCodes[] = {
    {33, 22, 9, 2},  // mode 1
    {0, 25, 12, 3},  // mode 2
    {0, 23, 10, 5},  // mode 3
    {0, 24, 11, 8},  // mode 4
};

bool NewNoticesAvailable() {
  std::optional<std::wstring> version = kd::reg::ReadString(kd::reg::kRarove2Version, kd::reg::kRarove2MaxBytes);
  return version && IsNewNoticeVersion(*version);
}

// The mode's own stored step for the present power source is 1 or 2.
bool HasSteppedClock(int mode) {
  const wchar_t* section = kd::modes::SectionName(mode);
  if (section == nullptr) return false;
  using namespace kd::config;
  const bool ac = OnMains();
  const wchar_t* key = mode == kd::modes::kModeHighPerformance ? (ac ? kKeyAcOverclock : kKeyDcOverclock)
                                                               : (ac ? kKeyAcDownclock : kKeyDcDownclock);
  const int step = ReadInt(section, key, 0);
  return step == 1 || step == 2;
}

HWND FindNoticeWindow() {
  HWND window = ::FindWindowW(kd::names::kOsdWindowClass, kd::names::kOsdWindowTitle);
  return window ? window : ::FindWindowW(kd::names::kOldOsdWindowClass, kd::names::kOldOsdWindowTitle);
}

}  // namespace

bool IsNewNoticeVersion(const std::wstring& version) {
  // Three decimal numbers; a part beyond the range of int is no number
  // (scanning it would give an undefined, possibly "newer", value).
  std::optional<int> parts[3];
  size_t begin = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t dot = i < 2 ? version.find(L'.', begin) : version.size();
    if (dot == std::wstring::npos) return false;
    parts[i] = kd::ParseDecimal(version.substr(begin, dot - begin));
    if (!parts[i]) return false;
    begin = dot + 1;
  }
  return *parts[0] > 6 && *parts[1] >= 0 && *parts[2] > 0;
}

int ModeNoticeCode(int mode, bool boostActive, bool automatic, bool stepped) {
  if (!kd::modes::IsSuiteMode(mode)) return 0;
  const NoticeCodes& codes = kCodes[mode - 1];
  if (boostActive && codes.boost != 0) return codes.boost;
  if (automatic) return codes.automatic;
  if (stepped) return codes.stepped;
  return codes.plain;
}

void ShowModeNotice(int mode) {
  const bool newNotices = NewNoticesAvailable();
  const bool automatic =
      newNotices && kd::config::ReadInt(kd::config::kGeneralSection, kd::config::kKeyAutoClock, 0) != 0;
  const bool stepped = newNotices && HasSteppedClock(mode);
  const int code = ModeNoticeCode(mode, Modes().boostFlag, automatic, stepped);
  if (code == 0) return;
  kd::kAgentLog(L"OSD", code);
  if (PostNoticeCode(code)) kd::kAgentLog(L"show OSD");
}

bool PostNoticeCode(int code) {
  HWND notice = FindNoticeWindow();
  if (notice == nullptr) return false;
  ::PostMessageW(notice, WM_COMMAND, kd::protocol::OsdModeNoticeParam(static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(::GetDlgItem(notice, kNoticeChild)));
  return true;
}

void PostStepNotice(kd::protocol::StepNoticeState state) {
  if (HWND notice = FindNoticeWindow()) ::PostMessageW(notice, WM_COMMAND, kd::protocol::OsdStepNoticeParam(state), 0);
}

}  // namespace agent
