// The language modules of this build, and what their string tables hold,
// for the tests of the modules' contents and of how their texts fit.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../shared/unique_handle.h"

namespace langtest {

struct ModuleInfo {
  LANGID language;  // the language of its table, and of its file name
  const char* name;  // for messages
};

// English first: the others are held against it.
const std::vector<ModuleInfo>& Modules();

// build\<flavour>\Lang\V%4.4x.dll of this run.
std::wstring ModulePath(const char* flavour, LANGID language);
kd::UniqueHmodule LoadModule(const char* flavour, LANGID language);

// Every non-empty string of the module by id, and the languages its string
// blocks are stored under.
struct StringTable {
  std::map<UINT, std::wstring> texts;
  std::set<LANGID> languages;
};
StringTable ReadStringTable(HMODULE module);

// One string of a module as LoadStringW gives it; empty when absent.
std::wstring Text(HMODULE module, UINT id);

}  // namespace langtest
