#include "readable_memory.h"

#include <windows.h>

#include <cstdint>

namespace agent {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

bool IsReadableMemory(const void* address, size_t size) {
  auto begin = reinterpret_cast<uintptr_t>(address);
  if (address == nullptr || begin + size < begin) return false;
  const uintptr_t end = begin + size;
  // One region at a time: a range may span several.
  while (begin < end) {
    MEMORY_BASIC_INFORMATION region = {};
    if (::VirtualQuery(reinterpret_cast<const void*>(begin), &region, sizeof(region)) == 0) return false;
    if (region.State != MEM_COMMIT || (region.Protect & kReadable) == 0 || (region.Protect & PAGE_GUARD) != 0) {
      return false;
    }
    const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    if (regionEnd <= begin) return false;
    begin = regionEnd;
  }
  return true;
}

}  // namespace agent
