#include "gadget_shelf.h"

#include <memory>
#include <string>
#include <vector>

#include "gadget_host.h"
#include "gadget_request.h"
#include "journal.h"
#include "sidebar_settings.h"

namespace sidebar {
namespace {

std::vector<std::unique_ptr<GadgetHost>> g_gadgets;
std::vector<GadgetPage> g_handed;  // handed over, not yet placed
// Every gadget on the shelf, its page running or not (a broken gadget is
// shown all the same).
std::vector<std::wstring> g_shown;

bool Shows(const std::wstring& folder) {
  for (const std::wstring& shown : g_shown) {
    if (::lstrcmpiW(shown.c_str(), folder.c_str()) == 0) return true;
  }
  for (const GadgetPage& page : g_handed) {
    if (::lstrcmpiW(page.folder.c_str(), folder.c_str()) == 0) return true;
  }
  return false;
}

// Puts a gadget on the shelf and starts its page; false (journalled) when
// the page cannot run.
bool Start(GadgetPage page) {
  g_shown.push_back(page.folder);
  auto host = std::make_unique<GadgetHost>(std::move(page));
  if (!host->Start()) return false;
  g_gadgets.push_back(std::move(host));
  return true;
}

}  // namespace

void StartUserGadgets() {
  for (const std::wstring& folder : ListedFolders()) {
    GadgetPage page;
    if (!LoadGadgetPage(folder, &page)) {
      sim::journal::Append(L"sidebar", L"gadget", sim::journal::Details().Add(L"folder", folder).Add(L"result", L"no-page"));
      continue;
    }
    Start(std::move(page));
  }
}

HRESULT RunGadget(const std::wstring& folder, HWND window) {
  GadgetPage page;
  HRESULT hr = S_OK;
  if (Shows(folder)) {
    hr = kAlreadyRunning;
  } else if (!LoadGadgetPage(folder, &page)) {
    hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  } else {
    RecordGadget(folder);
    g_handed.push_back(std::move(page));
    ::PostMessageW(window, kPlaceGadgetsMessage, 0, 0);
  }
  sim::journal::Append(L"sidebar", L"run-gadget",
                       sim::journal::Details().Add(L"folder", folder).AddHex(L"hr", static_cast<ULONG>(hr)));
  return hr;
}

void PlaceHandedGadgets() {
  std::vector<GadgetPage> handed;
  handed.swap(g_handed);
  for (GadgetPage& page : handed) {
    const std::wstring folder = page.folder;
    const LONG top = static_cast<LONG>(g_gadgets.size()) * kGadgetPitch;
    // Placed even when its page fails, as the Sidebar shows a broken gadget.
    Start(std::move(page));
    RecordPlacement(folder, 0, top, kGadgetWidth, kGadgetPitch);
  }
}

void ClickGadgets(POINT point) {
  const LONG index = point.y / kGadgetPitch;
  if (point.y < 0 || index >= static_cast<LONG>(g_gadgets.size())) return;
  g_gadgets[static_cast<size_t>(index)]->Click(POINT{point.x, point.y - index * kGadgetPitch});
}

void CloseGadgets() {
  g_gadgets.clear();
  g_handed.clear();
  g_shown.clear();
}

}  // namespace sidebar
