// Orbelle.StateRefresh: its notify window, the Refresh event on a resume
// and on a refresh request, and the hybrid-sleep memos restored after a
// resume.
#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include "Orbelle.h"
#include "orbelle_fixture.h"

namespace orbelletest {
namespace {

using kd::ComPtr;

// Private messages to the notify window: in a refresh request, wParam becomes the event code; in a
// hybrid-sleep memo, wParam selects what lParam records.
constexpr UINT kRefreshRequest = WM_USER + 1001;
constexpr UINT kHybridSleepMemo = WM_USER + 1002;

// A control with a connected sink, as a gadget page holds it.
struct Control {
  // Members are built in order, so object exists before the constructor body connects the sink to
  // it and reads the window handle from it.
  ComPtr<IDispatch> object = CreateByProgId(L"Orbelle.StateRefresh");
  RefreshSink sink;
  HWND window = nullptr;

  Control() {
    EXPECT_TRUE(object);
    if (!object) return;
    EXPECT_TRUE(sink.Connect(object.Get()));
    // notifyWnd gives the window handle as a number, which is widened through ULONG_PTR back into
    // an HWND.
    window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(GetNumber(object.Get(), L"notifyWnd")));
  }
  // The disconnect in the destructor body runs before any member is destroyed, so the sink is
  // unhooked while object still holds the control.
  ~Control() { sink.Disconnect(); }
};

class StateRefreshTest : public OrbelleTest {
 protected:
  void SetUp() override {
    OrbelleTest::SetUp();
    ResetNotebook({});
  }
};

// The window is found by its class and title, is parented to the desktop, and is destroyed
// together with its control, which the inner scope lets the test observe.
TEST_F(StateRefreshTest, NotifyWindowIsAHiddenTopLevelWindowThatGoesWithItsControl) {
  HWND window = nullptr;
  {
    Control control;
    window = control.window;
    ASSERT_TRUE(::IsWindow(window));
    EXPECT_EQ(::FindWindowW(L"Zenthra Notify Class", L"Zenthra Notify Window"), window);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow());
  }
  EXPECT_FALSE(::IsWindow(window));
}

// Each sink must see code 1 exactly once; a second delivery, or one routed through gone's
// destroyed window, would change the vectors.
TEST_F(StateRefreshTest, ResumeFiresRefreshOncePerLiveControl) {
  Control first;
  Control second;
  {
    // A control already gone must never be reached through its window.
    Control gone;
  }
  SleepAndResume();
  EXPECT_EQ(first.sink.codes, std::vector<long>{1});
  EXPECT_EQ(second.sink.codes, std::vector<long>{1});
}

TEST_F(StateRefreshTest, RefreshRequestFiresItsCodeOnItsOwnControlOnly) {
  Control first;
  Control second;
  ::SendMessageW(first.window, kRefreshRequest, 2, 0);
  ::SendMessageW(second.window, kRefreshRequest, 7, 0);
  // SendMessageW is synchronous, so each event has fired before it returns and the codes can be
  // checked at once.
  EXPECT_EQ(first.sink.codes, std::vector<long>{2});
  EXPECT_EQ(second.sink.codes, std::vector<long>{7});
}

// When the wParam 2 memo marks a restore as pending, the first resume writes the memoed values
// over the {0, 1} written before it; without that memo {0, 1} stays. Either way the resume fires
// Refresh once.
TEST_F(StateRefreshTest, HybridSleepIsRestoredOnTheFirstResumeAfterTheMemos) {
  struct Row {
    bool restorePending;
    Hybrid afterResume;
  } rows[] = {{true, {1, 0}}, {false, {0, 1}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.restorePending);
    Control control;
    // Values opposite to the memos are written first, so that a restore shows as a change.
    WriteHybridSleep(0, 1);
    ::SendMessageW(control.window, kHybridSleepMemo, 1, 1);  // mains value to restore
    ::SendMessageW(control.window, kHybridSleepMemo, 0, 0);  // battery value
    if (row.restorePending) ::SendMessageW(control.window, kHybridSleepMemo, 2, 0);
    SleepAndResume();
    EXPECT_EQ(ReadHybridSleep(), row.afterResume);
    EXPECT_EQ(control.sink.codes, std::vector<long>{1});

    // The next resume writes nothing.
    WriteHybridSleep(0, 1);
    SleepAndResume();
    EXPECT_EQ(ReadHybridSleep(), (Hybrid{0, 1}));
  }
}

// Besides the listed interfaces, the test checks the default source interface used for event
// sinks, the safety options offered for scripting, and the misc status 0x20191, whose decimal form
// 131473 is what registration stores under MiscStatus\\1.
TEST_F(StateRefreshTest, ControlOffersTheInterfacesOfAScriptableControl) {
  Control control;
  const IID interfaces[] = {IID_IPersistStreamInit, IID_IPersistStorage, IID_IOleControl, IID_IOleObject,
                            IID_IOleInPlaceActiveObject, IID_IViewObjectEx, IID_IOleInPlaceObjectWindowless,
                            IID_ISupportErrorInfo, IID_IConnectionPointContainer, IID_ISpecifyPropertyPages,
                            IID_IQuickActivate, IID_IDataObject, IID_IProvideClassInfo2, IID_IObjectSafety,
                            __uuidof(IStateRefresh)};
  for (const IID& iid : interfaces) {
    ComPtr<IUnknown> found;
    EXPECT_HRESULT_SUCCEEDED(control.object->QueryInterface(iid, reinterpret_cast<void**>(found.GetAddressOf())));
  }
  ComPtr<IProvideClassInfo2> classInfo;
  ASSERT_HRESULT_SUCCEEDED(control.object.As(&classInfo));
  GUID source = GUID_NULL;
  EXPECT_HRESULT_SUCCEEDED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
  EXPECT_EQ(source, DIID__IStateRefreshEvents);

  ComPtr<IObjectSafety> safety;
  ASSERT_HRESULT_SUCCEEDED(
      control.object->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.GetAddressOf())));
  DWORD supported = 0, enabled = 0;
  ASSERT_HRESULT_SUCCEEDED(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
  EXPECT_EQ(supported, static_cast<DWORD>(INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA));

  ComPtr<IOleObject> ole;
  ASSERT_HRESULT_SUCCEEDED(control.object.As(&ole));
  DWORD misc = 0;
  ASSERT_HRESULT_SUCCEEDED(ole->GetMiscStatus(DVASPECT_CONTENT, &misc));
  EXPECT_EQ(misc, 0x20191u);
}

}  // namespace
}  // namespace orbelletest
