#include "outside_support.h"

#include <cstdio>

#include "process_helpers.h"
#include "unique_handle.h"

namespace outside {

namespace {
constexpr DWORD kRunTimeoutMs = 60000;
constexpr DWORD kJournalTimeoutMs = 15000;

void PumpPending() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
}  // namespace

std::wstring BuildPath(const std::wstring& relative) { return testsupport::BuildDirectory() + L"\\" + relative; }

Run RunPumping(const std::wstring& program, const std::wstring& arguments) {
  Run run;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  kd::UniqueHandle read, write;
  if (!::CreatePipe(read.put(), write.put(), &inherit, 1 << 16)) return run;
  ::SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write.get();
  si.hStdError = write.get();
  std::wstring command = L"\"" + program + L"\" " + arguments;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    // The reason belongs in the failing test's output.
    std::fprintf(stderr, "CreateProcessW(%ls) failed with error %lu\n", program.c_str(), ::GetLastError());
    return run;
  }
  kd::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  write.reset();
  const ULONGLONG deadline = ::GetTickCount64() + kRunTimeoutMs;
  HANDLE h = process.get();
  while (::GetTickCount64() < deadline) {
    const DWORD wait = ::MsgWaitForMultipleObjects(1, &h, FALSE, 100, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) break;
    PumpPending();
  }
  ::GetExitCodeProcess(process.get(), &run.exitCode);
  DWORD available = 0;
  while (::PeekNamedPipe(read.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD got = 0;
    if (!::ReadFile(read.get(), buffer, sizeof(buffer), &got, nullptr) || got == 0) break;
    run.out.append(buffer, got);
  }
  return run;
}

Run Notebook(const std::wstring& arguments) { return RunPumping(BuildPath(L"sim\\notebook\\notebook.exe"), arguments); }

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

bool WaitForEntry(sim::journal::Mark mark, const wchar_t* component, const wchar_t* event, const wchar_t* key,
                  const wchar_t* value, sim::journal::Entry* found) {
  return sim::journal::WaitFor(
      mark,
      [&](const sim::journal::Entry& e) {
        return e.component == component && e.event == event && (key == nullptr || e.Get(key) == value);
      },
      kJournalTimeoutMs, found);
}

}  // namespace outside
