// The processor performance levels the firmware offers per power source,
// and the per-mode level keys "ACCPU0".."DCCPU3" derived from them.
#pragma once

namespace agent {

// When "PSTC" is supported: asks the firmware for the level counts and,
// when they differ from [Q5N] "DCCPU"/"ACCPU", stores them and regenerates
// the level keys of all four modes.
void RefreshProcessorLevelCounts();

// Level keys of one mode from the stored counts: index 0 = n, 1 = (n + 1) / 2,
// 2 and 3 = 1; nothing for a count of 0.
void RegenerateLevelKeys(int mode);

}  // namespace agent
