// The panels' view of their render area (a draw area) and of text output on it: one thin
// layer over the draw area and the device contexts, so the panel code reads as drawing
// steps and the text metrics can be replaced in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/panel_host.h"
#include "ui/panel_types.h"

class KVO_Draw_Area;
class KVO_Shape;

namespace ui {

int area_width(const KVO_Draw_Area* area);
int area_height(const KVO_Draw_Area* area);
Window_Ref area_window(const KVO_Draw_Area* area);
bool area_has_window(const KVO_Draw_Area* area);

// The draw area's own clip rectangle, which its drawing operations respect.
void area_set_clip(KVO_Draw_Area* area, const Rect& r);
void area_reset_clip(KVO_Draw_Area* area);
bool area_lock(KVO_Draw_Area* area, const char* tag);
void area_unlock(KVO_Draw_Area* area);
void area_fill(KVO_Draw_Area* area, const Rect& r, uint8_t colour);
void area_draw_rect(KVO_Draw_Area* area, const Rect& r, uint8_t colour);
void area_draw_hline(KVO_Draw_Area* area, int x0, int x1, int y, uint8_t colour);
void area_draw_vline(KVO_Draw_Area* area, int x, int y0, int y1, uint8_t colour);
// Bevels: the first colours go on the top and right edges, outer to inner, the others on
// the bottom and left edges, outer to inner.
void area_draw_bevel1(KVO_Draw_Area* area, const Rect& r, uint8_t c1, uint8_t c2);
void area_draw_bevel2(KVO_Draw_Area* area, const Rect& r, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4);
void area_draw_bevel3(KVO_Draw_Area* area, const Rect& r, uint8_t c1, uint8_t c2, uint8_t c3,
                      uint8_t c4, uint8_t c5, uint8_t c6);
void area_draw_bevel1_left(KVO_Draw_Area* area, const Rect& r, uint8_t c1, uint8_t c2);
// Copies `src` of another area to (x, y), leaving colour `key` out when key >= 0.
void area_copy_from(KVO_Draw_Area* dst, KVO_Draw_Area* src, const Rect& src_rect, int x, int y, int key);
void area_remap(KVO_Draw_Area* area, const Rect& r, const uint8_t* table);
uint8_t area_nearest_colour(const KVO_Draw_Area* area, Rgb colour);
Rgb area_palette_colour(const KVO_Draw_Area* area, uint8_t index);
// Presents the rectangle of the back buffer (the panel's validate).
void area_present_rect(KVO_Draw_Area* area, const Rect& r);

// Shape frames, drawn with the hot spot at (x, y). stipple: the checkerboard of disabled
// pictures; table: the colour translation of the frame's pixels, or none. Bounds are relative
// to the hot spot; 0 when the frame does not exist.
void shape_draw(KVO_Draw_Area* area, KVO_Shape* shape, int frame, int x, int y, bool mirrored = false,
                bool stipple = false, const uint8_t* table = nullptr);
bool shape_frame_bounds(KVO_Shape* shape, int frame, int* left, int* top, int* right, int* bottom);
bool shape_pixel_opaque(KVO_Shape* shape, int frame, int x, int y);
int shape_frame_count(KVO_Shape* shape);
KVO_Shape* shape_load(const char* name, int id);   // null when nothing could be loaded
void shape_free(KVO_Shape* shape);
// Large pictures drawn again in narrow strips draw from their decoded rows (see KVO_Shape).
void shape_draw_from_runs(KVO_Shape* shape, bool on);

// Text on a render area (or, without one, measuring only). The clip region is the panel's:
// a rectangle whose right and bottom edges are exclusive.
class Text_Context {
 public:
  Text_Context(KVO_Draw_Area* area, const char* tag);
  ~Text_Context();
  Text_Context(const Text_Context&) = delete;
  Text_Context& operator=(const Text_Context&) = delete;
  bool ok() const { return ok_; }
  void* native() const { return dc_; }   // the platform device context, null in tests
  void set_clip(const Rect* region);   // null: the whole area
  void select_font(Font_Ref font);
  Font_Ref font() const { return font_; }
  // Width and height of the first n bytes.
  void extent(std::string_view text, int* cx, int* cy) const;
  int width(std::string_view text) const;
  int font_height() const;
  int charset() const;    // 128, 134, 136 for double-byte fonts
  void text_out(int x, int y, std::string_view text, Rgb colour);
  // Word-breaking or single-line text in a box, as the edit and message panels lay it out.
  enum { DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 16,
         DT_SINGLELINE = 32, DT_CALCRECT = 1024 };
  void draw_text(std::string_view text, Rect box, unsigned flags, Rgb colour);
  void measure_text(std::string_view text, Rect& box, unsigned flags);

 private:
  KVO_Draw_Area* area_;
  void* dc_ = nullptr;
  Font_Ref font_ = nullptr;
  Rect clip_{};
  bool has_clip_ = false;
  bool ok_ = false;
};

// Test seam: replaces every font's metrics (width of a byte string, line height) and
// turns text output into a recorder. Null restores the real fonts.
struct Text_Metrics_Override {
  std::function<int(Font_Ref, std::string_view)> width;
  std::function<int(Font_Ref)> height;
  std::function<int(Font_Ref)> charset;
  std::function<void(Font_Ref, int, int, std::string_view, Rgb)> text_out;
};
void set_text_metrics_override(const Text_Metrics_Override* o);

}  // namespace ui
