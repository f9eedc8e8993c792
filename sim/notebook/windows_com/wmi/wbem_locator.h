// IWbemLocator: connects to the namespaces the notebook serves, and hands
// every other namespace to Wine's own locator.
#pragma once

#include "wbem_object.h"

namespace nb::wmi {

class WbemLocator : public com::Object<IWbemLocator> {
 public:
  STDMETHODIMP ConnectServer(const BSTR resource, const BSTR user, const BSTR password, const BSTR locale,
                             LONG flags, const BSTR authority, IWbemContext* ctx, IWbemServices** services) override;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IWbemLocator; }
};

}  // namespace nb::wmi
