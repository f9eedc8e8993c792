#include "wbem_enumerator.h"

namespace nb::wmi {

STDMETHODIMP WbemEnumerator::Reset() {
  m_next = 0;
  return WBEM_S_NO_ERROR;
}

STDMETHODIMP WbemEnumerator::Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) {
  if (objects == nullptr || returned == nullptr) return WBEM_E_INVALID_PARAMETER;
  *returned = 0;
  while (*returned < count && m_next < m_rows.size()) {
    objects[*returned] = m_rows[m_next++].Get();
    objects[*returned]->AddRef();
    ++*returned;
  }
  return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

STDMETHODIMP WbemEnumerator::Clone(IEnumWbemClassObject** copy) {
  if (copy == nullptr) return WBEM_E_INVALID_PARAMETER;
  kd::ComPtr<WbemEnumerator> e = com::Make<WbemEnumerator>(m_rows);
  if (e) e->m_next = m_next;
  return com::Return(e, copy);
}

STDMETHODIMP WbemEnumerator::Skip(LONG, ULONG count) {
  const size_t left = m_rows.size() - m_next;
  const size_t skipped = count < left ? count : left;
  m_next += skipped;
  return skipped == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

}  // namespace nb::wmi
