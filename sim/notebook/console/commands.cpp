#include "commands.h"

namespace notebook {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {L"reset", L"reset <profile> [--language <id>]",
       L"make the machine a new one of the profile, with a Windows of that UI language (hex id, e.g. 0407)",
       &RunReset},
      {L"profiles", L"profiles", L"list the profiles", &RunProfiles},
      {L"state", L"state", L"show the machine's state", &RunState},
      {L"journal", L"journal [--follow]", L"show the event journal; --follow keeps printing new events",
       &RunJournal},
      {L"key", L"key mode|boost|graphics [--times N] [--interval ms]",
       L"press a firmware hot key (to the agent window), N times ms apart", &RunKey},
      {L"hdmi", L"hdmi plug|unplug [--times N] [--interval ms]", L"plug or unplug an HDMI display, N times ms apart",
       &RunHdmi},
      {L"mains", L"mains plug|unplug", L"plug or unplug mains power", &RunMains},
      {L"battery", L"battery <percent>|remove", L"set the battery's charge, or take it out", &RunBattery},
      {L"sleep", L"sleep [--hibernate]", L"sleep (S1 or S3 as the policy allows) and resume", &RunSleep},
      {L"restart", L"restart", L"end the session's programs, restart, log on", &RunRestart},
      {L"shutdown", L"shutdown", L"end the session's programs, shut down, start, log on", &RunShutdown},
      {L"power-loss", L"power-loss", L"stop every program unasked, start, log on", &RunPowerLoss},
      {L"dialog", L"dialog [<title> <button>]",
       L"show the open dialogs, or click a button of one (OK, Cancel, or a check box by its first word)",
       &RunDialog},
      {L"screenshot", L"screenshot <title> <file.png>",
       L"photograph a shown window (its shape, transparency and shadow) into a PNG", &RunScreenshot},
      {L"ui", L"ui \"<title>\" [--entries]",
       L"list a window's controls (id, class, kind, shown, enabled, text, selection, ticks, position, state)",
       &RunUi},
      {L"ui", L"ui \"<title>\" read|click <id>", L"read one control, or click it with the mouse", &RunUi},
      {L"ui", L"ui \"<title>\" choose|tick|untick <id> <entry|#n>",
       L"choose a list's entry, tick or untick a check list's entry, as the mouse does", &RunUi},
      {L"ui", L"ui \"<title>\" slide <id> <value>", L"drag a slider's thumb to the value", &RunUi},
  };
  return commands;
}

}  // namespace notebook
