// The same program in both flavours: the retail link reaches Wine, the sim
// link the virtual notebook.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <sstream>
#include <string>

#include "helper_process.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

// Runs tests\flavour_probe\<flavour>\flavour_probe.exe and parses its key=value output.
std::map<std::string, std::string> RunProbe(const wchar_t* flavour) {
  std::map<std::string, std::string> values;
  std::wstring path = sim_test::HelperPath();
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"flavour_probe\\" + flavour + L"\\flavour_probe.exe";
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  kd::UniqueHandle readEnd;
  kd::UniqueHandle writeEnd;
  if (!CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0)) return values;
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd.get();
  si.hStdError = writeEnd.get();
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    return values;
  }
  kd::UniqueHandle process(pi.hProcess);
  kd::UniqueHandle thread(pi.hThread);
  writeEnd.reset();
  std::string output;
  char buffer[512];
  DWORD read = 0;
  while (ReadFile(readEnd.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) output.append(buffer, read);
  sim_test::WaitForExit(process.get(), 20000);
  std::istringstream words(output);
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq != std::string::npos) values[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return values;
}

TEST(Flavours, OneProgramSeesWineOrTheNotebookByItsLink) {
  ASSERT_TRUE(sim::ResetMachine(L"vista-german"));
  ASSERT_TRUE(sim::WritePowerSource({false, true, 70}));
  std::map<std::string, std::string> sim = RunProbe(L"sim");
  std::map<std::string, std::string> retail = RunProbe(L"retail");
  ASSERT_FALSE(sim.empty());
  ASSERT_FALSE(retail.empty());

  const std::map<std::string, std::string> notebook = {{"version", "17720006"},
                                                       {"product", "2"},
                                                       {"language", "407"},
                                                       {"adminPolicy", "0"},
                                                       {"s1", "1"},
                                                       {"s3", "1"},
                                                       {"s4", "0"},
                                                       {"battery", "1"},
                                                       {"ac", "0"},
                                                       {"session0Token", "0"}};
  for (const auto& [key, value] : notebook) EXPECT_EQ(sim[key], value) << "sim " << key;
  // Wine knows nothing of the notebook.
  EXPECT_NE(retail["version"], notebook.at("version"));
  EXPECT_NE(retail["adminPolicy"], "0");
  EXPECT_NE(retail["ac"], "0");
}

}  // namespace
