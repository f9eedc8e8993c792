// OutputDebugStringW/A: what the suite writes for a debugger goes to Wine's
// debug channel as before and also to the notebook's debug journal
// (sim/machine/debug_journal.h), which tests and the console read; Wine
// only shows it with WINEDEBUG set and mixes it with its own traces.
#include <windows.h>

#include <string>

#include "debug_journal.h"

namespace {

template <typename Fn>
Fn WineKernel32(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

std::wstring FromAnsi(const char* text) {
  const int len = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (len <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(len), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), len);
  out.resize(static_cast<size_t>(len - 1));
  return out;
}

}  // namespace

extern "C" void WINAPI Sim_OutputDebugStringW(LPCWSTR text) {
  // The debug channel may change the last error; callers do not expect it.
  const DWORD error = ::GetLastError();
  sim::debug_journal::Append(text ? text : L"");
  if (auto wine = WineKernel32<void(WINAPI*)(LPCWSTR)>("OutputDebugStringW")) wine(text);
  ::SetLastError(error);
}

extern "C" void WINAPI Sim_OutputDebugStringA(LPCSTR text) {
  const DWORD error = ::GetLastError();
  sim::debug_journal::Append(text ? FromAnsi(text) : std::wstring());
  if (auto wine = WineKernel32<void(WINAPI*)(LPCSTR)>("OutputDebugStringA")) wine(text);
  ::SetLastError(error);
}
