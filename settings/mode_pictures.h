// Which picture set each mode button shows: normal, step active (mode 1:
// turbo) or "Auto", after a step value was loaded or saved.
#pragma once

#include <windows.h>

namespace quillon {

enum class PictureSet { kNormal, kStep, kAuto };

// Bitmap ids of one set, in the order BananaRadio takes them.
struct ButtonPictures {
  UINT normal;
  UINT hover;
  UINT pressed;
  UINT selected;
};

ButtonPictures PicturesOf(int mode, PictureSet set);

// Step value of the step lists that stands for "Auto".
inline constexpr int kStepValueAuto = 9;

struct ModePictures {
  PictureSet buttons[4] = {PictureSet::kNormal, PictureSet::kNormal, PictureSet::kNormal, PictureSet::kNormal};
  bool autoPictures = false;  // all four show their "Auto" sets
  bool turboPicture = false;  // the agent reported a boost
};

// The rule for (mode, step value): stepListAvailable is whether the list of
// that mode is (mode 1: the overclock list, else the downclock list).
// Modes outside 1 to 4 leave the pictures as they are.
void ApplyPictureRule(ModePictures& pictures, int mode, int stepValue, bool stepListAvailable);

}  // namespace quillon
