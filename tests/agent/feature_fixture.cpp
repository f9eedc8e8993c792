#include "feature_fixture.h"

#include "registry_values.h"

namespace featuretest {

std::vector<Entry> EntriesSince(Mark mark, const std::function<bool(const Entry&)>& predicate) {
  std::vector<Entry> found;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (predicate(e)) found.push_back(e);
  }
  return found;
}

std::vector<Entry> WaitForEntries(Mark mark, const std::function<bool(const Entry&)>& predicate, size_t count,
                                  DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    std::vector<Entry> found = EntriesSince(mark, predicate);
    if (found.size() >= count || ::GetTickCount() - start >= timeoutMs) return found;
    ::Sleep(50);
  }
}

std::function<bool(const Entry&)> TaskEvent(const wchar_t* event, const std::wstring& task) {
  return [event, task](const Entry& e) {
    return e.component == L"task-scheduler" && e.event == event && e.Get(L"task") == task;
  };
}

void FeatureTest::SetUp() {
  ResetTo(sim::kDefaultProfile);
  // The features' debug lines are part of what they do.
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  m_window = ::CreateWindowExW(0, L"STATIC", L"agent", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(m_window, nullptr);
}

void FeatureTest::TearDown() {
  if (m_window != nullptr) ::DestroyWindow(m_window);
  kd::reg::DeleteValue(kd::reg::kShowDMsg);
}

void FeatureTest::ResetTo(const wchar_t* profile) { ASSERT_TRUE(sim::ResetMachine(profile)) << profile; }

}  // namespace featuretest
