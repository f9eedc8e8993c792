// Starts a dialog program and times it from process start to its first
// painted frame: the window of that title is shown and has nothing left to
// paint. Prints "<name>_ms=<n>" for tools/bench and leaves the program
// running.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kBoundMs = 60000;

bool Painted(HWND window) {
  if (!::IsWindowVisible(window)) return false;
  // The window's thread answers only between messages, after its dialog
  // initialisation; what is left to paint then shows in its update region.
  DWORD_PTR ignored = 0;
  if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, kBoundMs, &ignored)) return false;
  return !::GetUpdateRect(window, nullptr, FALSE);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fwprintf(stderr, L"usage: first_frame_bench <name> <program> <window title>\n");
    return 2;
  }
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  LARGE_INTEGER frequency, start, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    std::fwprintf(stderr, L"cannot start %ls: %lu\n", argv[2], ::GetLastError());
    return 1;
  }
  for (;;) {
    HWND window = ::FindWindowW(nullptr, argv[3]);
    if (window && Painted(window)) break;
    ::QueryPerformanceCounter(&now);
    if ((now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart > kBoundMs) {
      std::fwprintf(stderr, L"%ls showed no painted window within %lu ms\n", argv[2], kBoundMs);
      return 1;
    }
    ::Sleep(1);
  }
  ::QueryPerformanceCounter(&now);
  const long long ms = (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
  std::wprintf(L"%ls_ms=%lld\n", argv[1], ms);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return 0;
}
