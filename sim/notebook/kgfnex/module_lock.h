// Counts the objects and server locks that keep the service DLL loaded.
#pragma once

namespace kgfnex {

void LockModule();
void UnlockModule();
bool ModuleInUse();

}  // namespace kgfnex
