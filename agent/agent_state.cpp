#include "agent_state.h"

namespace agent {

AgentState& Agent() {
  static AgentState state;
  return state;
}

}  // namespace agent
