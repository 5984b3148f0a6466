// The framework's services on the platform layer: registry values, the presence of files and
// folders, starting programs, window class names, and rectangles with inclusive edges.
#pragma once

#include "launcher/clt_string.h"
#include "platform/registry.h"

#include <cstdint>
#include <string>
#include <vector>

// Registry reads under a hive and key path. The key is opened for reading only: the launcher
// never writes, and a user without write rights must still see the product installed. A
// failed read leaves out unchanged.
bool clt_ReadRegString(platform::Hive root, const char* key_path, const char* value_name, CltString& out);
bool clt_ReadRegDWORD(platform::Hive root, const char* key_path, const char* value_name, std::uint32_t& out);
// Sets the value as a number under a key that must exist already: the key is not made.
bool clt_WriteRegDWORD(platform::Hive root, const char* key_path, const char* value_name, std::uint32_t value);

// A regular file that can be read (no folder, no wildcard).
bool clt_IsFilePresent(const char* path);
// Whether the folder can be made current; the current folder is left as it was.
bool clt_IsDirectoryPresent(const char* path);

// Parameters split into arguments by the Windows quoting rules: blanks separate outside
// quotes; 2n backslashes before a quote give n and the quote toggles quoting; 2n + 1 give n
// and a literal quote; "" inside quotes gives a quote; other backslashes stay.
std::vector<std::string> clt_SplitParameters(const char* parameters);
// Starts the program with the parameters in the working folder (empty: the current one) and,
// with wait, waits until it ends. True when it started.
bool clt_RunProgram(const char* file, const char* parameters, const char* directory, bool wait);

// The shared class name for a window look: "CltWin:%x:%x" (instance, style) when cursor,
// brush and icon are all none, else "CltWin:%x:%x:%x:%x:%x". True when the class is (or
// already was) registered.
bool clt_RegisterWindowClass(CltString& name, std::uint32_t style, std::uint32_t cursor, std::uint32_t brush,
                             std::uint32_t icon);
// How many window classes this process has registered.
std::size_t clt_RegisteredWindowClassCount();

// Edges are part of the rectangle (unlike platform::Rect, whose right and bottom are outside).
struct CltRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  void Clear() { left = top = right = bottom = 0; }
  void Set(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    left = l, top = t, right = r, bottom = b;
  }
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  bool IsZeroSize() const { return Width() == 0 && Height() == 0; }
  bool Contains(std::int32_t x, std::int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  void Offset(std::int32_t dx, std::int32_t dy) {
    left += dx, right += dx, top += dy, bottom += dy;
  }
  bool Differs(const CltRect& o) const { return left != o.left || top != o.top || right != o.right || bottom != o.bottom; }
  void Assign(const CltRect& o) {
    if (Differs(o)) *this = o;
  }
};
