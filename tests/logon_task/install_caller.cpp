// A 32-bit stand-in for the installer's custom-action host: opens a package
// of Wine's Windows Installer with "CustomActionData" set, loads Install.dll
// and runs one custom action with the package's handle.
// Arguments: Install.dll path, RunOnLogon or DeleteRunOnLogon, the value.
// Exit code: the action's result, or kSetupFailed when no package opened.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <objbase.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kSetupFailed = 0x7FFF0000;

bool Execute(MSIHANDLE database, const wchar_t* query) {
  MSIHANDLE view = 0;
  if (::MsiDatabaseOpenViewW(database, query, &view) != ERROR_SUCCESS) return false;
  const bool ok = ::MsiViewExecute(view, 0) == ERROR_SUCCESS;
  ::MsiCloseHandle(view);
  return ok;
}

// The least a package needs: a Property table and the summary information
// the installer checks.
bool CreatePackageFile(const std::wstring& path) {
  MSIHANDLE database = 0;
  if (::MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_CREATE, &database) != ERROR_SUCCESS) return false;
  bool ok = Execute(database,
                    L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` CHAR(0) NOT NULL LOCALIZABLE "
                    L"PRIMARY KEY `Property`)") &&
            Execute(database,
                    L"INSERT INTO `Property` (`Property`, `Value`) VALUES "
                    L"('ProductCode', '{5C1E2A40-7B0D-4E43-9D1C-7A0B51C0A520}')") &&
            Execute(database, L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductLanguage', '1033')");
  MSIHANDLE summary = 0;
  if (ok && ::MsiGetSummaryInformationW(database, nullptr, 5, &summary) == ERROR_SUCCESS) {
    ok = ::MsiSummaryInfoSetPropertyW(summary, 7, VT_LPSTR, 0, nullptr, L"Intel;1033") == ERROR_SUCCESS &&
         ::MsiSummaryInfoSetPropertyW(summary, 9, VT_LPSTR, 0, nullptr,
                                      L"{0D1C7B52-3F3A-4C6B-8E0E-2A1F5D6C7B80}") == ERROR_SUCCESS &&
         ::MsiSummaryInfoSetPropertyW(summary, 14, VT_I4, 100, nullptr, nullptr) == ERROR_SUCCESS &&
         ::MsiSummaryInfoSetPropertyW(summary, 15, VT_I4, 0, nullptr, nullptr) == ERROR_SUCCESS &&
         ::MsiSummaryInfoPersist(summary) == ERROR_SUCCESS;
    ::MsiCloseHandle(summary);
  } else {
    ok = false;
  }
  ok = ok && ::MsiDatabaseCommit(database) == ERROR_SUCCESS;
  ::MsiCloseHandle(database);
  return ok;
}

std::string Ansi(const std::wstring& s) {
  const int size = ::WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 1, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, &out[0], size, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return kSetupFailed;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);

  wchar_t dir[MAX_PATH], file[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  ::GetTempFileNameW(dir, L"kdi", 0, file);
  ::DeleteFileW(file);
  int result = kSetupFailed;
  MSIHANDLE package = 0;
  if (!CreatePackageFile(file)) {
    std::fprintf(stderr, "install_caller: no package database\n");
  } else if (UINT rc = ::MsiOpenPackageW(file, &package); rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "install_caller: MsiOpenPackage failed with %u\n", rc);
  } else if (::MsiSetPropertyA(package, "CustomActionData", Ansi(argv[3]).c_str()) != ERROR_SUCCESS) {
    std::fprintf(stderr, "install_caller: CustomActionData not set\n");
  } else if (HMODULE library = ::LoadLibraryW(argv[1]); !library) {
    std::fprintf(stderr, "install_caller: LoadLibrary failed with %lu\n", ::GetLastError());
  } else {
    using Action = UINT(__stdcall*)(MSIHANDLE);
    const std::string name = Ansi(argv[2]);
    auto action = reinterpret_cast<Action>(reinterpret_cast<void*>(::GetProcAddress(library, name.c_str())));
    if (action) {
      result = static_cast<int>(action(package));
    } else {
      std::fprintf(stderr, "install_caller: no export %s\n", name.c_str());
    }
    ::FreeLibrary(library);
  }
  if (package) ::MsiCloseHandle(package);
  ::DeleteFileW(file);
  ::CoUninitialize();
  return result;
}
