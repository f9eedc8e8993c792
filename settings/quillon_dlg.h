// CQuillonDlg: the settings program's main dialog (template 102), a
// borderless window shaped and coloured by its skin, with a drop shadow.
// It runs its own modal loop so that keys never reach dialog navigation:
// Enter and Escape neither save nor close it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "gdi_handles.h"
#include "over_clock.h"
#include "skin_canvas.h"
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
  int displayedMode() const { return m_displayedMode; }
  bool overclockListAvailable() const { return m_overclockListAvailable; }
  bool downclockListAvailable() const { return m_downclockListAvailable; }

  // Message id of the overclock object's notifications (WM_USER + 100).
  static constexpr UINT kOverClockMessage = WM_USER + 100;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog();
  void OnCommand(WORD id);
  void OnPaint();
  // The window drawn into another DC (PrintWindow, WM_PRINT).
  void OnPrintClient(HDC dc);
  void OnLButtonDown(LPARAM lParam);
  INT_PTR OnCtlColor(HDC dc);
  void OnOK();
  void OnCancel();

  // Keys go to the dialog itself, where they are ignored.
  bool PreTranslateMessage(MSG* message);
  void EndModal(INT_PTR result);

  void LoadLanguageModule();
  void ReadActiveScheme();
  void LayOutSkin();
  void ApplyLayeredStyle();

  // Where OK saves the page shown before the dialog ends: the configuration
  // file, the custom settings and the scheme values, then the agent is told.
  // The setting rows fill it.
  void SaveSettings();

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
  int m_displayedMode = 0;
  quillon::SkinCanvas m_skin;
  CWndShadow m_shadow;
};
