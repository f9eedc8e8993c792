#include "journal.h"

#include <gtest/gtest.h>

#include "machine_profile.h"

namespace {

using sim::journal::Details;
using sim::journal::Entry;

TEST(Journal, EntriesCarryProcessComponentEventAndDetails) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  sim::journal::Mark mark = sim::journal::CurrentMark();
  sim::journal::Append(L"firmware", L"request", Details().Add(L"method", L"SPGS").Add(L"arg", 3).AddHex(L"rc", 0x10));
  std::vector<Entry> entries = sim::journal::ReadSince(mark);
  ASSERT_EQ(entries.size(), 1u);
  const Entry& e = entries[0];
  EXPECT_EQ(e.pid, GetCurrentProcessId());
  EXPECT_EQ(e.process, L"sim_machine_tests.exe");
  EXPECT_EQ(e.component, L"firmware");
  EXPECT_EQ(e.event, L"request");
  EXPECT_EQ(e.Get(L"method"), L"SPGS");
  EXPECT_EQ(e.Get(L"arg"), L"3");
  EXPECT_EQ(e.Get(L"rc"), L"0x10");
  EXPECT_TRUE(e.Has(L"arg"));
  EXPECT_FALSE(e.Has(L"ar"));
  EXPECT_EQ(e.Get(L"missing"), L"");
  EXPECT_EQ(e.time.size(), 23u);
}

TEST(Journal, AwkwardValuesSurviveTheLineFormat) {
  const std::wstring values[] = {L"two words", L"tab\there", L"line\nbreak\r\n", L"100% sure", L"%20 literal",
                                 L"Kindlemark \u2019 \u00e4", L""};
  sim::journal::Mark mark = sim::journal::CurrentMark();
  for (const std::wstring& v : values) sim::journal::Append(L"test", L"value", Details().Add(L"v", v).Add(L"k", 1));
  std::vector<Entry> entries = sim::journal::ReadSince(mark);
  ASSERT_EQ(entries.size(), std::size(values));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].Get(L"v"), values[i]);
    EXPECT_EQ(entries[i].Get(L"k"), L"1");
  }
}

TEST(Journal, MalformedLinesAreRejected) {
  Entry e;
  EXPECT_FALSE(sim::journal::ParseLine(L"", &e));
  EXPECT_FALSE(sim::journal::ParseLine(L"a\tb\tc", &e));
  EXPECT_TRUE(sim::journal::ParseLine(L"t\t12\tp.exe\tc\tev\t", &e));
  EXPECT_EQ(e.pid, 12u);
  EXPECT_EQ(e.details, L"");
}

TEST(Journal, WaitForFindsAnEntryAppendedByAnotherThread) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        Sleep(100);
        sim::journal::Append(L"test", L"late", Details().Add(L"n", 42));
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  Entry found;
  EXPECT_TRUE(sim::journal::WaitFor(mark, [](const Entry& e) { return e.event == L"late"; }, 10000, &found));
  EXPECT_EQ(found.Get(L"n"), L"42");
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_FALSE(sim::journal::WaitFor(sim::journal::CurrentMark(), [](const Entry&) { return true; }, 50));
}

}  // namespace
