#include "agent_overclock.h"

#include "agent_state.h"
#include "config_file.h"
#include "debug_log.h"
#include "registry_values.h"

namespace agent {

CDelayOverclock& DelayOverclock() {
  // Lives until the process ends; its destructor deletes the overclock
  // object, which un-subclasses the window.
  static CDelayOverclock delayOverclock;
  return delayOverclock;
}

void InitDelayedOverclock() {
  AgentState& a = Agent();
  DelayOverclock().Init(a.window);
  a.ocType = static_cast<int>(DelayOverclock().GetOCType());
  a.dcType = static_cast<int>(DelayOverclock().GetDCType());
}

DWORD BootDelayToMs(std::optional<DWORD> seconds) {
  constexpr unsigned long long kMsPerSecond = 1000;
  // One below kNoDelayAlt, which would mean at once.
  constexpr unsigned long long kLongestDelayMs = CDelayOverclock::kNoDelayAlt - 1;
  if (!seconds) return CDelayOverclock::kNoDelayAlt;
  const unsigned long long ms = *seconds * kMsPerSecond;
  return static_cast<DWORD>(ms < kLongestDelayMs ? ms : kLongestDelayMs);
}

void ReturnToNormalStep() { DelayOverclock().SetOCStep(0, CDelayOverclock::kNoDelay); }

bool IsDynamicOverclock(int ocType) { return ocType >= 1 && ocType <= 4; }

bool IsDynamicDownclock(int dcType) { return dcType == 1 || dcType == 3 || dcType == 4 || dcType == 5; }

void ResetOverclockSetting() {
  const AgentState& a = Agent();
  kd::kAgentLog(L"ResetOverclockSetting");
  if (IsDynamicOverclock(a.ocType) || IsDynamicDownclock(a.dcType)) {
    kd::kAgentLog(L"ResetOverclockSetting dynamic oc, don't reset");
    return;
  }
  if (!kd::reg::ReadDword(kd::reg::kBootDelay)) {
    using namespace kd::config;
    WriteString(L"HIGHPERFORMANCE", kKeyDcOverclock, L"0");
    WriteString(L"HIGHPERFORMANCE", kKeyAcOverclock, L"0");
    for (const wchar_t* section : {L"ENTERTAINMENT", L"QUIETOFFICE", L"BATTERYSAVING"}) {
      WriteString(section, kKeyDcDownclock, L"0");
      WriteString(section, kKeyAcDownclock, L"0");
    }
  }
  kd::kAgentLog(L"ResetOverclockSetting reset oc status");
  DelayOverclock().ResetOverclockStatus();
  if (kd::config::ReadInt(kd::config::kGeneralSection, kd::config::kKeyAutoClock, 0) == 0 &&
      (DelayOverclock().GetOCStep() != 0 || DelayOverclock().GetDCStep() != 0)) {
    DelayOverclock().SetOCStep(0, CDelayOverclock::kNoDelay);
  }
}

}  // namespace agent
