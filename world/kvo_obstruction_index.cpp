// The ground obstruction index: set-up, the tile grid, filing objects and terrain entries in
// the quadtree, extra entries, checksums and debug lines. The queries are in
// kvo_obstruction_query.cpp.
#include "world/kvo_obstruction_index.h"

#include <algorithm>
#include <bit>

#include "objects/kvo_static_object.h"
#include "world/kvo_map_host.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// Keeps a grid of tile words and a quadtree of pooled entries in step with the objects standing on
// one map. Setup sizes both from the host's map; file_entry then turns a box into a level and a
// bucket and inserts the entry there by id. place_object and remove_object change tile words, an
// entry or both, depending on the obstruction type, while terrain and extra entries share the same
// filing code and pool. Entry pointers live only as long as the pool, so objects that outlive the
// index must be detached before shutdown.
KVO_Obstruction_Index* ground_obstruction_index = nullptr;
KVO_Obstruction_Index* air_obstruction_index = nullptr;

namespace {

// Truncation toward zero that stays defined for coordinates far off the map or not numbers.
int32_t to_int(double v) {
  // The comparison is negated so that a NaN, which fails every comparison, also ends here instead
  // of reaching the undefined cast.
  if (!(v > -1.0e6)) return -1000000;
  if (v > 1.0e6) return 1000000;
  return static_cast<int32_t>(v);
}

uint32_t rotl(uint32_t v, int n) { return std::rotl(v, n); }

}  // namespace

// Placing and removing both read the object through this snapshot. Without a master the type stays
// 0, which both refuse; without an owner the player number is 0.
KVO_Index_Footprint index_footprint(const KVO_Static_Object* o) {
  KVO_Index_Footprint f;
  f.id = o->id;
  f.x = o->x, f.y = o->y;
  f.player = o->owner ? o->owner->player_number : 0;
  if (const KVO_Master_Static_Object* m = o->master) {
    f.radius_x = m->x_radius, f.radius_y = m->y_radius;
    f.obstruction_type = m->obstruction_kind;
    f.obstruction_class = m->obstruction_class;
    f.movement_layer = m->movement_layer;
  }
  return f;
}

// The classes are single bits, so a set of them can be ORed into a mask and tested against a tile
// word with one AND.
uint8_t terrain_class_of(int32_t terrain) {
  switch (terrain) {
    case 1: case 15: case 16: case 22: case 23: return 1;
    case 2: case 4: case 37: return 2;
    default: return 4;
  }
}

// ---- entry pool

KVO_Obstruction_Entry_Pool::KVO_Obstruction_Entry_Pool(int32_t first_block, int32_t growth_) : growth(growth_) {
  if (first_block > 0) add_block(first_block);
}

// Each block is its own allocation, so growing the block list never moves an entry and the
// pointers held by buckets and objects stay valid.
void KVO_Obstruction_Entry_Pool::add_block(int32_t size) {
  if (static_cast<int32_t>(blocks.size()) >= block_capacity) reserve(block_capacity + 4);
  blocks.push_back(std::make_unique<KVO_Obstruction_Entry[]>(size));
  block_sizes.push_back(size);
  // No block is being carved, so the new one becomes current. allocate sets -1 when it uses up the
  // last block.
  if (current_block < 0) {
    current_block = static_cast<int32_t>(blocks.size()) - 1;
    next_free = 0;
  }
  total += size;
  available += size;
}

// available counts both the free list and the uncarved rest of the blocks. When it is 0 the free
// list is empty and no block is current, so add_block supplies the block that is carved next.
// Recycled entries go out first, and the entry is reset to its defaults before it is returned.
KVO_Obstruction_Entry* KVO_Obstruction_Entry_Pool::allocate() {
  if (available == 0) add_block(growth);
  KVO_Obstruction_Entry* e;
  if (free_list) {
    e = free_list;
    free_list = e->next;
  } else {
    e = &blocks[current_block][next_free++];
    if (next_free >= block_sizes[current_block]) {
      current_block = current_block + 1 < static_cast<int32_t>(blocks.size()) ? current_block + 1 : -1;
      next_free = 0;
    }
  }
  --available;
  *e = KVO_Obstruction_Entry{};
  return e;
}

// Reuses next as the free list link, so a caller walking a chain must read next before releasing.
// The entry must already be out of its bucket, because its bucket and position are wiped here.
void KVO_Obstruction_Entry_Pool::release(KVO_Obstruction_Entry* entry) {
  if (!entry) return;
  entry->next = free_list;
  entry->bucket = -1;
  entry->position = -1;
  free_list = entry;
  ++available;
}

// n counts blocks, not entries.
void KVO_Obstruction_Entry_Pool::reserve(int32_t n) {
  if (n < block_capacity) return;
  blocks.reserve(n);
  block_sizes.reserve(n);
  block_capacity = n;
}

// ---- index life

KVO_Obstruction_Index::KVO_Obstruction_Index() { reset(); }

KVO_Obstruction_Index::~KVO_Obstruction_Index() { KVO_Obstruction_Index::shutdown(); }

// Reaches objects through the entries filed in buckets, so it has to run before the buckets are
// cleared.
void KVO_Obstruction_Index::detach_objects() {
  for (Bucket& b : buckets)
    for (KVO_Obstruction_Entry* e : b.entries)
      if (KVO_Static_Object* o = e->object) {
        // Extra entries point at the same object as the main entry, so only the main entry itself
        // may clear main_entry.
        if (o->main_entry == e) o->main_entry = nullptr;
        o->extra_entries = nullptr;
      }
}

// Leaves the pool alone while dropping the pointers into it, which is why shutdown_common destroys
// the pool before calling this.
void KVO_Obstruction_Index::reset() {
  set_up = false;
  host = nullptr;
  width = height = 0;
  width_f = height_f = 0;
  tiles.clear();
  rows.clear();
  terrain_entry_count = 0;
  root_side = 0;
  level_count = 0;
  buckets.clear();
  level_by_span.fill(-1);
  levels.fill(Level{});
  edits.fill(Extra_Edit{});
  set_ignore_list(0, nullptr, 0);
  set_hit_buffer(nullptr, nullptr, 0);
  set_margin(0, 0);
  for (auto& list : debug_lists) {
    list.lines.reserve(debug_list_room);
    list.colours.reserve(debug_list_room);
    list.lines.clear();
    list.colours.clear();
  }
  change_callback = nullptr;
  callback_data = nullptr;
  terrain_entries = nullptr;
  border_entries.fill(nullptr);
}

bool KVO_Obstruction_Index::setup(KVO_Map_Host* map_host) { return setup_common(map_host, true); }

bool KVO_Obstruction_Index::setup_common(KVO_Map_Host* map_host, bool with_tiles) {
  // The old index is torn down before the new host is checked, so a failed second setup leaves an
  // empty index, not the previous one.
  if (set_up) {
    detach_objects();
    shutdown();
  }
  if (!map_host) return false;
  const int32_t w = map_host->map_width(), h = map_host->map_height();
  if (w < 1 || h < 1 || w > max_map_side || h > max_map_side) return false;
  host = map_host;
  width = w, height = h;
  width_f = static_cast<float>(w), height_f = static_cast<float>(h);
  if (with_tiles) {
    tiles.assign(static_cast<size_t>(w) * h, 0);
    rows.resize(h);
    // The row pointers aim into the tile vector, so it must not be resized while they are in use.
    for (int32_t y = 0; y < h; ++y) rows[y] = tiles.data() + static_cast<size_t>(y) * w;
  }
  // A quarter of the tiles first, then half that at a time; tiny maps still grow by 16.
  const int32_t n = static_cast<int32_t>(w * h * 0.25);
  // A 120 x 120 map starts with 3600 entries and grows by 1800; a 4 x 4 map starts with 4 and
  // grows by 16.
  pool = std::make_unique<KVO_Obstruction_Entry_Pool>(n, std::max(n / 2, 16));

  const int32_t larger = std::max(w, h);
  // The finest cells are 8 tiles wide, so the root is never smaller.
  root_side = 4096;
  while (root_side > 2 * larger && root_side > 8) root_side >>= 1;
  // The root side is now the smallest power of two above the larger map side, but at least 8. A
  // side of 120 gives 128, a shift of 7 and 5 levels; a side of 256 gives 512 and 7 levels, which
  // fits max_levels.
  const int32_t root_shift = std::countr_zero(static_cast<uint32_t>(root_side));
  level_count = root_shift - 3 + 1;
  for (int k = 0; k < max_levels; ++k) {
    if (k < level_count)
      levels[k] = {k, root_shift - k, root_side >> k, ((1 << (2 * k)) - 1) / 3};
    else
      levels[k] = Level{};
  }
  // Level k holds 4^k buckets, so the levels before it hold (4^k - 1) / 3, which is also the
  // level's first bucket. Five levels start at 0, 1, 5, 21 and 85 and need 341 buckets in total.
  buckets.assign(((1u << (2 * level_count)) - 1) / 3, Bucket{});
  for (int s = 0; s < 32; ++s) {
    // s is the XOR of two coordinates with the three bits inside an 8-tile cell dropped. Its bit
    // width is how many levels above the finest the two first share a cell: 0 stays at the finest
    // level, 1 goes up one, 2 or 3 go up two.
    const int v = level_count - 1 - std::bit_width(static_cast<unsigned>(s));
    level_by_span[s] = v < 0 ? -1 : v;
  }
  edits.fill(Extra_Edit{});
  set_up = true;
  // The four border entries are held for the life of the index and are not filed in a bucket here.
  for (auto& b : border_entries) b = pool->allocate();
  return true;
}

bool KVO_Obstruction_Index::shutdown() {
  shutdown_common();
  return true;
}

// Terrain entries and entries still held by objects go with the pool; the object pointers are not
// touched here.
void KVO_Obstruction_Index::shutdown_common() {
  if (pool)
    for (auto* b : border_entries) pool->release(b);
  border_entries.fill(nullptr);
  pool.reset();
  tiles.clear();
  tiles.shrink_to_fit();
  rows.clear();
  buckets.clear();
  reset();
}

// ---- tile grid

bool KVO_Obstruction_Index::fill_terrain_classes() {
  if (tiles.empty()) return true;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint32_t& w = rows[y][x];
      // Footprint bits 8-31 survive, but bit 7 is cleared with the class. Run this only while no
      // terrain entries exist, since their removal toggles that bit and would leave it set.
      w = (w & 0xFFFFFF00u) | terrain_class_of(host->tile_terrain(x, y));
    }
  return true;
}

uint32_t KVO_Obstruction_Index::get_terrain_mask(std::span<const float> restriction) const {
  uint32_t mask = 0;
  const size_t n = std::min<size_t>(restriction.size(), 32);
  // One usable terrain admits its whole class: values above 0 for terrains 0 and 1 give 4 | 1 = 5,
  // which covers every tile of class 4 or 1.
  for (size_t i = 0; i < n; ++i)
    if (restriction[i] > 0.0f) mask |= terrain_class_of(static_cast<int32_t>(i));
  return mask;
}

namespace {

// Clamps an inclusive tile rectangle to a w x h map; false when nothing of it is on the map.
bool clamp_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t w, int32_t h) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, w - 1), y1 = std::min(y1, h - 1);
  return x0 <= x1 && y0 <= y1;
}

}  // namespace

bool KVO_Obstruction_Index::mark_tiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t obstruction_class,
                                       int32_t player, KVO_Static_Object*) {
  if (tiles.empty() || !clamp_rect(x0, y0, x1, y1, width, height)) return true;
  const uint32_t c = static_cast<uint32_t>(obstruction_class) & 0x3F;
  // Class 5 for player 2 gives 0x500 | 0x4000 | 0x8000 | 0x20000 = 0x2C500. The old footprint bits
  // are replaced, not merged, so the last footprint marked on a tile is the one it shows.
  const uint32_t high = (c << tile_word::class_shift) | tile_word::covered | (c == 5 ? tile_word::class_5 : 0) |
                        (static_cast<uint32_t>(player) << tile_word::owner_shift);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) rows[y][x] = (rows[y][x] & 0xFF) | high;
  // The callback runs after the words are written and receives the rectangle as clamped to the
  // map, with inclusive corners.
  if (change_callback) change_callback(callback_data, x0, y0, x1, y1);
  return true;
}

bool KVO_Obstruction_Index::clear_tiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, KVO_Static_Object*) {
  if (tiles.empty() || !clamp_rect(x0, y0, x1, y1, width, height)) return true;
  // Drops the footprint bits whichever object wrote them, and keeps the terrain class and the
  // terrain entry bit.
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) rows[y][x] &= 0xFF;
  if (change_callback) change_callback(callback_data, x0, y0, x1, y1);
  return true;
}

void KVO_Obstruction_Index::set_change_callback(Change_Callback function, void* data) {
  change_callback = function;
  callback_data = data;
}

// ---- quadtree

int32_t KVO_Obstruction_Index::level_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  // A span index of 32 or more reaches past every table row: the root.
  const uint32_t sx_ = static_cast<uint32_t>(x0 ^ x1) >> 3, sy_ = static_cast<uint32_t>(y0 ^ y1) >> 3;
  // With 5 levels, x from 10 to 20 gives 30 >> 3 = 3 and so level 2, whose cells are 32 wide. A
  // narrow box can still land high: x from 31 to 32 gives 63 >> 3 = 7 and level 1, because it
  // straddles a cell border.
  const int32_t lx = sx_ < 32 ? level_by_span[sx_] : 0;
  const int32_t ly = sy_ < 32 ? level_by_span[sy_] : 0;
  // The axis that needs the coarser cell decides, and a -1 from the table means the root.
  return std::max(0, std::min(lx, ly));
}

int32_t KVO_Obstruction_Index::bucket_of(int32_t level, int32_t x, int32_t y) const {
  const Level& l = levels[level];
  // Cells are numbered row by row within a level, with 1 << level cells to a row.
  return l.first + (y >> l.shift) * (1 << level) + (x >> l.shift);
}

// A bucket keeps its entries in id order, so that its order, which the queries' answers and
// the entry checksum follow, depends only on what stands in it: a game loaded from a save
// files its moving units afresh and must come to the same order as the game that went on.
void KVO_Obstruction_Index::unfile_entry(KVO_Obstruction_Entry* entry) {
  if (entry->bucket < 0) return;
  auto& list = buckets[entry->bucket].entries;
  list.erase(list.begin() + entry->position);
  // The erase moved every later entry down one place, and each entry's stored position must match
  // its place for the next erase to hit the right one.
  for (size_t i = size_t(entry->position); i < list.size(); ++i) list[i]->position = static_cast<int32_t>(i);
  entry->bucket = -1;
  entry->position = -1;
}

void KVO_Obstruction_Index::file_entry(KVO_Obstruction_Entry* entry, float x0, float y0, float x1, float y1) {
  // Boxes reaching off the map are filed by their part on it.
  const int32_t ix0 = std::clamp(to_int(x0), 0, width - 1);
  const int32_t iy0 = std::clamp(to_int(y0), 0, height - 1);
  // The far edge is exclusive: a box from 8 to 16 covers tiles 8 to 15 and fits one finest cell.
  // The subtraction is done in double because a float near 200 would round so small a step away.
  const int32_t ix1 = std::clamp(to_int(static_cast<double>(x1) - 0.000001), ix0, width - 1);
  const int32_t iy1 = std::clamp(to_int(static_cast<double>(y1) - 0.000001), iy0, height - 1);
  const int32_t bucket = bucket_of(level_of(ix0, iy0, ix1, iy1), ix0, iy0);
  // Small moves usually end here. The bucket and order stay as they are, and the caller only has
  // to update the geometry.
  if (bucket == entry->bucket) return;
  unfile_entry(entry);
  auto& list = buckets[bucket].entries;
  if (list.size() == list.capacity()) list.reserve(list.capacity() + 16);
  entry->bucket = bucket;
  // The id must be set before filing, since it decides the place. Entries with equal ids, such as
  // an object's extra entries, keep the order in which they were filed.
  const auto at = std::upper_bound(list.begin(), list.end(), entry->id,
                                   [](int32_t id, const KVO_Obstruction_Entry* e) { return id < e->id; });
  const size_t from = size_t(at - list.begin());
  list.insert(at, entry);
  for (size_t i = from; i < list.size(); ++i) list[i]->position = static_cast<int32_t>(i);
}

// Does not unlink the entry from an object or from the terrain chain; the caller must do that.
void KVO_Obstruction_Index::remove_entry(KVO_Obstruction_Entry* entry) {
  if (!entry) return;
  unfile_entry(entry);
  pool->release(entry);
}

// ---- objects

bool KVO_Obstruction_Index::file_main_entry(KVO_Static_Object* object, const KVO_Index_Footprint& f, int t) {
  KVO_Obstruction_Entry* e = object->main_entry;
  if (!e) {
    e = pool->allocate();
    object->main_entry = e;
    e->flags = entry_active;
    e->object = object;
    e->id = f.id;
    // Shape type 0 matches no filed type, so the test below always sets the selectors on the first
    // filing.
    e->shape_type = 0;
  }
  const float x0 = f.x - f.radius_x, x1 = f.x + f.radius_x;
  const float y0 = f.y - f.radius_y, y1 = f.y + f.radius_y;
  file_entry(e, x0, y0, x1, y1);
  if (t != e->shape_type) {
    // A circle keeps its box in slots 4 to 7 of the geometry and a rectangle in slots 0 to 3;
    // box() reads through these selectors for both.
    e->selectors = t == 5 ? std::array<uint8_t, 4>{4, 5, 6, 7} : std::array<uint8_t, 4>{0, 1, 2, 3};
    e->shape_type = static_cast<uint8_t>(t);
  }
  switch (t) {
    case 2:
    case 3:
      e->kind = t == 2 ? 3 : 2;
      e->geometry = {x0, y0, x1, y1, 0, 0, 0, 0};
      return true;
    case 5:
      // The circle's radius is the x radius; its box uses the y radius for its y extent.
      e->kind = 2;
      e->geometry = {f.x, f.y, f.radius_x, f.radius_x * f.radius_x, x0, y0, x1, y1};
      return true;
    default:
      return false;
  }
}

// Also serves an object that is already filed: its main entry is reused and moves bucket only if
// its box now needs another one. Type 1 writes tiles only, type 2 tiles and an entry, and types 3
// and 5 an entry only. Type 10 links its tiles through the host and then counts as type 2.
bool KVO_Obstruction_Index::place_object(KVO_Static_Object* object) {
  if (!set_up || !object) return false;
  const KVO_Index_Footprint f = index_footprint(object);
  int t = f.obstruction_type;
  if (t == 0 || f.obstruction_class == 0) return false;
  if (t == 10) {
    // An existing main entry means the links were set by an earlier placement, so they are not set
    // again.
    if (!object->main_entry)
      host->set_tile_links(to_int(f.x), to_int(f.y), to_int(f.x - f.radius_x), to_int(f.y - f.radius_y),
                           to_int(f.x + f.radius_x - 0.01), to_int(f.y + f.radius_y - 0.01));
    t = 2;
  }
  if (t == 1 || t == 2) {
    // The last tile is inclusive, hence the - 1: x 10 with radius 2 marks columns 8 to 11.
    mark_tiles(to_int(f.x - f.radius_x), to_int(f.y - f.radius_y), to_int(f.x + f.radius_x) - 1,
               to_int(f.y + f.radius_y) - 1, f.obstruction_class, f.player, object);
    if (t == 1) return true;
  }
  return file_main_entry(object, f, t);
}

// The tiles to clear are worked out from the object's present position and master, so call this
// before either changes; otherwise the old footprint stays marked.
bool KVO_Obstruction_Index::remove_object(KVO_Static_Object* object) {
  if (!set_up || !object) return false;
  const KVO_Index_Footprint f = index_footprint(object);
  int t = f.obstruction_type;
  if (t == 0) return false;
  if (t == 10) {
    host->clear_tile_links(to_int(f.x - f.radius_x), to_int(f.y - f.radius_y), to_int(f.x + f.radius_x - 0.01),
                           to_int(f.y + f.radius_y - 0.01));
    t = 2;
  }
  if (t == 1 || t == 2) {
    clear_tiles(to_int(f.x - f.radius_x), to_int(f.y - f.radius_y), to_int(f.x + f.radius_x) - 1,
                to_int(f.y + f.radius_y) - 1, object);
    if (t == 1) return true;
  }
  if (!object->main_entry) return false;
  remove_entry(object->main_entry);
  object->main_entry = nullptr;
  return true;
}

void KVO_Obstruction_Index::set_object_flags(KVO_Static_Object* object, uint8_t nibble) {
  // Keeps the low four bits, among them entry_active. The new state must come already shifted into
  // bits 4-7, as entry_moving is.
  if (object && object->main_entry) object->main_entry->flags = (object->main_entry->flags & 0x0F) | nibble;
}

// ---- terrain entries

bool KVO_Obstruction_Index::add_terrain_entries(float x0, float y0, float x1, float y1, int32_t terrain_mask) {
  if (!set_up || tiles.empty()) return true;
  float minx = std::min(x0, x1), maxx = std::max(x0, x1);
  float miny = std::min(y0, y1), maxy = std::max(y0, y1);
  if (margin_on) minx -= margin, miny -= margin, maxx += margin, maxy += margin;
  const int32_t c0 = std::max(0, to_int(minx)), c1 = std::min(width - 1, to_int(maxx));
  const int32_t r0 = std::max(0, to_int(miny)), r1 = std::min(height - 1, to_int(maxy));
  // A tile gets an entry only if its class is outside the mask and it has none yet. With mask 4, a
  // tile of class 1 gets a blocking square and a tile of class 4 does not.
  const uint32_t test = (static_cast<uint32_t>(terrain_mask) & 0x7F) | tile_word::terrain_entry;
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c)
      if ((rows[r][c] & test) == 0) add_terrain_entry(c, r);
  return true;
}

void KVO_Obstruction_Index::add_terrain_entry(int32_t column, int32_t row) {
  if (!set_up || tiles.empty() || column < 0 || row < 0 || column >= width || row >= height) return;
  // This toggles the bit, so the tile must not have a terrain entry yet; add_terrain_entries tests
  // that before calling.
  rows[row][column] ^= tile_word::terrain_entry;
  KVO_Obstruction_Entry* e = pool->allocate();
  ++terrain_entry_count;
  e->flags = entry_active;
  const float c = static_cast<float>(column), r = static_cast<float>(row);
  e->geometry = {c, r, c + 1, r + 1, 0, 0, 0, 0};
  // Column and row are packed into the low 16 bits so that removal can find the tile again: column
  // 3, row 5 adds 0x305.
  e->id = terrain_entry_id_base + (column << 8) + row;
  e->shape_type = 3;
  e->kind = 2;
  e->next = terrain_entries;
  terrain_entries = e;
  file_entry(e, c, r, c + 1, r + 1);
}

void KVO_Obstruction_Index::remove_terrain_entries() {
  while (terrain_entries) {
    KVO_Obstruction_Entry* e = terrain_entries;
    // The next link has to be read first, because releasing the entry overwrites it.
    terrain_entries = e->next;
    const int32_t row = e->id & 0xFF, column = (e->id >> 8) & 0xFF;
    if (!tiles.empty()) rows[row][column] ^= tile_word::terrain_entry;
    remove_entry(e);
    --terrain_entry_count;
  }
}

// ---- extra entries

bool KVO_Obstruction_Index::begin_extra_edit(KVO_Static_Object* object, Extra_Edit** slot) {
  if (!set_up || !object) return false;
  for (auto& s : edits) {
    if (s.owner) continue;
    s.owner = object;
    s.entries.clear();
    s.entries.reserve(16);
    // The slot gets a working copy of the chain, while the entries themselves stay filed and
    // visible to queries until they are changed or removed.
    for (auto* e = object->extra_entries; e; e = e->next) {
      if (s.entries.size() + 1 >= s.entries.capacity()) s.entries.reserve(s.entries.capacity() + 16);
      s.entries.push_back(e);
    }
    if (slot) *slot = &s;
    return true;
  }
  // All slots are taken. A slot becomes free again only through commit_extra_edit or a reset of
  // the index.
  return false;
}

namespace {
bool range_ok(const KVO_Obstruction_Index::Extra_Edit* slot, int32_t first, int32_t count) {
  // The sum is made in size_t, so a large first and count cannot overflow. Callers skip a bad
  // range and still answer true.
  return slot && first >= 0 && count >= 0 && static_cast<size_t>(first) + count <= slot->entries.size();
}
}  // namespace

bool KVO_Obstruction_Index::mark_extra_changed(Extra_Edit* slot, int32_t first, int32_t count) {
  if (!range_ok(slot, first, count)) return true;
  for (int32_t i = first; i < first + count; ++i) slot->entries[i]->refile = 1;
  return true;
}

bool KVO_Obstruction_Index::remove_extra_range(Extra_Edit* slot, int32_t first, int32_t count) {
  if (!range_ok(slot, first, count)) return true;
  for (int32_t i = first; i < first + count; ++i) {
    // A filed entry would leave its bucket pointing into the free list.
    unfile_entry(slot->entries[i]);
    // Releasing rewrites the next link, so the object's own chain is broken until
    // commit_extra_edit rebuilds it. Nothing should walk that chain in between.
    pool->release(slot->entries[i]);
  }
  slot->entries.erase(slot->entries.begin() + first, slot->entries.begin() + first + count);
  return true;
}

void KVO_Obstruction_Index::clear_extra_edit(Extra_Edit* slot) {
  // The slot keeps its owner, so a commit must still follow to empty the object's chain and free
  // the slot.
  if (slot) remove_extra_range(slot, 0, static_cast<int32_t>(slot->entries.size()));
}

bool KVO_Obstruction_Index::commit_extra_edit(Extra_Edit* slot) {
  if (!slot || !slot->owner) return true;
  auto& list = slot->entries;
  // The chain is rebuilt whole from the slot's list, in list order, so removed entries drop out of
  // it.
  slot->owner->extra_entries = list.empty() ? nullptr : list.front();
  for (size_t i = 0; i < list.size(); ++i) {
    KVO_Obstruction_Entry* e = list[i];
    e->next = i + 1 < list.size() ? list[i + 1] : nullptr;
    // Only entries marked as changed have their box recomputed and are filed anew; the rest keep
    // their bucket.
    if (e->refile != 1) continue;
    if (e->object) e->id = e->object->id;
    auto& g = e->geometry;
    if (e->shape_type == 5) {
      // An edit need only set centre and radius. Centre (10, 12) with radius 2 gives the box 8,
      // 10, 12, 14 and the square 4, which must be refreshed along with it.
      g[4] = g[0] - g[2], g[5] = g[1] - g[2], g[6] = g[0] + g[2], g[7] = g[1] + g[2];
      g[3] = g[2] * g[2];
      file_entry(e, g[4], g[5], g[6], g[7]);
    } else {
      file_entry(e, g[0], g[1], g[2], g[3]);
    }
    e->refile = 0;
  }
  list.clear();
  list.shrink_to_fit();
  slot->owner = nullptr;
  return true;
}

bool KVO_Obstruction_Index::remove_extra_entries(KVO_Static_Object* object) {
  if (!object) return true;
  while (object->extra_entries) {
    KVO_Obstruction_Entry* e = object->extra_entries;
    object->extra_entries = e->next;
    remove_entry(e);
  }
  return true;
}

// ---- checksums

uint32_t KVO_Obstruction_Index::get_tile_checksum() const {
  uint32_t h = 0;
  // The rotation makes the order count: words 1, 2 give 10, while 2, 1 give 17.
  for (uint32_t w : tiles) h = rotl(h, 3) ^ w;
  return h;
}

uint32_t KVO_Obstruction_Index::get_entry_checksum() const {
  if (buckets.empty()) return 0;
  uint32_t h = 0;
  // Walks bucket by bucket in id order and mixes in no pointers or positions, so equal contents
  // give equal sums wherever the pool put the entries. Entries that are not filed do not count.
  for (const Bucket& b : buckets)
    for (const KVO_Obstruction_Entry* e : b.entries) {
      h = rotl(h, 2) ^ static_cast<uint32_t>(e->kind);
      h = rotl(h, 1) ^ (e->shape_type | e->refile << 8 | e->flags << 16 | static_cast<uint32_t>(e->temporary) << 24);
      h = rotl(h, 3) ^ static_cast<uint32_t>(e->id) ^
          (e->selectors[0] | e->selectors[1] << 8 | e->selectors[2] << 16 |
           static_cast<uint32_t>(e->selectors[3]) << 24);
      // Floats are compared by their bits, so the smallest difference shows. For a circle these
      // four slots are centre, radius and squared radius; its box is left out.
      h = rotl(h, 2) ^ std::bit_cast<uint32_t>(e->geometry[0]) ^ std::bit_cast<uint32_t>(e->geometry[1]) ^
          std::bit_cast<uint32_t>(e->geometry[2]) ^ std::bit_cast<uint32_t>(e->geometry[3]);
    }
  return h;
}

// ---- debug lines

void KVO_Obstruction_Index::add_debug_line(float x0, float y0, float x1, float y1, int32_t colour, int32_t list) {
  // Without a host there is no way to turn map positions into screen positions, so the line is
  // dropped.
  if (!host) return;
  int32_t a = 0, b = 0, c = 0, d = 0;
  host->ground_screen_position(x0, y0, a, b);
  host->ground_screen_position(x1, y1, c, d);
  add_debug_screen_line(a, b, c, d, colour, list);
}

void KVO_Obstruction_Index::add_debug_screen_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour,
                                                  int32_t list) {
  if (list < 0 || list >= debug_list_count) return;
  Debug_List& l = debug_lists[list];
  // A full list drops further lines silently at 1023, within the room reserved by reset, so adding
  // lines never reallocates.
  if (static_cast<int32_t>(l.lines.size()) >= debug_list_room - 1) return;
  l.lines.push_back({x0, y0, x1, y1});
  l.colours.push_back(colour);
}

void KVO_Obstruction_Index::clear_debug_lines(int32_t list) {
  if (list < 0 || list >= debug_list_count) return;
  // Lines and colours are matched by index, so both must be cleared together.
  debug_lists[list].lines.clear();
  debug_lists[list].colours.clear();
}
