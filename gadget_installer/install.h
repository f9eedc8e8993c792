// "-install": the gadget that suits the firmware, copied into the Sidebar's
// shared gadgets, its server registered, started for the installing user
// and copied into the default profile for every new account.
#pragma once

namespace fennick {

void Install();

}  // namespace fennick
