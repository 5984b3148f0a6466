// Drawing surfaces: a device context holds the picture drawn into, the font, the text colours
// and the window origin (or, for a window's context, the window its copies go to), and the
// wrapper CltDC undoes every selection it made, in the order the framework's callers rely on.
#pragma once

#include "launcher/clt_containers.h"
#include "launcher/clt_image.h"
#include "launcher/clt_string.h"
#include "platform/window.h"

#include <array>
#include <cstdint>
#include <string>

// A font: a file of the system's font folder at an em height in pixels.
struct CltFont {
  std::string file;
  int em_pixels = 0;
};

// DrawText flags.
constexpr unsigned CLT_DT_CENTER = 0x01, CLT_DT_VCENTER = 0x04, CLT_DT_SINGLELINE = 0x20, CLT_DT_CALCRECT = 0x400;
constexpr int CLT_TRANSPARENT = 1, CLT_OPAQUE = 2;

struct CltDeviceContext {
  CltImage* bitmap = nullptr;  // null: the empty first bitmap of a memory context
  const CltFont* font = nullptr;
  std::int32_t origin_x = 0, origin_y = 0;  // the logical point drawn at the picture's (0, 0)
  std::uint32_t text_colour = 0, background_colour = 0xFFFFFF;  // 0x00BBGGRR, as GDI colours are
  int background_mode = CLT_OPAQUE;
  platform::Window window;  // a window's context: the copies into it are shown in the window
};

class CltDC {
 public:
  CltDC() = default;
  // Over a context the caller keeps: the wrapper never deletes it.
  explicit CltDC(CltDeviceContext* context) : m_hDC(context) {}
  virtual ~CltDC() { Release(); }
  CltDC(const CltDC&) = delete;
  CltDC& operator=(const CltDC&) = delete;

  // Releases what the wrapper holds and makes a memory context of its own.
  void CreateCompatible(const CltDeviceContext* context);
  void CreateScreenCompatible();

  void SelectBitmap(CltImage* bitmap);
  void RestoreBitmap();
  void SelectFont(const CltFont* font);
  void RestoreFont();
  // Copies w x h pixels from the source context at (sx, sy) to (x, y), logical coordinates of
  // each; 0 without a context.
  int BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const CltDeviceContext* source,
             std::int32_t sx, std::int32_t sy);
  // The selected font's text in the rectangle (logical coordinates): with CALCRECT only
  // measures it, setting the rectangle's right and bottom. The line's height, 0 on failure.
  int DrawText(const CltString& text, CltRect& rect, unsigned flags);
  // Undoes the newest selection of each stack (bitmaps, the third, the fourth, fonts), then
  // deletes the context when the wrapper made it.
  void Release();

  CltDeviceContext* Handle() const { return m_hDC; }

  // Previously selected objects by kind: bitmaps, fonts, and two kinds nothing selects here.
  std::array<CltIndexList<const void*>, 4> m_Stacks;
  CltDeviceContext* m_hDC = nullptr;
  bool m_bOwned = false;

 private:
  void Restore(int stack);
};
