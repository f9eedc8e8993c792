// Where a slider's thumb sits for a value and which value a pixel means,
// along the slider's length (width when horizontal, height when vertical).
#pragma once

namespace quillon {

struct SliderAxis {
  int length = 0;       // the control's width or height
  int marginLow = 0;    // left or top margin
  int marginHigh = 0;   // right or bottom margin
  int thumbLength = 0;  // the thumb's width or height
  int minimum = 0;
  int maximum = 100;
};

// Pixel of the thumb's centre for value.
int PixelOfValue(const SliderAxis& axis, int value);
// Value at pixel (not clamped).
int ValueOfPixel(const SliderAxis& axis, int pixel);
int ClampToRange(int value, int minimum, int maximum);

// What a key does to the position: the new position, or false for a key
// the slider does not use.
bool SliderKeyPosition(unsigned key, int position, int minimum, int maximum, int pageSize, int* result);

}  // namespace quillon
