// Visible maps, the unified visibility map, the sight tables and tile lists.
#include "world/kvo_visible_map.h"

#include <algorithm>
#include <cmath>

#include "app/core/field_bytes.h"
#include "app/core/record_io.h"
#include "world/kvo_map_host.h"

// Keeps fog of war in two matched forms: one player's byte per tile, which counts the sight
// sources on it, and a shared word per tile with the seen and explored bits of up to 16 players.
// Reveals and hides walk a sight table or a clipped rectangle, change the bytes, and touch the
// seen bit only when a tile gains its first source or loses its last. A reveal has to be undone by
// a hide of the same shape and place, or its tiles stay seen.
std::array<uint32_t*, 256> visibility_rows{};

namespace {

bool suspended = false;

// Odd rows are symmetric about the tile itself; even rows reach one further left and up, because
// their centre is the corner between four tiles.
struct Sight_Tables {
  std::array<std::vector<KVO_Sight_Row>, max_sight_radius + 1> odd, even;
  Sight_Tables() {
    for (int r = 0; r <= max_sight_radius; ++r) {
      for (int dy = -r; dy <= r; ++dy) {
        // The added 0.45 rounds the circle outward: at radius 2 and dy 2, sqrt(6.0025 - 4) is
        // about 1.41, so that row spans -1 to 1.
        const int h = static_cast<int>(std::floor(std::sqrt((r + 0.45) * (r + 0.45) - double(dy) * dy)));
        odd[r].push_back({dy, -h, h});
      }
      odd[r].push_back({sight_table_end, 0, 0});
      if (r == 0) {
        even[r].push_back({0, 0, 0});
      } else {
        for (int dy = -r; dy <= r - 1; ++dy) {
          // Mirrors the rows about the corner: dy -1 and dy 0 both give k 0, half a tile from the
          // centre.
          const int k = dy >= 0 ? dy : -dy - 1;
          int h = static_cast<int>(std::floor(std::sqrt((r - 0.05) * (r - 0.05) - (k + 0.5) * (k + 0.5)) - 0.5));
          // Radius 2 covers its whole 4 x 4 square.
          if (r == 2) h = 1;
          even[r].push_back({dy, -(h + 1), h});
        }
      }
      even[r].push_back({sight_table_end, 0, 0});
    }
  }
};

const Sight_Tables& tables() {
  static const Sight_Tables t;
  return t;
}

constexpr uint8_t fog_seen = 15;
constexpr uint8_t fog_explored = 128;

}  // namespace

// The span includes its end row, so a reader stops at sight_table_end. It points into tables built
// once and kept, so it stays valid.
std::span<const KVO_Sight_Row> KVO_Visible_Map::get_sight_table(int32_t radius, bool even) {
  const int32_t r = std::clamp(radius, 0, max_sight_radius);
  return even ? tables().even[r] : tables().odd[r];
}

// ---- tile list

KVO_Tile_List::KVO_Tile_List() : tiles(initial_capacity, Tile{0, 0}) {}

// Growing moves the array, which makes pointers taken earlier from get_items stale. Doubling
// relies on the array never being empty.
void KVO_Tile_List::add(int32_t x, int32_t y) {
  if (count >= static_cast<int32_t>(tiles.size())) tiles.resize(tiles.size() * 2, Tile{0, 0});
  tiles[count++] = {x, y};
  ++added;
}

void KVO_Tile_List::clear() {
  count = 0;
  added = 0;
  if (shrink_on_clear && tiles.size() > static_cast<size_t>(initial_capacity))
    std::vector<Tile>(initial_capacity, Tile{0, 0}).swap(tiles);
  shrink_on_clear = false;
}

int32_t KVO_Tile_List::take_added_count() {
  const int32_t n = added;
  added = 0;
  return n;
}

// ---- unified map

KVO_Unified_Visibility_Map::KVO_Unified_Visibility_Map(int32_t w, int32_t h)
    : width(std::clamp(w, 0, 256)), height(std::clamp(h, 0, 256)),
      words(static_cast<size_t>(width) * height, 0) {
  publish_rows();
  suspended = false;
}

KVO_Unified_Visibility_Map::~KVO_Unified_Visibility_Map() {
  // Only the current map's rows are published.
  if (height > 0 && visibility_rows[0] == words.data()) visibility_rows.fill(nullptr);
}

// Clears the whole table first, or the rows past this map's height would keep pointers from a
// taller one.
void KVO_Unified_Visibility_Map::publish_rows() {
  visibility_rows.fill(nullptr);
  for (int32_t y = 0; y < height && width > 0; ++y) visibility_rows[y] = words.data() + static_cast<size_t>(y) * width;
}

void KVO_Unified_Visibility_Map::set_suspended(bool on) { suspended = on; }
bool KVO_Unified_Visibility_Map::is_suspended() { return suspended; }

void KVO_Unified_Visibility_Map::write(KVO_Byte_Writer& out) const {
  out.i32(width);
  out.i32(height);
  if (width > 0 && height > 0)
    for (uint32_t w : words) out.i32(static_cast<int32_t>(w));
}

bool KVO_Unified_Visibility_Map::read_record(KVO_Byte_Reader& in, Record& r) {
  r.width = in.i32(), r.height = in.i32();
  if (!in.ok() || r.width < 0 || r.height < 0 || r.width > 256 || r.height > 256) return in.fail(), false;
  r.words.clear();
  if (r.width > 0 && r.height > 0) {
    r.words.resize(static_cast<size_t>(r.width) * r.height);
    // Read as one block: the record holds a word for every tile of the map.
    std::vector<uint8_t> block(r.words.size() * 4);
    in.bytes(block.data(), static_cast<uint32_t>(block.size()));
    for (size_t i = 0; i < r.words.size(); ++i) r.words[i] = load_le32(&block[4 * i]);
  }
  return in.ok();
}

void KVO_Unified_Visibility_Map::assign(Record&& r) {
  // Has to be worked out before the swap, which changes words.data().
  const bool was_published = visibility_rows[0] == words.data() || height == 0;
  width = r.words.empty() ? 0 : r.width;
  height = r.words.empty() ? 0 : r.height;
  words.swap(r.words);
  if (was_published) publish_rows();
}

bool KVO_Unified_Visibility_Map::read(KVO_Byte_Reader& in) {
  Record r;
  if (!read_record(in, r)) return false;
  assign(std::move(r));
  return true;
}

// ---- visible map

KVO_Visible_Map::KVO_Visible_Map(KVO_Map_Host* host_, KVO_Unified_Visibility_Map* unified_, int32_t p)
    : host(host_), unified(unified_) {
  width = unified ? unified->get_width() : 0;
  height = unified ? unified->get_height() : 0;
  cell_count = width * height;
  bytes.assign(static_cast<size_t>(cell_count), unexplored);
  set_player(p);
}

// Player 3 gets visible bit 0x8 and explored bit 0x80000. A number outside 0 to 15 gets no bits,
// so its updates leave the shared words as they are.
void KVO_Visible_Map::set_player(int32_t p) {
  player = p;
  visible_bit = p >= 0 && p < 16 ? 1u << p : 0;
  visible_clear = ~visible_bit;
  explored_bit = visible_bit << 16;
  explored_clear = ~explored_bit;
}

void KVO_Visible_Map::write(KVO_Byte_Writer& out) const {
  out.i32(width);
  out.i32(height);
  out.i32(explored_count);
  out.i16(static_cast<int16_t>(player));
  if (width > 0 && height > 0) out.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The unified map has to have its loaded size already, as the record is checked against it; its
// words are not rebuilt from these bytes.
std::unique_ptr<KVO_Visible_Map> KVO_Visible_Map::read(KVO_Byte_Reader& in, KVO_Map_Host* host,
                                                        KVO_Unified_Visibility_Map* unified) {
  const int32_t w = in.i32(), ht = in.i32();
  in.i32();  // the explored count, counted again from the bytes
  const int32_t p = in.i16();
  if (!in.ok() || !unified || p < 0 || p >= 16) return in.fail(), nullptr;
  // Its bytes pair with the unified words tile for tile.
  const bool empty = w <= 0 || ht <= 0;
  if (empty ? unified->get_width() * unified->get_height() != 0
            : (w != unified->get_width() || ht != unified->get_height()))
    return in.fail(), nullptr;
  std::unique_ptr<KVO_Visible_Map> m(new KVO_Visible_Map());
  m->host = host;
  m->unified = unified;
  m->width = empty ? 0 : w;
  m->height = empty ? 0 : ht;
  m->cell_count = m->width * m->height;
  m->bytes.assign(static_cast<size_t>(m->cell_count), unexplored);
  if (!m->bytes.empty()) in.bytes(m->bytes.data(), static_cast<uint32_t>(m->bytes.size()));
  if (!in.ok()) return nullptr;
  m->explored_count = static_cast<int32_t>(m->bytes.size() - std::count(m->bytes.begin(), m->bytes.end(), unexplored));
  m->set_player(p);
  return m;
}

// Seen wins over explored. With a mask of 0x6 for players 1 and 2, the explored test uses 0x60000.
int32_t KVO_Visible_Map::get_visibility(int32_t x, int32_t y) const {
  if (!unified || x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint32_t players = host ? host->vision_players(player) & 0xFFFF : visible_bit;
  const uint32_t w = unified->get_word(x, y);
  if (w & players) return fog_seen;
  if (w & (players << 16)) return fog_explored;
  return 0;
}

bool KVO_Visible_Map::shared_with_local() const {
  if (!host) return false;
  const int32_t local = host->local_player();
  return local >= 0 && host->shares_vision(local, player);
}

// The caller has already found the tile unexplored and changed its byte; a second call for the
// same tile would count it twice.
void KVO_Visible_Map::note_explored(int32_t x, int32_t y, bool shared) {
  ++explored_count;
  if (host) {
    if (KVO_Tile_List* list = host->explored_tiles(player)) list->add(x, y);
    if (shared)
      if (KVO_Tile_List* list = host->changed_tiles(host->local_player())) list->add(x, y);
  }
  unified->word(x, y) |= explored_bit;
}

// The states run on within one call: unexplored becomes 0, and 0 goes on to the first-source step,
// so a new tile ends at 1. The result includes a linked footprint: an untouched 2 x 2 one holding
// this tile gives 4.
int32_t KVO_Visible_Map::reveal_tile(int32_t x, int32_t y, bool display, bool circle, bool shared) {
  uint8_t& b = bytes[static_cast<size_t>(y) * width + x];
  int32_t fresh = 0;
  if (b == unexplored) {
    fresh = 1;
    ++explored_count;
    if (host) {
      if (KVO_Tile_List* list = host->explored_tiles(player)) list->add(x, y);
      if (circle) host->notify_tile_seen(player, x, y);
      if (shared)
        if (KVO_Tile_List* list = host->changed_tiles(host->local_player())) list->add(x, y);
    }
    // Seeing one tile of a linked footprint explores the whole footprint.
    int32_t rx, ry, x0, y0, x1, y1;
    // Tile (rx, ry) stands for the whole footprint: once it is explored, the rest is not explored
    // again from here. It may be this very tile, whose byte is still unexplored at this point.
    if (circle && host && host->tile_link_area(x, y, rx, ry, x0, y0, x1, y1) && rx >= 0 && ry >= 0 && rx < width &&
        ry < height && bytes[static_cast<size_t>(ry) * width + rx] == unexplored) {
      // A value other than 255 makes explore_rectangle pass over this tile, which was counted
      // above and would otherwise be counted twice.
      b = 1;
      fresh += explore_rectangle(x0, y0, x1, y1, display);
    }
    unified->word(x, y) |= explored_bit;
    b = 0;
  }
  if (b == 0) {
    if (display && host)
      if (uint8_t* fog = host->tile_fog(x, y)) *fog = fog_seen;
    unified->word(x, y) |= visible_bit;
    if (circle && host) host->notify_tile_seen(player, x, y);
    b = 1;
  } else if (b < most_sources) {
    // Stopping at 249 keeps the count from reaching 255, which means unexplored.
    ++b;
  }
  return fresh;
}

void KVO_Visible_Map::hide_tile(int32_t x, int32_t y, bool display) {
  uint8_t& b = bytes[static_cast<size_t>(y) * width + x];
  // An unexplored tile was never revealed: a hide without its reveal leaves it alone.
  if (b == unexplored) return;
  if (b >= 2) {
    --b;
    return;
  }
  b = 0;
  // The explored bit stays, so a query for this player alone drops from 15 to 128.
  unified->word(x, y) &= visible_clear;
  if (display && host)
    if (uint8_t* fog = host->tile_fog(x, y)) *fog = fog_explored;
}

namespace {

// Runs f(x, y) over the table's tiles around (x, y) clipped to a w x h map.
template <typename F>
void for_table(std::span<const KVO_Sight_Row> table, int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  for (const KVO_Sight_Row& row : table) {
    if (row.dy == sight_table_end) break;
    // 64-bit sums keep a centre far off the map from overflowing before it is clipped.
    const int64_t ty = static_cast<int64_t>(y) + row.dy;
    if (ty < 0 || ty >= h) continue;
    const int64_t c0 = std::max<int64_t>(0, static_cast<int64_t>(x) + row.first);
    const int64_t c1 = std::min<int64_t>(w - 1, static_cast<int64_t>(x) + row.last);
    for (int64_t tx = c0; tx <= c1; ++tx) f(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
  }
}

}  // namespace

// Overlapping circles add up tile by tile. The circle itself is not stored, so hide_circle needs
// the same centre, radius and table. While suspended, a call is dropped, not kept for later.
int32_t KVO_Visible_Map::reveal_circle(int32_t x, int32_t y, int32_t radius, bool even, bool display, int32_t,
                                       int32_t) {
  if (KVO_Unified_Visibility_Map::is_suspended() || !unified) return 0;
  const bool shared = shared_with_local();
  int32_t fresh = 0;
  for_table(get_sight_table(std::min(radius, max_sight_radius), even), x, y, width, height,
            [&](int32_t tx, int32_t ty) { fresh += reveal_tile(tx, ty, display, true, shared); });
  return fresh;
}

void KVO_Visible_Map::hide_circle(int32_t x, int32_t y, int32_t radius, bool even, bool display, int32_t, int32_t) {
  if (KVO_Unified_Visibility_Map::is_suspended() || !unified) return;
  for_table(get_sight_table(std::min(radius, max_sight_radius), even), x, y, width, height,
            [&](int32_t tx, int32_t ty) { hide_tile(tx, ty, display); });
}

// Corners may come in either order: on a map 100 wide, x 120 to -5 becomes 0 to 99. False means
// that no tile of the rectangle is on the map, as with an empty map, whose last column or row is
// -1.
bool KVO_Visible_Map::clip(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  x2 = std::min(x2, width - 1), y2 = std::min(y2, height - 1);
  return x1 <= x2 && y1 <= y2;
}

// Adds one source to each tile as a circle does, but sends no tile-seen notices and follows no
// links.
int32_t KVO_Visible_Map::reveal_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool display) {
  if (KVO_Unified_Visibility_Map::is_suspended() || !unified || !clip(x1, y1, x2, y2)) return 0;
  const bool shared = shared_with_local();
  int32_t fresh = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) fresh += reveal_tile(x, y, display, false, shared);
  return fresh;
}

void KVO_Visible_Map::hide_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool display) {
  if (KVO_Unified_Visibility_Map::is_suspended() || !unified || !clip(x1, y1, x2, y2)) return;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) hide_tile(x, y, display);
}

// Adds no source, so it needs no hide; tiles already explored, seen or not, are left alone.
// reveal_tile uses it for linked footprints.
int32_t KVO_Visible_Map::explore_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool display) {
  if (KVO_Unified_Visibility_Map::is_suspended() || !unified || !clip(x1, y1, x2, y2)) return 0;
  const bool shared = shared_with_local();
  int32_t fresh = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      uint8_t& b = bytes[static_cast<size_t>(y) * width + x];
      if (b != unexplored) continue;
      b = 0;
      ++fresh;
      note_explored(x, y, shared);
      if (display && host)
        if (uint8_t* fog = host->tile_fog(x, y)) *fog = fog_explored;
    }
  return fresh;
}

// Overwrites the source counts outright, even while suspended, and tells the host nothing: no
// lists, no notices, no fog.
void KVO_Visible_Map::set_all(uint8_t v) {
  std::fill(bytes.begin(), bytes.end(), v);
  if (!unified) return;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint32_t& w = unified->word(x, y);
      if (v == unexplored)
        w &= visible_clear & explored_clear;
      else if (v == 0)
        w &= visible_clear;
      else
        w |= visible_bit | explored_bit;
    }
  explored_count = v == unexplored ? 0 : cell_count;
}

void KVO_Visible_Map::explore_all() {
  if (KVO_Unified_Visibility_Map::is_suspended() || !unified) return;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t& b = bytes[static_cast<size_t>(y) * width + x];
      if (b != unexplored) continue;
      b = 0;
      note_explored(x, y, false);
    }
  // On a 256 x 256 map the list can take 65536 tiles, 128 times its first size; the flag gives
  // that memory back at the next clear.
  if (host)
    if (KVO_Tile_List* list = host->explored_tiles(player)) list->set_shrink_on_clear();
}

float KVO_Visible_Map::get_explored_fraction() const {
  return cell_count > 0 ? static_cast<float>(explored_count) / static_cast<float>(cell_count) : 0.0f;
}
