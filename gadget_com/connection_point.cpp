#include "connection_point.h"

#include <olectl.h>

#include <new>

#include "Orbelle.h"
#include "orbelle_module.h"

namespace orbelle {
namespace {

constexpr DISPID kDispidRefresh = 1;

// IEnumX over a copied list; each item is AddRef'd while the list holds it.
template <class Enum, class Item, const IID* EnumIid>
class CEnumerator final : public Enum {
 public:
  explicit CEnumerator(std::vector<Item> items, size_t position = 0)
      : m_items(std::move(items)), m_position(position) {
    for (Item& item : m_items) Unknown(item)->AddRef();
    Module().Lock();
  }
  ~CEnumerator() {
    for (Item& item : m_items) Unknown(item)->Release();
    Module().Unlock();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == *EnumIid) {
      *object = static_cast<Enum*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* out, ULONG* fetched) override {
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    while (n < count && m_position < m_items.size()) {
      out[n] = m_items[m_position++];
      Unknown(out[n])->AddRef();
      ++n;
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const size_t left = m_items.size() - m_position;
    m_position += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    m_position = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(Enum** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = new (std::nothrow) CEnumerator(m_items, m_position);
    return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  static IUnknown* Unknown(IConnectionPoint* point) { return point; }
  static IUnknown* Unknown(const CONNECTDATA& data) { return data.pUnk; }

  std::vector<Item> m_items;
  size_t m_position;
  volatile LONG m_refs = 1;
};

using CPointsEnumerator = CEnumerator<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints>;
using CConnectionsEnumerator = CEnumerator<IEnumConnections, CONNECTDATA, &IID_IEnumConnections>;

}  // namespace

IEnumConnectionPoints* NewConnectionPointsEnumerator(IConnectionPoint* point) {
  return new (std::nothrow) CPointsEnumerator(std::vector<IConnectionPoint*>{point});
}

IEnumConnections* NewConnectionsEnumerator(const std::vector<CONNECTDATA>& connections) {
  return new (std::nothrow) CConnectionsEnumerator(connections);
}

HRESULT CEventConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CEventConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = DIID__IStateRefreshEvents;
  return S_OK;
}

HRESULT CEventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = m_container;
  m_container->AddRef();
  return S_OK;
}

HRESULT CEventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  Sink entry;
  // The event interface is dispatch-only: a sink answers it or IDispatch.
  if (FAILED(sink->QueryInterface(DIID__IStateRefreshEvents, reinterpret_cast<void**>(entry.dispatch.GetAddressOf()))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(entry.dispatch.GetAddressOf())))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  entry.unknown = sink;
  entry.cookie = m_nextCookie++;
  m_sinks.push_back(entry);
  *cookie = entry.cookie;
  return S_OK;
}

HRESULT CEventConnectionPoint::Unadvise(DWORD cookie) {
  for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
    if (it->cookie == cookie) {
      m_sinks.erase(it);
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT CEventConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections == nullptr) return E_POINTER;
  std::vector<CONNECTDATA> data;
  for (const Sink& sink : m_sinks) data.push_back(CONNECTDATA{sink.unknown.Get(), sink.cookie});
  *connections = NewConnectionsEnumerator(data);
  return *connections != nullptr ? S_OK : E_OUTOFMEMORY;
}

void CEventConnectionPoint::FireRefresh(ULONG code) {
  // A sink may disconnect, or release the control, while it is fired.
  const std::vector<Sink> sinks = m_sinks;
  for (const Sink& sink : sinks) {
    VARIANT argument;
    ::VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = static_cast<LONG>(code);
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    sink.dispatch->Invoke(kDispidRefresh, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                          nullptr);
  }
}

}  // namespace orbelle
