// Writes keys into one configuration file as fast as it can, as the agent
// and the settings program do when both write at once.
//   ini_writer <file> <section> <key prefix> <count>
#include <windows.h>

#include <cwchar>
#include <string>

#include "config_file.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const std::wstring file = argv[1];
  const int count = _wtoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    const std::wstring key = std::wstring(argv[3]) + std::to_wstring(i);
    kd::config::WriteStringTo(file, argv[2], key.c_str(), std::to_wstring(i * 7).c_str());
  }
  return 0;
}
