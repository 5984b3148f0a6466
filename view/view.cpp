// The map view's set-up, origin, frame and scrolling, flashes and the marked area.
#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/basegame.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "media/kvo_sprite_world.h"
#include "media/mouseptr.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

// Copies of the origin of the view that last computed one. Both update_origin and scroll_reuse
// write them, and any new code that moves the origin must do the same.
int32_t view_origin_x = 0, view_origin_y = 0;
// The frame counter counts only frames that drew a map; the tile count starts again from zero at
// each draw.
uint32_t view_frame_counter = 0, view_drawn_tiles = 0;
std::array<View_Pick_Entry, VIEW_PICK_TABLE_SIZE> view_pick_table{};

// One state shared by all views, built at the first call. The reference lets callers change it in
// place.
View_Game_State& view_game_state() {
  static View_Game_State s;
  return s;
}

// ---- the terrain buffer ----------------------------------------------------------------------

void View_Terrain_Buffer::resize(int32_t width, int32_t height) {
  // A negative size becomes zero, which gives an empty buffer with no rows.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // One spare row: the row that straddles the end of the ring keeps its tail there.
  pixels_.assign(size_t(width_) * size_t(height_ + 1), 0);
  ox_ = oy_ = 0;
  build_rows();
}

// Every row pointer depends on the origin, so this must follow each change of it. In a 40 x 24
// buffer with origin 5, 23, row 0 starts at byte 925 and runs to 964, past the ring's 960 bytes
// into the spare row, and row 1 starts at byte 5.
void View_Terrain_Buffer::build_rows() {
  rows_.assign(size_t(height_), nullptr);
  for (int32_t r = 0; r < height_; ++r)
    rows_[size_t(r)] = pixels_.data() + size_t((oy_ + r) % height_) * size_t(width_) + size_t(ox_);
}

// Leaves the pixels where they are, so what they show no longer fits the screen; draw calls it
// only when the whole terrain is about to be drawn again.
void View_Terrain_Buffer::reset_origin() {
  ox_ = oy_ = 0;
  build_rows();
}

void View_Terrain_Buffer::move_origin(int32_t dx, int32_t dy) {
  if (width_ <= 0 || height_ <= 0) return;
  // The ring is the first width x height bytes; circular positions below the column origin
  // live in the spare row instead (the straddling row reads on past the end). Moving the
  // column origin moves the bytes between the old and the new one across that seam.
  const int64_t n = int64_t(width_) * height_;
  // The origin is handled as one position in the ring. At 40 x 24, moving from 0, 0 by -8, 0 gives
  // -8, which wraps to 952: column 32 of row 23.
  int64_t base = int64_t(oy_) * width_ + ox_;
  // The remainder of a negative number is negative in C++, hence the added n and the second
  // remainder.
  base = ((base + dx + int64_t(dy) * width_) % n + n) % n;
  const int32_t nx = int32_t(base % width_), ny = int32_t(base / width_);
  uint8_t* p = pixels_.data();
  // A growing column origin sends the bytes it passes to the spare row; a shrinking one brings
  // them back to the start of the ring. Without this the straddling row would show stale pixels.
  if (nx > ox_) std::memmove(p + n + ox_, p + ox_, size_t(nx - ox_));
  else if (nx < ox_) std::memmove(p + nx, p + n + nx, size_t(ox_ - nx));
  ox_ = nx;
  oy_ = ny;
  build_rows();
}

// Corners are inclusive and are cut to the buffer; a rectangle wholly outside it clears nothing.
void View_Terrain_Buffer::clear(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  for (int32_t r = y0; r <= y1 && x0 <= x1; ++r) std::memset(rows_[size_t(r)] + x0, 0, size_t(x1 - x0 + 1));
}

// ---- construction and set-up -----------------------------------------------------------------

view::view() {
  // The number of slots is fixed here: flash_object looks for a free one and never adds more.
  flashes.resize(8);
  // A sprite's clickable box becomes the box of the record its next shape makes.
  auto& services = kvo_sprite_services();
  // The services are shared, so a hook already set is kept. This one captures nothing of the view
  // and stays valid after the view is gone.
  if (!services.set_draw_list_box)
    services.set_draw_list_box = [](const int16_t* box) { draw_list_globals().pending_box = box; };
  draw_list_globals().unseen_objects = draw_list_globals().unseen_terrain = 0;
}

// The map is reached through a plain pointer, so it must outlive the view, or set_map must have
// been given another world or null before it goes.
view::~view() {
  if (map && map->picture_cache) map->free_tile_picture_cache();
  free_terrain_tables();
}

// table_folder must be set before this call, as both loaders read from it. The result is 1 whether
// or not they succeed.
int view::setup_view(KVO_Draw_Area* area, panel* parent, int x, int y, int w, int h, uint8_t colour, int census_flag,
                     const char*) {
  panel::setup(area, parent, x, y, w, h, colour);
  census = census_flag;
  load_edge_tables();
  load_terrain_tables();
  return 1;
}

bool view::load_edge_tables() { return tables.load_edge_tables(table_folder); }

bool view::load_terrain_tables() {
  if (!tables.load_terrain_tables(table_folder)) return false;
  // The colour tables become the sources of the display's remap tables.
  for (int j = 0; j < VIEW_REMAP_ROWS; ++j) palette_remap_sources[j] = tables.color_table(j);
  // The sources and this flag are in place before the palette is set below. The entries handed
  // over are the system's own present ones, so no colour changes.
  palette_remap_enabled = true;
  if (render_area && render_area->system)
    render_area->system->set_palette_entries(0, 256, render_area->system->palette.data());
  return true;
}

// Only sources that still point at this view's tables are cleared, so those set by another view
// stay. This comes before the tables are freed, or the display would keep pointers to freed
// memory.
void view::free_terrain_tables() {
  for (int j = 0; j < VIEW_REMAP_ROWS; ++j)
    if (palette_remap_sources[j] == tables.color_table(j)) palette_remap_sources[j] = nullptr;
  if (tables.derived_built) palette_remap_enabled = false;
  tables.free_terrain_tables();
}

// The caller owns the returned shape. A slope out of range, or one whose template is not loaded,
// gives null.
KVO_Shape* view::make_picture(int32_t shape) {
  if (shape < 0 || shape >= VIEW_SLOPE_TYPES || !tables.templates[size_t(shape)]) return nullptr;
  return view_make_template_frame(*tables.templates[size_t(shape)]).release();
}

// The old map's cache is freed first, while map still points to it, so the old world must still
// exist at this call.
void view::set_map(KVO_Game_World* w) {
  if (map && map->picture_cache) map->free_tile_picture_cache();
  world = w;
  map = w ? w->map.get() : nullptr;
  if (map) {
    map->update_screen_positions();
    map->setup_tile_picture_cache(this);
    tile_width = map->tile_width;
    tile_height = map->tile_height;
    half_width = map->tile_half_width;
    half_height = map->tile_half_height;
    elevation_step = map->elevation_step;
    map->reset_view_state();
  } else {
    tile_width = tile_height = half_width = half_height = elevation_step = 0;
  }
  update_tile_metrics();
  // A position no player has, so that the next update_origin computes everything even if the
  // player has not moved.
  last_view_x = last_view_y = -9999.0f;
  set_redraw(2);
}

void view::set_player(KVO_Player* p) {
  player = p;
  last_view_x = last_view_y = -9999.0f;
  set_redraw(2);
}

// Counts whole tiles only: 800 pixels over tiles of 96 give 8 columns. update_origin adds the
// margin for tiles that show in part. Without a map the sizes are zero and so are the counts.
void view::update_tile_metrics() {
  visible_columns = tile_width > 0 ? int16_t(get_width() / tile_width) : 0;
  visible_rows = tile_height > 0 ? int16_t(get_height() / tile_height) : 0;
}

// The panel takes the rectangle first, because the metrics and buffers below ask it for the new
// width and height.
void view::set_rect(int x, int y, int w, int h) {
  panel::set_rect(x, y, w, h);
  update_tile_metrics();
  create_terrain_buffer();
  last_view_x = last_view_y = -9999.0f;
  // Span lists are made at least one pixel each way, so they exist even for an empty rectangle,
  // for which create_terrain_buffer makes nothing.
  const int sw = std::max(w, 1), sh = std::max(h, 1);
  visible_spans = std::make_unique<KVO_Span_List>(sw, sh);
  fogged_spans = std::make_unique<KVO_Span_List>(sw, sh);
  dirty_spans = std::make_unique<KVO_Span_List>(sw, sh);
  kept_visible_ = std::make_unique<KVO_Span_List>(sw, sh);
  kept_fogged_ = std::make_unique<KVO_Span_List>(sw, sh);
  // The pointer takes its map frame inside the map's rectangle.
  if (mouse_pointer && w > 0 && h > 0) {
    mouse_pointer->set_game_area(x, y, x + w, y + h);
    mouse_pointer->set_game_area_valid(1);
  }
  set_redraw(2);
}

void view::create_terrain_buffer() {
  const int w = get_width(), h = get_height();
  if (w <= 0 || h <= 0) return;
  terrain_buffer.resize(w, h);
  bare_terrain.resize(w, h);
  // The lines from -200 to h + 249 are exactly h + 450 of them, which leaves room for records that
  // start above or below the view. Both lists have the same measures because they change places
  // from frame to frame.
  previous_list = std::make_unique<KVO_Draw_List>(2 * (h + 450), h + 450, KVO_Draw_List::RECORD_SIZE, -200, h + 249,
                                                  KVO_Draw_List::MAX_LAYER);
  current_list = std::make_unique<KVO_Draw_List>(2 * (h + 450), h + 450, KVO_Draw_List::RECORD_SIZE, -200, h + 249,
                                                 KVO_Draw_List::MAX_LAYER);
  previous_list->set_clip(0, 0, w - 1, h - 1);
  current_list->set_clip(0, 0, w - 1, h - 1);
}

// Level 2 gives up the kept terrain and the next frame draws all of it; a lower level keeps it and
// draws only what changed.
void view::set_redraw(int level) {
  panel::set_redraw(level);
  if (level == 2) {
    terrain_buffer_valid = 0;
    looks_ = Looks{};   // worked out again from nothing
  }
}

void view::set_focus(int flag) {
  panel::set_focus(flag);
  if (mouse_pointer) mouse_pointer->set_game_area_valid(flag ? 1 : 0);
}

// Answers from what track_hover last stored. Each result pointer may be null, and outside the view
// none is written. With no help the id and value are 0 and the string id is -1.
bool view::get_help_info(int x, int y, int* id, int* value, int* flag, int* string_id, char*, int) {
  if (!is_inside(x, y)) return false;
  const bool set = hover_help != 0;
  if (id) *id = set ? hover_object_id : 0;
  if (value) *value = set ? hover_help : 0;
  if (string_id) *string_id = set ? hover_help : -1;
  if (flag) *flag = 0;
  return true;
}

// If the full map buffer could not be made, drawing goes on in the ordinary area even in that
// mode.
KVO_Draw_Area* view::get_draw_area() { return full_map_mode && full_map_area_ ? full_map_area_ : render_area; }

uint32_t view::now() const { return platform::time_ms(); }

// ---- origin ----------------------------------------------------------------------------------

void view::update_origin() {
  const float vx = player ? player->view_x : 0.0f, vy = player ? player->view_y : 0.0f;
  // Only the view position is compared. Code that changes the map, the player or the rectangle
  // must therefore reset last_view_x and last_view_y, or the old origin stays.
  if (vx == last_view_x && vy == last_view_y) return;
  const int16_t c = int16_t(std::trunc(vx)), r = int16_t(std::trunc(vy));
  centre_column = c;
  centre_row = r;
  last_view_x = vx;
  last_view_y = vy;
  // A step of one tile along either axis moves half a tile on the screen, hence the halves. At
  // 20.5, 20.5 both are 0.25 and dx is 96 x 0.5 = 48.
  const float a = (vx - c) * 0.5f, b = (vy - r) * 0.5f;
  const ui::Rect& clip = get_clip_rect();
  int32_t csx = get_width() / 2 + clip.left - half_width;
  int32_t csy = get_height() / 2 + clip.top - half_height;
  const int32_t dx = int32_t(std::trunc(float(tile_width) * a + float(tile_width) * b));
  const int32_t dy = int32_t(std::trunc(float(tile_height) * b - float(tile_height) * a)) + half_height;
  csx -= dx;
  csy -= dy;
  centre_screen_x = int16_t(csx);
  centre_screen_y = int16_t(csy);
  // Used when there is no map or the centre lies off it, so an origin exists in that case too.
  int32_t tx = (c + r) * half_width, ty = (r - c) * half_height, elevation = 0;
  if (KVO_Tile* t = map ? map->get_tile(c, r) : nullptr) {
    tx = t->screen_x;
    ty = t->screen_y;
    elevation = t->elevation;
  }
  // The origin is what is taken from a map position to get a screen position; the centre tile
  // comes out at csx, csy.
  origin_x = tx - csx;
  origin_y = ty + elevation_step * elevation - csy;
  view_origin_x = origin_x;
  view_origin_y = origin_y;
  centre_offset_x = int16_t((c + r) * half_width - dx);
  centre_offset_y = int16_t((r - c) * half_height - dy);
  // The walk starts above and to the left of the centre, with a margin beyond the visible tiles.
  // Column plus row falls by 2g and row minus column by 2k, which is why the start pixel moves 2g
  // half widths left and 2k half heights up. The two pairs must change together.
  const int32_t g = visible_columns / 2 + 2, k = visible_rows / 2 + 1;
  walk_start_column = int16_t(c - g + k);
  walk_start_row = int16_t(r - g - k);
  walk_start_x = int16_t(csx - 2 * half_width * g);
  walk_start_y = int16_t(csy - 2 * half_height * k);
}

// Returns 0 and leaves x and y alone when there is no such tile. With surface set, sloped shapes
// go down half an elevation step, and shapes 3, 5, 6 and 11 then go up a whole one, half a step up
// in all.
int view::tile_to_screen(int column, int row, int& x, int& y, int surface) const {
  KVO_Tile* t = map ? map->get_tile(column, row) : nullptr;
  if (!t) return 0;
  const int s = t->shape_type;
  x = t->screen_x - origin_x;
  y = t->screen_y + map->tile_sizes[size_t(std::min(s, 18))][2] - origin_y;
  if (surface) {
    if (s != 0) y += elevation_step / 2;
    if (s == 3 || s == 5 || s == 6 || s == 11) y -= elevation_step;
  }
  return 1;
}

void view::get_visible_tile_counts(int& columns, int& rows) const {
  columns = visible_columns;
  rows = visible_rows;
}

// ---- the frame -------------------------------------------------------------------------------

void view::draw() {
  view_drawn_tiles = 0;
  KVO_Draw_Area* area = get_draw_area();
  if (!world || !map || !area || get_width() <= 0 || get_height() <= 0 || !current_list) {
    panel::begin_draw(1);
    panel::end_draw();
    return;
  }
  // The old origin is read before update_origin replaces it; the difference is the scroll.
  const int32_t old_x = origin_x, old_y = origin_y;
  scroll_dx_ = scroll_dy_ = 0;
  dirty_rects.clear();
  scroll_strips_.clear();
  visible_spans->reset();
  fogged_spans->reset();
  dirty_spans->reset();
  update_origin();
  panel::begin_draw(0);
  target_area_ = area;
  // Any change of the origin moves the kept terrain (a change that kept the walk start
  // would otherwise leave the screen behind).
  if (terrain_buffer_valid && (origin_x != old_x || origin_y != old_y)) scroll_reuse(old_x, old_y);
  // Comes after scroll_reuse, since it needs the distance scrolled and whether the terrain is
  // still valid.
  mark_uncovered();
  const int32_t mode = view_game_state().interface_mode;
  // The area is marked before the terrain is drawn, so that the flagged tiles appear in this same
  // frame.
  if (mode == 9 || mode == 10 || mode == 19 || mode == 22) mark_area_at_cursor();
  // Checked again here because a scroll of a whole width or height has just cleared the flag.
  if (!terrain_buffer_valid) {
    terrain_buffer.reset_origin();
    bare_terrain.reset_origin();
  }
  draw_view(10, nullptr);
  terrain_buffer_valid = 1;
  target_area_ = nullptr;
  panel::end_draw();
  ++view_frame_counter;
}

void view::area_uncovered(const ui::Rect& r) {
  const ui::Rect& clip = get_clip_rect();
  // Turned from screen coordinates into the view's own, which the dirty rectangles use. Level 1
  // below keeps the terrain.
  uncovered_.push_back({r.left - clip.left, r.top - clip.top, r.right - clip.left, r.bottom - clip.top});
  panel::set_redraw(1);
}

void view::mark_uncovered() {
  if (!terrain_buffer_valid) {   // the whole view is drawn anyway
    uncovered_.clear();
    return;
  }
  const ui::Rect& clip = get_clip_rect();
  const bool scrolled = scroll_dx_ != 0 || scroll_dy_ != 0;
  // A scroll copies the pixels of panels lying over the map along with the map, so each such
  // panel's area has to be repaired.
  auto carried = [&](panel* p) {
    if (!p->active || !ui::rects_touch(p->get_clip_rect(), clip)) return;
    const ui::Rect& c = p->get_clip_rect();
    uncovered_.push_back({c.left - clip.left, c.top - clip.top, c.right - clip.left, c.bottom - clip.top});
    p->set_redraw(1);   // drawn over the map again after this frame, in this paint
  };
  if (scrolled) {
    for (panel* p = first_child(); p; p = p->next_sibling()) carried(p);
    // The parent paints its children in list order: those after the view lie above it.
    for (panel* p = next_sibling(); p; p = p->next_sibling()) carried(p);
  }
  for (const Rect& r : uncovered_) {
    dirty_rects.push_back(r);
    // Both places need drawing: where the panel stands and where its copied pixels went. With a
    // scroll of 8 to the right, columns 100 to 150 also spoil 92 to 142.
    if (scrolled) dirty_rects.push_back({r.x0 - scroll_dx_, r.y0 - scroll_dy_, r.x1 - scroll_dx_, r.y1 - scroll_dy_});
  }
  uncovered_.clear();   // kept for its room: most frames mark nothing
}

void view::scroll_reuse(int32_t old_x, int32_t old_y) {
  int32_t dx = origin_x - old_x, dy = origin_y - old_y;
  const int32_t w = get_width(), h = get_height();
  // Nothing on the screen survives such a move. The origin keeps its exact value here, as the
  // rounding below serves only the reuse of pixels.
  if (std::abs(dx) >= w || std::abs(dy) >= h) {
    terrain_buffer_valid = 0;
    return;
  }
  // Whole 8-pixel steps: the origin lags the asked position by the rest.
  origin_x -= dx % 8;
  // The remainder has the sign of the move, so both directions round toward zero: 13 moves 8 and
  // lags 5, -14 moves -8 and lags 6.
  origin_y -= dy % 8;
  dx -= dx % 8;
  dy -= dy % 8;
  view_origin_x = origin_x;
  view_origin_y = origin_y;
  // A move under 8 pixels has just been taken back whole, so the kept picture still fits.
  if (dx == 0 && dy == 0) return;
  scroll_dx_ = dx;
  scroll_dy_ = dy;
  // The part of the screen that stays visible moves by -d.
  KVO_Draw_Area* area = target_area_;
  // The block move is tried first; the bands are for views that do not fill their area's width, or
  // whose rows are not evenly spaced.
  if (area && area->rows && !move_whole_rows(area, dx, dy)) {
    start_strip_copy(area, dx, dy);
    while (continue_strip_copy(true)) {}
  }
  // Everything kept from the last frame must move by the same rounded distance as the pixels, or
  // the next comparison would look in the wrong places.
  previous_list->shift(dx, dy);
  kept_visible_->shift(dx, dy);
  kept_fogged_->shift(dx, dy);
  terrain_buffer.move_origin(dx, dy);
  bare_terrain.move_origin(dx, dy);
  // The uncovered strips are cleared and redrawn.
  if (dx != 0) {
    // At a width of 800, a move of 8 uncovers columns 792 to 799 and a move of -8 uncovers 0 to 7.
    // When both axes move, the corner is in both strips.
    const Rect r = dx > 0 ? Rect{w - dx, 0, w - 1, h - 1} : Rect{0, 0, -dx - 1, h - 1};
    terrain_buffer.clear(r.x0, r.y0, r.x1, r.y1);
    dirty_rects.push_back(r);
    scroll_strips_.push_back(r);
  }
  if (dy != 0) {
    const Rect r = dy > 0 ? Rect{0, h - dy, w - 1, h - 1} : Rect{0, 0, w - 1, -dy - 1};
    terrain_buffer.clear(r.x0, r.y0, r.x1, r.y1);
    dirty_rects.push_back(r);
    scroll_strips_.push_back(r);
  }
}

// Splits the move of an inclusive source rectangle by -dx, -dy into bands that can be copied in
// place, one after another in list order. An empty rectangle or no move gives no bands.
void plan_strips(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx, int32_t dy, std::vector<View_Strip>& out) {
  out.clear();
  if (x0 > x1 || y0 > y1 || (dx == 0 && dy == 0)) return;
  const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  // Source and destination cannot overlap, so one band does.
  if (std::abs(dx) >= w || std::abs(dy) >= h) {
    out.push_back({x0, y0, x1, y1, x0 - dx, y0 - dy, x1 - dx, y1 - dy});
    return;
  }
  // Bands needed on each axis, rounded up. An axis that does not move gets 9999 so that the other
  // is chosen.
  const int32_t across_x = dx ? (w + std::abs(dx) - 1) / std::abs(dx) : 9999;
  const int32_t across_y = dy ? (h + std::abs(dy) - 1) / std::abs(dy) : 9999;
  const bool rows = across_y <= across_x;  // bands of |dy| rows, else of |dx| columns
  // A band as thick as the move never lands on itself, only on ground already copied or given up.
  // With dx = 8 and source columns 8 to 63, 8 to 15 go to 0 to 7, then 16 to 23 go to 8 to 15.
  const int32_t thick = rows ? std::abs(dy) : std::abs(dx), count = rows ? across_y : across_x;
  // Content moving toward lower coordinates (d > 0) is copied from the low side first.
  const bool from_low = (rows ? dy : dx) > 0;
  for (int32_t i = 0; i < count; ++i) {
    View_Strip b{x0, y0, x1, y1, 0, 0, 0, 0};
    int32_t& lo = rows ? b.sy0 : b.sx0;
    int32_t& hi = rows ? b.sy1 : b.sx1;
    const int32_t first = rows ? y0 : x0, last = rows ? y1 : x1;
    // The last band is cut at the rectangle's edge when the length is not a multiple of the step.
    if (from_low) {
      lo = first + i * thick;
      hi = std::min(last, lo + thick - 1);
    } else {
      hi = last - i * thick;
      lo = std::max(first, hi - thick + 1);
    }
    b.dx0 = b.sx0 - dx, b.dy0 = b.sy0 - dy, b.dx1 = b.sx1 - dx, b.dy1 = b.sy1 - dy;
    out.push_back(b);
  }
}

bool view::move_whole_rows(KVO_Draw_Area* area, int32_t dx, int32_t dy) {
  // A view as wide as its area, on rows one pitch apart, moves as one block: the pixels that
  // wrap from one row's end to the next land in the uncovered strip, which is redrawn.
  const ui::Rect& clip = get_clip_rect();
  const int32_t w = get_width(), h = get_height();
  // The single move relies on these conditions: with a panel beside the view, wrapped pixels would
  // land in that panel. False means nothing was moved and the caller must copy in bands.
  if (clip.left != 0 || w != area->width || area->pitch < w || clip.top < 0 || clip.top + h > area->height) return false;
  for (int32_t r = 1; r < h; ++r)
    if (area->rows[clip.top + r] != area->rows[clip.top] + size_t(r) * size_t(area->pitch)) return false;
  if (!area->lock("view::draw", 1)) return false;
  const int32_t sx = std::max(dx, 0), sy = std::max(dy, 0);
  const int32_t cols = w - std::abs(dx), lines = h - std::abs(dy);
  uint8_t* src = area->rows[clip.top + sy] + sx;
  uint8_t* dst = area->rows[clip.top + sy - dy] + (sx - dx);
  // The last line counts only its kept columns, so the move does not run past the end of the area.
  // Source and destination overlap, which memmove allows.
  std::memmove(dst, src, size_t(lines - 1) * size_t(area->pitch) + size_t(cols));
  area->unlock("view::draw");
  return true;
}

// Only plans the copy and remembers the area and the clip corner; continue_strip_copy moves the
// pixels.
void view::start_strip_copy(KVO_Draw_Area* area, int32_t dx, int32_t dy) {
  const ui::Rect& clip = get_clip_rect();
  const int32_t w = get_width(), h = get_height();
  plan_strips(std::max(dx, 0), std::max(dy, 0), w - 1 + std::min(dx, 0), h - 1 + std::min(dy, 0), dx, dy, strips);
  next_strip = 0;
  strip_clip_x = clip.left, strip_clip_y = clip.top;
  strip_area_ = area;
  strip_copy_pending = !strips.empty() && area;
}

// Copies one band, or all that are left when forced, and returns whether more remain.
bool view::continue_strip_copy(bool forced) {
  // Our draw areas copy at once: there is no blitter to wait for.
  do {
    if (!strip_copy_pending) return false;
    if (strip_area_->lock("view::draw", 1)) {
      const View_Strip& b = strips[next_strip];
      const size_t cols = size_t(b.sx1 - b.sx0 + 1);
      for (int32_t r = 0; r <= b.sy1 - b.sy0; ++r)
        std::memmove(strip_area_->rows[strip_clip_y + b.dy0 + r] + strip_clip_x + b.dx0,
                     strip_area_->rows[strip_clip_y + b.sy0 + r] + strip_clip_x + b.sx0, cols);
      strip_area_->unlock("view::draw");
    }
    // Counts on whether or not the lock was given, so a forced call always ends.
    if (++next_strip >= strips.size()) strip_copy_pending = false;
  } while (forced && strip_copy_pending);
  return strip_copy_pending;
}

// The former target is put back at the end, so a call from within a frame does not disturb it.
// Function 10 is the one that draws here.
void view::draw_view(int function, KVO_Draw_Area* area) {
  if (!area) area = get_draw_area();
  KVO_Draw_Area* saved = target_area_;
  target_area_ = area;
  const ui::Rect& clip = get_clip_rect();
  if (function == 10) terrain_pass(clip.left, clip.top);
  target_area_ = saved;
}

// The count goes up even when there is no world or game object to play the sound.
void view_error_sound(KVO_Game_World* world) {
  ++view_game_state().error_sounds;
  if (world && world->game_object) world->game_object->play_sound(3, 0, 0);
}

void view_player_message(KVO_Game_World* world, const KVO_Player* player, int32_t string_id) {
  view_game_state().last_message = string_id;
  if (world && world->game_object && player) world->game_object->show_player_message(string_id, player->player_number);
}

// ---- hover -----------------------------------------------------------------------------------

// What lies under the cursor: the object drawn there (layers 10 to 40 of the frame just
// drawn) or the tile; the player chooses the cursor and the help value from it.
void view::track_hover() {
  View_Game_State& g = view_game_state();
  // Without these the hover values of the last call stay as they are.
  if (g.game_mode != 4 || !has_focus() || !g.game_cursor || !g.mouse_known || !player) return;
  const uint32_t start = now();
  int column = -1, row = -1;
  const bool on_tile = screen_to_tile(g.mouse_x, g.mouse_y, column, row);
  // This value stands for no object, and hover_object_id gets it below when nothing is hit.
  int32_t id = int32_t(0x80000000);
  int hit = 0;
  // hover_target is asked only while something is selected; without a target the order is
  // hover_pick, then the object drawn in layers 10 to 40.
  KVO_Static_Object* target = player->selection_count > 0 ? hover_target(g.mouse_x, g.mouse_y) : nullptr;
  if (target) {
    id = target->id, hit = 1;
    g.target_seen = true;
  } else {
    // The target just left the cursor: a right click soon after, near here, still finds it
    // if it moves on.
    if (g.target_seen) {
      // hover_object_id still holds the previous call's object here, so this must run before it is
      // overwritten below.
      g.last_target_id = hover_object_id, g.last_target_time = start;
      g.last_target_x = g.mouse_x, g.last_target_y = g.mouse_y;
      g.target_seen = false;
    }
    hit = hover_pick(g.mouse_x, g.mouse_y, id) ? 1 : object_at(g.mouse_x, g.mouse_y, 10, 40, id);
  }
  int32_t cursor = 0, help = 0;
  player->choose_cursor(hit, hit ? id : -1, on_tile ? 3 : 2, column, row, cursor, help);
  g.cursor = cursor;
  if (mouse_pointer) mouse_pointer->set_game_area_frame(cursor);
  hover_valid = hit;
  hover_object_id = hit ? id : int32_t(0x80000000);
  hover_help = help;
  if (world && world->game_object) world->game_object->add_timing(17, now() - start);
}

// ---- flashes ---------------------------------------------------------------------------------

void view::flash_object(int32_t object_id, int32_t duration, int32_t bits, int32_t replace) {
  const int32_t t = int32_t(now());
  // A replaced flash is not ended at once: its start goes back by its duration plus one, so a 3000
  // ms flash is at least 3001 ms old at the next update_flashes, which clears its bits and frees
  // its slot.
  if (replace)
    for (View_Flash& f : flashes)
      if (f.active && f.bits == replace) f.start -= f.duration + 1;
  // Slots are taken from the last one down. When all are active the new flash is dropped.
  for (auto it = flashes.rbegin(); it != flashes.rend(); ++it) {
    if (it->active) continue;
    *it = View_Flash{1, object_id, t, duration, bits};
    ++active_flashes;
    return;
  }
}

void view::update_flashes() {
  const uint32_t t = now();
  for (View_Flash& f : flashes) {
    if (!f.active) continue;
    KVO_Static_Object* o = world ? world->get_object(f.object_id) : nullptr;
    // Unsigned subtraction gives the right age even when the millisecond clock has wrapped past
    // zero.
    const uint32_t elapsed = t - uint32_t(f.start);
    const uint8_t bits = uint8_t(f.bits);
    // A flash still runs at exactly its duration and ends one millisecond later. If its object is
    // gone, only the slot is freed.
    if (!o || uint32_t(f.duration) < elapsed) {
      if (o) o->marks = uint8_t(o->marks & ~bits);
      f.active = 0;
      --active_flashes;
      continue;
    }
    // A 512 ms blink: on for 256 ms, off for 256 ms.
    if (elapsed & 256) o->marks = uint8_t(o->marks & ~bits);
    else o->marks = uint8_t(o->marks | bits);
  }
}

// ---- marked area -----------------------------------------------------------------------------

void view::set_marked_area(int c0, int r0, int c1, int r1) {
  const bool editing = view_game_state().interface_mode != 21;
  // Works on the stored corners, in whichever order they stand, cut to the map. In mode 21 no tile
  // is flagged, though the corners are still stored.
  auto mark = [&](bool on) {
    if (!map || marked_c0 < 0 || !editing) return;
    for (int r = std::max(std::min(marked_r0, marked_r1), 0); r <= std::min(std::max(marked_r0, marked_r1), map->height - 1); ++r)
      for (int c = std::max(std::min(marked_c0, marked_c1), 0); c <= std::min(std::max(marked_c0, marked_c1), map->width - 1);
           ++c) {
        KVO_Tile* t = map->get_tile(c, r);
        t->view_flags = uint8_t(on ? t->view_flags | 16 : t->view_flags & ~16);
        t->drawn_visibility = 204;   // redrawn with or without the mark
      }
  };
  // The old tiles must lose their flag before the corners change, or nothing would know which they
  // were.
  mark(false);
  marked_c0 = c0, marked_r0 = r0, marked_c1 = c1, marked_r1 = r1;
  if (c0 == -1 && r0 == -1 && c1 == -1 && r1 == -1) marked_c0 = marked_r0 = marked_c1 = marked_r1 = -1;
  mark(true);
  panel::set_redraw(1);
}

// Returns 0 and writes nothing when no area is set. Otherwise the corners are cut to the map, and
// sorted only if order is set; without it they keep the order they were given in.
int view::get_marked_area(int& c0, int& r0, int& c1, int& r1, int order) const {
  if (marked_c0 == -1 && marked_r0 == -1 && marked_c1 == -1 && marked_r1 == -1) return 0;
  const int w = map ? map->width - 1 : 0, h = map ? map->height - 1 : 0;
  c0 = std::clamp(marked_c0, 0, std::max(w, 0));
  c1 = std::clamp(marked_c1, 0, std::max(w, 0));
  r0 = std::clamp(marked_r0, 0, std::max(h, 0));
  r1 = std::clamp(marked_r1, 0, std::max(h, 0));
  if (order) {
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
  }
  return 1;
}

void view::mark_area_at_cursor() {
  // Removing the old area first means that a cursor off the map leaves none behind.
  set_marked_area(-1, -1, -1, -1);
  const View_Game_State& g = view_game_state();
  if (!g.mouse_known) return;
  const ui::Rect& clip = get_clip_rect();
  if (g.mouse_x < clip.left || g.mouse_x > clip.right || g.mouse_y < clip.top || g.mouse_y > clip.bottom) return;
  View_Pick_Result result;
  if (pick(40, 0, g.mouse_x, g.mouse_y, result) != 3) return;
  float x = result.x, y = result.y;
  int size = g.brush_size;
  if (g.interface_mode == 19) {
    // The point snaps to the middle of its 3 x 3 block.
    x = float(int32_t(std::trunc(x * 0.33333334f)) * 3 + 1);
    // For y = 10.2 the block is trunc(3.4) = 3 and its middle 3 x 3 + 1 = 10, so rows 9 to 11 are
    // marked.
    y = float(int32_t(std::trunc(y * 0.33333334f)) * 3 + 1);
    size = 3;
  }
  const int c = int(x), r = int(y);
  // Half the size is rounded down, so size 1 marks one tile, and size 2 marks three a side, the
  // same as size 3.
  set_marked_area(c - size / 2, r - size / 2, c + size / 2, r + size / 2);
}

// The buffer is made the first time the mode is turned on and kept when it is turned off;
// release_full_map_buffer gives it back.
void view::set_full_map_mode(int on) {
  full_map_mode = on;
  if (on && !full_map_area_ && render_area && render_area->system) {
    full_map_owned_ = std::make_unique<KVO_Draw_Area>("Full Map Buffer", 1);
    if (full_map_owned_->init(render_area->system, render_area->width, render_area->height, 0, 0) == 1)
      full_map_area_ = full_map_owned_.get();
    else
      full_map_owned_.reset();
  }
}

void view::release_full_map_buffer() {
  // The plain pointer is cleared along with its owner, or get_draw_area could return a freed area.
  full_map_area_ = nullptr;
  full_map_owned_.reset();
  full_map_mode = 0;
}

// A record with flag 1 set counts only if flagged_too is given. Before any lists exist the answer
// is false.
bool view::is_object_drawn(int32_t object_id, bool flagged_too) const {
  // After the swap the last drawn frame's records are in the previous list.
  const KVO_Draw_Record* r = previous_list ? previous_list->find_record(object_id, 6, 40, 0) : nullptr;
  return r && (flagged_too || !(r->flags & 1));
}
