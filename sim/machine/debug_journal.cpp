#include "debug_journal.h"

#include <cwchar>

#include "unique_handle.h"

namespace sim::debug_journal {
namespace {

constexpr wchar_t kDir[] = L"C:\\VirtualNotebook";
constexpr wchar_t kMutexName[] = L"VirtualNotebookDebugJournal";

// Serialises appends and clears of all processes.
class FileLock {
 public:
  FileLock() : m_mutex(::CreateMutexW(nullptr, FALSE, kMutexName)) {
    if (m_mutex) ::WaitForSingleObject(m_mutex.get(), 5000);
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

std::wstring Encode(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\t': out += L"%09"; break;
      case L'\n': out += L"%0A"; break;
      case L'\r': out += L"%0D"; break;
      case L'%': out += L"%25"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring Decode(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 2 < text.size()) {
      wchar_t hex[3] = {text[i + 1], text[i + 2], 0};
      out += static_cast<wchar_t>(std::wcstoul(hex, nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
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

kd::UniqueHandle OpenFile(DWORD access, DWORD disposition) {
  return kd::UniqueHandle(::CreateFileW(kDebugJournalPath, access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool ParseLine(const std::wstring& text, Line* line) {
  size_t tabs[3];
  size_t start = 0;
  for (size_t& tab : tabs) {
    tab = text.find(L'\t', start);
    if (tab == std::wstring::npos) return false;
    start = tab + 1;
  }
  line->time = text.substr(0, tabs[0]);
  line->pid = static_cast<DWORD>(std::wcstoul(text.c_str() + tabs[0] + 1, nullptr, 10));
  line->process = text.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1);
  line->text = Decode(text.substr(tabs[2] + 1));
  return true;
}

// Only whole lines after offset are returned.
std::vector<Line> ReadFrom(Mark offset) {
  std::vector<Line> lines;
  kd::UniqueHandle file = OpenFile(GENERIC_READ, OPEN_EXISTING);
  if (!file) return lines;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || static_cast<Mark>(size.QuadPart) <= offset) return lines;
  LARGE_INTEGER pos{};
  pos.QuadPart = static_cast<LONGLONG>(offset);
  ::SetFilePointerEx(file.get(), pos, nullptr, FILE_BEGIN);
  std::string bytes(static_cast<size_t>(size.QuadPart - offset), '\0');
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return lines;
  bytes.resize(read);
  size_t start = 0;
  for (size_t nl = bytes.find('\n'); nl != std::string::npos; nl = bytes.find('\n', start)) {
    Line line;
    if (ParseLine(FromUtf8(bytes.substr(start, nl - start)), &line)) lines.push_back(std::move(line));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

void Append(const std::wstring& text) {
  std::string bytes = ToUtf8(Now() + L"\t" + std::to_wstring(::GetCurrentProcessId()) + L"\t" + ProcessName() + L"\t" +
                             Encode(text) + L"\n");
  FileLock lock;
  ::CreateDirectoryW(kDir, nullptr);
  kd::UniqueHandle file = OpenFile(FILE_APPEND_DATA, OPEN_ALWAYS);
  if (!file) return;
  DWORD written = 0;
  ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

Mark CurrentMark() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(kDebugJournalPath, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<Mark>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<Line> ReadAll() { return ReadFrom(0); }

std::vector<Line> ReadSince(Mark mark) { return ReadFrom(mark); }

bool WaitFor(Mark mark, const std::function<bool(const Line&)>& predicate, DWORD timeoutMs, Line* found) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    for (const Line& line : ReadFrom(mark)) {
      if (predicate(line)) {
        if (found) *found = line;
        return true;
      }
    }
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(20);
  }
}

void Clear() {
  FileLock lock;
  ::CreateDirectoryW(kDir, nullptr);
  OpenFile(GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace sim::debug_journal
