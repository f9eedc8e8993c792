/*
 * Checks ApplyPictureRule, which updates the four mode buttons' picture sets and the auto flag
 * after a step value is chosen for a mode. It also checks that PicturesOf maps a mode and set to
 * the right bitmaps. Button index i belongs to mode i + 1, and the step value 9 selects every auto
 * set.
 */
#include <gtest/gtest.h>

#include "mode_pictures.h"
#include "skin_ids.h"

namespace {

using quillon::ModePictures;
using quillon::PictureSet;
// Single-letter aliases keep each table row on one line.
constexpr PictureSet N = PictureSet::kNormal;
constexpr PictureSet S = PictureSet::kStep;
constexpr PictureSet A = PictureSet::kAuto;

struct RuleCase {
  const char* name;
  ModePictures before;
  int mode;
  int value;
  bool listAvailable;
  PictureSet after[4];
  bool autoAfter;
};

// The before state lists the four sets, the auto flag and a third flag. Value 0 or a list that is
// not offered leaves the mode's button normal. The third flag keeps a step picture only on button
// 1, and only when mode 1 is the mode being set.
const RuleCase kRuleCases[] = {
    {"auto shows every auto set", {}, 3, 9, true, {A, A, A, A}, true},
    {"a step of an available list", {}, 3, 2, true, {N, N, S, N}, false},
    {"a step of a list not offered", {}, 3, 2, false, {N, N, N, N}, false},
    {"off", {{N, N, S, N}, false, false}, 3, 0, true, {N, N, N, N}, false},
    {"leaving auto gives the others their normal sets", {{A, A, A, A}, true, false}, 2, 1, true, {N, S, N, N}, false},
    {"the turbo flag keeps mode 1's turbo picture", {{N, N, N, N}, false, true}, 1, 0, true, {S, N, N, N}, false},
    {"the turbo flag is mode 1's alone", {{N, N, N, N}, false, true}, 2, 0, true, {N, N, N, N}, false},
    {"other buttons keep their step sets", {{S, N, N, N}, false, false}, 4, 1, true, {S, N, N, S}, false},
};

TEST(ModePictures, RuleByModeAndStepValue) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.name);
    ModePictures pictures = c.before;
    quillon::ApplyPictureRule(pictures, c.mode, c.value, c.listAvailable);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pictures.buttons[i], c.after[i]) << "button " << i + 1;
    EXPECT_EQ(pictures.autoPictures, c.autoAfter);
  }
}

TEST(ModePictures, SetsCarryTheirBitmaps) {
  EXPECT_EQ(quillon::PicturesOf(1, S).normal, static_cast<UINT>(IDB_MODE1_STEP_NORMAL));
  EXPECT_EQ(quillon::PicturesOf(4, A).selected, static_cast<UINT>(IDB_MODE4_AUTO_SELECTED));
  EXPECT_EQ(quillon::PicturesOf(2, N).hover, static_cast<UINT>(IDB_MODE2_HOVER));
}

}  // namespace
