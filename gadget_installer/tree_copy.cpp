/*
 * Copies a folder tree by walking it with FindFirstFileW and FindNextFileW and recursing into
 * subfolders, and deletes a tree through the shell's file operation. FindHandle closes each search
 * handle on every return, including the early ones after a failed copy.
 */
#include "tree_copy.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

namespace fennick {
namespace {

// Folders of a volume's own bookkeeping, never part of a gadget.
bool IsSkippedFolder(const wchar_t* name) {
  // "." and ".." are listed too; without them the walk would recurse into the folder itself and
  // its parent.
  static const wchar_t* const kSkipped[] = {L".", L"..", L"$recycle.bin", L"recycled", L"system volume information"};
  for (const wchar_t* skipped : kSkipped) {
    if (::lstrcmpiW(name, skipped) == 0) return true;
  }
  return false;
}

class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : m_h(h) {}
  ~FindHandle() {
    if (m_h != INVALID_HANDLE_VALUE) ::FindClose(m_h);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return m_h; }

 private:
  HANDLE m_h;
};

}  // namespace

bool CopyTree(const std::wstring& source, const std::wstring& destination) {
  WIN32_FIND_DATAW found;
  FindHandle search(::FindFirstFileW((source + L"\\*").c_str(), &found));
  if (search.get() == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring from = source + L"\\" + found.cFileName;
    const std::wstring to = destination + L"\\" + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // In a do-while loop, continue still runs FindNextFileW, so the walk goes on with the next
      // entry.
      if (IsSkippedFolder(found.cFileName)) continue;
      ::SHCreateDirectory(nullptr, to.c_str());
      if (!CopyTree(from, to)) return false;
    } else if (!::CopyFileW(from.c_str(), to.c_str(), FALSE)) {
      return false;
    }
  } while (::FindNextFileW(search.get(), &found));
  return true;
}

void DeleteTree(const std::wstring& folder) {
  if (folder.empty()) return;
  // The shell takes a list of paths, each ended by a zero, the list by another.
  std::vector<wchar_t> from(folder.begin(), folder.end());
  from.push_back(L'\0');
  from.push_back(L'\0');
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.data();
  // No confirmation, no progress window and no error dialog, so the deletion runs unattended.
  operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  ::SHFileOperationW(&operation);
}

}  // namespace fennick
