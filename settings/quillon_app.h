// CQuillonApp: the settings program's application object. Its
// initialisation prepares the process, keeps it to one instance and runs
// the main dialog; no message loop follows, so the process ends with the
// dialog.
#pragma once

#include <windows.h>

class CQuillonApp {
 public:
  CQuillonApp() = default;
  ~CQuillonApp();
  CQuillonApp(const CQuillonApp&) = delete;
  CQuillonApp& operator=(const CQuillonApp&) = delete;

  // Returns FALSE: there is no application message loop to run.
  BOOL InitInstance(HINSTANCE instance);

 private:
  // True when this process is the only settings program.
  bool TakeSingleInstance();

  // Owned for the process's life and never closed explicitly: the system
  // releases it with the process.
  HANDLE m_instanceMutex = nullptr;
};
