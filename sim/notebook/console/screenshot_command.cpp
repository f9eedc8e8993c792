// screenshot: photographs a shown top-level window into a PNG. A window
// paints only into a device context of its own process, so the
// photographer, nb_photo.dll beside notebook.exe, is loaded into that
// process by a message hook on the window's thread and takes the picture
// there when the window's thread next reads the request message.
#include <windows.h>

#include <string>

#include "commands.h"
#include "output.h"
#include "photo_request.h"
#include "unique_handle.h"

namespace notebook {
namespace {

constexpr DWORD kPhotoTimeoutMs = 30000;

struct HookOwner {
  HHOOK hook;
  ~HookOwner() {
    if (hook) ::UnhookWindowsHookEx(hook);
  }
};

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH];
  const DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? std::wstring(full) : path;
}

std::wstring PhotographerPath() {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1) + L"nb_photo.dll";
}

}  // namespace

int RunScreenshot(const Arguments& arguments) {
  if (arguments.size() != 2) {
    PrintError(L"usage: notebook screenshot <window title> <file.png>\n");
    return 2;
  }
  HWND window = ::FindWindowW(nullptr, arguments[0].c_str());
  if (window == nullptr || !::IsWindowVisible(window)) {
    PrintError(L"no window titled \"" + arguments[0] + L"\" is shown\n");
    return 1;
  }
  const std::wstring path = FullPath(arguments[1]);
  if (path.size() >= MAX_PATH) {
    PrintError(L"the path is too long\n");
    return 2;
  }

  kd::UniqueHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(photo::Request), photo::kMappingName));
  kd::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, photo::kDoneEventName));
  void* view = mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(photo::Request)) : nullptr;
  if (!view || !done) {
    PrintError(L"cannot prepare the photograph\n");
    return 1;
  }
  auto* request = static_cast<photo::Request*>(view);
  *request = photo::Request{};
  request->window = reinterpret_cast<UINT_PTR>(window);
  path.copy(request->path, MAX_PATH - 1);
  request->result = E_PENDING;

  kd::UniqueHmodule photographer(::LoadLibraryW(PhotographerPath().c_str()));
  auto* hookProc = photographer ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                      ::GetProcAddress(photographer.get(), photo::kHookName)))
                                : nullptr;
  const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  HookOwner hook{hookProc ? ::SetWindowsHookExW(WH_GETMESSAGE, hookProc, photographer.get(), thread) : nullptr};
  if (hook.hook == nullptr) {
    ::UnmapViewOfFile(view);
    PrintError(L"cannot reach the window's process (nb_photo.dll)\n");
    return 1;
  }
  ::PostMessageW(window, ::RegisterWindowMessageW(photo::kMessageName), 0, 0);
  const bool answered = ::WaitForSingleObject(done.get(), kPhotoTimeoutMs) == WAIT_OBJECT_0;
  const photo::Request answer = *request;
  ::UnmapViewOfFile(view);

  if (!answered || FAILED(answer.result)) {
    wchar_t code[16];
    ::wsprintfW(code, L"0x%08x", static_cast<unsigned>(answered ? answer.result : HRESULT_FROM_WIN32(WAIT_TIMEOUT)));
    PrintError(L"the window could not be photographed into " + path + L": " + code + L"\n");
    return 1;
  }
  std::wstring layered;
  if (answer.layered > 0) {
    // A window drawn with UpdateLayeredWindow keeps its pixels in the
    // display driver; the null driver keeps none to read back, so such a
    // window (the drop shadow) may be missing from the picture.
    layered = L", " + std::to_wstring(answer.layeredRead) + L" of its " + std::to_wstring(answer.layered) +
              L" layered window(s) laid over it";
  }
  Print(L"photographed \"" + arguments[0] + L"\" (" + std::to_wstring(answer.width) + L" x " +
        std::to_wstring(answer.height) + layered + L") into " + path + L"\n");
  return 0;
}

}  // namespace notebook
