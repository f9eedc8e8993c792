// One program, compiled once and linked twice: the retail build gets
// Wine's power functions, the sim build the simulated notebook, whose state
// it shares with this process.
#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <string>

#include "machine_profile.h"
#include "power_events.h"
#include "power_guids.h"
#include "unique_handle.h"

namespace {

// Runs build/<flavour>/power_probe.exe and returns what it printed.
std::string RunProbe(const wchar_t* flavour) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  path.resize(path.find_last_of(L'\\'));
  path.resize(path.find_last_of(L'\\') + 1);
  std::wstring cmd = L"\"" + path + flavour + L"\\power_probe.exe\"";

  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  kd::UniqueHandle readEnd, writeEnd;
  if (!::CreatePipe(readEnd.put(), writeEnd.put(), &sa, 0)) return "no pipe";
  ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd.get();
  si.hStdError = writeEnd.get();
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    return "cannot start";
  }
  kd::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  writeEnd.reset();
  std::string out;
  char buffer[256];
  DWORD got = 0;
  while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
  ::WaitForSingleObject(process.get(), 30000);
  return out;
}

TEST(PowerFlavoursTest, RetailGetsWineAndSimGetsTheMachine) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kd::power::kSchemeHighPerformance), 0u);
  ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));

  const std::string sim = RunProbe(L"sim");
  EXPECT_NE(sim.find("PowerGetActiveScheme rc=0 scheme=8c5e7fda-e8bf-4a96"), std::string::npos) << sim;
  EXPECT_NE(sim.find("GetSystemPowerStatus ok=1 ac=0 percent=60"), std::string::npos) << sim;

  const std::string retail = RunProbe(L"retail");
  EXPECT_NE(retail.find("PowerGetActiveScheme rc=120 scheme=none"), std::string::npos) << retail;
  EXPECT_NE(retail.find("GetSystemPowerStatus ok=1 ac=1"), std::string::npos) << retail;
}

TEST(PowerFlavoursTest, APrefixNeverResetHasWindowsSchemes) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes"), 0);
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Power\\PowerSettings"), 0);
  const std::string sim = RunProbe(L"sim");
  EXPECT_NE(sim.find("PowerGetActiveScheme rc=0 scheme=381b4222-f694-41f0"), std::string::npos) << sim;
}

}  // namespace
