#include "system_identity.h"

#include <sddl.h>

#include <cwctype>
#include <mutex>
#include <set>
#include <vector>

#include "machine_profile.h"
#include "process_list.h"
#include "unique_handle.h"

namespace sim::seam {
namespace {

constexpr wchar_t kServiceControlManager[] = L"services.exe";
// Programs a service started with a system token: value "<pid>" = the
// process's creation time, so a reused process id is not taken for one.
constexpr wchar_t kStartedAsSystemSection[] = L"SystemProcesses";

std::mutex g_derivedLock;
std::set<unsigned long long> g_derived;  // token ids made from system tokens

bool TokenId(HANDLE token, unsigned long long* id) {
  TOKEN_STATISTICS stats{};
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenStatistics, &stats, sizeof(stats), &size)) return false;
  *id = (static_cast<unsigned long long>(static_cast<DWORD>(stats.TokenId.HighPart)) << 32) | stats.TokenId.LowPart;
  return true;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring ImagePath(HANDLE process) {
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  return ::QueryFullProcessImageNameW(process, 0, image, &size) ? std::wstring(image, size) : std::wstring();
}

std::wstring StartedAsSystemKey() { return std::wstring(sim::kMachineKey) + L"\\" + kStartedAsSystemSection; }

bool StartedAsSystem(const ProcessEntry& entry) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, StartedAsSystemKey().c_str(), 0, KEY_QUERY_VALUE, key.put()) !=
      ERROR_SUCCESS) {
    return false;
  }
  ULONGLONG created = 0;
  DWORD size = sizeof(created);
  DWORD type = 0;
  return ::RegQueryValueExW(key.get(), std::to_wstring(entry.pid).c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(&created), &size) == ERROR_SUCCESS &&
         type == REG_QWORD && created != 0 && created == ProcessCreationTime(entry.pid);
}

// services.exe from the system folder and the processes it started (born
// after it, so a reused process id is not taken for one of them).
std::vector<ProcessEntry> SystemProcesses() {
  std::vector<ProcessEntry> found;
  const std::vector<ProcessEntry> entries = ListProcesses();
  wchar_t system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring expected = Lower(std::wstring(system, length) + L"\\" + kServiceControlManager);
  for (const ProcessEntry& scm : entries) {
    if (::lstrcmpiW(scm.name.c_str(), kServiceControlManager) != 0) continue;
    kd::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, scm.pid));
    if (!process || Lower(ImagePath(process.get())) != expected) continue;
    const ULONGLONG born = ProcessCreationTime(scm.pid);
    found.push_back(scm);
    for (const ProcessEntry& child : entries) {
      if (child.parent != scm.pid || child.pid == scm.pid) continue;
      const ULONGLONG childBorn = ProcessCreationTime(child.pid);
      if (childBorn != 0 && childBorn >= born) found.push_back(child);
    }
  }
  for (const ProcessEntry& entry : entries) {
    if (StartedAsSystem(entry)) found.push_back(entry);
  }
  return found;
}

}  // namespace

void RememberSystemProcess(DWORD pid) {
  const ULONGLONG created = ProcessCreationTime(pid);
  kd::UniqueHkey key;
  if (created == 0 || ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, StartedAsSystemKey().c_str(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.put(),
                                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExW(key.get(), std::to_wstring(pid).c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&created),
                   sizeof(created));
}

bool IsSystemToken(HANDLE token, std::wstring* process) {
  unsigned long long id = 0;
  if (!TokenId(token, &id)) return false;
  {
    std::lock_guard<std::mutex> lock(g_derivedLock);
    if (g_derived.count(id) != 0) {
      if (process) *process = L"derived";
      return true;
    }
  }
  for (const ProcessEntry& p : SystemProcesses()) {
    kd::UniqueHandle handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.pid));
    kd::UniqueHandle processToken;
    unsigned long long processId = 0;
    if (handle && ::OpenProcessToken(handle.get(), TOKEN_QUERY, processToken.put()) &&
        TokenId(processToken.get(), &processId) && processId == id) {
      if (process) *process = p.name;
      return true;
    }
  }
  return false;
}

void RememberSystemToken(HANDLE token) {
  unsigned long long id = 0;
  if (!TokenId(token, &id)) return;
  std::lock_guard<std::mutex> lock(g_derivedLock);
  g_derived.insert(id);
}

std::wstring CallerUserSid() {
  kd::UniqueHandle token;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.put()) &&
      !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
    return L"";
  }
  return TokenUserSid(token.get());
}

std::wstring TokenUserSid(HANDLE token) {
  if (IsSystemToken(token)) return kSystemSid;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return L"";
  std::vector<BYTE> buffer(size);
  if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return L"";
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return L"";
  kd::UniqueLocalMem owner(text);
  return text;
}

}  // namespace sim::seam
