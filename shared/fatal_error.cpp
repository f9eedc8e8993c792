#include "fatal_error.h"

#include <windows.h>
#include <shlwapi.h>

namespace kd {

void FatalError(const wchar_t* operation) {
  const DWORD code = ::GetLastError();
  wchar_t system[256] = L"";
  ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, 256, nullptr);
  wchar_t text[256];
  ::wnsprintfW(text, 256, L"%s failed with error %d: %s", operation, static_cast<int>(code), system);
  ::MessageBoxW(nullptr, text, L"Error", MB_OK);
  ::ExitProcess(code);
}

}  // namespace kd
