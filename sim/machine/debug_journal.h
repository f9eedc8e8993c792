// The debug journal: every line a process of the simulation writes with
// OutputDebugStringW/A, so tests and the notebook console can read what a
// debugger attached to the notebook would have shown. The lines still reach
// Wine's debug channel as well.
//
// File: C:\VirtualNotebook\debug.log in the prefix, UTF-8, one line per
// call, fields separated by tabs:
//
//   <time yyyy-mm-ddThh:mm:ss.mmm>  <pid>  <process file name>  <text>
//
// The text keeps everything the caller passed (a trailing line break
// included); tabs, line breaks and '%' are written as %09, %0A, %0D and %25
// so a call is always one line. A machine reset empties the file.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace sim::debug_journal {

inline constexpr wchar_t kDebugJournalPath[] = L"C:\\VirtualNotebook\\debug.log";

struct Line {
  std::wstring time;
  DWORD pid = 0;
  std::wstring process;
  std::wstring text;
};

void Append(const std::wstring& text);

// A position in the file: what was appended after it can be read.
using Mark = unsigned long long;
Mark CurrentMark();

std::vector<Line> ReadAll();
std::vector<Line> ReadSince(Mark mark);

// Waits until a line after mark satisfies the predicate, or the time-out
// passes; polls the file. True and the line when found.
bool WaitFor(Mark mark, const std::function<bool(const Line&)>& predicate, DWORD timeoutMs, Line* found = nullptr);

void Clear();

}  // namespace sim::debug_journal
