#include "wql.h"

#include <windows.h>

#include <cwctype>

namespace nb::wmi {
namespace {

std::vector<std::wstring> Tokens(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  std::wstring current;
  for (wchar_t c : text) {
    if (std::iswspace(c) || c == L',') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
      if (c == L',') tokens.push_back(L",");
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

bool Is(const std::wstring& token, const wchar_t* word) { return ::lstrcmpiW(token.c_str(), word) == 0; }

}  // namespace

bool ParseSelect(const std::wstring& query, Select* select) {
  const std::vector<std::wstring> t = Tokens(query);
  if (t.size() < 4 || !Is(t[0], L"SELECT")) return false;
  Select s;
  size_t i = 1;
  bool expectName = true;
  for (; i < t.size() && !Is(t[i], L"FROM"); ++i) {
    if (t[i] == L",") {
      if (expectName) return false;
      expectName = true;
    } else {
      if (!expectName) return false;
      if (t[i] != L"*") s.properties.push_back(t[i]);
      expectName = false;
    }
  }
  if (expectName || i + 1 >= t.size()) return false;
  s.className = t[i + 1];
  if (i + 2 < t.size()) {
    if (!Is(t[i + 2], L"WHERE")) return false;
    s.hasWhere = true;
  }
  *select = s;
  return true;
}

}  // namespace nb::wmi
