// Whether the notebook runs on mains power, as the power manager reports it.
#pragma once

namespace vantor {

// False also when the power manager cannot be asked.
bool IsOnMains();

}  // namespace vantor
