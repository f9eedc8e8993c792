#include "guid_text.h"

#include <cwchar>

namespace kd {
namespace {

std::wstring Format(const GUID& g, bool braces, bool upper) {
  wchar_t buf[40];
  const wchar_t* fmt = upper ? L"%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                             : L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
  std::swprintf(buf, 40, fmt, static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return braces ? L"{" + std::wstring(buf) + L"}" : std::wstring(buf);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; false if any is not a hex digit.
bool ReadHex(const wchar_t* text, size_t pos, int digits, unsigned long long* value) {
  unsigned long long v = 0;
  for (int i = 0; i < digits; ++i) {
    int d = HexDigit(text[pos + i]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<unsigned>(d);
  }
  *value = v;
  return true;
}

}  // namespace

std::wstring GuidToString(const GUID& guid) { return Format(guid, true, true); }

std::wstring GuidToBareString(const GUID& guid) { return Format(guid, false, false); }

bool GuidFromString(const wchar_t* text, GUID* guid) {
  if (text == nullptr || guid == nullptr) return false;
  size_t len = std::wcslen(text);
  bool braces = len == 38 && text[0] == L'{' && text[37] == L'}';
  if (!braces && len != 36) return false;
  const wchar_t* s = braces ? text + 1 : text;
  if (s[8] != L'-' || s[13] != L'-' || s[18] != L'-' || s[23] != L'-') return false;

  unsigned long long v = 0;
  GUID g{};
  if (!ReadHex(s, 0, 8, &v)) return false;
  g.Data1 = static_cast<unsigned long>(v);
  if (!ReadHex(s, 9, 4, &v)) return false;
  g.Data2 = static_cast<unsigned short>(v);
  if (!ReadHex(s, 14, 4, &v)) return false;
  g.Data3 = static_cast<unsigned short>(v);
  static const size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(s, kBytePos[i], 2, &v)) return false;
    g.Data4[i] = static_cast<unsigned char>(v);
  }
  *guid = g;
  return true;
}

}  // namespace kd
