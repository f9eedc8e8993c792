#include "journal.h"

#include <cwchar>

#include "unique_handle.h"

namespace sim::journal {
namespace {

constexpr wchar_t kJournalDir[] = L"C:\\VirtualNotebook";
constexpr wchar_t kJournalMutex[] = L"VirtualNotebookJournal";

// Serialises appends and clears of all processes.
class JournalLock {
 public:
  JournalLock() : m_mutex(::CreateMutexW(nullptr, FALSE, kJournalMutex)) {
    if (m_mutex) ::WaitForSingleObject(m_mutex.get(), 5000);
  }
  ~JournalLock() {
    if (m_mutex) ::ReleaseMutex(m_mutex.get());
  }
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;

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

std::wstring Encode(const std::wstring& value) {
  std::wstring out;
  for (wchar_t c : value) {
    switch (c) {
      case L'\t': out += L"%09"; break;
      case L'\n': out += L"%0A"; break;
      case L'\r': out += L"%0D"; break;
      case L' ': out += L"%20"; break;
      case L'%': out += L"%25"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring Decode(const std::wstring& value) {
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

kd::UniqueHandle OpenJournal(DWORD access, DWORD disposition) {
  return kd::UniqueHandle(::CreateFileW(kJournalPath, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Reads the bytes after offset; only whole lines are returned.
std::vector<Entry> ReadFrom(Mark offset) {
  std::vector<Entry> entries;
  kd::UniqueHandle file = OpenJournal(GENERIC_READ, OPEN_EXISTING);
  if (!file) return entries;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || static_cast<Mark>(size.QuadPart) <= offset) return entries;
  LARGE_INTEGER pos{};
  pos.QuadPart = static_cast<LONGLONG>(offset);
  ::SetFilePointerEx(file.get(), pos, nullptr, FILE_BEGIN);
  std::string bytes(static_cast<size_t>(size.QuadPart - offset), '\0');
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return entries;
  bytes.resize(read);
  size_t start = 0;
  for (size_t nl = bytes.find('\n'); nl != std::string::npos; nl = bytes.find('\n', start)) {
    Entry e;
    if (ParseLine(FromUtf8(bytes.substr(start, nl - start)), &e)) entries.push_back(std::move(e));
    start = nl + 1;
  }
  return entries;
}

}  // namespace

Details& Details::Add(const wchar_t* key, const std::wstring& value) {
  if (!m_text.empty()) m_text += L' ';
  m_text += key;
  m_text += L'=';
  m_text += Encode(value);
  return *this;
}

Details& Details::Add(const wchar_t* key, const wchar_t* value) { return Add(key, std::wstring(value ? value : L"")); }

Details& Details::Add(const wchar_t* key, long long value) { return Add(key, std::to_wstring(value)); }

Details& Details::AddHex(const wchar_t* key, unsigned long long value) {
  wchar_t buf[24];
  std::swprintf(buf, 24, L"0x%llx", value);
  return Add(key, std::wstring(buf));
}

std::wstring Entry::Get(const wchar_t* key) const {
  const std::wstring prefix = std::wstring(key) + L"=";
  size_t pos = 0;
  while (pos < details.size()) {
    size_t end = details.find(L' ', pos);
    if (end == std::wstring::npos) end = details.size();
    if (details.compare(pos, prefix.size(), prefix) == 0) {
      return Decode(details.substr(pos + prefix.size(), end - pos - prefix.size()));
    }
    pos = end + 1;
  }
  return std::wstring();
}

bool Entry::Has(const wchar_t* key) const {
  const std::wstring prefix = std::wstring(key) + L"=";
  return details.compare(0, prefix.size(), prefix) == 0 || details.find(L" " + prefix) != std::wstring::npos;
}

bool ParseLine(const std::wstring& line, Entry* entry) {
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (int i = 0; i < 5; ++i) {
    size_t tab = line.find(L'\t', start);
    if (tab == std::wstring::npos) return false;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  entry->time = fields[0];
  entry->pid = static_cast<DWORD>(std::wcstoul(fields[1].c_str(), nullptr, 10));
  entry->process = fields[2];
  entry->component = fields[3];
  entry->event = fields[4];
  entry->details = fields[5];
  if (!entry->details.empty() && entry->details.back() == L'\r') entry->details.pop_back();
  return true;
}

void Append(const wchar_t* component, const wchar_t* event, const Details& details) {
  std::wstring line = Now() + L"\t" + std::to_wstring(::GetCurrentProcessId()) + L"\t" + ProcessName() + L"\t" +
                      component + L"\t" + event + L"\t" + details.str() + L"\n";
  std::string bytes = ToUtf8(line);
  JournalLock lock;
  ::CreateDirectoryW(kJournalDir, nullptr);
  kd::UniqueHandle file = OpenJournal(FILE_APPEND_DATA, OPEN_ALWAYS);
  if (!file) return;
  DWORD written = 0;
  ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

Mark CurrentMark() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(kJournalPath, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<Mark>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<Entry> ReadAll() { return ReadFrom(0); }

std::vector<Entry> ReadSince(Mark mark) { return ReadFrom(mark); }

bool WaitFor(Mark mark, const std::function<bool(const Entry&)>& predicate, DWORD timeoutMs, Entry* found) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    for (const Entry& e : ReadFrom(mark)) {
      if (predicate(e)) {
        if (found) *found = e;
        return true;
      }
    }
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(20);
  }
}

void Clear() {
  JournalLock lock;
  ::CreateDirectoryW(kJournalDir, nullptr);
  OpenJournal(GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace sim::journal
