// The root task folder and its registered tasks. The notebook's scheduler
// has the root folder only, which is where the suite keeps its tasks.
#pragma once

#include "com_object.h"
#include "strings.h"
#include "task_store.h"
#include "trigger_interfaces.h"

namespace nb::tasks {

class RegisteredTask : public com::DispatchObject<IRegisteredTask> {
 public:
  explicit RegisteredTask(std::wstring name) : m_name(std::move(name)) {}

  STDMETHODIMP get_Name(BSTR* name) override { return com::ReturnBstr(m_name, name); }
  STDMETHODIMP get_Path(BSTR* path) override { return com::ReturnBstr(L"\\" + m_name, path); }
  STDMETHODIMP get_State(TASK_STATE* state) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* enabled) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL enabled) override;
  STDMETHODIMP Run(VARIANT, IRunningTask**) override { return E_NOTIMPL; }
  STDMETHODIMP RunEx(VARIANT, LONG, LONG, BSTR, IRunningTask**) override { return E_NOTIMPL; }
  STDMETHODIMP GetInstances(LONG, IRunningTaskCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_LastRunTime(DATE*) override { return E_NOTIMPL; }
  STDMETHODIMP get_LastTaskResult(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_NumberOfMissedRuns(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_NextRunTime(DATE*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Definition(ITaskDefinition** definition) override;
  STDMETHODIMP get_Xml(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetSecurityDescriptor(LONG, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP Stop(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetRunTimes(const LPSYSTEMTIME, const LPSYSTEMTIME, DWORD*, LPSYSTEMTIME*) override {
    return E_NOTIMPL;
  }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IRegisteredTask || SupportsDispatch(iid); }

 private:
  std::wstring m_name;
};

class RootFolder : public com::DispatchObject<ITaskFolder> {
 public:
  STDMETHODIMP get_Name(BSTR* name) override { return com::ReturnBstr(L"\\", name); }
  STDMETHODIMP get_Path(BSTR* path) override { return com::ReturnBstr(L"\\", path); }
  STDMETHODIMP GetFolder(BSTR path, ITaskFolder** folder) override;
  STDMETHODIMP GetFolders(LONG, ITaskFolderCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP CreateFolder(BSTR, VARIANT, ITaskFolder**) override { return E_NOTIMPL; }
  STDMETHODIMP DeleteFolder(BSTR, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetTask(BSTR path, IRegisteredTask** task) override;
  STDMETHODIMP GetTasks(LONG, IRegisteredTaskCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP DeleteTask(BSTR name, LONG flags) override;
  STDMETHODIMP RegisterTask(BSTR, BSTR, LONG, VARIANT, VARIANT, TASK_LOGON_TYPE, VARIANT,
                            IRegisteredTask**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user,
                                      VARIANT password, TASK_LOGON_TYPE logonType, VARIANT sddl,
                                      IRegisteredTask** task) override;
  STDMETHODIMP GetSecurityDescriptor(LONG, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_ITaskFolder || SupportsDispatch(iid); }
};

}  // namespace nb::tasks
