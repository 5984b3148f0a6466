// The mini-map panel: the mask's rows, the diagonal table, tile to pixel and back, the
// terrain image with its changed-tile redraw, the objects' blips and the view frame.
#include "view/diam_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_picture.h"
#include "media/kvo_color_table.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "ui/render_area.h"
#include "units/unit_ai/unit_ai_module.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

namespace {

bool under_attack(KVO_Static_Object* o) {
  // An object without an AI module counts as not under attack.
  UnitAIModule* ai = o->get_unit_ai();
  return ai && !ai->attackers.empty();
}

}  // namespace

diam_map::diam_map() = default;

diam_map::~diam_map() = default;

int diam_map::setup(KVO_Draw_Area* area, panel* par, int px, int py, int w, int h, uint8_t c,
                    KVO_Draw_Area* image_area) {
  // Stored before the panel is set up, so that ensure_image_area finds the shared image as soon as
  // a size is set.
  shared_image_ = image_area;
  return panel::setup(area, par, px, py, w, h, c);
}

void diam_map::set_redraw(int level) {
  panel::set_redraw(level);
  // Level 2 has the terrain image painted again. A lower level reuses it, and draw just renews the
  // changed tiles, the blips and the frame.
  if (level == 2) full_redraw_wanted = 1;
}

int diam_map::handle_size(int w, int h) {
  panel::handle_size(w, h);
  // The cached frame edges are in screen pixels and would be stale after a change of size; -1
  // matches no tile and forces them to be worked out again.
  frame_tile_x = frame_tile_y = -1;
  ensure_image_area();
  return 0;
}

// The corners of the panel beside the diamond do not count as inside. Until a map and a mask are
// set, no point does, since point_to_tile then fails.
bool diam_map::is_inside(int px, int py) {
  if (!panel::is_inside(px, py)) return false;
  int tx = 0, ty = 0;
  return point_to_tile(px, py, &tx, &ty, nullptr) == 1;
}

// Leaves image_ pointing at the shared area or at the owned one, or null if no area can be made;
// draw gives up on null. A shared area is taken at the size it has.
void diam_map::ensure_image_area() {
  if (shared_image_) {
    image_ = shared_image_;
    full_redraw_wanted = 1;
    return;
  }
  const int w = width, h = height;
  if (w <= 0 || h <= 0 || !render_area || !render_area->system) {
    owned_image_.reset();
    image_ = nullptr;
    return;
  }
  if (!owned_image_) owned_image_ = std::make_unique<KVO_Draw_Area>("Diamond map (restored)", 1);
  // The area is set up again when its size differs or it has no rows. A failed init drops it, so
  // image_ is not left pointing at a half-made area.
  if (owned_image_->width != w || owned_image_->height != h || !owned_image_->rows) {
    if (owned_image_->init(render_area->system, w, h, 0, 0) != 1 || !owned_image_->rows) {
      owned_image_.reset();
      image_ = nullptr;
      return;
    }
  }
  image_ = owned_image_.get();
  // The pixels of a new or resized area mean nothing yet, so the whole terrain has to be painted.
  full_redraw_wanted = 1;
}

// ---- the mask and the diagonal table ------------------------------------------------------

int diam_map::load_mask(const char* name, int resource_id, int) {
  // The old tables are dropped before the picture is read, so a failed load leaves no spans, and
  // drawing and hit tests then treat the mask as absent.
  spans_.clear();
  diagonals_.clear();
  first_row_ = 0;
  widest_span = 0;
  KVO_Picture picture(name, resource_id, 0, nullptr, 0);
  if (!picture.has_pixels()) return 0;
  const int32_t stride = picture.get_row_bytes();
  bool found = false;
  for (int32_t row = 0; row < picture.height; ++row) {
    // Bottom-up pictures keep their top row last.
    const int32_t stored = picture.row_order == 1 ? row : picture.height - 1 - row;
    const uint8_t* p = picture.pixels.data() + size_t(stored) * size_t(stride);
    // The first run of 255 in a row becomes its span. The row 0 0 255 255 255 0 255 gives x = 2
    // and width 3; the later pixel is ignored.
    int32_t first = -1;
    for (int32_t x = 0; x < picture.width; ++x)
      if (p[x] == 255) {
        first = x;
        break;
      }
    // An empty row adds no span, while the other methods place span i on row first_row_ + i. The
    // filled rows of a mask therefore have to follow one another without a gap.
    if (first < 0) continue;
    int32_t run = 0;
    while (first + run < picture.width && p[first + run] == 255) ++run;
    if (!found) first_row_ = int16_t(row), found = true;
    // The diagonal is a placeholder here; build_diagonals fills it in.
    spans_.push_back({0, int16_t(first), int16_t(run)});
    widest_span = std::max<int16_t>(widest_span, int16_t(run));
  }
  // With a world already set, the table is rebuilt for the new mask, so load_mask and set_world
  // may come in either order.
  if (world) set_world(world);
  return 1;
}

void diam_map::set_world(KVO_Game_World* w) {
  world = w;
  // Map stays null when the world has no map or no mask is loaded, and the conversions then refuse
  // each tile and point.
  map = nullptr;
  if (!world || !world->map || spans_.empty()) return;
  map = world->map.get();
  build_diagonals();
}

// Tiles with the same ty - tx lie on one diagonal, drawn as a horizontal row of the diamond.
// Diagonal 0 is the corner at the highest tx and ty 0. The spans, one per pixel row, sample these
// diagonals, and each sampled one gets the scale that fits its tiles into the span's width.
void diam_map::build_diagonals() {
  map_width = int16_t(map->width);
  map_height = int16_t(map->height);
  const int D = map_width + map_height - 1, R = int(spans_.size());
  diagonal_count = int16_t(D);
  diagonals_.assign(size_t(std::max(D, 0)), Diam_Map_Diagonal{});
  if (D <= 0 || R <= 0) return;
  const float e = float(D) / float(R);
  diagonals_per_row = e;
  // With more diagonals than rows, half a step centres the samples. For a 100 by 100 map and 80
  // rows, D is 199, e about 2.49 and start about 1.24, so row 0 takes diagonal 1 and row 1 takes
  // diagonal 3.
  const float start = D > R ? e / 2.0f : 0.0f;
  float sum_ppt = 0;
  int sum_width = 0;
  for (int i = 0; i < R; ++i) {
    const int d = std::min(int(start + float(i) * e), D - 1);
    Diam_Map_Span& s = spans_[size_t(i)];
    s.diagonal = int16_t(d);
    const int t = s.width;
    // The number of tiles on the diagonal: on a 4 by 4 map, diagonal 1 has 2 tiles, diagonal 3 has
    // 4 and diagonal 5 has 2 again.
    const int v = d < map_width ? std::min(d + 1, int(map_height)) : map_width + map_height - 1 - d;
    Diam_Map_Diagonal& r = diagonals_[size_t(d)];
    // Neither division here can be by zero: a span is at least one pixel wide, and d is at most D
    // - 1, which leaves at least one tile. Ten pixels for 4 tiles give 2.5 pixels per tile and 0.4
    // tiles per pixel.
    const float ppt = float(t) / float(v);
    r.row = int16_t(i);
    r.assigned = 1;
    r.tiles = int16_t(v);
    r.tiles_per_pixel = float(v) / float(t);
    // Where tiles share a pixel, the offset picks a tile from the middle of the group. With 8
    // tiles on 2 pixels it is 2, so the pixels stand for tiles 2 and 6, not 0 and 4.
    r.start_offset = ppt >= 1.0f ? 0.0f : r.tiles_per_pixel / 2.0f;
    r.pixel_width = int16_t((t + v - 1) / v);
    r.pixels_per_tile = ppt;
    r.tiles_truncated = int16_t(float(t) / ppt);
    r.draw_pixels_per_tile = ppt;
    // The tile at the left end of the row, where x or y is 0. On a 4 by 4 map, diagonal 1 starts
    // at (2, 0) and diagonal 5 at (0, 2).
    if (d < map_width) r.first_x = int16_t(map_width - d - 1), r.first_y = 0;
    else r.first_x = 0, r.first_y = int16_t(d - map_width + 1);
    sum_ppt += ppt;
    sum_width += r.pixel_width;
  }
  average_pixels_per_tile = sum_ppt / float(R);
  rows_per_diagonal = float(R) / float(D);
  // How many pixel rows a tile is painted high: with e = 0.5 each diagonal spans two rows, and
  // with more diagonals than rows it is 1.
  rows_per_tile = int16_t(std::max(1.0f, std::ceil(1.0f / e)));
  average_pixel_width = int16_t(std::max(1, sum_width / R));
  // A diagonal no row samples is drawn on the row of the sampled one before it (the first
  // ones, before any sample, on the first sampled row).
  int last = -1;
  // In the 199-diagonal example, diagonal 2 takes over the record of diagonal 1. The copy includes
  // the assigned flag, so tile_point accepts it afterwards.
  for (int d = 0; d < D; ++d) {
    if (diagonals_[size_t(d)].assigned) last = d;
    else if (last >= 0) diagonals_[size_t(d)] = diagonals_[size_t(last)];
  }
  // Handles the diagonals before the first sample, such as diagonal 0 in that example; the loop
  // stops at the first one already assigned.
  for (int d = 0; d < D && !diagonals_[size_t(d)].assigned; ++d)
    for (int n = d + 1; n < D; ++n)
      if (diagonals_[size_t(n)].assigned) {
        diagonals_[size_t(d)] = diagonals_[size_t(n)];
        break;
      }
  // The scales have changed, so neither the cached frame nor the terrain image can be kept.
  frame_tile_x = frame_tile_y = -1;
  set_redraw(2);
}

void diam_map::set_player(KVO_Player* p) {
  player = p;
  // Another player has explored other tiles, so the terrain is painted again from the start.
  set_redraw(2);
}

// ---- tile to pixel and back ---------------------------------------------------------------

bool diam_map::tile_point(int tx, int ty, int& px, int& py) const {
  if (!map || tx < 0 || ty < 0 || tx >= map_width || ty >= map_height) return false;
  const int d = map_width - 1 - tx + ty;
  if (d < 0 || d >= int(diagonals_.size())) return false;
  const Diam_Map_Diagonal& r = diagonals_[size_t(d)];
  if (!r.assigned) return false;
  // Each diagonal starts on an edge where x or y is 0, so the smaller coordinate is the tile's
  // index along it. Tile (5, 3) has index 3, which at 2.5 pixels per tile lies 7 pixels into the
  // span.
  const int k = std::min(tx, ty);
  px = spans_[size_t(r.row)].x + int(float(k) * r.draw_pixels_per_tile) + panel_x();
  py = r.row + first_row_ + panel_y();
  return true;
}

bool diam_map::tile_to_pixel(int tx, int ty, int& px, int& py, int& pixel_width) const {
  if (!tile_point(tx, ty, px, py)) return false;
  const Diam_Map_Diagonal& r = diagonals_[size_t(map_width - 1 - tx + ty)];
  const float p = r.draw_pixels_per_tile;
  if (p >= 1.0f) {
    // Rounded up so that neighbouring tiles overlap and leave no gaps: at 2.5 pixels per tile each
    // is painted 3 wide.
    pixel_width = int(std::ceil(p));
    return true;
  }
  // Several tiles share a pixel: only the first that falls into it is drawn.
  const float kp = float(std::min(tx, ty)) * p;
  pixel_width = 1;
  // At 0.25 pixels per tile, index 0 gives a fraction of 0 and is drawn, 1 to 3 give 0.25 to 0.75
  // and are not, and index 4 starts the next pixel. False thus also means that another tile stands
  // for this pixel.
  return kp - std::floor(kp) < p;
}

// Goes from the pixel row to its span, then to the diagonal that span samples, then along it. On 0
// the outputs are untouched, and each of them may be null.
int diam_map::point_to_tile(int px, int py, int* tx, int* ty, KVO_Tile** tile) {
  if (!map || spans_.empty() || diagonals_.empty()) return 0;
  const int row = py - panel_y() - first_row_;
  if (row < 0 || row >= int(spans_.size())) return 0;
  const Diam_Map_Span& s = spans_[size_t(row)];
  const int dx = px - panel_x() - s.x;
  if (dx < 0 || dx >= s.width) return 0;
  const Diam_Map_Diagonal& r = diagonals_[size_t(s.diagonal)];
  // With 0.4 tiles per pixel, the pixel 8 to the right of the span's start gives 3.2 and so index
  // 3. The minimum keeps rounding from running past the diagonal's last tile.
  const int index = std::min(int(float(dx) * r.tiles_per_pixel + r.start_offset), r.tiles - 1);
  const int x = r.first_x + index, y = r.first_y + index;
  if (x < 0 || y < 0 || x >= map_width || y >= map_height) return 0;
  if (tx) *tx = x;
  if (ty) *ty = y;
  if (tile) *tile = map->get_tile(x, y);
  return 1;
}

// ---- drawing ------------------------------------------------------------------------------

int diam_map::tile_visibility(int tx, int ty) const {
  // The answer is 15 for in sight, 128 for explored but not in sight and 0 for unknown. The map is
  // used unchecked, so callers must have one.
  const bool fog = map->fog != 0;
  if (!player || !map->visibility) return 15;
  if (map->all_visible && !fog) return 15;
  const uint32_t set = map->visibility->get_word(tx, ty);
  int v = (set & player->visible_mask) ? 15 : (set & player->explored_mask) ? 128 : 0;
  // A fully visible map with fog turns unknown into explored. Without fog, the next line makes
  // explored count as in sight.
  if (map->all_visible && v == 0) v = 128;
  if (!fog && v == 128) v = 15;
  return v;
}

bool diam_map::tile_explored(int tx, int ty) const {
  if (map->all_visible || !player || !map->visibility) return true;
  // Fog plays no part here, so terrain once explored stays on the map when nobody watches it.
  return (map->visibility->get_word(tx, ty) & player->explored_mask) != 0;
}

uint8_t diam_map::terrain_colour(const KVO_Tile& tile) const {
  if (tile.terrain >= map->terrains.size()) return 0;
  const auto& t = map->terrains[tile.terrain];
  if (tile.shape_type == 0) return t.flat_colour;
  if (tile.shape_type <= 16) return t.other_slope_colour;
  return 0;
}

// Looks at the tile and its eight neighbours, so such an object colours a patch of up to 3 by 3
// tiles and shows even on a small scale. The result 0 means no colour was found.
uint8_t diam_map::terrain_object_colour(int tx, int ty) const {
  uint8_t found = 0;
  for (int y = std::max(0, ty - 1); y <= std::min<int>(map_height - 1, ty + 1); ++y)
    for (int x = std::max(0, tx - 1); x <= std::min<int>(map_width - 1, tx + 1); ++x) {
      const KVO_Tile* t = map->get_tile(x, y);
      if (!t || !t->object_count || !t->objects[0]) continue;
      // Only the first object of a tile is looked at; the last tile found wins.
      const KVO_Static_Object* o = t->objects[0];
      if (o->master && o->master->minimap_mode == 4) found = o->master->minimap_colour;
    }
  return found;
}

// With frame_flag set the tile goes straight to the screen, which must be locked; otherwise it
// goes into the terrain image. Unexplored tiles are skipped in both cases. A colour of 0 asks for
// the terrain's own colour, which an object's colour replaces.
void diam_map::draw_tile(int tx, int ty, int frame_flag, uint8_t colour) {
  const int d = map_width - 1 - tx + ty;
  if (d < 0 || d >= int(diagonals_.size()) || !diagonals_[size_t(d)].assigned) return;
  if (!tile_explored(tx, ty)) return;
  int px = 0, py = 0, pw = 1;
  if (!tile_to_pixel(tx, ty, px, py, pw)) return;
  if (frame_flag) {
    for (int r = 0; r < rows_per_tile; ++r)
      for (int c = 0; c < pw; ++c) screen_pixel(px + c, py + r, frame_colour);
    return;
  }
  uint8_t c = colour;
  if (!c) {
    const KVO_Tile* tile = map->get_tile(tx, ty);
    c = tile ? terrain_colour(*tile) : 0;
    if (const uint8_t o = terrain_object_colour(tx, ty)) c = o;
  }
  if (!image_ || !image_->rows) return;
  // The pixel came with the panel's position added; the image starts at the panel's corner, so
  // that is taken off again.
  const int ix = px - panel_x(), iy = py - panel_y();
  for (int r = 0; r < rows_per_tile; ++r)
    for (int k = 0; k < pw; ++k) image_->put_pixel(ix + k, iy + r, c);
}

void diam_map::screen_pixel(int px, int py, uint8_t c) {
  if (!render_area || !render_area->rows) return;
  // The clip rectangle includes its right and bottom edges, while the area's width and height in
  // the next test do not count as pixels.
  if (px < clip_rect.left || px > clip_rect.right || py < clip_rect.top || py > clip_rect.bottom) return;
  if (px < 0 || py < 0 || px >= render_area->width || py >= render_area->height) return;
  render_area->rows[py][px] = c;
}

void diam_map::clear_image() {
  if (!image_ || !image_->rows) return;
  // Fills just the spans, cut to the image, so the parent's picture beside the diamond survives.
  for (size_t i = 0; i < spans_.size(); ++i) {
    const int y = first_row_ + int(i);
    if (y < 0 || y >= image_->height) continue;
    const int x0 = std::max(0, int(spans_[i].x)), x1 = std::min(image_->width, spans_[i].x + spans_[i].width);
    if (x1 > x0) std::memset(image_->rows[y] + x0, colour, size_t(x1 - x0));
  }
}

void diam_map::copy_image_to_screen() {
  if (!image_ || !image_->rows || !render_area || !render_area->rows) return;
  for (int y = std::max(0, clip_rect.top); y <= clip_rect.bottom && y < render_area->height; ++y) {
    const int iy = y - panel_y();
    if (iy < 0 || iy >= image_->height) continue;
    const int x0 = std::max(0, clip_rect.left), x1 = std::min(clip_rect.right, render_area->width - 1);
    const int ix0 = x0 - panel_x();
    // Cut to what is left of the image row, so an image narrower than the clip rectangle is not
    // read past its end.
    const int n = std::min(x1 - x0 + 1, image_->width - ix0);
    if (n > 0 && ix0 >= 0) std::memcpy(render_area->rows[y] + x0, image_->rows[iy] + ix0, size_t(n));
  }
}

void diam_map::draw() {
  // The image follows the panel's size, however the size was set.
  if (!shared_image_ && (!image_ || image_->width != width || image_->height != height)) ensure_image_area();
  if (!render_area || !image_ || !active || !clip_non_empty) {
    // Nothing can be shown, so the request is dropped. full_redraw_wanted is left alone and still
    // takes effect at the next draw that gets further.
    redraw_level = 0;
    return;
  }
  if (world && player && map && !spans_.empty() && !diagonals_.empty()) {
    begin_draw(0);
    if (full_redraw_wanted) {
      // The parent's picture under the panel stays outside the diamond.
      if (parent) {
        // The parent paints its picture on the screen, the loop copies it into the image and
        // clear_image then blanks the diamond. The tiles must come after these steps or they would
        // be painted over.
        parent->draw_rect(clip_rect);
        if (ui::area_lock(render_area, "diam_map::draw")) {
          for (int y = clip_rect.top; y <= clip_rect.bottom; ++y)
            for (int x = clip_rect.left; x <= clip_rect.right; ++x)
              if (x >= 0 && y >= 0 && x < render_area->width && y < render_area->height)
                image_->put_pixel(x - panel_x(), y - panel_y(), render_area->rows[y][x]);
          ui::area_unlock(render_area);
        }
        clear_image();
      } else if (image_->rows) {
        for (int y = 0; y < image_->height; ++y) std::memset(image_->rows[y], colour, size_t(image_->width));
      }
      if (image_->lock("diam_map::draw_all_tiles")) {
        for (int y = 0; y < map_height; ++y)
          for (int x = 0; x < map_width; ++x) draw_tile(x, y, 0, 0);
        image_->unlock("diam_map::draw_all_tiles");
      }
      full_redraw_wanted = 0;
    } else if (player->changed_tiles && image_->lock("diam_map::draw_explored_tiles")) {
      // Without a full redraw, just the tiles on the player's changed list are painted again; the
      // rest of the image still holds.
      const KVO_Tile_List::Tile* items = nullptr;
      int32_t count = 0;
      player->changed_tiles->get_items(items, count);
      for (int32_t i = 0; i < count; ++i) draw_tile(items[i].x, items[i].y, 0, 0);
      image_->unlock("diam_map::draw_explored_tiles");
    }
    if (ui::area_lock(render_area, "diam_map::draw")) {
      // The copy comes first and wipes the last frame's marks. The selected area, blips and view
      // frame are drawn on the screen alone, so they leave no trace in the image.
      copy_image_to_screen();
      if (view_game_state().interface_mode != 21) draw_selected_area();
      draw_objects();
      draw_view_frame();
      ui::area_unlock(render_area);
    }
    end_draw();
    // After a full redraw the list is out of date too, so both ways end by emptying it.
    if (player->changed_tiles) player->changed_tiles->clear();
    return;
  }
  // Without a world, player or map the diamond is shown blank; without a mask the parent's
  // picture, or else a plain fill, covers the panel.
  begin_draw(0);
  if (!spans_.empty() && image_->rows) {
    clear_image();
    if (ui::area_lock(render_area, "diam_map::draw")) {
      copy_image_to_screen();
      ui::area_unlock(render_area);
    }
  } else if (parent) {
    parent->draw_rect(clip_rect);
  } else {
    ui::area_fill(render_area, clip_rect, colour);
  }
  end_draw();
}

void diam_map::draw_selected_area() {
  int c0, r0, c1, r1;
  if (!main_view || !main_view->get_marked_area(c0, r0, c1, r1, 1)) return;
  // Both ends of the marked area are included.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) draw_tile(c, r, 1, 0);
}

void diam_map::draw_objects() {
  if (!world) return;
  auto draw_list = [&](KVO_Object_List* list, auto&& each) {
    if (!list) return;
    for (KVO_Static_Object* o : list->listed())
      if (o) each(o);
  };
  // Later phases draw over earlier ones: nature's objects first, then the players' objects, then
  // the selection, then the player's own objects under attack.
  draw_phase = 1;
  if (KVO_Player* gaia = world->get_player(0))
    draw_list(gaia->objects.get(), [&](KVO_Static_Object* o) { draw_object(o, 255, 255); });
  draw_phase = 2;
  std::vector<KVO_Static_Object*> attacked;
  for (int n = 1; n < int(world->players.size()); ++n) {
    KVO_Player* p = world->get_player(n);
    if (!p) continue;
    const uint8_t c = p->display_color ? uint8_t(p->display_color->colors[4]) : 255;
    draw_list(p->doppleganger_objects.get(), [&](KVO_Static_Object* o) { draw_object(o, c, c); });
    draw_list(p->objects.get(), [&](KVO_Static_Object* o) {
      // Selected objects are left to the selection phase, which draws them in 255. This test comes
      // first, so a selected object under attack is not put on the attacked list.
      if (o->selected & 1) return;
      if (p == player && under_attack(o)) attacked.push_back(o);
      else draw_object(o, c, c);
    });
  }
  draw_phase = 3;
  if (player)
    for (int i = 0; i < player->selection_count; ++i)
      if (KVO_Static_Object* o = player->selection[size_t(i)]) draw_object(o, 255, 255);
  draw_phase = 4;
  const uint8_t own = player && player->display_color ? uint8_t(player->display_color->colors[4]) : 255;
  for (KVO_Static_Object* o : attacked) draw_object(o, own, own);
}

void diam_map::draw_object(KVO_Static_Object* o, uint8_t c1, uint8_t c2) {
  if (!o->tile || !o->master) return;
  const int tx = int(o->x), ty = int(o->y);
  if (tx < 0 || ty < 0 || tx >= map_width || ty >= map_height) return;
  const int v = tile_visibility(tx, ty);
  if (v == 0) return;
  // On explored tiles out of sight, an object shows if its master has the flag set.
  if (v == 128 && !o->master->visible_list_flag) return;
  int kind = 0;
  uint8_t c = c1;
  if (o->type_code == 25) {
    auto* ghost = dynamic_cast<KVO_Doppleganger_Object*>(o);
    if (!ghost || v == 15 || !player) return;
    if (ghost->seen_bits & (1u << player->player_number)) return;
    kind = ghost->minimap_mode;
    c = ghost->minimap_colour;
    if (!c && ghost->source_owner && ghost->source_owner->display_color)
      c = uint8_t(ghost->source_owner->display_color->colors[4]);
  } else {
    switch (o->master->minimap_mode) {
      case 1: kind = 1, c = c2; break;
      case 2: kind = 2, c = c1; break;
      case 3: kind = 2, c = o->master->minimap_colour; break;
      // Mode 4 gets no blip here; its colour is worked into the terrain by terrain_object_colour.
      default: return;
    }
  }
  draw_blip(tx, ty, c, kind, o);
}

void diam_map::draw_blip(int tx, int ty, uint8_t c, int kind, KVO_Static_Object*) {
  int px = 0, py = 0;
  // Uses tile_point and not tile_to_pixel, so a blip is not lost when its tile shares a pixel with
  // others.
  if (!tile_point(tx, ty, px, py)) return;
  auto fill = [&](int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) screen_pixel(x, y, colour);
  };
  auto outline = [&](int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int x = x0; x <= x1; ++x) screen_pixel(x, y0, colour), screen_pixel(x, y1, colour);
    for (int y = y0; y <= y1; ++y) screen_pixel(x0, y, colour), screen_pixel(x1, y, colour);
  };
  switch (kind) {
    case 1: fill(px - 1, py - 1, px + 1, py + 1, c); break;
    case 2:
      fill(px, py - 1, px, py + 1, c);
      fill(px - 1, py, px + 1, py, c);
      break;
    case 3:
      fill(px - 3, py, px + 3, py + 1, c);
      fill(px - 2, py - 1, px + 2, py + 2, c);
      break;
    case 4:
      // The black outline goes first: the 255 outline covers most of it and leaves a shadow on the
      // right and below.
      outline(px - 1, py - 1, px + 3, py + 3, 0);
      fill(px - 1, py - 1, px + 1, py + 1, c);
      outline(px - 2, py - 2, px + 2, py + 2, 255);
      break;
    default: break;
  }
}

void diam_map::draw_view_frame() {
  if (!player || !main_view) return;
  const int tx = int(player->view_x), ty = int(player->view_y);
  // The edges are worked out again just when the view has moved to another tile. If that tile has
  // no pixel, nothing is drawn and the old cache stays.
  if (tx != frame_tile_x || ty != frame_tile_y) {
    int px = 0, py = 0;
    if (!tile_point(tx, ty, px, py)) return;
    int c = 0, r = 0;
    main_view->get_visible_tile_counts(c, r);
    // With 20 columns at 1.5 pixels per tile and px = 100, the frame runs from 85 to 118, the two
    // extra columns widening it on the right. With 20 rows at 0.4 and py = 100, it runs from 92 to
    // 109.
    frame_left = int(float(px) - float(c / 2) * average_pixels_per_tile);
    frame_right = int(float(px) + float(c / 2 + 2) * average_pixels_per_tile);
    frame_top = int(float(py) - float(r) * rows_per_diagonal);
    frame_bottom = int(float(py) + float(r + 4) * rows_per_diagonal);
    frame_tile_x = int16_t(tx), frame_tile_y = int16_t(ty);
  }
  // Clipped to the panel, not to the diamond: near a corner of the map most of the frame lies
  // beside the diamond, and cut to it the frame shrank to a single line. The panel's picture
  // is copied whole every frame, so what is drawn beside the diamond goes with the next one.
  // The one-pixel shadow needs a pixel of room on the right and below.
  if (spans_.empty()) return;
  // In a panel 100 pixels high at position 0, the last frame row is 98 and its shadow falls on 99.
  const int top_row = panel_y(), bottom_row = panel_y() + get_height() - 2;
  for (int y = std::max(frame_top, top_row); y <= std::min(frame_bottom, bottom_row); ++y) {
    const int s0 = panel_x(), s1 = panel_x() + get_width() - 2;
    auto dot = [&](int x) {
      if (x < s0 || x > s1) return;
      // The shadow is drawn before its dot, and the rows run downwards, so the right side's dots
      // cover the shadow that the top edge casts on them.
      screen_pixel(x + 1, y + 1, 0);
      screen_pixel(x, y, frame_colour);
    };
    // An edge cut off by the panel is not moved inwards; the frame is simply open on that side.
    if (y == frame_top || y == frame_bottom) {
      for (int x = std::max(frame_left, s0); x <= std::min(frame_right, s1); ++x) dot(x);
    } else {
      dot(frame_left);
      dot(frame_right);
    }
  }
}

// ---- the view drag ------------------------------------------------------------------------

int diam_map::start_view_drag(int px, int py) {
  int tx = 0, ty = 0;
  // A press beside the diamond is refused before the mouse is captured, so no drag starts.
  if (!point_to_tile(px, py, &tx, &ty, nullptr)) return 0;
  capture_mouse();
  view_dragging = 1;
  // Half a tile is added so that the view centres on the middle of the tile.
  if (player) player->set_view_position(float(tx) + 0.5f, float(ty) + 0.5f, 0);
  set_redraw(1);
  if (main_view) main_view->set_redraw(1);
  last_press_x = px, last_press_y = py;
  return 1;
}

int diam_map::drag_view(int px, int py) {
  if (!view_dragging) return 0;
  if (view_game_state().paused) {
    // A pause during the drag ends it and lets go of the mouse; the event still counts as handled.
    end_view_drag();
    return 1;
  }
  int tx = 0, ty = 0;
  // Outside the diamond the view stays where it was, but the drag goes on and picks up again when
  // the pointer returns.
  if (!point_to_tile(px, py, &tx, &ty, nullptr)) return 1;
  if (player) player->set_view_position(float(tx) + 0.5f, float(ty) + 0.5f, 0);
  set_redraw(1);
  if (main_view) main_view->set_redraw(1);
  last_press_x = px, last_press_y = py;
  return 1;
}

void diam_map::end_view_drag() {
  // The flag is not tested, so a call without a running drag still releases the mouse.
  view_dragging = 0;
  release_mouse();
}
