// Builds a window region from a picture: every run of pixels that is not the
// transparent colour becomes part of the region, so that a window takes the
// shape of its picture.
#pragma once

#include <windows.h>

#include "gdi_objects.h"

namespace quillon {

// An empty region when the picture cannot be read.
UniqueRegion CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent = kSkinTransparent);

}  // namespace quillon
