// The StateRefresh control's one connection point, for _IStateRefreshEvents:
// sinks in connection order, each fired through its IDispatch.
#pragma once

#include <ocidl.h>

#include <vector>

#include "com_ptr.h"

namespace orbelle {

class CEventConnectionPoint final : public IConnectionPoint {
 public:
  // container: the control, whose lifetime the point shares.
  explicit CEventConnectionPoint(IConnectionPointContainer* container) : m_container(container) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return m_container->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return m_container->Release(); }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

  // Invokes dispid 1 (Refresh) with code on every sink; a failing sink
  // does not stop the others.
  void FireRefresh(ULONG code);
  // Lets every sink go (the control's teardown).
  void DisconnectAll() { m_sinks.clear(); }

 private:
  struct Sink {
    DWORD cookie;
    kd::ComPtr<IUnknown> unknown;
    kd::ComPtr<IDispatch> dispatch;
  };

  IConnectionPointContainer* m_container;
  std::vector<Sink> m_sinks;
  DWORD m_nextCookie = 1;
};

// A one-time list of connection points or connections, as the container
// and the point hand them out.
IEnumConnectionPoints* NewConnectionPointsEnumerator(IConnectionPoint* point);
IEnumConnections* NewConnectionsEnumerator(const std::vector<CONNECTDATA>& connections);

}  // namespace orbelle
