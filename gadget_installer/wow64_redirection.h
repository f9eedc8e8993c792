// File-system redirection of a 32-bit process on 64-bit Windows, switched
// off for the object's lifetime so the installer reaches the real Program
// Files and system folders. Nothing happens for a native 64-bit process.
#pragma once

#include <windows.h>

namespace fennick {

class Wow64RedirectionOff {
 public:
  Wow64RedirectionOff();
  ~Wow64RedirectionOff();
  Wow64RedirectionOff(const Wow64RedirectionOff&) = delete;
  Wow64RedirectionOff& operator=(const Wow64RedirectionOff&) = delete;

 private:
  using EnableFn = BOOLEAN(WINAPI*)(BOOLEAN);
  EnableFn m_enable = nullptr;
};

}  // namespace fennick
