// nvapi64.dll bound at run time by name and query id, as the overclock
// library binds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "journal.h"
#include "machine_profile.h"
#include "outside_support.h"
#include "unique_handle.h"

namespace {

using QueryInterface = void* (*)(unsigned int);
using Initialize = int (*)();
using EnumPhysicalGpus = int (*)(void* handles[64], unsigned* count);
using GetFullName = int (*)(void* gpu, char name[64]);
using EnableOverclockedPstates = int (*)(void* gpu, int enable);
using EnableDynamicPstates = int (*)(void* gpu, int enable);
using SetPstateClientLimits = int (*)(void* gpu, int client, int limit);

constexpr int kNotSupported = -104;
constexpr int kApiNotInitialized = -4;

// The library of one test; unloaded (its process state gone) at the end.
struct NvApi {
  kd::UniqueHmodule module;
  QueryInterface query = nullptr;

  bool Load() {
    module.reset(::LoadLibraryA("nvapi64.dll"));
    if (!module) return false;
    query = reinterpret_cast<QueryInterface>(
        reinterpret_cast<void*>(::GetProcAddress(module.get(), "nvapi_QueryInterface")));
    return query != nullptr;
  }
  template <typename F>
  F Get(unsigned int id) {
    return reinterpret_cast<F>(query(id));
  }
  // Initialise and enumerate; the count.
  unsigned Start(void* handles[64]) {
    EXPECT_EQ(Get<Initialize>(0x0150E828)(), 0);
    unsigned count = 99;
    EXPECT_EQ(Get<EnumPhysicalGpus>(0xE5AC921F)(handles, &count), 0);
    return count;
  }
  // The overclock library's step 1 (1) or return to normal (0) on one GPU.
  int SetStep(void* gpu, int step) {
    int status = Get<EnableOverclockedPstates>(0xB23B70EE)(gpu, step == 1);
    if (status == 0) status = Get<EnableDynamicPstates>(0xFA579A0F)(gpu, step != 1);
    if (status == 0) status = Get<SetPstateClientLimits>(0xFDFC7D49)(gpu, 1, step != 1);
    return status;
  }
};

TEST(NvApi, EnumeratesNamesAndStepsTheProfilesGpus) {
  const struct {
    const wchar_t* profile;
    unsigned count;
    const char* firstName;
  } cases[] = {{L"default", 1, "GeForce GT 540M"}, {L"two-gpus", 2, "GeForce GTX 460M"}, {L"no-gpu", 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.profile, c.profile + ::lstrlenW(c.profile)));
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    NvApi nv;
    ASSERT_TRUE(nv.Load());
    void* handles[64] = {};
    ASSERT_EQ(nv.Start(handles), c.count);
    for (unsigned i = 0; i < c.count; ++i) {
      char name[64] = {};
      ASSERT_EQ(nv.Get<GetFullName>(0xCEEE8E9F)(handles[i], name), 0);
      EXPECT_STREQ(name, c.firstName);
      EXPECT_EQ(nv.SetStep(handles[i], 1), 0);
      const std::wstring n = std::to_wstring(i);
      EXPECT_EQ(sim::ReadMachineDword(L"Gpu", (L"Overclocked" + n).c_str(), 9), 1u);
      EXPECT_EQ(sim::ReadMachineDword(L"Gpu", (L"Dynamic" + n).c_str(), 9), 0u);
      EXPECT_EQ(sim::ReadMachineDword(L"Gpu", (L"ClientLimit" + n).c_str(), 9), 0u);
      EXPECT_EQ(nv.SetStep(handles[i], 0), 0);
      EXPECT_EQ(sim::ReadMachineDword(L"Gpu", (L"Overclocked" + n).c_str(), 9), 0u);
      EXPECT_EQ(sim::ReadMachineDword(L"Gpu", (L"Dynamic" + n).c_str(), 9), 1u);
    }
  }
}

TEST(NvApi, AnswersFailuresAsTheDriverDoes) {
  ASSERT_TRUE(sim::ResetMachine(L"gpu-not-supported"));
  {
    NvApi nv;
    ASSERT_TRUE(nv.Load());
    EXPECT_EQ(nv.query(0x12345678), nullptr);
    void* handles[64] = {};
    unsigned count = 0;
    // Nothing answers before the library is initialised.
    EXPECT_EQ(nv.Get<EnumPhysicalGpus>(0xE5AC921F)(handles, &count), kApiNotInitialized);
    ASSERT_EQ(nv.Start(handles), 1u);
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    EXPECT_EQ(nv.SetStep(handles[0], 1), kNotSupported);
    EXPECT_EQ(sim::ReadMachineDword(L"Gpu", L"Overclocked0", 9), 9u);
    EXPECT_TRUE(outside::WaitForEntry(mark, L"nvapi", L"GPU_EnableOverclockedPstates", L"status", L"-104"));
    // A handle the driver never gave out.
    int bogus = 0;
    EXPECT_NE(nv.Get<EnableDynamicPstates>(0xFA579A0F)(&bogus, 1), 0);
  }
  // An injected enumeration failure.
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  ASSERT_TRUE(sim::WriteMachineDword(L"Gpu", L"EnumStatus", static_cast<DWORD>(-1)));
  {
    NvApi nv;
    ASSERT_TRUE(nv.Load());
    ASSERT_EQ(nv.Get<Initialize>(0x0150E828)(), 0);
    void* handles[64] = {};
    unsigned count = 0;
    EXPECT_EQ(nv.Get<EnumPhysicalGpus>(0xE5AC921F)(handles, &count), -1);
  }
}

TEST(NvApi, IsNotThereWithoutTheLibrary) {
  ASSERT_TRUE(sim::ResetMachine(L"no-nvapi"));
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  kd::UniqueHmodule module(::LoadLibraryA("nvapi64.dll"));
  EXPECT_FALSE(module);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_TRUE(outside::WaitForEntry(mark, L"nvapi", L"load", L"result", L"absent"));
  // Installed again, it loads.
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  NvApi nv;
  EXPECT_TRUE(nv.Load());
}

}  // namespace
