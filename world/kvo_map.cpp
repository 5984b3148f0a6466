// The map grid: construction from the world data file block or the text sources, new grids,
// screen and ground-height maths, and the three map records. Tile shapes and elevation
// rectangles are in kvo_map_shapes.cpp.
#include "world/kvo_map.h"

#include "scenario/random_map/kvo_random_map.h"

#include <algorithm>
#include <cmath>

#include "media/kvo_shape.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_air_obstruction_index.h"
#include "world/kvo_game_world.h"
#include "world/kvo_tile_lists.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"
#include "world/kvo_world_map_host.h"
#include "world/kvo_zone_map.h"

namespace {
int32_t trunc_i(float v) { return sprite_float_to_int(v); }
}  // namespace

// ---- construction --------------------------------------------------------------------------

KVO_Map::KVO_Map(KVO_Game_World* w) : world(w) { set_default_tile_size(); }

KVO_Map::KVO_Map(const char* border_file, const char* terrain_file, int16_t tw, int16_t th, int16_t step,
                 const Sound_Table& sounds, KVO_Game_World* w)
    : world(w) {
  tile_width = tw;
  tile_height = th;
  tile_half_width = int16_t(tw / 2);
  tile_half_height = int16_t(th / 2);
  elevation_step = step;
  make_default_tile_sizes();
  ok_ = read_border_text(border_file, sounds);
  // The terrain read is the left operand so that it runs even when the border read failed; with
  // the operands swapped, && would skip it and leave the terrain table unread.
  ok_ = read_terrain_text(terrain_file, sounds) && ok_;
}

// Takes the whole block from the stream before decoding it, so the stream ends up DATA_RECORD_SIZE
// bytes further on however many of them the fields use. When the block is short, the map keeps
// empty tables, gets the default tile sizes and reports failure through ok().
KVO_Map::KVO_Map(KVO_Byte_Reader& in, const Sound_Table& sounds, KVO_Game_World* w, int flag) : world(w) {
  std::vector<uint8_t> block(DATA_RECORD_SIZE);
  in.bytes(block.data(), DATA_RECORD_SIZE);
  if (!in.ok()) {
    ok_ = false;
    set_default_tile_size();
    return;
  }
  KVO_Memory_Reader r(block.data(), block.size());
  uint8_t skip[32];
  // Six 32-bit values that write_data puts first. With the 19 x 3 sizes of two bytes each and the
  // two bytes skipped after them, that is 24 + 114 + 2 = 140, which is TERRAIN_OFFSET.
  r.bytes(skip, 24);   // reserved and the run-time sizes
  for (auto& row : tile_sizes)
    for (int16_t& v : row) v = r.i16();
  r.bytes(skip, 2);
  for (KVO_Terrain_Entry& t : terrains) t.read(r);
  for (KVO_Border_Entry& b : borders) b.read(r);
  r.bytes(skip, 4 + 24);   // reserved and the run-time bounds
  terrain_count = r.i16();
  border_count = r.i16();
  r.bytes(skip, 2);
  tile_width = r.i16();
  tile_height = r.i16();
  // The record holds the half height before the half width, the reverse of the members' order.
  // write_data uses the same sequence, and the two must change together.
  tile_half_height = r.i16();
  tile_half_width = r.i16();
  elevation_step = r.i16();
  r.bytes(skip, 12 + 8 + 1);
  all_visible = r.u8();
  fog = r.u8();
  load_terrain_shapes(sounds);
  load_border_shapes(sounds);
  // The controller's record lies after the block, so it is read from the stream itself and not
  // from the block reader. During construction the virtual call reaches this class's own version,
  // even when a derived map is being built.
  if (flag && !read_random_map_controller(in)) ok_ = false;
}

// The structures go first, while the tiles and the host record they work through still exist. The
// table entries hold plain pointers to their shapes, so the map deletes these itself.
KVO_Map::~KVO_Map() {
  free_structures();
  free_tile_picture_cache();
  free_tile_lists();
  for (KVO_Terrain_Entry& t : terrains) delete t.shape;
  for (KVO_Border_Entry& b : borders) delete b.shape;
}

int KVO_Map::read_random_map_controller(KVO_Byte_Reader& in) {
  random_map = std::make_unique<KVO_Random_Map>(in);
  return random_map->ok();
}
// The world list names the files list, land, terrain, object; "none" is a file not given.
int KVO_Map::create_random_map_controller_text(const char* list, const char* land, const char* terrain,
                                               const char* object) {
  // A null or empty name counts as not given too, and reaches the controller as a null pointer.
  auto given = [](const char* n) { return n && *n && std::string(n) != "none" ? n : nullptr; };
  // The controller takes the list file last, although this method receives it first. It replaces
  // the former controller even when ok() then reports failure.
  random_map = std::make_unique<KVO_Random_Map>(given(land), given(terrain), given(object), given(list));
  return random_map->ok();
}

void KVO_Map::set_default_tile_size() {
  tile_width = 64;
  tile_height = 32;
  tile_half_width = 32;
  tile_half_height = 16;
  elevation_step = 16;
  make_default_tile_sizes();
}

// Derives the table from the current tile size and elevation step, so those must be set before the
// call. With 64 x 32 tiles and a step of 16, e is 8: shape 1 gives {64, 16, -8}, shape 2 {64, 48,
// 8}, shape 3 {64, 32, -8}, shape 15 {64, 32, 8} and shape 17 {32, 32, 0}. Shapes without a case
// keep the flat row {64, 32, 0}.
void KVO_Map::make_default_tile_sizes() {
  const int16_t W = tile_width, H = tile_height, E = elevation_step, e = int16_t(E / 2);
  for (int s = 0; s < 19; ++s) {
    std::array<int16_t, 3> row{W, H, 0};
    switch (s) {
      case 1: case 5: case 7: case 9: case 13: row = {W, E, int16_t(-e)}; break;
      case 2: case 6: case 8: case 10: case 14: row = {W, int16_t(H + E), e}; break;
      case 3: case 4: case 11: case 12: row = {W, H, int16_t(-e)}; break;
      case 15: case 16: row = {W, H, e}; break;
      case 17: case 18: row = {int16_t(W / 2), H, 0}; break;
      default: break;
    }
    tile_sizes[size_t(s)] = row;
  }
}

// ---- the grid ------------------------------------------------------------------------------

void KVO_Map::new_map(int32_t w, int32_t h) {
  if (w < 1 || h < 1) return;
  make_grid(w, h);
  update_screen_positions();
}

// Replaces the grid and everything built over it. The tiles' screen positions are left at zero, so
// a caller must place the tiles afterwards: new_map does it at once, the record readers after
// filling in the elevations.
void KVO_Map::make_grid(int32_t w, int32_t h) {
  if (!tiles.empty()) {
    // The players' objects go with the old grid (the players empty their lists).
    clear_tile_picture_cache();
    free_tile_picture_cache();
    tiles.clear();
    rows.clear();
    free_tile_lists();
  }
  width = w;
  height = h;
  min_x = min_y = 0;
  max_x = float(w);
  max_y = float(h);
  max_x_1 = float(w + 1);
  max_y_1 = float(h + 1);
  pixel_width = w * tile_width;
  pixel_height = h * tile_height;
  // The tiles move to new storage here, so every tile pointer taken earlier is dead and the row
  // pointers have to be rebuilt from it.
  tiles.assign(size_t(w) * size_t(h), KVO_Tile{});
  rows.assign(size_t(h) + 1, nullptr);
  for (int32_t y = 0; y < h; ++y) rows[size_t(y)] = &tiles[size_t(y) * size_t(w)];
  // Gives an index one past the bottom row real tiles to land on. get_tile still refuses y ==
  // height.
  rows[size_t(h)] = rows[0];
  for (KVO_Tile& t : tiles) t.elevation = 1;
  // Shape numbers are places in this list, held by anchor tiles. The new tiles have no links, so
  // numbering can start again from 1.
  link_shapes.clear();
  // Comes after the size is stored, because the visibility map is made from width and height.
  make_structures();
  setup_tile_lists();
}

void KVO_Map::make_structures() {
  free_structures();
  // Numbered across the program: a new map at an old one's address still reads as new.
  static uint32_t sets_made = 0;
  // Counted up before use, so the first set is 1 and 0 means that no set has been made yet.
  structures_made = ++sets_made;
  // Kept from one grid to the next. read_state relies on this: it reads its zone maps against the
  // host before the new grid exists and installs them afterwards.
  if (!structure_host) structure_host = std::make_unique<KVO_World_Map_Host>(world, this);
  zone_maps = std::make_unique<KVO_Zone_Map_List>(structure_host.get());
  visibility = std::make_unique<KVO_Unified_Visibility_Map>(width, height);
  // A map without a world gets lists for no players.
  visible_objects = std::make_unique<KVO_Visible_Object_Lists>(world ? int32_t(world->players.size()) : 0, 64);
  ground_index = std::make_unique<KVO_Obstruction_Index>();
  air_index = std::make_unique<KVO_Air_Obstruction_Index>();
  ground_index->setup(structure_host.get());
  air_index->setup(structure_host.get());
  ground_obstruction_index = ground_index.get();
  air_obstruction_index = air_index.get();
}

// Objects are detached from both indexes before these are destroyed. Calling this with nothing
// built does no harm, so make_structures can start with it.
void KVO_Map::free_structures() {
  if (ground_index) ground_index->detach_objects();
  if (air_index) air_index->detach_objects();
  // The process-wide pointer is cleared when it is this map's index; if another map has since put
  // its own there, that one stays. The comparison has to come before the reset, after which get()
  // returns null.
  if (ground_obstruction_index == ground_index.get()) ground_obstruction_index = nullptr;
  if (air_obstruction_index == air_index.get()) air_obstruction_index = nullptr;
  air_index.reset();
  ground_index.reset();
  visible_objects.reset();
  visibility.reset();
  zone_maps.reset();
}

// Makes the grid uniform: one terrain, one elevation, flat shape, no links and nothing drawn. The
// tiles' object lists and player coverage stay as they are, and so do the registered link shapes.
void KVO_Map::reset_tiles(uint8_t terrain, uint8_t elevation) {
  for (KVO_Tile& t : tiles) {
    t.terrain = terrain;
    t.elevation = elevation;
    t.shape_type = 0;
    t.screen_x = t.screen_y = 0;
    t.drawn_visibility = t.drawn_visibility_copy = t.view_flags = 0;
    t.drawn_edge_in_sight = t.drawn_edge_out_of_sight = 255;
    t.flags = t.link_data = t.deleting_guard = 0;
    t.picture = nullptr;
  }
  update_screen_positions();
}

void KVO_Map::reset_view_state() {
  for (KVO_Tile& t : tiles) {
    t.drawn_visibility = t.drawn_visibility_copy = t.view_flags = 0;
    t.drawn_edge_in_sight = t.drawn_edge_out_of_sight = 255;
  }
}

// Gives 0 for a place off the map, a number beyond the table, or a terrain that neither is loaded
// nor has a loaded replacement.
int32_t KVO_Map::get_terrain(int32_t x, int32_t y) {
  KVO_Tile* t = get_tile(x, y);
  if (!t) return 0;
  const int32_t n = t->terrain;
  if (n >= KVO_Terrain_Entry::TABLE_SIZE) return 0;
  const KVO_Terrain_Entry& e = terrains[size_t(n)];
  if (e.loaded) return n;
  // The tile's own number is returned, not the replacement's: terrain 5, unloaded but replaced by
  // a loaded 2, still gives 5. One replacement is looked at, not a chain of them.
  if (e.replacement >= 0 && e.replacement < KVO_Terrain_Entry::TABLE_SIZE && terrains[size_t(e.replacement)].loaded)
    return n;
  return 0;
}

// ---- screen maths ------------------------------------------------------------------------

void KVO_Map::get_screen_position(int32_t& sx, int32_t& sy, float x, float y, float z, int32_t ox, int32_t oy) {
  sx = ox + trunc_i((x + y) * float(tile_half_width));
  // Growing x moves a point right and up, growing y right and down, and each unit of z lifts it by
  // half a tile height. With 64 x 32 tiles and the origin at 0, the point (3, 1, 0) gives sx = 4 *
  // 32 = 128 and sy = (1 + 1 - 3) * 16 - 16 = -32.
  sy = oy + trunc_i((y + 1.0f - x - z) * float(tile_half_height)) - tile_half_height;
}

namespace {
// Height fraction h and base b of a point (fx, fy) of a tile of the given shape.
void slope_height(uint8_t shape, float fx, float fy, float& h, float& b) {
  // s splits the tile along the diagonal where fx + fy = 1, d along the one where fx = fy. Where a
  // shape has two formulas they agree on the dividing line, so the surface has no step: for shape
  // 1, 1 - fx equals fy when s is 1. The shapes with b = 1 are those with a positive vertical
  // offset in make_default_tile_sizes; a change to one set must be made in both.
  const float s = fx + fy, d = fx - fy;
  b = 0;
  switch (shape) {
    case 1: h = s >= 1 ? 1 - fx : fy; break;
    case 2: h = s >= 1 ? 1 - fy : fx; b = 1; break;
    case 3: h = std::min(1 - fx, 1 - fy); break;
    case 4: h = std::min(fx, fy); break;
    case 5: h = 1 - fx; break;
    case 6: h = 1 - fy; b = 1; break;
    case 7: h = fy; break;
    case 8: h = fx; b = 1; break;
    case 9: h = fx < fy ? fy - fx : 0; break;
    case 10: h = std::max(d, 0.0f); b = 1; break;
    case 11: h = s >= 1 ? 0 : 1 - s; break;
    case 12: h = s > 1 ? s - 1 : 0; break;
    case 13: h = s >= 1 ? fy : 1 - fx; break;
    case 14: h = s >= 1 ? fx : 1 - fy; b = 1; break;
    case 15: h = std::max(fx, fy); b = 1; break;
    case 16: h = std::max(1 - fx, 1 - fy); b = 1; break;
    default: h = 0; break;
  }
}
}  // namespace

bool KVO_Map::get_ground_screen_position(float x, float y, int32_t& sx, int32_t& sy, int relative) {
  sx = sy = 0;
  // Besides giving (0, 0) for an empty map, this protects the clamps below: with a maximum of 0
  // the upper bound would be less than the lower, which std::clamp does not allow.
  if (width <= 0 || height <= 0) return true;
  // Keeps the point strictly inside the last tile. On a map 100 wide, x = 100 becomes 99.995 and
  // falls in tile 99 instead of past the row's end.
  x = std::clamp(x, 0.0f, max_x - 0.005f);
  y = std::clamp(y, 0.0f, max_y - 0.005f);
  const int32_t tx = trunc_i(x), ty = trunc_i(y);
  const KVO_Tile& t = rows[size_t(ty)][tx];
  const float fx = x - float(tx), fy = y - float(ty);
  float h, b;
  slope_height(t.shape_type, fx, fy, h, b);
  sx = t.screen_x + trunc_i((fx + fy) * float(tile_half_width));
  // h raises the point and b lowers it, in half tile heights from the tile's own screen position.
  // On a flat 64 x 32 tile, fx = fy = 0 lands 16 pixels below screen_y at the left edge, and fx =
  // 1, fy = 0 lands at (32, 0), the top corner.
  sy = t.screen_y + trunc_i((fy + b + 1 - fx - h) * float(tile_half_height));
  // The map view's origin is subtracted once the view exists (relative requests).
  (void)relative;
  return true;
}

// Turns a pixel offset from the tile's screen position into a place within the tile. On a flat
// tile g is dx + dy and f - 1 is dy - dx, so half their sum is dy: offset (32, 16) in a 64 x 32
// tile gives (0.5, 0.5). A null tile counts as flat. Results are not clamped, so a pixel outside
// the diamond gives a value outside 0..1: offset (0, 0) gives dx = 0.5, dy = -0.5.
void KVO_Map::get_tile_point_from_screen(int32_t px, int32_t py, KVO_Tile* tile, float& dx, float& dy) {
  const float c = float(px) / float(tile_width), e = float(py) / float(tile_height);
  const float f = 2 * e, g = 2 * c;
  // The height correction, which moves the point back to where it would be drawn on flat ground.
  // For shape 5 and offset (24, 8) in a 64 x 32 tile, g = 0.75 and f = 0.5, so m = 0.75, dy = 0.5
  // and dx = 0.25; slope_height gives the same 0.75 at that place.
  float m = 0;
  switch (tile ? tile->shape_type : 0) {
    case 1: m = c <= 0.5f ? f - (1 - 2 * c) : f - (2 * c - 1); break;
    case 2: {
      const float cc = c <= 0.5f ? 1 - c : c;
      m = -(cc / 2) - (e - 0.5f);
      break;
    }
    case 3: m = e <= c / 2 ? 2 * (1 - c) - 1 + f : (1 - c) / 2 - (e - 0.5f); break;
    case 4: m = e <= (1 - c) / 2 ? g - 1 + f : c / 2 - (e - 0.5f); break;
    case 5: m = 1 - g + f; break;
    case 6: m = -(c / 2) - (e - 0.5f); break;
    case 7: m = g - 1 + f; break;
    case 8: m = -((1 - c) / 2) - (e - 0.5f); break;
    case 10: m = e >= 1 ? -1 : -e; break;
    case 11: m = c <= 0.5f ? 1 - 2 * c : 0; break;
    case 12: m = c <= 0.5f ? 0 : 2 * c - 1; break;
    case 13: m = c <= 0.5f ? 2 * (e + 0.5f - c) : 2 * (e + c - 0.5f); break;
    case 14: {
      const float cc = c > 0.5f ? 1 - c : c;
      m = -(cc / 2) - (e - 0.5f);
      break;
    }
    case 15: m = e <= 1 - c / 2 ? g - 1 + f : -((1 - c) / 2) - (e - 0.5f); break;
    case 16: m = e <= 1 - (1 - c) / 2 ? 1 - g + f : -(c / 2) - (e - 0.5f); break;
    default: m = 0; break;
  }
  dy = (m + f - 1 + g) / 2;
  dx = g - dy;
}

// ---- footprint links ----------------------------------------------------------------------

namespace {
constexpr uint8_t LINK_MASK = 0x60, LINK_MEMBER = 0x20, LINK_ANCHOR = 0x40;
int32_t nibble(int32_t v) { return v >= 8 ? v - 16 : v; }   // 4-bit two's complement
}  // namespace

// Returns the shape's number counted from 1, or 0 when there is none to register: a rectangle off
// the map, a single tile, or a full list. Shapes are compared by their extents around the anchor,
// so equal footprints anywhere on the map share a number, while one clipped at the map's edge gets
// its own.
int32_t KVO_Map::register_link_shape(int32_t ax, int32_t ay, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!clamp_rect(x0, y0, x1, y1)) return 0;
  if (x0 == x1 && y0 == y1) return 0;
  auto byte = [](int32_t v) { return uint32_t(uint8_t(int8_t(std::clamp(v, -128, 127)))); };
  // Anchor (5, 5) in the rectangle (4, 4)-(6, 7) has extents 1, 1, 1 and 2, packed as 0x02010101.
  const uint32_t packed = byte(ax - x0) | (byte(ay - y0) << 8) | (byte(x1 - ax) << 16) | (byte(y1 - ay) << 24);
  for (size_t i = 0; i < link_shapes.size(); ++i)
    if (link_shapes[i].packed == packed) return int32_t(i + 1);
  if (link_shapes.size() >= 255) return 0;   // the anchor's link data holds one byte
  // Growing in steps of eight here keeps the vector's own growth rule from deciding the capacity,
  // which write_state puts in the saved game.
  if (link_shapes.size() == link_shapes.capacity()) link_shapes.reserve(link_shapes.size() + 8);
  KVO_Link_Shape shape;
  shape.packed = packed;
  const int32_t W = x1 - x0 + 1, H = y1 - y0 + 1;
  const int32_t C = W == 1 ? 1 : W == 2 ? 2 : (W + 1) / 2;
  const int32_t R = H == 1 ? 1 : H == 2 ? 2 : (H + 1) / 2;
  // A limit on the points kept, not their exact number. A 6 x 6 footprint has C = R = 3 and so
  // room for 1 + 12 - 4 = 9.
  shape.sample_capacity = H == 1 ? 1 + C : H == 2 ? 1 + 2 * C : 1 + 2 * (C + R) - 4;
  auto add = [&](int32_t x, int32_t y) {
    if (x == ax && y == ay) return;
    const std::pair<int32_t, int32_t> p{x - ax, y - ay};
    if (std::find(shape.samples.begin(), shape.samples.end(), p) != shape.samples.end()) return;
    if (int32_t(shape.samples.size()) >= shape.sample_capacity) return;
    shape.samples.push_back(p);
  };
  // The corners go in first so that the limit cuts other edge points instead. In a 6 x 6 footprint
  // with its anchor inside, the four corners, two points from the top, two from the bottom and one
  // from the left fill the nine places. Points are offsets from the anchor, and the anchor itself
  // is left out.
  add(x0, y0);
  add(x1, y0);
  add(x1, y1);
  add(x0, y1);
  for (int32_t x = x0; x <= x1; x += 2) add(x, y0);
  for (int32_t x = x1; x >= x0; x -= 2) add(x, y1);
  for (int32_t y = y0; y <= y1; y += 2) add(x0, y);
  for (int32_t y = y1; y >= y0; y -= 2) add(x1, y);
  link_shapes.push_back(std::move(shape));
  return int32_t(link_shapes.size());
}

void KVO_Map::set_tile_links(int32_t ax, int32_t ay, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 == x1 && y0 == y1) return;
  // The corners are put in order here because the anchor test needs them so before clamp_rect is
  // reached.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (ax < x0 || ax > x1 || ay < y0 || ay > y1) return;
  if (!clamp_rect(x0, y0, x1, y1)) return;
  // The anchor was tested against the whole rectangle; being on the map as well, it is also inside
  // the clipped one, so the loop is sure to meet it.
  if (!get_tile(ax, ay)) return;
  const int32_t shape = register_link_shape(ax, ay, x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      KVO_Tile& t = rows[size_t(y)][x];
      // Clears both link bits and leaves the others, among them the blend flag.
      t.flags = uint8_t(t.flags & ~LINK_MASK);
      if (x == ax && y == ay) {
        t.flags |= LINK_ANCHOR;
        // May be 0 when the shape list is full. Members can still be followed to this anchor, but
        // get_link_rect then reports no rectangle.
        t.link_data = uint8_t(shape);
      } else {
        // A far member stores the longest step that fits and so points to a member nearer the
        // anchor. Ten tiles to the right it stores 7, and the tile reached stores 3, making two
        // steps. An offset of dx = -2, dy = 3 is stored as 0x3E.
        const int32_t dx = std::clamp(x - ax, -8, 7), dy = std::clamp(y - ay, -8, 7);
        t.flags |= LINK_MEMBER;
        t.link_data = uint8_t(((dy & 15) << 4) | (dx & 15));
      }
    }
}

// The footprint's shape stays registered, since other anchors may use the same number.
void KVO_Map::clear_tile_links(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 == x1 && y0 == y1) return;
  if (!clamp_rect(x0, y0, x1, y1)) return;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      rows[size_t(y)][x].flags = uint8_t(rows[size_t(y)][x].flags & ~LINK_MASK);
      rows[size_t(y)][x].link_data = 0;
    }
}

int32_t KVO_Map::follow_tile_links(int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
  // A step never returns to a tile it has seen, so width + height steps bound a good chain.
  for (int32_t steps = 0; steps <= width + height; ++steps) {
    KVO_Tile* t = get_tile(x, y);
    if (!t) return -1;
    const uint8_t state = t->flags & LINK_MASK;
    // Unlinked tiles end the walk as well as anchors, so a tile without links returns itself after
    // 0 steps. A caller that needs an anchor must check the state, as get_link_rect does.
    if (state != LINK_MEMBER) {
      ox = x;
      oy = y;
      return steps;
    }
    const int32_t dx = nibble(t->link_data & 15), dy = nibble(t->link_data >> 4);
    // A member with no offset would lead back to itself, so the chain counts as broken.
    if (dx == 0 && dy == 0) return -1;
    x -= dx;
    y -= dy;
  }
  return -1;
}

bool KVO_Map::get_link_rect(int32_t x, int32_t y, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  int32_t ax, ay;
  if (follow_tile_links(x, y, ax, ay) < 0) return false;
  const KVO_Tile* t = get_tile(ax, ay);
  if ((t->flags & LINK_MASK) != LINK_ANCHOR || t->link_data == 0 || t->link_data > link_shapes.size()) return false;
  const uint32_t p = link_shapes[t->link_data - 1u].packed;
  // The cast to a signed byte restores the sign lost in packing. The shape 0x02010101 at anchor
  // (5, 5) gives back (4, 4)-(6, 7).
  x0 = ax - int8_t(p & 255);
  y0 = ay - int8_t((p >> 8) & 255);
  x1 = ax + int8_t((p >> 16) & 255);
  y1 = ay + int8_t((p >> 24) & 255);
  return true;
}

// ---- records -------------------------------------------------------------------------------

void KVO_Map::write_data(KVO_Byte_Writer& out, const Sound_Table& sounds) {
  (void)sounds;   // the entries carry their sound's table index
  // Built in memory so that its length can be measured and padded. The fields must keep the order
  // and widths the reading constructor expects.
  KVO_Memory_Writer w;
  w.i32(0);
  w.i32(0);
  w.i32(width);
  w.i32(height);
  w.i32(pixel_width);
  w.i32(pixel_height);
  for (const auto& row : tile_sizes)
    for (int16_t v : row) w.i16(v);
  w.i16(0);
  for (const KVO_Terrain_Entry& t : terrains) t.write(w);
  for (const KVO_Border_Entry& b : borders) b.write(w);
  w.i32(0);
  for (float f : {min_x, min_y, max_x, max_y, max_x_1, max_y_1}) w.f32(f);
  w.i16(terrain_count);
  w.i16(border_count);
  w.i16(0);
  for (int16_t v : {tile_width, tile_height, tile_half_height, tile_half_width, elevation_step}) w.i16(v);
  for (int i = 0; i < 12 + 8 + 1; ++i) w.u8(0);
  w.u8(all_visible);
  w.u8(fog);
  while (w.bytes.size() < size_t(DATA_RECORD_SIZE)) w.u8(0);
  // Padded to DATA_RECORD_SIZE by now, so that the constructor's fixed-length read stops where the
  // next record begins.
  out.write(w.bytes.data(), uint32_t(w.bytes.size()));
}

void KVO_Map::write_random_map_controller(KVO_Byte_Writer& out) const {
  // Without a controller, a default one is written in its place, so a reader that expects the
  // record still finds one.
  if (random_map) random_map->write(out);
  else KVO_Random_Map().write(out);
}

void KVO_Map::write_scenario_tiles(KVO_Byte_Writer& out) {
  out.i32(width);
  out.i32(height);
  for (const KVO_Tile& t : tiles) {
    // Three bytes a tile, row by row, the third being zero and ignored on reading. A 2 x 2 map
    // takes 8 + 12 = 20 bytes.
    const uint8_t b[3] = {t.terrain, t.elevation, 0};
    out.write(b, 3);
  }
}

namespace {
// The largest grid a record may ask for: the 255 x 255 random maps and some room.
constexpr int32_t MAX_SIDE = 1024;
// Checked before memory is taken for the cells. At the limit, three bytes a tile come to
// 3,145,728, well within the 32-bit lengths used for reading.
bool sane_size(int32_t w, int32_t h) { return w >= 1 && h >= 1 && w <= MAX_SIDE && h <= MAX_SIDE; }
}  // namespace

bool KVO_Map::read_scenario_tiles(KVO_Byte_Reader& in) {
  const int32_t w = in.i32(), h = in.i32();
  if (!in.ok() || !sane_size(w, h)) {
    in.fail();
    return false;
  }
  std::vector<uint8_t> cells(size_t(w) * size_t(h) * 3);
  in.bytes(cells.data(), uint32_t(cells.size()));
  if (!in.ok()) return false;
  // Reached once all the cells are in, so a short or bad record leaves the present map as it was.
  make_grid(w, h);
  for (size_t i = 0; i < tiles.size(); ++i) {
    tiles[i].terrain = cells[3 * i];
    tiles[i].elevation = std::min<uint8_t>(cells[3 * i + 1], MAX_ELEVATION);
  }
  shape_and_place_all_tiles();
  return true;
}

// read_state takes these fields in exactly this order. Of each tile the record keeps just terrain
// and elevation; screen places and shapes are worked out again on loading.
void KVO_Map::write_state(KVO_Byte_Writer& out) {
  out.i32(width);
  out.i32(height);
  if (zone_maps)
    zone_maps->write(out);
  else
    out.i32(0);
  out.u8(all_visible);
  out.u8(fog);
  for (const KVO_Tile& t : tiles) {
    out.u8(t.terrain);
    out.u8(t.elevation);
  }
  out.i32(int32_t(link_shapes.size()));
  // Rounded up to a multiple of eight: a capacity of 9 is saved as 16.
  out.i32(int32_t((link_shapes.capacity() + 7) / 8 * 8));
  if (!link_shapes.empty()) {
    for (const KVO_Link_Shape& s : link_shapes) out.i32(int32_t(s.packed));
    for (const KVO_Link_Shape& s : link_shapes) {
      out.i32(int32_t(s.samples.size()));
      for (const auto& p : s.samples) {
        out.i32(p.first);
        out.i32(p.second);
      }
    }
  }
  if (visibility) {
    visibility->write(out);
  } else {
    out.i32(0);
    out.i32(0);
  }
}

bool KVO_Map::read_state_size(KVO_Byte_Reader& in, int32_t& width, int32_t& height) {
  width = in.i32();
  height = in.i32();
  if (!in.ok() || !sane_size(width, height)) {
    in.fail();
    return false;
  }
  return true;
}

// Everything is read into locals first and the map is changed only after the last check, so a
// failed read leaves the grid, its structures and the settings untouched.
bool KVO_Map::read_state(KVO_Byte_Reader& in) {
  int32_t w = 0, h = 0;
  if (!read_state_size(in, w, h)) return false;
  if (!structure_host) structure_host = std::make_unique<KVO_World_Map_Host>(world, this);
  std::unique_ptr<KVO_Zone_Map_List> zones = KVO_Zone_Map_List::read(in, structure_host.get(), w, h);
  if (!zones) return false;
  const uint8_t vis = in.u8(), fg = in.u8();
  std::vector<uint8_t> cells(size_t(w) * size_t(h) * 2);
  in.bytes(cells.data(), uint32_t(cells.size()));
  const int32_t count = in.i32(), capacity = in.i32();
  // A shape number must fit the anchor's single byte, hence at most 255 shapes.
  if (!in.ok() || count < 0 || count > 255 || capacity < count) {
    in.fail();
    return false;
  }
  std::vector<KVO_Link_Shape> shapes;
  // The room the list had grows on as it did before the save (a list grows by eight when
  // full, and the room is saved): a game loaded goes on saving what the saved one would.
  shapes.reserve(size_t(std::min(capacity, 256)));
  // Comes after the reserve: a resize within the reserved room does not reallocate, so the
  // capacity survives.
  shapes.resize(size_t(count));
  for (KVO_Link_Shape& s : shapes) s.packed = uint32_t(in.i32());
  for (KVO_Link_Shape& s : shapes) {
    const int32_t n = in.i32();
    if (!in.ok() || n < 0 || n > 4 * MAX_SIDE) {
      in.fail();
      return false;
    }
    // The limit itself is not in the record, so the loaded list counts as full.
    s.sample_capacity = n;
    for (int32_t i = 0; i < n; ++i) {
      // Read in two declarations because the order in which function arguments are evaluated is
      // not fixed; two reads inside the call could swap dx and dy.
      const int32_t dx = in.i32(), dy = in.i32();
      s.samples.emplace_back(dx, dy);
    }
  }
  KVO_Unified_Visibility_Map::Record seen;
  if (!in.ok() || !KVO_Unified_Visibility_Map::read_record(in, seen)) return false;
  // Has to precede the moves below: it empties link_shapes and makes fresh zone and visibility
  // maps, which would wipe out the loaded ones.
  make_grid(w, h);
  zone_maps = std::move(zones);
  visibility->assign(std::move(seen));
  all_visible = vis;
  fog = fg;
  const uint8_t* cell = cells.data();
  for (KVO_Tile& t : tiles) {
    t.terrain = cell[0];
    t.elevation = std::min<uint8_t>(cell[1], MAX_ELEVATION);
    cell += 2;
  }
  shape_and_place_all_tiles();
  link_shapes = std::move(shapes);
  return true;
}
