// The game pointer: loading and pre-rendering the cursor frames, position and rectangles,
// save-behind drawing into the back buffer and onto the primary surface, show and hide, and
// giving up and taking back the surfaces around display changes.
#include "media/mouseptr.h"

#include <algorithm>
#include <cstdio>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "platform/input.h"
#include "platform/window.h"

// Set by setup, even for a disabled pointer, and cleared by the destructor if it still refers to
// that object.
mouseptr* mouse_pointer = nullptr;
void (*mouse_pointer_comm_service)() = nullptr;

using platform::Display_Rect;

namespace {

// Cuts the pointer's box [lo, hi] along one axis to 0..limit; what is cut off moves the
// shape's source edges and shrinks the saved extent.
void clip_axis(int32_t& lo, int32_t& hi, int32_t& source_lo, int32_t& source_hi, int32_t& saved,
               int32_t limit) {
  // For a box of -5..27 the source starts at 5, the saved extent drops from 32 to 27 and lo
  // becomes 0. This relies on source_lo starting at 0 and saved at the full size.
  if (lo < 0) {
    source_lo = -lo;
    saved += lo;
    lo = 0;
  }
  if (hi > limit) {
    source_hi -= hi - limit;
    saved -= hi - limit;
    hi = limit;
  }
}

}  // namespace

mouseptr::mouseptr(int32_t direct_) : direct(direct_) {
  // Back-dated past the 34 ms limit, so the first draw or poll is not held back.
  last_draw_time = platform::time_ms() - 36;
  last_comm_poll = platform::time_ms();
}

mouseptr::~mouseptr() {
  shape.reset();
  save_area.reset();
  for (auto& c : cells) c.reset();
  if (mouse_pointer == this) mouse_pointer = nullptr;
}

// Null while there is no target, as after release_surfaces; callers test for that.
KVO_Draw_System* mouseptr::draw_system() const { return target ? target->system : nullptr; }

bool mouseptr::frame_metrics(int32_t index, int32_t size[2], int32_t hot[4]) const {
  if (!shape || index < 0 || index >= frame_count) return false;
  int32_t w, h;
  if (!shape->get_frame_size(index, w, h)) return false;
  const int32_t hx = shape->frame_hot_spot_x(index), hy = shape->frame_hot_spot_y(index);
  size[0] = w;
  size[1] = h;
  // The order is top, left, bottom, right: the distances from the hot spot to the frame's edges. A
  // 32 x 32 frame with its hot spot at x 4, y 2 gives 2, 4, 30, 28. On failure the caller's arrays
  // keep their old values.
  hot[0] = hy;
  hot[1] = hx;
  hot[2] = h - hy;
  hot[3] = w - hx;
  return true;
}

void mouseptr::refresh_frames() {
  frame_metrics(normal_frame, normal_size, normal_hot);
  frame_metrics(game_frame, game_size, game_hot);
}

// An index outside the loaded frames is ignored. Nothing is drawn here; update_position sees that
// the frame differs from last_frame and lets the next draw or poll replace the image.
void mouseptr::set_cursor_frame(int32_t index) {
  if (index < 0 || index >= frame_count) return;
  normal_frame = index;
  frame_metrics(normal_frame, normal_size, normal_hot);
}

void mouseptr::set_game_area_frame(int32_t index) {
  if (index < 0 || index >= frame_count) return;
  game_frame = index;
  frame_metrics(game_frame, game_size, game_hot);
}

// The right and bottom edges are exclusive. The area takes effect only while game_area_valid and
// game_cursor are both set.
void mouseptr::set_game_area(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  game_area[0] = x0;
  game_area[1] = y0;
  game_area[2] = x1;
  game_area[3] = y1;
}

int mouseptr::create_areas() {
  KVO_Draw_System* sys = draw_system();
  if (!sys) return 0;
  save_area = std::make_unique<KVO_Draw_Area>("Mouse Save area", 0);
  save_area->init(sys, CELL_SIZE, CELL_SIZE, 0, 0);
  if (!save_area->get_surface()) {
    save_area.reset();
    return 0;
  }
  // Direct mode draws the shape straight onto the destination, so it needs the save area but no
  // pre-rendered cells.
  if (direct) return 1;
  for (int32_t i = 0; i < MAX_CELLS; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Mouse Cursor #%d", static_cast<int>(i));
    cells[i] = std::make_unique<KVO_Draw_Area>(name, 0);
    cells[i]->init(sys, CELL_SIZE, CELL_SIZE, 0, 0);
    if (!cells[i]->get_surface()) return 0;
  }
  return 1;
}

bool mouseptr::draw_frame_at(KVO_Draw_Area* area, const char* tag) {
  if (!area->lock(tag)) return false;
  // The hot spot goes on the pointer position; the area's clip region cuts the edges.
  shape->draw(area, x, y, frame, nullptr);
  area->unlock(tag);
  return true;
}

int mouseptr::LoadCursors(const char* name, int32_t id, int32_t reload) {
  // The same id is not loaded twice unless a reload is asked for; -1 does not count as a match.
  if (!reload && shape && id != -1 && id == shape_id) return 1;
  shape.reset();
  // A reload uses the stored id and name and ignores the arguments. The stored name already ends
  // in .slp, so adding the ending again would spoil it.
  if (!reload) {
    shape_id = id;
    shape_name = std::string(name ? name : "") + ".slp";
  }
  shape = std::make_unique<KVO_Shape>(shape_name.c_str(), shape_id);
  if (!shape->is_loaded()) {
    shape.reset();
    frame_count = 0;
    return 0;
  }
  frame_count = shape->frame_count();
  int32_t max_w = 0, max_h = 0;
  for (int32_t i = 0; i < frame_count; ++i) {
    int32_t w, h;
    shape->get_frame_size(i, w, h);
    max_w = std::max(max_w, w);
    max_h = std::max(max_h, h);
  }
  if (max_w == 0 || max_h == 0) return 0;
  cell_width = CELL_SIZE;
  cell_height = CELL_SIZE;
  // The areas are made once and reused by later loads. Making them needs target to be set already.
  if (!save_area && !create_areas()) return 0;
  refresh_frames();
  if (direct) return 1;
  // Each frame needs its own cell, so cell_count has to be set before this call, as setup does.
  if (cell_count < frame_count) return 0;
  for (int32_t i = 0; i < frame_count; ++i) {
    int32_t w, h;
    shape->get_frame_size(i, w, h);
    if (w > CELL_SIZE || h > CELL_SIZE) return 0;
  }
  int result = 1;
  for (int32_t i = 0; i < cell_count; ++i) {
    KVO_Draw_Area* cell = cells[i].get();
    if (!cell) continue;
    cell->clear(nullptr, 0);
    cell->set_transparent_color(1, 0);
    if (cell->get_surface()) cell->get_surface()->set_color_key(platform::COLOR_KEY_SRC_BLT, 0, 0);
    // Cells beyond the last frame are still cleared and keyed, so no image from an earlier shape
    // stays in them.
    if (i >= frame_count) continue;
    uint8_t* pixels = cell->lock("mouseptr::LoadCursors");
    if (!pixels) {
      result = 0;
      continue;
    }
    // Index 0 is the colour key, so pixels the shape does not cover stay transparent in blit_cell.
    for (int32_t row = 0; row < cell->height; ++row) std::fill_n(cell->rows[row], cell->width, uint8_t{0});
    // The frame's top-left corner at the cell's top-left: the hot spot at its own coordinates.
    shape->draw(cell, shape->frame_hot_spot_x(i), shape->frame_hot_spot_y(i), i, nullptr);
    cell->unlock("mouseptr::LoadCursors");
  }
  return result;
}

// A disabled pointer succeeds at once without loading anything, and ready is left alone. Otherwise
// target and cell_count must be stored before LoadCursors, which depends on both, and the system
// cursor is hidden only once the frames are there.
int mouseptr::setup(int32_t enabled_, KVO_Draw_Area* target_, const char* name, int32_t id, int32_t cells_) {
  mouse_pointer = this;
  enabled = enabled_;
  target = target_;
  if (!enabled) return 1;
  KVO_Draw_System* sys = draw_system();
  if (!sys || sys->drawing_mode == KVO_Draw_System::DRAWING_GDI) return 0;
  if (cells_ < 1 || cells_ > MAX_CELLS) return 0;
  cell_count = cells_;
  if (!LoadCursors(name, id, 0)) return 0;
  if (frame_count > cell_count) return 0;
  platform::set_cursor(platform::Cursor::none);
  target_surface = target->get_surface();
  primary_surface = sys->primary.get();
  primary_area = sys->primary_area;
  normal_frame = game_frame = 0;
  refresh_frames();
  ready = 1;
  return 1;
}

// Returns 1 when the pointer needs drawing: it moved, changed frame, or is not on a surface now.
// On 0 the rectangles are left as they were.
int mouseptr::update_position() {
  if (!enabled || !target) return 0;
  platform::Point p = platform::get_cursor_pos();
  // Client coordinates arrive as 16-bit values: above 32768 they are negative.
  if (p.x > 32768) p.x -= 65536;
  if (p.y > 32768) p.y -= 65536;
  const bool in_game = game_area_valid && game_cursor && p.x >= game_area[0] && p.x < game_area[2] &&
                       p.y >= game_area[1] && p.y < game_area[3];
  const int32_t new_frame = in_game ? game_frame : normal_frame;
  const int32_t* size = in_game ? game_size : normal_size;
  const int32_t* hot = in_game ? game_hot : normal_hot;
  if (drawn && p.x == last_x && p.y == last_y && new_frame == last_frame) return 0;
  x = p.x;
  y = p.y;
  last_x = x;
  last_y = y;
  frame = new_frame;
  // With the pointer at 100, 50 and the hot spot distances 2, 4, 30, 28, the box is left 96, top
  // 48, right 128, bottom 80.
  rect = {x - hot[1], y - hot[0], x + hot[3], y + hot[2]};
  source = {0, 0, size[0], size[1]};
  save = {0, 0, size[0], size[1]};
  const int32_t tw = target->width, th = target->height;
  visible = rect.right >= 0 && rect.bottom >= 0 && rect.left <= tw && rect.top <= th;
  if (visible) {
    // Cuts rect, source and save together so that their sizes stay equal, as the unscaled copies
    // in draw and poll require.
    clip_axis(rect.left, rect.right, source.left, source.right, save.right, tw);
    clip_axis(rect.top, rect.bottom, source.top, source.bottom, save.bottom, th);
    // Touching an edge from outside leaves nothing to save or draw.
    if (rect.empty()) visible = 0;
  }
  return 1;
}

bool mouseptr::blit_cell(platform::Display_Surface* surface) {
  KVO_Draw_Area* cell = cells[frame].get();
  if (!cell || !cell->get_surface()) return false;
  platform::Display_Clipper* clip = surface->clipper();
  // The rectangle has been clipped by hand, so the surface's clipper is taken off for the copy. It
  // goes back before the result is tested, so a failed copy does not lose it.
  if (clip) surface->set_clipper(nullptr);
  cell->get_surface()->set_color_key(platform::COLOR_KEY_SRC_BLT, 0, 0);
  const platform::Display_Result r = surface->blt_fast(
      rect.left, rect.top, cell->get_surface(), &source, platform::BLTFAST_SRC_COLOR_KEY | platform::BLTFAST_WAIT);
  if (clip) surface->set_clipper(clip);
  if (r != platform::DISPLAY_OK) {
    last_error = r;
    return false;
  }
  return true;
}

// The draw system replaces surfaces when the window or the mode changes size; the pointer
// follows, and a backdrop saved from a surface that is gone is dropped rather than written.
void mouseptr::refresh_surfaces() {
  KVO_Draw_System* sys = draw_system();
  if (!sys || suspended) return;
  target_surface = target->get_surface();
  primary_surface = sys->primary.get();
  primary_area = sys->primary_area;
  if (last_surface && last_surface != target_surface && last_surface != primary_surface) {
    last_surface = nullptr;
    drawn = 0;
  }
}

void mouseptr::invalidate(const Display_Rect& r) {
  KVO_Draw_System* sys = draw_system();
  if (!sys) return;
  const platform::Rect wr{r.left, r.top, r.right, r.bottom};
  platform::invalidate_rect(sys->window, &wr, false);
}

void mouseptr::draw(int32_t force) {
  if (!shown || !enabled || suspended) return;
  refresh_surfaces();
  if (!target_surface) return;
  const platform::Millis now = platform::time_ms();
  if (!force) {
    // While the game cursor is shown, poll draws too, and both share last_draw_time, so together
    // they redraw at most once in 34 ms unless forced.
    if (is_game_cursor_shown() && platform::time_diff(now, last_draw_time) < 34) return;
    if (!update_position()) return;
  } else {
    update_position();
  }
  last_draw_time = now;
  platform::Display_Surface* save_surface = save_area ? save_area->get_surface() : nullptr;
  if (!save_surface) return;
  // The old backdrop must go back before the new one is saved. Where the two boxes overlap, the
  // save would otherwise pick up the old pointer image and leave a trail. A backdrop belonging to
  // the primary surface is left to poll.
  if (drawn && last_surface && last_surface != primary_surface) {
    const auto r = last_surface->blt(&backdrop, save_surface, &saved, platform::BLT_WAIT);
    if (r != platform::DISPLAY_OK) {
      last_error = r;
      return;
    }
  }
  if (visible) {
    const auto r = save_surface->blt(&save, target_surface, &rect, platform::BLT_WAIT);
    if (r != platform::DISPLAY_OK) {
      last_error = r;
      return;
    }
    // Recorded before the image is drawn, so that if the drawing fails the saved pixels can still
    // be put back.
    backdrop = rect;
    saved = save;
    last_surface = target_surface;
    drawn = 1;
    if (direct) {
      if (!draw_frame_at(target, "mouseptr::draw")) return;
    } else if (!blit_cell(target_surface)) {
      return;
    }
    last_frame = frame;
  } else {
    drawn = 0;
  }
  // Outside the game cursor mode poll does not draw, so the window is asked to repaint the
  // pointer's box.
  if (!is_game_cursor_shown()) invalidate(rect);
  stepped = 1;
}

int mouseptr::poll() {
  const platform::Millis now = platform::time_ms();
  // Serviced ahead of the visibility tests, so it goes on while the pointer is hidden or
  // suspended.
  if (comm_poll && platform::time_diff(now, last_comm_poll) > 50) {
    last_comm_poll = now;
    if (mouse_pointer_comm_service) mouse_pointer_comm_service();
  }
  if (!shown || !enabled || suspended || !game_area_valid || !game_cursor) return 0;
  refresh_surfaces();
  if (!primary_surface) return 0;
  if (platform::time_diff(now, last_draw_time) <= 33) return 0;
  if (!update_position()) return 0;
  last_draw_time = now;
  platform::Display_Surface* save_surface = save_area ? save_area->get_surface() : nullptr;
  if (!save_surface) return 0;
  platform::Display_Clipper* clip = nullptr;
  // blit_cell needs no clipper, and the backdrop copies are already cut to the target. Direct
  // drawing keeps it. From here on each return goes through finish, which puts the clipper back.
  if (!direct) {
    clip = primary_surface->clipper();
    if (clip) primary_surface->set_clipper(nullptr);
  }
  auto finish = [&](int result) {
    if (clip) primary_surface->set_clipper(clip);
    return result;
  };
  if (drawn && last_surface) {
    auto r = last_surface->blt(&backdrop, save_surface, &saved, platform::BLT_WAIT);
    // After a draw into the back buffer the image may be on both surfaces, so the saved pixels are
    // written to both. From then on the pointer lives on the primary surface alone.
    if (r == platform::DISPLAY_OK && last_surface != primary_surface)
      r = primary_surface->blt(&backdrop, save_surface, &saved, platform::BLT_WAIT);
    if (r != platform::DISPLAY_OK) {
      last_error = r;
      return finish(0);
    }
  }
  if (visible) {
    const auto r = save_surface->blt(&save, primary_surface, &rect, platform::BLT_WAIT);
    if (r != platform::DISPLAY_OK) {
      last_error = r;
      return finish(0);
    }
    last_surface = primary_surface;
    backdrop = rect;
    saved = save;
    drawn = 1;
    if (direct) {
      if (!primary_area || !draw_frame_at(primary_area, "mouseptr::poll")) return finish(0);
    } else if (!blit_cell(primary_surface)) {
      return finish(0);
    }
    last_frame = frame;
  } else {
    drawn = 0;
  }
  stepped = 1;
  return finish(1);
}

// Takes the pointer out of the back buffer by restoring the saved pixels. Refreshing first drops a
// backdrop whose surface has been replaced, and a pointer last drawn on the primary surface is
// left alone.
void mouseptr::erase() {
  if (shown && enabled) refresh_surfaces();
  if (!shown || !enabled || !stepped || !drawn || !last_surface || last_surface == primary_surface) return;
  platform::Display_Surface* save_surface = save_area ? save_area->get_surface() : nullptr;
  if (!save_surface) return;
  const auto r = last_surface->blt(&backdrop, save_surface, &saved, platform::BLT_WAIT);
  if (r != platform::DISPLAY_OK) {
    last_error = r;
    return;
  }
  if (is_game_cursor_shown()) {
    // The image is still on the screen: the next poll restores the primary surface.
    last_surface = primary_surface;
  } else {
    invalidate(backdrop);
    drawn = 0;
  }
}

// Only sets the state; the image appears with the next draw or poll. A disabled pointer falls back
// on the system arrow.
void mouseptr::show() {
  if (suspended) return;
  if (!enabled) platform::set_cursor(platform::Cursor::arrow);
  shown = 1;
}

void mouseptr::hide() {
  if (suspended) return;
  if (enabled && stepped && drawn) {
    erase();
    KVO_Draw_System* sys = draw_system();
    if (sys && !backdrop.empty()) {
      // present is given inclusive edges, while the backdrop's right and bottom are exclusive:
      // 96..128 becomes 96..127.
      const platform::Display_Rect inclusive{backdrop.left, backdrop.top, backdrop.right - 1, backdrop.bottom - 1};
      sys->present(&inclusive);
    }
  }
  platform::set_cursor(platform::Cursor::none);
  shown = 0;
  drawn = 0;
  stepped = 0;
}

void mouseptr::center() {
  KVO_Draw_System* sys = draw_system();
  if (!sys) return;
  // In a window the centre is that of the client area; otherwise it is half the draw system's
  // size.
  if (sys->screen_mode == KVO_Draw_System::SCREEN_WINDOWED) {
    const platform::Rect r = platform::get_client_rect(sys->window);
    platform::set_cursor_pos(r.width() / 2, r.height() / 2);
  } else {
    platform::set_cursor_pos(sys->width / 2, sys->height / 2);
  }
}

// Gives up the borrowed surface pointers but keeps the shape and the areas. Forgetting
// last_surface also abandons the saved backdrop. A disabled pointer returns 1 without being
// suspended, and a second call returns 0.
int mouseptr::release_surfaces() {
  if (suspended) return 0;
  if (!enabled) return 1;
  if (!ready) return 0;
  target = nullptr;
  target_surface = nullptr;
  primary_surface = nullptr;
  last_surface = nullptr;
  primary_area = nullptr;
  shown = 0;
  drawn = 0;
  stepped = 0;
  suspended = 1;
  return 1;
}

// Works only after release_surfaces. The target is set first because LoadCursors reaches the draw
// system through it, and the reload fills the existing cells again. suspended is cleared last, so
// after a failure the pointer stays idle and the call can be repeated. shown remains 0, so show
// must follow before anything is drawn.
int mouseptr::acquire_surfaces(KVO_Draw_Area* area) {
  if (!suspended) return 0;
  target = area;
  KVO_Draw_System* sys = draw_system();
  if (!sys) return 0;
  target_surface = target->get_surface();
  primary_surface = sys->primary.get();
  primary_area = sys->primary_area;
  if (!LoadCursors(shape_name.c_str(), shape_id, 1)) return 0;
  suspended = 0;
  return 1;
}
