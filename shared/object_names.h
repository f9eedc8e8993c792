// Names through which the deliverables find each other: kernel objects,
// windows and registered messages. Kernel object names live in the logon
// session's local namespace.
#pragma once

namespace kd::names {

// Mutexes.
inline constexpr wchar_t kAgentMutex[] = L"Cellwarden";  // also agent string 103
inline constexpr wchar_t kSettingsMutex[] = L"Quillon";
inline constexpr wchar_t kMsgDlgMutex[] = L"VELKQ5N_MsgDlgMutexName";
inline constexpr wchar_t kSuspendMutex[] = L"VELK Q5N Suspend Mutex";
// Held by whichever program reads or writes the configuration file.
inline constexpr wchar_t kConfigFileMutex[] = L"Q5N Configuration File Mutex";

// Events.
inline constexpr wchar_t kModeSwitchEvent[] = L"Q5NCellwardenEvent";
inline constexpr wchar_t kExitEvent[] = L"VELKQ5NExitEvent";
inline constexpr wchar_t kFindingVistaEvent[] = L"FindingVista";
inline constexpr wchar_t kHubrixWakeEvent[] = L"HubrixThreadEvent1";
inline constexpr wchar_t kHubrixEndEvent[] = L"HubrixThreadEvent2";
inline constexpr wchar_t kSleepPolicyEvent[] = L"Q5N_SS_EVENT";

// Waitable timers.
inline constexpr wchar_t kModeDelayTimer[] = L"WaitableTimer";
inline constexpr wchar_t kBalloonDeleteTimer[] = L"WaitableTimerDelete";

// Windows.
inline constexpr wchar_t kAgentWindowClass[] = L"CELLWARDEN";  // agent string 109
inline constexpr wchar_t kAgentWindowTitle[] = L"Cellwarden";  // agent string 103
inline constexpr wchar_t kSettingsWindowClass[] = L"#32770";
inline constexpr wchar_t kSettingsWindowTitle[] = L"Kindlemark Deriri";
inline constexpr wchar_t kOsdWindowClass[] = L"CNewOsd";
inline constexpr wchar_t kOsdWindowTitle[] = L"RAROVE2";
inline constexpr wchar_t kOldOsdWindowClass[] = L"KRVOSD";
inline constexpr wchar_t kOldOsdWindowTitle[] = L"KRVOSD";

// Registered window messages.
inline constexpr wchar_t kHotkeyMessage[] = L"ACPI Notification through KRVHotkey from BIOS";
inline constexpr wchar_t kZenthraSuspendMessage[] = L"VELK Q5N Zenthra suspend message";
inline constexpr wchar_t kSleepPolicyMessage[] = L"VELK Q5N Sleep Policy message";

}  // namespace kd::names
