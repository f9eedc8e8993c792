/*
 * An ActiveX control that paints nothing: it answers the OLE embedding, view, persistence,
 * quick-activation and safety interfaces so a container can host it, and through IStateRefresh
 * hands out the notify window made in Construct. FindInterface maps each supported IID to one
 * base, several IIDs sharing one. The only persisted state is the extent, a version DWORD then a
 * SIZEL, in a stream or a storage's "Contents" stream, with m_dirty tracking changes. In-place
 * activation creates an empty child window at the site's position; InPlaceDeactivate, Close and
 * the destructor remove it.
 */
#include "state_refresh.h"

#include <olectl.h>

#include "notify_window.h"

namespace orbelle {
namespace {

// Recompose on resize, can't link inside, inside-out, activate when
// visible, set client site first (the registry's MiscStatus\1).
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
// Ties these flags to the OLEMISC text registered for the class; a change to one needs the same
// change to the other.
static_assert(kMiscStatus == 131473, "the control's registered miscellaneous status");

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
static_assert(kChildStyle == 0x56000000, "the in-place window's styles");
constexpr wchar_t kChildClass[] = L"Orbelle StateRefresh";

// The only option bits SetInterfaceSafetyOptions accepts and GetInterfaceSafetyOptions reports as
// supported.
constexpr DWORD kSafeOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// Stream layout of the persistent extent: a version, then _cx and _cy.
constexpr DWORD kStreamVersion = 0x0100;
// The stream that Load and Save use inside a storage.
constexpr wchar_t kContentsStream[] = L"Contents";

// The in-place window draws nothing and only exists to be placed.
HWND CreateChildWindow(HWND parent, const RECT& position) {
  HINSTANCE instance = Module().Instance();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &::DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = kChildClass;
  // A class left registered by another live window gives ERROR_CLASS_ALREADY_EXISTS, which is
  // accepted; any other failure means no window.
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  // The rectangle becomes origin and size: {10, 20, 110, 70} places a 100 by 50 window at (10,
  // 20).
  return ::CreateWindowExW(0, kChildClass, L"", kChildStyle, position.left, position.top,
                           position.right - position.left, position.bottom - position.top, parent, nullptr, instance,
                           nullptr);
}

HRESULT ReadExact(IStream* stream, void* data, ULONG size) {
  ULONG read = 0;
  const HRESULT hr = stream->Read(data, size, &read);
  if (FAILED(hr)) return hr;
  // A short read is an error, so a truncated stream never yields a partly read value.
  return read == size ? S_OK : STG_E_READFAULT;
}

}  // namespace

// The event point gets the container pointer, which enumerators reached through it can use.
CStateRefresh::CStateRefresh(IUnknown* outer)
    : CComObjectRoot(outer), m_events(static_cast<IConnectionPointContainer*>(this)) {}

HRESULT CStateRefresh::Construct() {
  // Construct succeeds even when no notify window was created; m_notifyWindow then stays null.
  m_notifyWindow = CreateNotifyWindow(this);
  return S_OK;
}

// Deactivating first tells the in-place site before the rest is torn down; the event sinks are
// disconnected last.
CStateRefresh::~CStateRefresh() {
  InPlaceDeactivate();
  if (m_notifyWindow != nullptr) DestroyNotifyWindow(m_notifyWindow);
  m_events.DisconnectAll();
}

void* CStateRefresh::FindInterface(REFIID iid) {
  // IDispatch resolves to the IStateRefresh base; an IID with no match returns null.
  if (iid == IID_IDispatch || iid == __uuidof(IStateRefresh)) return static_cast<IStateRefresh*>(this);
  if (iid == IID_IPersist || iid == IID_IPersistStreamInit) return static_cast<IPersistStreamInit*>(this);
  if (iid == IID_IPersistStorage) return static_cast<IPersistStorage*>(this);
  if (iid == IID_IOleControl) return static_cast<IOleControl*>(this);
  if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
  if (iid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
  if (iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx) {
    return static_cast<IViewObjectEx*>(this);
  }
  if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject || iid == IID_IOleInPlaceObjectWindowless) {
    return static_cast<IOleInPlaceObjectWindowless*>(this);
  }
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(this);
  if (iid == IID_IQuickActivate) return static_cast<IQuickActivate*>(this);
  if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
  if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) return static_cast<IProvideClassInfo2*>(this);
  if (iid == IID_IObjectSafety) return static_cast<IObjectSafety*>(this);
  return nullptr;
}

// IStateRefresh

HRESULT CStateRefresh::get_notifyWnd(ULONG* window) {
  // Window handles fit in 32 bits; the KGenAdapt object widens it again.
  if (window != nullptr) *window = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(m_notifyWindow));
  // A null out pointer is accepted and nothing is written; a missing notify window reads as 0.
  return S_OK;
}

// Persistence

HRESULT CStateRefresh::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_StateRefresh;
  return S_OK;
}

HRESULT CStateRefresh::IsDirty() { return m_dirty ? S_OK : S_FALSE; }

// The extent is read into a local first, so a bad version or a short stream leaves m_extent
// unchanged; only a full read clears m_dirty.
HRESULT CStateRefresh::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  DWORD version = 0;
  SIZEL extent = {};
  HRESULT hr = ReadExact(stream, &version, sizeof(version));
  if (SUCCEEDED(hr) && version != kStreamVersion) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = ReadExact(stream, &extent, sizeof(extent));
  if (FAILED(hr)) return hr;
  m_extent = extent;
  m_dirty = false;
  return S_OK;
}

HRESULT CStateRefresh::Save(IStream* stream, BOOL clearDirty) {
  if (stream == nullptr) return E_POINTER;
  HRESULT hr = stream->Write(&kStreamVersion, sizeof(kStreamVersion), nullptr);
  if (SUCCEEDED(hr)) hr = stream->Write(&m_extent, sizeof(m_extent), nullptr);
  // Dirty is cleared only when both writes succeeded and the caller asked for it.
  if (SUCCEEDED(hr) && clearDirty) m_dirty = false;
  return hr;
}

HRESULT CStateRefresh::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  // A DWORD version of 4 bytes plus a SIZEL of two LONGs, 8 bytes: 12 in all.
  size->QuadPart = sizeof(kStreamVersion) + sizeof(m_extent);
  return S_OK;
}

// The extent keeps whatever value it already has.
HRESULT CStateRefresh::InitNew() {
  m_dirty = false;
  return S_OK;
}

HRESULT CStateRefresh::InitNew(IStorage*) { return InitNew(); }

HRESULT CStateRefresh::Load(IStorage* storage) {
  if (storage == nullptr) return E_POINTER;
  kd::ComPtr<IStream> stream;
  // Read-only and exclusive; a storage without the stream fails here with the storage's error.
  HRESULT hr = storage->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                   stream.GetAddressOf());
  return SUCCEEDED(hr) ? Load(stream.Get()) : hr;
}

HRESULT CStateRefresh::Save(IStorage* storage, BOOL) {
  if (storage == nullptr) return E_POINTER;
  kd::ComPtr<IStream> stream;
  // STGM_CREATE replaces an existing stream, and Save is told to clear the dirty flag.
  HRESULT hr = storage->CreateStream(kContentsStream, STGM_WRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0,
                                     stream.GetAddressOf());
  return SUCCEEDED(hr) ? Save(stream.Get(), TRUE) : hr;
}

HRESULT CStateRefresh::SaveCompleted(IStorage*) { return S_OK; }
HRESULT CStateRefresh::HandsOffStorage() { return S_OK; }

// IOleControl

HRESULT CStateRefresh::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) return E_POINTER;
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

HRESULT CStateRefresh::OnMnemonic(MSG*) { return E_NOTIMPL; }
HRESULT CStateRefresh::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT CStateRefresh::FreezeEvents(BOOL freeze) {
  // A counter that never goes below zero: freeze, freeze, unfreeze leaves 1; an unfreeze at 0
  // leaves 0.
  m_freezeCount += freeze ? 1 : (m_freezeCount > 0 ? -1 : 0);
  return S_OK;
}

// IOleObject

HRESULT CStateRefresh::SetClientSite(IOleClientSite* site) {
  // A null site drops the one held.
  m_site = site;
  return S_OK;
}

HRESULT CStateRefresh::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = m_site.Get();
  // The caller gets its own reference, as an out parameter requires.
  if (*site != nullptr) (*site)->AddRef();
  return S_OK;
}

HRESULT CStateRefresh::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// The in-place window goes first, then the advise sinks are told of the close.
HRESULT CStateRefresh::Close(DWORD) {
  InPlaceDeactivate();
  if (m_oleAdvise) m_oleAdvise->SendOnClose();
  return S_OK;
}

HRESULT CStateRefresh::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT CStateRefresh::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT CStateRefresh::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT CStateRefresh::GetClipboardData(DWORD, IDataObject** data) {
  if (data != nullptr) *data = nullptr;
  return E_NOTIMPL;
}

HRESULT CStateRefresh::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) {
  // A site passed here is kept only when none is held yet.
  if (site != nullptr && !m_site) m_site = site;
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      return ActivateInPlace();
    case OLEIVERB_HIDE:
      if (m_childWindow != nullptr) ::ShowWindow(m_childWindow, SW_HIDE);
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      // Unknown positive verbs get OLEOBJ_S_INVALIDVERB and negative ones E_NOTIMPL: verb 5 gives
      // the first, -7 the second.
      return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
  }
}

HRESULT CStateRefresh::ActivateInPlace() {
  // Already active: nothing to do, so repeated activation verbs are harmless.
  if (m_childWindow != nullptr) return S_OK;
  if (!m_site) return E_UNEXPECTED;
  kd::ComPtr<IOleInPlaceSite> site;
  HRESULT hr = m_site.As(&site);
  if (FAILED(hr)) return hr;
  // S_FALSE is a refusal as well; only S_OK goes on.
  if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
  // The site hears of activation before the window exists, so on window failure it is told of
  // deactivation again below.
  hr = site->OnInPlaceActivate();
  if (FAILED(hr)) return hr;
  HWND parent = nullptr;
  site->GetWindow(&parent);
  kd::ComPtr<IOleInPlaceFrame> frame;
  kd::ComPtr<IOleInPlaceUIWindow> document;
  RECT position = {};
  RECT clip = {};
  OLEINPLACEFRAMEINFO frameInfo = {};
  frameInfo.cb = sizeof(frameInfo);
  site->GetWindowContext(frame.GetAddressOf(), document.GetAddressOf(), &position, &clip, &frameInfo);
  m_childWindow = CreateChildWindow(parent, position);
  if (m_childWindow == nullptr) {
    site->OnInPlaceDeactivate();
    return E_FAIL;
  }
  m_position = position;
  // Kept so InPlaceDeactivate can tell this site when the window goes.
  m_inPlaceSite = site;
  return S_OK;
}

HRESULT CStateRefresh::EnumVerbs(IEnumOLEVERB** verbs) { return ::OleRegEnumVerbs(CLSID_StateRefresh, verbs); }
HRESULT CStateRefresh::Update() { return S_OK; }
HRESULT CStateRefresh::IsUpToDate() { return S_OK; }
HRESULT CStateRefresh::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT CStateRefresh::GetUserType(DWORD form, LPOLESTR* name) {
  return ::OleRegGetUserType(CLSID_StateRefresh, form, name);
}

HRESULT CStateRefresh::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (size == nullptr) return E_POINTER;
  // Only a changed size marks the object dirty, so setting the same extent keeps it clean.
  if (size->cx != m_extent.cx || size->cy != m_extent.cy) SetDirty();
  m_extent = *size;
  return S_OK;
}

HRESULT CStateRefresh::GetExtent(DWORD aspect, SIZEL* size) {
  // Any aspect but content fails here with E_FAIL, unlike SetExtent's DV_E_DVASPECT.
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  if (size == nullptr) return E_POINTER;
  *size = m_extent;
  return S_OK;
}

HRESULT CStateRefresh::Advise(IAdviseSink* sink, DWORD* connection) {
  // The holder is made on the first Advise; Unadvise and EnumAdvise before that fail without one.
  if (!m_oleAdvise) {
    const HRESULT hr = ::CreateOleAdviseHolder(m_oleAdvise.GetAddressOf());
    if (FAILED(hr)) return hr;
  }
  return m_oleAdvise->Advise(sink, connection);
}

HRESULT CStateRefresh::Unadvise(DWORD connection) {
  return m_oleAdvise ? m_oleAdvise->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT CStateRefresh::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise == nullptr) return E_POINTER;
  *advise = nullptr;
  return m_oleAdvise ? m_oleAdvise->EnumAdvise(advise) : E_FAIL;
}

HRESULT CStateRefresh::GetMiscStatus(DWORD, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

HRESULT CStateRefresh::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// IOleWindow, IOleInPlaceActiveObject

HRESULT CStateRefresh::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = m_childWindow;
  // Before in-place activation the caller gets null and E_FAIL.
  return m_childWindow != nullptr ? S_OK : E_FAIL;
}

HRESULT CStateRefresh::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT CStateRefresh::TranslateAccelerator(LPMSG) { return S_FALSE; }
HRESULT CStateRefresh::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT CStateRefresh::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT CStateRefresh::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT CStateRefresh::EnableModeless(BOOL) { return S_OK; }

// IOleInPlaceObject, IOleInPlaceObjectWindowless

HRESULT CStateRefresh::InPlaceDeactivate() {
  // Safe to call again: with no window there is nothing to do, which lets Close and the destructor
  // both call it.
  if (m_childWindow == nullptr) return S_OK;
  ::DestroyWindow(m_childWindow);
  m_childWindow = nullptr;
  // The class goes with the last window, so no class of an unloaded copy
  // of the library stays behind (fails harmlessly while another exists).
  ::UnregisterClassW(kChildClass, Module().Instance());
  // The site is told after the window is gone, then released.
  if (m_inPlaceSite) m_inPlaceSite->OnInPlaceDeactivate();
  m_inPlaceSite.Reset();
  return S_OK;
}

HRESULT CStateRefresh::UIDeactivate() { return S_OK; }

HRESULT CStateRefresh::SetObjectRects(LPCRECT position, LPCRECT) {
  if (position == nullptr) return E_POINTER;
  // The position is kept even when not active; a later ActivateInPlace takes the site's position
  // instead.
  m_position = *position;
  if (m_childWindow != nullptr) {
    ::MoveWindow(m_childWindow, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
  }
  return S_OK;
}

HRESULT CStateRefresh::ReactivateAndUndo() { return E_NOTIMPL; }
HRESULT CStateRefresh::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return S_FALSE; }

HRESULT CStateRefresh::GetDropTarget(IDropTarget** target) {
  if (target != nullptr) *target = nullptr;
  return E_NOTIMPL;
}

// IViewObject, IViewObject2, IViewObjectEx

HRESULT CStateRefresh::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDc, LPCRECTL, LPCRECTL,
                            BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // Succeeds without painting whenever a target DC is given.
  return drawDc != nullptr ? S_OK : E_INVALIDARG;  // nothing to paint
}

HRESULT CStateRefresh::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
  if (colors != nullptr) *colors = nullptr;
  return S_FALSE;
}

HRESULT CStateRefresh::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT CStateRefresh::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT CStateRefresh::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  // One sink at a time: a new call replaces the old one and a null sink clears it.
  m_viewAdvise = sink;
  m_viewAdviseAspects = aspects;
  m_viewAdviseFlags = flags;
  return S_OK;
}

HRESULT CStateRefresh::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) *aspects = m_viewAdviseAspects;
  if (flags != nullptr) *flags = m_viewAdviseFlags;
  if (sink != nullptr) {
    *sink = m_viewAdvise.Get();
    if (*sink != nullptr) (*sink)->AddRef();
  }
  return S_OK;
}

HRESULT CStateRefresh::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) { return GetExtent(aspect, size); }

HRESULT CStateRefresh::GetRect(DWORD aspect, LPRECTL rect) {
  if (rect == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *rect = {0, 0, m_extent.cx, m_extent.cy};
  return S_OK;
}

HRESULT CStateRefresh::GetViewStatus(DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = 0;  // transparent: nothing is drawn
  return S_OK;
}

HRESULT CStateRefresh::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG, DWORD* hit) {
  if (bounds == nullptr || hit == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  *hit = ::PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT CStateRefresh::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG, DWORD* hit) {
  if (bounds == nullptr || location == nullptr || hit == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  RECT overlap;
  *hit = ::IntersectRect(&overlap, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT CStateRefresh::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) {
  return E_NOTIMPL;
}

// ISupportErrorInfo

HRESULT CStateRefresh::InterfaceSupportsErrorInfo(REFIID iid) {
  // Only IStateRefresh raises rich error information.
  return iid == __uuidof(IStateRefresh) ? S_OK : S_FALSE;
}

// IConnectionPointContainer

HRESULT CStateRefresh::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = NewConnectionPointsEnumerator(&m_events);
  // The enumerator covers the single event point.
  return *points != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CStateRefresh::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  // Only the events dispinterface has a connection point.
  if (iid != DIID__IStateRefreshEvents) return CONNECT_E_NOCONNECTION;
  *point = &m_events;
  // The out pointer carries a reference, as COM out parameters require.
  m_events.AddRef();
  return S_OK;
}

// ISpecifyPropertyPages

HRESULT CStateRefresh::GetPages(CAUUID* pages) {
  if (pages == nullptr) return E_POINTER;
  pages->cElems = 0;
  pages->pElems = nullptr;
  return S_OK;
}

// IQuickActivate

HRESULT CStateRefresh::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (container == nullptr || control == nullptr) return E_POINTER;
  // Both structures must be at least the size this code knows, so older smaller layouts are
  // refused.
  if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) return E_INVALIDARG;
  if (container->pClientSite != nullptr) SetClientSite(container->pClientSite);
  if (container->pAdviseSink != nullptr) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  // The control structure is cleared and refilled, but keeps the caller's size.
  const ULONG size = control->cbSize;
  ::ZeroMemory(control, size);
  control->cbSize = size;
  control->dwMiscStatus = kMiscStatus;
  control->dwViewStatus = 0;
  // The event sink is advised here so the container needs no separate connection-point call.
  if (container->pUnkEventSink != nullptr) m_events.Advise(container->pUnkEventSink, &control->dwEventCookie);
  return S_OK;
}

HRESULT CStateRefresh::SetContentExtent(LPSIZEL size) { return SetExtent(DVASPECT_CONTENT, size); }
HRESULT CStateRefresh::GetContentExtent(LPSIZEL size) { return GetExtent(DVASPECT_CONTENT, size); }

// IDataObject

HRESULT CStateRefresh::GetData(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
HRESULT CStateRefresh::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
HRESULT CStateRefresh::QueryGetData(FORMATETC*) { return DV_E_FORMATETC; }

HRESULT CStateRefresh::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  if (out != nullptr) out->ptd = nullptr;
  return E_NOTIMPL;
}

HRESULT CStateRefresh::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT CStateRefresh::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (formats != nullptr) *formats = nullptr;
  return E_NOTIMPL;
}

HRESULT CStateRefresh::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT CStateRefresh::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT CStateRefresh::EnumDAdvise(IEnumSTATDATA** advise) {
  if (advise != nullptr) *advise = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

// IProvideClassInfo, IProvideClassInfo2

HRESULT CStateRefresh::GetClassInfo(ITypeInfo** info) { return Module().LoadTypeInfo(CLSID_StateRefresh, info); }

HRESULT CStateRefresh::GetGUID(DWORD kind, GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  // Only the default source dispinterface is known; other kinds give GUID_NULL and E_INVALIDARG.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = DIID__IStateRefreshEvents;
  return S_OK;
}

// IObjectSafety: safe for untrusted callers and data on every interface.

HRESULT CStateRefresh::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
  if (supported == nullptr || enabled == nullptr) return E_POINTER;
  void* found = nullptr;
  // The IID only has to be one the object answers; the reference is released at once.
  if (FAILED(InnerUnknown()->QueryInterface(iid, &found))) {
    *supported = *enabled = 0;
    return E_NOINTERFACE;
  }
  // One m_safety serves every interface, so any supported IID reports the same enabled bits.
  static_cast<IUnknown*>(found)->Release();
  *supported = kSafeOptions;
  *enabled = m_safety;
  return S_OK;
}

HRESULT CStateRefresh::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
  void* found = nullptr;
  if (FAILED(InnerUnknown()->QueryInterface(iid, &found))) return E_NOINTERFACE;
  static_cast<IUnknown*>(found)->Release();
  // Bits outside the two known options fail the call and change nothing.
  if ((mask & ~kSafeOptions) != 0) return E_FAIL;
  // Only bits in mask change: with both options set, a mask of both and enabled holding only the
  // untrusted-caller bit leaves just that bit set.
  m_safety = (m_safety & ~mask) | (enabled & mask);
  return S_OK;
}

}  // namespace orbelle
