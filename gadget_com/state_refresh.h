// CStateRefresh ("Orbelle.StateRefresh"): the ActiveX control a gadget
// places on its page only to hear its Refresh event. It owns a hidden notify
// window (notify_window.h) whose handle the gadget hands to its KGenAdapt
// object. It draws nothing; in place it is an empty child window.
#pragma once

#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>

#include "Orbelle.h"
#include "com_object.h"
#include "connection_point.h"

namespace orbelle {

// Every method here is a COM interface member, called by the hosting container or script engine
// under that interface's contract; the class itself holds only the state those calls need.
class CStateRefresh final : public CComObjectRoot,
                            public CDispatchImpl<IStateRefresh>,
                            public IPersistStreamInit,
                            public IPersistStorage,
                            public IOleControl,
                            public IOleObject,
                            public IOleInPlaceActiveObject,
                            public IViewObjectEx,
                            public IOleInPlaceObjectWindowless,
                            public ISupportErrorInfo,
                            public IConnectionPointContainer,
                            public ISpecifyPropertyPages,
                            public IQuickActivate,
                            public IDataObject,
                            public IProvideClassInfo2,
                            public IObjectSafety {
 public:
  // outer is the aggregating object's IUnknown when the control is created inside an aggregate,
  // and null otherwise.
  explicit CStateRefresh(IUnknown* outer);
  ~CStateRefresh() override;

  ORBELLE_DELEGATING_IUNKNOWN

  HRESULT Construct() override;

  // Fires Refresh on every connected sink (the notify window's thread).
  void FireRefresh(ULONG code) { m_events.FireRefresh(code); }

  // IStateRefresh
  HRESULT STDMETHODCALLTYPE get_notifyWnd(ULONG* window) override;

  // IPersist, IPersistStreamInit, IPersistStorage
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
  // Under the IPersistStreamInit contract, S_OK means there are changes since the last save and
  // S_FALSE means there are none.
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
  // When clearDirty is TRUE, the contract asks that the dirty state be cleared once the save
  // succeeds, so a following IsDirty answers S_FALSE.
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
  // This reports the most bytes Save can write, so that a container can size the stream before
  // saving.
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  // A container calls either this or one of the Load overloads, once, before it uses the object; a
  // second initialisation is outside the contract.
  HRESULT STDMETHODCALLTYPE InitNew() override;
  HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override;
  // sameAsLoad is TRUE when storage is the one the object was loaded from. The container then
  // calls SaveCompleted, and between HandsOffStorage and SaveCompleted the object must not touch
  // any storage.
  HRESULT STDMETHODCALLTYPE Save(IStorage* storage, BOOL sameAsLoad) override;
  HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE HandsOffStorage() override;

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* msg) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override;
  // FreezeEvents calls nest: each TRUE is matched later by a FALSE, and events stay held until the
  // last FALSE.
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  // Under the IOleObject contract, the site handed out carries a reference the caller releases,
  // and it is null when no site is set.
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
  // saveOption is one of OLECLOSE_SAVEIFDIRTY, OLECLOSE_NOSAVE or OLECLOSE_PROMPTSAVE.
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
  // verb is an OLEIVERB_ value or a positive verb of the object's own; parent and rect are the
  // container window and the object's place in it.
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                                   LPCRECT rect) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* name) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  // The cookie returned in connection is the value Unadvise takes back.
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override;
  // The answer is a set of OLEMISC_ flags for the given aspect.
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

  // IOleWindow, IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  // Returning S_FALSE hands the message back to the container to translate.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;

  // IOleInPlaceObject, IOleInPlaceObjectWindowless
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  // position is the object's rectangle in the container window's client coordinates, and clip is
  // the visible part of it.
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  // A windowless control receives its messages here instead of through a window procedure; S_FALSE
  // tells the container the message was not handled.
  HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** target) override;

  // IViewObject, IViewObject2, IViewObjectEx
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc,
                                 HDC drawDc, LPCRECTL bounds, LPCRECTL window,
                                 BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR), ULONG_PTR contArg) override;
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                                        HDC targetDc, LOGPALETTE** colors) override;
  // The key written to freeze is the value Unfreeze takes back.
  HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
  // aspects selects the DVASPECT_ values to report, and flags holds ADVF_ options.
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
  HRESULT STDMETHODCALLTYPE GetRect(DWORD aspect, LPRECTL rect) override;
  HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* status) override;
  // location is in client coordinates and closeHint is in HIMETRIC; *hit receives a HITRESULT_
  // value.
  HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint,
                                          DWORD* hit) override;
  HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG closeHint,
                                         DWORD* hit) override;
  HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC targetDc,
                                             DVEXTENTINFO* info, LPSIZEL size) override;

  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  // iid names the event interface whose connection point is asked for.
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // ISpecifyPropertyPages
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

  // IQuickActivate
  HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  // Content extents are in HIMETRIC, the same unit as m_extent.
  HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override;
  HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL size) override;

  // IDataObject: the control offers no data formats.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advise) override;

  // IProvideClassInfo, IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  // With GUIDKIND_DEFAULT_SOURCE_DISP_IID, kind asks for the control's default event interface.
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  // IObjectSafety
  HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  // Only the INTERFACESAFE_ bits set in mask are changed, each to its value in enabled.
  HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT ActivateInPlace();
  void SetDirty() { m_dirty = true; }

  // Window handles have 32 significant bits even in 64-bit processes, so a handle fits the ULONG
  // type that get_notifyWnd uses.
  HWND m_notifyWindow = nullptr;
  // FireRefresh forwards each Refresh code to this connection point, which calls every sink
  // connected to it.
  CEventConnectionPoint m_events;

  // The extent in HIMETRIC, the only persistent properties ("_cx", "_cy").
  SIZEL m_extent = {2540, 2540};
  // Raised by SetDirty.
  bool m_dirty = false;
  DWORD m_safety = 0;
  // Starts at zero.
  LONG m_freezeCount = 0;

  // Each ComPtr below holds one reference to its interface until it is reset or the object is
  // destroyed.
  kd::ComPtr<IOleClientSite> m_site;
  kd::ComPtr<IOleAdviseHolder> m_oleAdvise;
  kd::ComPtr<IAdviseSink> m_viewAdvise;
  DWORD m_viewAdviseAspects = 0;
  DWORD m_viewAdviseFlags = 0;
  kd::ComPtr<IOleInPlaceSite> m_inPlaceSite;
  // The empty child window the control has while it is in place.
  HWND m_childWindow = nullptr;
  RECT m_position = {};
};

}  // namespace orbelle
