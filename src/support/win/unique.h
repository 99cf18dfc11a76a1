// Small owners of Win32 handles.
#pragma once

#include <utility>

#include "support/win/windows.h"

namespace koru {

// Holds one raw handle and closes it with Traits::close when it is reset, move-assigned over or
// destroyed; the Traits' invalid() value marks the empty state and is never passed to close.
template <class Traits>
class Unique {
 public:
  using Raw = typename Traits::Raw;
  Unique() = default;
  explicit Unique(Raw raw) : raw_(raw) {}
  Unique(Unique&& other) noexcept : raw_(other.release()) {}
  // Releasing first makes self-assignment harmless: release empties this object, so reset has
  // nothing to close and stores the same handle back.
  Unique& operator=(Unique&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { reset(); }

  Raw get() const { return raw_; }
  explicit operator bool() const { return raw_ != Traits::invalid(); }
  // The returned handle is no longer owned, so dropping the result would leave it open.
  [[nodiscard]] Raw release() { return std::exchange(raw_, Traits::invalid()); }
  void reset(Raw raw = Traits::invalid()) {
    // An empty owner skips close entirely, so reset on a default-constructed or released object
    // only stores the new value.
    if (raw_ != Traits::invalid()) {
      DWORD saved = GetLastError();  // callers may still report it
      Traits::close(raw_);
      SetLastError(saved);
    }
    raw_ = raw;
  }

 private:
  Raw raw_ = Traits::invalid();
};

// CreateFileW fails with INVALID_HANDLE_VALUE; CreateFileMappingW, CreateEventW, CreateThread
// and OpenProcess with NULL. RegOpenKeyExW leaves NULL when it fails; MapViewOfFile answers NULL.
struct FileHandleTraits {
  using Raw = HANDLE;
  static Raw invalid() { return INVALID_HANDLE_VALUE; }
  static void close(Raw raw) { CloseHandle(raw); }
};
struct HandleTraits {
  using Raw = HANDLE;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { CloseHandle(raw); }
};
struct FindHandleTraits {
  using Raw = HANDLE;
  // FindFirstFileW reports failure with INVALID_HANDLE_VALUE, and find handles need FindClose
  // rather than CloseHandle.
  static Raw invalid() { return INVALID_HANDLE_VALUE; }
  static void close(Raw raw) { FindClose(raw); }
};

struct RegistryKeyTraits {
  using Raw = HKEY;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { RegCloseKey(raw); }
};
struct MappedViewTraits {
  using Raw = void*;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { UnmapViewOfFile(raw); }
};

struct CursorTraits {
  using Raw = HCURSOR;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { DestroyCursor(raw); }
};
struct FontTraits {
  using Raw = HFONT;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { DeleteObject(raw); }
};
struct BitmapTraits {
  using Raw = HBITMAP;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { DeleteObject(raw); }
};
// A memory device context, from CreateCompatibleDC.
struct MemoryDcTraits {
  using Raw = HDC;
  static Raw invalid() { return nullptr; }
  static void close(Raw raw) { DeleteDC(raw); }
};
struct WindowTraits {
  using Raw = HWND;
  static Raw invalid() { return nullptr; }
  // DestroyWindow works only from the thread that created the window, so this owner must be
  // destroyed on that thread.
  static void close(Raw raw) { DestroyWindow(raw); }
};

using UniqueFile = Unique<FileHandleTraits>;
using UniqueHandle = Unique<HandleTraits>;
using UniqueFind = Unique<FindHandleTraits>;
using UniqueView = Unique<MappedViewTraits>;
using UniqueCursor = Unique<CursorTraits>;
using UniqueFont = Unique<FontTraits>;
using UniqueBitmap = Unique<BitmapTraits>;
using UniqueMemoryDc = Unique<MemoryDcTraits>;
using UniqueWindow = Unique<WindowTraits>;

/// An open registry key, read only: KEY_READ, with KEY_WOW64_32KEY for the 32-bit view.
class UniqueKey : public Unique<RegistryKeyTraits> {
 public:
  UniqueKey() = default;
  UniqueKey(HKEY root, const wchar_t* path, bool use32BitView = false) {
    REGSAM access = use32BitView ? KEY_READ | KEY_WOW64_32KEY : KEY_READ;
    HKEY key = nullptr;
    // On failure the key stays empty and the error code is discarded; callers learn of the failure
    // only through operator bool.
    if (RegOpenKeyExW(root, path, 0, access, &key) == ERROR_SUCCESS) reset(key);
  }
};

}  // namespace koru
