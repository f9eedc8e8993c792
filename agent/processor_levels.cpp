#include "processor_levels.h"

#include "agent_state.h"
#include "config_file.h"
#include "mode_table.h"

namespace agent {
namespace {

constexpr int kPstcQuery = 0;
constexpr int kMaxLevelCount = 0xFF;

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
  WriteLevelKeys(section, false, StoredLevelCount(false));
  WriteLevelKeys(section, true, StoredLevelCount(true));
}

LevelCounts LevelCountsFromQuery(int answer) {
  return {answer & kMaxLevelCount, (answer >> 8) & kMaxLevelCount};
}

int StoredLevelCount(bool ac) {
  using namespace kd::config;
  const int count = ReadInt(kGeneralSection, ac ? kKeyAcCpuCount : kKeyDcCpuCount, 0);
  return count >= 0 && count <= kMaxLevelCount ? count : 0;
}

bool IsSendableLevel(int level, int count) {
  return level >= 1 && level <= (count > 0 ? count : kMaxLevelCount);
}

void RefreshProcessorLevelCounts() {
  AgentState& a = Agent();
  if (!a.pstcSupported) return;
  int result = 0;
  if (!a.firmware.Call(kMethodProcessorLimit, kPstcQuery, &result)) result = 0;
  const LevelCounts counts = LevelCountsFromQuery(result);
  using namespace kd::config;
  if (ReadInt(kGeneralSection, kKeyDcCpuCount, 0) == counts.battery &&
      ReadInt(kGeneralSection, kKeyAcCpuCount, 0) == counts.mains) {
    return;
  }
  WriteInt(kGeneralSection, kKeyDcCpuCount, counts.battery);
  WriteInt(kGeneralSection, kKeyAcCpuCount, counts.mains);
  for (int mode = kd::modes::kModeHighPerformance; mode <= kd::modes::kModeBatterySaving; ++mode) {
    RegenerateLevelKeys(mode);
  }
}

}  // namespace agent
