#include "task_definition.h"

namespace nb::tasks {

kd::ComPtr<TaskDefinition> TaskDefinition::Create(const sim::tasks::Task& task) {
  kd::ComPtr<TaskDefinition> d = com::Make<TaskDefinition>();
  if (!d) return d;
  d->m_task = std::make_shared<sim::tasks::Task>(task);
  d->m_task->triggers.clear();
  d->m_task->actions.clear();
  d->m_info = com::Make<RegistrationInfo>(d->m_task);
  d->m_principal = com::Make<Principal>(d->m_task);
  d->m_settings = com::Make<Settings>(d->m_task);
  d->m_triggers = com::Make<TriggerCollection>();
  d->m_actions = com::Make<ActionCollection>();
  if (!d->m_info || !d->m_principal || !d->m_settings || !d->m_triggers || !d->m_actions) return nullptr;
  for (const sim::tasks::Trigger& t : task.triggers) d->m_triggers->Add(t);
  for (const sim::tasks::ExecAction& a : task.actions) {
    if (!d->m_actions->Add(a)) return nullptr;
  }
  return d;
}

sim::tasks::Task TaskDefinition::Snapshot() const {
  sim::tasks::Task task = *m_task;
  task.triggers = m_triggers->Values();
  task.actions = m_actions->Values();
  return task;
}

}  // namespace nb::tasks
