#include "vga_oc_nv.h"

#include <cstring>

#include "debug_log.h"

namespace vantor {
namespace {

// One NvAPI call on one GPU, logged with its three outcomes.
struct GpuCall {
  const char* notSupported;
  const char* failed;
  const char* succeeded;
};

constexpr GpuCall kOverclockedPstates{"Overclocking not supported on selected GPU",
                                      "NvAPI_GPU_EnableOverclockedPstates failed on GPU:",
                                      "NvAPI_GPU_EnableOverclockedPstates success on GPU:"};
constexpr GpuCall kDynamicPstates{"Dynamic Pstate not supported on selected GPU:",
                                  "NvAPI_GPU_EnableDynamicPstates failed on GPU:",
                                  "NvAPI_GPU_EnableDynamicPstates success on GPU:"};
constexpr GpuCall kClientLimits{"NvAPI_GPU_SetPstateClientLimits not supported on selected GPU:",
                                "NvAPI_GPU_SetPstateClientLimits failed on GPU:",
                                "NvAPI_GPU_SetPstateClientLimits success on GPU:"};

bool Report(const GpuCall& call, nvapi::Status status, int gpu) {
  if (status == nvapi::kOk) {
    kd::kVgaNvNarrowLog(call.succeeded, gpu);
    return true;
  }
  kd::kVgaNvNarrowLog(status == nvapi::kNotSupported ? call.notSupported : call.failed, gpu);
  return false;
}

}  // namespace

CVGAOC_NV& VgaOcNv() {
  static CVGAOC_NV object;
  return object;
}

int CVGAOC_NV::Init() {
  kd::kVgaNvLog(L"NvAPI_Initialize");
  if (!nvapi::Bind()) {
    kd::kVgaNvLog(L"NvAPI_Initialize failed");
    return 0;
  }
  std::memset(m_gpus, 0, sizeof(m_gpus));
  m_count = 0;
  if (nvapi::EnumPhysicalGpus(m_gpus, &m_count) != nvapi::kOk) {
    kd::kVgaNvLog(L"NvAPI_EnumPhysicalGPUs failed");
    kd::kVgaNvLog(L"Enum physical GPU failed");
    m_count = 0;
    return 0;
  }
  if (m_count > nvapi::kMaxPhysicalGpus) m_count = nvapi::kMaxPhysicalGpus;
  kd::kVgaNvLog(L"Physical GPU", static_cast<int>(m_count));
  for (unsigned long i = 0; i < m_count; ++i) {
    char name[nvapi::kShortStringMax] = {};
    if (nvapi::GetFullName(m_gpus[i], name) != nvapi::kOk) {
      kd::kVgaNvNarrowLog("NvAPI_GPU_GetFullName failed", static_cast<int>(i));
    }
    name[nvapi::kShortStringMax - 1] = '\0';
    kd::kVgaNvNarrowLog(name);
  }
  m_initialised = 1;
  return 1;
}

int CVGAOC_NV::SetVGAOCStep(unsigned long step) {
  kd::kVgaNvLog(L"SetVGAOCStep", static_cast<int>(step));
  if (!m_initialised) return 0;
  if (m_count == 0) {
    kd::kVgaNvLog(L"No GUP found");
    return 0;
  }
  if (step >= 2) {
    kd::kVgaNvLog(L"SetVGAOCStep dwStepIndex incorrect", static_cast<int>(step));
    return 0;
  }
  const unsigned long overclocked = step == 1 ? 1 : 0;
  const unsigned long dynamic = step == 1 ? 0 : 1;
  for (unsigned long i = 0; i < m_count; ++i) {
    const int gpu = static_cast<int>(i);
    if (!Report(kOverclockedPstates, nvapi::EnableOverclockedPstates(m_gpus[i], overclocked), gpu)) return 0;
    if (!Report(kDynamicPstates, nvapi::EnableDynamicPstates(m_gpus[i], dynamic), gpu)) return 0;
    if (!Report(kClientLimits, nvapi::SetPstateClientLimits(m_gpus[i], 1, dynamic), gpu)) return 0;
  }
  return 1;
}

}  // namespace vantor
