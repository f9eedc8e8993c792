/*
 * Checks two agent helpers against case tables and names each failing case by its inputs.
 * IsNewNoticeVersion must accept only three dot-separated numbers that each fit in 32 bits and
 * read newer than 7.0.0. ModeNoticeCode must map modes 1 to 4 and three flags to a code, and any
 * other mode to 0.
 */
#include "mode_notice.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeNotice, NewerCodesNeedANoticeProgramAboveVersionSixWithABuild) {
  struct Case {
    const wchar_t* version;
    bool newer;
  };
  const Case cases[] = {
      {L"7.0.3", true},   {L"10.12.1", true}, {L"7.0.0", false}, {L"6.9.9", false},
      {L"7.0", false},    {L"", false},       {L"seven", false}, {L"7.0.3 beta", false},
      // Numbers beyond 32 bits are no version, whatever they would wrap to.
      {L"4294967303.0.3", false}, {L"7.0.4294967297", false}, {L"99999999999999999999.0.1", false},
      {L"7.-1.3", false},         {L"7..3", false},           {L"7.0.3.", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(agent::IsNewNoticeVersion(c.version), c.newer) << c.version;
  }
}

TEST(ModeNotice, CodeFollowsTheModeThenBoostThenAutomaticThenStepped) {
  struct Case {
    int mode;
    bool boost;
    bool automatic;
    bool stepped;
    int code;
  };
  // In the table, modes 1 to 4 alone give 2, 3, 5 and 8. Boost turns mode 1 into 33 but leaves
  // mode 2 at 3. Automatic beats stepped: mode 1 with both gives 22, not 9.
  const Case cases[] = {
      {1, false, false, false, 2}, {2, false, false, false, 3}, {3, false, false, false, 5},
      {4, false, false, false, 8}, {1, true, true, true, 33},    {1, false, true, true, 22},
      {1, false, false, true, 9},  {2, true, false, false, 3},   {2, false, true, false, 25},
      {3, false, true, false, 23}, {4, false, true, false, 24},  {2, false, false, true, 12},
      {3, false, false, true, 10}, {4, false, false, true, 11},  {0, true, true, true, 0},
      {5, false, false, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(agent::ModeNoticeCode(c.mode, c.boost, c.automatic, c.stepped), c.code)
        << "mode " << c.mode << " boost " << c.boost << " automatic " << c.automatic << " stepped " << c.stepped;
  }
}

}  // namespace
