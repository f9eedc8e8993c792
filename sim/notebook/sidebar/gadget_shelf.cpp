#include "gadget_shelf.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "gadget_host.h"
#include "journal.h"

namespace sidebar {
namespace {

std::vector<std::unique_ptr<GadgetHost>> g_gadgets;

std::wstring SettingsFile() {
  wchar_t local[MAX_PATH] = L"";
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local))) return L"";
  return std::wstring(local) + L"\\Microsoft\\Windows Sidebar\\Settings.ini";
}

std::vector<std::wstring> ListedFolders() {
  std::vector<std::wstring> folders;
  const std::wstring file = SettingsFile();
  if (file.empty()) return folders;
  for (int n = 0;; ++n) {
    wchar_t number[32] = L"";
    const std::wstring key = L"Section" + std::to_wstring(n);
    if (::GetPrivateProfileStringW(L"Root", key.c_str(), L"", number, 32, file.c_str()) == 0) break;
    wchar_t folder[MAX_PATH] = L"";
    const std::wstring section = std::wstring(L"Section ") + number;
    ::GetPrivateProfileStringW(section.c_str(), L"PrivateSetting_GadgetName", L"", folder, MAX_PATH, file.c_str());
    if (folder[0] != L'\0') folders.emplace_back(folder);
  }
  return folders;
}

}  // namespace

void StartUserGadgets() {
  for (const std::wstring& folder : ListedFolders()) {
    GadgetPage page;
    if (!LoadGadgetPage(folder, &page)) {
      sim::journal::Append(L"sidebar", L"gadget", sim::journal::Details().Add(L"folder", folder).Add(L"result", L"no-page"));
      continue;
    }
    auto host = std::make_unique<GadgetHost>(std::move(page));
    if (host->Start()) g_gadgets.push_back(std::move(host));
  }
}

void ClickGadgets(POINT point) {
  const LONG index = point.y / kGadgetPitch;
  if (point.y < 0 || index >= static_cast<LONG>(g_gadgets.size())) return;
  g_gadgets[static_cast<size_t>(index)]->Click(POINT{point.x, point.y - index * kGadgetPitch});
}

void CloseGadgets() { g_gadgets.clear(); }

}  // namespace sidebar
