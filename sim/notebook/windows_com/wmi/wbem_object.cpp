#include "wbem_object.h"

namespace nb::wmi {
namespace {

void SetText(VARIANT* v, const std::wstring& text) {
  v->vt = VT_BSTR;
  v->bstrVal = ::SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
}

std::wstring QuoteKey(const VARIANT& v) {
  if (v.vt == VT_BSTR) {
    std::wstring quoted = L"\"";
    for (const wchar_t* p = v.bstrVal; p && *p; ++p) {
      if (*p == L'"' || *p == L'\\') quoted += L'\\';
      quoted += *p;
    }
    return quoted + L"\"";
  }
  VARIANT text;
  ::VariantInit(&text);
  std::wstring result;
  if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(&v), 0, VT_BSTR))) result = com::FromBstr(text.bstrVal);
  ::VariantClear(&text);
  return result;
}

}  // namespace

VARTYPE VariantTypeOf(CIMTYPE type) {
  VARTYPE base = VT_NULL;
  switch (type & ~CIM_FLAG_ARRAY) {
    case CIM_UINT8: base = VT_UI1; break;
    case CIM_SINT8: base = VT_I2; break;
    case CIM_SINT16: case CIM_UINT16: case CIM_SINT32: case CIM_UINT32: base = VT_I4; break;
    case CIM_BOOLEAN: base = VT_BOOL; break;
    case CIM_STRING: case CIM_DATETIME: case CIM_SINT64: case CIM_UINT64: base = VT_BSTR; break;
    case CIM_REAL32: base = VT_R4; break;
    case CIM_REAL64: base = VT_R8; break;
    default: return VT_NULL;
  }
  return (type & CIM_FLAG_ARRAY) ? static_cast<VARTYPE>(base | VT_ARRAY) : base;
}

void WbemObject::Define(const wchar_t* name, CIMTYPE type, const VARIANT& value, bool key) {
  Property p;
  p.name = name;
  p.type = type;
  p.key = key;
  if (value.vt == VT_EMPTY) {
    p.value.get()->vt = VT_NULL;
  } else {
    ::VariantCopy(p.value.get(), const_cast<VARIANT*>(&value));
  }
  m_properties.push_back(std::move(p));
}

Property* WbemObject::FindProperty(const wchar_t* name) {
  for (Property& p : m_properties) {
    if (::lstrcmpiW(p.name.c_str(), name) == 0) return &p;
  }
  return nullptr;
}

const VARIANT* WbemObject::Value(const std::wstring& name) const {
  for (const Property& p : m_properties) {
    if (::lstrcmpiW(p.name.c_str(), name.c_str()) == 0) return p.value.get();
  }
  return nullptr;
}

bool WbemObject::Project(const std::vector<std::wstring>& names) {
  for (const std::wstring& n : names) {
    if (!Value(n)) return false;
  }
  std::vector<Property> kept;
  for (Property& p : m_properties) {
    bool wanted = p.key;
    for (const std::wstring& n : names) wanted = wanted || ::lstrcmpiW(n.c_str(), p.name.c_str()) == 0;
    if (wanted) kept.push_back(std::move(p));
  }
  m_properties = std::move(kept);
  return true;
}

// Class.Key1=value1,Key2=value2, keys in the order they were defined.
std::wstring WbemObject::RelativePath() const {
  if (m_genus == WBEM_GENUS_CLASS) return m_class;
  std::wstring path = m_class;
  bool first = true;
  for (const Property& p : m_properties) {
    if (!p.key) continue;
    path += first ? L"." : L",";
    path += p.name + L"=" + QuoteKey(*p.value.get());
    first = false;
  }
  return first ? m_class + L"=@" : path;
}

bool WbemObject::SystemProperty(const std::wstring& name, VARIANT* value, CIMTYPE* type) const {
  auto is = [&](const wchar_t* n) { return ::lstrcmpiW(name.c_str(), n) == 0; };
  *type = CIM_STRING;
  if (is(L"__CLASS")) {
    SetText(value, m_class);
  } else if (is(L"__NAMESPACE")) {
    SetText(value, m_namespace);
  } else if (is(L"__SERVER")) {
    SetText(value, m_server);
  } else if (is(L"__RELPATH")) {
    SetText(value, RelativePath());
  } else if (is(L"__PATH")) {
    SetText(value, L"\\\\" + m_server + L"\\" + m_namespace + L":" + RelativePath());
  } else if (is(L"__GENUS")) {
    *type = CIM_SINT32;
    value->vt = VT_I4;
    value->lVal = m_genus;
  } else {
    return false;
  }
  return true;
}

STDMETHODIMP WbemObject::Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) {
  if (name == nullptr || flags != 0) return WBEM_E_INVALID_PARAMETER;
  if (flavor) *flavor = WBEM_FLAVOR_ORIGIN_PROPAGATED;
  VARIANT system;
  ::VariantInit(&system);
  CIMTYPE systemType = CIM_EMPTY;
  if (SystemProperty(name, &system, &systemType)) {
    if (type) *type = systemType;
    if (flavor) *flavor = WBEM_FLAVOR_ORIGIN_SYSTEM;
    if (value) {
      *value = system;
    } else {
      ::VariantClear(&system);
    }
    return WBEM_S_NO_ERROR;
  }
  Property* p = FindProperty(name);
  if (p == nullptr) return WBEM_E_NOT_FOUND;
  if (type) *type = p->type;
  if (value) {
    ::VariantInit(value);
    return ::VariantCopy(value, p->value.get());
  }
  return WBEM_S_NO_ERROR;
}

// Values are converted to the property's CIM type, as WMI does for a
// string "0" put into a uint32 property.
STDMETHODIMP WbemObject::Put(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE type) {
  if (name == nullptr || flags != 0) return WBEM_E_INVALID_PARAMETER;
  if (name[0] == L'_' && name[1] == L'_') return WBEM_E_READ_ONLY;
  Property* p = FindProperty(name);
  if (p == nullptr) {
    // New properties belong to classes; an instance has its class's only.
    if (m_genus != WBEM_GENUS_CLASS || type == CIM_EMPTY) return WBEM_E_NOT_FOUND;
    Define(name, type, VARIANT{});
    p = FindProperty(name);
  }
  if (type != 0 && type != p->type) return WBEM_E_TYPE_MISMATCH;
  if (value == nullptr || value->vt == VT_NULL || value->vt == VT_EMPTY) {
    ::VariantClear(p->value.get());
    p->value.get()->vt = VT_NULL;
    return WBEM_S_NO_ERROR;
  }
  com::Variant converted;
  if (FAILED(::VariantChangeType(converted.get(), value, 0, VariantTypeOf(p->type)))) return WBEM_E_TYPE_MISMATCH;
  p->value = converted;
  return WBEM_S_NO_ERROR;
}

STDMETHODIMP WbemObject::GetNames(LPCWSTR qualifier, LONG, VARIANT*, SAFEARRAY** names) {
  if (names == nullptr) return WBEM_E_INVALID_PARAMETER;
  if (qualifier != nullptr) return WBEM_E_NOT_SUPPORTED;
  *names = ::SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(m_properties.size()));
  if (*names == nullptr) return WBEM_E_OUT_OF_MEMORY;
  for (LONG i = 0; i < static_cast<LONG>(m_properties.size()); ++i) {
    BSTR n = ::SysAllocString(m_properties[i].name.c_str());
    ::SafeArrayPutElement(*names, &i, n);
    ::SysFreeString(n);
  }
  return WBEM_S_NO_ERROR;
}

STDMETHODIMP WbemObject::BeginEnumeration(LONG flags) {
  if (flags & ~(WBEM_FLAG_NONSYSTEM_ONLY | WBEM_FLAG_LOCAL_ONLY | WBEM_FLAG_PROPAGATED_ONLY)) {
    return WBEM_E_INVALID_PARAMETER;
  }
  m_next = 0;
  m_enumerating = true;
  return WBEM_S_NO_ERROR;
}

STDMETHODIMP WbemObject::Next(LONG, BSTR* name, VARIANT* value, CIMTYPE* type, LONG* flavor) {
  if (!m_enumerating) return WBEM_E_UNEXPECTED;
  if (m_next >= m_properties.size()) return WBEM_S_NO_MORE_DATA;
  const Property& p = m_properties[m_next++];
  if (name) *name = ::SysAllocString(p.name.c_str());
  if (type) *type = p.type;
  if (flavor) *flavor = WBEM_FLAVOR_ORIGIN_PROPAGATED;
  if (value) {
    ::VariantInit(value);
    ::VariantCopy(value, const_cast<VARIANT*>(p.value.get()));
  }
  return WBEM_S_NO_ERROR;
}

STDMETHODIMP WbemObject::EndEnumeration() {
  m_enumerating = false;
  return WBEM_S_NO_ERROR;
}

kd::ComPtr<WbemObject> WbemObject::Copy(LONG genus) const {
  kd::ComPtr<WbemObject> copy = com::Make<WbemObject>(m_server, m_namespace, m_class, genus);
  if (!copy) return copy;
  copy->m_properties = m_properties;
  if (genus == m_genus) copy->m_methods = m_methods;
  return copy;
}

STDMETHODIMP WbemObject::Clone(IWbemClassObject** copy) {
  if (copy == nullptr) return WBEM_E_INVALID_PARAMETER;
  return com::Return(Copy(m_genus), copy);
}

// An instance of a class starts with the class's defaults, here null.
STDMETHODIMP WbemObject::SpawnInstance(LONG flags, IWbemClassObject** instance) {
  if (instance == nullptr || flags != 0) return WBEM_E_INVALID_PARAMETER;
  *instance = nullptr;
  if (m_genus != WBEM_GENUS_CLASS) return WBEM_E_INVALID_OPERATION;
  kd::ComPtr<WbemObject> copy = Copy(WBEM_GENUS_INSTANCE);
  if (!copy) return WBEM_E_OUT_OF_MEMORY;
  for (Property& p : copy->m_properties) {
    ::VariantClear(p.value.get());
    p.value.get()->vt = VT_NULL;
  }
  return com::Return(copy, instance);
}

STDMETHODIMP WbemObject::GetMethod(LPCWSTR name, LONG flags, IWbemClassObject** in, IWbemClassObject** out) {
  if (name == nullptr || flags != 0) return WBEM_E_INVALID_PARAMETER;
  if (in) *in = nullptr;
  if (out) *out = nullptr;
  if (m_genus != WBEM_GENUS_CLASS) return WBEM_E_ILLEGAL_OPERATION;
  for (const Method& m : m_methods) {
    if (::lstrcmpiW(m.name.c_str(), name) != 0) continue;
    if (in && !m.inputs.empty()) {
      kd::ComPtr<WbemObject> signature = com::Make<WbemObject>(m_server, m_namespace, L"__PARAMETERS", WBEM_GENUS_CLASS);
      if (!signature) return WBEM_E_OUT_OF_MEMORY;
      signature->m_properties = m.inputs;
      return com::Return(signature, in);
    }
    return WBEM_S_NO_ERROR;
  }
  return WBEM_E_NOT_FOUND;
}

}  // namespace nb::wmi
