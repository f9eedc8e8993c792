#include "processor_levels.h"

#include "agent_state.h"
#include "config_file.h"
#include "mode_table.h"

namespace agent {
namespace {

constexpr int kPstcQuery = 0;

void WriteLevelKeys(const wchar_t* section, bool ac, int count) {
  if (count == 0) return;
  const int levels[] = {count, (count + 1) / 2, 1, 1};
  for (int index = 0; index < 4; ++index) {
    kd::config::WriteInt(section, kd::config::CpuLevelKey(ac, index).c_str(), levels[index]);
  }
}

}  // namespace

void RegenerateLevelKeys(int mode) {
  const wchar_t* section = kd::modes::SectionName(mode);
  if (section == nullptr) return;
  using namespace kd::config;
  WriteLevelKeys(section, false, ReadInt(kGeneralSection, kKeyDcCpuCount, 0));
  WriteLevelKeys(section, true, ReadInt(kGeneralSection, kKeyAcCpuCount, 0));
}

void RefreshProcessorLevelCounts() {
  AgentState& a = Agent();
  if (!a.pstcSupported) return;
  int result = 0;
  if (!a.firmware.Call(kMethodProcessorLimit, kPstcQuery, &result)) result = 0;
  const int battery = result & 0xFF;
  const int mains = result >> 8;
  using namespace kd::config;
  if (ReadInt(kGeneralSection, kKeyDcCpuCount, 0) == battery && ReadInt(kGeneralSection, kKeyAcCpuCount, 0) == mains) {
    return;
  }
  WriteInt(kGeneralSection, kKeyDcCpuCount, battery);
  WriteInt(kGeneralSection, kKeyAcCpuCount, mains);
  for (int mode = kd::modes::kModeHighPerformance; mode <= kd::modes::kModeBatterySaving; ++mode) {
    RegenerateLevelKeys(mode);
  }
}

}  // namespace agent
