#include "wbem_services.h"

#include "journal.h"
#include "wbem_enumerator.h"
#include "wql.h"

namespace nb::wmi {
namespace {

void JournalQuery(const std::wstring& query, size_t rows, HRESULT hr) {
  sim::journal::Append(L"wmi", L"query",
                       sim::journal::Details()
                           .Add(L"query", query)
                           .Add(L"rows", static_cast<long long>(rows))
                           .AddHex(L"hr", static_cast<unsigned long>(hr)));
}

}  // namespace

STDMETHODIMP WbemServices::ExecQuery(const BSTR language, const BSTR query, LONG flags, IWbemContext* ctx,
                                     IEnumWbemClassObject** e) {
  if (e == nullptr || query == nullptr || language == nullptr) return WBEM_E_INVALID_PARAMETER;
  *e = nullptr;
  if (::lstrcmpiW(language, L"WQL") != 0) return WBEM_E_INVALID_QUERY_TYPE;
  Select select;
  const std::wstring text = com::FromBstr(query);
  if (!ParseSelect(text, &select) || !Serves(m_ns, select.className)) {
    return m_wine ? m_wine->ExecQuery(language, query, flags, ctx, e) : static_cast<HRESULT>(WBEM_E_INVALID_QUERY);
  }
  if (select.hasWhere) {
    JournalQuery(text, 0, WBEM_E_NOT_SUPPORTED);
    return WBEM_E_NOT_SUPPORTED;
  }
  std::vector<kd::ComPtr<WbemObject>> rows = Instances(m_ns, select.className);
  for (kd::ComPtr<WbemObject>& row : rows) {
    if (!select.properties.empty() && !row->Project(select.properties)) {
      JournalQuery(text, 0, WBEM_E_INVALID_QUERY);
      return WBEM_E_INVALID_QUERY;
    }
  }
  JournalQuery(text, rows.size(), WBEM_S_NO_ERROR);
  return com::Return(com::Make<WbemEnumerator>(std::move(rows)), e);
}

STDMETHODIMP WbemServices::CreateInstanceEnum(const BSTR className, LONG flags, IWbemContext* ctx,
                                              IEnumWbemClassObject** e) {
  if (e == nullptr || className == nullptr) return WBEM_E_INVALID_PARAMETER;
  if (!Serves(m_ns, className)) {
    return m_wine ? m_wine->CreateInstanceEnum(className, flags, ctx, e) : static_cast<HRESULT>(WBEM_E_INVALID_CLASS);
  }
  return com::Return(com::Make<WbemEnumerator>(Instances(m_ns, className)), e);
}

STDMETHODIMP WbemServices::GetObject(const BSTR path, LONG flags, IWbemContext* ctx, IWbemClassObject** object,
                                     IWbemCallResult** result) {
  if (result) *result = nullptr;
  const std::wstring p = com::FromBstr(path);
  const std::wstring className = ClassOfPath(p);
  if (!Serves(m_ns, className)) {
    return m_wine ? m_wine->GetObject(path, flags, ctx, object, result) : static_cast<HRESULT>(WBEM_E_INVALID_CLASS);
  }
  if (object == nullptr) return WBEM_E_INVALID_PARAMETER;
  *object = nullptr;
  if (p.find(L'=') == std::wstring::npos) return com::Return(ClassObject(m_ns, className), object);
  // An instance path: the class has one instance, whose path it must be.
  for (kd::ComPtr<WbemObject>& row : Instances(m_ns, className)) {
    VARIANT rel;
    ::VariantInit(&rel);
    row->Get(L"__RELPATH", 0, &rel, nullptr, nullptr);
    const bool match = ::lstrcmpiW(com::FromBstr(rel.bstrVal).c_str(),
                                   p.substr(p.find(L':') == std::wstring::npos ? 0 : p.find(L':') + 1).c_str()) == 0;
    ::VariantClear(&rel);
    if (match) return com::Return(row, object);
  }
  return WBEM_E_NOT_FOUND;
}

STDMETHODIMP WbemServices::ExecMethod(const BSTR path, const BSTR method, LONG flags, IWbemContext* ctx,
                                      IWbemClassObject* in, IWbemClassObject** out, IWbemCallResult** result) {
  const std::wstring p = com::FromBstr(path);
  if (!Serves(m_ns, ClassOfPath(p))) {
    return m_wine ? m_wine->ExecMethod(path, method, flags, ctx, in, out, result) : static_cast<HRESULT>(WBEM_E_INVALID_CLASS);
  }
  if (out) *out = nullptr;
  if (result) *result = nullptr;
  // WmiSetBrightness has no output parameters.
  return ExecuteMethod(m_ns, p, com::FromBstr(method), in);
}

}  // namespace nb::wmi
