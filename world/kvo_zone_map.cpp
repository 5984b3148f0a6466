// Zone labelling by breadth-first flood fill over pooled work nodes, the adjacency and via
// matrices, the tile queries and the saved record.
#include "world/kvo_zone_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "app/core/field_bytes.h"
#include "app/core/node_pool.h"
#include "app/core/record_io.h"
#include "world/kvo_map_host.h"

namespace {

// A work-list node of the flood fill.
struct Fill_Node {
  int32_t x, y;
  Fill_Node* next;
};

// Limits a saved record may claim before it is taken as damaged.
constexpr int32_t max_saved_maps = 4096;
// Checked before the values are allocated, so a damaged count can ask for 4096 * 4 = 16384 bytes
// at most.
constexpr int32_t max_saved_values = 4096;

}  // namespace

KVO_Zone_Map::KVO_Zone_Map(KVO_Map_Host* host_, std::span<const float> v)
    : passability(v.begin(), v.end()), host(host_) {
  // A null host gives a 0 by 0 grid, so the loops in label never reach their call on the host. The
  // order is fixed: label needs the grid, and build_matrices needs the labels and zone_count.
  allocate_grid(host ? host->map_width() : 0, host ? host->map_height() : 0);
  label();
  build_matrices();
}

void KVO_Zone_Map::allocate_grid(int32_t w, int32_t h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  grid.assign(static_cast<size_t>(width) * height, unlabelled);
  rows.resize(height);
  // The row pointers point into the grid's storage, so they must be set again whenever the grid is
  // resized. Labelling and loading write into it in place and leave them valid.
  for (int32_t y = 0; y < height; ++y) rows[y] = grid.data() + static_cast<size_t>(y) * width;
  tile_counts.fill(0);
  reserved.fill(255);
}

// Compares just which terrains can be passed, since the labelling uses nothing else of the values:
// {1.0, 0.0} matches {0.5, -1.0}. Vectors of different length never match, even if the extra
// terrains are impassable.
bool KVO_Zone_Map::matches(std::span<const float> other) const {
  if (other.size() != passability.size()) return false;
  for (size_t i = 0; i < other.size(); ++i)
    if ((other[i] > 0.0f) != (passability[i] > 0.0f)) return false;
  return true;
}

void KVO_Zone_Map::relabel() {
  // The counts are get_zone_size's cache and would give the old sizes after a new labelling.
  tile_counts.fill(0);
  label();
  build_matrices();
}

void KVO_Zone_Map::label() {
  std::fill(grid.begin(), grid.end(), unlabelled);
  reserved.fill(255);
  // Terrains beyond the vector are impassable.
  std::vector<uint8_t> pass(grid.size());
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t t = host->tile_terrain(x, y);
      // Passability is worked out once per tile, so the fill below compares bytes and does not ask
      // the host again for every neighbour.
      pass[static_cast<size_t>(y) * width + x] =
          t >= 0 && static_cast<size_t>(t) < passability.size() && passability[t] > 0.0f;
    }

  // The work list lives only while labelling.
  node_pool pool;
  node_pool_init(pool, sizeof(Fill_Node), 256, false);
  // Expanded nodes wait here for reuse before the pool is asked for more.
  Fill_Node* spare = nullptr;
  auto take = [&]() {
    Fill_Node* n = spare;
    if (n)
      spare = n->next;
    else
      n = static_cast<Fill_Node*>(node_pool_take(pool));
    return n;
  };
  uint8_t* g = grid.data();
  int32_t next = 0;
  for (int32_t start = 0; start < width * height; ++start) {
    // Tiles are tried row by row, so zones are numbered by their first tile in that order.
    // Impassable regions get numbers as well.
    if (g[start] != unlabelled) continue;
    // The 256th region takes number 0 again.
    if (next >= zone_limit) next = 0;
    const uint8_t z = static_cast<uint8_t>(next);
    const uint8_t p = pass[start];
    g[start] = z;
    Fill_Node* head = take();
    *head = {start % width, start / width, nullptr};
    Fill_Node* tail = head;
    auto visit = [&](size_t t, int32_t nx, int32_t ny) {
      // A tile joins if it is as passable as the first one, whatever its terrain, so two passable
      // terrains side by side form one zone.
      if (g[t] != unlabelled || pass[t] != p) return;
      // Labelled when queued, not when expanded, so that a tile reached from two sides enters the
      // list once.
      g[t] = z;
      Fill_Node* n = take();
      *n = {nx, ny, nullptr};
      tail->next = n;
      tail = n;
    };
    // Neighbours in the order left, up, right, down.
    while (head) {
      const int32_t cx = head->x, cy = head->y;
      const size_t t = static_cast<size_t>(cy) * width + cx;
      if (cx > 0) visit(t - 1, cx - 1, cy);
      if (cy > 0) visit(t - width, cx, cy - 1);
      if (cx < width - 1) visit(t + 1, cx + 1, cy);
      if (cy < height - 1) visit(t + width, cx, cy + 1);
      Fill_Node* done = head;
      // The node is released after its neighbours were queued: it may have been the tail, and its
      // link then leads to them. The next link must be read before the node goes onto the spare
      // list, which overwrites it.
      head = head->next;
      done->next = spare;
      spare = done;
    }
    ++next;
  }
  zone_count = next;
}

void KVO_Zone_Map::build_matrices() {
  const size_t n = static_cast<size_t>(zone_count);
  // Both matrices are n by n, indexed a * n + b. A via of 255 stands for none, and it also stays
  // for pairs that touch, because they are skipped below.
  adjacency.assign(n * n, 0);
  via.assign(n * n, 255);
  // Each zone's row of the adjacency also as 256 bits, kept as the matrix is marked: a load
  // builds the matrices of every zone map, and scanning the whole matrix for them cost more
  // than the marking.
  std::vector<uint64_t> row_bits(n * 4, 0);
  uint64_t* const bits = row_bits.data();
  auto mark = [&](size_t a, size_t b) {
    adjacency[a * n + b] = 1;
    // Four 64-bit words hold a row: zone 70 is bit 6 of word 1, since 70 >> 6 is 1 and 70 & 63 is
    // 6.
    bits[a * 4 + (b >> 6)] |= uint64_t{1} << (b & 63);
  };
  // Touching is symmetric, so each tile looks at its four later neighbours of the eight.
  auto touch = [&](uint8_t a, uint8_t b) {
    // A label may lie at or above zone_count, for a load fills the grid straight from the record.
    // Such labels are passed over here and for a below, as they would index outside the matrices.
    if (b >= zone_count) return;
    mark(a, b);
    mark(b, a);
  };
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t a = rows[y][x];
      if (a >= zone_count) continue;
      // A zone counts as adjacent to itself, so the via loop passes over the diagonal.
      mark(a, a);
      if (x + 1 < width && rows[y][x + 1] != a) touch(a, rows[y][x + 1]);
      if (y + 1 < height) {
        const uint8_t* below = rows[y + 1];
        if (below[x] != a) touch(a, below[x]);
        // Corners count as touching here, though the fill does not join across them: two passable
        // regions that meet at a corner are separate zones, yet adjacent.
        if (x > 0 && below[x - 1] != a) touch(a, below[x - 1]);
        if (x + 1 < width && below[x + 1] != a) touch(a, below[x + 1]);
      }
    }
  // The lowest zone touching both: the lowest common bit of two rows of 256 bits. Both
  // matrices are symmetric, so each pair is worked out once.
  for (size_t a = 0; a < n; ++a) {
    const uint8_t* adjacent = adjacency.data() + a * n;
    const uint64_t* ra = bits + a * 4;
    for (size_t b = a; b < n; ++b) {
      if (adjacent[b]) continue;
      const uint64_t* rb = bits + b * 4;
      uint8_t v = 255;
      // The words are tried from the lowest up, so the first common bit is the lowest zone. If one
      // row has bits 3 and 70 and the other 70 and 130, word 0 has none in common and word 1 gives
      // 64 + 6 = 70.
      if (const uint64_t c = ra[0] & rb[0]) v = static_cast<uint8_t>(std::countr_zero(c));
      else if (const uint64_t c1 = ra[1] & rb[1]) v = static_cast<uint8_t>(64 + std::countr_zero(c1));
      else if (const uint64_t c2 = ra[2] & rb[2]) v = static_cast<uint8_t>(128 + std::countr_zero(c2));
      else if (const uint64_t c3 = ra[3] & rb[3]) v = static_cast<uint8_t>(192 + std::countr_zero(c3));
      via[a * n + b] = v;
      via[b * n + a] = v;
    }
  }
}

uint8_t KVO_Zone_Map::are_adjacent(int32_t a, int32_t b) const {
  if (a < 0 || b < 0 || a >= zone_count || b >= zone_count || adjacency.empty()) return 0;
  return adjacency[static_cast<size_t>(a) * zone_count + b];
}

uint8_t KVO_Zone_Map::get_via(int32_t a, int32_t b) const {
  // 255 covers a bad number, a pair that touches and a pair with no common neighbour; are_adjacent
  // tells the touching pair from the others.
  if (a < 0 || b < 0 || a >= zone_count || b >= zone_count || via.empty()) return 255;
  return via[static_cast<size_t>(a) * zone_count + b];
}

bool KVO_Zone_Map::find_tile_in_zone(int32_t zone, float x, float y, float radius, int32_t& out_x,
                                     int32_t& out_y) const {
  // The comparisons are negated so that NaN fails them too. The limits keep the casts to int32
  // below within range.
  if (!(radius >= 0) || radius > 1.0e6f || !(std::fabs(x) < 1.0e6f) || !(std::fabs(y) < 1.0e6f)) return false;
  const int32_t r = static_cast<int32_t>(radius);
  const int32_t c0 = std::max(0, static_cast<int32_t>(x - r)), c1 = std::min(width - 1, static_cast<int32_t>(x + r));
  const int32_t r0 = std::max(0, static_cast<int32_t>(y - r)), r1 = std::min(height - 1, static_cast<int32_t>(y + r));
  // Gives the first tile found, by lowest column and then lowest row, which need not be the
  // nearest. Distance is measured to the tile's whole coordinates, not its middle. Without a match
  // the outputs stay as they were.
  for (int32_t c = c0; c <= c1; ++c)
    for (int32_t row = r0; row <= r1; ++row) {
      const float dx = x - static_cast<float>(c), dy = y - static_cast<float>(row);
      if (std::sqrt(dx * dx + dy * dy) <= radius && rows[row][c] == zone) {
        out_x = c, out_y = row;
        return true;
      }
    }
  return false;
}

bool KVO_Zone_Map::find_tile_in_zone_of(int32_t tile_x, int32_t tile_y, float x, float y, float radius,
                                        int32_t& out_x, int32_t& out_y) const {
  if (tile_x < 0 || tile_y < 0 || tile_x >= width || tile_y >= height) return false;
  return find_tile_in_zone(rows[tile_y][tile_x], x, y, radius, out_x, out_y);
}

int32_t KVO_Zone_Map::get_zone_size(int32_t zone) {
  if (zone < 0 || zone >= zone_limit) return 0;
  // Sizes are counted on first request and kept until the next labelling. A 0 doubles as not
  // counted yet, so an empty zone is counted again at each call.
  if (tile_counts[zone] > 0) return tile_counts[zone];
  const int32_t n = static_cast<int32_t>(std::count(grid.begin(), grid.end(), static_cast<uint8_t>(zone)));
  tile_counts[zone] = n;
  return n;
}

bool KVO_Zone_Map::find_nearest_terrain(int32_t x, int32_t y, int32_t& out_x, int32_t& out_y, int32_t a, int32_t b,
                                        int32_t radius) const {
  if (!host || radius < 0) return false;
  const int32_t c0 = std::max(0, x - radius), c1 = std::min(width - 1, x + radius);
  const int32_t r0 = std::max(0, y - radius), r1 = std::min(height - 1, y + radius);
  // A negative best means nothing found yet. The search covers a square, so with radius 5 a tile 5
  // columns and 5 rows away is still accepted.
  int64_t best = -1;
  for (int32_t c = c0; c <= c1; ++c)
    for (int32_t r = r0; r <= r1; ++r) {
      const int32_t t = host->tile_terrain(c, r);
      if (t != a && t != b) continue;
      // Widened to 64 bits because a square can leave the int32 range: 50000 * 50000 is 2.5
      // billion.
      const int64_t d = static_cast<int64_t>(c - x) * (c - x) + static_cast<int64_t>(r - y) * (r - y);
      // The strict comparison keeps the first of equally near tiles, the one with the lowest
      // column and then the lowest row.
      if (best < 0 || d < best) best = d, out_x = c, out_y = r;
    }
  return best >= 0;
}

// ---- saved record

void KVO_Zone_Map::write(KVO_Byte_Writer& out) const {
  // The grid's width and height are not in the record, so a reader must be given the same ones or
  // the later fields are read from the wrong place. The matrices are left out too, as read builds
  // them from the grid.
  out.write(reserved.data(), static_cast<uint32_t>(reserved.size()));
  for (int32_t c : tile_counts) out.i32(c);
  out.write(grid.data(), static_cast<uint32_t>(grid.size()));
  out.i32(static_cast<int32_t>(passability.size()));
  for (float v : passability) out.f32(v);
  out.i32(zone_count);
}

std::unique_ptr<KVO_Zone_Map> KVO_Zone_Map::read(KVO_Byte_Reader& in, KVO_Map_Host* host, int32_t width,
                                                int32_t height) {
  std::unique_ptr<KVO_Zone_Map> z(new KVO_Zone_Map());
  z->host = host;
  // The grid is sized before anything is read, because its size decides how many label bytes are
  // taken. The labels come from the record, so label is not run.
  z->allocate_grid(width, height);
  in.bytes(z->reserved.data(), static_cast<uint32_t>(z->reserved.size()));
  // The counts and the values are read as blocks and taken apart: every zone map of a load
  // holds them, and a read per field cost more than the rest of the record.
  uint8_t counts[sizeof(int32_t) * zone_limit];
  in.bytes(counts, sizeof counts);
  for (size_t i = 0; i < z->tile_counts.size(); ++i) z->tile_counts[i] = load_le_i32(counts + 4 * i);
  if (!z->grid.empty()) in.bytes(z->grid.data(), static_cast<uint32_t>(z->grid.size()));
  const int32_t n = in.i32();
  if (n < 0 || n > max_saved_values || !in.ok()) return in.fail(), nullptr;
  std::vector<uint8_t> values(static_cast<size_t>(n) * 4);
  in.bytes(values.data(), static_cast<uint32_t>(values.size()));
  z->passability.resize(n);
  for (size_t i = 0; i < z->passability.size(); ++i) {
    const uint32_t u = load_le32(values.data() + 4 * i);
    // The bits are copied as they are, so the value comes back exactly.
    std::memcpy(&z->passability[i], &u, 4);
  }
  z->zone_count = in.i32();
  // Must come before build_matrices, which allocates zone_count squared entries and keeps 256 bits
  // to a row.
  if (!in.ok() || z->zone_count < 0 || z->zone_count > zone_limit) return in.fail(), nullptr;
  z->build_matrices();
  return z;
}

KVO_Zone_Map_List::KVO_Zone_Map_List(KVO_Map_Host* host_) : host(host_) {}

void KVO_Zone_Map_List::write(KVO_Byte_Writer& out) const {
  out.i32(static_cast<int32_t>(maps.size()));
  for (const auto& m : maps) m->write(out);
}

std::unique_ptr<KVO_Zone_Map_List> KVO_Zone_Map_List::read(KVO_Byte_Reader& in, KVO_Map_Host* host, int32_t width,
                                                          int32_t height) {
  // A negative width or height means the host's map size is used for both.
  if (width < 0 || height < 0) {
    width = host ? host->map_width() : 0;
    height = host ? host->map_height() : 0;
  }
  const int32_t count = in.i32();
  if (count < 0 || count > max_saved_maps || !in.ok()) return in.fail(), nullptr;
  auto list = std::make_unique<KVO_Zone_Map_List>(host);
  for (int32_t i = 0; i < count; ++i) {
    auto z = KVO_Zone_Map::read(in, host, width, height);
    // The zone map's read has already marked the reader as failed; the maps read so far go with
    // the list.
    if (!z) return nullptr;
    list->maps.push_back(std::move(z));
  }
  return list;
}

KVO_Zone_Map* KVO_Zone_Map_List::get_zone_map(std::span<const float> v, int32_t* out_index) {
  // Callers whose values agree in passability share one map. The index is its place in the list,
  // which write and read preserve.
  for (size_t i = 0; i < maps.size(); ++i)
    if (maps[i]->matches(v)) {
      if (out_index) *out_index = static_cast<int32_t>(i);
      return maps[i].get();
    }
  // The constructor labels the whole map at once, so the first request for a new passability costs
  // a full fill.
  maps.push_back(std::make_unique<KVO_Zone_Map>(host, v));
  if (out_index) *out_index = static_cast<int32_t>(maps.size()) - 1;
  return maps.back().get();
}

int32_t KVO_Zone_Map_List::get_or_rebuild_zone_map(std::span<const float> v) {
  for (size_t i = 0; i < maps.size(); ++i)
    if (maps[i]->matches(v)) {
      // Zones are numbered afresh, so zone numbers taken from this map earlier may no longer fit.
      // A newly made map needs no such call, as its constructor has just labelled it.
      maps[i]->relabel();
      return static_cast<int32_t>(i);
    }
  maps.push_back(std::make_unique<KVO_Zone_Map>(host, v));
  return static_cast<int32_t>(maps.size()) - 1;
}

KVO_Zone_Map* KVO_Zone_Map_List::get_zone_map_by_index(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(maps.size())) return nullptr;
  return maps[index].get();
}
