/*
 * Parses a registry script into a tree of roots and keys, then creates or removes those keys
 * through the registry API. The Lexer splits the text into words and the Parser builds Root and
 * Key values from them, expanding %NAME% in names and texts as it reads. Nothing touches the
 * registry until the whole script has parsed. RunRegistryScript then opens each root and walks its
 * keys with RegisterKey or UnregisterKey, both recursive, stopping at the first error;
 * RunRegistryResource only loads the script text from a module resource and converts it from
 * UTF-8.
 */
#include "registrar.h"

#include <cwctype>
#include <memory>

#include "unique_handle.h"

namespace orbelle {
namespace {

constexpr HRESULT kBadScript = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

enum class Removal { kNormal, kNoRemove, kForceRemove };

// One key of the script: values holds the "val" texts of this key, subkeys the keys in its braces;
// hasDefault marks a "= s '...'" after the name, which an empty defaultText alone could not show.
struct Key {
  Removal removal = Removal::kNormal;
  std::wstring name;
  bool hasDefault = false;
  std::wstring defaultText;
  std::vector<std::pair<std::wstring, std::wstring>> values;
  std::vector<Key> subkeys;
};

struct Root {
  std::wstring name;
  std::vector<Key> keys;
};

// Splits the script into words: quoted texts, lone braces and '=', and
// bare words (which may themselves hold braces, as a {guid} does).
class Lexer {
 public:
  // Keeps a reference, so the text must outlive the lexer.
  explicit Lexer(const std::wstring& text) : m_text(text) {}

  // False at the end. quoted tells a 'text' from a bare word.
  bool Next(std::wstring* word, bool* quoted) {
    SkipSpace();
    if (m_pos >= m_text.size()) return false;
    *quoted = false;
    const wchar_t c = m_text[m_pos];
    if (c == L'\'') {
      *quoted = true;
      word->clear();
      ++m_pos;
      while (m_pos < m_text.size()) {
        if (m_text[m_pos] == L'\'') {
          // '' inside a text stands for one quote.
          if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'\'') {
            word->push_back(L'\'');
            m_pos += 2;
            continue;
          }
          ++m_pos;
          return true;
        }
        word->push_back(m_text[m_pos++]);
      }
      // Next returns false here just as at the end; Parse tells the two apart through Failed().
      m_error = true;  // unterminated text
      return false;
    }
    // A brace or '=' is a word of its own only when followed by space or the end, so "{guid} = s"
    // gives the words "{guid}", "=" and "s".
    if ((c == L'{' || c == L'}' || c == L'=') && (m_pos + 1 >= m_text.size() || IsSpace(m_text[m_pos + 1]))) {
      *word = std::wstring(1, c);
      ++m_pos;
      return true;
    }
    const size_t start = m_pos;
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != L'=') ++m_pos;
    *word = m_text.substr(start, m_pos - start);
    return true;
  }

  bool Failed() const { return m_error; }

 private:
  static bool IsSpace(wchar_t c) { return std::iswspace(c) != 0; }
  void SkipSpace() {
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
  }

  const std::wstring& m_text;
  size_t m_pos = 0;
  bool m_error = false;
};

bool Same(const std::wstring& a, const wchar_t* b) { return ::lstrcmpiW(a.c_str(), b) == 0; }

class Parser {
 public:
  Parser(const std::wstring& text, const Replacements& replacements) : m_lexer(text), m_replacements(replacements) {}

  bool Parse(std::vector<Root>* roots) {
    Advance();
    while (m_have) {
      Root root;
      // A root name must be a bare word; a quoted one fails the parse.
      if (m_quoted) return false;
      root.name = m_word;
      Advance();
      if (!Expect(L"{") || !ParseKeys(&root.keys)) return false;
      roots->push_back(std::move(root));
    }
    // Catches an unterminated text, which ends the loop like the end of input.
    return !m_lexer.Failed();
  }

 private:
  void Advance() { m_have = m_lexer.Next(&m_word, &m_quoted); }
  // A quoted '{' or '=' is a name, not punctuation.
  bool Is(const wchar_t* punctuation) const { return m_have && !m_quoted && m_word == punctuation; }
  bool Expect(const wchar_t* punctuation) {
    if (!Is(punctuation)) return false;
    Advance();
    return true;
  }

  // Names are compared without case; "%%" gives one '%', an unknown "%X%" stays as written, and a
  // '%' with no closing one is copied with the rest. For "a%%b" the '%' at 1 finds end 2, pushes
  // '%', and the loop resumes at 3, giving "a%b".
  std::wstring Expand(const std::wstring& text) const {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != L'%') {
        out.push_back(text[i]);
        continue;
      }
      const size_t end = text.find(L'%', i + 1);
      if (end == std::wstring::npos) {
        out.append(text, i, std::wstring::npos);
        break;
      }
      const std::wstring name = text.substr(i + 1, end - i - 1);
      if (name.empty()) {
        out.push_back(L'%');  // "%%"
      } else {
        bool found = false;
        for (const auto& r : m_replacements) {
          if (Same(r.first, name.c_str())) {
            out += r.second;
            found = true;
            break;
          }
        }
        if (!found) out += text.substr(i, end - i + 1);
      }
      i = end;
    }
    return out;
  }

  // "= s 'text'"; the word after '=' is the type, only texts are written.
  bool ParseText(std::wstring* text) {
    if (!Expect(L"=")) return false;
    // Only the type "s" is accepted; any other type fails the parse.
    if (!m_have || m_quoted || !Same(m_word, L"s")) return false;
    Advance();
    if (!m_have || !m_quoted) return false;
    *text = Expand(m_word);
    Advance();
    return true;
  }

  // Keys and values up to the closing brace.
  bool ParseKeys(std::vector<Key>* keys, Key* owner = nullptr) {
    while (m_have && !Is(L"}")) {
      if (Is(L"{") || Is(L"=")) return false;
      if (!m_quoted && Same(m_word, L"val")) {
        // A "val" directly under a root has no key to belong to and fails the parse.
        if (owner == nullptr) return false;
        Advance();
        if (!m_have || Is(L"{") || Is(L"}") || Is(L"=")) return false;
        std::wstring name = Expand(m_word);
        Advance();
        std::wstring text;
        if (!ParseText(&text)) return false;
        owner->values.emplace_back(std::move(name), std::move(text));
        continue;
      }
      Key key;
      if (!m_quoted && Same(m_word, L"NoRemove")) {
        key.removal = Removal::kNoRemove;
        Advance();
      } else if (!m_quoted && Same(m_word, L"ForceRemove")) {
        key.removal = Removal::kForceRemove;
        Advance();
      }
      if (!m_have || Is(L"{") || Is(L"}") || Is(L"=")) return false;
      key.name = Expand(m_word);
      Advance();
      // A key may have a default text, subkeys, both or neither, in that order.
      if (Is(L"=")) {
        key.hasDefault = true;
        if (!ParseText(&key.defaultText)) return false;
      }
      if (Is(L"{")) {
        Advance();
        // The new key is the owner, so "val" lines in its braces attach to it.
        if (!ParseKeys(&key.subkeys, &key)) return false;
      }
      keys->push_back(std::move(key));
    }
    // Input that ends before the closing brace fails here.
    return Expect(L"}");
  }

  Lexer m_lexer;
  const Replacements& m_replacements;
  std::wstring m_word;
  bool m_quoted = false;
  bool m_have = false;
};

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  // The byte count includes the terminating null: "ab" is written as 3 wide characters, 6 bytes.
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Writes the default text, then the values, then recurses into subkeys, and returns the first
// error, leaving what was already written in place.
LONG RegisterKey(HKEY parent, const Key& key) {
  // Deletes the key with all under it; a key that is not there is fine.
  if (key.removal == Removal::kForceRemove) ::RegDeleteTreeW(parent, key.name.c_str());
  kd::UniqueHkey handle;
  // Opens the key if it exists, so a key without ForceRemove keeps values the script does not
  // name.
  LONG rc = ::RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                              nullptr, handle.put(), nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  if (key.hasDefault && (rc = SetText(handle.get(), nullptr, key.defaultText)) != ERROR_SUCCESS) return rc;
  for (const auto& value : key.values) {
    if ((rc = SetText(handle.get(), value.first.c_str(), value.second)) != ERROR_SUCCESS) return rc;
  }
  for (const Key& sub : key.subkeys) {
    if ((rc = RegisterKey(handle.get(), sub)) != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

bool IsGone(LONG rc) { return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND; }

LONG UnregisterKey(HKEY parent, const Key& key) {
  // A ForceRemove key goes with everything under it, without visiting its subkeys.
  if (key.removal == Removal::kForceRemove) {
    const LONG rc = ::RegDeleteTreeW(parent, key.name.c_str());
    return IsGone(rc) ? ERROR_SUCCESS : rc;
  }
  kd::UniqueHkey handle;
  LONG rc = ::RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_READ | KEY_WRITE, handle.put());
  // A key that is already gone counts as removed.
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  for (const Key& sub : key.subkeys) {
    if ((rc = UnregisterKey(handle.get(), sub)) != ERROR_SUCCESS) return rc;
  }
  // A NoRemove key stays, though its subkeys above were still processed.
  if (key.removal == Removal::kNoRemove) return ERROR_SUCCESS;
  // A key that still holds a subkey someone else wrote is left in place.
  DWORD subkeys = 0;
  // Subkeys are counted after the script's own were removed, so any that remain were not written
  // by it; values do not keep the key.
  rc = ::RegQueryInfoKeyW(handle.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  handle.reset();
  if (subkeys != 0) return ERROR_SUCCESS;
  rc = ::RegDeleteKeyW(parent, key.name.c_str());
  return IsGone(rc) ? ERROR_SUCCESS : rc;
}

// The key a script's root names; it stays open for the run.
LONG OpenRoot(const std::wstring& name, bool perUser, kd::UniqueHkey* root) {
  HKEY predefined = nullptr;
  const wchar_t* subkey = nullptr;
  // In per-user mode "HKCR" opens HKEY_CURRENT_USER\Software\Classes, creating it if missing;
  // otherwise the predefined key itself is opened anew.
  if (Same(name, L"HKCR") || Same(name, L"HKEY_CLASSES_ROOT")) {
    predefined = perUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
    subkey = perUser ? L"Software\\Classes" : nullptr;
  } else if (Same(name, L"HKCU") || Same(name, L"HKEY_CURRENT_USER")) {
    predefined = HKEY_CURRENT_USER;
  } else if (Same(name, L"HKLM") || Same(name, L"HKEY_LOCAL_MACHINE")) {
    predefined = HKEY_LOCAL_MACHINE;
  } else {
    // Any other root name fails the run.
    return ERROR_INVALID_DATA;
  }
  return ::RegCreateKeyExW(predefined, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                           root->put(), nullptr);
}

}  // namespace

HRESULT RunRegistryScript(const std::wstring& script, ScriptMode mode, const ScriptOptions& options) {
  std::vector<Root> roots;
  // The whole script is parsed before any key is touched, so a syntax error changes nothing.
  if (!Parser(script, options.replacements).Parse(&roots)) return kBadScript;
  for (const Root& root : roots) {
    kd::UniqueHkey handle;
    LONG rc = OpenRoot(root.name, options.perUser, &handle);
    // A failure stops the run; roots and keys already handled keep their changes.
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    for (const Key& key : root.keys) {
      rc = mode == ScriptMode::kRegister ? RegisterKey(handle.get(), key) : UnregisterKey(handle.get(), key);
      if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    }
  }
  return S_OK;
}

HRESULT RunRegistryResource(HMODULE module, UINT id, ScriptMode mode, const ScriptOptions& options) {
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
  if (found == nullptr) return HRESULT_FROM_WIN32(::GetLastError());
  HGLOBAL loaded = ::LoadResource(module, found);
  const DWORD size = ::SizeofResource(module, found);
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  // An empty resource counts as a bad script.
  if (bytes == nullptr || size == 0) return kBadScript;
  // The resource is not null-terminated, so its size is passed; the first call measures and the
  // second fills.
  const int chars = ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), nullptr, 0);
  if (chars <= 0) return kBadScript;
  std::wstring text(static_cast<size_t>(chars), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), &text[0], chars);
  return RunRegistryScript(text, mode, options);
}

}  // namespace orbelle
