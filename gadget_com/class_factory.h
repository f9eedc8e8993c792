// The class object of one class of the class table.
#pragma once

#include <unknwn.h>

namespace orbelle {

// Makes an object of the class (outer: the aggregating object or null) and
// asks it for iid.
using CreatorFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

class CClassFactory final : public IClassFactory {
 public:
  explicit CClassFactory(CreatorFunction creator) : m_creator(creator) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  CreatorFunction m_creator;
  // The module owns the factory; references only count, they never free it.
  volatile LONG m_refs = 1;
};

}  // namespace orbelle
