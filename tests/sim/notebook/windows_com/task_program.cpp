// A program for scheduled tasks to start: journals that it ran and with
// which arguments; "hold <event>" keeps it running until the named event
// is set (at most a minute).
#include <windows.h>

#include <string>

#include "journal.h"
#include "unique_handle.h"

int wmain(int argc, wchar_t** argv) {
  std::wstring arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  sim::journal::Append(L"task-program", L"ran", sim::journal::Details().Add(L"arguments", arguments));
  if (argc >= 3 && std::wstring(argv[1]) == L"hold") {
    kd::UniqueHandle event(::OpenEventW(SYNCHRONIZE, FALSE, argv[2]));
    if (event) ::WaitForSingleObject(event.get(), 60000);
  }
  return 0;
}
