#include "debug_log.h"

#include <windows.h>
#include <shlwapi.h>

#include "registry_values.h"

namespace kd {

bool ReadShowDMsg() {
  auto value = reg::ReadDword(reg::kShowDMsg);
  return value && *value != 0;
}

bool IsDebugOutputEnabled() {
  static const bool enabled = ReadShowDMsg();
  return enabled;
}

void DebugLog::Format(wchar_t* buffer, int chars, const wchar_t* text, int number) const {
  if (chars <= 0) return;
  // Windows' own formatter: %s is always a wide string here, whatever the
  // C runtime's printf family would make of it; long texts are cut.
  if (number == kNoNumber) {
    ::wnsprintfW(buffer, chars, m_textFormat, text ? text : L"");
  } else {
    ::wnsprintfW(buffer, chars, m_numberFormat, text ? text : L"", number);
  }
}

void DebugLog::operator()(const wchar_t* text, int number) const {
  if (m_gate == Gate::kShowDMsg && !IsDebugOutputEnabled()) return;
  wchar_t line[1024];
  Format(line, 1024, text, number);
  ::OutputDebugStringW(line);
}

void NarrowDebugLog::Format(char* buffer, int chars, const char* text, int number) const {
  if (chars <= 0) return;
  if (number == kNoNumber) {
    ::wnsprintfA(buffer, chars, m_textFormat, text ? text : "");
  } else {
    ::wnsprintfA(buffer, chars, m_numberFormat, text ? text : "", number);
  }
}

void NarrowDebugLog::operator()(const char* text, int number) const {
  char line[1024];
  Format(line, 1024, text, number);
  ::OutputDebugStringA(line);
}

}  // namespace kd
