// A stand-in for NVIDIA's nvapi64.dll, for the GPU tests only: it answers
// nvapi_QueryInterface from a small table of query ids and records every
// GPU call, so the tests can see what the overclock library asked of which
// GPU. Tests set the GPU count and the overclocking answer through
// FakeNvApiConfigure and read the calls with FakeNvApiCalls.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Status = int;
using GpuHandle = void*;

constexpr Status kOk = 0;
constexpr Status kInvalidArgument = -5;
constexpr unsigned long kMaxGpus = 64;

unsigned long g_gpuCount = 2;
Status g_overclockStatus = kOk;
std::string g_calls;

GpuHandle HandleOf(unsigned long index) { return reinterpret_cast<GpuHandle>(0x1000 + index); }

bool IndexOf(GpuHandle gpu, unsigned long* index) {
  const auto value = reinterpret_cast<ULONG_PTR>(gpu);
  if (value < 0x1000 || value >= 0x1000 + g_gpuCount) return false;
  *index = static_cast<unsigned long>(value - 0x1000);
  return true;
}

void Record(const char* what, GpuHandle gpu, unsigned long a, long b = -1) {
  unsigned long index = 0;
  char line[64];
  if (!IndexOf(gpu, &index)) index = 999;
  if (b < 0) {
    std::snprintf(line, sizeof(line), "%s %lu %lu;", what, index, a);
  } else {
    std::snprintf(line, sizeof(line), "%s %lu %lu %ld;", what, index, a, b);
  }
  g_calls += line;
}

Status Initialize() { return kOk; }

Status EnumPhysicalGpus(GpuHandle* handles, unsigned long* count) {
  if (!handles || !count) return kInvalidArgument;
  for (unsigned long i = 0; i < g_gpuCount; ++i) handles[i] = HandleOf(i);
  *count = g_gpuCount;
  return kOk;
}

Status GetFullName(GpuHandle gpu, char* name) {
  unsigned long index = 0;
  if (!name || !IndexOf(gpu, &index)) return kInvalidArgument;
  std::snprintf(name, 64, "Fake GPU %lu", index);
  return kOk;
}

Status EnableOverclockedPstates(GpuHandle gpu, unsigned long enable) {
  Record("oc", gpu, enable);
  return g_overclockStatus;
}

Status EnableDynamicPstates(GpuHandle gpu, unsigned long enable) {
  Record("dynamic", gpu, enable);
  return kOk;
}

Status SetPstateClientLimits(GpuHandle gpu, unsigned long first, unsigned long second) {
  Record("limits", gpu, first, static_cast<long>(second));
  return kOk;
}

struct Entry {
  unsigned int id;
  void* function;
};

const Entry kTable[] = {
    {0x0150E828, reinterpret_cast<void*>(&Initialize)},
    {0xE5AC921F, reinterpret_cast<void*>(&EnumPhysicalGpus)},
    {0xCEEE8E9F, reinterpret_cast<void*>(&GetFullName)},
    {0xB23B70EE, reinterpret_cast<void*>(&EnableOverclockedPstates)},
    {0xFA579A0F, reinterpret_cast<void*>(&EnableDynamicPstates)},
    {0xFDFC7D49, reinterpret_cast<void*>(&SetPstateClientLimits)},
};

}  // namespace

extern "C" __declspec(dllexport) void* nvapi_QueryInterface(unsigned int id) {
  for (const Entry& e : kTable) {
    if (e.id == id) return e.function;
  }
  return nullptr;
}

extern "C" __declspec(dllexport) void FakeNvApiConfigure(unsigned long gpuCount, int overclockStatus) {
  g_gpuCount = gpuCount < kMaxGpus ? gpuCount : kMaxGpus;
  g_overclockStatus = overclockStatus;
  g_calls.clear();
}

// The calls since the last configuration, "name gpu args;" each.
extern "C" __declspec(dllexport) void FakeNvApiCalls(char* buffer, int size) {
  if (size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", g_calls.c_str());
}
