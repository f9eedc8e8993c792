// "-uninstall": the gadget taken out of the user's and the default
// profile's Sidebar settings, its server unregistered, its folder deleted,
// and a Sidebar that was running started again.
#pragma once

namespace fennick {

void Uninstall();

}  // namespace fennick
