// COM pointers are owned through WRL's ComPtr, which the toolchain ships.
#pragma once

#include <wrl/client.h>

namespace kd {
using Microsoft::WRL::ComPtr;
}  // namespace kd
