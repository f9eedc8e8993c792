/*
 * Builds the installer's paths from environment expansion, the program's own module path and the
 * default-profile query, and tests whether files and folders exist. Paths under the Sidebar's
 * Program Files folder go through RewriteProgramFiles, which finds the x86 folder name with the
 * case-blind FindNoCase and puts the native name in its place.
 */
#include "install_paths.h"

#include <windows.h>
#include <userenv.h>

#include <vector>

namespace fennick {
namespace {

constexpr wchar_t kX86Folder[] = L"Program Files (x86)";
constexpr wchar_t kNativeFolder[] = L"Program Files";

// Position of part in text without regard to case, or npos.
size_t FindNoCase(const std::wstring& text, const std::wstring& part) {
  if (text.size() < part.size()) return std::wstring::npos;
  // Each start from 0 to text.size() - part.size() is compared ordinally over part.size()
  // characters, case ignored; "c:\PROGRAM FILES (X86)\a" with part "Program Files (x86)" answers
  // 3.
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (::CompareStringOrdinal(text.c_str() + i, static_cast<int>(part.size()), part.c_str(),
                               static_cast<int>(part.size()), TRUE) == CSTR_EQUAL) {
      return i;
    }
  }
  return std::wstring::npos;
}

}  // namespace

std::wstring RewriteProgramFiles(const std::wstring& path) {
  const size_t at = FindNoCase(path, kX86Folder);
  if (at == std::wstring::npos) return path;
  // Only the first match is replaced, 19 characters (the name without its zero): "C:\Program Files
  // (x86)\Windows Sidebar" becomes "C:\Program Files\Windows Sidebar".
  return path.substr(0, at) + kNativeFolder + path.substr(at + (ARRAYSIZE(kX86Folder) - 1));
}

bool ContainsNoCase(const std::wstring& text, const std::wstring& part) {
  return FindNoCase(text, part) != std::wstring::npos;
}

std::wstring Expand(const wchar_t* text) {
  const DWORD needed = ::ExpandEnvironmentStringsW(text, nullptr, 0);
  if (needed == 0) return L"";
  std::vector<wchar_t> buffer(needed);
  const DWORD written = ::ExpandEnvironmentStringsW(text, buffer.data(), needed);
  // The first call answered the size needed, terminating zero included; a larger answer now means
  // the buffer no longer fits the expansion.
  if (written == 0 || written > needed) return L"";
  return buffer.data();
}

std::wstring ModuleFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    // A path that fills the buffer may have been cut short, so the buffer doubles (260, 520, ...)
    // until the answer is shorter than it.
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::wstring module = path.data();
  return module.substr(0, module.find_last_of(L'\\'));
}

std::wstring GadgetPath() {
  return Expand(L"%ProgramFiles%\\Windows Sidebar\\Shared Gadgets") + L"\\" + kGadgetFolderName;
}

std::wstring GadgetHashKey() {
  // Gives the same text as GadgetPath, except when expansion fails: then this answers "Q5N.Gadget"
  // and GadgetPath "\Q5N.Gadget".
  return Expand(L"%ProgramFiles%\\Windows Sidebar\\Shared Gadgets\\") + kGadgetFolderName;
}

std::wstring SidebarProgram() { return RewriteProgramFiles(Expand(L"%ProgramFiles%\\Windows Sidebar\\sidebar.exe")); }

std::wstring UserSettingsFile() { return Expand(L"%LocalAppData%\\Microsoft\\Windows Sidebar\\Settings.ini"); }

std::wstring DefaultProfileFolder() {
  DWORD chars = MAX_PATH;
  std::vector<wchar_t> folder(chars);
  if (!::GetDefaultUserProfileDirectoryW(folder.data(), &chars)) {
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || chars == 0) return L"";
    folder.resize(chars);
    if (!::GetDefaultUserProfileDirectoryW(folder.data(), &chars)) return L"";
  }
  return folder.data();
}

std::wstring DefaultSidebarFolder(const std::wstring& profileFolder) {
  return profileFolder + L"\\AppData\\Local\\" + L"Microsoft" + L"\\" + L"Windows Sidebar";
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace fennick
