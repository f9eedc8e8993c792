// Our registrar: runs a registry script (a resource of type "REGISTRY") in
// register or unregister mode. The script names keys under a root ("HKCR",
// "HKCU", "HKLM"), each optionally with a default text, "val" named texts
// and subkeys in braces:
//
//   HKCR { NoRemove CLSID { ForceRemove {guid} = s 'Name' { val X = s 'y' } } }
//
// Register: a ForceRemove key is deleted whole first; every key is created
// and its texts written. Unregister: a ForceRemove key is deleted whole; a
// NoRemove key is kept and only its subkeys are visited; any other key is
// deleted after its subkeys, unless something the script did not write is
// still under it. %NAME% is replaced from the replacement table.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace orbelle {

using Replacements = std::vector<std::pair<std::wstring, std::wstring>>;

enum class ScriptMode { kRegister, kUnregister };

struct ScriptOptions {
  Replacements replacements;
  // "HKCR" stands for HKEY_CURRENT_USER\Software\Classes.
  bool perUser = false;
};

// Runs a script given as text.
HRESULT RunRegistryScript(const std::wstring& script, ScriptMode mode, const ScriptOptions& options);

// Runs the "REGISTRY" resource id of the module (UTF-8 or ANSI text).
HRESULT RunRegistryResource(HMODULE module, UINT id, ScriptMode mode, const ScriptOptions& options);

}  // namespace orbelle
