// Diagnostic lines to the debugger output, one line per event, each unit
// with its own prefix. Most units write only when the HKLM value
// "ShowDMsg" is non-zero; a few always write.
#pragma once

namespace kd {

// A number argument of kNoNumber selects the format without the number.
inline constexpr int kNoNumber = -1;

// "ShowDMsg" as the registry holds it now.
bool ReadShowDMsg();
// "ShowDMsg" read once per process, on first use.
bool IsDebugOutputEnabled();

class DebugLog {
 public:
  enum class Gate { kShowDMsg, kAlways };

  constexpr DebugLog(const wchar_t* textFormat, const wchar_t* numberFormat, Gate gate = Gate::kShowDMsg)
      : m_textFormat(textFormat), m_numberFormat(numberFormat), m_gate(gate) {}

  // Writes the line when the gate allows it.
  void operator()(const wchar_t* text, int number = kNoNumber) const;

  // Formats the line as it would be written (no gate, no output).
  void Format(wchar_t* buffer, int chars, const wchar_t* text, int number) const;

 private:
  const wchar_t* m_textFormat;
  const wchar_t* m_numberFormat;
  Gate m_gate;
};

inline constexpr DebugLog kAgentLog{L"Cellwarden: %s", L"Cellwarden: %s, %i"};
inline constexpr DebugLog kSuspendStateLog{L"SuspendState: %s", L"SuspendState: %s, %x"};
inline constexpr DebugLog kSettingsLog{L"QuillonDlg: %s", L"QuillonDlg: %s: %i"};
inline constexpr DebugLog kVantorLog{L"vantor DLL: %s", L"vantor DLL: %s %i"};
inline constexpr DebugLog kGenFuncLog{L"CKGenFunc: %s", L"CKGenFunc: %s: %x", DebugLog::Gate::kAlways};
inline constexpr DebugLog kVgaNvLog{L"CVGAOC NV: %s", L"CVGAOC NV: %s, %i", DebugLog::Gate::kAlways};
inline constexpr DebugLog kDelayOverclockLog{L"DelayOverclock: %s", L"DelayOverclock: %s %i",
                                             DebugLog::Gate::kAlways};

// The same, as narrow text through OutputDebugStringA, for units that log
// texts they get as narrow strings (GPU names from the driver library).
class NarrowDebugLog {
 public:
  constexpr NarrowDebugLog(const char* textFormat, const char* numberFormat)
      : m_textFormat(textFormat), m_numberFormat(numberFormat) {}

  // Always written.
  void operator()(const char* text, int number = kNoNumber) const;
  void Format(char* buffer, int chars, const char* text, int number) const;

 private:
  const char* m_textFormat;
  const char* m_numberFormat;
};

inline constexpr NarrowDebugLog kVgaNvNarrowLog{"CVGAOC NV: %s", "CVGAOC NV: %s, %i"};

}  // namespace kd
