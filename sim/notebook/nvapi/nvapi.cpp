// nvapi64.dll: NVIDIA's driver interface library as the overclock library
// binds it, through nvapi_QueryInterface and the published query ids, over
// the GPUs of the machine profile (gpus.h). Every call is journalled
// (component "nvapi"); a GPU that changes state also as component "gpu".
//
// On a notebook without the library (profile LibraryPresent 0) the DLL
// refuses to load: DllMain fails the attach, so LoadLibrary answers null
// with ERROR_DLL_INIT_FAILED where a missing file would give
// ERROR_MOD_NOT_FOUND; callers see the same null either way.
#include <windows.h>

#include <cstring>

#include "gpus.h"
#include "journal.h"

namespace {

// NvAPI status values.
constexpr int kOk = 0;
constexpr int kApiNotInitialized = -4;
constexpr int kInvalidArgument = -5;
constexpr int kExpectedPhysicalGpuHandle = -101;
constexpr int kNotSupported = -104;

// Query ids.
constexpr unsigned kInitialize = 0x0150E828;
constexpr unsigned kEnumPhysicalGpus = 0xE5AC921F;
constexpr unsigned kGetFullName = 0xCEEE8E9F;
constexpr unsigned kEnableOverclockedPstates = 0xB23B70EE;
constexpr unsigned kEnableDynamicPstates = 0xFA579A0F;
constexpr unsigned kSetPstateClientLimits = 0xFDFC7D49;

constexpr unsigned kMaxPhysicalGpus = 64;
constexpr size_t kShortStringSize = 64;

// A physical-GPU handle points at one of these.
struct PhysicalGpu {
  DWORD index;
};
PhysicalGpu g_gpus[nvsim::kMaxGpus] = {{0}, {1}, {2}, {3}};

bool g_initialized = false;

int Report(const wchar_t* function, sim::journal::Details details, int status) {
  sim::journal::Append(L"nvapi", function, details.Add(L"status", status));
  return status;
}

// The GPU a handle names, or a status explaining why it names none.
int ResolveGpu(void* handle, DWORD* index) {
  if (!g_initialized) return kApiNotInitialized;
  for (DWORD i = 0; i < nvsim::GpuCount(); ++i) {
    if (handle == &g_gpus[i]) {
      *index = i;
      return kOk;
    }
  }
  return kExpectedPhysicalGpuHandle;
}

// One performance-state switch: checks the handle, honours a GPU that
// refuses, records the new value.
int SwitchPstate(const wchar_t* function, void* handle, const wchar_t* state, DWORD value,
                 sim::journal::Details details) {
  DWORD index = 0;
  int status = ResolveGpu(handle, &index);
  if (status == kOk) {
    details.Add(L"gpu", index);
    if (nvsim::GpuRefusesPstates(index)) {
      status = kNotSupported;
    } else if ((status = nvsim::InjectedStatus(L"PstateStatus")) != kOk) {
      // A driver error the GPU's state stays untouched by.
    } else {
      const DWORD was = nvsim::ReadState(index, state);
      nvsim::WriteState(index, state, value);
      if (was != value) {
        sim::journal::Append(L"gpu", state,
                             sim::journal::Details().Add(L"gpu", index).Add(L"value", value).Add(L"was", was));
      }
    }
  }
  return Report(function, details, status);
}

int Initialize() {
  int status = nvsim::InjectedStatus(L"InitializeStatus");
  if (status == kOk) g_initialized = true;
  return Report(L"Initialize", sim::journal::Details(), status);
}

int EnumPhysicalGpus(void* handles[kMaxPhysicalGpus], unsigned* count) {
  int status = kOk;
  if (!g_initialized) {
    status = kApiNotInitialized;
  } else if (!handles || !count) {
    status = kInvalidArgument;
  } else if ((status = nvsim::InjectedStatus(L"EnumStatus")) == kOk) {
    *count = nvsim::GpuCount();
    for (unsigned i = 0; i < *count; ++i) handles[i] = &g_gpus[i];
  }
  return Report(L"EnumPhysicalGPUs", sim::journal::Details().Add(L"count", status == kOk ? *count : 0), status);
}

int GetFullName(void* handle, char name[kShortStringSize]) {
  DWORD index = 0;
  int status = name ? ResolveGpu(handle, &index) : kInvalidArgument;
  sim::journal::Details details;
  if (status == kOk) {
    const std::string text = nvsim::GpuName(index).substr(0, kShortStringSize - 1);
    std::memcpy(name, text.c_str(), text.size() + 1);
    details.Add(L"gpu", index).Add(L"name", std::wstring(text.begin(), text.end()));
  }
  return Report(L"GPU_GetFullName", details, status);
}

int EnableOverclockedPstates(void* handle, int enable) {
  return SwitchPstate(L"GPU_EnableOverclockedPstates", handle, L"Overclocked", enable ? 1 : 0,
                      sim::journal::Details().Add(L"enable", enable));
}

int EnableDynamicPstates(void* handle, int enable) {
  return SwitchPstate(L"GPU_EnableDynamicPstates", handle, L"Dynamic", enable ? 1 : 0,
                      sim::journal::Details().Add(L"enable", enable));
}

int SetPstateClientLimits(void* handle, int client, int limit) {
  return SwitchPstate(L"GPU_SetPstateClientLimits", handle, L"ClientLimit", static_cast<DWORD>(limit),
                      sim::journal::Details().Add(L"client", client).Add(L"limit", limit));
}

}  // namespace

// The function behind a query id; null for an id this driver lacks.
extern "C" void* nvapi_QueryInterface(unsigned int id) {
  void* function = nullptr;
  switch (id) {
    case kInitialize: function = reinterpret_cast<void*>(&Initialize); break;
    case kEnumPhysicalGpus: function = reinterpret_cast<void*>(&EnumPhysicalGpus); break;
    case kGetFullName: function = reinterpret_cast<void*>(&GetFullName); break;
    case kEnableOverclockedPstates: function = reinterpret_cast<void*>(&EnableOverclockedPstates); break;
    case kEnableDynamicPstates: function = reinterpret_cast<void*>(&EnableDynamicPstates); break;
    case kSetPstateClientLimits: function = reinterpret_cast<void*>(&SetPstateClientLimits); break;
    default: break;
  }
  sim::journal::Append(L"nvapi", L"QueryInterface",
                       sim::journal::Details().AddHex(L"id", id).Add(L"found", function ? 1 : 0));
  return function;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  if (!nvsim::LibraryPresent()) {
    sim::journal::Append(L"nvapi", L"load", sim::journal::Details().Add(L"result", L"absent"));
    return FALSE;
  }
  ::DisableThreadLibraryCalls(instance);
  return TRUE;
}
