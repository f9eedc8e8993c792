// The event journal: one line per request and effect, appended by every
// process of the simulation, read by tests, notebook.exe and people.
//
// File: C:\VirtualNotebook\journal.log in the prefix, UTF-8, one event per
// line, fields separated by tabs:
//
//   <time yyyy-mm-ddThh:mm:ss.mmm>  <pid>  <process file name>  <component>  <event>  <details>
//
// details is a list of key=value pairs separated by blanks; values have
// their tabs, line breaks, blanks and '%' written as %09, %0A, %0D, %20 and
// %25 so a line always splits the same way.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace sim::journal {

inline constexpr wchar_t kJournalPath[] = L"C:\\VirtualNotebook\\journal.log";

// Builds the details field.
class Details {
 public:
  Details& Add(const wchar_t* key, const std::wstring& value);
  Details& Add(const wchar_t* key, const wchar_t* value);
  Details& Add(const wchar_t* key, long long value);
  Details& AddHex(const wchar_t* key, unsigned long long value);
  const std::wstring& str() const { return m_text; }

 private:
  std::wstring m_text;
};

struct Entry {
  std::wstring time;
  DWORD pid = 0;
  std::wstring process;
  std::wstring component;
  std::wstring event;
  std::wstring details;

  // The decoded value of a details key; empty when absent.
  std::wstring Get(const wchar_t* key) const;
  bool Has(const wchar_t* key) const;
};

void Append(const wchar_t* component, const wchar_t* event, const Details& details = Details());

// A position in the journal: what was appended after it can be read.
using Mark = unsigned long long;
Mark CurrentMark();

std::vector<Entry> ReadAll();
std::vector<Entry> ReadSince(Mark mark);

// Waits until an entry after mark satisfies the predicate, or the time-out
// passes; polls the file. True and the entry when found.
bool WaitFor(Mark mark, const std::function<bool(const Entry&)>& predicate, DWORD timeoutMs,
             Entry* found = nullptr);

// Empties the journal (a machine reset does this).
void Clear();

// Parses one line; false for a malformed line.
bool ParseLine(const std::wstring& line, Entry* entry);

}  // namespace sim::journal
