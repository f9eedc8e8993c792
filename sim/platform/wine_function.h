// Wine's own function behind a seam, for a seam that adds to it rather than
// replacing it: looked up by name, so it is never the seam itself.
#pragma once

#include <windows.h>

namespace sim::seam {

template <typename Fn>
Fn WineFunction(const wchar_t* module, const char* name) {
  HMODULE handle = ::GetModuleHandleW(module);
  if (handle == nullptr) handle = ::LoadLibraryW(module);
  return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(handle, name))) : nullptr;
}

}  // namespace sim::seam
