// BSTR and VARIANT helpers for the COM servers.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace nb::com {

inline std::wstring FromBstr(BSTR text) { return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring(); }

// The documented result of a BSTR getter: a copy the caller frees.
inline HRESULT ReturnBstr(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = ::SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT ReturnBool(bool value, VARIANT_BOOL* out) {
  if (out == nullptr) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Text of a VARIANT argument that stands for an optional string: empty,
// null or missing variants give the empty string.
inline std::wstring VariantText(const VARIANT& v) {
  if (v.vt == VT_BSTR) return FromBstr(v.bstrVal);
  if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal) return FromBstr(*v.pbstrVal);
  return L"";
}

// Owns a VARIANT.
class Variant {
 public:
  Variant() { ::VariantInit(&m_v); }
  ~Variant() { ::VariantClear(&m_v); }
  Variant(const Variant& other) : Variant() { ::VariantCopy(&m_v, const_cast<VARIANT*>(&other.m_v)); }
  Variant& operator=(const Variant& other) {
    if (this != &other) ::VariantCopy(&m_v, const_cast<VARIANT*>(&other.m_v));
    return *this;
  }
  VARIANT* get() { return &m_v; }
  const VARIANT* get() const { return &m_v; }

 private:
  VARIANT m_v;
};

}  // namespace nb::com
