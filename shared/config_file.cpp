#include "config_file.h"

#include <windows.h>
#include <userenv.h>

#include <vector>

#include "decimal_text.h"
#include "object_names.h"

namespace kd::config {
namespace {

// Longest wait for another program's access; past it the access goes on,
// since a program that hangs with the file must not stop this one.
constexpr DWORD kFileLockWaitMs = 5000;

// The agent and the settings program use one file. The profile functions
// rewrite the whole file from a copy they keep in memory, and judge that
// copy fresh by the file's time, which two writes within one clock tick
// share; a reader can also meet the file half rewritten. So every access
// holds one lock shared by the suite's programs and starts from the file
// as it is on disk.
class FileAccess {
 public:
  explicit FileAccess(const std::wstring& path) : m_path(path) {
    HANDLE mutex = Mutex();
    if (mutex != nullptr) {
      const DWORD wait = ::WaitForSingleObject(mutex, kFileLockWaitMs);
      m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ForgetCachedCopy();
  }
  ~FileAccess() {
    ForgetCachedCopy();
    if (m_held) ::ReleaseMutex(Mutex());
  }
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

 private:
  // Kept for the process's life: the lock is taken for every read.
  static HANDLE Mutex() {
    static const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kd::names::kConfigFileMutex);
    return mutex;
  }
  // Writes out and drops this process's copy, so the next call reads the file.
  void ForgetCachedCopy() const { ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_path.c_str()); }

  const std::wstring& m_path;
  bool m_held = false;
};

// Room for any decimal int with blanks around it; longer text is not one.
constexpr size_t kIntegerTextChars = 64;

}  // namespace

std::wstring CpuLevelKey(bool ac, int index) {
  return (ac ? L"ACCPU" : L"DCCPU") + std::to_wstring(index);
}

std::wstring DeviceKey(bool ac, int device) {
  return (ac ? L"ACDevice" : L"DCDevice") + std::to_wstring(device);
}

std::wstring PrimaryConfigPath() {
  wchar_t dir[MAX_PATH] = L"";
  DWORD size = MAX_PATH;
  if (!::GetAllUsersProfileDirectoryW(dir, &size)) dir[0] = L'\0';
  return std::wstring(dir) + L"\\Q5N\\Q5N.INI";
}

std::wstring ResolveConfigPath(const std::wstring& primaryPath, const std::wstring& programDir) {
  if (ReadIntFrom(primaryPath, kGeneralSection, kKeyInit, kInitNeverProvisioned) == kInitNeverProvisioned) {
    return programDir + L"\\Q5N.INI";
  }
  return primaryPath;
}

std::wstring ProgramDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD len = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (len == 0) return std::wstring();
    if (len < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::wstring full(path.data());
  size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash);
}

const std::wstring& ConfigPath() {
  static const std::wstring path = ResolveConfigPath(PrimaryConfigPath(), ProgramDirectory());
  return path;
}

int ReadIntFrom(const std::wstring& path, const wchar_t* section, const wchar_t* key, int defaultValue) {
  // Not GetPrivateProfileIntW: it makes a number of any text (0 for a word,
  // the leading digits of "12abc", a wrapped value of one beyond 32 bits),
  // and such a number would then be acted on. A value that is not decimal
  // text counts as absent. Text as long as the buffer was cut short.
  const std::wstring text = ReadStringFrom(path, section, key, L"", kIntegerTextChars);
  if (text.size() >= kIntegerTextChars) return defaultValue;
  return ParseDecimal(text).value_or(defaultValue);
}

std::wstring ReadStringFrom(const std::wstring& path, const wchar_t* section, const wchar_t* key,
                            const wchar_t* defaultValue, size_t maxChars) {
  std::vector<wchar_t> buf(maxChars + 1);
  FileAccess access(path);
  DWORD len = ::GetPrivateProfileStringW(section, key, defaultValue, buf.data(), static_cast<DWORD>(buf.size()),
                                         path.c_str());
  return std::wstring(buf.data(), len);
}

bool WriteStringTo(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  FileAccess access(path);
  return ::WritePrivateProfileStringW(section, key, value, path.c_str()) != FALSE;
}

void WriteIntTo(const std::wstring& path, const wchar_t* section, const wchar_t* key, int value) {
  WriteStringTo(path, section, key, std::to_wstring(value).c_str());
}

int ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) {
  return ReadIntFrom(ConfigPath(), section, key, defaultValue);
}

std::wstring ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, size_t maxChars) {
  return ReadStringFrom(ConfigPath(), section, key, defaultValue, maxChars);
}

void WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  WriteStringTo(ConfigPath(), section, key, value);
}

void WriteInt(const wchar_t* section, const wchar_t* key, int value) {
  WriteIntTo(ConfigPath(), section, key, value);
}

}  // namespace kd::config
