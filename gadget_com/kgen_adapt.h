// CKGenAdapt ("Orbelle.KGenAdapt"): reads the firmware's step and switches
// Zenthra (overclock) and Ostrel (downclock) on and off. A switch runs on a
// worker thread: the user confirms it in a message box, the step is
// written, and the firmware's type decides whether the machine restarts,
// shuts down or sleeps for it.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "Orbelle.h"
#include "com_object.h"
#include "gen_func.h"
#include "unique_handle.h"

namespace orbelle {

class CKGenAdapt final : public CComObjectRoot, public CDispatchImpl<IKGenAdapt> {
 public:
  explicit CKGenAdapt(IUnknown* outer) : CComObjectRoot(outer) {}
  ~CKGenAdapt() override;

  ORBELLE_DELEGATING_IUNKNOWN

  HRESULT Construct() override;

  // IKGenAdapt
  HRESULT STDMETHODCALLTYPE SetOverclockState(VARIANT_BOOL enable) override;
  HRESULT STDMETHODCALLTYPE GetOverclockState(ULONG* state) override;
  HRESULT STDMETHODCALLTYPE SetDownclockState(VARIANT_BOOL enable) override;
  HRESULT STDMETHODCALLTYPE GetDownclockState(ULONG* state) override;
  HRESULT STDMETHODCALLTYPE get_lockGadget(VARIANT_BOOL* locked) override;
  HRESULT STDMETHODCALLTYPE put_notifyWnd(ULONG window) override;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  enum class Feature { kZenthra, kOstrel };

  // One switch in progress. The thread holds a module lock and a reference
  // to the library until it ends; whichever of the thread and the object
  // sees it end first gives the lock back.
  struct Worker {
    CKGenAdapt* owner = nullptr;
    Feature feature = Feature::kZenthra;
    bool enable = false;
    kd::UniqueHandle thread;
    volatile LONG holdsModuleLock = 1;
  };

  HRESULT StartWorker(Feature feature, VARIANT_BOOL enable);
  static DWORD WINAPI WorkerMain(void* parameter);
  void RunSwitch(Feature feature, bool enable);
  void ReadStep(ULONG* state);
  // Forgets the workers that have ended.
  void SweepWorkers();
  // Waits for every worker, ending the ones that do not finish within a
  // second.
  void EndWorkers();

  HRESULT m_comInit = E_FAIL;
  vantor::CKGenFunc m_channel;
  // Confirmation boxes of this object now on screen.
  volatile LONG m_openBoxes = 0;
  DWORD m_ocLevel = 0;
  DWORD m_dcLevel = 0;
  DWORD m_ocType = 0;
  DWORD m_dcType = 0;
  HWND m_notifyWindow = nullptr;
  std::vector<std::unique_ptr<Worker>> m_workers;
};

}  // namespace orbelle
