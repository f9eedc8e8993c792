#include "page_objects.h"

#include "journal.h"

namespace sidebar {
namespace {

constexpr DISPID kGetElementById = 1;

std::wstring AsText(const VARIANT& value) {
  VARIANT text;
  ::VariantInit(&text);
  std::wstring out;
  if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) && text.bstrVal) out = text.bstrVal;
  ::VariantClear(&text);
  return out;
}

}  // namespace

PageElementObject::~PageElementObject() {
  for (auto& value : m_values) ::VariantClear(&value.second);
}

HRESULT PageElementObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1) return DISP_E_UNKNOWNNAME;
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] == names[0]) {
      ids[0] = static_cast<DISPID>(i + 1);
      return S_OK;
    }
  }
  m_names.emplace_back(names[0]);
  ids[0] = static_cast<DISPID>(m_names.size());
  return S_OK;
}

HRESULT PageElementObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO*, UINT*) {
  if (id < 1 || static_cast<size_t>(id) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    VARIANT& slot = m_values[id];
    ::VariantClear(&slot);
    ::VariantCopy(&slot, &params->rgvarg[0]);
    sim::journal::Append(L"sidebar", L"element",
                         sim::journal::Details()
                             .Add(L"gadget", m_gadget)
                             .Add(L"id", m_id)
                             .Add(L"property", m_names[id - 1])
                             .Add(L"value", AsText(slot)));
    return S_OK;
  }
  if (result == nullptr) return S_OK;
  auto found = m_values.find(id);
  return found == m_values.end() ? S_OK : ::VariantCopy(result, &found->second);
}

PageDocument::PageDocument(const std::wstring& gadget, const std::vector<std::wstring>& ids) {
  for (const std::wstring& id : ids) {
    kd::ComPtr<PageElementObject> element;
    element.Attach(new PageElementObject(gadget, id));
    m_elements.push_back(element);
  }
}

HRESULT PageDocument::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1 || ::lstrcmpW(names[0], L"getElementById") != 0) return DISP_E_UNKNOWNNAME;
  ids[0] = kGetElementById;
  return S_OK;
}

HRESULT PageDocument::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
  if (id != kGetElementById) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr || params->cArgs != 1 || result == nullptr) return DISP_E_BADPARAMCOUNT;
  const std::wstring wanted = AsText(params->rgvarg[0]);
  ::VariantInit(result);
  result->vt = VT_NULL;
  for (const auto& element : m_elements) {
    if (element->id() == wanted) {
      result->vt = VT_DISPATCH;
      result->pdispVal = element.Get();
      element->AddRef();
    }
  }
  return S_OK;
}

}  // namespace sidebar
