// The caller's window, subclassed for the object's lifetime: the library's
// procedure passes every message on and gives the window its own procedure
// back when it is destroyed.
#pragma once

#include <windows.h>

namespace vantor {

void SubclassCallerWindow(HWND window);
void RestoreCallerWindow(HWND window);

}  // namespace vantor
