// The installer's edits of Sidebar settings files, in-process on files of
// a scratch folder: removal with order-key compaction, and the copy of the
// user's gadget section into a default profile's file.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "default_profile.h"
#include "gadget_removal.h"
#include "install_paths.h"
#include "installer_fixture.h"
#include "settings_edit.h"

namespace fennicktest {
namespace {

constexpr wchar_t kOtherGadget[] = L"C:\\Program Files\\Windows Sidebar\\Gadgets\\Clock.Gadget";

class SettingsEditTest : public ::testing::Test {
 protected:
  std::wstring File(const wchar_t* name) { return m_scratch.path() + L"\\" + name; }
  ScratchFolder m_scratch;
};

TEST_F(SettingsEditTest, RemovalCompactsTheOrderKeysAndKeepsTheOtherGadgets) {
  const std::wstring gadget = fennick::GadgetHashKey();
  const std::wstring file = File(L"Settings.ini");
  WriteSettings(file, {{L"Root", {{L"SettingsVersion", L"00.00.00.01"},
                                  {L"Section0", L"2"},
                                  {L"Section1", L"5"},
                                  {L"Section2", L"7"}}},
                       {L"Section 2", {{L"PrivateSetting_GadgetName", kOtherGadget}}},
                       {L"Section 5", {{L"PrivateSetting_GadgetName", gadget}, {L"PrivateSetting_GadgetSize", L"1"}}},
                       {L"Section 7", {{L"PrivateSetting_GadgetName", kOtherGadget}, {L"Extra", L"x"}}},
                       {L"Hashes", {{gadget, L"ABC"}, {kOtherGadget, L"DEF"}}}});

  fennick::RemoveGadgetFromSettings(file);
  const Settings expected = {{L"Root", {{L"SettingsVersion", L"00.00.00.01"}, {L"Section0", L"2"}, {L"Section1", L"7"}}},
                             {L"Section 2", {{L"PrivateSetting_GadgetName", kOtherGadget}}},
                             {L"Section 7", {{L"PrivateSetting_GadgetName", kOtherGadget}, {L"Extra", L"x"}}},
                             {L"Hashes", {{kOtherGadget, L"DEF"}}}};
  EXPECT_EQ(ReadSettings(file), expected);

  // Run again: nothing left to remove, nothing changes.
  fennick::RemoveGadgetFromSettings(file);
  EXPECT_EQ(ReadSettings(file), expected);
}

TEST_F(SettingsEditTest, RemovalTakesEveryInstanceOfTheGadgetAndLeavesAMissingFileMissing) {
  // The user dropped the gadget twice: the second instance's key moves into
  // the first one's place and goes too.
  const std::wstring file = File(L"Settings.ini");
  WriteSettings(file, {{L"Root", {{L"Section0", L"1"}, {L"Section1", L"2"}, {L"Section2", L"3"}}},
                       {L"Section 1", {{L"PrivateSetting_GadgetName", L"C:\\x\\q5n.gadget"}}},
                       {L"Section 2", {{L"PrivateSetting_GadgetName", L"C:\\x\\Q5N.Gadget"}}},
                       {L"Section 3", {{L"PrivateSetting_GadgetName", kOtherGadget}}}});
  fennick::RemoveGadgetFromSettings(file);
  EXPECT_EQ(ReadSettings(file), (Settings{{L"Root", {{L"Section0", L"3"}}},
                                          {L"Section 3", {{L"PrivateSetting_GadgetName", kOtherGadget}}}}));

  const std::wstring missing = File(L"Missing.ini");
  fennick::RemoveGadgetFromSettings(missing);
  EXPECT_EQ(::GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Files in the folder, by name.
std::vector<std::wstring> FolderFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

TEST_F(SettingsEditTest, AnEditReachesTheFileOnlyWhenCommitted) {
  const std::wstring file = File(L"Settings.ini");
  const Settings before = {{L"Root", {{L"Section0", L"1"}}}, {L"Section 1", {{L"PrivateSetting_GadgetName", kOtherGadget}}}};
  WriteSettings(file, before);
  {
    // Interrupted: the copy was changed, the file was not replaced.
    fennick::SettingsEdit edit(file);
    ASSERT_TRUE(edit.ok());
    ::WritePrivateProfileStringW(L"Root", L"Section0", nullptr, edit.path().c_str());
    EXPECT_EQ(ReadSettings(file), before);
  }
  EXPECT_EQ(ReadSettings(file), before);
  EXPECT_EQ(FolderFiles(m_scratch.path()), std::vector<std::wstring>{L"Settings.ini"});
  {
    fennick::SettingsEdit edit(file);
    ::WritePrivateProfileStringW(L"Root", L"Section0", nullptr, edit.path().c_str());
    EXPECT_TRUE(edit.Commit());
  }
  EXPECT_EQ(ReadSettings(file), (Settings{{L"Section 1", {{L"PrivateSetting_GadgetName", kOtherGadget}}}}));
  EXPECT_EQ(FolderFiles(m_scratch.path()), std::vector<std::wstring>{L"Settings.ini"});
}

class DefaultProfileCopyTest : public SettingsEditTest {
 protected:
  void SetUp() override {
    m_profile = m_scratch.path() + L"\\Default";
    ::SHCreateDirectoryExW(nullptr, (m_profile + L"\\AppData\\Local\\Microsoft").c_str(), nullptr);
    m_gadget = m_scratch.path() + L"\\Shared Gadgets\\Q5N.Gadget";
    m_user = File(L"User.ini");
  }
  std::wstring Target() const { return fennick::DefaultSidebarFolder(m_profile) + L"\\Settings.ini"; }
  void WriteUser(const Settings& root) {
    Settings user = root;
    user[L"Root"][L"Section0"] = L"4";
    user[L"Section 4"] = {{L"PrivateSetting_GadgetName", m_gadget}, {L"PrivateSetting_GadgetSize", L"130,100"}};
    user[L"Hashes"] = {{m_gadget, L"H1"}};
    WriteSettings(m_user, user);
  }
  void Copy() { fennick::CopySettingsToDefaultProfile(m_profile, m_user, m_gadget); }

  std::wstring m_profile, m_gadget, m_user;
};

TEST_F(DefaultProfileCopyTest, AppendsTheSectionAfterTheProfilesOwnGadgets) {
  WriteUser({{L"Root", {{L"SettingsVersion", L"00.00.00.01"}, {L"ShowGalleryPrivacyStatementOnceComplete", L"true"}}}});
  ::SHCreateDirectoryExW(nullptr, fennick::DefaultSidebarFolder(m_profile).c_str(), nullptr);
  WriteSettings(Target(), {{L"Root", {{L"Section0", L"1"}, {L"Section1", L"2"}}},
                           {L"Section 1", {{L"PrivateSetting_GadgetName", kOtherGadget}}},
                           {L"Section 2", {{L"PrivateSetting_GadgetName", kOtherGadget}}}});
  Copy();
  Settings target = ReadSettings(Target());
  EXPECT_EQ(target[L"Root"][L"Section2"], L"4");
  EXPECT_EQ(target[L"Root"][L"SettingsVersion"], L"00.00.00.01");
  EXPECT_EQ(target[L"Root"][L"ShowGalleryPrivacyStatementOnceComplete"], L"true");
  EXPECT_EQ(target[L"Section 4"][L"PrivateSetting_GadgetSize"], L"130,100");
  EXPECT_EQ(target[L"Section 1"][L"PrivateSetting_GadgetName"], kOtherGadget);
  EXPECT_EQ(target[L"Hashes"][m_gadget], L"H1");
  EXPECT_NE(::GetFileAttributesW((fennick::DefaultSidebarFolder(m_profile) + L"\\Gadgets").c_str()),
            INVALID_FILE_ATTRIBUTES);

  // Installed again: one section and one order key, not two.
  Copy();
  const Settings again = ReadSettings(Target());
  EXPECT_EQ(again, target);
}

TEST_F(DefaultProfileCopyTest, MissingRootValuesArriveAsTheSentinel) {
  WriteUser({});
  Copy();
  Settings target = ReadSettings(Target());
  EXPECT_EQ(target[L"Root"][L"SettingsVersion"], L"DefaultErrorValue");
  EXPECT_EQ(target[L"Root"][L"ShowGalleryPrivacyStatementOnceComplete"], L"DefaultErrorValue");
  EXPECT_EQ(target[L"Root"][L"Section0"], L"4");
}

TEST_F(DefaultProfileCopyTest, AnotherGadgetsSectionOfTheSameNumberIsKept) {
  WriteUser({});
  ::SHCreateDirectoryExW(nullptr, fennick::DefaultSidebarFolder(m_profile).c_str(), nullptr);
  WriteSettings(Target(), {{L"Root", {{L"Section0", L"4"}}},
                           {L"Section 4", {{L"PrivateSetting_GadgetName", kOtherGadget}}}});
  Copy();
  Settings target = ReadSettings(Target());
  EXPECT_EQ(target[L"Section 4"][L"PrivateSetting_GadgetName"], kOtherGadget);
  EXPECT_EQ(target[L"Root"][L"Section1"], L"5");
  EXPECT_EQ(target[L"Section 5"][L"PrivateSetting_GadgetName"], m_gadget);
}

TEST_F(DefaultProfileCopyTest, NothingIsWrittenWithoutTheUsersHashOrSection) {
  WriteSettings(m_user, {{L"Root", {{L"Section0", L"4"}}},
                         {L"Section 4", {{L"PrivateSetting_GadgetName", m_gadget}}}});
  Copy();  // no hash
  EXPECT_EQ(::GetFileAttributesW(Target().c_str()), INVALID_FILE_ATTRIBUTES);
  WriteSettings(m_user, {{L"Hashes", {{m_gadget, L"H1"}}}});
  Copy();  // no section
  EXPECT_EQ(::GetFileAttributesW(Target().c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace fennicktest
