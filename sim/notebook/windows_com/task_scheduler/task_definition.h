// A task definition: its parts, built new (ITaskService::NewTask) or from a
// stored task (IRegisteredTask::get_Definition).
#pragma once

#include "task_parts.h"

namespace nb::tasks {

// Answers only to the definitions of this server, so a folder can read a
// definition it is given.
DEFINE_GUID(IID_NotebookTaskDefinition, 0x6b0b4a52, 0x3e0f, 0x4f3a, 0x9d, 0x1e, 0x2c, 0x55, 0x8a, 0x61, 0x0b, 0x7d);

class TaskDefinition : public com::DispatchObject<ITaskDefinition> {
 public:
  // Null when memory runs out.
  static kd::ComPtr<TaskDefinition> Create(const sim::tasks::Task& task);

  // The task as the parts describe it now.
  sim::tasks::Task Snapshot() const;

  STDMETHODIMP get_RegistrationInfo(IRegistrationInfo** info) override { return com::Return(m_info, info); }
  STDMETHODIMP put_RegistrationInfo(IRegistrationInfo*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Triggers(ITriggerCollection** triggers) override { return com::Return(m_triggers, triggers); }
  STDMETHODIMP put_Triggers(ITriggerCollection*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Settings(ITaskSettings** settings) override { return com::Return(m_settings, settings); }
  STDMETHODIMP put_Settings(ITaskSettings*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Data(BSTR* data) override { return ReturnBstr(m_task->data, data); }
  STDMETHODIMP put_Data(BSTR data) override {
    m_task->data = FromBstr(data);
    return S_OK;
  }
  STDMETHODIMP get_Principal(IPrincipal** principal) override { return com::Return(m_principal, principal); }
  STDMETHODIMP put_Principal(IPrincipal*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Actions(IActionCollection** actions) override { return com::Return(m_actions, actions); }
  STDMETHODIMP put_Actions(IActionCollection*) override { return E_NOTIMPL; }
  STDMETHODIMP get_XmlText(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_XmlText(BSTR) override { return E_NOTIMPL; }

 protected:
  void* Find(REFIID iid) override {
    return iid == IID_NotebookTaskDefinition ? this : DispatchObject::Find(iid);
  }
  bool Supports(REFIID iid) const override { return iid == IID_ITaskDefinition || SupportsDispatch(iid); }

 private:
  std::shared_ptr<sim::tasks::Task> m_task;  // scalar parts; triggers and actions live in their collections
  kd::ComPtr<RegistrationInfo> m_info;
  kd::ComPtr<Principal> m_principal;
  kd::ComPtr<Settings> m_settings;
  kd::ComPtr<TriggerCollection> m_triggers;
  kd::ComPtr<ActionCollection> m_actions;
};

}  // namespace nb::tasks
