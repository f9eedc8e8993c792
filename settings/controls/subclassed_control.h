// Base of the skinned controls: takes over an existing child window by
// subclassing it, and optionally watches the parent for the messages a
// standard control sends its parent about itself (owner drawing, list
// colours), so that the dialog need not forward them.
#pragma once

#include <windows.h>

namespace quillon {

class SubclassedControl {
 public:
  SubclassedControl() = default;
  virtual ~SubclassedControl();
  SubclassedControl(const SubclassedControl&) = delete;
  SubclassedControl& operator=(const SubclassedControl&) = delete;

  // Takes over the dialog's child with this id.
  bool Attach(HWND dialog, int id);
  bool AttachWindow(HWND control);
  void Detach() noexcept;

  HWND hwnd() const noexcept { return m_hwnd; }
  int id() const noexcept { return m_hwnd ? ::GetDlgCtrlID(m_hwnd) : 0; }

 protected:
  // One case per message; everything not handled goes to Default.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Parent's messages, once WatchParent was called; true when handled.
  virtual bool HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Called once the window is ours.
  virtual void OnAttached() {}
  // Paints the whole control on target, for a control that draws all of
  // itself and routes its paint messages through HandlePaintMessage.
  virtual void Paint(HDC target);
  // WM_PAINT, WM_PRINTCLIENT and WM_ERASEBKGND of such a control; true when
  // the message was one of them.
  bool HandlePaintMessage(UINT message, WPARAM wParam, LRESULT* result);

  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  void WatchParent();
  // Replaces the attached window by one with the given style bits, for
  // styles a control reads only when it is created; height, when given,
  // replaces the window's present height.
  void ForceStyle(DWORD add, DWORD remove, int height = -1);
  // The module whose resources the window was created from.
  HINSTANCE instance() const noexcept;
  // Repaints the whole control now.
  void RepaintNow() const;
  // Tells the parent of a click, as a standard button does.
  void NotifyClick() const;

 private:
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
  bool Subclass(HWND control);

  HWND m_hwnd = nullptr;
  HWND m_parent = nullptr;
};

}  // namespace quillon
