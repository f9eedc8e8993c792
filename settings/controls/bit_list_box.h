// The drop-down list window of a CBitComboBox: everything passes on to the
// list's own procedure except its background, which takes the skin's colour.
#pragma once

#include "subclassed_control.h"

class CBitListBox : public quillon::SubclassedControl {
 public:
  static constexpr COLORREF kBackground = 0x9A8A73;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
