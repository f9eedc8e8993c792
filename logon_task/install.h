// Install.dll: the installer's custom actions for the logon task that
// starts the agent, and the library's small exported class and values.
#pragma once

#include <windows.h>
#include <msi.h>

#define INSTALL_API __declspec(dllexport)

// Registers the logon task for the program named by the installer property
// "CustomActionData". 0 on success, 1 when the property cannot be read,
// otherwise the result of creating the task (-1 off Windows 6.0).
extern "C" INSTALL_API UINT __stdcall RunOnLogon(MSIHANDLE install);
// Removes the logon task: 0 after the delete request, 1 off Windows 6.0,
// a COM failure when the scheduler cannot be reached.
extern "C" INSTALL_API UINT __stdcall DeleteRunOnLogon(MSIHANDLE install);
// Uninstall: asks a running agent to end (its window's close runs its
// shutdown) and waits for it, so that its files can be removed. Always 0:
// an agent that is not running is nothing to stop.
extern "C" INSTALL_API UINT __stdcall CloseAgent(MSIHANDLE install);

class INSTALL_API CInstall {
 public:
  CInstall();
  CInstall& operator=(const CInstall& other);

 private:
  int m_value;
};

extern "C" INSTALL_API int nInstall;
extern "C" INSTALL_API int fnInstall();
