// notebook.exe as a person uses it: exit codes and what it prints.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "com_ptr.h"
#include "ikgfnex.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

struct ConsoleRun {
  DWORD exitCode = 0xDEAD;
  std::string out;
};

std::wstring NotebookExe() {
  wchar_t path[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  dir.resize(dir.find_last_of(L'\\'));              // build\tests
  dir.resize(dir.find_last_of(L'\\'));              // build
  return dir + L"\\sim\\notebook\\notebook.exe";
}

ConsoleRun Notebook(const std::wstring& arguments) {
  ConsoleRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  kd::UniqueHandle read, write;
  if (!::CreatePipe(read.put(), write.put(), &inherit, 0)) return run;
  ::SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write.get();
  si.hStdError = write.get();
  std::wstring command = L"\"" + NotebookExe() + L"\" " + arguments;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return run;
  kd::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  write.reset();
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(read.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) run.out.append(buffer, got);
  ::WaitForSingleObject(process.get(), 30000);
  ::GetExitCodeProcess(process.get(), &run.exitCode);
  return run;
}

TEST(NotebookConsole, ResetsToEachProfileAndShowsItsState) {
  ConsoleRun profiles = Notebook(L"profiles");
  ASSERT_EQ(profiles.exitCode, 0u);
  for (const sim::Profile& p : sim::Profiles()) {
    SCOPED_TRACE(std::string(p.name, p.name + ::lstrlenW(p.name)));
    std::string name(p.name, p.name + ::lstrlenW(p.name));
    EXPECT_NE(profiles.out.find(name + "\t"), std::string::npos);
    EXPECT_EQ(Notebook(L"reset " + std::wstring(p.name)).exitCode, 0u);
    EXPECT_EQ(sim::CurrentProfileName(), p.name);
    ConsoleRun state = Notebook(L"state");
    EXPECT_EQ(state.exitCode, 0u);
    EXPECT_NE(state.out.find("profile        " + name + "\n"), std::string::npos) << state.out;
  }
}

TEST(NotebookConsole, StateShowsTheFirmware) {
  ASSERT_EQ(Notebook(L"reset dynamic").exitCode, 0u);
  ConsoleRun state = Notebook(L"state");
  EXPECT_NE(state.out.find("board          MK41 RA\n"), std::string::npos) << state.out;
  EXPECT_NE(state.out.find("OC type      4, DC type 3\n"), std::string::npos) << state.out;
  EXPECT_NE(state.out.find("capabilities 0x7c"), std::string::npos) << state.out;
  // A step set through the service shows as pending in another process.
  {
    kd::ComApartment com;
    kd::ComPtr<IKGFNEX> service;
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_KGFNEX, nullptr, kKgfnexClassContext, IID_IKGFNEX,
                                                reinterpret_cast<void**>(service.GetAddressOf())));
    BYTE buffer[kKgfnexBufferSize] = {0x41, 0, 4, 0, 0x00, 0x10, 0, 0, 2};
    DWORD status = 0xDEAD;
    ASSERT_HRESULT_SUCCEEDED(service->GenericFunction(buffer, &status));
    ASSERT_EQ(status, 0u);
  }
  state = Notebook(L"state");
  EXPECT_NE(state.out.find("pending      2 (OC step 1) until S1\n"), std::string::npos) << state.out;

  ASSERT_EQ(Notebook(L"reset no-driver").exitCode, 0u);
  EXPECT_NE(Notebook(L"state").out.find("KRVACPI driver absent\n"), std::string::npos);
}

TEST(NotebookConsole, JournalShowsTheReset) {
  ASSERT_EQ(Notebook(L"reset battery").exitCode, 0u);
  ConsoleRun journal = Notebook(L"journal");
  EXPECT_EQ(journal.exitCode, 0u);
  EXPECT_NE(journal.out.find("machine reset  profile=battery"), std::string::npos) << journal.out;
}

// A notebook sold with a Windows of another language; a plain reset brings
// the profile's own language back.
TEST(NotebookConsole, ResetsToANotebookOfAnotherLanguage) {
  ASSERT_EQ(Notebook(L"reset vista --language 0411").exitCode, 0u);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  EXPECT_NE(Notebook(L"state").out.find("UI language    0x411\n"), std::string::npos);
  ASSERT_EQ(Notebook(L"reset default --language 0x0C04").exitCode, 0u);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0C04);
  ASSERT_EQ(Notebook(L"reset vista-german").exitCode, 0u);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
}

TEST(NotebookConsole, RefusesWhatItDoesNotKnow) {
  ASSERT_TRUE(sim::ResetMachine(L"vista"));
  EXPECT_EQ(Notebook(L"reset no-such-machine").exitCode, 2u);
  EXPECT_EQ(sim::CurrentProfileName(), L"vista");
  EXPECT_EQ(Notebook(L"reset").exitCode, 2u);
  for (const wchar_t* language : {L"", L"zz", L"0", L"10000", L"0407x"}) {
    EXPECT_EQ(Notebook(std::wstring(L"reset default --language ") + language).exitCode, 2u);
  }
  EXPECT_EQ(sim::CurrentProfileName(), L"vista");
  EXPECT_EQ(Notebook(L"fly").exitCode, 2u);
  EXPECT_EQ(Notebook(L"").exitCode, 2u);
  EXPECT_EQ(Notebook(L"journal --sideways").exitCode, 2u);
}

}  // namespace
