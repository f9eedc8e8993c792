/*
 * Switches WOW64 file-system redirection off for the calling thread only when the process runs
 * under WOW64, and back on in the destructor.
 */
#include "wow64_redirection.h"

namespace fennick {

Wow64RedirectionOff::Wow64RedirectionOff() {
  // Looked up by name: the functions are missing on systems without WOW64.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  auto isWow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
  auto enable = reinterpret_cast<EnableFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64EnableWow64FsRedirection")));
  BOOL wow64 = FALSE;
  if (isWow64 == nullptr || enable == nullptr || !isWow64(::GetCurrentProcess(), &wow64) || !wow64) return;
  // m_enable is set only after a successful switch-off, so the destructor switches back on only
  // what this object switched off.
  if (enable(FALSE)) m_enable = enable;
}

Wow64RedirectionOff::~Wow64RedirectionOff() {
  if (m_enable != nullptr) m_enable(TRUE);
}

}  // namespace fennick
