// The terrain pass: which tiles changed, composing blended and sloped tile pictures, drawing
// tiles through the visible and fogged span lists, recording objects into the draw list, and
// drawing the records (what the frame changes is worked out in view_frame.cpp).
//
// A frame walks the visible tiles twice. The first walk works out every tile's state and
// edges and records the objects; a tile that looks different and the strips a scroll
// uncovered become dirty rectangles. The second walk redraws, in walk
// order, every tile touching a dirty rectangle, clipped to each rectangle it touches, after
// the rectangle was cleared: inside a dirty rectangle the terrain buffer is then exactly what
// a full redraw gives, overlapping tiles included.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/core/field_bytes.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "media/span_renderer.h"
#include "media/kvo_object_sprite_list.h"
#include "objects/kvo_static_object.h"
#include "view/view.h"
#include "media/kvo_tile_sprite_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

namespace {

// Neighbour offsets (column, row) in the blend order W, N, E, S, NW, NE, SE, SW, whose blend
// bits are 1, 2, 4, ... 128.
constexpr int BLEND_DX[8] = {-1, +1, +1, -1, 0, +1, 0, -1};
constexpr int BLEND_DY[8] = {-1, -1, +1, +1, -1, 0, +1, 0};

constexpr uint8_t BLEND_MATRIX[10][10] = {
    {2, 3, 2, 1, 1, 6, 5, 4, 8, 9}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {2, 3, 2, 1, 1, 6, 1, 4, 8, 9},
    {1, 3, 1, 0, 7, 6, 5, 4, 10, 9}, {1, 3, 1, 7, 7, 6, 5, 4, 8, 9}, {6, 3, 6, 6, 6, 6, 5, 4, 8, 9},
    {5, 3, 1, 5, 5, 5, 5, 4, 5, 9},  {4, 3, 4, 4, 4, 4, 4, 4, 4, 9}, {8, 3, 8, 10, 8, 8, 5, 4, 8, 10},
    {9, 3, 9, 9, 9, 9, 9, 9, 10, 9}};

struct Walk_Entry {
  KVO_Tile* tile;
  int16_t column, row;
  int32_t x, y, bottom;
  uint8_t state, fog_edge, black_edge;
  bool on_screen;
};
std::vector<Walk_Entry>& walk_entries() {
  static std::vector<Walk_Entry> entries;
  return entries;
}

struct Frame_Fields {
  uint32_t commands, outline;
  int32_t width, height, hot_x, hot_y;
};
Frame_Fields frame_fields(const uint8_t* h) {
  return {load_le32(h), load_le32(h + 4), load_le_i32(h + 16), load_le_i32(h + 20), load_le_i32(h + 24),
          load_le_i32(h + 28)};
}

int row_width(int r) { return 1 + 4 * std::min(r, VIEW_DIAMOND_ROWS - 1 - r); }
int row_header(int n) { return n < 64 ? 1 : 2; }

// Byte offset of diamond row r's first pixel from the first command byte of row 0, in a
// flat frame with one copy command per row.
const std::array<int32_t, VIEW_DIAMOND_ROWS>& diamond_row_offsets() {
  static const std::array<int32_t, VIEW_DIAMOND_ROWS> offsets = [] {
    std::array<int32_t, VIEW_DIAMOND_ROWS> o{};
    int32_t at = 0;
    for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r) {
      const int w = row_width(r);
      o[size_t(r)] = at + row_header(w);
      at += row_header(w) + w + 1;
    }
    return o;
  }();
  return offsets;
}
int32_t diamond_command_size() { return diamond_row_offsets().back() + row_width(48) + 1; }

// The first command byte of row 0 of a flat tile frame the tables can address (49 rows in
// the diamond's widths, each one copy command, rows back to back); null for any other frame.
const uint8_t* flat_frame_base(KVO_Shape* shape, int frame) {
  if (!shape || !shape->is_loaded() || frame < 0 || frame >= shape->frame_count()) return nullptr;
  const uint8_t* data = shape->data();
  const Frame_Fields f = frame_fields(shape->frame_header(frame));
  if (f.height != VIEW_DIAMOND_ROWS) return nullptr;
  const uint32_t base = load_le32(data + f.commands);
  if (uint64_t(base) + uint64_t(diamond_command_size()) > shape->data_size()) return nullptr;
  for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r) {
    const uint32_t at = load_le32(data + f.commands + 4 * r);
    const int w = row_width(r);
    if (at != base + uint32_t(diamond_row_offsets()[size_t(r)] - row_header(w))) return nullptr;
    if (!(w < 64 ? data[at] == uint8_t(w << 2) : data[at] == 2 && data[at + 1] == w) || data[at + row_header(w) + w] != 15)
      return nullptr;
  }
  return data + base;
}

// Writes one row's command header at p; gives where the pixels go.
uint8_t* row_commands(uint8_t* p, int n) {
  if (n < 64) {
    *p++ = uint8_t(n << 2);
  } else {
    *p++ = 2;
    *p++ = uint8_t(n);
  }
  return p;
}

bool in_set(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The base pattern mask and the extra masks of a slope by its neighbours' slope types.
int slope_masks(int s, const int n[8], std::vector<int>& extra) {
  // Neighbours by name: N, NE, E, SE, S, SW, W, NW.
  const int N = n[0], NE = n[1], E = n[2], SE = n[3], S = n[4], SW = n[5], W = n[6], NW = n[7];
  auto Z = [](int a, int b, int c) { return (a == 0) + (b == 0) + (c == 0) >= 2; };
  auto add = [&](bool c, int m) {
    if (c) extra.push_back(m);
    return c;
  };
  switch (s) {
    case 1: case 9:
      add(S == 0, 18); add(Z(N, NE, NW), 19);
      if (!add(in_set(NW, {0, 2, 3, 6, 10, 11}), 8)) add(W == 0, 26);
      if (!add(in_set(NE, {0, 2, 4, 8, 10, 12}), 7)) add(E == 0, 28);
      add(NE == 13, 22); add(SE == 13, 22); add(E == 0, 22); add(NW == 13, 21); add(SW == 13, 21); add(W == 0, 21);
      return 2;
    case 2: case 10:
      add(N == 0, 16); add(Z(S, SW, SE), 17);
      if (!add(in_set(SW, {0, 1, 3, 5, 9, 11}), 10)) add(W == 0, 26);
      if (!add(in_set(SE, {0, 1, 4, 7, 9, 12}), 5)) add(E == 0, 28);
      add(NW == 14, 21); add(SW == 14, 21); add(W == 0, 21); add(SE == 14, 22); add(NE == 14, 22); add(E == 0, 22);
      return 2;
    case 3: case 11:
      add(W == 0, 12); add(Z(E, SE, NE), 13);
      if (!add(in_set(NE, {0, 2, 4, 8, 10, 12}), 7)) add(N == 0, 34);
      if (!add(in_set(SE, {0, 1, 4, 7, 9, 12}), 5)) add(S == 0, 35);
      return 0;
    case 4: case 12:
      add(E == 0, 14); add(Z(W, SW, NW), 15);
      if (!add(in_set(SW, {0, 1, 3, 5, 9, 11}), 10)) add(S == 0, 37);
      if (!add(in_set(NW, {0, 2, 3, 6, 10, 11}), 8)) add(N == 0, 36);
      return 1;
    case 5:
      if (!add(in_set(SW, {0, 8, 14, 15}), 6)) { add(W == 0, 12); add(S == 0, 35); }
      if (!add(in_set(NE, {0, 2, 4, 8, 10, 12}), 7)) { add(in_set(N, {0, 2, 10}), 34); add(in_set(E, {0, 4, 12}), 28); }
      add(in_set(S, {1, 9}) && in_set(SW, {3, 11}), 35); add(in_set(SW, {1, 9}) && in_set(W, {3, 11}), 12);
      add(NE == 13, 22); add(SE == 13, 22); add(in_set(NW, {1, 9}), 23); add(E == 0, 28);
      return 0;
    case 6:
      if (!add(in_set(NW, {0, 7, 13, 15}), 4)) { add(W == 0, 12); add(N == 0, 34); }
      if (!add(in_set(SE, {0, 1, 4, 7, 9, 12}), 5)) { add(in_set(S, {0, 1, 9}), 35); add(in_set(E, {0, 4, 12}), 28); }
      add(in_set(SW, {2, 10}), 23); add(W == 0, 12); add(NE == 14, 22); add(E == 0, 28); add(N == 0, 34);
      add(in_set(W, {3, 11}) && in_set(NW, {2, 10}), 12); add(in_set(NW, {3, 11}) && in_set(N, {2, 10}), 34);
      return 0;
    case 7:
      if (!add(in_set(NW, {0, 2, 3, 6, 10, 11}), 8)) { add(in_set(W, {0, 3, 11}), 26); add(in_set(N, {0, 2, 10}), 36); }
      if (!add(in_set(SE, {0, 6, 14, 16}), 9)) { add(E == 0, 14); add(S == 0, 37); }
      add(in_set(S, {1, 9}) && in_set(SE, {4, 12}), 37); add(in_set(SE, {1, 9}) && in_set(E, {4, 12}), 14);
      add(in_set(NE, {1, 9}), 20); add(in_set(W, {1, 9}), 21); add(NW == 13, 21);
      return 1;
    case 8:
      if (!add(in_set(SW, {0, 1, 3, 5, 9, 11}), 10)) { add(in_set(W, {0, 3, 11}), 26); add(in_set(S, {0, 1, 9}), 37); }
      if (!add(in_set(NE, {0, 5, 13, 16}), 11)) { add(N == 0, 36); add(E == 0, 14); }
      add(in_set(E, {4, 12}) && in_set(NE, {2, 10}), 14); add(in_set(NE, {4, 12}) && in_set(N, {2, 10}), 36);
      add(in_set(SE, {2, 10}), 20); add(NW == 14, 21); add(W == 0, 26);
      return 1;
    case 13:
      add(N == 0, 30); add(Z(S, SW, SE), 31); add(in_set(SE, {0, 6, 14, 16}), 9);
      add(in_set(SW, {0, 8}) || in_set(SE, {14, 15}), 6); add(in_set(S, {1, 9}), 22); add(in_set(SW, {1, 9}), 23);
      add(in_set(NW, {1, 9}), 23); add(in_set(NE, {1, 9}), 20); add(in_set(SE, {1, 9}), 20);
      return 3;
    case 14:
      add(Z(N, NE, NW), 33); add(S == 0, 32); add(in_set(NW, {0, 7, 13, 15}), 4); add(in_set(NE, {0, 5, 13, 16}), 11);
      add(E == 0, 20); add(W == 0, 23); add(in_set(SW, {2, 10}), 23); add(in_set(NW, {2, 10}), 23);
      add(in_set(SE, {2, 10}), 20); add(in_set(NE, {2, 10}), 20);
      return 3;
    case 15:
      add(W == 0, 26); add(Z(E, SE, NE), 27); add(in_set(W, {3, 5, 6, 11}), 26);
      if (!add(in_set(NE, {0, 5, 13, 16}), 11)) { add(N == 0, 36); add(in_set(N, {2, 10}), 36); add(in_set(NE, {2, 10}), 14); }
      if (!add(in_set(SE, {0, 6, 14, 16}), 9)) { add(S == 0, 37); add(in_set(SE, {1, 9}), 14); }
      add(NW == 14, 21); add(SW == 13, 26);
      return 1;
    case 16:
      add(E == 0, 28); add(Z(W, SW, NW), 29); add(in_set(E, {4, 7, 8, 12}), 28);
      if (!add(in_set(NW, {0, 7, 13, 15}), 4)) { add(N == 0, 34); add(in_set(N, {2, 10}), 34); add(in_set(NW, {2, 10}), 12); }
      if (!add(in_set(SW, {0, 8, 14, 15}), 6)) { add(S == 0, 35); add(in_set(SW, {1, 9}), 12); }
      add(NE == 14, 22); add(SE == 13, 28);
      return 0;
    default:
      return 0;
  }
}

// Removes duplicates front to back: a later equal entry is replaced by the then last one,
// which is compared again.
void remove_duplicates(std::vector<int>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    size_t j = i + 1;
    while (j < list.size()) {
      if (list[j] == list[i]) {
        list[j] = list.back();
        list.pop_back();
      } else {
        ++j;
      }
    }
  }
}

void record_sink(KVO_Draw_List* list, const uint8_t* shape_data, const uint8_t* frame_header, int32_t row,
                 int32_t left, int32_t top, uint32_t flags, const uint8_t* table, int32_t color, int32_t layer,
                 int32_t object_id, KVO_Shape* shape, int32_t frame) {
  if (list)
    list->add_shape(shape_data, frame_header, row, left, top, flags, table, color, layer, object_id, shape, frame,
                    shape, frame);
}

// Whether any span of the list meets the rectangle of w x h pixels at (x, y).
bool touches_spans(const KVO_Span_List& spans, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t y0 = std::max(y, spans.touched_first_row()), y1 = std::min(y + h - 1, spans.touched_last_row());
  const int32_t x1 = x + w - 1;
  for (int32_t row = y0; row <= y1; ++row) {
    if (spans.span_count(row) == 0 || spans.leftmost(row) > x1 || spans.rightmost(row) < x) continue;
    for (const KVO_Span_Node* n = spans.first_node(row); n && n->start <= x1; n = n->next)
      if (n->end >= x) return true;
  }
  return false;
}

void draw_frame(const uint8_t* data, const uint8_t* h, int32_t x, int32_t y, uint32_t flags) {
  const Frame_Fields f = frame_fields(h);
  span_draw_shape_frame(data, x, y, f.width, f.height, f.commands, f.outline, flags);
}

}  // namespace

// ---- per-tile questions ---------------------------------------------------------------------

int view::tile_state(int column, int row) const {
  const bool fog = map->fog != 0;
  if (!player || !map->visibility || map->all_visible) return fog ? 128 : 15;
  const uint32_t set = map->visibility->get_word(column, row);
  if (set & player->visible_mask) return 15;
  if (set & player->explored_mask) return fog ? 128 : 15;
  return 0;
}

int view::edge_shape(int column, int row, int map_width, int map_height, uint32_t mask, int off_map_hidden) const {
  auto lacks = [&](int c, int r) { return !(map->visibility->get_word(c, r) & mask); };
  uint32_t m = 0;
  // Sides: NW (0, -1), NE (+1, 0), SE (0, +1), SW (-1, 0).
  if (row > 0) m |= lacks(column, row - 1) ? 0x80 : 0;
  else if (off_map_hidden) m |= 0x80;
  if (column + 1 < map_width) m |= lacks(column + 1, row) ? 0x40 : 0;
  else if (off_map_hidden) m |= 0x40;
  if (row + 1 < map_height) m |= lacks(column, row + 1) ? 0x20 : 0;
  else if (off_map_hidden) m |= 0x20;
  if (column > 0) m |= lacks(column - 1, row) ? 0x10 : 0;
  else if (off_map_hidden) m |= 0x10;
  // Corners only from inside the map: N (+1, -1), E (+1, +1), S (-1, +1), W (-1, -1).
  auto corner = [&](int dc, int dr, uint32_t bit) {
    const int c = column + dc, r = row + dr;
    if (c >= 0 && r >= 0 && c < map_width && r < map_height && lacks(c, r)) m |= bit;
  };
  corner(+1, -1, 0x08);
  corner(+1, +1, 0x04);
  corner(-1, +1, 0x02);
  corner(-1, -1, 0x01);
  return tables.edge_table_built ? tables.edge_shapes[m] : 0;
}

void view::edge_shapes(int column, int row, bool fog, uint8_t& fog_edge, uint8_t& black_edge) const {
  const int mw = map->width, mh = map->height;
  const uint32_t seen = player->visible_mask, explored = player->explored_mask;
  if (!tables.edge_table_built) {
    fog_edge = black_edge = 0;
    return;
  }
  if (column < 1 || row < 1 || column + 1 >= mw || row + 1 >= mh) {
    // The map's border has its own rules.
    fog_edge = fog ? uint8_t(edge_shape(column, row, mw, mh, seen, 0)) : 0;
    black_edge = uint8_t(edge_shape(column, row, mw, mh, explored, 1));
    return;
  }
  const KVO_Unified_Visibility_Map& v = *map->visibility;
  // Bits 0x80 NW, 0x40 NE, 0x20 SE, 0x10 SW, 0x08 N, 0x04 E, 0x02 S, 0x01 W.
  const uint32_t words[8] = {v.get_word(column - 1, row - 1), v.get_word(column - 1, row + 1),
                             v.get_word(column + 1, row + 1), v.get_word(column + 1, row - 1),
                             v.get_word(column - 1, row),     v.get_word(column, row + 1),
                             v.get_word(column + 1, row),     v.get_word(column, row - 1)};
  uint32_t f = 0, b = 0;
  for (int i = 0; i < 8; ++i) {
    f |= uint32_t((words[i] & seen) == 0) << i;
    b |= uint32_t((words[i] & explored) == 0) << i;
  }
  fog_edge = fog ? tables.edge_shapes[f] : 0;
  black_edge = tables.edge_shapes[b];
}

int view::tile_frame(int terrain, int slope, int column, int row) const {
  if (!map || terrain < 0 || terrain >= KVO_Terrain_Entry::TABLE_SIZE) return -1;
  int32_t frame = -1;
  return map->terrains[size_t(terrain)].choose_frame(slope, column, row, frame) ? frame : -1;
}

// ---- the terrain pass -----------------------------------------------------------------------

void view::record_overlays() {
  if (overlays.empty()) return;
  const uint32_t t = now();
  bool ended = false;
  shape_draw_deferred = 1;
  shape_draw_list = current_list.get();
  shape_draw_list_add = &record_sink;
  shape_draw_flags = 0;
  shape_draw_object_id = -1;
  for (Overlay& o : overlays) {
    if (!o.shape || o.shape->frame_count() <= 0) continue;
    if (!o.started) o.started = true, o.start = t;
    if (o.frame_ms > 0) {
      const uint32_t steps = (t - o.start) / uint32_t(o.frame_ms);
      if (steps > 0) {
        o.start += steps * uint32_t(o.frame_ms);
        const int64_t next = int64_t(o.frame) + steps;
        if (next >= o.shape->frame_count() && o.mode == 2) ended = true;
        o.frame = int32_t(next % o.shape->frame_count());
      }
    }
    const int32_t x = o.map_x - view_origin_x, y = o.map_y - view_origin_y;
    shape_draw_layer = o.layer;
    shape_draw_row = y;
    o.shape->draw(target_area_, x, y, o.frame, o.table);
  }
  shape_draw_layer = 0;
  shape_draw_deferred = 0;
  if (ended) overlays.clear();   // the records of this frame stay drawn
}

void view::record_tile_objects(KVO_Tile* tile, int column, int row, int x, int y, int state) {
  const bool particles = tile->sprite_chain && world && world->tile_sprites;
  if ((!tile->object_count && !particles) || !target_area_) return;
  // The walk goes on down and right, one tile at a time. The objects there are fetched with
  // their walk row already; what drawing them waits on next is each one's sprite list and
  // then its first attachment: ask for the lists two tiles ahead and the attachments of the
  // next tile, whose lists were asked for a tile ago.
  if (column + 2 < map->width && row + 2 < map->height) {
    KVO_Tile* const* rows = map->get_tile_rows();
    const KVO_Tile* next = rows[row + 1] + column + 1;
    const KVO_Tile* after = rows[row + 2] + column + 2;
    for (int j = 0; j < after->object_count; ++j)
      if (const KVO_Static_Object* o = after->objects[j]) __builtin_prefetch(o->attached_sprites);
    for (int j = 0; j < next->object_count; ++j)
      if (const KVO_Static_Object* o = next->objects[j])
        if (const KVO_Object_Sprite_List* list = o->attached_sprites)
          if (const KVO_Sprite_List_Node* n = list->head()) __builtin_prefetch(n->node);
  }
  const int32_t ys = y + tile->elevation * half_height;
  shape_draw_deferred = 1;
  shape_draw_list = current_list.get();
  shape_draw_list_add = &KVO_Draw_List::record_shape;
  if (state == 0) current_list->set_layer_window(0, 5);
  shape_draw_flags = state == 0 || state == 128 ? SHAPE_DRAW_PATTERN : 0;
  for (int i = 0; i < tile->object_count; ++i) {
    KVO_Static_Object* o = tile->objects[i];
    if (!o) continue;
    shape_draw_object_id = o->id;
    shape_draw_row = ys + o->ground_y;
    o->draw(target_area_, x, ys, state);
  }
  if (state == 0) current_list->set_layer_window(0, KVO_Draw_List::MAX_LAYER);
  shape_draw_flags = 0;
  shape_draw_object_id = -1;
  // The tile's particles, at the same point, in every layer and without fog.
  if (particles) world->tile_sprites->draw_tile(tile->sprite_chain, x, ys, target_area_, state);
  shape_draw_deferred = 0;
}

bool view::check_looks(int32_t walk_rows, int32_t per_row) {
  Looks& k = looks_;
  KVO_Unified_Visibility_Map* v = map->visibility.get();
  // The walk's tiles and their neighbours: columns fall by one every other walk row, rows
  // rise the same way, and each walk row runs per_row tiles down and to the right.
  const int32_t c0 = std::max(walk_start_column - walk_rows / 2 - 2, 0);
  const int32_t c1 = std::min(walk_start_column + per_row + 1, map->width - 1);
  const int32_t r0 = std::max(walk_start_row - 8 - 1, 0);
  const int32_t r1 = std::min(walk_start_row - 8 + walk_rows / 2 + per_row + 1, map->height - 1);
  const bool same = v && player && k.map == map && k.player == player && k.visibility == v &&
                    k.seen == player->visible_mask && k.explored == player->explored_mask && k.fog == map->fog &&
                    k.all_visible == map->all_visible && k.start_column == walk_start_column &&
                    k.start_row == walk_start_row && k.walk_rows == walk_rows && k.per_row == per_row &&
                    k.c0 == c0 && k.r0 == r0 && k.c1 == c1 && k.r1 == r1 && tables.edge_table_built;
  const size_t slots = size_t(std::max(walk_rows, 0)) * size_t(std::max(per_row, 0));
  const int32_t cols = c1 - c0 + 1, rows = r1 - r0 + 1;
  if (!same) {
    k.map = map, k.player = player, k.visibility = v;
    k.seen = player ? player->visible_mask : 0, k.explored = player ? player->explored_mask : 0;
    k.fog = map->fog, k.all_visible = map->all_visible;
    k.start_column = walk_start_column, k.start_row = walk_start_row, k.walk_rows = walk_rows, k.per_row = per_row;
    k.c0 = c0, k.r0 = r0, k.c1 = c1, k.r1 = r1;
    k.slots.assign(slots, 0);
    k.words.clear();
    k.row_changed.assign(size_t(std::max(rows, 0)), 1);
    if (v && cols > 0 && rows > 0) {
      k.words.resize(size_t(cols) * size_t(rows));
      for (int32_t r = r0; r <= r1; ++r)
        std::memcpy(&k.words[size_t(r - r0) * size_t(cols)], &v->word(c0, r), size_t(cols) * 4);
    }
    return false;
  }
  for (int32_t r = r0; r <= r1; ++r) {
    uint32_t* kept = &k.words[size_t(r - r0) * size_t(cols)];
    const uint32_t* now = &v->word(c0, r);
    const bool changed = std::memcmp(kept, now, size_t(cols) * 4) != 0;
    k.row_changed[size_t(r - r0)] = changed;
    if (changed) std::memcpy(kept, now, size_t(cols) * 4);
  }
  return true;
}

void view::terrain_pass(int32_t screen_x, int32_t screen_y) {
  if (active_flashes > 0) update_flashes();
  for (auto& t : map->terrains) t.drawn_count = 0;
  KVO_Draw_List_Globals& g = draw_list_globals();
  const bool everything_explored = !player || !map->visibility || map->all_visible;
  // What the player may see of the map: its own and shared sight and exploration, or all
  // of it when the map's settings show everything (objects drawn elsewhere are counted).
  g.explored_mask = everything_explored ? ~0u : player->explored_mask | player->visible_mask;
  g.walking = true;
  current_list->reset();
  current_list->set_layer_window(0, KVO_Draw_List::MAX_LAYER);
  const bool was_valid = terrain_buffer_valid != 0;
  const int32_t w = get_width(), h = get_height();
  // Map pixels to terrain buffer pixels.
  const int32_t ox = origin_x + screen_x, oy = origin_y + screen_y;
  view_origin_x = ox;
  view_origin_y = oy;

  // Walk 1: states, edges, changes and the objects.
  // Written through a pointer held here: a push_back would read the vector again after
  // every object drawn, since drawing may reach anything.
  std::vector<Walk_Entry>& entries = walk_entries();
  const size_t most = size_t(std::max(2 * visible_rows + 36, 0)) * size_t(std::max(visible_columns + 13, 0));
  if (entries.size() < most) entries.resize(most);
  Walk_Entry* const first_entry = entries.data();
  Walk_Entry* next_entry = first_entry;
  size_t changed = 0;
  {
    int col = walk_start_column, row = walk_start_row - 8;
    const int walk_rows = 2 * visible_rows + 24 + (full_map_mode ? 12 : 0), per_row = visible_columns + 13;
    const bool fog_edges = map->fog && !everything_explored;
    const bool particles = world && world->tile_sprites;
    const int32_t tile_w = tile_width;
    const bool kept_looks = check_looks(walk_rows, per_row);
    const uint8_t* row_changed = looks_.row_changed.data();
    constexpr uint32_t STATE_KNOWN = 1u << 31, EDGES_KNOWN = 1u << 30;
    // Held here: drawing an object may reach anything, so members would be read again after
    // every tile that has something on it.
    KVO_Tile* const* const tile_rows = map->get_tile_rows();
    const int32_t map_w = map->width, map_h = map->height;
    const std::array<int16_t, 3>* const sizes = map->tile_sizes.data();
    const KVO_Unified_Visibility_Map* const vis = map->visibility.get();
    const int32_t looks_r0 = looks_.r0, looks_r1 = looks_.r1;
    const int32_t dx = scroll_dx_, dy = scroll_dy_;
    const bool counting = census != 0;
    uint32_t* const all_slots = looks_.slots.data();
    for (int i = 0; i < walk_rows; ++i) {
      // Column and row both rise along a walk row: its tiles on the map are one run of k.
      const int k0 = std::max({0, -col, -row});
      const int k1 = std::min({per_row, map_w - col, map_h - row});
      uint32_t* slots = all_slots + size_t(i) * size_t(per_row);
      // The objects lie scattered through memory and the first touch of each is what their
      // recording waits on most: ask for all of this row's at once, so the waits overlap.
      for (int k = k0, cc = col + k0, rr = row + k0; k < k1; ++k, ++cc, ++rr) {
        const KVO_Tile* t = tile_rows[rr] + cc;
        for (int j = 0; j < t->object_count; ++j) {
          if (const char* o = reinterpret_cast<const char*>(t->objects[j])) {
            __builtin_prefetch(o);
            __builtin_prefetch(o + 64);
          }
        }
      }
      int c = col + k0, r = row + k0;
      for (int k = k0; k < k1; ++k, ++c, ++r) {
        KVO_Tile* t = tile_rows[r] + c;
        const int32_t x = t->screen_x - ox, y = t->screen_y - oy;
        const int32_t bottom = y + sizes[size_t(std::min<int>(t->shape_type, 18))][1];
        const bool on_screen = x <= w - 1 && x + tile_w >= 0 && y <= h - 1 && bottom >= 0;
        const bool things = t->object_count || (particles && t->sprite_chain);
        // A tile off the screen is walked for what stands on it alone.
        if (!on_screen && !things) continue;
        uint32_t& look = slots[k];
        if (kept_looks && look &&
            (row_changed[r - looks_r0] | row_changed[std::max(r - 1, looks_r0) - looks_r0] |
             row_changed[std::min(r + 1, looks_r1) - looks_r0]))
          look = 0;
        if (!(look & STATE_KNOWN)) look = STATE_KNOWN | uint32_t(tile_state(c, r));
        Walk_Entry e{t, int16_t(c), int16_t(r), x, y, bottom, uint8_t(look), 0, 0, on_screen};
        if (on_screen) {
          if (!(look & EDGES_KNOWN)) {
            uint8_t fog_edge = 0, black_edge = 0;
            if (e.state != 0 && !everything_explored) edge_shapes(c, r, e.state == 15 && fog_edges, fog_edge, black_edge);
            look = (look & 0xFF) | STATE_KNOWN | EDGES_KNOWN | uint32_t(fog_edge) << 8 | uint32_t(black_edge) << 16;
          }
          e.fog_edge = uint8_t(look >> 8);
          e.black_edge = uint8_t(look >> 16);
          if (counting) ++map->terrains[size_t(t->terrain) % map->terrains.size()].drawn_count;
          // A tile the last frame did not show comes in through a scroll strip, which is drawn
          // anyway: its stored look from longer ago says nothing.
          const bool came_in = was_valid && t->drawn_visibility != 204 && !(t->view_flags & 64) &&
                               !(x + dx <= w - 1 && x + dx + tile_w >= 0 && y + dy <= h - 1 && bottom + dy >= 0);
          const bool same = came_in || (was_valid && e.state == t->drawn_visibility &&
                                        (e.state != 15 || e.fog_edge == t->drawn_edge_in_sight) &&
                                        (e.state == 0 || e.black_edge == t->drawn_edge_out_of_sight) &&
                                        !(t->view_flags & 64));
          if (!same) {
            ++changed;
            if (changed <= 96) dirty_rects.push_back({x, y, x + tile_w, bottom});
          }
          *next_entry++ = e;
        }
        if (things) {
          g.current_tile_set = vis ? vis->get_word(c, r) : ~0u;
          record_tile_objects(t, c, r, e.x, e.y, e.state);
        }
      }
      if (i & 1) ++row;
      else --col;
    }
  }
  // The building being placed follows the cursor as a ghost.
  const int32_t mode = view_game_state().interface_mode;
  if (mode == 1 || mode == 7 || mode == 8 || mode == 21) {
    shape_draw_deferred = 1;
    shape_draw_list = current_list.get();
    shape_draw_list_add = &record_sink;
    if (mode == 21) draw_mode_21_overlay();
    else draw_placement_preview();
    shape_draw_flags = 0;
    shape_draw_object_id = -1;
    shape_draw_deferred = 0;
  }
  // The selection box being dragged: white on a black line one pixel down and right, so it
  // shows on snow as on grass.
  if (drag_kind == 2) {
    const ui::Rect& clip = get_clip_rect();
    const int32_t x0 = std::min(press_x, last_drag_x) - clip.left, x1 = std::max(press_x, last_drag_x) - clip.left;
    const int32_t y0 = std::min(press_y, last_drag_y) - clip.top, y1 = std::max(press_y, last_drag_y) - clip.top;
    current_list->add_primitive(4, y0 + 1, x0 + 1, y0 + 1, x1 + 1, y1 + 1, 0, 0, 0, 0, 39, 0, -1);
    current_list->add_primitive(4, y0, x0, y0, x1, y1, 0, 0, 0, 0, 40, 255, -1);
  }
  record_overlays();
  current_list->make_layer_lists();

  match_records(was_valid);
  const bool full = !was_valid || changed > 96 || dirty_rects.size() > 160;
  prepare_dirty_terrain(full);

  // Walk 2: every tile touching a dirty rectangle, clipped to each one it touches.
  shape_draw_deferred = 0;
  const size_t redrawn = dirty_rects.size();
  for (Walk_Entry* ep = first_entry; ep < next_entry; ++ep) {
    Walk_Entry& e = *ep;
    KVO_Tile* t = e.tile;
    if (e.state != 0 && redrawn > 0) {
      const int s = std::min<int>(t->shape_type, VIEW_SLOPE_TYPES - 1);
      const uint8_t* unfogged = e.state == 15 ? tables.fog_region(s, e.fog_edge, 0) : nullptr;
      const uint8_t* fogged = e.state == 15 ? tables.fog_region(s, e.fog_edge, 1) : tables.fog_region(s, 0, 0);
      const uint8_t* black = e.black_edge >= 1 ? tables.black_region(s, e.black_edge) : nullptr;
      const KVO_Span_Table_Extent unfogged_extent = unfogged ? tables.fog_region_extent(s, e.fog_edge, 0) : KVO_Span_Table_Extent{};
      const KVO_Span_Table_Extent fogged_extent =
          e.state == 15 ? tables.fog_region_extent(s, e.fog_edge, 1) : tables.fog_region_extent(s, 0, 0);
      const int drawn = map->terrain_through_replacement(t->terrain);
      for (size_t i = 0; i < dirty_rects.size(); ++i) {
        const Rect& r = dirty_rects[i];
        if (e.x > r.x1 || e.x + tile_width < r.x0 || e.y > r.y1 || e.bottom < r.y0) continue;
        visible_spans->set_bounds(r.x0, r.y0, r.x1, r.y1);
        fogged_spans->set_bounds(r.x0, r.y0, r.x1, r.y1);
        if (unfogged) visible_spans->add_span_table(unfogged, e.x, e.y, unfogged_extent);
        if (fogged) fogged_spans->add_span_table(fogged, e.x, e.y, fogged_extent);
        if (black) {
          visible_spans->remove_span_table(black, e.x, e.y);
          fogged_spans->remove_span_table(black, e.x, e.y);
        }
        span_state.clip_x0 = r.x0, span_state.clip_y0 = r.y0, span_state.clip_x1 = r.x1, span_state.clip_y1 = r.y1;
        current_clip_ = r;
        if (draw_terrain_tile(t, drawn, e.x, e.y, e.column, e.row, e.state, unfogged != nullptr, fogged != nullptr))
          ++view_drawn_tiles;
      }
    }
    t->drawn_visibility = t->drawn_visibility_copy = e.state;
    t->drawn_edge_in_sight = e.fog_edge;
    t->drawn_edge_out_of_sight = e.black_edge;
    t->view_flags = uint8_t(t->view_flags & ~64);
  }
  visible_spans->set_bounds(0, 0, w - 1, h - 1);
  fogged_spans->set_bounds(0, 0, w - 1, h - 1);
  g.walking = false;
  finish_dirty_terrain(full);
  // Ground records into the terrain buffer, where the terrain was redrawn.
  draw_ground_records(full);
  // After a full redraw the frame's spans are those of the whole view.
  if (full) {
    std::swap(visible_spans, kept_visible_);
    std::swap(fogged_spans, kept_fogged_);
  }
  compose_frame(screen_x, screen_y, full || !was_valid);
  track_hover();
  view_origin_x = origin_x;
  view_origin_y = origin_y;
}

void view::draw_records(int first_layer, int last_layer, uint8_t* const* rows, const KVO_Span_List& frame_spans,
                        uint32_t extra_flags, const KVO_Span_List* changed_spans) {
  const int32_t w = get_width(), h = get_height();
  KVO_Draw_List& list = *current_list;
  // Shadow runs read the translation table; without one they leave the ground as it is.
  static const std::array<uint8_t, 256> identity = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i);
    return t;
  }();
  if (!span_get_translation_table()) span_set_translation_table(identity.data());
  // One loop for each case, so that the frame's own pass picks no list per record.
  auto pass = [&](auto choose) {
    for (int layer = first_layer; layer <= last_layer; ++layer) {
      for (const KVO_Draw_Record* r = list.layer_head(layer); r; r = r->next_in_layer) {
        const KVO_Span_List& spans = choose(r);
        span_set_target(rows, spans.first_nodes(), spans.last_nodes(), 0, 0, w - 1, h - 1);
        if (r->kind != 0) {
          const auto& p = r->p;
          const uint8_t c = uint8_t(r->flags);
          switch (r->kind) {
            case 2:
            case 9:
              for (int32_t y = std::max<int32_t>(p[1], 0); y <= std::min<int32_t>(p[3], h - 1); ++y) {
                if (p[5]) span_draw_hline(p[0], p[4], y, c);
                if (p[7]) span_draw_hline(p[6], p[2], y, 36);
              }
              break;
            case 4:
            case 5:
            case 1: {
              auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
                span_line_walk(x0, y0, x1, y1, [&](int32_t a, int32_t b, int32_t y) {
                  if (y >= 0 && y < h) span_draw_hline(a, b, y, c);
                });
              };
              if (r->kind == 5) line(p[0], p[1], p[2], p[3]);
              if (r->kind == 4) {
                line(p[0], p[1], p[2], p[1]);
                line(p[0], p[3], p[2], p[3]);
                line(p[0], p[1], p[0], p[3]);
                line(p[2], p[1], p[2], p[3]);
              }
              if (r->kind == 1)
                for (int i = 0; i < 4; ++i)
                  line(p[size_t(2 * i)], p[size_t(2 * i + 1)], p[size_t((2 * i + 2) % 8)], p[size_t((2 * i + 3) % 8)]);
              break;
            }
            default:
              break;
          }
          continue;
        }
        // A shape clear of every span is not decoded at all.
        if (!touches_spans(spans, r->x, r->y, load_le_i32(r->frame + 16), load_le_i32(r->frame + 20))) continue;
        bool restore = false;
        if (r->flags & SHAPE_DRAW_SPARSE) {
          span_set_stipple_masks(0x00FFFFFF, 0, 0xFFFF00FF, 0);
          restore = true;
        }
        if (r->flags & SHAPE_DRAW_CHECKER) {
          const uint32_t k = (r->flags >> 4) & 0xFF;
          span_set_stipple_masks(0xFF00FF00, k * 0x00010001u, 0x00FF00FF, k * 0x01000100u);
          restore = true;
        }
        span_set_player_color(r->player_color);
        span_set_extra_colors(r->outline_color, r->flash_color);
        if (r->table) span_set_translation_table(r->table);
        // Sprites draw from their frames decoded once into runs.
        const uint32_t flags = (r->flags & 3) | extra_flags;
        KVO_Shape* shape = r->shape;
        const Span_Frame_Runs* runs = shape && r->shape_frame >= 0 && r->shape_frame < shape->frame_count() &&
                                              shape->frame_header(r->shape_frame) == r->frame
                                          ? shape->get_frame_runs(r->shape_frame, (flags & SPAN_FLAG_MIRRORED) != 0)
                                          : nullptr;
        if (!runs || !span_draw_frame_runs(*runs, r->x, r->y, flags)) draw_frame(r->shape_data, r->frame, r->x, r->y, flags);
        if (restore) span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
        // Objects standing behind an occluder show through it as silhouettes.
        if (r->mask_shape && !list.occludables().empty()) {
          if (const KVO_Frame_Span_Table* mask = r->mask_shape->get_frame_spans(r->mask_frame)) {
            span_set_second_area(mask, r->x, r->y);
            for (const KVO_Draw_Record* q : list.occludables()) {
              if (q == r || q->p[5] > r->p[5] || q->layer > r->layer) continue;
              const Frame_Fields f = frame_fields(q->frame);
              // Every unit on the screen is a candidate; those clear of the mask draw nothing.
              if (q->x > r->x + mask->width - 1 || q->x + f.width - 1 < r->x || q->y > r->y + mask->height - 1 ||
                  q->y + f.height - 1 < r->y)
                continue;
              span_set_extra_colors(q->outline_color, q->flash_color);
              span_set_draw_mode(1, 1);
              span_draw_shape_frame_in_area(q->shape_data, q->x, q->y, f.width, f.height, f.commands, f.outline,
                                            q->flags & 3);
              span_set_draw_mode(0, 0);
            }
          }
        }
      }
    }
  };
  if (changed_spans)
    pass([&](const KVO_Draw_Record* r) -> const KVO_Span_List& { return r->spare_match ? frame_spans : *changed_spans; });
  else
    pass([&](const KVO_Draw_Record*) -> const KVO_Span_List& { return frame_spans; });
}

// ---- drawing a tile -------------------------------------------------------------------------

int view::draw_terrain_tile(KVO_Tile* tile, int terrain, int x, int y, int column, int row, int state, int visible_part,
                            int fogged_part) {
  if (terrain < 0 || terrain >= KVO_Terrain_Entry::TABLE_SIZE) return 0;
  const KVO_Terrain_Entry& te = map->terrains[size_t(terrain)];
  if (!tile->picture) compose_tile(tile, terrain, column, row);
  int flags = tile->view_flags;
  const View_Game_State& gs = view_game_state();
  if (gs.game_mode == 7 && gs.grid_spacing > 0 && !(flags & ~0x20)) {
    if (column % gs.grid_spacing == 0 || row % gs.grid_spacing == 0) flags |= 0x20;
    if (!(flags & 0xA0) && ((column + row) & 1)) flags |= 0x81;
  }
  KVO_Shape* shape = tile->picture ? tile->picture : te.shape;
  const int frame = tile->picture ? 0 : tile_frame(terrain, tile->shape_type, column, row);
  if (!shape || !shape->is_loaded() || frame < 0 || frame >= shape->frame_count()) return 0;
  // Terrain drawn as seen where the player does not see it would show what fog hides.
  if (state == 15 && player && map->visibility && !map->all_visible &&
      !(map->visibility->get_word(column, row) & player->visible_mask) && map->fog)
    ++draw_list_globals().unseen_terrain;
  draw_tile_frame(x, y, shape, frame, state, flags, visible_part, fogged_part);
  if (map->picture_cache && map->picture_cache->low_memory()) tile->picture = nullptr;
  return 1;
}

void view::draw_tile_frame(int x, int y, KVO_Shape* shape, int frame, int state, int flags, int visible_part,
                           int fogged_part) {
  const uint8_t* h = shape->frame_header(frame);
  const Frame_Fields f = frame_fields(h);
  const Rect& r = current_clip_;
  auto through = [&](const KVO_Span_List& spans, uint32_t mode, int32_t px, int32_t py) {
    span_set_target(terrain_buffer.rows(), spans.first_nodes(), spans.last_nodes(), r.x0, r.y0, r.x1, r.y1);
    draw_frame(shape->data(), h, px, py, mode);
  };
  if (flags & 16) {
    // Marked: drawn once with the mark's stipple, whatever the fog.
    span_set_stipple_masks(0x00FF00FF, 0x28002800, 0xFF00FF00, 0x00280028);
    through(*visible_spans, SPAN_FLAG_PATTERN, x - f.hot_x, y - f.hot_y);
    through(*fogged_spans, SPAN_FLAG_PATTERN, x - f.hot_x, y - f.hot_y);
  } else {
    if (flags & 32) span_set_stipple_masks(0x00FF00FF, 0x56005600, 0xFF00FF00, 0x00560056);
    if (flags & 128) {
      const uint32_t c = uint32_t(flags & 15) * 0x10001000u + 0x04000400u;
      span_set_stipple_masks(0x00FF00FF, c, 0xFF00FF00, c);
    }
    // A fogged tile (state 128) has only its fogged part, drawn with the fog's stipple.
    (void)state;
    if (fogged_part) through(*fogged_spans, SPAN_FLAG_PATTERN, x, y);
    if (visible_part) through(*visible_spans, (flags & (32 | 128)) ? SPAN_FLAG_PATTERN : 0, x, y);
  }
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  span_set_draw_mode(0, 0);
}

// ---- composing tile pictures ------------------------------------------------------------------

bool view::compose_tile(KVO_Tile* tile, int terrain, int column, int row) {
  const bool blend = (tile->flags & 1) && tables.derived_built && tables.blend_modes.size() == VIEW_BLEND_MODES &&
                     tables.template_frame;
  const bool slope = tile->shape_type != 0 && tile->shape_type < VIEW_SLOPE_TYPES;
  if (!blend && !slope) return false;
  KVO_Shape* source = map->terrains[size_t(terrain)].shape;
  int source_frame = tile_frame(terrain, 0, column, row);
  if (!flat_frame_base(source, source_frame)) return false;
  if (blend) {
    KVO_Shape* target = slope ? tables.template_frame.get() : map->get_tile_picture(tile);
    if (!target || target->frame_count() < 1) return false;
    if (!blend_tile(terrain, column, row, target)) {
      if (!slope) map->release_tile_picture(tile);
      return false;
    }
    source = target;
    source_frame = 0;
  }
  if (slope) {
    KVO_Shape* picture = map->get_tile_picture(tile);
    if (!picture || !project_tile(tile, column, row, source, source_frame, picture)) {
      map->release_tile_picture(tile);
      return false;
    }
  }
  return true;
}

bool view::blend_tile(int t, int column, int row, KVO_Shape* target) {
  // The target must hold 49 rows in the diamond's widths, back to back (the slope 0 template).
  const uint8_t* th = target->frame_header(0);
  const Frame_Fields tf = frame_fields(th);
  if (tf.height != VIEW_DIAMOND_ROWS) return false;
  uint8_t* tdata = target->data();
  const uint32_t tbase = load_le32(tdata + tf.commands);
  if (uint64_t(tbase) + uint64_t(diamond_command_size()) > target->data_size()) return false;
  for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r)
    if (load_le32(tdata + tf.commands + 4 * r) != tbase + uint32_t(diamond_row_offsets()[size_t(r)] - row_header(row_width(r))))
      return false;
  const auto& offsets = diamond_row_offsets();
  auto priority = [&](int u) { return map->terrains[size_t(u)].blend_priority; };
  // Column 6 of the terrain table is the terrain's blend type.
  auto blend_type = [&](int u) { return std::clamp<int>(map->terrains[size_t(u)].column_6, 0, 9); };
  const uint8_t* src = flat_frame_base(map->terrains[size_t(t)].shape, tile_frame(t, 0, column, row));
  if (!src) return false;
  // Neighbour terrains that blend in, lowest key (priority x 256 + terrain) first.
  std::vector<int> keys;
  int terrain_of[8];
  for (int i = 0; i < 8; ++i) {
    terrain_of[i] = -1;
    KVO_Tile* n = map->get_tile(column + BLEND_DX[i], row + BLEND_DY[i]);
    if (!n) continue;
    const int u = map->terrain_through_replacement(n->terrain);
    terrain_of[i] = u;
    if (u == t || priority(u) < priority(t)) continue;
    const int key = priority(u) * 256 + u;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  auto pixel_at = [&](const uint8_t* base, int r, int k) { return base[offsets[size_t(r)] + k]; };
  uint8_t* out = tdata + tbase;
  // Headers and end bytes, then the source copied in as the first pass's input.
  for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r) {
    uint8_t* p = out + offsets[size_t(r)] - row_header(row_width(r));
    p = row_commands(p, row_width(r));
    std::memcpy(p, src + offsets[size_t(r)], size_t(row_width(r)));
    p[row_width(r)] = 15;
  }
  const int shift = (column + row) % 4;
  const uint8_t* neutral = tables.color_table(VIEW_NEUTRAL_COLOR_TABLE);
  for (int key : keys) {
    const int u = key % 256;
    uint32_t mask = 0;
    for (int i = 0; i < 8; ++i)
      if (terrain_of[i] == u) mask |= 1u << i;
    const uint8_t* nb = flat_frame_base(map->terrains[size_t(u)].shape, tile_frame(u, 0, column, row));
    if (!nb) continue;
    const int mode_number = BLEND_MATRIX[blend_type(t)][blend_type(u)];
    const View_Blend_Mode& mode = tables.blend_modes[size_t(mode_number)];
    const View_Blend_Entry& entry = tables.blend_table[mask];
    bool alpha = false;
    for (uint8_t tile_number : entry.tiles)
      if (tile_number != 255 && mode.has_alpha[std::min<size_t>(tile_number < 16 ? tile_number + shift : tile_number, 30)])
        alpha = true;
    int a_index = 0;
    if (!alpha) {
      uint32_t s = entry.set;
      if (shift > 0 && (s & 0xFFFF)) s = (s & 0xFFFF0000u) | (((s & 0xFFFF) << shift) & 0xFFFF);
      for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r)
        for (int k = 0; k < row_width(r); ++k, ++a_index)
          if (s & mode.tile_sets[size_t(a_index)]) out[offsets[size_t(r)] + k] = pixel_at(nb, r, k);
      continue;
    }
    std::vector<const uint8_t*> alphas;
    for (uint8_t tile_number : entry.tiles) {
      if (tile_number == 255) continue;
      const int tn = tile_number < 16 ? tile_number + shift : tile_number;
      if (tn < VIEW_BLEND_TILES && mode.has_alpha[size_t(tn)] && !mode.alpha[size_t(tn)].empty())
        alphas.push_back(mode.alpha[size_t(tn)].data());
    }
    for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r)
      for (int k = 0; k < row_width(r); ++k, ++a_index) {
        int a = 128;
        for (const uint8_t* al : alphas) a = std::min<int>(a, al[a_index]);
        const int l = 2 * a;
        uint8_t& px = out[offsets[size_t(r)] + k];
        if (l >= 256) continue;
        const uint8_t n = pixel_at(nb, r, k);
        if (l == 0 || !neutral) {
          px = n;
          continue;
        }
        const uint32_t s_rg = palette_rgb_split[px][0], s_b = palette_rgb_split[px][1];
        const uint32_t n_rg = palette_rgb_split[n][0], n_b = palette_rgb_split[n][1];
        const uint32_t red = (s_rg >> 16) * uint32_t(l) + (n_rg >> 16) * uint32_t(256 - l);
        const uint32_t green = (s_rg & 0xFFFF) * uint32_t(l) + (n_rg & 0xFFFF) * uint32_t(256 - l);
        const uint32_t blue = s_b * uint32_t(l) + n_b * uint32_t(256 - l);
        px = neutral[(red >> 11) << 10 | (green >> 11) << 5 | (blue >> 11)];
      }
  }
  return true;
}

bool view::project_tile(KVO_Tile* tile, int column, int row, KVO_Shape* source, int source_frame, KVO_Shape* target) {
  const int s = tile->shape_type;
  const View_Frame_Template* tmpl = tables.templates[size_t(s)].get();
  const int detail = std::clamp(view_game_state().graphics_detail, 0, 3);
  const View_Projection* proj = detail >= 2 ? tables.filter_maps[size_t(s)].get() : tables.low_quality_maps[size_t(s)].get();
  const uint8_t* src = flat_frame_base(source, source_frame);
  if (!tmpl || !proj || !src || target->frame_count() < 1) return false;
  // The source is read only inside its commands.
  if (uint64_t(proj->max_source) >= uint64_t(diamond_command_size())) return false;
  const Frame_Fields tf = frame_fields(target->frame_header(0));
  if (tf.height != tmpl->height) return false;
  uint8_t* tdata = target->data();
  std::vector<int> extra;
  const uint8_t* base_mask = nullptr;
  if (detail >= 2) {
    static constexpr int ND[8][2] = {{+1, -1}, {+1, 0}, {+1, +1}, {0, +1}, {-1, +1}, {-1, 0}, {-1, -1}, {0, -1}};
    int n[8];
    for (int i = 0; i < 8; ++i) {
      KVO_Tile* nt = map->get_tile(column + ND[i][0], row + ND[i][1]);
      n[i] = nt ? nt->shape_type : -1;
    }
    const int b = slope_masks(s, n, extra);
    remove_duplicates(extra);
    if (!tables.pattern_masks[size_t(b)].empty()) base_mask = tables.pattern_masks[size_t(b)].data();
  }
  const uint8_t* body = proj->body.data();
  for (int r = 0; r < tmpl->height; ++r) {
    const int n = proj->row_pixels[size_t(r)];
    const uint32_t at = load_le32(tdata + tf.commands + 4 * r);
    if (uint64_t(at) + uint64_t(row_header(n) + n + 1) > target->data_size()) return false;
    uint8_t* p = tdata + at;
    if (n == 0) {
      *p = 15;
      continue;
    }
    p = row_commands(p, n);
    const uint8_t* rec = body + proj->row_start[size_t(r)];
    for (int i = 0; i < n; ++i) {
      if (detail < 2) {
        const uint16_t off = uint16_t(rec[0] | rec[1] << 8);
        p[i] = palette_remap_tables[rec[2]][src[off]];
        rec += 3;
        continue;
      }
      const uint16_t head = uint16_t(rec[0] | rec[1] << 8);
      const int samples = head & 15, a = head >> 4;
      rec += 2;
      uint32_t colour = 0;
      if (detail == 2) {
        const uint32_t v = uint32_t(rec[0]) | uint32_t(rec[1]) << 8 | uint32_t(rec[2]) << 16;
        colour = palette_rgb15[src[v >> 9]];
      } else {
        uint32_t red = 0, green = 0, blue = 0;
        for (int k = 0; k < samples; ++k) {
          const uint32_t v = uint32_t(rec[3 * k]) | uint32_t(rec[3 * k + 1]) << 8 | uint32_t(rec[3 * k + 2]) << 16;
          const uint32_t weight = v & 511;
          const uint8_t px = src[v >> 9];
          red += weight * (palette_rgb_split[px][0] >> 16);
          green += weight * (palette_rgb_split[px][0] & 0xFFFF);
          blue += weight * palette_rgb_split[px][1];
        }
        red = std::min<uint32_t>(red, 65535), green = std::min<uint32_t>(green, 65535), blue = std::min<uint32_t>(blue, 65535);
        colour = (red >> 11) << 10 | (green >> 11) << 5 | (blue >> 11);
      }
      rec += 3 * samples;
      int light = base_mask ? base_mask[a] >> 2 : 8;
      for (auto it = extra.rbegin(); it != extra.rend(); ++it) {
        const auto& m = tables.pattern_masks[size_t(*it)];
        if (m.empty()) continue;
        const uint8_t v = m[size_t(a)];
        if (v & 1) continue;
        light = (v & 2) ? std::max(light, v >> 2) : std::min(light, v >> 2);
      }
      const auto& lm = tables.light_maps[size_t(light % 32 % VIEW_LIGHT_MAPS)];
      const uint8_t* table = tables.color_table(lm.empty() ? VIEW_NEUTRAL_COLOR_TABLE : lm[size_t(a)]);
      p[i] = table ? table[colour] : src[0];
    }
    p[n] = 15;
  }
  return true;
}
