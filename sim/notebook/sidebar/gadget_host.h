// Runs one gadget's page in the Sidebar's process, as the Sidebar's HTML
// host does with Windows' JScript engine: the page's controls are created
// by class id and named by their ids, its scripts run in page order, its
// event scripts run when the controls fire their events, its onload script
// runs once all is in place, and a click on an element runs its onclick.
// Script errors are journalled (sidebar script-error).
#pragma once

#include <windows.h>
#include <activscp.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "gadget_page.h"

namespace sidebar {

class GadgetHost final : public IActiveScriptSite {
 public:
  explicit GadgetHost(GadgetPage page) : m_page(std::move(page)) {}
  ~GadgetHost();

  // False (journalled) when the engine or a control cannot be had.
  bool Start();
  // The element at the point of the gadget (its own coordinates); runs its
  // onclick. False when no clickable element is there.
  bool Click(POINT point);
  // Ends the scripts and lets the controls go.
  void Close();

  // Runs a function of the page's scripts with the arguments.
  void CallFunction(const std::wstring& name, std::vector<VARIANT> arguments);
  const std::wstring& folder() const { return m_page.folder; }

  // IActiveScriptSite; the host lives as long as the Sidebar's shelf keeps it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLCID(LCID* lcid) override;
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* version) override;
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override;
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

 private:
  struct Control {
    std::wstring id;
    kd::ComPtr<IUnknown> object;
    kd::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
  };

  bool Parse(const std::wstring& code);
  void ConnectEvents(Control* control);
  bool Fail(const wchar_t* why, HRESULT hr);

  GadgetPage m_page;
  kd::ComPtr<IActiveScript> m_engine;
  kd::ComPtr<IDispatch> m_document;
  std::vector<Control> m_controls;
  std::vector<kd::ComPtr<IDispatch>> m_sinks;
};

}  // namespace sidebar
