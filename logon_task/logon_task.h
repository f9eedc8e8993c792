// The scheduled task that starts a program with the highest privileges at
// every logon of an administrator, through Task Scheduler 2.0. Only
// Windows 6.0 gets one: later versions start the agent another way.
#pragma once

#include <windows.h>

namespace logon_task {

// True on Windows 6.0 exactly.
bool IsWindows60();

// Replaces the task of that name in the root folder. 0 on success, -1
// without a name or path or off Windows 6.0, else the failing HRESULT.
int CreateLogonTask(const wchar_t* name, const wchar_t* author, const wchar_t* description, const wchar_t* path,
                    bool parallel);

// Deletes the task of that name whether or not it exists. 0 after the
// request, else the HRESULT of reaching the scheduler's root folder.
int DeleteLogonTask(const wchar_t* name);

}  // namespace logon_task
