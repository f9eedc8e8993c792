// BSTR and VARIANT arguments for automation-style COM calls (Task
// Scheduler, say), owned for the duration of one call.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace kd {

// A BSTR copy of a text, freed with the object; a null text gives a null
// BSTR, which automation treats as empty.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : m_b(text != nullptr ? ::SysAllocString(text) : nullptr) {}
  ~Bstr() { ::SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

// VT_EMPTY: "not given" for an optional argument.
inline VARIANT EmptyVariant() {
  VARIANT v;
  ::VariantInit(&v);
  return v;
}

// Borrows the Bstr's text; the Bstr must outlive the call.
inline VARIANT TextVariant(const Bstr& text) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

}  // namespace kd
