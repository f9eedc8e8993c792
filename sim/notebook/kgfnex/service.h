// The IKGFNEX object: hands each request buffer to the notebook's firmware.
#pragma once

#include "ikgfnex.h"

namespace kgfnex {

class Service final : public IKGFNEX {
 public:
  Service();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IKGFNEX
  HRESULT STDMETHODCALLTYPE GenericIdentify(BYTE* buffer, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE GenericFunction(BYTE* buffer, DWORD* status) override;

 private:
  ~Service();

  LONG m_refs = 1;
};

}  // namespace kgfnex
