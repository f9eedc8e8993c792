// The parts of a task definition: registration information, principal,
// settings, triggers and actions. Each keeps its values in the task
// store's own structures, from which a registration is saved and into
// which a stored task is loaded.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "com_object.h"
#include "strings.h"
#include "task_store.h"
#include "trigger_interfaces.h"

namespace nb::tasks {

using com::FromBstr;
using com::ReturnBool;
using com::ReturnBstr;

// Getters and setters for values nobody here keeps.
#define NB_UNSERVED_PROPERTY(Name, Type) \
  STDMETHODIMP get_##Name(Type*) override { return E_NOTIMPL; } \
  STDMETHODIMP put_##Name(Type) override { return E_NOTIMPL; }

class RegistrationInfo : public com::DispatchObject<IRegistrationInfo> {
 public:
  explicit RegistrationInfo(std::shared_ptr<sim::tasks::Task> task) : m_task(std::move(task)) {}
  STDMETHODIMP get_Description(BSTR* v) override { return ReturnBstr(m_task->description, v); }
  STDMETHODIMP put_Description(BSTR v) override { m_task->description = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Author(BSTR* v) override { return ReturnBstr(m_task->author, v); }
  STDMETHODIMP put_Author(BSTR v) override { m_task->author = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Version(BSTR* v) override { return ReturnBstr(m_task->version, v); }
  STDMETHODIMP put_Version(BSTR v) override { m_task->version = FromBstr(v); return S_OK; }
  NB_UNSERVED_PROPERTY(Date, BSTR)
  STDMETHODIMP get_Documentation(BSTR* v) override { return ReturnBstr(m_task->documentation, v); }
  STDMETHODIMP put_Documentation(BSTR v) override { m_task->documentation = FromBstr(v); return S_OK; }
  NB_UNSERVED_PROPERTY(XmlText, BSTR)
  STDMETHODIMP get_URI(BSTR* v) override { return ReturnBstr(m_task->uri, v); }
  STDMETHODIMP put_URI(BSTR v) override { m_task->uri = FromBstr(v); return S_OK; }
  NB_UNSERVED_PROPERTY(SecurityDescriptor, VARIANT)
  STDMETHODIMP get_Source(BSTR* v) override { return ReturnBstr(m_task->source, v); }
  STDMETHODIMP put_Source(BSTR v) override { m_task->source = FromBstr(v); return S_OK; }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IRegistrationInfo || SupportsDispatch(iid); }

 private:
  std::shared_ptr<sim::tasks::Task> m_task;  // shared with the definition
};

class Principal : public com::DispatchObject<IPrincipal> {
 public:
  explicit Principal(std::shared_ptr<sim::tasks::Task> task) : m_task(std::move(task)) {}
  STDMETHODIMP get_Id(BSTR* v) override { return ReturnBstr(m_task->principalId, v); }
  STDMETHODIMP put_Id(BSTR v) override { m_task->principalId = FromBstr(v); return S_OK; }
  STDMETHODIMP get_DisplayName(BSTR* v) override { return ReturnBstr(m_task->displayName, v); }
  STDMETHODIMP put_DisplayName(BSTR v) override { m_task->displayName = FromBstr(v); return S_OK; }
  STDMETHODIMP get_UserId(BSTR* v) override { return ReturnBstr(m_task->userId, v); }
  STDMETHODIMP put_UserId(BSTR v) override;
  STDMETHODIMP get_LogonType(TASK_LOGON_TYPE* v) override;
  STDMETHODIMP put_LogonType(TASK_LOGON_TYPE v) override;
  STDMETHODIMP get_GroupId(BSTR* v) override { return ReturnBstr(m_task->groupId, v); }
  STDMETHODIMP put_GroupId(BSTR v) override;
  STDMETHODIMP get_RunLevel(TASK_RUNLEVEL_TYPE* v) override;
  STDMETHODIMP put_RunLevel(TASK_RUNLEVEL_TYPE v) override;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IPrincipal || SupportsDispatch(iid); }

 private:
  std::shared_ptr<sim::tasks::Task> m_task;
};

class Settings : public com::DispatchObject<ITaskSettings> {
 public:
  explicit Settings(std::shared_ptr<sim::tasks::Task> task) : m_task(std::move(task)) {}
  STDMETHODIMP get_AllowDemandStart(VARIANT_BOOL* v) override { return ReturnBool(m_task->allowDemandStart, v); }
  STDMETHODIMP put_AllowDemandStart(VARIANT_BOOL v) override { m_task->allowDemandStart = v != VARIANT_FALSE; return S_OK; }
  NB_UNSERVED_PROPERTY(RestartInterval, BSTR)
  NB_UNSERVED_PROPERTY(RestartCount, INT)
  STDMETHODIMP get_MultipleInstances(TASK_INSTANCES_POLICY* v) override;
  STDMETHODIMP put_MultipleInstances(TASK_INSTANCES_POLICY v) override;
  STDMETHODIMP get_StopIfGoingOnBatteries(VARIANT_BOOL* v) override { return ReturnBool(m_task->stopIfGoingOnBatteries, v); }
  STDMETHODIMP put_StopIfGoingOnBatteries(VARIANT_BOOL v) override { m_task->stopIfGoingOnBatteries = v != VARIANT_FALSE; return S_OK; }
  STDMETHODIMP get_DisallowStartIfOnBatteries(VARIANT_BOOL* v) override { return ReturnBool(m_task->disallowStartIfOnBatteries, v); }
  STDMETHODIMP put_DisallowStartIfOnBatteries(VARIANT_BOOL v) override { m_task->disallowStartIfOnBatteries = v != VARIANT_FALSE; return S_OK; }
  NB_UNSERVED_PROPERTY(AllowHardTerminate, VARIANT_BOOL)
  STDMETHODIMP get_StartWhenAvailable(VARIANT_BOOL* v) override { return ReturnBool(m_task->startWhenAvailable, v); }
  STDMETHODIMP put_StartWhenAvailable(VARIANT_BOOL v) override { m_task->startWhenAvailable = v != VARIANT_FALSE; return S_OK; }
  NB_UNSERVED_PROPERTY(XmlText, BSTR)
  NB_UNSERVED_PROPERTY(RunOnlyIfNetworkAvailable, VARIANT_BOOL)
  STDMETHODIMP get_ExecutionTimeLimit(BSTR* v) override { return ReturnBstr(m_task->executionTimeLimit, v); }
  STDMETHODIMP put_ExecutionTimeLimit(BSTR v) override { m_task->executionTimeLimit = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return ReturnBool(m_task->enabled, v); }
  STDMETHODIMP put_Enabled(VARIANT_BOOL v) override { m_task->enabled = v != VARIANT_FALSE; return S_OK; }
  NB_UNSERVED_PROPERTY(DeleteExpiredTaskAfter, BSTR)
  STDMETHODIMP get_Priority(INT* v) override;
  STDMETHODIMP put_Priority(INT v) override;
  NB_UNSERVED_PROPERTY(Compatibility, TASK_COMPATIBILITY)
  STDMETHODIMP get_Hidden(VARIANT_BOOL* v) override { return ReturnBool(m_task->hidden, v); }
  STDMETHODIMP put_Hidden(VARIANT_BOOL v) override { m_task->hidden = v != VARIANT_FALSE; return S_OK; }
  STDMETHODIMP get_IdleSettings(IIdleSettings**) override { return E_NOTIMPL; }
  STDMETHODIMP put_IdleSettings(IIdleSettings*) override { return E_NOTIMPL; }
  NB_UNSERVED_PROPERTY(RunOnlyIfIdle, VARIANT_BOOL)
  NB_UNSERVED_PROPERTY(WakeToRun, VARIANT_BOOL)
  STDMETHODIMP get_NetworkSettings(INetworkSettings**) override { return E_NOTIMPL; }
  STDMETHODIMP put_NetworkSettings(INetworkSettings*) override { return E_NOTIMPL; }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_ITaskSettings || SupportsDispatch(iid); }

 private:
  std::shared_ptr<sim::tasks::Task> m_task;
};

// A trigger of one of the served types keeps its own values; the
// collection reads them when the task is registered.
class TriggerValues {
 public:
  virtual ~TriggerValues() = default;
  virtual const sim::tasks::Trigger& Values() const = 0;
};

template <class I>
class TriggerObject : public com::DispatchObject<I>, public TriggerValues {
 public:
  explicit TriggerObject(const sim::tasks::Trigger& values) : m_values(values) {}
  const sim::tasks::Trigger& Values() const override { return m_values; }

  STDMETHODIMP get_Type(TASK_TRIGGER_TYPE2* v) override {
    if (v == nullptr) return E_POINTER;
    *v = static_cast<TASK_TRIGGER_TYPE2>(m_values.type);
    return S_OK;
  }
  STDMETHODIMP get_Id(BSTR* v) override { return ReturnBstr(m_values.id, v); }
  STDMETHODIMP put_Id(BSTR v) override { m_values.id = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Repetition(IRepetitionPattern**) override { return E_NOTIMPL; }
  STDMETHODIMP put_Repetition(IRepetitionPattern*) override { return E_NOTIMPL; }
  STDMETHODIMP get_ExecutionTimeLimit(BSTR* v) override { return ReturnBstr(m_values.executionTimeLimit, v); }
  STDMETHODIMP put_ExecutionTimeLimit(BSTR v) override { m_values.executionTimeLimit = FromBstr(v); return S_OK; }
  STDMETHODIMP get_StartBoundary(BSTR* v) override { return ReturnBstr(m_values.startBoundary, v); }
  STDMETHODIMP put_StartBoundary(BSTR v) override { m_values.startBoundary = FromBstr(v); return S_OK; }
  STDMETHODIMP get_EndBoundary(BSTR* v) override { return ReturnBstr(m_values.endBoundary, v); }
  STDMETHODIMP put_EndBoundary(BSTR v) override { m_values.endBoundary = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return ReturnBool(m_values.enabled, v); }
  STDMETHODIMP put_Enabled(VARIANT_BOOL v) override { m_values.enabled = v != VARIANT_FALSE; return S_OK; }
  STDMETHODIMP get_Delay(BSTR* v) override { return ReturnBstr(m_values.delay, v); }
  STDMETHODIMP put_Delay(BSTR v) override { m_values.delay = FromBstr(v); return S_OK; }

 protected:
  bool SupportsTrigger(REFIID iid) const { return iid == IID_ITrigger || this->SupportsDispatch(iid); }
  sim::tasks::Trigger m_values;
};

class RegistrationTrigger : public TriggerObject<IRegistrationTrigger> {
 public:
  using TriggerObject::TriggerObject;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IRegistrationTrigger || SupportsTrigger(iid); }
};

class LogonTrigger : public TriggerObject<ILogonTrigger> {
 public:
  using TriggerObject::TriggerObject;
  STDMETHODIMP get_UserId(BSTR* v) override { return ReturnBstr(m_values.userId, v); }
  STDMETHODIMP put_UserId(BSTR v) override { m_values.userId = FromBstr(v); return S_OK; }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_ILogonTrigger || SupportsTrigger(iid); }
};

class TriggerCollection : public com::DispatchObject<ITriggerCollection> {
 public:
  STDMETHODIMP get_Count(LONG* count) override;
  STDMETHODIMP get_Item(LONG index, ITrigger** trigger) override;
  STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP Create(TASK_TRIGGER_TYPE2 type, ITrigger** trigger) override;
  STDMETHODIMP Remove(VARIANT index) override;
  STDMETHODIMP Clear() override;

  // Adds a stored trigger; false for a type not served.
  bool Add(const sim::tasks::Trigger& values);
  std::vector<sim::tasks::Trigger> Values() const;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_ITriggerCollection || SupportsDispatch(iid); }

 private:
  struct Item {
    kd::ComPtr<ITrigger> trigger;
    const TriggerValues* values;
  };
  std::vector<Item> m_items;
};

class ExecAction : public com::DispatchObject<IExecAction> {
 public:
  explicit ExecAction(const sim::tasks::ExecAction& values) : m_values(values) {}
  const sim::tasks::ExecAction& Values() const { return m_values; }

  STDMETHODIMP get_Id(BSTR* v) override { return ReturnBstr(m_values.id, v); }
  STDMETHODIMP put_Id(BSTR v) override { m_values.id = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Type(TASK_ACTION_TYPE* v) override {
    if (v == nullptr) return E_POINTER;
    *v = TASK_ACTION_EXEC;
    return S_OK;
  }
  STDMETHODIMP get_Path(BSTR* v) override { return ReturnBstr(m_values.path, v); }
  STDMETHODIMP put_Path(BSTR v) override { m_values.path = FromBstr(v); return S_OK; }
  STDMETHODIMP get_Arguments(BSTR* v) override { return ReturnBstr(m_values.arguments, v); }
  STDMETHODIMP put_Arguments(BSTR v) override { m_values.arguments = FromBstr(v); return S_OK; }
  STDMETHODIMP get_WorkingDirectory(BSTR* v) override { return ReturnBstr(m_values.workingDirectory, v); }
  STDMETHODIMP put_WorkingDirectory(BSTR v) override { m_values.workingDirectory = FromBstr(v); return S_OK; }

 protected:
  bool Supports(REFIID iid) const override {
    return iid == IID_IExecAction || iid == IID_IAction || SupportsDispatch(iid);
  }

 private:
  sim::tasks::ExecAction m_values;
};

class ActionCollection : public com::DispatchObject<IActionCollection> {
 public:
  STDMETHODIMP get_Count(LONG* count) override;
  STDMETHODIMP get_Item(LONG index, IAction** action) override;
  STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
  NB_UNSERVED_PROPERTY(XmlText, BSTR)
  STDMETHODIMP Create(TASK_ACTION_TYPE type, IAction** action) override;
  STDMETHODIMP Remove(VARIANT index) override;
  STDMETHODIMP Clear() override;
  NB_UNSERVED_PROPERTY(Context, BSTR)

  bool Add(const sim::tasks::ExecAction& values);
  std::vector<sim::tasks::ExecAction> Values() const;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IActionCollection || SupportsDispatch(iid); }

 private:
  std::vector<kd::ComPtr<ExecAction>> m_items;
};

#undef NB_UNSERVED_PROPERTY

}  // namespace nb::tasks
