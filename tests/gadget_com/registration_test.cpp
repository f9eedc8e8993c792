// Registration as regsvr32 and the gadget installer run it: exactly the
// keys of the server, the type library, per-user registration through
// DllInstall, and the class objects and unloading of the library.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Orbelle.h"
#include "guid_text.h"
#include "orbelle_fixture.h"
#include "process_helpers.h"

namespace orbelletest {
namespace {

using kd::ComPtr;

// The registry paths of the two classes and of the AppID, relative to a classes root; kAppId and
// kLibId are the bare GUID texts that registration writes as values.
constexpr wchar_t kKGenAdaptKey[] = L"CLSID\\{6C15CD09-6EBE-4DE8-B7F9-0B7643DCC7F9}";
constexpr wchar_t kStateRefreshKey[] = L"CLSID\\{EB1A51E9-CBD3-47FA-9252-447F9C50A0CB}";
constexpr wchar_t kAppIdKey[] = L"AppID\\{0C2EC156-3DE0-449F-99FF-4FAE6CA77A99}";
constexpr wchar_t kAppId[] = L"{0C2EC156-3DE0-449F-99FF-4FAE6CA77A99}";
constexpr wchar_t kLibId[] = L"{522CDEE2-325D-4530-B0CD-0BE6FD737315}";

// A key of the machine's classes (HKEY_CLASSES_ROOT's own) or of the
// user's, in the 64-bit view.
LONG OpenClassesKey(bool perUser, const std::wstring& key, kd::UniqueHkey* handle) {
  // Reads Software\\Classes under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER instead of
  // HKEY_CLASSES_ROOT, whose merged view would show a per-user key as if it were the machine's and
  // blur the two modes these tests tell apart; KEY_WOW64_64KEY selects the 64-bit view.
  return ::RegOpenKeyExW(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + key).c_str(), 0,
                         KEY_READ | KEY_WOW64_64KEY, handle->put());
}

// Any failure to open, not only a missing key, counts as absent.
bool KeyExists(bool perUser, const std::wstring& key) {
  kd::UniqueHkey handle;
  return OpenClassesKey(perUser, key, &handle) == ERROR_SUCCESS;
}

// The text of a value; "<missing>" when the key or value is absent.
std::wstring Text(bool perUser, const std::wstring& key, const wchar_t* name) {
  kd::UniqueHkey handle;
  wchar_t data[MAX_PATH * 2] = L"";
  // The size handed to RegQueryValueExW leaves the last wchar_t of the zero-filled buffer
  // untouched, so data stays terminated even when the stored string lacks its own terminator; a
  // longer value fails with ERROR_MORE_DATA and reads as "<missing>".
  DWORD size = sizeof(data) - sizeof(wchar_t);
  DWORD type = 0;
  // A value of another type, such as REG_EXPAND_SZ or a DWORD, also reads as "<missing>", so every
  // expected text must be stored as REG_SZ.
  if (OpenClassesKey(perUser, key, &handle) != ERROR_SUCCESS ||
      ::RegQueryValueExW(handle.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return L"<missing>";
  }
  return data;
}

// One value that registration must write: its key relative to the classes root, its value name and
// its exact text.
struct ExpectedValue {
  std::wstring key;
  const wchar_t* name;  // null: the default value
  std::wstring data;
};

// Every value a registration writes, with module being the path stored as InprocServer32's default
// value; the DllInstall test passes its copy's path, so one list serves both modes. The
// MiscStatus\\1 text 131473 is the decimal form of 0x20191, the value the StateRefresh tests get
// from GetMiscStatus.
std::vector<ExpectedValue> ExpectedKeys(const std::wstring& module) {
  const std::wstring kg = kKGenAdaptKey;
  const std::wstring sr = kStateRefreshKey;
  return {
      {kAppIdKey, nullptr, L"Orbelle"},
      {L"AppID\\Orbelle.DLL", L"AppID", kAppId},
      {L"Orbelle.KGenAdapt.1", nullptr, L"KGenAdapt Class"},
      {L"Orbelle.KGenAdapt.1\\CLSID", nullptr, L"{6C15CD09-6EBE-4DE8-B7F9-0B7643DCC7F9}"},
      {L"Orbelle.KGenAdapt", nullptr, L"KGenAdapt Class"},
      {L"Orbelle.KGenAdapt\\CLSID", nullptr, L"{6C15CD09-6EBE-4DE8-B7F9-0B7643DCC7F9}"},
      {L"Orbelle.KGenAdapt\\CurVer", nullptr, L"Orbelle.KGenAdapt.1"},
      {kg, nullptr, L"KGenAdapt Class"},
      {kg + L"\\ProgID", nullptr, L"Orbelle.KGenAdapt.1"},
      {kg + L"\\VersionIndependentProgID", nullptr, L"Orbelle.KGenAdapt"},
      {kg + L"\\InprocServer32", nullptr, module},
      {kg + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {kg + L"\\TypeLib", nullptr, kLibId},
      {L"Orbelle.StateRefresh.1", nullptr, L"StateRefresh Class"},
      {L"Orbelle.StateRefresh.1\\CLSID", nullptr, L"{EB1A51E9-CBD3-47FA-9252-447F9C50A0CB}"},
      {L"Orbelle.StateRefresh", nullptr, L"StateRefresh Class"},
      {L"Orbelle.StateRefresh\\CurVer", nullptr, L"Orbelle.StateRefresh.1"},
      {sr, nullptr, L"StateRefresh Class"},
      {sr, L"AppID", kAppId},
      {sr + L"\\ProgID", nullptr, L"Orbelle.StateRefresh.1"},
      {sr + L"\\VersionIndependentProgID", nullptr, L"Orbelle.StateRefresh"},
      {sr + L"\\InprocServer32", nullptr, module},
      {sr + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {sr + L"\\TypeLib", nullptr, kLibId},
      {sr + L"\\ToolboxBitmap32", nullptr, module + L", 103"},
      {sr + L"\\MiscStatus", nullptr, L"0"},
      {sr + L"\\MiscStatus\\1", nullptr, L"131473"},
      {sr + L"\\Version", nullptr, L"1.0"},
  };
}

// Keys registration creates without values, so only their presence is checked.
const wchar_t* const kEmptyKeys[] = {L"CLSID\\{6C15CD09-6EBE-4DE8-B7F9-0B7643DCC7F9}\\Programmable",
                                     L"CLSID\\{EB1A51E9-CBD3-47FA-9252-447F9C50A0CB}\\Programmable",
                                     L"CLSID\\{EB1A51E9-CBD3-47FA-9252-447F9C50A0CB}\\Control"};
// The top keys registration owns; once these are gone no subkey of them can remain, so checking
// them covers the whole tree in whichever hive was used.
const wchar_t* const kRemovedKeys[] = {kKGenAdaptKey,          kStateRefreshKey,          kAppIdKey,
                                       L"AppID\\Orbelle.DLL",  L"Orbelle.KGenAdapt.1",    L"Orbelle.KGenAdapt",
                                       L"Orbelle.StateRefresh.1", L"Orbelle.StateRefresh"};

// Each mismatch is reported with its key and value name, and EXPECT keeps going, so one call lists
// every wrong value instead of stopping at the first.
void ExpectRegistered(bool perUser, const std::wstring& module) {
  for (const ExpectedValue& v : ExpectedKeys(module)) {
    EXPECT_EQ(Text(perUser, v.key, v.name), v.data) << v.key << " " << (v.name ? v.name : L"(default)");
  }
  for (const wchar_t* key : kEmptyKeys) EXPECT_TRUE(KeyExists(perUser, key)) << key;
}

// The parent checks always look in the machine hive, whatever perUser is.
void ExpectRemoved(bool perUser) {
  for (const wchar_t* key : kRemovedKeys) EXPECT_FALSE(KeyExists(perUser, key)) << key;
  // The parents stay.
  EXPECT_TRUE(KeyExists(false, L"AppID"));
  EXPECT_TRUE(KeyExists(false, L"CLSID"));
}

// Every key path below the machine's classes that registration touches:
// the root's own keys (ProgIDs, AppID, CLSID...) and the whole of AppID,
// CLSID, Interface and TypeLib.
void CollectKeys(HKEY key, const std::wstring& path, bool recurse, std::set<std::wstring>* keys) {
  // 256 wide characters hold any registry key name, which is at most 255 characters; length is
  // reset on each pass because RegEnumKeyExW overwrites it with the length of the name it
  // returned.
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    // Enumeration stops at the first failure, normally ERROR_NO_MORE_ITEMS after the last subkey.
    if (::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring sub = path + L"\\" + name;
    keys->insert(sub);
    // Without recurse only the direct subkeys are recorded and their own subkeys are not walked.
    if (!recurse) continue;
    kd::UniqueHkey child;
    // A child that cannot be opened is still recorded, but its subtree is skipped.
    if (::RegOpenKeyExW(key, name, 0, KEY_READ | KEY_WOW64_64KEY, child.put()) == ERROR_SUCCESS) {
      CollectKeys(child.get(), sub, true, keys);
    }
  }
}

// Paths begin with a backslash and are relative to the machine's Software\\Classes, so a key
// InprocServer32 under CLSID\\X is stored as \\CLSID\\X\\InprocServer32; the set sorts and
// deduplicates them, so two snapshots can be compared with ==.
std::set<std::wstring> ClassKeys() {
  std::set<std::wstring> keys;
  kd::UniqueHkey classes;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_READ | KEY_WOW64_64KEY, classes.put()) !=
      ERROR_SUCCESS) {
    return keys;
  }
  CollectKeys(classes.get(), L"", false, &keys);
  // Only these four trees are walked in full; their top keys, already recorded by the root pass,
  // are kept once by the set.
  for (const wchar_t* tree : {L"AppID", L"CLSID", L"Interface", L"TypeLib"}) {
    kd::UniqueHkey subtree;
    if (::RegOpenKeyExW(classes.get(), tree, 0, KEY_READ | KEY_WOW64_64KEY, subtree.put()) == ERROR_SUCCESS) {
      CollectKeys(subtree.get(), std::wstring(L"\\") + tree, true, &keys);
    }
  }
  return keys;
}

class RegistrationTest : public OrbelleTest {
 protected:
  // Leaves the machine registered for the other tests.
  static void TearDownTestSuite() { RunRegsvr32(false); }
};

TEST_F(RegistrationTest, Regsvr32WritesExactlyTheServersKeysAndRemovesThem) {
  // RunRegsvr32(true) unregisters, as the ExpectRemoved after it shows, so the snapshot below is
  // taken with the server absent and must match the one taken after the final unregistration
  // exactly.
  ASSERT_EQ(RunRegsvr32(true), 0u);
  ExpectRemoved(false);
  const std::set<std::wstring> before = ClassKeys();
  ASSERT_EQ(RunRegsvr32(false), 0u);
  ExpectRegistered(false, OrbellePath());

  ComPtr<ITypeLib> typeLib;
  // Version 1.0 with LCID 0 must resolve through the TypeLib keys that registration wrote; the
  // attributes then confirm it is this library, built for 64-bit Windows.
  ASSERT_HRESULT_SUCCEEDED(::LoadRegTypeLib(LIBID_OrbelleLib, 1, 0, 0, typeLib.GetAddressOf()));
  TLIBATTR* attributes = nullptr;
  ASSERT_HRESULT_SUCCEEDED(typeLib->GetLibAttr(&attributes));
  EXPECT_EQ(attributes->guid, LIBID_OrbelleLib);
  EXPECT_EQ(attributes->lcid, 0u);
  EXPECT_EQ(attributes->syskind, SYS_WIN64);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  typeLib->ReleaseTLibAttr(attributes);
  BSTR name = nullptr, help = nullptr;
  // Index -1 asks for the documentation of the library itself, not of one of its types.
  ASSERT_HRESULT_SUCCEEDED(typeLib->GetDocumentation(-1, &name, &help, nullptr, nullptr));
  EXPECT_STREQ(name, L"OrbelleLib");
  EXPECT_STREQ(help, L"Orbelle 1.0 Type Library");
  ::SysFreeString(name);
  ::SysFreeString(help);
  // Emptied so that the failing LoadRegTypeLib below writes into an empty pointer.
  typeLib.Reset();

  ASSERT_EQ(RunRegsvr32(true), 0u);
  ExpectRemoved(false);
  // The failed load shows the TypeLib keys are gone too, not only the server's CLSID keys.
  EXPECT_HRESULT_FAILED(::LoadRegTypeLib(LIBID_OrbelleLib, 1, 0, 0, typeLib.GetAddressOf()));
  // Nothing left over, the type library's interface keys included.
  EXPECT_EQ(ClassKeys(), before);
}

// A private copy of the library: its per-user mode, once chosen, lasts as
// long as the library is loaded.
class LibraryCopy {
 public:
  // Each instance loads a fresh file named after the tick count in the temp folder, so every row
  // gets a library whose per-user mode has not been set yet; a failed copy leaves the module
  // empty, which loaded() reports.
  LibraryCopy() {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    m_path = std::wstring(folder) + L"OrbelleCopy" + std::to_wstring(::GetTickCount64()) + L".dll";
    if (::CopyFileW(OrbellePath().c_str(), m_path.c_str(), FALSE)) m_module.reset(::LoadLibraryW(m_path.c_str()));
  }
  // The module is freed before the file is deleted, because a loaded DLL cannot be deleted.
  ~LibraryCopy() {
    m_module.reset();
    ::DeleteFileW(m_path.c_str());
  }
  // DllInstall is looked up by name on each call; a copy that failed to load or lacks the export
  // gives E_FAIL instead of a call through null.
  HRESULT Install(BOOL install, const wchar_t* commandLine) {
    auto dllInstall = reinterpret_cast<HRESULT(WINAPI*)(BOOL, const wchar_t*)>(
        reinterpret_cast<void*>(::GetProcAddress(m_module.get(), "DllInstall")));
    return dllInstall ? dllInstall(install, commandLine) : E_FAIL;
  }
  const std::wstring& path() const { return m_path; }
  bool loaded() const { return m_module.valid(); }

 private:
  std::wstring m_path;
  kd::UniqueHmodule m_module;
};

// Only the exact word user, in any letter case, selects per-user; a longer word, a prefix or an
// empty command line registers for the machine.
TEST_F(RegistrationTest, DllInstallRegistersPerUserForTheWholeWordUserInAnyCase) {
  // Removing the machine registration first lets the machine-mode rows start from a clean hive and
  // lets the per-user rows show that the machine hive stays empty.
  ASSERT_EQ(RunRegsvr32(true), 0u);
  struct Row {
    const wchar_t* commandLine;
    bool perUser;
  } rows[] = {{L"USER", true}, {L"user", true}, {L"User", true}, {L"users", false}, {L"use", false}, {L"", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commandLine);
    LibraryCopy library;
    ASSERT_TRUE(library.loaded());
    ASSERT_HRESULT_SUCCEEDED(library.Install(TRUE, row.commandLine));
    ExpectRegistered(row.perUser, library.path());
    // The opposite hive must lack the class key: per-user registration must not touch the machine,
    // and machine registration must not touch the user.
    EXPECT_EQ(KeyExists(!row.perUser, kKGenAdaptKey), false);
    // Unregistration takes the same command line, so it acts on the same hive that ExpectRemoved
    // then checks.
    ASSERT_HRESULT_SUCCEEDED(library.Install(FALSE, row.commandLine));
    ExpectRemoved(row.perUser);
  }
}

// An object that aggregates another: the inner object's interfaces count
// their references on it.
class Outer final : public IUnknown {
 public:
  // IUnknown is answered by the outer object itself, which gives the aggregate one identity; every
  // other interface is forwarded to the inner object's own IUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    return m_inner ? m_inner->QueryInterface(iid, object) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Release never deletes, since Outer lives on the stack; refs exists only so the test can watch
  // how the inner object's interfaces change the count.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ComPtr<IUnknown> m_inner;
  // Starts at 1 for the stack object's own reference, so each expected count below is 1 plus the
  // number of inner interfaces still held.
  ULONG refs = 1;
};

TEST_F(RegistrationTest, ClassObjectsServeTheTwoClassesAndTheLibraryUnloadsOnlyWhenUnused) {
  ServerLibrary library;
  ASSERT_TRUE(library.ok());
  auto getClassObject = library.getClassObject;
  auto canUnloadNow = library.canUnloadNow;

  ComPtr<IClassFactory> factory;
  // A GUID that is not a class of this server is refused with CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())),
            CLASS_E_CLASSNOTAVAILABLE);
  // A null out pointer fails with E_POINTER.
  EXPECT_EQ(getClassObject(CLSID_KGenAdapt, IID_IClassFactory, nullptr), E_POINTER);
  // With no object and no lock outstanding, the library reports that it may unload.
  EXPECT_EQ(canUnloadNow(), S_OK);

  for (const CLSID* clsid : {&CLSID_KGenAdapt, &CLSID_StateRefresh}) {
    SCOPED_TRACE(kd::GuidToString(*clsid).c_str());
    ASSERT_HRESULT_SUCCEEDED(getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())));
    ASSERT_HRESULT_SUCCEEDED(factory->LockServer(TRUE));
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ASSERT_HRESULT_SUCCEEDED(factory->LockServer(FALSE));
    // A held class factory alone does not keep the library in use: S_OK comes back here while
    // factory is still held, so only the lock and live objects count.
    EXPECT_EQ(canUnloadNow(), S_OK);

    ComPtr<IDispatch> object;
    ASSERT_HRESULT_SUCCEEDED(
        factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(object.GetAddressOf())));
    // A live instance keeps the library in use until it is released.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    object.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);

    // Aggregated: only IUnknown may be asked for, and the inner object's
    // interfaces count on the outer one.
    Outer outer;
    // With an outer object, any IID other than IUnknown is refused, because the outer object needs
    // the inner object's own IUnknown to control its lifetime.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, reinterpret_cast<void**>(object.GetAddressOf())),
              CLASS_E_NOAGGREGATION);
    ASSERT_HRESULT_SUCCEEDED(
        factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(outer.m_inner.GetAddressOf())));
    // Creating the inner object adds no reference to the outer one.
    EXPECT_EQ(outer.refs, 1u);
    ASSERT_HRESULT_SUCCEEDED(outer.m_inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.GetAddressOf())));
    // The inner object's IDispatch forwards AddRef to outer, so the count goes from 1 to 2 and
    // falls back to 1 on release.
    EXPECT_EQ(outer.refs, 2u);
    object.Reset();
    EXPECT_EQ(outer.refs, 1u);
    outer.m_inner.Reset();
    // Once the inner object itself is released, nothing keeps the library in use.
    EXPECT_EQ(canUnloadNow(), S_OK);
    // Emptied so that the next pass's GetAddressOf writes into an empty pointer, and the last
    // factory is released before the test ends.
    factory.Reset();
  }
}

}  // namespace
}  // namespace orbelletest
