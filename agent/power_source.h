// Which supply the notebook runs on, as Windows reports it.
#pragma once

namespace agent {

// True on mains (AC line status 1); battery, short-term supply and an
// unknown status count as battery.
bool OnMains();

}  // namespace agent
