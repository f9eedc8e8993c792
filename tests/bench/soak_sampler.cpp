// Samples what a long run could leak in the agent or the settings program,
// found by its window: handles, GDI objects, USER objects, private memory
// and threads. Prints one line of shell assignments for tools/soak:
//
//   handles=N gdi=N user=N private_kib=N threads=N
//   handles_from=process|system user_from=process|windows private_from=private|pagefile
//
// Where Windows answers, its answers are taken; where Wine answers 0 (it
// does for every process) a stand-in is counted, and the *_from field says
// so. Handles: GetProcessHandleCount, else the process's entries in the
// system's handle table (NtQuerySystemInformation, as process explorers
// read it; Wine's server fills it). GDI objects: the platform's
// GetGuiResources (the process's GDI handle table). USER objects:
// GetGuiResources, else the process's windows (top-level, child and
// message-only). Private memory: PROCESS_MEMORY_COUNTERS_EX's PrivateUsage,
// else its PagefileUsage (the same commit charge on Windows; Wine reports
// the process's resident anonymous memory plus its swap there).
#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "object_names.h"
#include "unique_handle.h"

namespace {

struct Target {
  const wchar_t* name;
  const wchar_t* windowClass;
  const wchar_t* windowTitle;
};

constexpr Target kTargets[] = {
    {L"agent", kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle},
    {L"quillon", kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle},
};

struct WindowCount {
  DWORD pid;
  DWORD count;
};

bool OwnedBy(HWND window, DWORD pid) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  return owner == pid;
}

BOOL CALLBACK CountChild(HWND window, LPARAM parameter) {
  auto* windows = reinterpret_cast<WindowCount*>(parameter);
  if (OwnedBy(window, windows->pid)) ++windows->count;
  return TRUE;
}

// A top-level window and all its descendants (EnumChildWindows goes down
// the whole tree).
BOOL CALLBACK CountTree(HWND window, LPARAM parameter) {
  CountChild(window, parameter);
  ::EnumChildWindows(window, CountChild, parameter);
  return TRUE;
}

DWORD CountWindows(DWORD pid) {
  WindowCount windows = {pid, 0};
  ::EnumWindows(CountTree, reinterpret_cast<LPARAM>(&windows));
  // Message-only windows are not top-level windows of the desktop.
  for (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountTree(window, reinterpret_cast<LPARAM>(&windows));
  }
  return windows.count;
}

// SystemExtendedHandleInformation and its entries.
constexpr auto kSystemExtendedHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(64);
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
struct HandleEntry {
  void* object;
  ULONG_PTR process;
  ULONG_PTR handle;
  ULONG access;
  USHORT creatorBackTraceIndex;
  USHORT typeIndex;
  ULONG attributes;
  ULONG reserved;
};
struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

DWORD CountTableHandles(DWORD pid) {
  std::vector<BYTE> buffer(1 << 16);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = ::NtQuerySystemInformation(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         &needed)) == kStatusInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return 0;
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  DWORD count = 0;
  for (ULONG_PTR i = 0; i < table->count; ++i) count += table->entries[i].process == pid ? 1 : 0;
  return count;
}

DWORD CountThreads(DWORD pid) {
  kd::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  DWORD count = 0;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == pid) ++count;
  }
  return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Target* target = nullptr;
  for (const Target& t : kTargets) {
    if (argc == 3 && std::wcscmp(argv[1], L"sample") == 0 && std::wcscmp(argv[2], t.name) == 0) target = &t;
  }
  if (target == nullptr) {
    std::fwprintf(stderr, L"usage: soak_sampler sample agent|quillon\n");
    return 2;
  }
  HWND window = ::FindWindowW(target->windowClass, target->windowTitle);
  DWORD pid = 0;
  if (window) ::GetWindowThreadProcessId(window, &pid);
  kd::UniqueHandle process(pid ? ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid) : nullptr);
  if (!process) {
    std::fwprintf(stderr, L"soak_sampler: no %ls window (\"%ls\") to sample\n", target->name, target->windowTitle);
    return 1;
  }

  DWORD handles = 0;
  ::GetProcessHandleCount(process.get(), &handles);
  const bool handlesFromTable = handles == 0;
  if (handlesFromTable) handles = CountTableHandles(pid);
  const DWORD gdi = ::GetGuiResources(process.get(), GR_GDIOBJECTS);
  DWORD user = ::GetGuiResources(process.get(), GR_USEROBJECTS);
  const bool userFromWindows = user == 0;
  if (userFromWindows) user = CountWindows(pid);
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof(memory);
  ::GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
  const bool privateFromPagefile = memory.PrivateUsage == 0;
  const SIZE_T privateBytes = privateFromPagefile ? memory.PagefileUsage : memory.PrivateUsage;
  const DWORD threads = CountThreads(pid);

  std::printf("handles=%lu gdi=%lu user=%lu private_kib=%llu threads=%lu", handles, gdi, user,
              static_cast<unsigned long long>(privateBytes / 1024), threads);
  std::printf(" handles_from=%s user_from=%s private_from=%s\n", handlesFromTable ? "system" : "process",
              userFromWindows ? "windows" : "process", privateFromPagefile ? "pagefile" : "private");
  return 0;
}
