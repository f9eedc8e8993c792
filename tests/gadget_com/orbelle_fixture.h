// What the gadget server's tests share: Orbelle registered from the sim
// build, a notebook reset to the firmware a case needs, late-bound calls
// through IDispatch as a script makes them, the confirmation box answered
// as a user would, and a sink for the StateRefresh control's events.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "com_ptr.h"
#include "journal.h"
#include "process_helpers.h"
#include "unique_handle.h"

namespace orbelletest {

inline constexpr DWORD kGenerous = 20000;
// A whole restart or shut-down: the session's programs asked and ended, the
// start and the logon.
inline constexpr DWORD kWholeRestart = 60000;
// The exit code of a program the session end ended.
inline constexpr DWORD kEndedBySessionEnd = DBG_TERMINATE_PROCESS;

// build\sim\Orbelle.dll, and the gadget's lang.ini where Orbelle looks for
// it in a test program: beside the host, under "Shared Gadgets\Q5N.Gadget".
std::wstring OrbellePath();
std::wstring LangIniPath();

// regsvr32 /s [/u] on the sim build's Orbelle.dll; its exit code.
DWORD RunRegsvr32(bool unregister);

struct FirmwareValue {
  const wchar_t* name;
  DWORD value;
};

// A new default notebook with these firmware values.
void ResetNotebook(std::initializer_list<FirmwareValue> firmware);

// Pumps this thread's messages until done() or the time-out.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs = kGenerous) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// The library loaded by this test as COM loads it, with its class-object
// exports at hand.
struct ServerLibrary {
  kd::UniqueHmodule module{::LoadLibraryW(OrbellePath().c_str())};
  HRESULT(WINAPI* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(WINAPI* canUnloadNow)() = nullptr;

  ServerLibrary();
  bool ok() const { return getClassObject != nullptr && canUnloadNow != nullptr; }
};

// The object of a ProgID, as a script creates it.
kd::ComPtr<IDispatch> CreateByProgId(const wchar_t* progId);

// A method call or property access by name; the result's VARIANT.
HRESULT Call(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args = {},
             VARIANT* result = nullptr);
VARIANT Bool(bool value);
VARIANT Ulong(ULONG value);
// A property read as a number (VT_I4, VT_UI4, VT_BOOL...); -1 on failure.
long GetNumber(IDispatch* object, const wchar_t* name);

// The message box of the caption: found, its text read, a button pressed
// (IDOK, IDCANCEL), gone. Pumps while it waits.
HWND WaitForBox(const wchar_t* caption);
std::wstring BoxText(HWND box);
bool AnswerBox(const wchar_t* caption, int button);

// Collects the control's Refresh codes.
class RefreshSink final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }  // owned by the test
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

  // Connects to the control's connection point; false when it refuses.
  bool Connect(IUnknown* control);
  void Disconnect();

  std::vector<long> codes;

 private:
  ULONG m_refs = 1;
  kd::ComPtr<IConnectionPoint> m_point;
  DWORD m_cookie = 0;
};

// The journal entries after mark of component/event with key=value.
std::vector<sim::journal::Entry> Entries(sim::journal::Mark mark, const wchar_t* component, const wchar_t* event,
                                         const wchar_t* key = nullptr, const wchar_t* value = nullptr);

// The active scheme's hybrid-sleep values (mains, battery).
using Hybrid = std::pair<DWORD, DWORD>;
Hybrid ReadHybridSleep();
void WriteHybridSleep(DWORD ac, DWORD dc);

// The user puts the notebook to sleep from the console, another program as
// the Start menu is, and it resumes. This thread takes its messages
// meanwhile: the broadcasts to its windows are delivered when this returns.
void SleepAndResume();

// The "machine shutdown-complete" entry of the restart or shut-down asked
// for after mark, once it is over; an empty entry when none came in time.
sim::journal::Entry WaitForShutdownComplete(sim::journal::Mark mark);

// The program's exit code once it has ended; 0xDEAD when it did not.
DWORD WaitForExit(testsupport::ChildProcess& program, DWORD timeoutMs = kGenerous);

// The apartment and Orbelle's registration for a test program.
class OrbelleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  kd::ComApartment m_com;
};

}  // namespace orbelletest
