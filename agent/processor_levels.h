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

// The counts in a "PSTC" query's answer: one byte each.
struct LevelCounts {
  int battery;  // low byte
  int mains;    // second byte
};
LevelCounts LevelCountsFromQuery(int answer);

// The count stored in [Q5N] "ACCPU" or "DCCPU"; 0 (none known) for a value
// no firmware answer can hold.
int StoredLevelCount(bool ac);

// Whether a mode's level value may go to the firmware as "PSTC": 1 up to
// the count for the power source, or up to the largest count a firmware
// can report while none is known. 0 means nothing is sent; anything else
// is not a level of this firmware.
bool IsSendableLevel(int level, int count);

}  // namespace agent
