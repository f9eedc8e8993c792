// The GPU's share of an OC step, over the virtual notebook's nvapi64.dll
// (found in the sim image) and the GPUs of its machine profile.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "machine_profile.h"
#include "over_clock.h"
#include "overclock_fixture.h"

namespace overclock_test {
namespace {

// Performance-state calls as the driver journals them: function, arguments,
// GPU and status.
std::wstring Oc(int gpu, int enable, int status = 0) {
  return L"GPU_EnableOverclockedPstates enable=" + std::to_wstring(enable) + L" gpu=" + std::to_wstring(gpu) +
         L" status=" + std::to_wstring(status);
}
std::wstring Dynamic(int gpu, int enable) {
  return L"GPU_EnableDynamicPstates enable=" + std::to_wstring(enable) + L" gpu=" + std::to_wstring(gpu) +
         L" status=0";
}
std::wstring Limits(int gpu, int limit) {
  return L"GPU_SetPstateClientLimits client=1 limit=" + std::to_wstring(limit) + L" gpu=" + std::to_wstring(gpu) +
         L" status=0";
}

class GpuStepTest : public OverClockTest {
 protected:
  void ResetWithGpus(const wchar_t* profile) { Reset(profile, GpuLibrary::kAsProfiled); }

  std::vector<std::wstring> PstateCalls() {
    std::vector<std::wstring> calls;
    for (const sim::journal::Entry& e : sim::journal::ReadSince(m_journalMark)) {
      if (e.component == L"nvapi" && e.event.rfind(L"GPU_", 0) == 0 && e.event != L"GPU_GetFullName") {
        calls.push_back(e.event + L" " + e.details);
      }
    }
    return calls;
  }

  int LineCount(const std::wstring& text) {
    int count = 0;
    for (const sim::debug_journal::Line& line : sim::debug_journal::ReadSince(m_debugMark)) {
      if (line.text == text) ++count;
    }
    return count;
  }
};

TEST_F(GpuStepTest, OcStepsDriveEveryGpuAndNormalTakesItBack) {
  struct Row {
    const char* what;
    const wchar_t* profile;
    unsigned long step;  // OC step asked of the library
    std::vector<std::wstring> calls;
    std::vector<std::wstring> lines;
  } rows[] = {
      {"step 1, one GPU",
       sim::kDefaultProfile,
       1,
       {Oc(0, 1), Dynamic(0, 0), Limits(0, 0)},
       {L"vantor DLL: GPU OC success 1", L"CVGAOC NV: NvAPI_GPU_SetPstateClientLimits success on GPU:, 0"}},
      {"step 1, two GPUs",
       L"two-gpus",
       1,
       {Oc(0, 1), Dynamic(0, 0), Limits(0, 0), Oc(1, 1), Dynamic(1, 0), Limits(1, 0)},
       {L"vantor DLL: GPU OC success 1", L"CVGAOC NV: NvAPI_GPU_EnableOverclockedPstates success on GPU:, 1",
        L"CVGAOC NV: NvAPI_GPU_SetPstateClientLimits success on GPU:, 0"}},
      {"normal, two GPUs",
       L"two-gpus",
       0,
       {Oc(0, 0), Dynamic(0, 1), Limits(0, 1), Oc(1, 0), Dynamic(1, 1), Limits(1, 1)},
       {L"vantor DLL: GPU OC success 0", L"CVGAOC NV: NvAPI_GPU_EnableDynamicPstates success on GPU:, 1"}},
      {"step 2 is the firmware's alone",
       L"two-gpus",
       2,
       {},
       {L"CVGAOC NV: SetVGAOCStep dwStepIndex incorrect, 2", L"vantor DLL: GPU OC failed 2"}},
      {"a GPU refusing stops at its first call",
       L"gpu-not-supported",
       1,
       {Oc(0, 1, -104)},
       {L"CVGAOC NV: Overclocking not supported on selected GPU, 0", L"vantor DLL: GPU OC failed 1"}},
      {"no GPU",
       L"no-gpu",
       1,
       {},
       {L"CVGAOC NV: Physical GPU, 0", L"CVGAOC NV: No GUP found", L"vantor DLL: GPU OC failed 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetWithGpus(row.profile);
    COverClock oc(m_window, kNotifyMessage);
    oc.SetOCStep(row.step, 1, 1);
    EXPECT_EQ(PstateCalls(), row.calls);
    for (const std::wstring& line : row.lines) EXPECT_TRUE(HasLine(line)) << std::string(line.begin(), line.end());
    // The firmware's step changes whatever the GPUs said.
    EXPECT_EQ(StepWrites(), std::vector<int>{static_cast<int>(row.step + 1)});
    EXPECT_EQ(oc.GetLastError(), 0u);
  }
}

TEST_F(GpuStepTest, GpusAreNamedAtInitialisation) {
  ResetWithGpus(L"two-gpus");
  COverClock oc(m_window, kNotifyMessage);
  EXPECT_TRUE(HasLine(L"CVGAOC NV: Physical GPU, 2"));
  EXPECT_EQ(LineCount(L"CVGAOC NV: GeForce GTX 460M"), 2);
}

// Run in a process of its own (see below): the GPU object must not have
// been initialised by an earlier object.
TEST_F(GpuStepTest, DISABLED_FirstObjectOfTheProcess) {
  // No firmware steps: the OC step count is the GPU's alone.
  ResetWithGpus(L"no-overclock");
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
  RunCaseInOwnProcess(L"GpuStepTest.DISABLED_FirstObjectOfTheProcess");
}

}  // namespace
}  // namespace overclock_test
