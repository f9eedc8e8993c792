// Resource ids of Cellwarden. Its string ids are the shared ones.
#pragma once

#include "string_ids.h"

#define IDI_AGENT_LARGE 107
#define IDI_AGENT_SMALL 108
