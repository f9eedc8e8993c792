// IDesktopGadget: runs a gadget in the user's Windows Sidebar. The object
// hands the gadget's folder to the running Sidebar (sidebar/gadget_request.h),
// which records it in the user's settings file and places it; a Sidebar
// still starting is waited for. Without a Sidebar the call fails.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include "com_object.h"

namespace nb::gadget {

class DesktopGadget : public com::Object<IDesktopGadget> {
 public:
  STDMETHODIMP RunGadget(LPCWSTR gadgetPath) override;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IDesktopGadget; }
};

}  // namespace nb::gadget
