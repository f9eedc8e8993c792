// The notebook's WMI through the locator's interfaces, as the suite uses
// it: model detection in ROOT\CIMV2 and the panel brightness in root\wmi.
#include <windows.h>
#include <wbemidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

using kd::ComPtr;

class Bstr {
 public:
  explicit Bstr(const wchar_t* s) : m_b(::SysAllocString(s)) {}
  ~Bstr() { ::SysFreeString(m_b); }
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

class WmiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_HRESULT_SUCCEEDED(m_com.result());
    const HRESULT hr = ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    ASSERT_TRUE(SUCCEEDED(hr) || hr == RPC_E_TOO_LATE);
  }

  HRESULT Connect(const wchar_t* ns, ComPtr<IWbemServices>* services) {
    ComPtr<IWbemLocator> locator;
    HRESULT hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(locator.GetAddressOf()));
    if (FAILED(hr)) return hr;
    hr = locator->ConnectServer(Bstr(ns), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services->GetAddressOf());
    if (FAILED(hr)) return hr;
    return ::CoSetProxyBlanket(services->Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  }

  // The rows of a query, walked as the suite walks them.
  static std::vector<ComPtr<IWbemClassObject>> Rows(IWbemServices* services, const wchar_t* query, HRESULT* hr) {
    std::vector<ComPtr<IWbemClassObject>> rows;
    ComPtr<IEnumWbemClassObject> e;
    *hr = services->ExecQuery(Bstr(L"WQL"), Bstr(query), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                              nullptr, &e);
    if (FAILED(*hr)) return rows;
    for (;;) {
      ComPtr<IWbemClassObject> row;
      ULONG returned = 0;
      e->Next(WBEM_INFINITE, 1, &row, &returned);
      if (returned == 0) break;
      rows.push_back(row);
    }
    return rows;
  }

  static std::wstring Text(IWbemClassObject* o, const wchar_t* name) {
    VARIANT v;
    ::VariantInit(&v);
    std::wstring s;
    if (SUCCEEDED(o->Get(name, 0, &v, nullptr, nullptr)) && v.vt == VT_BSTR) s = v.bstrVal;
    ::VariantClear(&v);
    return s;
  }

  kd::ComApartment m_com;
};

TEST_F(WmiTest, ModelDetectionReadsTheProfilesBoardNameBlanksIncluded) {
  const struct {
    const wchar_t* profile;
    const wchar_t* product;
  } cases[] = {{sim::kDefaultProfile, L"MK41 RA"}, {L"boot-model", L"MK51 RA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    ComPtr<IWbemServices> services;
    ASSERT_HRESULT_SUCCEEDED(Connect(L"ROOT\\CIMV2", &services));
    HRESULT hr = E_FAIL;
    std::vector<ComPtr<IWbemClassObject>> boards = Rows(services.Get(), L"SELECT Product from Win32_BaseBoard", &hr);
    ASSERT_HRESULT_SUCCEEDED(hr);
    ASSERT_EQ(1u, boards.size());
    EXPECT_EQ(c.product, Text(boards[0].Get(), L"Product"));
    std::vector<ComPtr<IWbemClassObject>> bios = Rows(services.Get(), L"SELECT SerialNumber from Win32_BIOS", &hr);
    ASSERT_HRESULT_SUCCEEDED(hr);
    ASSERT_EQ(1u, bios.size());
    EXPECT_EQ(L"KD41RA0001", Text(bios[0].Get(), L"SerialNumber"));
  }
}

TEST_F(WmiTest, BrightnessLevelsComeFromTheProfileAndASetIsReadBack) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ComPtr<IWbemServices> services;
  ASSERT_HRESULT_SUCCEEDED(Connect(L"root\\wmi", &services));
  HRESULT hr = E_FAIL;
  std::vector<ComPtr<IWbemClassObject>> monitors = Rows(services.Get(), L"Select * from WmiMonitorBrightness", &hr);
  ASSERT_EQ(1u, monitors.size());
  VARIANT levels;
  ::VariantInit(&levels);
  ASSERT_HRESULT_SUCCEEDED(monitors[0]->Get(L"Level", 0, &levels, nullptr, nullptr));
  ASSERT_EQ(VT_ARRAY | VT_UI1, levels.vt);
  std::vector<int> read;
  BYTE* data = nullptr;
  ASSERT_HRESULT_SUCCEEDED(::SafeArrayAccessData(levels.parray, reinterpret_cast<void**>(&data)));
  for (ULONG i = 0; i < levels.parray->rgsabound[0].cElements; ++i) read.push_back(data[i]);
  ::SafeArrayUnaccessData(levels.parray);
  ::VariantClear(&levels);
  EXPECT_EQ((std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), read);

  auto setBrightness = [&](const wchar_t* percent) {
    std::vector<ComPtr<IWbemClassObject>> methods =
        Rows(services.Get(), L"Select * from WmiMonitorBrightnessMethods", &hr);
    if (methods.size() != 1) return E_FAIL;
    ComPtr<IWbemClassObject> cls, signature, params;
    services->GetObject(Bstr(L"WmiMonitorBrightnessMethods"), 0, nullptr, &cls, nullptr);
    if (!cls || FAILED(cls->GetMethod(L"WmiSetBrightness", 0, &signature, nullptr))) return E_FAIL;
    if (FAILED(signature->SpawnInstance(0, &params))) return E_FAIL;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(L"0");
    params->Put(L"Timeout", 0, &v, 0);
    ::VariantClear(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(percent);
    HRESULT put = params->Put(L"Brightness", 0, &v, 0);
    ::VariantClear(&v);
    if (FAILED(put)) return put;
    const std::wstring path = Text(methods[0].Get(), L"__PATH");
    return services->ExecMethod(Bstr(path.c_str()), Bstr(L"WmiSetBrightness"), 0, nullptr, params.Get(), nullptr,
                                nullptr);
  };
  auto current = [&]() {
    std::vector<ComPtr<IWbemClassObject>> rows = Rows(services.Get(), L"Select * from WmiMonitorBrightness", &hr);
    VARIANT v;
    ::VariantInit(&v);
    if (rows.size() != 1 || FAILED(rows[0]->Get(L"CurrentBrightness", 0, &v, nullptr, nullptr))) return -1;
    return v.vt == VT_UI1 ? static_cast<int>(v.bVal) : -1;
  };

  EXPECT_EQ(100, current());
  ASSERT_HRESULT_SUCCEEDED(setBrightness(L"40"));
  EXPECT_EQ(40, current());
  EXPECT_EQ(static_cast<HRESULT>(WBEM_E_INVALID_METHOD_PARAMETERS), setBrightness(L"150"));
  EXPECT_EQ(40, current());
}

TEST_F(WmiTest, ADisabledWmiServiceRefusesTheConnection) {
  ASSERT_TRUE(sim::ResetMachine(L"no-wmi"));
  ComPtr<IWbemServices> services;
  EXPECT_EQ(static_cast<HRESULT>(0x80070422), Connect(L"ROOT\\CIMV2", &services));
}

TEST_F(WmiTest, WinesOwnClassesStayReachable) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ComPtr<IWbemServices> services;
  ASSERT_HRESULT_SUCCEEDED(Connect(L"ROOT\\CIMV2", &services));
  HRESULT hr = E_FAIL;
  std::vector<ComPtr<IWbemClassObject>> systems = Rows(services.Get(), L"SELECT Caption FROM Win32_OperatingSystem", &hr);
  ASSERT_HRESULT_SUCCEEDED(hr);
  ASSERT_EQ(1u, systems.size());
  EXPECT_FALSE(Text(systems[0].Get(), L"Caption").empty());
}

}  // namespace
