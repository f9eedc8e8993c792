// The dialog in the test's own process, on Quillon.exe's resources: the
// configuration file it settles on at start.
#include <gtest/gtest.h>

#include "config_file.h"
#include "machine_profile.h"
#include "process_helpers.h"
#include "quillon_dlg.h"
#include "unique_handle.h"

namespace {

TEST(QuillonDialog, UsesTheAllUsersFileUnlessItsInitIsZeroOrMissing) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  kd::UniqueHmodule resources(LoadLibraryExW((testsupport::BuildDirectory() + L"\\sim\\Quillon.exe").c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(resources);
  const std::wstring primary = kd::config::PrimaryConfigPath();
  const std::wstring beside = kd::config::ProgramDirectory() + L"\\Q5N.INI";
  const std::wstring folder = primary.substr(0, primary.find_last_of(L'\\'));
  CreateDirectoryW(folder.c_str(), nullptr);

  struct Case {
    const wchar_t* init;  // nullptr: no all-users file
    const std::wstring* expected;
  };
  const Case cases[] = {{L"0", &beside}, {L"1", &primary}, {L"2", &primary}, {nullptr, &beside}};
  for (const Case& c : cases) {
    DeleteFileW(primary.c_str());
    if (c.init) kd::config::WriteStringTo(primary, L"Q5N", L"INIT", c.init);
    CQuillonDlg dialog(resources.get());
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.configPath(), *c.expected) << (c.init ? c.init : L"(no file)");
    dialog.Destroy();
  }
  DeleteFileW(primary.c_str());
}

}  // namespace
