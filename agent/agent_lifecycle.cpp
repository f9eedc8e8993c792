#include "agent_lifecycle.h"

#include <objbase.h>

#include "active_scheme.h"
#include "agent_overclock.h"
#include "agent_state.h"
#include "agent_window.h"
#include "command_line.h"
#include "config_file.h"
#include "debug_log.h"
#include "everyone_security.h"
#include "fatal_error.h"
#include "mode_application.h"
#include "mode_state.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_notifications.h"
#include "processor_levels.h"
#include "registered_messages.h"
#include "registry_values.h"
#include "removal.h"
#include "scheme_provisioning.h"
#include "resource.h"
#include "session_launch.h"
#include "settings_launcher.h"
#include "device_control.h"
#include "sleep_policy.h"
#include "switchable_graphics.h"
#include "model_detection.h"
#include "power_settings/custom_settings.h"

namespace agent {
namespace {

constexpr int kNameChars = 100;
constexpr int kPstcQuery = 0;

// Shown when the firmware driver cannot be opened; the driver's own texts,
// not translated.
constexpr wchar_t kNoDriverText[] = L"Can't Open ACPI KRV0100 kernel Mode Driver";
constexpr wchar_t kNoDriverCaption[] = L"Q5N ERROR";
constexpr wchar_t kInstallDriverText[] = L"You have to install KRV0100 driver";
constexpr wchar_t kInstallDriverCaption[] = L"KRV0100 request";

void LoadOwnString(HINSTANCE instance, UINT id, wchar_t (&buffer)[kNameChars + 1]) {
  if (::LoadStringW(instance, id, buffer, kNameChars + 1) <= 0) buffer[0] = L'\0';
}

// "-ui": wake the running agent so it starts the settings program.
void SignalRunningAgent() {
  kd::UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, kd::names::kFindingVistaEvent));
  if (event) ::SetEvent(event.get());
}

// True when this process is the session's only agent.
bool TakeSingleInstance(const wchar_t* mutexName) {
  kd::UniqueHandle existing(::OpenMutexW(SYNCHRONIZE, FALSE, mutexName));
  if (existing) return false;
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, mutexName);
  if (mutex == nullptr) {
    // Without the mutex nothing keeps a second agent out (the name may be
    // taken by an object of another type): this one does not run.
    kd::kAgentLog(L"CreateMutex failed", static_cast<int>(::GetLastError()));
    return false;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another agent created it between the two calls.
    if (!::CloseHandle(mutex)) kd::FatalError(L"CloseHandle(hMutex)");
    return false;
  }
  Agent().instanceMutex.reset(mutex);
  return true;
}

void ReleaseProcessObjects() {
  ReleaseCustomPowerSettings();
  DelayOverclock().Release();
}

void CopyOcByHotKeyToConfig() {
  std::optional<DWORD> value = kd::reg::ReadDword(kd::reg::kOcByHotKey);
  if (!value) return;
  Agent().hotKeyResetsOverclock = *value != 0;
  kd::config::WriteString(kd::config::kGeneralSection, kd::config::kKeyOcByHotKey,
                          Agent().hotKeyResetsOverclock ? L"1" : L"0");
}

// The configuration was provisioned: the mode whose scheme Windows has
// active is applied again. Otherwise the schemes are made now.
void ApplyActiveModeOrProvision() {
  if (kd::config::ReadInt(kd::config::kGeneralSection, kd::config::kKeyInit, 0) != kd::config::kInitProvisioned) {
    ProvisionSchemes();
    return;
  }
  const int mode = ActiveSuiteMode();
  SetCurrentMode(mode);
  if (mode != kd::modes::kModeNone) ApplyMode(mode, ApplyCaller::kStartUp, StepRequest::kImplicit);
}

void FinishInitialisation() {
  AgentState& a = Agent();
  a.comInitialised = SUCCEEDED(::CoInitialize(nullptr));
  DetectModelAndBootScheme();
  a.language.Load(a.directory);
  RegisterPowerNotifications();
  InitDelayedOverclock();
  kd::kAgentLog(L"oc type", a.ocType);
  kd::kAgentLog(L"dc type", a.dcType);
  RefreshStepState();
  ResetOverclockSetting();
  int counts = 0;
  a.pstcSupported = a.firmware.Call(agent::kMethodProcessorLimit, kPstcQuery, &counts);
  RefreshProcessorLevelCounts();
  RestoreLeftoverSleepMemos();
  ::ChangeWindowMessageFilter(kMsgZenthraSuspend, MSGFLT_ADD);
  ::ChangeWindowMessageFilter(kMsgSleepPolicy, MSGFLT_ADD);
  ApplyActiveModeOrProvision();
  CreateCustomPowerSettings();
  SyncSwitchableGraphics();
  StartModeDetectionMonitoring();
  a.language.Free();
}

bool InitInstance(const wchar_t* className, const wchar_t* title) {
  AgentState& a = Agent();
  kd::kAgentLog(L"InitInstance");
  HWND window = AgentWindow::Create(a.instance, className, title);
  if (window == nullptr) return false;

  if (!a.firmware.Open()) {
    ::MessageBoxW(nullptr, kNoDriverText, kNoDriverCaption, MB_OK | MB_ICONWARNING);
    ::MessageBoxW(window, kInstallDriverText, kInstallDriverCaption, MB_OK | MB_ICONWARNING);
    return false;
  }
  a.window = window;
  a.directory = kd::config::ProgramDirectory();
  kd::config::ConfigPath();

  LaunchInUserSession(SelfLaunchCommandLine(a.directory));

  EveryoneSecurity security;
  security.Build();
  a.exitEvent.reset(::CreateEventW(nullptr, TRUE, FALSE, kd::names::kExitEvent));
  a.findingVista.reset(::CreateEventW(security.attributes(), FALSE, FALSE, kd::names::kFindingVistaEvent));
  if (a.findingVista) StartSettingsLauncherThread();

  a.hubrixWake.reset(::CreateEventW(nullptr, TRUE, FALSE, kd::names::kHubrixWakeEvent));
  a.hubrixEnd.reset(::CreateEventW(nullptr, TRUE, FALSE, kd::names::kHubrixEndEvent));
  StartDeviceControlThread();

  CopyOcByHotKeyToConfig();
  FinishInitialisation();
  return true;
}

}  // namespace

int RunAgent(HINSTANCE instance, const wchar_t* arguments) {
  AgentState& a = Agent();
  a.instance = instance;

  kd::kAgentLog(L"wWinMain");
  wchar_t title[kNameChars + 1];
  wchar_t className[kNameChars + 1];
  LoadOwnString(instance, IDS_AGENT_NAME, title);
  LoadOwnString(instance, IDS_AGENT_CLASS, className);

  a.modeSwitchEvent.reset(::CreateEventW(nullptr, TRUE, TRUE, kd::names::kModeSwitchEvent));

  switch (ParseCommandLine(arguments)) {
    case StartAction::kOpenSettings:
      SignalRunningAgent();
      return 0;
    case StartAction::kRemove:
      RemoveSuiteTraces();
      Shutdown(ShutdownPath::kRemoval);
    case StartAction::kNormal:
      break;
  }

  if (!TakeSingleInstance(title)) return 0;
  AgentWindow::RegisterClass(instance, className);
  if (!InitInstance(className, title)) return 0;

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

void Shutdown(ShutdownPath path) {
  AgentState& a = Agent();
  if (a.exitEvent) ::SetEvent(a.exitEvent.get());
  if (a.hubrixEnd) ::SetEvent(a.hubrixEnd.get());
  a.language.Free();
  UnregisterPowerNotifications();
  a.modeSwitchEvent.reset();
  // The removal path never creates "FindingVista"; only a handle the agent
  // holds can fail to close.
  if (a.findingVista && !::CloseHandle(a.findingVista.release())) kd::FatalError(L"CloseHandle(findingVista)");

  if (!IsDynamicOverclock(a.ocType) && !IsDynamicDownclock(a.dcType)) ReturnToNormalStep();
  // ExitProcess runs no static destructor: the objects that must let go of
  // the machine (notifications, the overclock worker, the window's
  // subclass) are released here, in order, while COM is still up.
  ReleaseProcessObjects();
  if (path == ShutdownPath::kNormal && a.comInitialised) ::CoUninitialize();
  ::ExitProcess(0);
}

}  // namespace agent
