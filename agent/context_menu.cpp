#include "context_menu.h"

#include <windows.h>

#include "config_file.h"
#include "debug_log.h"
#include "registry_values.h"
#include "resource.h"
#include "unique_handle.h"

namespace agent {
namespace {

constexpr int kFirstItem = 1;
constexpr int kLastItem = 6;
constexpr DWORD kRetryPauseMs = 100;

constexpr wchar_t kKeyFailedText[] = L"Fail to Create Context Menu registry key";
constexpr wchar_t kKeyFailedCaption[] = L"Error";

std::wstring ItemName(int item) { return std::to_wstring(item); }

// The meter expands the texts itself and reads them without a terminating
// zero.
bool WriteExpandText(HKEY key, const wchar_t* name, const std::wstring& text) {
  return ::RegSetValueExW(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// One attempt at entry "1"; true when the entry exists and says what to
// run. The other values are the meter's decoration: their failures pass.
bool WriteFirstItem(HKEY menu, const std::wstring& agentDirectory) {
  kd::UniqueHkey item;
  if (::RegCreateKeyExW(menu, ItemName(kFirstItem).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, item.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring program = agentDirectory + L"\\Cellwarden.exe";
  WriteExpandText(item.get(), L"ItemName", L"@" + program + L",-" + std::to_wstring(IDS_PRODUCT_NAME));
  WriteExpandText(item.get(), L"IconId", L"@" + program + L",-" + std::to_wstring(IDI_AGENT_LARGE));
  WriteExpandText(item.get(), L"Application", program);
  return WriteExpandText(item.get(), L"Parameters", L"-ui");
}

}  // namespace

bool RegisterBatteryMeterContextMenu(const std::wstring& agentDirectory) {
  RemoveBatteryMeterContextMenu();
  kd::UniqueHkey menu;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kd::reg::kContextMenuKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, menu.put(), nullptr) != ERROR_SUCCESS) {
    ::MessageBoxW(nullptr, kKeyFailedText, kKeyFailedCaption, MB_OK);
    return false;
  }
  bool written = false;
  for (int attempt = 1; attempt <= kContextMenuAttempts && !written; ++attempt) {
    if (attempt > 1) ::Sleep(kRetryPauseMs);
    written = WriteFirstItem(menu.get(), agentDirectory);
  }
  if (!written) {
    kd::kAgentLog(L"context menu item failed", kContextMenuAttempts);
    return false;
  }
  kd::config::WriteString(kd::config::kGeneralSection, kd::config::kKeyLaunchPoint, L"1");
  return true;
}

void RemoveBatteryMeterContextMenu() {
  kd::UniqueHkey menu;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kd::reg::kContextMenuKey, 0, KEY_ALL_ACCESS, menu.put()) != ERROR_SUCCESS) {
    return;
  }
  for (int item = kFirstItem; item <= kLastItem; ++item) ::RegDeleteTreeW(menu.get(), ItemName(item).c_str());
}

}  // namespace agent
