// Small RAII owners for the Windows resources the suite creates.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace kd {

// Owns one resource value; Traits supplies the invalid value, the validity
// test and the release function.
template <typename T, typename Traits>
class UniqueAny {
 public:
  UniqueAny() noexcept = default;
  explicit UniqueAny(T value) noexcept : m_value(value) {}
  ~UniqueAny() { reset(); }

  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) noexcept : m_value(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  T get() const noexcept { return m_value; }
  bool valid() const noexcept { return Traits::IsValid(m_value); }
  explicit operator bool() const noexcept { return valid(); }

  // For out-parameters: releases what is held and hands out the slot.
  T* put() noexcept {
    reset();
    return &m_value;
  }

  T release() noexcept { return std::exchange(m_value, Traits::Invalid()); }

  void reset(T value = Traits::Invalid()) noexcept {
    T old = std::exchange(m_value, value);
    if (Traits::IsValid(old)) Traits::Close(old);
  }

 private:
  T m_value = Traits::Invalid();
};

struct HandleTraits {
  static HANDLE Invalid() noexcept { return nullptr; }
  // CreateFile answers INVALID_HANDLE_VALUE, most others null.
  static bool IsValid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};

struct HkeyTraits {
  static HKEY Invalid() noexcept { return nullptr; }
  static bool IsValid(HKEY h) noexcept { return h != nullptr; }
  static void Close(HKEY h) noexcept { ::RegCloseKey(h); }
};

struct HmoduleTraits {
  static HMODULE Invalid() noexcept { return nullptr; }
  static bool IsValid(HMODULE h) noexcept { return h != nullptr; }
  static void Close(HMODULE h) noexcept { ::FreeLibrary(h); }
};

struct LocalMemTraits {
  static HLOCAL Invalid() noexcept { return nullptr; }
  static bool IsValid(HLOCAL h) noexcept { return h != nullptr; }
  static void Close(HLOCAL h) noexcept { ::LocalFree(h); }
};

struct CoTaskMemTraits {
  static void* Invalid() noexcept { return nullptr; }
  static bool IsValid(void* p) noexcept { return p != nullptr; }
  static void Close(void* p) noexcept { ::CoTaskMemFree(p); }
};

struct HwndTraits {
  static HWND Invalid() noexcept { return nullptr; }
  static bool IsValid(HWND h) noexcept { return h != nullptr; }
  static void Close(HWND h) noexcept { ::DestroyWindow(h); }
};

struct GdiObjectTraits {
  static HGDIOBJ Invalid() noexcept { return nullptr; }
  static bool IsValid(HGDIOBJ h) noexcept { return h != nullptr; }
  static void Close(HGDIOBJ h) noexcept { ::DeleteObject(h); }
};

using UniqueHandle = UniqueAny<HANDLE, HandleTraits>;
using UniqueHkey = UniqueAny<HKEY, HkeyTraits>;
using UniqueHmodule = UniqueAny<HMODULE, HmoduleTraits>;
using UniqueLocalMem = UniqueAny<HLOCAL, LocalMemTraits>;
using UniqueCoTaskMem = UniqueAny<void*, CoTaskMemTraits>;
using UniqueHwnd = UniqueAny<HWND, HwndTraits>;
using UniqueGdiObject = UniqueAny<HGDIOBJ, GdiObjectTraits>;

// Balances a successful CoInitializeEx on the same thread.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) noexcept
      : m_hr(::CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(m_hr)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  HRESULT result() const noexcept { return m_hr; }

 private:
  HRESULT m_hr;
};

}  // namespace kd
