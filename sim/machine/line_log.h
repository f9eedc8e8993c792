// An append-only text file that every process of the simulation writes
// lines to and tests read back: one UTF-8 line per record, starting with
// the time, the writer's process id and process file name, tab-separated.
// The event journal and the debug journal are both kept this way.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

class LineLog {
 public:
  // A position in the file: lines appended after it can be read.
  using Mark = unsigned long long;

  // A parsed line's common head and the rest of it, still escaped.
  struct Record {
    std::wstring time;
    DWORD pid = 0;
    std::wstring process;
    std::wstring rest;
  };

  constexpr LineLog(const wchar_t* path, const wchar_t* mutexName) : m_path(path), m_mutexName(mutexName) {}

  // Appends "<time>\t<pid>\t<process>\t<rest>" as one line; rest must
  // already be escaped (no tabs or line breaks inside its fields).
  void Append(const std::wstring& rest) const;
  Mark CurrentMark() const;
  // The whole lines after mark; malformed lines are skipped.
  std::vector<Record> ReadSince(Mark mark) const;
  void Clear() const;

  // Splits one line (without its line break) into head and rest.
  static bool Parse(const std::wstring& line, Record* record);

 private:
  const wchar_t* m_path;
  const wchar_t* m_mutexName;
};

// Escapes tabs, line breaks and '%' (and blanks when asked) as %09, %0A,
// %0D, %25 and %20, so a value always stays inside its field.
std::wstring EscapeField(const std::wstring& value, bool escapeBlanks);
std::wstring UnescapeField(const std::wstring& value);

}  // namespace sim
