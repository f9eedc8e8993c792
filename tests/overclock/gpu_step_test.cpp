// The GPU's share of an OC step, with the test-only nvapi64.dll of this
// folder beside the program (where the library looks first), until the
// virtual notebook ships its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "machine_profile.h"
#include "over_clock.h"
#include "overclock_fixture.h"
#include "process_helpers.h"
#include "unique_handle.h"

namespace overclock_test {
namespace {

using ConfigureFn = void (*)(unsigned long gpuCount, int overclockStatus);
using CallsFn = void (*)(char* buffer, int size);

constexpr int kNotSupported = -104;

class GpuStepTest : public OverClockTest {
 protected:
  void SetUp() override {
    OverClockTest::SetUp();
    // The same module the library binds: the one beside the program.
    m_fake.reset(::LoadLibraryW(L"nvapi64.dll"));
    ASSERT_TRUE(m_fake);
    m_configure =
        reinterpret_cast<ConfigureFn>(reinterpret_cast<void*>(::GetProcAddress(m_fake.get(), "FakeNvApiConfigure")));
    m_calls = reinterpret_cast<CallsFn>(reinterpret_cast<void*>(::GetProcAddress(m_fake.get(), "FakeNvApiCalls")));
    ASSERT_TRUE(m_configure && m_calls);
  }

  std::string Calls() {
    char buffer[2048] = {};
    m_calls(buffer, sizeof(buffer));
    return buffer;
  }

  kd::UniqueHmodule m_fake;
  ConfigureFn m_configure = nullptr;
  CallsFn m_calls = nullptr;
};

TEST_F(GpuStepTest, OcStepsDriveEveryGpuAndNormalTakesItBack) {
  struct Row {
    const char* what;
    unsigned long gpus;
    int overclockStatus;
    unsigned long step;  // OC step asked of the library
    const char* calls;
    std::vector<std::wstring> lines;
  } rows[] = {
      {"step 1",
       2,
       0,
       1,
       "oc 0 1;dynamic 0 0;limits 0 1 0;oc 1 1;dynamic 1 0;limits 1 1 0;",
       {L"vantor DLL: GPU OC success 1", L"CVGAOC NV: NvAPI_GPU_EnableOverclockedPstates success on GPU:, 1",
        L"CVGAOC NV: NvAPI_GPU_SetPstateClientLimits success on GPU:, 0"}},
      {"normal",
       2,
       0,
       0,
       "oc 0 0;dynamic 0 1;limits 0 1 1;oc 1 0;dynamic 1 1;limits 1 1 1;",
       {L"vantor DLL: GPU OC success 0", L"CVGAOC NV: NvAPI_GPU_EnableDynamicPstates success on GPU:, 1"}},
      {"step 2 is the firmware's alone",
       2,
       0,
       2,
       "",
       {L"CVGAOC NV: SetVGAOCStep dwStepIndex incorrect, 2", L"vantor DLL: GPU OC failed 2"}},
      {"not supported stops at the first GPU",
       2,
       kNotSupported,
       1,
       "oc 0 1;",
       {L"CVGAOC NV: Overclocking not supported on selected GPU, 0", L"vantor DLL: GPU OC failed 1"}},
      {"no GPU",
       0,
       0,
       1,
       "",
       {L"CVGAOC NV: Physical GPU, 0", L"CVGAOC NV: No GUP found", L"vantor DLL: GPU OC failed 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(sim::kDefaultProfile);
    m_configure(row.gpus, row.overclockStatus);
    COverClock oc(m_window, kNotifyMessage);
    oc.SetOCStep(row.step, 1, 1);
    EXPECT_EQ(Calls(), row.calls);
    for (const std::wstring& line : row.lines) EXPECT_TRUE(HasLine(line)) << std::string(line.begin(), line.end());
    // The firmware's step changes whatever the GPUs said.
    EXPECT_EQ(StepWrites(), std::vector<int>{static_cast<int>(row.step + 1 > 1 ? row.step + 1 : 1)});
    EXPECT_EQ(oc.GetLastError(), 0u);
  }
}

TEST_F(GpuStepTest, GpusAreNamedAtInitialisation) {
  m_configure(2, 0);
  COverClock oc(m_window, kNotifyMessage);
  EXPECT_TRUE(HasLine(L"CVGAOC NV: Physical GPU, 2"));
  EXPECT_TRUE(HasLine(L"CVGAOC NV: Fake GPU 0"));
  EXPECT_TRUE(HasLine(L"CVGAOC NV: Fake GPU 1"));
}

// Run in a process of its own (see below): the GPU object must not have
// been initialised by an earlier object.
TEST_F(GpuStepTest, DISABLED_FirstObjectOfTheProcess) {
  // No firmware steps: the OC step count is the GPU's alone.
  Reset(L"no-overclock");
  m_configure(1, 0);
  {
    COverClock first(m_window, kNotifyMessage);
    EXPECT_TRUE(HasLine(L"vantor DLL: GPU step: 0"));
    EXPECT_EQ(first.GetOCStepCount(), 0u);
  }
  Mark();
  COverClock second(m_window, kNotifyMessage);
  EXPECT_TRUE(HasLine(L"vantor DLL: GPU step: 1"));
  EXPECT_EQ(second.GetOCStepCount(), 1u);
}

TEST(GpuFirstObject, ReportsGpuStepZeroWhileLaterObjectsSeeTheGpu) {
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  // The child uses the notebook while this process holds its lock.
  testsupport::ChildProcess child;
  ASSERT_TRUE(child.Start(self,
                          L"--gtest_filter=GpuStepTest.DISABLED_FirstObjectOfTheProcess "
                          L"--gtest_also_run_disabled_tests --gtest_color=no"));
  DWORD exitCode = 1;
  ASSERT_TRUE(child.WaitExit(120000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace overclock_test
