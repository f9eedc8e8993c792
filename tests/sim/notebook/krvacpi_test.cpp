// The KRVACPI device as the agent reaches it: CreateFileW on \\.\KRVACPI
// and DeviceIoControl with the 24-byte request and the 768-byte reply.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "firmware.h"
#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kEvaluate = 0x222404;

DWORD Name(const char* text) {
  DWORD name;
  std::memcpy(&name, text, 4);
  return name;
}

#pragma pack(push, 1)
struct Request {
  DWORD kind;
  DWORD method;
  DWORD argumentCount;
  DWORD argumentBlockSize;
  WORD argumentType;
  WORD argumentLength;
  DWORD argument;
};
#pragma pack(pop)
static_assert(sizeof(Request) == 24);

Request WithArgument(const char* method, DWORD argument) { return {2, Name(method), 1, 8, 0, 4, argument}; }
Request WithoutArgument(const char* method) { return {1, Name(method), 0, 0, 0, 0, 0}; }

kd::UniqueHandle OpenDevice() {
  return kd::UniqueHandle(::CreateFileW(L"\\\\.\\KRVACPI", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

struct Reply {
  BOOL ok = FALSE;
  DWORD error = 0;
  DWORD returned = 0;
  BYTE bytes[768] = {};
  WORD Type() const { return static_cast<WORD>(bytes[12] | bytes[13] << 8); }
  WORD Length() const { return static_cast<WORD>(bytes[14] | bytes[15] << 8); }
  DWORD Integer() const {
    DWORD v;
    std::memcpy(&v, bytes + 16, 4);
    return v;
  }
};

Reply Call(HANDLE device, const void* in, DWORD inSize, DWORD outSize = 768, DWORD code = kEvaluate) {
  Reply r;
  ::SetLastError(0);
  r.ok = ::DeviceIoControl(device, code, const_cast<void*>(in), inSize, r.bytes, outSize, &r.returned, nullptr);
  r.error = r.ok ? 0 : ::GetLastError();
  return r;
}

struct ServiceHandleTraits {
  static SC_HANDLE Invalid() noexcept { return nullptr; }
  static bool IsValid(SC_HANDLE h) noexcept { return h != nullptr; }
  static void Close(SC_HANDLE h) noexcept { ::CloseServiceHandle(h); }
};
using UniqueServiceHandle = kd::UniqueAny<SC_HANDLE, ServiceHandleTraits>;

DWORD Fw(const wchar_t* name) { return sim::ReadMachineDword(SIM_FW_SECTION, name, 0xDEAD); }

class Krvacpi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    m_device = OpenDevice();
    ASSERT_TRUE(m_device) << "the KRVACPI driver is not running (tools/install-notebook), error "
                          << ::GetLastError();
  }
  Reply Eval(const Request& request) { return Call(m_device.get(), &request, sizeof(request)); }

  kd::UniqueHandle m_device;
};

// Each method in the order the suite uses them; rows run on one machine,
// so the state a row leaves is the next row's start.
TEST_F(Krvacpi, MethodsAnswerAndKeepTheirState) {
  struct Row {
    const char* what;
    Request request;
    const wchar_t* given;  // profile value set before the call, or null
    DWORD givenValue;
    DWORD result;
    const wchar_t* state;  // state value expected afterwards, or null
    DWORD stateValue;
  } rows[] = {
      {"mode code", WithArgument("SPGS", 5), nullptr, 0, 0, SIM_FW_MODE, 5},
      {"level counts", WithArgument("PSTC", 0), nullptr, 0, 0x0604, nullptr, 0},
      {"limit accepted", WithArgument("PSTC", 2), nullptr, 0, 0, SIM_FW_PROCESSOR_LIMIT, 2},
      {"limit refused", WithArgument("PSTC", 3), SIM_FW_PSTC_LIMIT_ERROR, 0x8C, 0x8C, SIM_FW_PROCESSOR_LIMIT, 2},
      {"ASOB", WithoutArgument("ASOB"), SIM_FW_ASOB_RESULT, 50, 50, nullptr, 0},
      {"light on", WithArgument("SALE", 33), nullptr, 0, 1, SIM_FW_LIGHT, 1},
      {"light off", WithArgument("SALE", 32), nullptr, 0, 1, SIM_FW_LIGHT, 0},
      {"light, unknown code", WithArgument("SALE", 7), nullptr, 0, 0, SIM_FW_LIGHT, 0},
      {"fan stop", WithArgument("FANC", 0x10000), nullptr, 0, 0x10000, SIM_FW_FAN_STOPPED, 1},
      {"quiet query", WithArgument("QMOD", 0), nullptr, 0, 1, nullptr, 0},
      {"quiet", WithArgument("QMOD", 1), nullptr, 0, 1, SIM_FW_QUIET_MODE, 1},
      {"normal", WithArgument("QMOD", 2), nullptr, 0, 1, SIM_FW_QUIET_MODE, 0},
      {"quiet unsupported: query", WithArgument("QMOD", 0), SIM_FW_QUIET_SUPPORTED, 0, 0, nullptr, 0},
      {"quiet unsupported: switch", WithArgument("QMOD", 1), SIM_FW_QUIET_SUPPORTED, 0, 0, SIM_FW_QUIET_MODE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.given) {
      ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, row.given, row.givenValue));
    }
    sim::journal::Mark mark = sim::journal::CurrentMark();
    Reply r = Eval(row.request);
    ASSERT_TRUE(r.ok) << "error " << r.error;
    EXPECT_GE(r.returned, 20u);
    EXPECT_EQ(r.Type(), 0);
    EXPECT_EQ(r.Length(), 4);
    EXPECT_EQ(r.Integer(), row.result);
    if (row.state) {
      EXPECT_EQ(Fw(row.state), row.stateValue);
    }
    // The request is in the journal with its method, argument and result.
    sim::journal::Entry e;
    ASSERT_TRUE(sim::journal::WaitFor(
        mark, [](const sim::journal::Entry& x) { return x.component == L"krvacpi" && x.event == L"request"; }, 5000,
        &e));
    const char* name = reinterpret_cast<const char*>(&row.request.method);
    EXPECT_EQ(e.Get(L"method"), std::wstring(name, name + 4));
    if (row.request.kind == 2) {
      EXPECT_EQ(std::wcstoul(e.Get(L"arg").c_str(), nullptr, 16), row.request.argument);
    }
    EXPECT_EQ(std::wcstoul(e.Get(L"result").c_str(), nullptr, 16), row.result);
  }
}

TEST_F(Krvacpi, EffectsAreJournalledAsFirmwareEvents) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Eval(WithArgument("SPGS", 8)).ok);
  sim::journal::Entry e;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& x) { return x.component == L"firmware" && x.event == L"mode"; }, 5000, &e));
  EXPECT_EQ(e.Get(L"code"), L"8");
  EXPECT_EQ(e.Get(L"was"), L"0");
}

TEST_F(Krvacpi, ReplyLengthComesFromTheProfile) {
  for (DWORD length : {0u, 4u, 96u, 97u, 200u}) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, L"ReplyLengthPSTC", length));
    Reply r = Eval(WithArgument("PSTC", 0));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Length(), length == 0 ? 4 : length);
    EXPECT_EQ(r.Integer(), 0x0604u);
  }
}

TEST_F(Krvacpi, MalformedRequestsFailAndChangeNothing) {
  struct Row {
    const char* what;
    Request request;
    DWORD inSize;
    DWORD outSize;
    DWORD code;
    DWORD error;
  } rows[] = {
      {"other control code", WithArgument("SPGS", 2), 24, 768, 0x222408, ERROR_INVALID_FUNCTION},
      {"short request", WithArgument("SPGS", 2), 23, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"no request", WithArgument("SPGS", 2), 0, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"short reply buffer", WithArgument("SPGS", 2), 24, 767, kEvaluate, ERROR_INSUFFICIENT_BUFFER},
      {"unknown method", WithArgument("XYZW", 2), 24, 768, kEvaluate, ERROR_FILE_NOT_FOUND},
      {"unknown kind", {3, Name("SPGS"), 1, 8, 0, 4, 2}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"two arguments", {2, Name("SPGS"), 2, 8, 0, 4, 2}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"argument block size", {2, Name("SPGS"), 1, 16, 0, 4, 2}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"argument type", {2, Name("SPGS"), 1, 8, 1, 4, 2}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"argument length", {2, Name("SPGS"), 1, 8, 0, 8, 2}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"argument missing", {1, Name("SPGS"), 0, 0, 0, 0, 0}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"argument not taken", WithArgument("ASOB", 1), 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
      {"count without kind", {1, Name("ASOB"), 1, 8, 0, 4, 1}, 24, 768, kEvaluate, ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reply r = Call(m_device.get(), &row.request, row.inSize, row.outSize, row.code);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, row.error);
    EXPECT_EQ(Fw(SIM_FW_MODE), 0u);
  }
  // The driver survived all of them.
  Reply r = Eval(WithArgument("SPGS", 2));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Fw(SIM_FW_MODE), 2u);
}

TEST_F(Krvacpi, InjectedFailuresFailTheDeviceCall) {
  struct Row {
    const char* what;
    const wchar_t* value;
    DWORD setting;
    Request request;
    DWORD error;
  } rows[] = {
      {"failing SPGS", L"FailSPGS", 1, WithArgument("SPGS", 3), ERROR_IO_DEVICE},
      {"failing ASOB", L"FailASOB", 1, WithoutArgument("ASOB"), ERROR_IO_DEVICE},
      {"failing SALE", L"FailSALE", 1, WithArgument("SALE", 33), ERROR_IO_DEVICE},
      {"no PSTC method", SIM_FW_PSTC_SUPPORTED, 0, WithArgument("PSTC", 0), ERROR_FILE_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, row.value, row.setting));
    Reply r = Eval(row.request);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, row.error);
  }
  EXPECT_EQ(Fw(SIM_FW_MODE), 0u);
  EXPECT_EQ(Fw(SIM_FW_LIGHT), 0u);
}

TEST(KrvacpiPresence, NotebookWithoutTheDriverHasNoDevice) {
  ASSERT_TRUE(sim::ResetMachine(L"no-driver"));
  ::SetLastError(0);
  kd::UniqueHandle device = OpenDevice();
  EXPECT_FALSE(device);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Starting its service, as a boot would, does not load it either.
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ASSERT_TRUE(manager);
  UniqueServiceHandle service(::OpenServiceW(manager.get(), L"KRVACPI", SERVICE_START));
  ASSERT_TRUE(service);
  EXPECT_FALSE(::StartServiceW(service.get(), 0, nullptr));
  EXPECT_FALSE(OpenDevice());

  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EXPECT_TRUE(OpenDevice());
}

}  // namespace
