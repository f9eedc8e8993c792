/*
 * Maps values to thumb-centre pixels linearly over the length left after the margins and the
 * thumb, and maps pixels back; both directions truncate toward zero. With length 120, margins 5
 * and 5 and thumb 10, the usable length is 100 and the first pixel is 10. Value 50 of 0..100 then
 * sits at pixel 60, which maps back to 50.
 */
#include "slider_geometry.h"

#include <windows.h>

#include <algorithm>

namespace quillon {
namespace {

double UsableLength(const SliderAxis& axis) {
  return static_cast<double>(axis.length) - axis.marginHigh - axis.marginLow - axis.thumbLength;
}

double FirstPixel(const SliderAxis& axis) { return axis.thumbLength / 2.0 + axis.marginLow; }

}  // namespace

int PixelOfValue(const SliderAxis& axis, int value) {
  const double span = static_cast<double>(axis.maximum) - axis.minimum;
  // An empty range has one place, its start.
  if (span <= 0) return static_cast<int>(FirstPixel(axis));
  return static_cast<int>(FirstPixel(axis) + (value - static_cast<double>(axis.minimum)) / span * UsableLength(axis));
}

int ValueOfPixel(const SliderAxis& axis, int pixel) {
  const double usable = UsableLength(axis);
  // A control no longer than its thumb has room for the minimum only.
  if (usable <= 0) return axis.minimum;
  const double span = static_cast<double>(axis.maximum) - axis.minimum;
  return static_cast<int>((pixel - FirstPixel(axis)) / usable * span + axis.minimum);
}

int ClampToRange(int value, int minimum, int maximum) { return std::max(minimum, std::min(value, maximum)); }

bool SliderKeyPosition(unsigned key, int position, int minimum, int maximum, int pageSize, int* result) {
  int next = position;
  switch (key) {
    case VK_PRIOR:
      next = position - pageSize;
      break;
    case VK_NEXT:
      next = position + pageSize;
      break;
    case VK_LEFT:
    case VK_UP:
      next = position - 1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      next = position + 1;
      break;
    case VK_HOME:
      next = minimum;
      break;
    case VK_END:
      // With an inverted range, End and every other key end at the minimum, because ClampToRange
      // returns minimum whenever maximum is below it.
      next = maximum > minimum ? maximum : minimum;
      break;
    default:
      return false;
  }
  *result = ClampToRange(next, minimum, maximum);
  return true;
}

}  // namespace quillon
