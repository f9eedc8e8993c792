#include "task_parts.h"

namespace nb::tasks {
namespace {

// A collection index: the 1-based position, as Windows takes it.
bool PositionOf(const VARIANT& index, size_t count, size_t* position) {
  VARIANT number;
  ::VariantInit(&number);
  if (FAILED(::VariantChangeType(&number, const_cast<VARIANT*>(&index), 0, VT_I4))) return false;
  if (number.lVal < 1 || static_cast<size_t>(number.lVal) > count) return false;
  *position = static_cast<size_t>(number.lVal - 1);
  return true;
}

}  // namespace

STDMETHODIMP Principal::put_UserId(BSTR v) {
  m_task->userId = FromBstr(v);
  return S_OK;
}

STDMETHODIMP Principal::get_LogonType(TASK_LOGON_TYPE* v) {
  if (v == nullptr) return E_POINTER;
  *v = static_cast<TASK_LOGON_TYPE>(m_task->logonType);
  return S_OK;
}

STDMETHODIMP Principal::put_LogonType(TASK_LOGON_TYPE v) {
  if (v < TASK_LOGON_NONE || v > TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD) return E_INVALIDARG;
  m_task->logonType = static_cast<DWORD>(v);
  return S_OK;
}

STDMETHODIMP Principal::put_GroupId(BSTR v) {
  m_task->groupId = FromBstr(v);
  return S_OK;
}

STDMETHODIMP Principal::get_RunLevel(TASK_RUNLEVEL_TYPE* v) {
  if (v == nullptr) return E_POINTER;
  *v = static_cast<TASK_RUNLEVEL_TYPE>(m_task->runLevel);
  return S_OK;
}

STDMETHODIMP Principal::put_RunLevel(TASK_RUNLEVEL_TYPE v) {
  if (v != TASK_RUNLEVEL_LUA && v != TASK_RUNLEVEL_HIGHEST) return E_INVALIDARG;
  m_task->runLevel = static_cast<DWORD>(v);
  return S_OK;
}

STDMETHODIMP Settings::get_MultipleInstances(TASK_INSTANCES_POLICY* v) {
  if (v == nullptr) return E_POINTER;
  *v = static_cast<TASK_INSTANCES_POLICY>(m_task->multipleInstances);
  return S_OK;
}

STDMETHODIMP Settings::put_MultipleInstances(TASK_INSTANCES_POLICY v) {
  if (v < TASK_INSTANCES_PARALLEL || v > TASK_INSTANCES_STOP_EXISTING) return E_INVALIDARG;
  m_task->multipleInstances = static_cast<DWORD>(v);
  return S_OK;
}

STDMETHODIMP Settings::get_Priority(INT* v) {
  if (v == nullptr) return E_POINTER;
  *v = static_cast<INT>(m_task->priority);
  return S_OK;
}

STDMETHODIMP Settings::put_Priority(INT v) {
  if (v < 0 || v > 10) return E_INVALIDARG;
  m_task->priority = static_cast<DWORD>(v);
  return S_OK;
}

STDMETHODIMP TriggerCollection::get_Count(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<LONG>(m_items.size());
  return S_OK;
}

STDMETHODIMP TriggerCollection::get_Item(LONG index, ITrigger** trigger) {
  if (trigger == nullptr) return E_POINTER;
  *trigger = nullptr;
  if (index < 1 || static_cast<size_t>(index) > m_items.size()) return E_INVALIDARG;
  return com::Return(m_items[index - 1].trigger, trigger);
}

bool TriggerCollection::Add(const sim::tasks::Trigger& values) {
  Item item{};
  if (values.type == sim::tasks::kTriggerRegistration) {
    kd::ComPtr<RegistrationTrigger> t = com::Make<RegistrationTrigger>(values);
    if (!t) return false;
    item = {kd::ComPtr<ITrigger>(t.Get()), t.Get()};
  } else if (values.type == sim::tasks::kTriggerLogon) {
    kd::ComPtr<LogonTrigger> t = com::Make<LogonTrigger>(values);
    if (!t) return false;
    item = {kd::ComPtr<ITrigger>(t.Get()), t.Get()};
  } else {
    return false;
  }
  m_items.push_back(item);
  return true;
}

// Only the trigger types the notebook's scheduler can fire are offered;
// time, event and idle triggers have nothing here to fire them.
STDMETHODIMP TriggerCollection::Create(TASK_TRIGGER_TYPE2 type, ITrigger** trigger) {
  if (trigger == nullptr) return E_POINTER;
  *trigger = nullptr;
  sim::tasks::Trigger values;
  values.type = static_cast<DWORD>(type);
  if (type != TASK_TRIGGER_REGISTRATION && type != TASK_TRIGGER_LOGON) return E_NOTIMPL;
  if (!Add(values)) return E_OUTOFMEMORY;
  return com::Return(m_items.back().trigger, trigger);
}

STDMETHODIMP TriggerCollection::Remove(VARIANT index) {
  size_t position = 0;
  if (!PositionOf(index, m_items.size(), &position)) return E_INVALIDARG;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
  return S_OK;
}

STDMETHODIMP TriggerCollection::Clear() {
  m_items.clear();
  return S_OK;
}

std::vector<sim::tasks::Trigger> TriggerCollection::Values() const {
  std::vector<sim::tasks::Trigger> values;
  for (const Item& item : m_items) values.push_back(item.values->Values());
  return values;
}

STDMETHODIMP ActionCollection::get_Count(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<LONG>(m_items.size());
  return S_OK;
}

STDMETHODIMP ActionCollection::get_Item(LONG index, IAction** action) {
  if (action == nullptr) return E_POINTER;
  *action = nullptr;
  if (index < 1 || static_cast<size_t>(index) > m_items.size()) return E_INVALIDARG;
  return com::Return(m_items[index - 1], action);
}

bool ActionCollection::Add(const sim::tasks::ExecAction& values) {
  kd::ComPtr<ExecAction> action = com::Make<ExecAction>(values);
  if (!action) return false;
  m_items.push_back(action);
  return true;
}

// Programs only: e-mail and message actions need a mail and a message
// service the notebook does not have (Windows 8 dropped them too).
STDMETHODIMP ActionCollection::Create(TASK_ACTION_TYPE type, IAction** action) {
  if (action == nullptr) return E_POINTER;
  *action = nullptr;
  if (type != TASK_ACTION_EXEC) return E_NOTIMPL;
  if (!Add(sim::tasks::ExecAction())) return E_OUTOFMEMORY;
  return com::Return(m_items.back(), action);
}

STDMETHODIMP ActionCollection::Remove(VARIANT index) {
  size_t position = 0;
  if (!PositionOf(index, m_items.size(), &position)) return E_INVALIDARG;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
  return S_OK;
}

STDMETHODIMP ActionCollection::Clear() {
  m_items.clear();
  return S_OK;
}

std::vector<sim::tasks::ExecAction> ActionCollection::Values() const {
  std::vector<sim::tasks::ExecAction> values;
  for (const kd::ComPtr<ExecAction>& item : m_items) values.push_back(item->Values());
  return values;
}

}  // namespace nb::tasks
