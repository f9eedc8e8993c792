// The result of a query: a forward walk over rows made when it ran.
#pragma once

#include <vector>

#include "client_security.h"
#include "wbem_object.h"

namespace nb::wmi {

class WbemEnumerator : public WithClientSecurity<IEnumWbemClassObject> {
 public:
  explicit WbemEnumerator(std::vector<kd::ComPtr<WbemObject>> rows) : m_rows(std::move(rows)) {}

  STDMETHODIMP Reset() override;
  STDMETHODIMP Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) override;
  STDMETHODIMP NextAsync(ULONG, IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
  STDMETHODIMP Clone(IEnumWbemClassObject** copy) override;
  STDMETHODIMP Skip(LONG timeout, ULONG count) override;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IEnumWbemClassObject; }

 private:
  std::vector<kd::ComPtr<WbemObject>> m_rows;
  size_t m_next = 0;
};

}  // namespace nb::wmi
