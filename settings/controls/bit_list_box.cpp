/*
 * Paints the drop-down list's background in the skin colour kBackground, and gives WM_PRINTCLIENT
 * to the list's own WM_PAINT handling with the supplied context.
 */
#include "bit_list_box.h"

#include "gdi_objects.h"

LRESULT CBitListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(hwnd(), &client);
      quillon::UniqueBrush brush(::CreateSolidBrush(kBackground));
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush.get());
      // Nonzero tells Windows the background is erased.
      return 1;
    }
    case WM_PRINTCLIENT:
      // The list box paints into a given context through WM_PAINT.
      return Default(WM_PAINT, wParam, 0);
    default:
      return Default(message, wParam, lParam);
  }
}
