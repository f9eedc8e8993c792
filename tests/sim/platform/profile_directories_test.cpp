#include <gtest/gtest.h>
#include <windows.h>
#include <userenv.h>

#include <string>

namespace {

TEST(AllUsersProfileDirectory, IsProgramDataAsOnWindows7) {
  wchar_t dir[MAX_PATH];
  DWORD size = MAX_PATH;
  ASSERT_TRUE(GetAllUsersProfileDirectoryW(dir, &size));
  EXPECT_EQ(std::wstring(dir), L"C:\\ProgramData");
  EXPECT_EQ(size, 15u);
}

TEST(AllUsersProfileDirectory, ShortBufferReportsTheSizeNeeded) {
  DWORD size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetAllUsersProfileDirectoryW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 15u);

  wchar_t small[4] = L"abc";
  size = 4;
  EXPECT_FALSE(GetAllUsersProfileDirectoryW(small, &size));
  EXPECT_EQ(size, 15u);
  EXPECT_STREQ(small, L"abc");

  SetLastError(0);
  EXPECT_FALSE(GetAllUsersProfileDirectoryW(small, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The default profile the notebook's setup gives the prefix (Wine's own
// function is a stub that fails).
TEST(DefaultUserProfileDirectory, IsTheProfileListsDefaultWithTheSameSizeRules) {
  wchar_t dir[MAX_PATH];
  DWORD size = MAX_PATH;
  ASSERT_TRUE(GetDefaultUserProfileDirectoryW(dir, &size));
  EXPECT_EQ(std::wstring(dir), L"C:\\users\\Default");
  EXPECT_EQ(size, 17u);
  size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetDefaultUserProfileDirectoryW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 17u);
}

}  // namespace
