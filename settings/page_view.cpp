/*
 * Moves values between the setting rows and their controls. Each row has either a combo-box list
 * or a slider, looked up through DialogControls. FillRowLists must run before the other functions,
 * because the selection indexes they use refer to the entries it inserts, in list order.
 */
#include "page_view.h"

#include "resource_text.h"

namespace quillon {
namespace {

Row RowAt(int index) { return static_cast<Row>(index); }

}  // namespace

void FillRowLists(DialogControls& controls, HMODULE resources) {
  for (int i = 0; i < kRowCount; ++i) {
    HWND list = controls.ListOf(RowAt(i));
    // Slider rows have no list and are skipped. Each list is emptied first, so a second fill does
    // not duplicate its entries.
    if (!list) continue;
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const ListEntries entries = EntriesOf(RowAt(i));
    for (size_t e = 0; e < entries.count; ++e) {
      // Entry texts come from the resource module, so the lists follow its language.
      const std::wstring text = LoadResourceText(resources, entries.begin[e].textId);
      ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
}

void ShowPageValues(DialogControls& controls, const PageValues& values) {
  for (int i = 0; i < kRowCount; ++i) {
    const Row row = RowAt(i);
    if (HWND list = controls.ListOf(row)) {
      ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(ListIndexOf(row, values[row])), 0);
      ::InvalidateRect(list, nullptr, FALSE);
    } else if (CBitmapSlider* slider = controls.SliderOf(row)) {
      // An unset value leaves the slider where it was. For lists, ListIndexOf maps the value to an
      // entry index.
      if (values[row]) slider->SetPos(static_cast<int>(*values[row]));
    }
  }
}

ControlReadings ReadRowControls(DialogControls& controls) {
  ControlReadings readings = {};
  for (int i = 0; i < kRowCount; ++i) {
    const Row row = RowAt(i);
    if (HWND list = controls.ListOf(row)) {
      // The value read is the entry's index, not the setting's value.
      readings[row] = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
    } else if (CBitmapSlider* slider = controls.SliderOf(row)) {
      readings[row] = slider->GetPos();
    } else {
      // A row with neither control reads -1, the value CB_GETCURSEL gives for a list with no
      // selection.
      readings[row] = -1;
    }
  }
  return readings;
}

void ShowRowReadings(DialogControls& controls, const ControlReadings& readings) {
  for (int i = 0; i < kRowCount; ++i) {
    const Row row = RowAt(i);
    if (HWND list = controls.ListOf(row)) {
      ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(readings[row]), 0);
      ::InvalidateRect(list, nullptr, FALSE);
    } else if (CBitmapSlider* slider = controls.SliderOf(row)) {
      // Readings go back exactly as read, with no range check; -1 on a list clears its selection.
      slider->SetPos(readings[row]);
    }
  }
}

}  // namespace quillon
