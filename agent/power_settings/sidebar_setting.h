// Hides the Windows Sidebar (on Windows 7 its gadgets) while the active
// scheme asks for it, and brings it back only if this class hid it.
#pragma once

#include <string>

#include "my_power_setting.h"

namespace agent {

class CPowerSettingSidebar : public CMyPowerSetting {
 public:
  // Non-zero closes a running Sidebar; 0 starts it again if this class
  // closed it. 1 exactly when this call closed the Sidebar, else 0.
  int OnPowerSettingChanged(DWORD value) override;

  bool closedByUs() const { return m_closedByUs != 0; }

 private:
  void Close(HWND sidebar);
  void Restart();
  // The user's "Sidebar" entry of the Run key: kept while the Sidebar is
  // hidden so that it does not start at the next logon, put back when this
  // class starts it again.
  void TakeRunEntry();
  void RestoreRunEntry();

  int m_closedByUs = 0;
  std::wstring m_runEntry;
  bool m_runEntryTaken = false;
};

}  // namespace agent
