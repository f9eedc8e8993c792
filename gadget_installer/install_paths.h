// Where the installer finds and puts things: its own folder, the installed
// gadget folder, the Sidebar's program and settings files.
#pragma once

#include <string>

namespace fennick {

inline constexpr wchar_t kGadgetFolderName[] = L"Q5N.Gadget";
inline constexpr wchar_t kServerFileName[] = L"Orbelle.dll";

// A path naming "Program Files (x86)" (any case) names "Program Files"
// instead; the rest is kept.
std::wstring RewriteProgramFiles(const std::wstring& path);

// The environment's expansion of text; empty when it cannot be expanded.
std::wstring Expand(const wchar_t* text);

// The folder of this program (its module path up to the last backslash).
std::wstring ModuleFolder();

// "%ProgramFiles%\Windows Sidebar\Shared Gadgets\Q5N.Gadget", expanded.
std::wstring GadgetPath();
// The same, as the Sidebar's "Hashes" section names it on removal.
std::wstring GadgetHashKey();

// "%ProgramFiles%\Windows Sidebar\sidebar.exe", rewritten.
std::wstring SidebarProgram();

// The user's "%LocalAppData%\Microsoft\Windows Sidebar\Settings.ini".
std::wstring UserSettingsFile();

// The default user profile's folder; empty when Windows does not say.
std::wstring DefaultProfileFolder();
// Its Sidebar folder ("<profile>\AppData\Local\Microsoft\Windows Sidebar").
std::wstring DefaultSidebarFolder(const std::wstring& profileFolder);

bool FolderExists(const std::wstring& path);
bool FileExists(const std::wstring& path);

// Text contains part, without regard to case.
bool ContainsNoCase(const std::wstring& text, const std::wstring& part);

}  // namespace fennick
