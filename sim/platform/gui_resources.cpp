// GetGuiResources: Wine answers 0 for every process. Windows counts a
// process's GDI objects in the GDI handle table that the process's PEB
// points to (GdiSharedHandleTable); Wine keeps the same table, one per
// process, so the count is read from there, across processes with
// ReadProcessMemory as any debugger would. USER objects stay Wine's.
#include <windows.h>
#include <winternl.h>

#include <vector>

#include "wine_function.h"

namespace {

// x64 PEB: GdiSharedHandleTable.
constexpr SIZE_T kPebGdiTableOffset = 0xF8;

// One entry of the table; Type is 0 for a free slot.
struct GdiHandleEntry {
  UINT64 object;
  ULONG owner;
  USHORT unique;
  UCHAR type;
  UCHAR flags;
  UINT64 userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "GDI handle table entry");
constexpr size_t kGdiTableEntries = 0x10000;

using NtQueryInformationProcessFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

DWORD CountGdiObjects(HANDLE process) {
  static const auto query =
      sim::seam::WineFunction<NtQueryInformationProcessFn>(L"ntdll.dll", "NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION basic = {};
  if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) return 0;
  UINT64 table = 0;
  const auto* peb = reinterpret_cast<const BYTE*>(basic.PebBaseAddress);
  if (!::ReadProcessMemory(process, peb + kPebGdiTableOffset, &table, sizeof(table), nullptr) || table == 0) return 0;
  std::vector<GdiHandleEntry> entries(kGdiTableEntries);
  SIZE_T read = 0;
  if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                           entries.size() * sizeof(GdiHandleEntry), &read)) {
    return 0;
  }
  DWORD count = 0;
  for (size_t i = 0; i < read / sizeof(GdiHandleEntry); ++i) count += entries[i].type != 0 ? 1 : 0;
  return count;
}

}  // namespace

extern "C" DWORD WINAPI Sim_GetGuiResources(HANDLE process, DWORD flags) {
  if (flags == GR_GDIOBJECTS) return CountGdiObjects(process);
  using GetGuiResourcesFn = DWORD(WINAPI*)(HANDLE, DWORD);
  static const auto real = sim::seam::WineFunction<GetGuiResourcesFn>(L"user32.dll", "GetGuiResources");
  return real ? real(process, flags) : 0;
}
