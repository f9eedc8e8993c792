/*
 * Maps each mode button and picture set to its four bitmap ids, and decides which set each button
 * shows after a step value is loaded or saved. ApplyPictureRule keeps its state in the caller's
 * ModePictures across calls. An Auto value turns all four buttons to their Auto sets. The next
 * value that is not Auto rules the one mode's button and puts the others back to normal.
 */
#include "mode_pictures.h"

#include "mode_table.h"
#include "skin_ids.h"

namespace quillon {
namespace {

// Rows are modes 1 to 4 and columns follow the PictureSet order kNormal, kStep, kAuto, so the
// enum's value indexes the column directly.
constexpr ButtonPictures kPictures[4][3] = {
    {{IDB_MODE1_NORMAL, IDB_MODE1_HOVER, IDB_MODE1_PRESSED, IDB_MODE1_SELECTED},
     {IDB_MODE1_STEP_NORMAL, IDB_MODE1_STEP_HOVER, IDB_MODE1_STEP_PRESSED, IDB_MODE1_STEP_SELECTED},
     {IDB_MODE1_AUTO_NORMAL, IDB_MODE1_AUTO_HOVER, IDB_MODE1_AUTO_PRESSED, IDB_MODE1_AUTO_SELECTED}},
    {{IDB_MODE2_NORMAL, IDB_MODE2_HOVER, IDB_MODE2_PRESSED, IDB_MODE2_SELECTED},
     {IDB_MODE2_STEP_NORMAL, IDB_MODE2_STEP_HOVER, IDB_MODE2_STEP_PRESSED, IDB_MODE2_STEP_SELECTED},
     {IDB_MODE2_AUTO_NORMAL, IDB_MODE2_AUTO_HOVER, IDB_MODE2_AUTO_PRESSED, IDB_MODE2_AUTO_SELECTED}},
    {{IDB_MODE3_NORMAL, IDB_MODE3_HOVER, IDB_MODE3_PRESSED, IDB_MODE3_SELECTED},
     {IDB_MODE3_STEP_NORMAL, IDB_MODE3_STEP_HOVER, IDB_MODE3_STEP_PRESSED, IDB_MODE3_STEP_SELECTED},
     {IDB_MODE3_AUTO_NORMAL, IDB_MODE3_AUTO_HOVER, IDB_MODE3_AUTO_PRESSED, IDB_MODE3_AUTO_SELECTED}},
    {{IDB_MODE4_NORMAL, IDB_MODE4_HOVER, IDB_MODE4_PRESSED, IDB_MODE4_SELECTED},
     {IDB_MODE4_STEP_NORMAL, IDB_MODE4_STEP_HOVER, IDB_MODE4_STEP_PRESSED, IDB_MODE4_STEP_SELECTED},
     {IDB_MODE4_AUTO_NORMAL, IDB_MODE4_AUTO_HOVER, IDB_MODE4_AUTO_PRESSED, IDB_MODE4_AUTO_SELECTED}},
};

}  // namespace

ButtonPictures PicturesOf(int mode, PictureSet set) {
  // A mode outside the suite falls back to the high-performance mode's pictures, so the table is
  // never indexed out of range.
  if (!kd::modes::IsSuiteMode(mode)) mode = kd::modes::kModeHighPerformance;
  return kPictures[mode - 1][static_cast<int>(set)];
}

void ApplyPictureRule(ModePictures& pictures, int mode, int stepValue, bool stepListAvailable) {
  if (!kd::modes::IsSuiteMode(mode)) return;
  // Auto on any one mode's list shows Auto on all four buttons, not only on this one.
  if (stepValue == kStepValueAuto) {
    for (PictureSet& set : pictures.buttons) set = PictureSet::kAuto;
    pictures.autoPictures = true;
    return;
  }
  // Example: step value 3 with the list available gives kStep. Value 0 gives kNormal, unless this
  // is the high-performance mode and the agent reported a boost.
  const bool step = (stepValue != 0 && stepListAvailable) ||
                    (mode == kd::modes::kModeHighPerformance && pictures.turboPicture);
  pictures.buttons[mode - 1] = step ? PictureSet::kStep : PictureSet::kNormal;
  // Leaving Auto: the other buttons still show Auto sets, so they go back to normal. Without Auto
  // they keep the set they were last given.
  if (pictures.autoPictures) {
    for (int other = 1; other <= kd::modes::kModeCount; ++other) {
      if (other != mode) pictures.buttons[other - 1] = PictureSet::kNormal;
    }
  }
  pictures.autoPictures = false;
}

}  // namespace quillon
