#include "commands.h"

namespace notebook {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {L"reset", L"reset <profile>", L"make the machine a new one of the profile", &RunReset},
      {L"profiles", L"profiles", L"list the profiles", &RunProfiles},
      {L"state", L"state", L"show the machine's state", &RunState},
      {L"journal", L"journal [--follow]", L"show the event journal; --follow keeps printing new events",
       &RunJournal},
  };
  return commands;
}

}  // namespace notebook
