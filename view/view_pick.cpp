// What lies under a screen point: the terrain pick (tile and exact map position), the screen
// to tile search, object picks from the last drawn frame's records with their hit qualities,
// selection in a rectangle, pick scores and the engine's mouse drags.
#include <algorithm>
#include <cmath>

#include "app/core/field_bytes.h"
#include "media/kvo_shape.h"
#include "platform/input.h"
#include "objects/kvo_static_object.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Shapes whose picture reaches one elevation step higher than the tile's own level. The terrain
// pick moves the top of its box up for them, so a shape missing here would be tested one step too
// low.
bool raised(int s) { return s == 2 || s == 6 || s == 8 || s == 10 || s == 14 || s == 15 || s == 16; }

// A record's hit quality at (dx, dy) in view pixels: 1 opaque pixel, 2 inside the outline,
// 3 inside the box, 4 within the margin, 0 none.
int record_quality(const KVO_Draw_Record& r, int dx, int dy, int margin) {
  // The first four values of p are left, top, right and bottom in view pixels, with both ends
  // counted as inside.
  const auto& b = r.p;
  // The wide box is tested before the tight one, so 4 means only the ring between them. With a box
  // of 10..20 and a margin of 3, dx 22 gives 4 and dx 24 gives 0.
  if (dx < b[0] - margin || dx > b[2] + margin || dy < b[1] - margin || dy > b[3] + margin) return 0;
  if (dx < b[0] || dx > b[2] || dy < b[1] || dy > b[3]) return 4;
  // Without pixel data nothing finer than the box can be decided, so such a record never reaches
  // quality 1 or 2.
  if (!r.shape_data || !r.frame) return 3;
  const int32_t w = int32_t(load_le32(r.frame + 16));
  const bool mirrored = (r.flags & 2) != 0;
  // A mirrored picture is read from its right end: with r.x 100 and w 20, dx 100 reads column 19
  // and dx 119 reads column 0.
  const int col = mirrored ? (r.x + w - 1) - dx : dx - r.x;
  const int kind = shape_pixel_kind(r.shape_data, r.frame, col, dy - r.y, mirrored, false);
  // A shadow pixel counts as a full hit, so pointing at an object's shadow picks the object.
  if (kind == SHAPE_PIXEL_DRAWN || kind == SHAPE_PIXEL_SHADOW) return 1;
  if (kind == SHAPE_PIXEL_CLEAR) return 2;
  return 3;
}

}  // namespace

// ---- terrain pick ---------------------------------------------------------------------------

int view::pick(int function, int, int px, int py, View_Pick_Result& result) {
  // The result is cleared before any check, so after a return of 2 the caller holds defaults and
  // no values from an earlier pick.
  result = View_Pick_Result{};
  // Only function 40 is served. The return value is 2 for no hit and 3 for a hit.
  if (function != 40 || !map || tile_width <= 0) return 2;
  int found = 2;
  int col = walk_start_column, row = walk_start_row;
  int32_t x = walk_start_x, y = walk_start_y;
  // Each visible row is walked as two half rows, and the extra rows and columns reach past the
  // view's edges, where raised tiles can still stand into it.
  const int rows = (visible_rows + 6) * 2, per_row = visible_columns + 4;
  for (int i = 0; i < rows; ++i) {
    int c = col, r = row;
    int32_t tx = x;
    // One tile to the right on the screen is one column and one row further on the map, hence both
    // counters step together.
    for (int k = 0; k < per_row; ++k, ++c, ++r, tx += tile_width) {
      KVO_Tile* t = map->get_tile(c, r);
      // Shape types above 18 are read as 18 to keep the index within the size table, and a missing
      // tile is treated as flat.
      const int s = t ? std::min<int>(t->shape_type, 18) : 0;
      int32_t top = y - (t ? t->elevation * elevation_step + (raised(s) ? elevation_step : 0) : 0);
      const int32_t width = map->tile_sizes[size_t(s)][0], height = map->tile_sizes[size_t(s)][1];
      // The right and bottom edges are left out here, unlike in the object boxes, so that tiles
      // side by side do not share a pixel column.
      if (px < tx || px >= tx + width || py < top || py >= top + height) continue;
      // The point must hit a drawn pixel of the tile: of its composed picture, else of
      // terrain 7's frame when the world has that terrain with pictures, else of its own
      // terrain's frame (boxes alone overlap by half a tile).
      if (t) {
        const bool seventh = map->terrain_count > 7 && map->terrains[7].loaded && map->terrains[7].shape;
        const int terrain = seventh ? 7 : map->terrain_through_replacement(t->terrain);
        KVO_Shape* shape = t->picture ? t->picture : map->terrains[size_t(terrain)].shape;
        // A composed picture has just frame 0. For a terrain's frame a negative number means there
        // is none to test, and the box hit then stands by itself.
        const int frame = t->picture ? 0 : tile_frame(terrain, s, c, r);
        if (shape && frame >= 0 && !shape->hit_test(px - tx, py - top, frame, false, false, false)) continue;
      }
      // The walk goes on after a hit, and a later tile replaces an earlier one. Later rows lie
      // lower on the screen and cover those behind them, so stopping at the first hit would pick
      // the hidden tile.
      result.tile = t;
      result.screen_x = int16_t(tx);
      result.screen_y = int16_t(top);
      if (t) {
        float fx = 0, fy = 0;
        // The pixel inside the tile becomes a fraction of it, which is added to the tile's column
        // and row: column 12 with fx 0.25 gives x 12.25.
        map->get_tile_point_from_screen(px - tx, py - top, t, fx, fy);
        result.x = float(c) + fx;
        result.y = float(r) + fy;
      } else {
        // A cell without a tile still counts as found. A return of 3 therefore does not promise
        // that result.tile is set.
        result.x = float(c);
        result.y = float(r);
      }
      found = 3;
    }
    // Half rows zigzag down the screen. From (10, 10) the next starts half a tile to the right at
    // (10, 11), the one after that back at the first x at (9, 11), so two steps move straight
    // down.
    y += half_height;
    if (i % 2 == 0) {
      x += half_width;
      ++row;
    } else {
      x -= half_width;
      --col;
    }
  }
  return found;
}

// Finds the tile by arithmetic on the flat grid, then corrects for elevation by walking up or down
// the screen column, and at last tries the neighbours. When no tile holds the point both outputs
// are -1, but without a map or tile sizes they are left untouched.
bool view::screen_to_tile(int sx, int sy, int& column, int& row) const {
  if (!map || tile_width <= 0 || tile_height <= 0) return false;
  // Points are draw-area pixels, as for the terrain pick: the origin already holds the
  // panel's corner.
  column = row = -1;
  const int32_t x = sx + origin_x, y = sy + origin_y - half_height;
  // The right-most tile's tip is drawn one pixel past the map's width.
  if (x < 0 || x > map->width * tile_width) return false;
  // The diamond grid is the square grid turned: column = floor(x / W - y / H), row =
  // floor(x / W + y / H), taken as one fraction each. Dividing each term on its own, or
  // truncating a negative y toward zero, lands a tile off for whole bands of points.
  const int64_t wh = int64_t(tile_width) * tile_height;
  // Rounds toward minus infinity for a positive divisor: -1 over 10 gives -1, where plain division
  // would give 0.
  auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // With tiles of 96 by 48, the point x 48, y 24 gives (2304 - 2304) / 4608 = column 0 and (2304 +
  // 2304) / 4608 = row 1. The products are 64-bit because they can outgrow an int on a large map.
  const int estimate_c = int(floor_div(int64_t(x) * tile_height - int64_t(y) * tile_width, wh));
  const int estimate_r = int(floor_div(int64_t(x) * tile_height + int64_t(y) * tile_width, wh));
  int c = estimate_c, r = estimate_r;
  // Both loops slide an estimate that is off the map back onto it. One step changes column and row
  // by opposite amounts, so their sum, and with it the screen x, stays the same. The guards limit
  // the walk.
  for (int guard = 0; (r < 0 || c >= map->width) && guard < 4 * (map->width + map->height); ++guard) --c, ++r;
  for (int guard = 0; (r >= map->height || c < 0) && guard < 4 * (map->width + map->height); ++guard) ++c, --r;
  auto bounds = [&](int tc, int tr, int& left, int& top, int& bottom) {
    // The tile is indexed without a range check, so column and row must be on the map before this
    // is called.
    const KVO_Tile* t = &map->rows[size_t(tr)][tc];
    const int s = t->shape_type;
    // These are pixels of the whole map, the same space as x and y once the origin has been added.
    left = t->screen_x;
    top = t->screen_y - half_height;
    // The height depends on the slope: with a tile height of 48 and a half height of 24, this
    // group spans 24 pixels, the next 72 and the rest 48.
    if (s == 1 || s == 5 || s == 7 || s == 9 || s == 13) bottom = top + half_height;
    else if (s == 2 || s == 6 || s == 8 || s == 10 || s == 14) bottom = top + tile_height + half_height;
    else bottom = top + tile_height;
    return s;
  };
  // Tests the range first, so the neighbour search below may pass columns and rows that are off
  // the map.
  auto inside = [&](int tc, int tr) {
    if (tc < 0 || tr < 0 || tc >= map->width || tr >= map->height) return false;
    int left, top, bottom;
    const int s = bounds(tc, tr, left, top, bottom);
    if (y < top || y > bottom) return false;
    // The region is a list of three-byte spans: line below the top, first and last pixel column,
    // both included. A line number of 255 ends it. Without a region the tile's box decides.
    const uint8_t* region = tables.fog_region(s, 0, 0);
    if (!region) return x >= left && x < left + tile_width;
    for (const uint8_t* p = region; p[0] != 255; p += 3)
      if (p[0] == y - top && x - left >= p[1] && x - left <= p[2]) return true;
    return false;
  };
  // A diagonal with no tile on the map (past a corner): the rim of a corner tile may still
  // hold the point, so the neighbours of the estimate are tried.
  const bool on_map = c >= 0 && r >= 0 && c < map->width && r < map->height;
  // The slide may have gone far along an empty diagonal, so the search returns to the first
  // estimate, which is nearest to the point.
  if (!on_map) c = estimate_c, r = estimate_r;
  // Elevation shifts tiles up or down the screen, so the flat estimate can be several tiles off.
  // Each step goes to the next tile above or below in the same screen column. The guard also ends
  // a walk that swings between two tiles with the point in the gap between them.
  for (int guard = 0; on_map && guard < 2 * (map->width + map->height); ++guard) {
    int left, top, bottom;
    bounds(c, r, left, top, bottom);
    // At the map's border the point may still lie on a neighbour across an edge.
    if (y < top) {
      if (c + 1 >= map->width || r - 1 < 0) break;
      ++c, --r;
      continue;
    }
    if (y > bottom) {
      if (c - 1 < 0 || r + 1 >= map->height) break;
      --c, ++r;
      continue;
    }
    break;
  }
  if (inside(c, r)) {
    column = c, row = r;
    return true;
  }
  // A point on a diamond's rim can fall to the tile across the edge, by the pixel spans.
  const int nc = (x % tile_width) >= tile_width / 2 ? c + 1 : c - 1, nr = (x % tile_width) >= tile_width / 2 ? r + 1 : r;
  // The first match wins, so the order decides where tiles overlap. The leading entry repeats one
  // of the later ones and only moves the neighbour on the point's side to the front.
  const int tries[9][2] = {{nc, nr},     {c, r - 1},     {c + 1, r},     {c - 1, r},    {c, r + 1},
                           {c + 1, r + 1}, {c - 1, r - 1}, {c + 1, r - 1}, {c - 1, r + 1}};
  for (const auto& t : tries)
    if (inside(t[0], t[1])) {
      column = t[0], row = t[1];
      return true;
    }
  return false;
}

// ---- object picks ---------------------------------------------------------------------------

int view::pick_objects_at(int x, int y, int first_layer, int last_layer, int margin, int worst_quality,
                          int skip_negative) {
  const ui::Rect& clip = get_clip_rect();
  if (margin < 0 || first_layer > last_layer || first_layer > 40 || last_layer < 0 || !previous_list) return 0;
  if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return 0;
  first_layer = std::max(first_layer, 0);
  last_layer = std::min(last_layer, 40);
  // Records hold positions relative to the view's corner, hence the shift.
  const int dx = x - clip.left, dy = y - clip.top;
  struct Node {
    int32_t id;
    int quality, priority;
    int16_t x, y;
  };
  std::array<std::vector<Node>, 5> lists;   // lists 1..4 by quality, each at most 64 nodes
  // When it returns true, q and at tell where the object's node is; otherwise they hold leftover
  // loop values.
  auto find = [&](int32_t id, int& q, size_t& at) {
    for (q = 1; q <= 4; ++q)
      for (at = 0; at < lists[size_t(q)].size(); ++at)
        if (lists[size_t(q)][at].id == id) return true;
    return false;
  };
  for (int layer = last_layer; layer >= first_layer; --layer)
    for (const KVO_Draw_Record* r = previous_list->layer_head(layer); r; r = r->next_in_layer) {
      if (r->kind != 0 && r->kind != 255) continue;
      if (skip_negative && r->object_id < 0) continue;
      const int q = record_quality(*r, dx, dy, margin);
      if (q == 0 || q > worst_quality) continue;
      const int priority = r->p[5];
      int oq;
      size_t at;
      // An object can have several records, but gets one entry: the better quality wins, then the
      // higher priority. An object first met with quality 3 and then with 1 moves from list 3 to
      // list 1.
      if (find(r->object_id, oq, at)) {
        const Node& old = lists[size_t(oq)][at];
        if (oq < q || (oq == q && old.priority >= priority)) continue;
        lists[size_t(oq)].erase(lists[size_t(oq)].begin() + std::ptrdiff_t(at));
      }
      auto& list = lists[size_t(q)];
      // Layers are walked from the top down, so the upper ones take the places of a list first.
      if (list.size() >= VIEW_PICK_TABLE_SIZE) continue;
      // Descending priority: objects lower on the screen first.
      auto pos = std::find_if(list.begin(), list.end(), [&](const Node& n) { return n.priority <= priority; });
      // Inserting before the first node of equal or lower priority keeps the list sorted, and
      // among equals puts the newest in front.
      list.insert(pos, Node{r->object_id, q, priority, r->p[4], r->p[5]});
    }
  int n = 0;
  for (int q = 1; q <= 4; ++q)
    for (const Node& node : lists[size_t(q)]) {
      if (n >= VIEW_PICK_TABLE_SIZE) return n;
      view_pick_table[size_t(n++)] = View_Pick_Entry{node.id, int16_t(node.quality), int16_t(node.priority), node.x, node.y};
    }
  return n;
}

// Takes objects whose drawn box touches the rectangle, with no pixel test. A for_player of -1
// accepts every owner. The result is in view_pick_table, as for the point pick.
int view::objects_in_rect(int x0, int y0, int x1, int y1, int first_layer, int last_layer, int for_player,
                          int minimum_level) {
  const ui::Rect& clip = get_clip_rect();
  // The corners may come in any order; the overlap tests below need them sorted.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (!previous_list || !world || x1 < clip.left || x0 > clip.right || y1 < clip.top || y0 > clip.bottom) return 0;
  first_layer = std::max(first_layer, 0);
  last_layer = std::min(last_layer, 40);
  if (first_layer > last_layer) return 0;
  x0 -= clip.left, x1 -= clip.left, y0 -= clip.top, y1 -= clip.top;
  int n = 0;
  for (int layer = last_layer; layer >= first_layer; --layer)
    for (const KVO_Draw_Record* r = previous_list->layer_head(layer); r; r = r->next_in_layer) {
      if ((r->kind != 0 && r->kind != 255) || r->object_id < 0) continue;
      if (r->p[2] < x0 || r->p[0] > x1 || r->p[3] < y0 || r->p[1] > y1) continue;
      KVO_Static_Object* o = world->get_object(r->object_id);
      if (!o || !o->master || !o->owner || (for_player != -1 && o->owner->player_number != for_player) ||
          o->state != 2 || o->master->selection_level < minimum_level)
        continue;
      // Only the first n entries belong to this call, so the search for a duplicate must not look
      // at the rest of the table.
      auto existing = std::find_if(view_pick_table.begin(), view_pick_table.begin() + n,
                                   [&](const View_Pick_Entry& e) { return e.object_id == r->object_id; });
      if (existing != view_pick_table.begin() + n) {
        existing->quality = 1;
        continue;
      }
      if (n >= VIEW_PICK_TABLE_SIZE) return n;
      view_pick_table[size_t(n++)] = View_Pick_Entry{r->object_id, 1, 1, r->p[4], r->p[5]};
    }
  return n;
}

// Accepts only exact hits, so the outline and the box do not count. On a return of 0 object_id
// keeps the caller's value.
int view::object_at(int x, int y, int first_layer, int last_layer, int32_t& object_id) const {
  const ui::Rect& clip = get_clip_rect();
  if (!previous_list || x < clip.left || x > clip.right || y < clip.top || y > clip.bottom || first_layer > last_layer)
    return 0;
  const int dx = x - clip.left, dy = y - clip.top;
  for (int layer = std::min(last_layer, 40); layer >= std::max(first_layer, 0); --layer) {
    bool hit = false;
    // The layer is walked to its end, so the last record hit in it gives the id. Lower layers are
    // looked at only when this one has no hit.
    for (const KVO_Draw_Record* r = previous_list->layer_head(layer); r; r = r->next_in_layer)
      if ((r->kind == 0 || r->kind == 255) && r->object_id >= 0 && record_quality(*r, dx, dy, 0) == 1) {
        object_id = r->object_id;
        hit = true;
      }
    if (hit) return 1;
  }
  return 0;
}

int view::is_object_always_visible(KVO_Static_Object*) { return 0; }

// Rates a candidate by its selection level and hit quality. A missing object, or one with a level
// outside 2 to 4, gets 1.
int view::pick_score(KVO_Static_Object* object, int quality, bool& hovered) {
  hovered = object && object->id == hover_object_id;
  const int level = object && object->master ? object->master->selection_level : 0;
  // Rows are levels 2 to 4. Column 0 is for the object under the cursor, columns 1 to 4 for the
  // qualities. Level 4 with quality 2 scores 4, level 3 with quality 2 scores 0.
  static constexpr int SCORES[3][5] = {{5, 3, 3, 2, 0}, {5, 3, 0, 0, 0}, {5, 4, 4, 3, 2}};
  if (level < 2 || level > 4) return 1;
  const int* row = SCORES[level - 2];
  return hovered ? row[0] : row[std::clamp(quality, 1, 4)];
}

// Tries the player's own objects in the rectangle first. Only when none could be selected does it
// look for the single best object around the centre, of whatever owner. It adds to the selection
// and does not clear it; the drag's start does that.
bool view::select_in_rect(int minimum_level, int x0, int y0, int x1, int y1) {
  if (!player || !world) return false;
  bool any = false;
  const int n = objects_in_rect(x0, y0, x1, y1, 10, 31, player->player_number, minimum_level);
  for (int i = 0; i < n; ++i) {
    KVO_Static_Object* o = world->get_object(view_pick_table[size_t(i)].object_id);
    if (!o || o->state >= 7) continue;
    // A refused object ends the loop, and those selected before it stay selected.
    if (!player->select_object(o, 1)) break;
    any = true;
  }
  if (any) return true;
  // The margin below comes from these differences, and pick_objects_at returns nothing for a
  // negative one, so the corners are sorted first.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // A plain click has a margin of 0 and must hit an object's box, while a drag of 6 by 200 pixels
  // allows 6 around it.
  const int margin = std::min({x1 - x0, y1 - y0, 50});
  const int m = pick_objects_at((x0 + x1) / 2, (y0 + y1) / 2, 10, 31, margin, 4, 1);
  KVO_Static_Object* best = nullptr;
  int best_score = 0;
  for (int i = 0; i < m; ++i) {
    KVO_Static_Object* o = world->get_object(view_pick_table[size_t(i)].object_id);
    if (!o || !o->master || o->state >= 7 || o->master->selection_level <= 1 || !o->tile) continue;
    const int c = int(o->x), r = int(o->y);
    // Unless the whole map is shown, an object counts only when its tile's state is 15.
    if (!(map && map->all_visible) && !is_object_always_visible(o) && tile_state(c, r) != 15) continue;
    bool hovered = false;
    // The bonus equals the highest score in the table, so an own object scoring 0 ties with a
    // foreign one scoring 5. On a tie the earlier entry, the one with the better hit, stays.
    const int score = pick_score(o, view_pick_table[size_t(i)].quality, hovered) + (o->owner == player ? 5 : 0);
    if (!best || score > best_score) best = o, best_score = score;
  }
  return best && player->select_object(best, 1);
}

// ---- drags ----------------------------------------------------------------------------------

namespace {
// Drags that hide the cursor while they last.
bool hides_cursor(int kind) { return kind == 1 || kind == 2 || kind == 6 || kind == 7 || kind == 8; }
}  // namespace

// Returns 1 only when the view itself was moved, for kinds 6 and 8. A 0 is also the answer for
// other drags that did start; a refused one leaves drag_kind unchanged.
int view::mouse_drag_start(int kind, int x, int y, int modifier1, int modifier2) {
  View_Pick_Result result;
  if (kind == 3) {
    if (pick(40, 0, x, y, result) != 3) return 0;
    set_marked_area(int(result.x), int(result.y), int(result.x), int(result.y));
  }
  if (kind == 9) {
    if (pick(40, 0, x, y, result) != 3) return 0;
    // The area action works from this tile to the picked one, so it has to be set before the first
    // call.
    drag_column = int(result.x), drag_row = int(result.y);
    if (!drag_area_action(x, y, x, y, 1)) return 0;
    set_redraw(1);
  }
  drag_kind = kind;
  last_drag_x = press_x = x;
  last_drag_y = press_y = y;
  // The matching call that shows the cursor is in mouse_drag_end, so a drag that hides it must be
  // ended there.
  if (hides_cursor(kind)) platform::show_cursor(false);
  if (kind == 2 && player) {
    // With either modifier held the old selection stays, and the rectangle adds to it.
    if (!modifier1 && !modifier2) player->clear_selection();
    set_redraw(1);
  }
  if ((kind == 6 || kind == 8) && pick(40, 0, x, y, result) == 3 && player) {
    // The view centres on the middle of the picked tile: 12.8 becomes 12.5.
    player->view_x = std::floor(result.x) + 0.5f;
    player->view_y = std::floor(result.y) + 0.5f;
    return 1;
  }
  return 0;
}

void view::cursor_to_press_point() {
  // The stored point is set before the cursor moves, so the move event caused by the jump shows no
  // change and mouse_drag_move leaves at once. Otherwise the jump would scroll the view back.
  last_drag_x = press_x, last_drag_y = press_y;
  platform::set_cursor_pos(press_x, press_y);
}

int view::mouse_drag_move(int x, int y) {
  if (x == last_drag_x && y == last_drag_y) return 0;
  const float before_x = player ? player->view_x : 0, before_y = player ? player->view_y : 0;
  const int dx = x - last_drag_x, dy = y - last_drag_y;
  // Eight pixels around the press point are free movement; past them a scrolling drag puts the
  // cursor back, so it never runs out of screen.
  const bool near_press = std::abs(x - press_x) <= 8 && std::abs(y - press_y) <= 8;
  View_Pick_Result result;
  switch (drag_kind) {
    case 2:
      last_drag_x = x, last_drag_y = y;
      clamp_point(&last_drag_x, &last_drag_y);
      set_redraw(1);
      break;
    case 6:
      if (is_inside(x, y) && pick(40, 0, x, y, result) == 3 && player) {
        player->view_x = std::floor(result.x) + 0.5f;
        player->view_y = std::floor(result.y) + 0.5f;
      }
      last_drag_x = x, last_drag_y = y;
      break;
    case 7:
      // The view offsets follow the drag; the cursor stays near where the drag began.
      if (player && std::abs(dy) < 100) {
        // A dy of 10 adds 5 to offset 1 and takes 5 from offset 0, while a dx of 10 adds 5 to
        // both. Jumps of 100 pixels or more are ignored.
        const int16_t h = int16_t(dy / 2);
        player->view_offset[1] = int16_t(player->view_offset[1] + h);
        player->view_offset[0] = int16_t(player->view_offset[0] - h);
      }
      if (player && std::abs(dx) < 100) {
        const int16_t h = int16_t(dx / 2);
        player->view_offset[0] = int16_t(player->view_offset[0] + h);
        player->view_offset[1] = int16_t(player->view_offset[1] + h);
      }
      if (near_press) {
        last_drag_x = x, last_drag_y = y;
        set_redraw(1);
      } else {
        cursor_to_press_point();
      }
      break;
    case 8:
      if (player && std::abs(dy) < 100) {
        // The same turn of axes as for kind 7, but in whole tiles: a dy of 10 moves the view 5
        // tiles along each axis.
        const float l = float(int(dy / 2));
        player->view_x -= l, player->view_y += l;
      }
      if (player && std::abs(dx) < 100) {
        const float l = float(int(dx / 2));
        player->view_x += l, player->view_y += l;
      }
      if (near_press)
        last_drag_x = x, last_drag_y = y;
      else
        cursor_to_press_point();
      break;
    default: {
      // Marking, moving an object and the editor's area drags scroll only at the view's
      // edges, moving outward; a drag-scroll always does.
      bool scroll = true;
      if (drag_kind == 3 || drag_kind == 4 || drag_kind == 9) {
        const ui::Rect& r = get_clip_rect();
        scroll = (x <= r.left + tile_width && dx < 0) || (x >= r.right - tile_width && dx > 0) ||
                 (y <= r.top + tile_height && dy < 0) || (y >= r.bottom - tile_height && dy > 0);
      }
      const int from_x = last_drag_x, from_y = last_drag_y;
      if (scroll && player) {
        if (std::abs(dy) < 200) player->view_x -= float(dy) / 16, player->view_y += float(dy) / 16;
        // Sixteen pixels make one tile here, so a dx of 32 adds 2 to both coordinates.
        player->view_x += float(dx) / 16, player->view_y += float(dx) / 16;
      }
      if (scroll && !near_press) {
        cursor_to_press_point();
      } else {
        // While the view stands still the press point travels with the cursor, so the free
        // distance is measured from where scrolling begins.
        if (!scroll) press_x = x, press_y = y;
        last_drag_x = x, last_drag_y = y;
      }
      if (drag_kind == 3 && pick(40, 0, x, y, result) == 3)
        set_marked_area(marked_c0, marked_r0, int(result.x), int(result.y));
      if (drag_kind == 4 && player && player->selection_count > 0 && pick(40, 0, x, y, result) == 3) {
        // The selected object follows the cursor over the ground.
        KVO_Static_Object* o = player->last_selected ? player->last_selected : player->selection[0];
        if (o) o->set_position(result.x, result.y, 0);
        set_redraw(1);
      }
      if (drag_kind == 9) {
        drag_area_action(from_x, from_y, x, y, 2);
        set_redraw(1);
      }
      break;
    }
  }
  // Kind 7 changes only the view offsets, which this comparison does not see, so such a drag
  // returns 0.
  const bool moved = player && (player->view_x != before_x || player->view_y != before_y);
  if (moved) set_redraw(1);
  return moved ? 1 : 0;
}

int view::mouse_drag_end() {
  if (drag_kind == 1 || drag_kind == 6 || drag_kind == 7 || drag_kind == 8) cursor_to_press_point();
  if (drag_kind == 2) {
    select_in_rect(4, std::min(press_x, last_drag_x), std::min(press_y, last_drag_y), std::max(press_x, last_drag_x),
                   std::max(press_y, last_drag_y));
    set_redraw(1);
  }
  if (drag_kind == 9) {
    // Phase 0 marks the end of the drag, in which the painting and pasting modes do nothing.
    drag_area_action(press_x, press_y, press_x, press_y, 0);
    set_redraw(1);
  }
  // This has to come before drag_kind is reset, or the cursor would stay hidden.
  if (hides_cursor(drag_kind)) platform::show_cursor(true);
  drag_kind = 0;
  return 1;
}

// Phase is 1 at the start, 2 while moving and 0 at the end. The line's start is the stored drag
// tile, not the first two arguments.
int view::drag_area_action(int, int, int x1, int y1, int phase) {
  View_Pick_Result result;
  if (pick(40, 0, x1, y1, result) != 3) return 0;
  const View_Game_State& g = view_game_state();
  const int tx = int(result.x), ty = int(result.y);
  // The map's editing operations from the drag tile to the picked one; the main view starts
  // these drags only alone or in the editor.
  if (map) switch (g.interface_mode) {
      case 9:
        // A value of 65535 leaves the terrain as it is, and the elevation mode below follows the
        // same rule.
        if (phase && g.edit_value_1 != 65535) map->paint_terrain_line(drag_column, drag_row, tx, ty, g.brush_size, g.edit_value_1);
        break;
      case 10:
        if (phase && g.edit_value_2 != 65535)
          map->paint_elevation_line(drag_column, drag_row, tx, ty, g.brush_size, g.edit_value_2);
        break;
      case 19:
        map->place_cliff_line(drag_column, drag_row, tx, ty, g.brush_size, g.interface_sub_value == 1 ? 1 : 0);
        set_redraw(2);
        break;
      case 22:
        if (phase) map->paste_clipboard_line(drag_column, drag_row, tx, ty);
        break;
      default: break;
    }
  // The end of this piece is the start of the next, so fast mouse moves leave no gaps: (3, 3) to
  // (5, 4) is followed by a line from (5, 4).
  drag_column = tx, drag_row = ty;
  return 1;
}
