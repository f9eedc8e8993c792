#include "command_line.h"

#include <gtest/gtest.h>

namespace {

using agent::StartAction;

TEST(CommandLine, OnlyAnExactWholeMatchCounts) {
  struct Case {
    const wchar_t* args;
    StartAction action;
  };
  const Case cases[] = {
      {L"-ui", StartAction::kOpenSettings},
      {L"-ul", StartAction::kRemove},
      {L"-lid", StartAction::kNormal},
      {L"", StartAction::kNormal},
      {nullptr, StartAction::kNormal},
      {L"-ui ", StartAction::kNormal},
      {L"-ui x", StartAction::kNormal},
      {L"-uix", StartAction::kNormal},
      {L"-u", StartAction::kNormal},
      {L" -ui", StartAction::kNormal},
      {L"-UI", StartAction::kNormal},
      {L"-ul -ui", StartAction::kNormal},
      {L"/ui", StartAction::kNormal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(agent::ParseCommandLine(c.args), c.action) << (c.args ? c.args : L"<null>");
  }
}

}  // namespace
