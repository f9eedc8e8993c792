// The custom-setting features linked into the test and driven as the
// agent's window procedure drives them, each case on a newly reset
// notebook, observed through the journal and the machine's state.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"

namespace featuretest {

using sim::journal::Entry;
using sim::journal::Mark;

// Bound for every wait on an effect; never a measure of how long it takes.
inline constexpr DWORD kGenerous = 30000;

// Waits until count entries after mark satisfy the predicate; all that do
// by then (possibly fewer when the time-out passed).
std::vector<Entry> WaitForEntries(Mark mark, const std::function<bool(const Entry&)>& predicate, size_t count,
                                  DWORD timeoutMs = kGenerous);
std::vector<Entry> EntriesSince(Mark mark, const std::function<bool(const Entry&)>& predicate);

// The task scheduler's journal lines of one task ("register", "start",
// "delete").
std::function<bool(const Entry&)> TaskEvent(const wchar_t* event, const std::wstring& task);

class FeatureTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the machine a new one of the profile; the journal starts empty.
  void ResetTo(const wchar_t* profile);

  // A window of this thread to receive the settings' notifications; the
  // tests call the features themselves, so nothing is dispatched.
  HWND m_window = nullptr;
};

}  // namespace featuretest
