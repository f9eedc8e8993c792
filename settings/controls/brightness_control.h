// CBrightnessControl: the panel's brightness through the monitor driver's
// WMI classes in "root\\wmi". The monitor offers a list of levels (percent,
// ascending); callers work in level indexes.
#pragma once

#include <vector>

class CBrightnessControl {
 public:
  // Reads the levels once.
  CBrightnessControl();
  CBrightnessControl(const CBrightnessControl&) = delete;
  CBrightnessControl& operator=(const CBrightnessControl&) = delete;

  // Index of the level nearest the present brightness; -1 when it cannot
  // be read.
  int GetCurrentLevelIndex() const;
  // 1 when the monitor took the level's brightness, else 0.
  int SetLevel(int index) const;
  // Index of the level nearest percent (a tie goes to the lower level);
  // -1 for a percent outside 0..100 or no levels.
  int NearestLevel(int percent) const { return NearestLevel(m_levels, percent); }
  static int NearestLevel(const std::vector<unsigned long>& levels, int percent);

  const std::vector<unsigned long>& levels() const { return m_levels; }

 private:
  std::vector<unsigned long> m_levels;
};
