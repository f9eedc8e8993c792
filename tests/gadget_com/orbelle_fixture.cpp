/*
 * Registers the sim build's Orbelle through regsvr32, resets the notebook with a case's firmware
 * values, makes late-bound IDispatch calls as a script would, answers message boxes, collects
 * Refresh events, queries the journal and reads or writes the active scheme's hybrid-sleep values.
 * The waits go through PumpUntil, so this thread's windows and COM objects keep getting messages
 * while a case waits on a box, a journal entry or an ended process. OrbelleTest registers the
 * server once per suite, checks the apartment before each case, and after each case waits out any
 * shutdown still under way.
 */
#include "orbelle_fixture.h"

#include <ocidl.h>
#include <powrprof.h>

#include "firmware_values.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "outside_support.h"
#include "power_guids.h"
#include "process_helpers.h"

namespace orbelletest {

std::wstring OrbellePath() { return testsupport::BuildDirectory() + L"\\sim\\Orbelle.dll"; }

std::wstring LangIniPath() { return testsupport::BuildDirectory() + L"\\tests\\Shared Gadgets\\Q5N.Gadget\\lang.ini"; }

// Either way the path is quoted, e.g. /s /u "...\sim\Orbelle.dll"; the return value is regsvr32's
// exit code, which SetUpTestSuite expects to be 0.
DWORD RunRegsvr32(bool unregister) {
  std::wstring arguments = unregister ? L"/s /u \"" : L"/s \"";
  arguments += OrbellePath() + L"\"";
  return outside::RunPumping(L"C:\\windows\\system32\\regsvr32.exe", arguments).exitCode;
}

// The reset comes first so that the listed values are written over the default profile; a failed
// reset ends this helper before any value is written.
void ResetNotebook(std::initializer_list<FirmwareValue> firmware) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  for (const FirmwareValue& v : firmware) ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, v.name, v.value));
}

// When LoadLibraryW failed, both exports stay null and ok() is false. Casting through void* turns
// FARPROC into each export's own pointer type.
ServerLibrary::ServerLibrary() {
  if (!module) return;
  getClassObject = reinterpret_cast<decltype(getClassObject)>(
      reinterpret_cast<void*>(::GetProcAddress(module.get(), "DllGetClassObject")));
  canUnloadNow =
      reinterpret_cast<decltype(canUnloadNow)>(reinterpret_cast<void*>(::GetProcAddress(module.get(), "DllCanUnloadNow")));
}

kd::ComPtr<IDispatch> CreateByProgId(const wchar_t* progId) {
  CLSID clsid;
  kd::ComPtr<IDispatch> object;
  // An unknown ProgID or a failed creation leaves the pointer null for the caller to check.
  if (FAILED(::CLSIDFromProgID(progId, &clsid))) return object;
  ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                     reinterpret_cast<void**>(object.GetAddressOf()));
  return object;
}

HRESULT Call(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // IDispatch takes its arguments last first, so args {a, b} reach Invoke as rgvarg {b, a}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put has to name its value with DISPID_PROPERTYPUT as its one named argument.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  // When the caller wants no result, this local takes it and is cleared afterwards, which frees
  // any string or object returned.
  VARIANT ignored;
  ::VariantInit(&ignored);
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &ignored, nullptr,
                      nullptr);
  ::VariantClear(&ignored);
  return hr;
}

VARIANT Bool(bool value) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Ulong(ULONG value) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_UI4;
  v.ulVal = value;
  return v;
}

long GetNumber(IDispatch* object, const wchar_t* name) {
  VARIANT result;
  ::VariantInit(&result);
  // Both flags are passed so that the name can be a property or a method without arguments, such
  // as GetOverclockState.
  if (FAILED(Call(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result))) return -1;
  VARIANT number;
  ::VariantInit(&number);
  const HRESULT hr = ::VariantChangeType(&number, &result, 0, VT_I4);
  ::VariantClear(&result);
  return SUCCEEDED(hr) ? number.lVal : -1;
}

HWND WaitForBox(const wchar_t* caption) {
  HWND box = nullptr;
  // "#32770" is the dialog class that a message box uses. After kGenerous ms without a match this
  // returns null.
  PumpUntil([&] { return (box = ::FindWindowW(L"#32770", caption)) != nullptr; });
  return box;
}

std::wstring BoxText(HWND box) {
  // The message box's text is its static control (id 0xFFFF).
  wchar_t text[1024] = L"";
  ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

bool AnswerBox(const wchar_t* caption, int button) {
  HWND box = WaitForBox(caption);
  if (box == nullptr) return false;
  ::PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
  return PumpUntil([&] { return !::IsWindow(box); });
}

HRESULT RefreshSink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // {B2E2C8EE-0416-4803-AEFF-113E29342899}: _IStateRefreshEvents.
  static const IID kEvents = {0xB2E2C8EE, 0x0416, 0x4803, {0xAE, 0xFF, 0x11, 0x3E, 0x29, 0x34, 0x28, 0x99}};
  // The connection point may query the sink for the events interface, so that IID is accepted as
  // well.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kEvents) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT RefreshSink::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT RefreshSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  EXPECT_EQ(id, 1);
  EXPECT_EQ(flags, DISPATCH_METHOD);
  // A Refresh call must carry exactly one VT_I4 code. Anything else fails the case and records
  // nothing.
  if (params == nullptr || params->cArgs != 1 || params->rgvarg[0].vt != VT_I4) {
    ADD_FAILURE() << "Refresh without its one VT_I4 argument";
    return DISP_E_BADPARAMCOUNT;
  }
  codes.push_back(params->rgvarg[0].lVal);
  return S_OK;
}

bool RefreshSink::Connect(IUnknown* control) {
  kd::ComPtr<IConnectionPointContainer> container;
  if (FAILED(control->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(container.GetAddressOf())))) {
    return false;
  }
  static const IID kEvents = {0xB2E2C8EE, 0x0416, 0x4803, {0xAE, 0xFF, 0x11, 0x3E, 0x29, 0x34, 0x28, 0x99}};
  // Advise's cookie is kept in m_cookie for Disconnect.
  if (FAILED(container->FindConnectionPoint(kEvents, m_point.GetAddressOf()))) return false;
  return SUCCEEDED(m_point->Advise(static_cast<IDispatch*>(this), &m_cookie));
}

void RefreshSink::Disconnect() {
  // A second call finds m_point empty and does nothing.
  if (m_point) m_point->Unadvise(m_cookie);
  m_point.Reset();
}

std::vector<sim::journal::Entry> Entries(sim::journal::Mark mark, const wchar_t* component, const wchar_t* event,
                                         const wchar_t* key, const wchar_t* value) {
  std::vector<sim::journal::Entry> found;
  for (const auto& e : sim::journal::ReadSince(mark)) {
    // A null key matches every entry of the component and event.
    if (e.component == component && e.event == event && (key == nullptr || e.Get(key) == value)) found.push_back(e);
  }
  return found;
}

Hybrid ReadHybridSleep() {
  GUID* scheme = nullptr;
  // 0xDEAD in both halves means the scheme could not be read.
  Hybrid values{0xDEAD, 0xDEAD};
  if (::PowerGetActiveScheme(nullptr, &scheme) != ERROR_SUCCESS) return values;
  ::PowerReadACValueIndex(nullptr, scheme, &kd::power::kSubgroupSleep, &kd::power::kSettingDeririSleep,
                          &values.first);
  ::PowerReadDCValueIndex(nullptr, scheme, &kd::power::kSubgroupSleep, &kd::power::kSettingDeririSleep,
                          &values.second);
  ::LocalFree(scheme);
  return values;
}

void WriteHybridSleep(DWORD ac, DWORD dc) {
  GUID* scheme = nullptr;
  ASSERT_EQ(::PowerGetActiveScheme(nullptr, &scheme), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(::PowerWriteACValueIndex(nullptr, scheme, &kd::power::kSubgroupSleep, &kd::power::kSettingDeririSleep, ac),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(::PowerWriteDCValueIndex(nullptr, scheme, &kd::power::kSubgroupSleep, &kd::power::kSettingDeririSleep, dc),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The written indexes take effect when the scheme is set active again.
  EXPECT_EQ(::PowerSetActiveScheme(nullptr, scheme), static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(scheme);
}

void SleepAndResume() {
  const outside::Run run = outside::Notebook(L"sleep");
  EXPECT_EQ(run.exitCode, 0u) << run.out;
}

sim::journal::Entry WaitForShutdownComplete(sim::journal::Mark mark) {
  sim::journal::Entry complete;
  // Returns the first matching entry. The time limit is kWholeRestart, not kGenerous, because the
  // session's programs, the restart and the logon must all be over.
  PumpUntil(
      [&] {
        const auto found = Entries(mark, L"machine", L"shutdown-complete");
        if (!found.empty()) complete = found.front();
        return !found.empty();
      },
      kWholeRestart);
  return complete;
}

DWORD WaitForExit(testsupport::ChildProcess& program, DWORD timeoutMs) {
  DWORD code = 0xDEAD;
  if (PumpUntil([&] { return !program.IsRunning(); }, timeoutMs)) program.WaitExit(0, &code);
  return code;
}

// Runs once per suite. GadgetSidebarTest registers its own copy and later registers the build's
// server again.
void OrbelleTest::SetUpTestSuite() { ASSERT_EQ(RunRegsvr32(false), 0u); }

void OrbelleTest::SetUp() { ASSERT_HRESULT_SUCCEEDED(m_com.result()); }

void OrbelleTest::TearDown() {
  // A restart that a failed case left under way must not end the next
  // case's programs or follow its reset.
  PumpUntil([] { return !sim::ShutdownInProgress(); }, kWholeRestart);
}

}  // namespace orbelletest
