// The firmware generic-function service as its callers reach it: COM
// activation with class context 0x17, then identify and generic-function
// requests in the 4096-byte buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "com_ptr.h"
#include "firmware.h"
#include "ikgfnex.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

using sim::LifeEvent;

struct Reply {
  DWORD status = 0xDEAD;
  BYTE bytes[kKgfnexBufferSize] = {};
  BYTE Code() const { return bytes[7]; }
};

class Kgfnex : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_HRESULT_SUCCEEDED(m_com.result());
  }

  HRESULT Connect(kd::ComPtr<IKGFNEX>* service) {
    return ::CoCreateInstance(CLSID_KGFNEX, nullptr, kKgfnexClassContext, IID_IKGFNEX,
                              reinterpret_cast<void**>(service->ReleaseAndGetAddressOf()));
  }

  // One request on a fresh connection, as the suite's readers make them.
  Reply Request(WORD sub, BYTE argument = 0, WORD main = 0x41, WORD length = 0x1000) {
    Reply r;
    kd::ComPtr<IKGFNEX> service;
    EXPECT_HRESULT_SUCCEEDED(Connect(&service));
    if (!service) return r;
    std::memcpy(r.bytes, &main, 2);
    std::memcpy(r.bytes + 2, &sub, 2);
    std::memcpy(r.bytes + 4, &length, 2);
    r.bytes[8] = argument;
    EXPECT_HRESULT_SUCCEEDED(service->GenericFunction(r.bytes, &r.status));
    return r;
  }

  DWORD CurrentStep() {
    Reply r = Request(sim::firmware::kSubGetStep);
    EXPECT_EQ(r.status, 0u);
    return r.bytes[8];
  }

  kd::ComApartment m_com;
};

TEST_F(Kgfnex, IdentifyAnswersTheIdentifyRequestOnly) {
  kd::ComPtr<IKGFNEX> service;
  ASSERT_HRESULT_SUCCEEDED(Connect(&service));
  BYTE buffer[kKgfnexBufferSize] = {0xFF, 0xFF};
  DWORD status = 0xDEAD;
  ASSERT_HRESULT_SUCCEEDED(service->GenericIdentify(buffer, &status));
  EXPECT_EQ(status, 0u);

  BYTE other[kKgfnexBufferSize] = {0x41, 0x00};
  ASSERT_HRESULT_SUCCEEDED(service->GenericIdentify(other, &status));
  EXPECT_NE(status, 0u);

  EXPECT_EQ(service->GenericIdentify(nullptr, &status), E_POINTER);
  EXPECT_EQ(service->GenericFunction(buffer, nullptr), E_POINTER);
}

TEST_F(Kgfnex, ReadingSubFunctionsAnswerFromTheProfile) {
  struct Row {
    const char* profile;
    BYTE test, capabilities, staticBits, ocType, dcType;
  } rows[] = {
      {"default", 0x5A, 0x3C, 0x00, 2, 2},
      {"dynamic", 0x5A, 0x7C, 0x00, 4, 3},
      {"no-overclock", 0x5A, 0x00, 0x00, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.profile);
    std::wstring name(row.profile, row.profile + std::strlen(row.profile));
    ASSERT_TRUE(sim::ResetMachine(name.c_str()));
    Reply caps = Request(sim::firmware::kSubCapabilities);
    ASSERT_EQ(caps.status, 0u);
    EXPECT_EQ(caps.bytes[12], row.test);
    EXPECT_EQ(caps.bytes[16], row.capabilities);
    EXPECT_EQ(caps.bytes[17], row.staticBits);
    Reply types = Request(sim::firmware::kSubGetTypes);
    ASSERT_EQ(types.status, 0u);
    EXPECT_EQ(types.bytes[8], row.ocType);
    EXPECT_EQ(types.bytes[9], row.dcType);
    EXPECT_EQ(CurrentStep(), 1u);
  }
}

TEST_F(Kgfnex, ResumeNoticeIsCountedAndJournalled) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_EQ(Request(sim::firmware::kSubResumeNotice, 1).status, 0u);
  EXPECT_EQ(sim::firmware::ReadState().resumeNotices, 1u);
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.component == L"firmware" && e.event == L"resume-notice"; },
      5000));
  Reply bad = Request(sim::firmware::kSubResumeNotice, 2);
  EXPECT_NE(bad.status, 0u);
  EXPECT_EQ(bad.Code(), sim::firmware::kCodeInvalidParameters);
}

TEST_F(Kgfnex, SetStepTakesEffectAtOnceForImmediateTypes) {
  struct Row {
    BYTE index;
    DWORD status;  // 0 or a failure
    BYTE code;
    BYTE stepAfter;
  } rows[] = {
      {2, 0, 0, 2},    {3, 0, 0, 3},    {4, 0, 0, 4},    {5, 0, 0, 5},
      {6, 1, 0x10, 5},  // the default notebook has no auto step
      {0, 1, 0x11, 5},  {7, 1, 0x11, 5}, {1, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.index));
    Reply r = Request(sim::firmware::kSubSetStep, row.index);
    EXPECT_EQ(r.status != 0, row.status != 0);
    EXPECT_EQ(r.Code(), row.code);
    EXPECT_EQ(CurrentStep(), row.stepAfter);
  }
}

TEST_F(Kgfnex, DeferredStepsWaitForTheirEvent) {
  struct Row {
    const char* what;
    const wchar_t* profile;
    const wchar_t* typeValue;  // type overridden on the profile, or null
    DWORD type;
    BYTE index;
    const wchar_t* until;
    LifeEvent notYet;
    LifeEvent applies;
  } rows[] = {
      {"OC after S1", L"dynamic", nullptr, 0, 2, L"S1", LifeEvent::kSleepS3, LifeEvent::kSleepS1},
      {"auto after S1", L"dynamic", nullptr, 0, 6, L"S1", LifeEvent::kRestart, LifeEvent::kSleepS1},
      {"DC after S3", L"dynamic", nullptr, 0, 4, L"S3", LifeEvent::kSleepS1, LifeEvent::kSleepS3},
      {"OC after restart", L"default", SIM_FW_OC_TYPE, 1, 3, L"restart", LifeEvent::kSleepS3, LifeEvent::kRestart},
      {"OC after power-off", L"default", SIM_FW_OC_TYPE, 1, 2, L"restart", LifeEvent::kResume,
       LifeEvent::kShutdown},
      {"DC after shut-down", L"default", SIM_FW_DC_TYPE, 5, 5, L"shutdown", LifeEvent::kRestart,
       LifeEvent::kShutdown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sim::ResetMachine(row.profile));
    if (row.typeValue) {
      ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, row.typeValue, row.type));
    }
    sim::journal::Mark mark = sim::journal::CurrentMark();

    ASSERT_EQ(Request(sim::firmware::kSubSetStep, row.index).status, 0u);
    EXPECT_EQ(CurrentStep(), 1u);
    sim::journal::Entry pending;
    ASSERT_TRUE(sim::journal::WaitFor(
        mark, [](const sim::journal::Entry& e) { return e.event == L"step-pending"; }, 5000, &pending));
    EXPECT_EQ(pending.Get(L"until"), row.until);

    sim::OnLifeEvent(row.notYet);
    EXPECT_EQ(CurrentStep(), 1u);
    sim::OnLifeEvent(row.applies);
    EXPECT_EQ(CurrentStep(), row.index);
    EXPECT_EQ(sim::firmware::ReadState().pendingStep, 0u);
  }
}

TEST_F(Kgfnex, ReturningToNormalFollowsTheFamilyItLeaves) {
  ASSERT_TRUE(sim::ResetMachine(L"dynamic"));
  ASSERT_EQ(Request(sim::firmware::kSubSetStep, 4).status, 0u);
  sim::OnLifeEvent(LifeEvent::kSleepS3);
  ASSERT_EQ(CurrentStep(), 4u);
  // Leaving a DC step waits for S3 (the DC type), not S1.
  ASSERT_EQ(Request(sim::firmware::kSubSetStep, 1).status, 0u);
  sim::OnLifeEvent(LifeEvent::kSleepS1);
  EXPECT_EQ(CurrentStep(), 4u);
  sim::OnLifeEvent(LifeEvent::kSleepS3);
  EXPECT_EQ(CurrentStep(), 1u);
}

TEST_F(Kgfnex, SettingTheCurrentStepWithdrawsAPendingOne) {
  ASSERT_TRUE(sim::ResetMachine(L"dynamic"));
  ASSERT_EQ(Request(sim::firmware::kSubSetStep, 3).status, 0u);
  EXPECT_EQ(sim::firmware::ReadState().pendingStep, 3u);
  ASSERT_EQ(Request(sim::firmware::kSubSetStep, 1).status, 0u);
  EXPECT_EQ(sim::firmware::ReadState().pendingStep, 0u);
  sim::OnLifeEvent(LifeEvent::kSleepS1);
  EXPECT_EQ(CurrentStep(), 1u);
}

TEST_F(Kgfnex, MalformedRequestsFailWithAReason) {
  struct Row {
    const char* what;
    WORD main, sub, length;
    BYTE code;
  } rows[] = {
      {"other main function", 0x42, 7, 0x1000, 0x10},
      {"unknown sub-function", 0x41, 5, 0x1000, 0x10},
      {"wrong buffer length", 0x41, 7, 0x0800, 0x11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reply r = Request(row.sub, 0, row.main, row.length);
    EXPECT_NE(r.status, 0u);
    EXPECT_EQ(r.Code(), row.code);
  }
}

TEST_F(Kgfnex, InjectedFaults) {
  // Identify failing.
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_IDENTIFY_STATUS, 0xFFFFFFFF));
  kd::ComPtr<IKGFNEX> service;
  ASSERT_HRESULT_SUCCEEDED(Connect(&service));
  BYTE buffer[kKgfnexBufferSize] = {0xFF, 0xFF};
  DWORD status = 0;
  ASSERT_HRESULT_SUCCEEDED(service->GenericIdentify(buffer, &status));
  EXPECT_EQ(status, 0xFFFFFFFFu);

  // Capability query failing.
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_CAPABILITY_STATUS, 0x80004005));
  EXPECT_EQ(Request(sim::firmware::kSubCapabilities).status, 0x80004005u);

  // Set refused with the firmware's own reason; the step stays.
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_SET_REFUSE_CODE, 0x12));
  Reply refused = Request(sim::firmware::kSubSetStep, 2);
  EXPECT_NE(refused.status, 0u);
  EXPECT_EQ(refused.Code(), 0x12);
  EXPECT_EQ(CurrentStep(), 1u);
}

TEST_F(Kgfnex, NotebookWithoutTheServiceHasNoClass) {
  ASSERT_TRUE(sim::ResetMachine(L"no-service"));
  kd::ComPtr<IKGFNEX> service;
  EXPECT_EQ(Connect(&service), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(service);
}

TEST_F(Kgfnex, EveryRequestIsJournalled) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  Request(sim::firmware::kSubSetStep, 3);
  sim::journal::Entry e;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& x) { return x.component == L"kgfnex" && x.event == L"request"; }, 5000,
      &e));
  EXPECT_EQ(e.Get(L"main"), L"0x41");
  EXPECT_EQ(e.Get(L"sub"), L"4");
  EXPECT_EQ(e.Get(L"arg"), L"3");
  EXPECT_EQ(e.Get(L"status"), L"0x0");
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& x) { return x.component == L"firmware" && x.event == L"step"; }, 5000, &e));
  EXPECT_EQ(e.Get(L"step"), L"3");
}

}  // namespace
