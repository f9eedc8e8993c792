#include "remote_rect.h"

#include "unique_handle.h"

namespace notebook::ui {
namespace {

constexpr UINT kAnswerTimeoutMs = 10000;

// Memory in another process, freed with it.
class RemoteMemory {
 public:
  RemoteMemory(HANDLE process, SIZE_T size)
      : m_process(process), m_address(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteMemory() {
    if (m_address) ::VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  void* address() const { return m_address; }

 private:
  HANDLE m_process;
  void* m_address;
};

}  // namespace

bool QueryRect(HWND window, UINT message, RECT* rect) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  kd::UniqueHandle process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
  if (!process) return false;
  RemoteMemory memory(process.get(), sizeof(RECT));
  if (!memory.address()) return false;
  const RECT empty = {};
  if (!::WriteProcessMemory(process.get(), memory.address(), &empty, sizeof(empty), nullptr)) return false;
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, 0, reinterpret_cast<LPARAM>(memory.address()), SMTO_ABORTIFHUNG,
                             kAnswerTimeoutMs, &result)) {
    return false;
  }
  SIZE_T read = 0;
  return ::ReadProcessMemory(process.get(), memory.address(), rect, sizeof(*rect), &read) && read == sizeof(*rect);
}

}  // namespace notebook::ui
