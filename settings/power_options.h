// The Windows power options, opened from the "Advanced settings" button on
// a thread of its own that waits for them to close.
#pragma once

namespace quillon {

void LaunchPowerOptions();

}  // namespace quillon
