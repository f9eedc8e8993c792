#include "unbuilt_steps.h"

#include <string>

#include "debug_log.h"

namespace agent {
namespace {

void NotBuilt(const wchar_t* step) {
  kd::kAgentLog((std::wstring(step) + L" not built").c_str());
}

}  // namespace

void DetectModelAndBootScheme() { NotBuilt(L"DetectModelAndBootScheme"); }

}  // namespace agent
