// The NVIDIA GPUs' share of an OC step: step 1 lets them run in their
// overclocked performance states, step 0 takes that back. Works without
// NVIDIA's library: every call then fails, with its debug lines.
#pragma once

#include "nvapi_binding.h"

namespace vantor {

class CVGAOC_NV {
 public:
  CVGAOC_NV() = default;
  virtual ~CVGAOC_NV() = default;
  CVGAOC_NV(const CVGAOC_NV&) = delete;
  CVGAOC_NV& operator=(const CVGAOC_NV&) = delete;

  // 1 when NvAPI is usable and the GPUs were enumerated (none counts).
  int Init();
  // 1 when every GPU took the step; only steps 0 and 1 reach the GPUs.
  int SetVGAOCStep(unsigned long step);
  bool IsInitialised() const { return m_initialised != 0; }

 private:
  nvapi::GpuHandle m_gpus[nvapi::kMaxPhysicalGpus] = {};
  unsigned long m_count = 0;
  int m_initialised = 0;
};

// The library's one object.
CVGAOC_NV& VgaOcNv();

}  // namespace vantor
