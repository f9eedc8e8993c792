#include "task_service.h"

#include "journal.h"
#include "machine_profile.h"
#include "strings.h"
#include "task_definition.h"
#include "task_folder.h"

namespace nb::tasks {
namespace {

std::wstring ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = ARRAYSIZE(name);
  return ::GetComputerNameW(name, &size) ? name : L"";
}

std::wstring UserName() {
  wchar_t name[256];
  DWORD size = ARRAYSIZE(name);
  return ::GetUserNameW(name, &size) ? name : L"";
}

bool IsLocal(const std::wstring& server) {
  std::wstring s = server;
  while (!s.empty() && s[0] == L'\\') s.erase(0, 1);
  return s.empty() || ::lstrcmpiW(s.c_str(), ComputerName().c_str()) == 0 || ::lstrcmpiW(s.c_str(), L"localhost") == 0;
}

}  // namespace

STDMETHODIMP TaskService::Connect(VARIANT server, VARIANT user, VARIANT domain, VARIANT) {
  // A machine whose scheduler service is stopped answers with the
  // profile's error (for example 0x80070426, the service is not started).
  HRESULT hr = static_cast<HRESULT>(sim::ReadMachineDword(L"TaskScheduler", L"ConnectError", S_OK));
  if (SUCCEEDED(hr) && !IsLocal(com::VariantText(server))) hr = HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
  m_connected = SUCCEEDED(hr);
  sim::journal::Append(L"task-scheduler", L"connect",
                       sim::journal::Details()
                           .Add(L"server", com::VariantText(server))
                           .Add(L"user", com::VariantText(user))
                           .Add(L"domain", com::VariantText(domain))
                           .AddHex(L"hr", static_cast<unsigned long>(hr)));
  return hr;
}

STDMETHODIMP TaskService::GetFolder(BSTR path, ITaskFolder** folder) {
  if (folder == nullptr) return E_POINTER;
  *folder = nullptr;
  if (!m_connected) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
  const std::wstring p = com::FromBstr(path);
  if (!p.empty() && p != L"\\") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return com::Return(com::Make<RootFolder>(), folder);
}

STDMETHODIMP TaskService::NewTask(DWORD flags, ITaskDefinition** definition) {
  if (definition == nullptr) return E_POINTER;
  *definition = nullptr;
  if (!m_connected) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
  if (flags != 0) return E_INVALIDARG;
  return com::Return(TaskDefinition::Create(sim::tasks::Task()), definition);
}

STDMETHODIMP TaskService::get_Connected(VARIANT_BOOL* connected) { return com::ReturnBool(m_connected, connected); }

STDMETHODIMP TaskService::get_TargetServer(BSTR* server) {
  if (!m_connected) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
  return com::ReturnBstr(ComputerName(), server);
}

STDMETHODIMP TaskService::get_ConnectedUser(BSTR* user) {
  if (!m_connected) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
  return com::ReturnBstr(UserName(), user);
}

STDMETHODIMP TaskService::get_ConnectedDomain(BSTR* domain) {
  if (!m_connected) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
  return com::ReturnBstr(ComputerName(), domain);
}

// Task Scheduler 1.2 came with Windows Vista, 1.3 with Windows 7.
STDMETHODIMP TaskService::get_HighestVersion(DWORD* version) {
  if (version == nullptr) return E_POINTER;
  if (!m_connected) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
  const DWORD minor = sim::ReadMachineDword(L"Windows", L"MinorVersion", 1) >= 1 ? 3 : 2;
  *version = (1u << 16) | minor;
  return S_OK;
}

}  // namespace nb::tasks
