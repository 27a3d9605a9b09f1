// Owners for Win32 handles and device contexts: each closes, releases or restores what it holds
// when it goes out of scope, so no early return can leak one. Move-only.
#pragma once

#include <windows.h>

#include <utility>

// Owns one handle of the kind Traits describes: Traits::Invalid() is the value that holds
// nothing, Traits::Close(h) gives a valid handle back.
template <typename Traits>
class TScopedHandle {
 public:
  using THandle = typename Traits::THandle;

  TScopedHandle() : FHandle(Traits::Invalid()) {}
  explicit TScopedHandle(THandle handle) : FHandle(handle) {}
  ~TScopedHandle() { Reset(); }
  TScopedHandle(TScopedHandle&& other) noexcept : FHandle(other.Release()) {}
  TScopedHandle& operator=(TScopedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      FHandle = other.Release();
    }
    return *this;
  }
  TScopedHandle(const TScopedHandle&) = delete;
  TScopedHandle& operator=(const TScopedHandle&) = delete;

  THandle Get() const { return FHandle; }
  bool Valid() const { return FHandle != Traits::Invalid(); }
  // Gives up ownership without closing.
  THandle Release() { return std::exchange(FHandle, Traits::Invalid()); }
  void Reset(THandle handle = Traits::Invalid()) {
    if (Valid()) Traits::Close(FHandle);
    FHandle = handle;
  }

 private:
  THandle FHandle;
};

// A file, as CreateFileW opens it.
struct TFileHandleTraits {
  using THandle = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
using TScopedFileHandle = TScopedHandle<TFileHandleTraits>;

// A directory search, as FindFirstFileW starts it.
struct TFindHandleTraits {
  using THandle = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
using TScopedFindHandle = TScopedHandle<TFindHandleTraits>;

// A window's device context from GetDC, released again with ReleaseDC.
class TScopedGetDC {
 public:
  explicit TScopedGetDC(HWND window) : FWindow(window), FDC(GetDC(window)) {}
  ~TScopedGetDC() {
    if (FDC != nullptr) ReleaseDC(FWindow, FDC);
  }
  TScopedGetDC(const TScopedGetDC&) = delete;
  TScopedGetDC& operator=(const TScopedGetDC&) = delete;
  HDC Get() const { return FDC; }

 private:
  HWND FWindow;
  HDC FDC;
};

// An object selected into a device context, the one it replaced selected back at the end.
class TScopedSelectObject {
 public:
  TScopedSelectObject(HDC dc, HGDIOBJ object) : FDC(dc), FOld(SelectObject(dc, object)) {}
  ~TScopedSelectObject() {
    if (FOld != nullptr && FOld != HGDI_ERROR) SelectObject(FDC, FOld);
  }
  TScopedSelectObject(const TScopedSelectObject&) = delete;
  TScopedSelectObject& operator=(const TScopedSelectObject&) = delete;

 private:
  HDC FDC;
  HGDIOBJ FOld;
};
