// The panels' render-area layer over the draw area, the shapes and the device contexts.
#include "ui/render_area.h"

#include <memory>
#include <unordered_map>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace ui {
namespace {
// Gives the panels free functions that check for a null area or shape, then hand the work to the
// draw area, the shape or the system's palette. Fills and lines include both end pixels, so a
// right edge equal to the left still covers one column. Locks are counted here per area, which
// lets drawing code nest. Text goes through Text_Context: its constructor takes a device context,
// font and clip are selected into it, and its destructor clears both and gives an area's context
// back. While metrics_override is set, measuring and output go to its functions instead.
const Text_Metrics_Override* metrics_override = nullptr;

platform::Font* as_font(Font_Ref f) { return static_cast<platform::Font*>(f); }
// Builds the pointer with the aliasing constructor over an empty owner: it has no control block,
// so dropping the last copy deletes nothing.
std::shared_ptr<platform::Font> borrowed(Font_Ref f) {
  // The font table owns its fonts; the context only borrows one while it is selected.
  return std::shared_ptr<platform::Font>(std::shared_ptr<platform::Font>(), as_font(f));
}
Draw_Rect to_draw(const Rect& r) { return Draw_Rect{r.left, r.top, r.right, r.bottom}; }
}  // namespace

// Only the pointer is kept, so the override must outlive its use. A Text_Context built while it is
// set holds no device context and stays without one after the override is removed.
void set_text_metrics_override(const Text_Metrics_Override* o) { metrics_override = o; }

int area_width(const KVO_Draw_Area* a) { return a ? a->width : 0; }
int area_height(const KVO_Draw_Area* a) { return a ? a->height : 0; }
Window_Ref area_window(const KVO_Draw_Area* a) {
  return a ? a->window : Window_Ref{};
}
bool area_has_window(const KVO_Draw_Area* a) { return a && bool(a->window); }

void area_set_clip(KVO_Draw_Area* a, const Rect& r) {
  if (!a) return;
  Draw_Rect d = to_draw(r);
  a->set_clip_rect(&d);
}
void area_reset_clip(KVO_Draw_Area* a) {
  if (a) a->set_clip_rect(nullptr);
}
// The draw area does not count its locks, and panels lock inside each other's drawing (a
// control asks its parent to draw behind it): only the outermost unlock unlocks.
namespace {
std::unordered_map<const KVO_Draw_Area*, int>& lock_depth() {
  static std::unordered_map<const KVO_Draw_Area*, int> m;
  return m;
}
}  // namespace
// The area's own lock is called at each level, but only a success is counted. A caller that got
// false must not call area_unlock, or it would take away a level that belongs to an outer lock.
bool area_lock(KVO_Draw_Area* a, const char* tag) {
  if (!a || !a->lock(tag)) return false;
  ++lock_depth()[a];
  return true;
}
void area_unlock(KVO_Draw_Area* a) {
  if (!a) return;
  auto it = lock_depth().find(a);
  // An unlock with no counted lock ends here and never reaches the draw area.
  if (it == lock_depth().end()) return;
  // With two nested locks the depth is 2: the inner unlock brings it to 1 and returns, the outer
  // one brings it to 0, drops the entry and unlocks.
  if (--it->second <= 0) {
    lock_depth().erase(it);
    a->unlock("panel");
  }
}

void area_fill(KVO_Draw_Area* a, const Rect& r, uint8_t colour) {
  // Only inverted rectangles are refused. With left = right = 5 the fill still goes ahead, because
  // the edges are inclusive.
  if (!a || r.right < r.left || r.bottom < r.top) return;
  Draw_Rect d = to_draw(r);
  if (a->pixels) a->clear_locked(&d, colour);
  else a->clear(&d, colour);
}
void area_draw_rect(KVO_Draw_Area* a, const Rect& r, uint8_t c) {
  if (a) a->draw_rect(r.left, r.top, r.right, r.bottom, c);
}
void area_draw_hline(KVO_Draw_Area* a, int x0, int x1, int y, uint8_t c) {
  // Turns inclusive ends into a length: x0 = 10 and x1 = 14 give 5 pixels, and x1 below x0 draws
  // nothing.
  if (a && x1 >= x0) a->draw_hline(x0, y, x1 - x0 + 1, c);
}
void area_draw_vline(KVO_Draw_Area* a, int x, int y0, int y1, uint8_t c) {
  // As for the horizontal line, y0 = y1 gives a length of 1.
  if (a && y1 >= y0) a->draw_vline(x, y0, y1 - y0 + 1, c);
}
void area_draw_bevel1(KVO_Draw_Area* a, const Rect& r, uint8_t c1, uint8_t c2) {
  if (a) a->draw_bevel1(r.left, r.top, r.right, r.bottom, c1, c2);
}
void area_draw_bevel2(KVO_Draw_Area* a, const Rect& r, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4) {
  if (a) a->draw_bevel2(r.left, r.top, r.right, r.bottom, c1, c2, c3, c4);
}
void area_draw_bevel3(KVO_Draw_Area* a, const Rect& r, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                      uint8_t c6) {
  if (a) a->draw_bevel3(r.left, r.top, r.right, r.bottom, c1, c2, c3, c4, c5, c6);
}
void area_draw_bevel1_left(KVO_Draw_Area* a, const Rect& r, uint8_t c1, uint8_t c2) {
  if (a) a->draw_bevel1_left(r.left, r.top, r.right, r.bottom, c1, c2);
}
void area_copy_from(KVO_Draw_Area* dst, KVO_Draw_Area* src, const Rect& sr, int x, int y, int key) {
  if (!dst || !src) return;
  Draw_Rect d = to_draw(sr);
  // The key is a setting of the source area, not an argument of the copy, so it is switched on
  // before copy_to and off after it. Colour 0 is a valid key; only a negative value means a plain
  // copy.
  if (key >= 0) src->set_transparent_color(1, uint8_t(key));
  src->copy_to(dst, x, y, &d, key >= 0 ? 1 : 0);
  if (key >= 0) src->set_transparent_color(0, uint8_t(key));
}
void area_remap(KVO_Draw_Area* a, const Rect& r, const uint8_t*) {
  if (a) a->remap_rect(r.left, r.top, r.right, r.bottom);
}
uint8_t area_nearest_colour(const KVO_Draw_Area* a, Rgb c) {
  // The fallback 0 is also a valid palette index, so a caller cannot tell a missing system from a
  // match on entry 0.
  if (!a || !a->system) return 0;
  return a->system->find_nearest_color(rgb_red(c), rgb_green(c), rgb_blue(c));
}
Rgb area_palette_colour(const KVO_Draw_Area* a, uint8_t index) {
  if (!a || !a->system) return 0;
  const auto& e = a->system->palette[index];
  return make_rgb(e.red, e.green, e.blue);
}
void area_present_rect(KVO_Draw_Area* a, const Rect& r) {
  if (!a || !a->system) return;
  platform::Display_Rect d{r.left, r.top, r.right, r.bottom};
  a->system->present(&d);
}

// --- shapes ---

void shape_draw(KVO_Draw_Area* a, KVO_Shape* s, int frame, int x, int y, bool mirrored, bool stipple,
                const uint8_t* table) {
  if (!a || !s || !s->is_loaded()) return;
  // The flags are shared by all shape drawing. They are saved here and put back after the draw, or
  // one stippled picture would leave the pattern on for the shapes drawn next.
  const uint32_t saved = shape_draw_flags;
  // The default pattern: a checkerboard that keeps every other pixel, alternating by row.
  if (stipple) shape_draw_flags |= SHAPE_DRAW_PATTERN;
  // The frame is clipped by the area's span list (its clip rectangle).
  const KVO_Shape_Target t{a->rows, a->active_spans, a->height};
  if (mirrored) s->draw_mirrored(t, x, y, frame, table);
  else s->draw(t, x, y, frame, table);
  shape_draw_flags = saved;
}
bool shape_frame_bounds(KVO_Shape* s, int frame, int* l, int* t, int* r, int* b) {
  if (!s || !s->is_loaded()) return false;
  // The bounds arrive in locals first, so the caller's four values stay untouched when the frame
  // is missing. On success the four pointers are written without a null check.
  int32_t L, T, R, B;
  if (!s->get_frame_bounds(L, T, R, B, frame)) return false;
  *l = L;
  *t = T;
  *r = R;
  *b = B;
  return true;
}
bool shape_pixel_opaque(KVO_Shape* s, int frame, int x, int y) {
  return s && s->is_loaded() && s->hit_test(x, y, frame, false, false, true);
}
int shape_frame_count(KVO_Shape* s) { return s && s->is_loaded() ? s->frame_count() : 0; }
// The caller owns the result and gives it back through shape_free. A shape that did not load is
// deleted here, so a non-null result is a loaded one.
KVO_Shape* shape_load(const char* name, int id) {
  auto* s = new KVO_Shape(name ? name : "", id);
  if (!s->is_loaded()) {
    delete s;
    return nullptr;
  }
  return s;
}
void shape_free(KVO_Shape* s) { delete s; }
void shape_draw_from_runs(KVO_Shape* s, bool on) {
  if (s) s->set_draw_from_runs(on);
}

// --- text ---

Text_Context::Text_Context(KVO_Draw_Area* area, const char* tag) : area_(area) {
  // With an override the area is not asked for a context. dc_ stays null, which also makes the
  // destructor skip its release.
  if (metrics_override) {
    ok_ = true;
    return;
  }
  if (area_) {
    dc_ = area_->get_dc(tag);
  } else {
    // One screen context serves the text contexts made without an area. It is created on first
    // use, tried again next time if that failed, and kept afterwards.
    static std::unique_ptr<platform::Device_Context> screen;
    if (!screen) screen = platform::create_display_info_context();
    dc_ = screen.get();
  }
  ok_ = dc_ != nullptr;
  // Transparent mode keeps the text output from painting a background box behind the letters.
  if (ok_) static_cast<platform::Device_Context*>(dc_)->set_bk_mode(platform::BK_TRANSPARENT);
}

Text_Context::~Text_Context() {
  if (!dc_) return;
  auto* dc = static_cast<platform::Device_Context*>(dc_);
  // The font is only borrowed and the context may be used again, above all the shared screen one,
  // so neither font nor clip may stay selected in it.
  dc->select_font(nullptr);
  dc->select_clip_region(nullptr);
  // Only a context that came from an area is released; the shared one stays for the next user.
  if (area_) area_->release_dc("panel");
}

void Text_Context::set_clip(const Rect* region) {
  has_clip_ = region != nullptr;
  if (region) clip_ = *region;
  if (!dc_) return;
  auto* dc = static_cast<platform::Device_Context*>(dc_);
  if (region) {
    // The edges go in unchanged and the right and bottom ones are exclusive here, unlike in
    // area_fill: to clip to columns 10 to 19, pass right = 20.
    platform::Region r(region->left, region->top, region->right, region->bottom);
    dc->select_clip_region(&r);
  } else {
    dc->select_clip_region(nullptr);
  }
}

void Text_Context::select_font(Font_Ref font) {
  // The font is remembered even without a device context, because the override's functions receive
  // it as an argument.
  font_ = font;
  if (dc_) static_cast<platform::Device_Context*>(dc_)->select_font(font ? borrowed(font) : nullptr);
}

// Gives 0 by 0 when there is no context or no font, and counts a missing override function as 0.
// Either output pointer may be null.
void Text_Context::extent(std::string_view text, int* cx, int* cy) const {
  int w = 0, h = 0;
  if (metrics_override) {
    w = metrics_override->width ? metrics_override->width(font_, text) : 0;
    h = metrics_override->height ? metrics_override->height(font_) : 0;
  } else if (dc_ && font_) {
    platform::Gdi_Size s;
    static_cast<platform::Device_Context*>(dc_)->get_text_extent(text, s);
    w = s.cx;
    h = s.cy;
  }
  if (cx) *cx = w;
  if (cy) *cy = h;
}

int Text_Context::width(std::string_view text) const {
  int w;
  extent(text, &w, nullptr);
  return w;
}

int Text_Context::font_height() const {
  if (metrics_override) return metrics_override->height ? metrics_override->height(font_) : 0;
  // The height comes from the font itself, not the device context, so it is available even when no
  // context could be had.
  return font_ ? as_font(font_)->metrics().height : 0;
}

int Text_Context::charset() const {
  if (metrics_override) return metrics_override->charset ? metrics_override->charset(font_) : 0;
  return 0;
}

void Text_Context::text_out(int x, int y, std::string_view text, Rgb colour) {
  if (metrics_override) {
    if (metrics_override->text_out) metrics_override->text_out(font_, x, y, text, colour);
    return;
  }
  if (!dc_ || !font_) return;
  auto* dc = static_cast<platform::Device_Context*>(dc_);
  // The text colour is a state of the device context, so it is set again before each output rather
  // than relied on from the last one.
  dc->set_text_color(platform::rgb(uint8_t(rgb_red(colour)), uint8_t(rgb_green(colour)), uint8_t(rgb_blue(colour))));
  dc->text_out(x, y, text);
}

void Text_Context::draw_text(std::string_view text, Rect box, unsigned flags, Rgb colour) {
  if (metrics_override) {
    // The override gets the top left corner of the box whatever the flags say, so centred or
    // right-aligned text is recorded at the left edge.
    if (metrics_override->text_out) metrics_override->text_out(font_, box.left, box.top, text, colour);
    return;
  }
  if (!dc_ || !font_) return;
  auto* dc = static_cast<platform::Device_Context*>(dc_);
  dc->set_text_color(platform::rgb(uint8_t(rgb_red(colour)), uint8_t(rgb_green(colour)), uint8_t(rgb_blue(colour))));
  platform::Display_Rect r{box.left, box.top, box.right, box.bottom};
  dc->draw_text(text, r, flags);
}

void Text_Context::measure_text(std::string_view text, Rect& box, unsigned flags) {
  if (metrics_override) {
    // The override measures one line and ignores word breaking: a width of 14 and a height of 17
    // from left 10, top 20 give right 24, bottom 37.
    int w = width(text), h = font_height();
    box.right = box.left + w;
    box.bottom = box.top + h;
    return;
  }
  // Without a context or font the box keeps the caller's values.
  if (!dc_ || !font_) return;
  platform::Display_Rect r{box.left, box.top, box.right, box.bottom};
  // The added flag makes the call compute the rectangle and draw nothing; the result then replaces
  // the whole box.
  static_cast<platform::Device_Context*>(dc_)->draw_text(text, r, flags | platform::DRAW_TEXT_CALCRECT);
  box = {r.left, r.top, r.right, r.bottom};
}

}  // namespace ui
