// Resource ids of Cellwarden. Its string ids are the shared ones.
#pragma once

#include "string_ids.h"

#define IDI_AGENT_LARGE 107
#define IDI_AGENT_SMALL 108

// Confirmation dialogs (dialog units, "MS Shell Dlg" 8 point).
#define IDD_SWITCHABLE_GRAPHICS_CONFIRM 131
#define IDD_STEP_CONFIRM 132
#define IDC_DONT_SHOW_AGAIN 1007
