// Applying a mode to the machine: the firmware's mode, the processor limit,
// the overclock or downclock step, the devices and the mode's power scheme,
// serialised by the named mode-switch lock.
#pragma once

namespace agent {

// Who asks for an application. Only kSchemeAlreadyActive changes what is
// done; the others name the caller in the code.
enum class ApplyCaller : int {
  kDelayedApply = 1,         // after a hot key, boost or HDMI event
  kRemoval = 2,              // "-ul"
  kSettingsProgram = 3,      // command 2338
  kSchemeAlreadyActive = 4,  // power source change or mode detection
  kFirstProvisioning = 5,
  kStartUp = 6,              // start-up with the configuration provisioned
};

// Whether the user asked for this application: an explicit request sets
// the mode's step at once, an implicit one honours the boot delay and sets
// the step only the first time.
enum class StepRequest { kImplicit, kExplicit };

// Applies mode 0 to 4. False when the final scheme activation failed, or
// for a mode outside 0 to 4 (nothing is done then).
bool ApplyMode(int mode, ApplyCaller caller, StepRequest request);

// After resume: the firmware's mode, the processor limit and the step
// again, without the lock and without touching the scheme.
void ReapplyAfterResume(int mode);

// The boost and Quovi states of the dynamic step types, read back from the
// firmware's current steps.
void RefreshStepState();

}  // namespace agent
