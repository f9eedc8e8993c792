#include "resource_text.h"

namespace quillon {

std::wstring LoadResourceText(HMODULE module, UINT id) {
  // A zero length hands out the resource's own read-only text, so no text
  // is cut at a buffer size.
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::wstring();
  return std::wstring(text, static_cast<size_t>(length));
}

}  // namespace quillon
