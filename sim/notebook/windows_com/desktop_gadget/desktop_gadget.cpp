#include "desktop_gadget.h"

#include <string>

#include "gadget_request.h"
#include "journal.h"
#include "process_list.h"

namespace nb::gadget {
namespace {

// A Sidebar process shows its window within moments; a loaded machine may
// take seconds.
constexpr DWORD kStartingSidebarWaitMs = 30000;
constexpr DWORD kPollMs = 100;
constexpr UINT kRequestTimeoutMs = 30000;

bool SidebarProcessRuns() {
  for (const sim::ProcessEntry& process : sim::ListProcesses()) {
    if (::lstrcmpiW(process.name.c_str(), L"sidebar.exe") == 0) return true;
  }
  return false;
}

// The Sidebar's request window, waiting for one that is starting.
HWND SidebarWindow() {
  HWND window = sidebar::FindRequestWindow();
  const ULONGLONG deadline = ::GetTickCount64() + kStartingSidebarWaitMs;
  while (window == nullptr && SidebarProcessRuns() && ::GetTickCount64() < deadline) {
    ::Sleep(kPollMs);
    window = sidebar::FindRequestWindow();
  }
  return window;
}

HRESULT Hand(const std::wstring& folder) {
  HWND window = SidebarWindow();
  // No Sidebar runs to take the gadget.
  if (window == nullptr) return HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE);
  COPYDATASTRUCT data = {};
  data.dwData = sidebar::kRunGadgetData;
  data.cbData = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(folder.c_str());
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kRequestTimeoutMs, &answer)) {
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  }
  return static_cast<HRESULT>(answer);
}

}  // namespace

STDMETHODIMP DesktopGadget::RunGadget(LPCWSTR gadgetPath) {
  const std::wstring folder = gadgetPath ? gadgetPath : L"";
  const HRESULT hr = folder.empty() ? E_INVALIDARG : Hand(folder);
  sim::journal::Append(L"desktop-gadget", L"run",
                       sim::journal::Details().Add(L"folder", folder).AddHex(L"hr", static_cast<ULONG>(hr)));
  return hr;
}

}  // namespace nb::gadget
