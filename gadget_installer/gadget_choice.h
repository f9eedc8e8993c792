// Which gadget suits the notebook, from what the firmware's generic-function
// service reports: the power-saving gadget when the firmware has a downclock
// type, else the overclock gadget when it can overclock.
#pragma once

#include <windows.h>

namespace fennick {

inline constexpr wchar_t kQuoviGadget[] = L"Q5N.Quovi.Gadget";
inline constexpr wchar_t kZenthraGadget[] = L"Q5N.Zenthra.Gadget";

// The rules on the reply bytes, apart from the service.
bool IsQuoviDcType(BYTE dcType);
bool IsZenthraOcType(BYTE ocType);
// The capability rule when the types cannot be read: the second overclock
// step decides when the firmware has it, else the first.
bool ZenthraFromCapabilities(BYTE capabilities, BYTE staticBits);

// The gadget folder's name, or null when neither gadget suits. Each check
// opens and closes its own connection to the service.
const wchar_t* ChooseGadget();

}  // namespace fennick
