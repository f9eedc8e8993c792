// CQuillonDlg: the settings program's main dialog (template 102), a
// borderless window shaped and coloured by its skin, with a drop shadow.
// It runs its own modal loop so that keys never reach dialog navigation:
// Enter and Escape neither save nor close it.
//
// The class's work is split by role: this file's .cpp dispatches messages,
// starts and closes the dialog; quillon_dlg_modes.cpp follows the modes and
// the agent, quillon_dlg_page.cpp shows and saves a mode's page,
// quillon_dlg_steps.cpp runs the step controls and the resume.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "brightness_control.h"
#include "device_list.h"
#include "dialog_controls.h"
#include "gdi_handles.h"
#include "mode_pictures.h"
#include "mode_selection.h"
#include "over_clock.h"
#include "setting_rows.h"
#include "skin_canvas.h"
#include "step_lists.h"
#include "unique_handle.h"
#include "wnd_shadow.h"

class CQuillonDlg {
 public:
  // resources: the module holding the dialog's template, icon and skin.
  explicit CQuillonDlg(HINSTANCE resources);
  ~CQuillonDlg();
  CQuillonDlg(const CQuillonDlg&) = delete;
  CQuillonDlg& operator=(const CQuillonDlg&) = delete;

  // Creates, shows and runs the dialog until it ends; its result (IDOK,
  // IDCANCEL, or -1 when it could not be created).
  INT_PTR DoModal();

  // The dialog without its loop, for a caller that runs one: created and
  // initialised, not yet shown. Destroy ends it.
  bool Create();
  void Destroy();

  HWND window() const { return m_window; }
  const std::wstring& configPath() const { return m_configPath; }
  HMODULE resourceModule() const { return m_languageModule ? m_languageModule.get() : m_instance; }
  LANGID language() const { return m_language; }
  int displayedMode() const { return m_modes.displayed(); }
  bool overclockListAvailable() const { return m_overclockListAvailable; }
  bool downclockListAvailable() const { return m_downclockListAvailable; }

  // Message id of the overclock object's notifications (WM_USER + 100).
  static constexpr UINT kOverClockMessage = WM_USER + 100;
  // The hot-key preview's timer.
  static constexpr UINT_PTR kPreviewTimer = 1;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Start and end (quillon_dlg.cpp).
  BOOL OnInitDialog();
  void OnCommand(WPARAM wParam);
  void OnShowWindow(BOOL shown);
  void OnPaint();
  // The window drawn into another DC (PrintWindow, WM_PRINTCLIENT).
  void OnPrintClient(HDC dc);
  void PaintWindow(HDC dc, const RECT& area);
  void OnLButtonDown(LPARAM lParam);
  INT_PTR OnCtlColor(HDC dc);
  void OnOK();
  void OnCancel();
  bool PreTranslateMessage(MSG* message);
  void EndModal(INT_PTR result);
  void LoadLanguageModule();
  void ReadStepCapabilities();
  void LayOutSkin();
  void HideTemplateRows();
  void ApplyLayeredStyle();

  // Modes and the agent (quillon_dlg_modes.cpp).
  int ModeOfActiveScheme();
  void SetStartPictures(bool onMains);
  void OnModeButton(int mode);
  void OnAgentCommand(WORD code);
  void OnPreviewTimer();
  void RunModeSteps(const quillon::ModeSteps& steps);
  void ShowMode(int mode);
  void ApplyRowVisibility(int mode);
  void ShowPictures();
  // Button 1 back to its normal picture, and the Auto pictures replaced.
  void ClearTurboAndAutoPictures();

  // A mode's page (quillon_dlg_page.cpp).
  void OnPageButton(bool ac);
  void LoadPage();
  // Edits of a page the user left, shown again when the page comes back.
  void KeepPageEdits();
  void RestorePageEdits();
  void SaveSettings();
  void RefreshBatteryLine();
  void RefreshBrightness();
  void FillDevices();
  void TickAllDevices(bool ticked);
  bool StepListUsable() const;

  // Step lists, switches and the resume (quillon_dlg_steps.cpp).
  void FillStepControls();
  void LoadStepList();
  void ApplyStepPicture(int mode, int value);
  // The box before a switch; true for OK.
  bool ConfirmSwitch(UINT textId);
  void OnZenthraSwitch();
  void OnOstrelSwitch();
  void SetZenthraFace(bool on);
  void SetOstrelFace(bool on);
  void OnResume();
  void RefreshZenthraFromFirmware();

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  bool m_ended = false;
  INT_PTR m_result = IDCANCEL;

  kd::UniqueIcon m_bigIcon;
  kd::UniqueIcon m_smallIcon;
  std::wstring m_configPath;
  kd::UniqueHmodule m_languageModule;
  LANGID m_language = 0;
  std::unique_ptr<COverClock> m_overClock;
  bool m_overclockListAvailable = false;
  bool m_downclockListAvailable = false;
  quillon::SkinCanvas m_skin;
  CWndShadow m_shadow;
  quillon::DialogControls m_controls;

  quillon::ModeSelection m_modes;
  quillon::ModePictures m_pictures;
  bool m_showingAc = false;
  int m_batteryPercent = 0;
  bool m_windows7 = false;
  bool m_starter = false;
  std::unique_ptr<CBrightnessControl> m_brightness;  // Windows 7 only
  quillon::PageValues m_loaded;                       // the page on screen as it was read
  bool m_stepListEnabled = true;                      // the page lets the step list be changed

  // What a page of the displayed mode showed when the user left it unsaved
  // (index 0 "On Battery", 1 "Plugged In").
  struct PageEdits {
    bool held = false;
    quillon::ControlReadings rows = {};
    int stepIndex = -1;
    std::vector<bool> ticks;
  };
  PageEdits m_edits[2];

  quillon::StepCapabilities m_caps;
  quillon::StepControls m_steps;
  bool m_hotKeyOverclock = false;
  bool m_ocOn = false;
  bool m_dcOn = false;

  std::vector<quillon::DeviceEntry> m_devices;
  bool m_deviceListFilled = false;
};
