#include "line_log.h"

#include <cwchar>

#include "append_lock.h"
#include "unique_handle.h"

namespace sim {
namespace {

constexpr wchar_t kDirectory[] = L"C:\\VirtualNotebook";
constexpr DWORD kLockTimeoutMs = 5000;

// Serialises appends and clears of all processes on one file.
class FileLock {
 public:
  explicit FileLock(const wchar_t* name) : m_mutex(::CreateMutexW(nullptr, FALSE, name)) {
    if (m_mutex) ::WaitForSingleObject(m_mutex.get(), kLockTimeoutMs);
  }
  ~FileLock() {
    if (m_mutex) ::ReleaseMutex(m_mutex.get());
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  kd::UniqueHandle m_mutex;
};

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int len = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(len, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), len, nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  int len = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(len, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), len);
  return out;
}

std::wstring ProcessName() {
  wchar_t path[MAX_PATH] = L"";
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return slash ? slash + 1 : path;
}

std::wstring Now() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%04u-%02u-%02uT%02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wMilliseconds);
  return buf;
}

kd::UniqueHandle OpenFile(const wchar_t* path, DWORD access, DWORD disposition) {
  return kd::UniqueHandle(::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool LineLog::Parse(const std::wstring& line, Record* record) {
  size_t tabs[3];
  size_t start = 0;
  for (size_t& tab : tabs) {
    tab = line.find(L'\t', start);
    if (tab == std::wstring::npos) return false;
    start = tab + 1;
  }
  record->time = line.substr(0, tabs[0]);
  record->pid = static_cast<DWORD>(std::wcstoul(line.c_str() + tabs[0] + 1, nullptr, 10));
  record->process = line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1);
  record->rest = line.substr(tabs[2] + 1);
  if (!record->rest.empty() && record->rest.back() == L'\r') record->rest.pop_back();
  return true;
}

std::wstring EscapeField(const std::wstring& value, bool escapeBlanks) {
  std::wstring out;
  for (wchar_t c : value) {
    switch (c) {
      case L'\t': out += L"%09"; break;
      case L'\n': out += L"%0A"; break;
      case L'\r': out += L"%0D"; break;
      case L'%': out += L"%25"; break;
      case L' ':
        if (escapeBlanks) {
          out += L"%20";
          break;
        }
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

std::wstring UnescapeField(const std::wstring& value) {
  std::wstring out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == L'%' && i + 2 < value.size()) {
      wchar_t hex[3] = {value[i + 1], value[i + 2], 0};
      out += static_cast<wchar_t>(std::wcstoul(hex, nullptr, 16));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

void LineLog::Append(const std::wstring& rest) const {
  const std::string bytes = ToUtf8(Now() + L"\t" + std::to_wstring(::GetCurrentProcessId()) + L"\t" + ProcessName() +
                                   L"\t" + rest + L"\n");
  FileLock lock(m_mutexName);
  ::CreateDirectoryW(kDirectory, nullptr);
  kd::UniqueHandle file = OpenFile(m_path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
  if (!file) return;
  // The named mutex keeps out the other programs' appends and clears; the
  // file lock the firmware driver's appends, which cannot take the mutex.
  OVERLAPPED range = {};
  range.Offset = SIM_APPEND_LOCK_OFFSET_LOW;
  range.OffsetHigh = SIM_APPEND_LOCK_OFFSET_HIGH;
  const bool locked = ::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, SIM_APPEND_LOCK_LENGTH, 0, &range);
  DWORD written = 0;
  ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (locked) ::UnlockFileEx(file.get(), 0, SIM_APPEND_LOCK_LENGTH, 0, &range);
}

LineLog::Mark LineLog::CurrentMark() const {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(m_path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<Mark>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<LineLog::Record> LineLog::ReadSince(Mark mark) const {
  std::vector<Record> records;
  kd::UniqueHandle file = OpenFile(m_path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return records;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || static_cast<Mark>(size.QuadPart) <= mark) return records;
  LARGE_INTEGER pos{};
  pos.QuadPart = static_cast<LONGLONG>(mark);
  ::SetFilePointerEx(file.get(), pos, nullptr, FILE_BEGIN);
  std::string bytes(static_cast<size_t>(size.QuadPart - mark), '\0');
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return records;
  bytes.resize(read);
  // Only whole lines: a writer may be half-way through the last one.
  size_t start = 0;
  for (size_t nl = bytes.find('\n'); nl != std::string::npos; nl = bytes.find('\n', start)) {
    Record record;
    if (Parse(FromUtf8(bytes.substr(start, nl - start)), &record)) records.push_back(std::move(record));
    start = nl + 1;
  }
  return records;
}

void LineLog::Clear() const {
  FileLock lock(m_mutexName);
  ::CreateDirectoryW(kDirectory, nullptr);
  OpenFile(m_path, GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace sim
