#include "gadget_host.h"

#include <ocidl.h>

#include "journal.h"
#include "page_objects.h"
#include "script_object.h"

namespace sidebar {
namespace {

// {F414C260-6AC0-11CF-B6D1-00AA00BBBB58}: Windows' JScript engine.
constexpr CLSID kJScript = {0xF414C260, 0x6AC0, 0x11CF, {0xB6, 0xD1, 0x00, 0xAA, 0x00, 0xBB, 0xBB, 0x58}};
constexpr wchar_t kDocument[] = L"document";

std::wstring EventFunction(size_t index) { return L"__sidebar_event_" + std::to_wstring(index); }
std::wstring ClickFunction(const std::wstring& id) { return L"__sidebar_click_" + id; }
constexpr wchar_t kLoadFunction[] = L"__sidebar_onload";

// The source interface's type information of a control, for its event names.
kd::ComPtr<ITypeInfo> SourceTypeInfo(IUnknown* control) {
  kd::ComPtr<IProvideClassInfo> provider;
  kd::ComPtr<ITypeInfo> coclass, source;
  if (FAILED(control->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(provider.GetAddressOf()))) ||
      FAILED(provider->GetClassInfo(coclass.GetAddressOf()))) {
    return source;
  }
  TYPEATTR* attributes = nullptr;
  if (FAILED(coclass->GetTypeAttr(&attributes))) return source;
  const WORD count = attributes->cImplTypes;
  coclass->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < count; ++i) {
    INT flags = 0;
    HREFTYPE reference = 0;
    if (SUCCEEDED(coclass->GetImplTypeFlags(i, &flags)) && (flags & IMPLTYPEFLAG_FSOURCE) &&
        (flags & IMPLTYPEFLAG_FDEFAULT) && SUCCEEDED(coclass->GetRefTypeOfImplType(i, &reference))) {
      coclass->GetRefTypeInfo(reference, source.GetAddressOf());
      break;
    }
  }
  return source;
}

// Hears one control's events and runs the page's event scripts for them.
class EventSink final : public ScriptObject {
 public:
  EventSink(GadgetHost* host, std::wstring control, kd::ComPtr<ITypeInfo> source,
            std::vector<std::pair<std::wstring, std::wstring>> functions)
      : m_host(host), m_control(std::move(control)), m_source(std::move(source)), m_functions(std::move(functions)) {}

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    BSTR name = nullptr;
    UINT names = 0;
    if (!m_source || FAILED(m_source->GetNames(id, &name, 1, &names)) || names == 0) return S_OK;
    const std::wstring event = name;
    ::SysFreeString(name);
    sim::journal::Append(L"sidebar", L"event",
                         sim::journal::Details().Add(L"control", m_control).Add(L"event", event));
    for (const auto& f : m_functions) {
      if (f.first != event) continue;
      // The arguments arrive last first.
      std::vector<VARIANT> arguments;
      for (UINT i = params ? params->cArgs : 0; i > 0; --i) arguments.push_back(params->rgvarg[i - 1]);
      m_host->CallFunction(f.second, arguments);
    }
    return S_OK;
  }

 private:
  GadgetHost* m_host;
  std::wstring m_control;
  kd::ComPtr<ITypeInfo> m_source;
  std::vector<std::pair<std::wstring, std::wstring>> m_functions;  // event, function
};

}  // namespace

GadgetHost::~GadgetHost() { Close(); }

bool GadgetHost::Fail(const wchar_t* why, HRESULT hr) {
  sim::journal::Append(L"sidebar", L"gadget",
                       sim::journal::Details().Add(L"folder", m_page.folder).Add(L"result", why).AddHex(L"hr",
                                                                                                         static_cast<ULONG>(hr)));
  Close();
  return false;
}

bool GadgetHost::Start() {
  HRESULT hr = ::CoCreateInstance(kJScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                  reinterpret_cast<void**>(m_engine.GetAddressOf()));
  if (FAILED(hr)) return Fail(L"no-engine", hr);
  kd::ComPtr<IActiveScriptParse> parse;
  if (FAILED(hr = m_engine.As(&parse)) || FAILED(hr = parse->InitNew()) ||
      FAILED(hr = m_engine->SetScriptSite(this))) {
    return Fail(L"no-engine", hr);
  }
  for (const PageObject& object : m_page.objects) {
    Control control{object.id, nullptr, nullptr, 0};
    hr = ::CoCreateInstance(object.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(control.object.GetAddressOf()));
    if (FAILED(hr)) return Fail(L"no-control", hr);
    m_controls.push_back(control);
    m_engine->AddNamedItem(object.id.c_str(), SCRIPTITEM_ISVISIBLE);
  }
  std::vector<std::wstring> ids;
  for (const PageElement& element : m_page.elements) ids.push_back(element.id);
  m_document.Attach(new PageDocument(m_page.folder, ids));
  m_engine->AddNamedItem(kDocument, SCRIPTITEM_ISVISIBLE);

  for (const std::wstring& script : m_page.scripts) Parse(script);
  for (size_t i = 0; i < m_page.events.size(); ++i) {
    const PageEventScript& e = m_page.events[i];
    Parse(L"function " + EventFunction(i) + L"(" + e.parameters + L") {\n" + e.body + L"\n}");
  }
  for (const PageElement& element : m_page.elements) {
    if (!element.onclick.empty()) Parse(L"function " + ClickFunction(element.id) + L"() {\n" + element.onclick + L"\n}");
  }
  Parse(std::wstring(L"function ") + kLoadFunction + L"() {\n" + m_page.onload + L"\n}");
  if (FAILED(hr = m_engine->SetScriptState(SCRIPTSTATE_CONNECTED))) return Fail(L"not-connected", hr);
  for (Control& control : m_controls) ConnectEvents(&control);

  sim::journal::Append(L"sidebar", L"gadget", sim::journal::Details().Add(L"folder", m_page.folder).Add(L"result", L"running"));
  CallFunction(kLoadFunction, {});
  return true;
}

bool GadgetHost::Parse(const std::wstring& code) {
  kd::ComPtr<IActiveScriptParse> parse;
  if (!m_engine || FAILED(m_engine.As(&parse))) return false;
  EXCEPINFO exception = {};
  const HRESULT hr = parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISVISIBLE,
                                            nullptr, &exception);
  ::SysFreeString(exception.bstrSource);
  ::SysFreeString(exception.bstrDescription);
  ::SysFreeString(exception.bstrHelpFile);
  return SUCCEEDED(hr);
}

void GadgetHost::ConnectEvents(Control* control) {
  std::vector<std::pair<std::wstring, std::wstring>> functions;
  for (size_t i = 0; i < m_page.events.size(); ++i) {
    if (m_page.events[i].object == control->id) functions.emplace_back(m_page.events[i].event, EventFunction(i));
  }
  if (functions.empty()) return;
  kd::ComPtr<IProvideClassInfo2> provider;
  kd::ComPtr<IConnectionPointContainer> container;
  GUID source = GUID_NULL;
  if (FAILED(control->object.As(&provider)) || FAILED(provider->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source)) ||
      FAILED(control->object.As(&container)) ||
      FAILED(container->FindConnectionPoint(source, control->point.GetAddressOf()))) {
    return;
  }
  kd::ComPtr<IDispatch> sink;
  sink.Attach(new EventSink(this, control->id, SourceTypeInfo(control->object.Get()), functions));
  if (SUCCEEDED(control->point->Advise(sink.Get(), &control->cookie))) m_sinks.push_back(sink);
}

void GadgetHost::CallFunction(const std::wstring& name, std::vector<VARIANT> arguments) {
  kd::ComPtr<IDispatch> script;
  if (!m_engine || FAILED(m_engine->GetScriptDispatch(nullptr, script.GetAddressOf()))) return;
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
  if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return;
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  VARIANT result;
  ::VariantInit(&result);
  script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  ::VariantClear(&result);
}

bool GadgetHost::Click(POINT point) {
  for (const PageElement& element : m_page.elements) {
    if (element.onclick.empty() || !::PtInRect(&element.rect, point)) continue;
    sim::journal::Append(L"sidebar", L"click",
                         sim::journal::Details().Add(L"folder", m_page.folder).Add(L"element", element.id));
    CallFunction(ClickFunction(element.id), {});
    return true;
  }
  return false;
}

void GadgetHost::Close() {
  for (Control& control : m_controls) {
    if (control.point) control.point->Unadvise(control.cookie);
  }
  m_sinks.clear();
  if (m_engine) {
    m_engine->SetScriptState(SCRIPTSTATE_DISCONNECTED);
    m_engine->Close();
  }
  m_engine.Reset();
  m_controls.clear();
  m_document.Reset();
}

HRESULT GadgetHost::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IActiveScriptSite) {
    *object = static_cast<IActiveScriptSite*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT GadgetHost::GetLCID(LCID* lcid) {
  *lcid = LOCALE_USER_DEFAULT;
  return S_OK;
}

HRESULT GadgetHost::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  if (item != nullptr) *item = nullptr;
  IUnknown* found = nullptr;
  if (::lstrcmpW(name, kDocument) == 0) found = m_document.Get();
  for (const Control& control : m_controls) {
    if (control.id == name) found = control.object.Get();
  }
  if (found == nullptr) return TYPE_E_ELEMENTNOTFOUND;
  if ((mask & SCRIPTINFO_IUNKNOWN) && item != nullptr) {
    *item = found;
    found->AddRef();
  }
  return S_OK;
}

HRESULT GadgetHost::GetDocVersionString(BSTR* version) {
  *version = nullptr;
  return E_NOTIMPL;
}

HRESULT GadgetHost::OnScriptError(IActiveScriptError* error) {
  EXCEPINFO exception = {};
  DWORD context = 0;
  ULONG line = 0;
  LONG column = 0;
  error->GetExceptionInfo(&exception);
  error->GetSourcePosition(&context, &line, &column);
  sim::journal::Append(L"sidebar", L"script-error",
                       sim::journal::Details()
                           .Add(L"folder", m_page.folder)
                           .Add(L"line", static_cast<long long>(line))
                           .Add(L"description", exception.bstrDescription ? exception.bstrDescription : L""));
  ::SysFreeString(exception.bstrSource);
  ::SysFreeString(exception.bstrDescription);
  ::SysFreeString(exception.bstrHelpFile);
  return S_OK;
}

}  // namespace sidebar
