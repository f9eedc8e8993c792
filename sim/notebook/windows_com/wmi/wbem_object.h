// A WMI class or instance of the classes the notebook serves: named,
// typed properties, the system properties WMI derives from them, and for
// classes their methods' input signatures.
#pragma once

#include <windows.h>
#include <wbemcli.h>

#include <string>
#include <vector>

#include "com_object.h"
#include "strings.h"

namespace nb::wmi {

struct Property {
  std::wstring name;
  CIMTYPE type = CIM_EMPTY;
  com::Variant value;  // VT_NULL until set
  bool key = false;
};

struct Method {
  std::wstring name;
  std::vector<Property> inputs;
};

class WbemObject : public com::Object<IWbemClassObject> {
 public:
  // genus: WBEM_GENUS_CLASS or WBEM_GENUS_INSTANCE.
  WbemObject(std::wstring server, std::wstring nameSpace, std::wstring className, LONG genus)
      : m_server(std::move(server)), m_namespace(std::move(nameSpace)), m_class(std::move(className)), m_genus(genus) {}

  // Defines a property; a value of VT_EMPTY leaves it null.
  void Define(const wchar_t* name, CIMTYPE type, const VARIANT& value, bool key = false);
  void DefineMethod(Method method) { m_methods.push_back(std::move(method)); }
  // The value of a property, or null.
  const VARIANT* Value(const std::wstring& name) const;
  // Keeps only the named properties (and the keys, which WMI always returns).
  bool Project(const std::vector<std::wstring>& names);
  const std::wstring& ClassName() const { return m_class; }
  std::wstring RelativePath() const;

  STDMETHODIMP GetQualifierSet(IWbemQualifierSet**) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) override;
  STDMETHODIMP Put(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE type) override;
  STDMETHODIMP Delete(LPCWSTR) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP GetNames(LPCWSTR qualifier, LONG flags, VARIANT* qualifierValue, SAFEARRAY** names) override;
  STDMETHODIMP BeginEnumeration(LONG flags) override;
  STDMETHODIMP Next(LONG flags, BSTR* name, VARIANT* value, CIMTYPE* type, LONG* flavor) override;
  STDMETHODIMP EndEnumeration() override;
  STDMETHODIMP GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP Clone(IWbemClassObject** copy) override;
  STDMETHODIMP GetObjectText(LONG, BSTR*) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP SpawnDerivedClass(LONG, IWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP SpawnInstance(LONG flags, IWbemClassObject** instance) override;
  STDMETHODIMP CompareTo(LONG, IWbemClassObject*) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP GetPropertyOrigin(LPCWSTR, BSTR*) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP InheritsFrom(LPCWSTR) override { return WBEM_S_FALSE; }
  STDMETHODIMP GetMethod(LPCWSTR name, LONG flags, IWbemClassObject** in, IWbemClassObject** out) override;
  STDMETHODIMP PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP DeleteMethod(LPCWSTR) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP BeginMethodEnumeration(LONG) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP EndMethodEnumeration() override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP GetMethodOrigin(LPCWSTR, BSTR*) override { return WBEM_E_NOT_SUPPORTED; }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IWbemClassObject; }

 private:
  kd::ComPtr<WbemObject> Copy(LONG genus) const;
  Property* FindProperty(const wchar_t* name);
  bool SystemProperty(const std::wstring& name, VARIANT* value, CIMTYPE* type) const;

  std::wstring m_server;
  std::wstring m_namespace;
  std::wstring m_class;
  LONG m_genus;
  std::vector<Property> m_properties;
  std::vector<Method> m_methods;
  size_t m_next = 0;  // position of the property enumeration
  bool m_enumerating = false;
};

// The VARIANT type WMI uses for a CIM type.
VARTYPE VariantTypeOf(CIMTYPE type);

}  // namespace nb::wmi
