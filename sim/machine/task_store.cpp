#include "task_store.h"

#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace sim::tasks {
namespace {

constexpr wchar_t kComponent[] = L"task-scheduler";

std::wstring TasksKey() { return std::wstring(kMachineKey) + L"\\Tasks"; }
std::wstring TaskKey(const std::wstring& name) { return TasksKey() + L"\\" + name; }

// The 64-bit view, so the 32-bit Task Scheduler server sees the same tasks.
kd::UniqueHkey CreateKey(const std::wstring& path) {
  kd::UniqueHkey key;
  ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(), nullptr);
  return key;
}

kd::UniqueHkey OpenKey(const std::wstring& path, REGSAM access) {
  kd::UniqueHkey key;
  ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | KEY_WOW64_64KEY, key.put());
  return key;
}

void DeleteTaskKey(const std::wstring& name) {
  kd::UniqueHkey tasks = OpenKey(TasksKey(), KEY_ALL_ACCESS);
  if (tasks) ::RegDeleteTreeW(tasks.get(), name.c_str());
}

// Writers keep the first failure so a save reports it once.
class KeyWriter {
 public:
  explicit KeyWriter(HKEY key) : m_key(key) {}
  void Text(const wchar_t* name, const std::wstring& value) {
    Note(::RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
  }
  void Number(const wchar_t* name, DWORD value) {
    Note(::RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)));
  }
  void Flag(const wchar_t* name, bool value) { Number(name, value ? 1 : 0); }
  DWORD result() const { return m_rc; }

 private:
  void Note(LONG rc) {
    if (m_rc == ERROR_SUCCESS) m_rc = static_cast<DWORD>(rc);
  }
  HKEY m_key;
  DWORD m_rc = ERROR_SUCCESS;
};

std::wstring ReadText(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return L"";
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) != ERROR_SUCCESS) {
    return L"";
  }
  value.resize(::wcsnlen(value.c_str(), value.size()));
  return value;
}

DWORD ReadNumber(HKEY key, const wchar_t* name, DWORD fallback) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return fallback;
  }
  return value;
}

bool ReadFlag(HKEY key, const wchar_t* name, bool fallback) { return ReadNumber(key, name, fallback ? 1 : 0) != 0; }

unsigned long long ReadQword(HKEY key, const wchar_t* name) {
  unsigned long long value = 0;
  DWORD size = sizeof(value);
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_QWORD) {
    return 0;
  }
  return value;
}

std::wstring ItemKey(const std::wstring& name, const wchar_t* list, size_t index) {
  return TaskKey(name) + L"\\" + list + L"\\" + std::to_wstring(index);
}

size_t CountItems(const std::wstring& name, const wchar_t* list) {
  size_t count = 0;
  while (OpenKey(ItemKey(name, list, count), KEY_QUERY_VALUE)) ++count;
  return count;
}

unsigned long long CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::wstring Expand(const std::wstring& text) {
  wchar_t buffer[2048];
  DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), buffer, ARRAYSIZE(buffer));
  return n > 0 && n <= ARRAYSIZE(buffer) ? std::wstring(buffer) : text;
}

// Whether the action's recorded process still runs: the id alone could
// have been reused, so its creation time must match as well.
bool ActionRuns(HKEY actionKey) {
  DWORD pid = ReadNumber(actionKey, L"Pid", 0);
  unsigned long long started = ReadQword(actionKey, L"ProcessCreated");
  if (pid == 0 || started == 0) return false;
  kd::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  if (!process) return false;
  return CreationTime(process.get()) == started && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

std::wstring CurrentUser() {
  wchar_t user[256];
  DWORD size = ARRAYSIZE(user);
  return ::GetUserNameW(user, &size) ? user : L"";
}

// "DOMAIN\user" and "user" name the same local account.
bool SameAccount(const std::wstring& a, const std::wstring& b) {
  auto bare = [](const std::wstring& s) {
    size_t slash = s.rfind(L'\\');
    return slash == std::wstring::npos ? s : s.substr(slash + 1);
  };
  return ::lstrcmpiW(bare(a).c_str(), bare(b).c_str()) == 0;
}

bool UserIsMember(const std::wstring& group) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  wchar_t domain[256];
  DWORD domainSize = ARRAYSIZE(domain);
  SID_NAME_USE use;
  if (!::LookupAccountNameW(nullptr, group.c_str(), sid, &sidSize, domain, &domainSize, &use)) return false;
  BOOL member = FALSE;
  return ::CheckTokenMembership(nullptr, sid, &member) && member;
}

// A task registered for a group runs only for its members; one registered
// for a user only for that user.
bool PrincipalCovers(const Task& task, const std::wstring& user) {
  if (!task.groupId.empty()) return UserIsMember(task.groupId);
  return task.userId.empty() || SameAccount(task.userId, user);
}

void OnLogon(LifeEvent event) {
  if (event == LifeEvent::kLogon) RunLogonTasks();
}

const bool kRegistered = RegisterLifeEventHandler(&OnLogon);

}  // namespace

bool NormaliseName(const std::wstring& path, std::wstring* name) {
  std::wstring n = !path.empty() && path[0] == L'\\' ? path.substr(1) : path;
  if (n.empty() || n.find(L'\\') != std::wstring::npos || n.find(L'/') != std::wstring::npos) return false;
  *name = n;
  return true;
}

DWORD Save(const std::wstring& name, const Task& task) {
  DeleteTaskKey(name);
  kd::UniqueHkey key = CreateKey(TaskKey(name));
  if (!key) return ERROR_ACCESS_DENIED;
  KeyWriter w(key.get());
  w.Text(L"Author", task.author);
  w.Text(L"Description", task.description);
  w.Text(L"Version", task.version);
  w.Text(L"Documentation", task.documentation);
  w.Text(L"URI", task.uri);
  w.Text(L"Source", task.source);
  w.Text(L"Data", task.data);
  w.Text(L"PrincipalId", task.principalId);
  w.Text(L"DisplayName", task.displayName);
  w.Text(L"UserId", task.userId);
  w.Text(L"GroupId", task.groupId);
  w.Number(L"LogonType", task.logonType);
  w.Number(L"RunLevel", task.runLevel);
  w.Flag(L"Enabled", task.enabled);
  w.Flag(L"AllowDemandStart", task.allowDemandStart);
  w.Flag(L"StartWhenAvailable", task.startWhenAvailable);
  w.Flag(L"DisallowStartIfOnBatteries", task.disallowStartIfOnBatteries);
  w.Flag(L"StopIfGoingOnBatteries", task.stopIfGoingOnBatteries);
  w.Flag(L"Hidden", task.hidden);
  w.Text(L"ExecutionTimeLimit", task.executionTimeLimit);
  w.Number(L"MultipleInstances", task.multipleInstances);
  w.Number(L"Priority", task.priority);
  DWORD rc = w.result();
  for (size_t i = 0; i < task.triggers.size() && rc == ERROR_SUCCESS; ++i) {
    const Trigger& t = task.triggers[i];
    kd::UniqueHkey item = CreateKey(ItemKey(name, L"Triggers", i));
    if (!item) return ERROR_ACCESS_DENIED;
    KeyWriter tw(item.get());
    tw.Number(L"Type", t.type);
    tw.Text(L"Id", t.id);
    tw.Text(L"UserId", t.userId);
    tw.Text(L"Delay", t.delay);
    tw.Text(L"StartBoundary", t.startBoundary);
    tw.Text(L"EndBoundary", t.endBoundary);
    tw.Text(L"ExecutionTimeLimit", t.executionTimeLimit);
    tw.Flag(L"Enabled", t.enabled);
    rc = tw.result();
  }
  for (size_t i = 0; i < task.actions.size() && rc == ERROR_SUCCESS; ++i) {
    const ExecAction& a = task.actions[i];
    kd::UniqueHkey item = CreateKey(ItemKey(name, L"Actions", i));
    if (!item) return ERROR_ACCESS_DENIED;
    KeyWriter aw(item.get());
    aw.Text(L"Id", a.id);
    aw.Text(L"Path", a.path);
    aw.Text(L"Arguments", a.arguments);
    aw.Text(L"WorkingDirectory", a.workingDirectory);
    rc = aw.result();
  }
  return rc;
}

DWORD Load(const std::wstring& name, Task* task) {
  kd::UniqueHkey key = OpenKey(TaskKey(name), KEY_QUERY_VALUE);
  if (!key) return ERROR_FILE_NOT_FOUND;
  Task t;
  HKEY k = key.get();
  t.author = ReadText(k, L"Author");
  t.description = ReadText(k, L"Description");
  t.version = ReadText(k, L"Version");
  t.documentation = ReadText(k, L"Documentation");
  t.uri = ReadText(k, L"URI");
  t.source = ReadText(k, L"Source");
  t.data = ReadText(k, L"Data");
  t.principalId = ReadText(k, L"PrincipalId");
  t.displayName = ReadText(k, L"DisplayName");
  t.userId = ReadText(k, L"UserId");
  t.groupId = ReadText(k, L"GroupId");
  t.logonType = ReadNumber(k, L"LogonType", t.logonType);
  t.runLevel = ReadNumber(k, L"RunLevel", t.runLevel);
  t.enabled = ReadFlag(k, L"Enabled", t.enabled);
  t.allowDemandStart = ReadFlag(k, L"AllowDemandStart", t.allowDemandStart);
  t.startWhenAvailable = ReadFlag(k, L"StartWhenAvailable", t.startWhenAvailable);
  t.disallowStartIfOnBatteries = ReadFlag(k, L"DisallowStartIfOnBatteries", t.disallowStartIfOnBatteries);
  t.stopIfGoingOnBatteries = ReadFlag(k, L"StopIfGoingOnBatteries", t.stopIfGoingOnBatteries);
  t.hidden = ReadFlag(k, L"Hidden", t.hidden);
  t.executionTimeLimit = ReadText(k, L"ExecutionTimeLimit");
  t.multipleInstances = ReadNumber(k, L"MultipleInstances", t.multipleInstances);
  t.priority = ReadNumber(k, L"Priority", t.priority);
  for (size_t i = 0;; ++i) {
    kd::UniqueHkey item = OpenKey(ItemKey(name, L"Triggers", i), KEY_QUERY_VALUE);
    if (!item) break;
    Trigger tr;
    tr.type = ReadNumber(item.get(), L"Type", 0);
    tr.id = ReadText(item.get(), L"Id");
    tr.userId = ReadText(item.get(), L"UserId");
    tr.delay = ReadText(item.get(), L"Delay");
    tr.startBoundary = ReadText(item.get(), L"StartBoundary");
    tr.endBoundary = ReadText(item.get(), L"EndBoundary");
    tr.executionTimeLimit = ReadText(item.get(), L"ExecutionTimeLimit");
    tr.enabled = ReadFlag(item.get(), L"Enabled", true);
    t.triggers.push_back(tr);
  }
  for (size_t i = 0;; ++i) {
    kd::UniqueHkey item = OpenKey(ItemKey(name, L"Actions", i), KEY_QUERY_VALUE);
    if (!item) break;
    ExecAction a;
    a.id = ReadText(item.get(), L"Id");
    a.path = ReadText(item.get(), L"Path");
    a.arguments = ReadText(item.get(), L"Arguments");
    a.workingDirectory = ReadText(item.get(), L"WorkingDirectory");
    t.actions.push_back(a);
  }
  *task = std::move(t);
  return ERROR_SUCCESS;
}

DWORD Remove(const std::wstring& name) {
  kd::UniqueHkey tasks = OpenKey(TasksKey(), KEY_ALL_ACCESS);
  if (!tasks || !Exists(name)) return ERROR_FILE_NOT_FOUND;
  return static_cast<DWORD>(::RegDeleteTreeW(tasks.get(), name.c_str()));
}

bool Exists(const std::wstring& name) { return static_cast<bool>(OpenKey(TaskKey(name), KEY_QUERY_VALUE)); }

std::vector<std::wstring> Names() {
  std::vector<std::wstring> names;
  kd::UniqueHkey key = OpenKey(TasksKey(), KEY_ENUMERATE_SUB_KEYS);
  if (!key) return names;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = ARRAYSIZE(name);
    if (::RegEnumKeyExW(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  return names;
}

DWORD Start(const std::wstring& name, const wchar_t* reason) {
  Task task;
  DWORD rc = Load(name, &task);
  if (rc != ERROR_SUCCESS) return rc;
  if (task.disallowStartIfOnBatteries && !ReadPowerSource().onMains) {
    journal::Append(kComponent, L"start",
                    journal::Details().Add(L"task", name).Add(L"reason", reason).Add(L"skipped", L"on-battery"));
    return ERROR_SUCCESS;
  }
  DWORD firstError = ERROR_SUCCESS;
  for (size_t i = 0; i < task.actions.size(); ++i) {
    const ExecAction& a = task.actions[i];
    const std::wstring path = Expand(a.path);
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!a.arguments.empty()) commandLine += L" " + Expand(a.arguments);
    const std::wstring directory = Expand(a.workingDirectory);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    DWORD actionRc = ERROR_SUCCESS;
    if (!::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
      actionRc = ::GetLastError();
    }
    kd::UniqueHandle process(info.hProcess);
    kd::UniqueHandle thread(info.hThread);
    kd::UniqueHkey item = CreateKey(ItemKey(name, L"Actions", i));
    if (item) {
      KeyWriter w(item.get());
      w.Number(L"Pid", actionRc == ERROR_SUCCESS ? info.dwProcessId : 0);
      w.Number(L"LastResult", actionRc);
      unsigned long long created = process ? CreationTime(process.get()) : 0;
      ::RegSetValueExW(item.get(), L"ProcessCreated", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&created),
                       sizeof(created));
    }
    journal::Append(kComponent, L"start",
                    journal::Details()
                        .Add(L"task", name)
                        .Add(L"reason", reason)
                        .Add(L"path", path)
                        .Add(L"arguments", a.arguments)
                        .Add(L"pid", actionRc == ERROR_SUCCESS ? info.dwProcessId : 0)
                        .Add(L"rc", actionRc));
    if (firstError == ERROR_SUCCESS) firstError = actionRc;
  }
  return firstError;
}

DWORD ReadState(const std::wstring& name, DWORD* state) {
  kd::UniqueHkey key = OpenKey(TaskKey(name), KEY_QUERY_VALUE);
  if (!key) return ERROR_FILE_NOT_FOUND;
  if (!ReadFlag(key.get(), L"Enabled", true)) {
    *state = kStateDisabled;
    return ERROR_SUCCESS;
  }
  *state = kStateReady;
  const size_t count = CountItems(name, L"Actions");
  for (size_t i = 0; i < count; ++i) {
    kd::UniqueHkey item = OpenKey(ItemKey(name, L"Actions", i), KEY_QUERY_VALUE);
    if (item && ActionRuns(item.get())) *state = kStateRunning;
  }
  return ERROR_SUCCESS;
}

void RunLogonTasks() {
  const std::wstring user = CurrentUser();
  journal::Append(kComponent, L"logon", journal::Details().Add(L"user", user));
  for (const std::wstring& name : Names()) {
    Task task;
    if (Load(name, &task) != ERROR_SUCCESS || !task.enabled || !PrincipalCovers(task, user)) continue;
    for (const Trigger& t : task.triggers) {
      if (t.type == kTriggerLogon && t.enabled && (t.userId.empty() || SameAccount(t.userId, user))) {
        Start(name, L"logon");
        break;
      }
    }
  }
}

}  // namespace sim::tasks
