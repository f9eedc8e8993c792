#include "life_cycle.h"

#include <vector>

#include "journal.h"

namespace sim {
namespace {

std::vector<LifeEventHandler>& Handlers() {
  static std::vector<LifeEventHandler> handlers;
  return handlers;
}

}  // namespace

const wchar_t* LifeEventName(LifeEvent event) {
  switch (event) {
    case LifeEvent::kSleepS1: return L"S1";
    case LifeEvent::kSleepS3: return L"S3";
    case LifeEvent::kHibernate: return L"S4";
    case LifeEvent::kResume: return L"resume";
    case LifeEvent::kRestart: return L"restart";
    case LifeEvent::kShutdown: return L"shutdown";
    case LifeEvent::kLogon: return L"logon";
  }
  return L"?";
}

bool RegisterLifeEventHandler(LifeEventHandler handler) {
  if (handler) Handlers().push_back(handler);
  return true;
}

void OnLifeEvent(LifeEvent event) {
  journal::Append(L"machine", L"life", journal::Details().Add(L"event", LifeEventName(event)));
  for (LifeEventHandler handler : Handlers()) handler(event);
}

}  // namespace sim
