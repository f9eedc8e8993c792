// Version, edition and user interface language per machine profile.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "machine_profile.h"

namespace {

TEST(WindowsIdentity, EachProfileAnswersAsItsWindows) {
  struct Case {
    const wchar_t* profile;
    DWORD major, minor, build, servicePack;
    const wchar_t* csd;
    DWORD product;
    WORD suite;
    LANGID language;
  };
  constexpr WORD kHome = VER_SUITE_SINGLEUSERTS | VER_SUITE_PERSONAL;
  const Case cases[] = {
      {L"default", 6, 1, 7601, 1, L"Service Pack 1", PRODUCT_HOME_PREMIUM, kHome, 0x0409},
      {L"vista", 6, 0, 6002, 2, L"Service Pack 2", PRODUCT_HOME_PREMIUM, kHome, 0x0409},
      {L"starter", 6, 1, 7601, 1, L"Service Pack 1", PRODUCT_STARTER, kHome, 0x0409},
      {L"vista-german", 6, 0, 6002, 2, L"Service Pack 2", PRODUCT_HOME_BASIC, kHome, 0x0407},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    EXPECT_EQ(GetVersion(), c.build << 16 | c.minor << 8 | c.major);

    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, c.major);
    EXPECT_EQ(ex.dwMinorVersion, c.minor);
    EXPECT_EQ(ex.dwBuildNumber, c.build);
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(std::wstring(ex.szCSDVersion), c.csd);
    EXPECT_EQ(ex.wServicePackMajor, c.servicePack);
    EXPECT_EQ(ex.wSuiteMask, c.suite);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    OSVERSIONINFOA narrow{};
    narrow.dwOSVersionInfoSize = sizeof(narrow);
    ASSERT_TRUE(GetVersionExA(&narrow));
    EXPECT_EQ(narrow.dwMinorVersion, c.minor);
    EXPECT_EQ(std::wstring(c.csd),
              std::wstring(narrow.szCSDVersion, narrow.szCSDVersion + strlen(narrow.szCSDVersion)));

    DWORD product = 0;
    EXPECT_TRUE(GetProductInfo(c.major, c.minor, c.servicePack, 0, &product));
    EXPECT_EQ(product, c.product);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.language);
  }
}

TEST(WindowsIdentity, TheShortRecordAndAnUnknownSize) {
  ASSERT_TRUE(sim::ResetMachine(L"vista"));
  // The short record is filled without touching what would follow it.
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  ex.wServicePackMajor = 0xBEEF;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
  EXPECT_EQ(ex.dwMinorVersion, 0u);
  EXPECT_EQ(ex.wServicePackMajor, 0xBEEF);

  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v) - 1;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&v));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(v.dwMajorVersion, 0u);
}

TEST(WindowsIdentity, ProductInfoForPreVistaVersionsIsUndefined) {
  ASSERT_TRUE(sim::ResetMachine(L"starter"));
  DWORD product = 0xFFFF;
  EXPECT_FALSE(GetProductInfo(5, 1, 3, 0, &product));
  EXPECT_EQ(product, static_cast<DWORD>(PRODUCT_UNDEFINED));
  EXPECT_FALSE(GetProductInfo(6, 1, 0, 0, nullptr));
}

}  // namespace
