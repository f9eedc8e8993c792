// Fennick's command line: one action word, compared without regard to case.
#pragma once

namespace fennick {

enum class Command { kUsage, kInstall, kUninstall, kNothing };

// No argument asks for the usage; an unknown first argument does nothing.
Command ParseCommand(int argc, const wchar_t* const* argv);

// The four usage lines on the console.
void PrintUsage();

}  // namespace fennick
