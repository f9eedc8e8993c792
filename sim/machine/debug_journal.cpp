#include "debug_journal.h"

#include "line_log.h"

namespace sim::debug_journal {
namespace {

constexpr LineLog kLog{kDebugJournalPath, L"VirtualNotebookDebugJournal"};

std::vector<Line> ReadFrom(Mark offset) {
  std::vector<Line> lines;
  for (const LineLog::Record& record : kLog.ReadSince(offset)) {
    lines.push_back(Line{record.time, record.pid, record.process, UnescapeField(record.rest)});
  }
  return lines;
}

}  // namespace

void Append(const std::wstring& text) { kLog.Append(EscapeField(text, false)); }

Mark CurrentMark() { return kLog.CurrentMark(); }

std::vector<Line> ReadAll() { return ReadFrom(0); }

std::vector<Line> ReadSince(Mark mark) { return ReadFrom(mark); }

bool WaitFor(Mark mark, const std::function<bool(const Line&)>& predicate, DWORD timeoutMs, Line* found) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    for (const Line& line : ReadFrom(mark)) {
      if (predicate(line)) {
        if (found) *found = line;
        return true;
      }
    }
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(20);
  }
}

void Clear() { kLog.Clear(); }

}  // namespace sim::debug_journal
