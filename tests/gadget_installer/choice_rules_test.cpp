// The installer's fixed rules apart from the machine: which firmware
// answers pick which gadget, and the Program Files rewrite.
#include <gtest/gtest.h>

#include "gadget_choice.h"
#include "install_paths.h"

namespace fennick {
namespace {

TEST(ChoiceRules, CapabilityRuleWhenTheTypesCannotBeRead) {
  struct Case {
    BYTE capabilities, staticBits;
    bool zenthra;
  } cases[] = {
      {0x04, 0x04, true},   // step 1 only, static
      {0x04, 0x00, false},  // step 1 only, not static
      {0x0C, 0x08, true},   // step 2 decides when present
      {0x0C, 0x04, false},  // ...even when step 1 is static
      {0x30, 0x0C, false},  // downclock steps only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZenthraFromCapabilities(c.capabilities, c.staticBits), c.zenthra)
        << "caps " << int(c.capabilities) << " static " << int(c.staticBits);
  }
}

TEST(ChoiceRules, ProgramFilesRewrite) {
  struct Case {
    const wchar_t* path;
    const wchar_t* rewritten;
  } cases[] = {
      {L"C:\\Program Files (x86)\\Windows Sidebar", L"C:\\Program Files\\Windows Sidebar"},
      {L"c:\\PROGRAM FILES (X86)\\a\\b", L"c:\\Program Files\\a\\b"},
      {L"C:\\Program Files\\Windows Sidebar", L"C:\\Program Files\\Windows Sidebar"},
      {L"D:\\Apps\\Program Files (x86)", L"D:\\Apps\\Program Files"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteProgramFiles(c.path), c.rewritten) << c.path;
}

}  // namespace
}  // namespace fennick
