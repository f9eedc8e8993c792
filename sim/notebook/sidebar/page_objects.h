// The page's objects a gadget script reaches besides its controls: the
// document, whose getElementById gives an element, and the elements, whose
// properties the script reads and sets. Every property a script sets is
// journalled (sidebar element), so tests and people see what the gadget
// shows.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "script_object.h"

namespace sidebar {

// An element: properties by name, any name a script uses.
class PageElementObject final : public ScriptObject {
 public:
  PageElementObject(std::wstring gadget, std::wstring id) : m_gadget(std::move(gadget)), m_id(std::move(id)) {}
  ~PageElementObject() override;

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

  const std::wstring& id() const { return m_id; }

 private:
  std::wstring m_gadget;
  std::wstring m_id;
  std::vector<std::wstring> m_names;  // dispid = index + 1
  std::map<DISPID, VARIANT> m_values;
};

// The document: getElementById.
class PageDocument final : public ScriptObject {
 public:
  // Makes the element objects of the page's ids.
  PageDocument(const std::wstring& gadget, const std::vector<std::wstring>& ids);

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

 private:
  std::vector<kd::ComPtr<PageElementObject>> m_elements;
};

}  // namespace sidebar
