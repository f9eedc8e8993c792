// NVIDIA's driver interface library, bound at run time: nvapi64.dll
// exports only nvapi_QueryInterface, which hands out each function by its
// published query id. Notebooks without an NVIDIA GPU have no such library.
#pragma once

#include <windows.h>

namespace vantor::nvapi {

using Status = int;
using GpuHandle = void*;

inline constexpr Status kOk = 0;
inline constexpr Status kNoImplementation = -3;
inline constexpr Status kNotSupported = -104;
inline constexpr unsigned long kMaxPhysicalGpus = 64;
inline constexpr int kShortStringMax = 64;

enum QueryId : unsigned int {
  kQueryInitialize = 0x0150E828,
  kQueryEnumPhysicalGpus = 0xE5AC921F,
  kQueryGetFullName = 0xCEEE8E9F,
  kQueryEnableOverclockedPstates = 0xB23B70EE,
  kQueryEnableDynamicPstates = 0xFA579A0F,
  kQuerySetPstateClientLimits = 0xFDFC7D49,
};

// Loads the library, initialises it and resolves the functions, once per
// process: false (and everything released) until one attempt succeeds.
bool Bind();

// kNoImplementation for a function the library did not hand out.
Status EnumPhysicalGpus(GpuHandle handles[kMaxPhysicalGpus], unsigned long* count);
Status GetFullName(GpuHandle gpu, char name[kShortStringMax]);
Status EnableOverclockedPstates(GpuHandle gpu, unsigned long enable);
Status EnableDynamicPstates(GpuHandle gpu, unsigned long enable);
Status SetPstateClientLimits(GpuHandle gpu, unsigned long first, unsigned long second);

}  // namespace vantor::nvapi
