#include <windows.h>

#include "agent_lifecycle.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  return agent::RunAgent(instance, arguments);
}
