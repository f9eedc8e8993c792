// Every skinned control of the settings dialog, attached to the template's
// controls and given its pictures, fonts and colours; the setting rows'
// lists and sliders by row; the bullets beside the row labels and the
// battery gauge painted over the background.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "banana_btn.h"
#include "banana_radio.h"
#include "banana_radio_ex.h"
#include "bit_combo_box.h"
#include "bitmap_slider.h"
#include "masked_bitmap.h"
#include "mode_pictures.h"
#include "my_check_listbox.h"
#include "setting_rows.h"
#include "x_color_static.h"

namespace quillon {

// A label of the dialog with its look.
struct LabelStyle {
  int id;
  COLORREF colour;
  int points;
  bool bold;
};

class DialogControls {
 public:
  // Attaches every control of the template and styles it. language is the
  // recorded language of the resource module (some labels get smaller
  // fonts); resources gives the list entries' texts.
  void Attach(HWND dialog, LANGID language);

  // Once the texts are in: one-line labels whose text would not fit (the
  // page and power-options buttons', the custom rows') take a smaller font.
  void FitLabels(LANGID language);

  // The pictures of the mode buttons after a picture rule.
  void ShowModePictures(const ModePictures& pictures);
  // Presses mode button n (1 to 4) and releases the others; 0 releases all.
  void PressMode(int mode);
  // Presses the page button of the page and releases the other.
  void PressPage(bool ac);

  // List of a setting row (none for the sliders) and slider of a row.
  HWND ListOf(Row row) const;
  CBitmapSlider* SliderOf(Row row);

  // The controls a hot-key preview disables; the step lists only where the
  // page lets them be changed.
  void EnableEdits(bool enable, bool stepListsUsable);

  // Bullets left of the visible row labels and the battery gauge.
  void PaintOverlay(HDC dc, int batteryPercent) const;

  BananaBtn& zenthra() { return m_zenthra; }
  BananaBtn& ostrel() { return m_ostrel; }
  CMyCheckListbox& devices() { return m_devices; }

 private:
  void AttachButtons(HWND dialog);
  void AttachLabels(HWND dialog, LANGID language);
  void AttachLists(HWND dialog);
  void AttachSliders(HWND dialog);

  CXColorStatic* LabelOf(int id);

  HWND m_dialog = nullptr;
  BananaBtn m_minimize;
  BananaBtn m_close;
  BananaBtn m_ok;
  BananaBtn m_cancel;
  BananaBtn m_save;
  BananaBtn m_enableAll;
  BananaBtn m_disableAll;
  BananaBtn m_advanced;
  BananaBtn m_zenthra;
  BananaBtn m_ostrel;
  std::array<BananaRadio, 4> m_modes;
  std::array<BananaRadioEx, 2> m_pages;
  std::vector<std::unique_ptr<CXColorStatic>> m_labels;
  std::vector<std::unique_ptr<CBitComboBox>> m_lists;
  std::array<CBitmapSlider, 3> m_sliders;
  CMyCheckListbox m_devices;
  MaskedBitmap m_bullet;
  MaskedBitmap m_batteryLevels[4];
  MaskedBitmap m_batteryFrame;
  MaskedBitmap m_batteryFill;
};

}  // namespace quillon
