// A program that ends through the agent's fatal-error routine with the
// error code given on its command line.
#include <windows.h>

#include <cwchar>

#include "fatal_error.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  ::SetLastError(static_cast<DWORD>(std::wcstoul(arguments, nullptr, 10)));
  kd::FatalError(L"CloseHandle(hMutex)");
}
