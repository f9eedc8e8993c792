// The test dialog with every skinned control attached and laid out at the
// settings program's positions; it records what the controls tell it.
#pragma once

#include <windows.h>

#include <vector>

#include "banana_btn.h"
#include "banana_radio.h"
#include "banana_radio_ex.h"
#include "bit_combo_box.h"
#include "bitmap_slider.h"
#include "my_check_listbox.h"
#include "x_color_static.h"

namespace controls_test {

struct Note {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class ControlsDialog {
 public:
  ControlsDialog();
  ~ControlsDialog();
  ControlsDialog(const ControlsDialog&) = delete;
  ControlsDialog& operator=(const ControlsDialog&) = delete;

  HWND hwnd() const { return m_hwnd; }
  HWND item(int id) const { return ::GetDlgItem(m_hwnd, id); }
  // Runs the posted messages of this thread.
  void Pump() const;
  // WM_COMMAND and slider messages received, oldest first.
  std::vector<Note> notes;

  BananaBtn save;
  BananaBtn close;
  BananaRadio modes[4];
  BananaRadioEx pages[2];
  CXColorStatic pageLabels[2];
  CXColorStatic batteryLine;
  CXColorStatic groupTitle;
  CBitComboBox sleepAfter;
  CBitmapSlider maxState;
  CMyCheckListbox devices;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void AttachControls();
  void Place(int id, int x, int y, int width, int height) const;
  void PaintBackground(HDC dc) const;

  HWND m_hwnd = nullptr;
  quillon::MaskedBitmap m_background;
};

// Mouse and key input as the window manager delivers it: the cursor is put
// where the message says, so leave tracking agrees with the messages.
void SendMouse(HWND control, UINT message, int x, int y);
void SendKey(HWND control, UINT key);

}  // namespace controls_test
