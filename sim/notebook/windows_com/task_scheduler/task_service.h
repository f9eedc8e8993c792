// ITaskService: the entry point of the notebook's Task Scheduler.
#pragma once

#include "com_object.h"
#include "trigger_interfaces.h"

namespace nb::tasks {

class TaskService : public com::DispatchObject<ITaskService> {
 public:
  STDMETHODIMP GetFolder(BSTR path, ITaskFolder** folder) override;
  STDMETHODIMP GetRunningTasks(LONG, IRunningTaskCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP NewTask(DWORD flags, ITaskDefinition** definition) override;
  STDMETHODIMP Connect(VARIANT server, VARIANT user, VARIANT domain, VARIANT password) override;
  STDMETHODIMP get_Connected(VARIANT_BOOL* connected) override;
  STDMETHODIMP get_TargetServer(BSTR* server) override;
  STDMETHODIMP get_ConnectedUser(BSTR* user) override;
  STDMETHODIMP get_ConnectedDomain(BSTR* domain) override;
  STDMETHODIMP get_HighestVersion(DWORD* version) override;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_ITaskService || SupportsDispatch(iid); }

 private:
  bool m_connected = false;
};

}  // namespace nb::tasks
