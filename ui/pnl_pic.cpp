// Picture panels: loading a shape or a bitmap, animation by the clock, drawing over a
// backdrop.
#include "ui/pnl_pic.h"

#include "media/kvo_draw_area.h"
#include "media/kvo_picture.h"
#include "media/kvo_shape.h"
#include "media/kvo_sprite.h"
#include "ui/render_area.h"

using namespace ui;

// Draws one picture in a panel, taken from a shape frame, a bitmap or a sprite, and steps the
// frame number on a timer from handle_idle. load_picture chooses the source, picture_kind tells
// draw which pointer to use, and owns_picture records whether free_owned has to release it. With
// keep_loaded off, draw loads the picture and releases it again on every pass. A shape handed over
// through set_shape is borrowed, so it is neither reloaded by draw nor freed here.
pnl_pic::pnl_pic() {
  kind = PANEL_PICTURE;
  mouse_actions = 0;
}

pnl_pic::~pnl_pic() { free_owned(); }

void pnl_pic::free_owned() {
  if (owns_picture) {
    delete bitmap;
    if (shape) shape_free(shape);
  }
  // An owned picture is already deleted here, so its pointer must go too. A borrowed shape pointer
  // survives this call, and draw relies on that to skip loading.
  if (owns_picture || picture_kind == 0) bitmap = nullptr;
  if (owns_picture) shape = nullptr;
  owns_picture = 0;
}

int pnl_pic::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, const char* name, int id,
                   int size_to, int keep) {
  picture_name = name ? name : "";
  resource_id = id;
  size_to_picture = size_to;
  keep_loaded = keep;
  if ((size_to || keep) && load_picture()) {
    if (size_to) {
      int l, t, r, b;
      // Frame bounds are inclusive: a frame from 0 to 31 gives a width of 32. If loading fails,
      // the w and h passed in are kept.
      if (picture_kind == 1 && shape && shape_frame_bounds(shape, 0, &l, &t, &r, &b)) {
        w = r - l + 1;
        h = b - t + 1;
      } else if (picture_kind == 0 && bitmap) {
        w = bitmap->width;
        h = bitmap->height;
      }
    }
    if (!keep) free_owned();
  }
  return panel::setup(area, parent_panel, px, py, w, h, 0);
}

int pnl_pic::load_picture() {
  free_owned();
  ++loads;
  if (resource_id != -1 && !picture_name.empty()) {
    std::string n = picture_name;
    // A name without an .slp ending gets .shp added, so tree becomes tree.shp. The bitmap file is
    // tried last, when no shape was found.
    if (n.find(".slp") == std::string::npos && n.find(".SLP") == std::string::npos) n += ".shp";
    shape = shape_load(n.c_str(), resource_id);
    if (!shape && resource_id != -1) shape = shape_load("", resource_id);
  }
  if (shape) {
    picture_kind = 1;
    owns_picture = 1;
    return 1;
  }
  auto* pic = new KVO_Picture((picture_name + ".bmp").c_str(), -1, 0, nullptr, 0);
  if (pic->has_pixels()) {
    bitmap = pic;
    picture_kind = 0;
    owns_picture = 1;
    return 1;
  }
  delete pic;
  return 0;
}

void pnl_pic::set_shape(KVO_Shape* s, int id) {
  free_owned();
  shape = s;
  picture_kind = 1;
  resource_id = id;
  set_redraw(1);
}

void pnl_pic::set_frame(int frame) {
  current_frame = frame;
  int l, t, r, b;
  if (size_to_picture && shape && shape_frame_bounds(shape, frame, &l, &t, &r, &b))
    set_rect(x, y, r - l + 1, b - t + 1);
  set_redraw(1);
}

void pnl_pic::animate(int first, int last, int step) {
  first_frame = first;
  last_frame = last;
  interval = step;
  current_frame = first;
  animating = 1;
  last_step_time = host::now_ms();
  set_redraw(1);
}

int pnl_pic::handle_idle() {
  const uint32_t now = host::now_ms();
  // The unsigned difference stays right when the millisecond clock wraps round to zero.
  if (animating && now - last_step_time >= uint32_t(interval)) {
    current_frame = current_frame >= last_frame ? 0 : current_frame + 1;
    set_redraw(1);
    last_step_time = now;
  }
  return panel::handle_idle();
}

void pnl_pic::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  begin_draw(0);
  if (!keep_loaded && !(shape && !owns_picture)) load_picture();
  if (background_mode == 0) {
    if (backdrop) {
      if (area_lock(render_area, "pnl_pic::draw")) {
        shape_draw(render_area, backdrop, 0, 0, 0);
        area_unlock(render_area);
      }
    } else if (parent) {
      parent->draw_rect(clip_rect);
      // Drawing the parent can leave a different clip behind, so this panel's own clip is set
      // again before the picture is drawn.
      area_set_clip(render_area, clip_rect);
    }
  } else {
    area_fill(render_area, rect, fill_colour);
  }
  const int px = x + picture_x, py = y + picture_y;
  if (area_lock(render_area, "pnl_pic::draw")) {
    if (picture_kind == 0 && bitmap) bitmap->draw(render_area, px, py, 0, 0);
    else if (picture_kind == 1 && shape) shape_draw(render_area, shape, current_frame, px, py);
    if (sprite) sprite->draw(0, current_frame, px, py, px, py, nullptr, render_area, 0, 0);
    area_unlock(render_area);
  }
  if (!keep_loaded && owns_picture) free_owned();
  end_draw();
}
