// Starts a program in the interactive user's desktop through Task
// Scheduler 2.0: a one-shot task in the root folder that runs the moment
// it is registered. Made on the caller's stack for one launch.
#pragma once

#include <windows.h>

namespace agent {

class CMyTaskScheduler {
 public:
  CMyTaskScheduler() = default;
  virtual ~CMyTaskScheduler() = default;
  CMyTaskScheduler(const CMyTaskScheduler&) = delete;
  CMyTaskScheduler& operator=(const CMyTaskScheduler&) = delete;

  // Replaces the task of that name and registers it to run programPath
  // (with arguments unless null). With waitAndDelete the task is deleted
  // once it has started, waiting at most 10 s; without it the task stays.
  // True when the task was registered. The caller has initialised COM on
  // this thread; RunTask uninitialises it once, whatever happens.
  bool RunTask(const wchar_t* taskName, const wchar_t* programPath, const wchar_t* arguments, bool waitAndDelete);
};

}  // namespace agent
