// Visible-object lists and object location lists.
#include "world/kvo_visible_object_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/core/record_io.h"
#include "world/kvo_map_host.h"
#include "world/kvo_visible_map.h"

// Keeps, per player and unit class, a packed list of the objects the player sees, so that range
// queries scan short arrays instead of the map; a second class lists objects by category for
// nearest-object searches. An object's slots record holds its place in each player's list, and the
// lists point back to those records, so both sides have to change together: whatever moves an
// entry corrects its index too. update_visibility adds and removes entries as seen masks change,
// and saved lists are linked to the records again on reading.
KVO_Visible_Object_Lists* visible_object_lists = nullptr;

namespace {

// Within radius 20 the smallest sight circle covering the offset, so distances agree with
// what sight reveals; beyond, the rounded Euclidean distance.
struct Distance_Table {
  std::array<uint8_t, 32 * 32> cell{};
  Distance_Table() {
    for (int dy = 0; dy < 32; ++dy)
      for (int dx = 0; dx < 32; ++dx) {
        int found = -1;
        // Radii are tried from small to large, so the first hit is the smallest. Offset (4, 2)
        // gives 5: the radius 4 row for dy 2 ends at 3, though rounding its length of 4.47 would
        // give 4.
        for (int r = 0; r <= max_sight_radius && found < 0; ++r)
          for (const KVO_Sight_Row& row : KVO_Visible_Map::get_sight_table(r, false))
            if (row.dy == dy && dx >= row.first && dx <= row.last) {
              found = r;
              break;
            }
        cell[dy * 32 + dx] =
            static_cast<uint8_t>(found >= 0 ? found : static_cast<int>(std::sqrt(double(dx * dx + dy * dy)) + 0.5));
      }
  }
};

const Distance_Table& distances() {
  static const Distance_Table t;
  return t;
}

constexpr int32_t max_vector_count = 65535;  // the count is 16-bit
constexpr int32_t max_saved_categories = 1024;
constexpr int32_t max_saved_entries = 1 << 20;

uint8_t tile_byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// The mask wraps offsets beyond 31, so 33 reads as 1 and the result holds only for shorter ones.
uint8_t KVO_Visible_Object_Lists::distance(int32_t dx, int32_t dy) {
  return distances().cell[(std::abs(dy) & 31) * 32 + (std::abs(dx) & 31)];
}

KVO_Visible_Object_Lists::KVO_Visible_Object_Lists(int32_t player_count, int32_t highest_class)
    : players(std::clamp(player_count, 0, 16)), classes(std::max(highest_class + 1, 0)) {
  vectors.resize(static_cast<size_t>(players) * classes);
  for (auto& v : vectors) {
    v.entries.reserve(v.capacity);
    v.slots.reserve(v.capacity);
  }
  distances();
  visible_object_lists = this;
}

KVO_Visible_Object_Lists::~KVO_Visible_Object_Lists() {
  if (visible_object_lists == this) visible_object_lists = nullptr;
}

std::span<const KVO_Visible_Entry> KVO_Visible_Object_Lists::get_entries(int32_t p, int32_t c) const {
  if (p < 0 || p >= players || c < 0 || c >= classes) return {};
  return vectors[static_cast<size_t>(p) * classes + c].entries;
}

int32_t KVO_Visible_Object_Lists::get_capacity(int32_t p, int32_t c) const {
  if (p < 0 || p >= players || c < 0 || c >= classes) return 0;
  return vectors[static_cast<size_t>(p) * classes + c].capacity;
}

// Acts only on players whose bit differs. Binary masks 0011 and then 0110 differ in 0101: player 0
// loses the entry, player 2 gains one, and player 1 keeps its entry untouched.
void KVO_Visible_Object_Lists::update_visibility(int32_t id, int32_t owner, int32_t x, int32_t y, int32_t size,
                                                 int32_t unit_class, uint32_t old_mask, uint32_t new_mask,
                                                 KVO_Visible_Entry_Slots& slots) {
  if (unit_class < 0 || unit_class >= classes) return;
  const uint32_t changed = (old_mask ^ new_mask) & 0xFFFF;
  for (int32_t p = 0; p < players; ++p) {
    if (!(changed & (1u << p))) continue;
    Vector& v = vec(p, unit_class);
    if (new_mask & (1u << p)) {
      if (slots.index[p] >= 0 || static_cast<int32_t>(v.entries.size()) >= max_vector_count) continue;
      if (v.entries.size() >= v.capacity) {
        // The doubling is done in int and cut to 65535, since 40000 * 2 would wrap in 16 bits.
        v.capacity = static_cast<uint16_t>(std::min<int32_t>(v.capacity * 2, max_vector_count));
        v.entries.reserve(v.capacity);
        v.slots.reserve(v.capacity);
      }
      slots.index[p] = static_cast<int32_t>(v.entries.size());
      v.entries.push_back({id, static_cast<uint8_t>(size), static_cast<uint8_t>(owner), tile_byte(x), tile_byte(y)});
      // The list keeps the address, so the record must not move or be destroyed before
      // remove_entries.
      v.slots.push_back(&slots);
    } else {
      remove_slot(p, unit_class, slots);
    }
  }
}

// Fills the gap with the last entry, which avoids shifting but changes the order: of 5 entries,
// removing number 1 puts number 4 there and sets its index to 1.
void KVO_Visible_Object_Lists::remove_slot(int32_t p, int32_t unit_class, KVO_Visible_Entry_Slots& slots) {
  const int32_t i = slots.index[size_t(p)];
  if (i < 0) return;
  // An index does not say which class it belongs to, so it counts only where the back pointer is
  // this very record. The given class is tried first, then the others, in case the object was
  // listed under another.
  auto holds = [&](int32_t c) {
    Vector& v = vec(p, c);
    return i < static_cast<int32_t>(v.entries.size()) && v.slots[size_t(i)] == &slots ? &v : nullptr;
  };
  Vector* v = unit_class >= 0 && unit_class < classes ? holds(unit_class) : nullptr;
  for (int32_t c = 0; !v && c < classes; ++c) v = holds(c);
  if (v) {
    v->entries[size_t(i)] = v->entries.back();
    v->slots[size_t(i)] = v->slots.back();
    v->slots[size_t(i)]->index[size_t(p)] = i;
    v->entries.pop_back();
    v->slots.pop_back();
  }
  // Last: the slots may have been the vector's last entry, moved onto themselves. An index
  // that named no entry of them is cleared too.
  slots.index[size_t(p)] = -1;
}

// Covers all players without needing a mask. It has to run before the slots record is destroyed,
// or the lists keep a dead pointer.
void KVO_Visible_Object_Lists::remove_entries(int32_t unit_class, KVO_Visible_Entry_Slots& slots) {
  for (int32_t p = 0; p < players; ++p) remove_slot(p, unit_class, slots);
}

// Entries under another class are not looked for, unlike in remove_slot.
void KVO_Visible_Object_Lists::move_entries(int32_t unit_class, int32_t x, int32_t y,
                                            const KVO_Visible_Entry_Slots& slots) {
  if (unit_class < 0 || unit_class >= classes) return;
  for (int32_t p = 0; p < players; ++p) {
    Vector& v = vec(p, unit_class);
    const int32_t i = slots.index[size_t(p)];
    if (i < 0 || i >= static_cast<int32_t>(v.entries.size()) || v.slots[size_t(i)] != &slots) continue;
    v.entries[size_t(i)].x = tile_byte(x);
    v.entries[size_t(i)].y = tile_byte(y);
  }
}

void KVO_Visible_Object_Lists::write(KVO_Byte_Writer& out) const {
  out.i32(players);
  out.i32(classes);
  for (const Vector& v : vectors) {
    out.i16(static_cast<int16_t>(v.capacity));
    out.i16(static_cast<int16_t>(v.entries.size()));
    for (const KVO_Visible_Entry& e : v.entries) {
      out.i32(e.id);
      out.u8(e.size);
      out.u8(e.owner);
      out.u8(e.x);
      out.u8(e.y);
    }
  }
}

// Appends to the lists as they stand, so they have to be empty beforehand. The slots records are
// not saved; slot_of finds them by id.
bool KVO_Visible_Object_Lists::read(KVO_Byte_Reader& in,
                                    const std::function<KVO_Visible_Entry_Slots*(int32_t)>& slot_of) {
  // Leaves nothing half linked: the records listed so far lose all their indexes and every list
  // goes back to its first state, even when only the size check failed.
  auto refuse = [&] {
    for (Vector& v : vectors) {
      for (KVO_Visible_Entry_Slots* slot : v.slots) slot->index.fill(-1);
      v = Vector{};
    }
    in.fail();
    return false;
  };
  if (in.i32() != players || in.i32() != classes || !in.ok()) return refuse();
  for (int32_t p = 0; p < players; ++p)
    for (int32_t c = 0; c < classes; ++c) {
      Vector& v = vec(p, c);
      const uint16_t capacity = in.u16(), count = in.u16();
      if (!in.ok() || capacity < 1 || count > capacity) return refuse();
      v.capacity = capacity;
      v.entries.reserve(count);
      v.slots.reserve(count);
      for (uint16_t i = 0; i < count; ++i) {
        KVO_Visible_Entry e{};
        e.id = in.i32();
        e.size = in.u8();
        e.owner = in.u8();
        e.x = in.u8();
        e.y = in.u8();
        KVO_Visible_Entry_Slots* slot = in.ok() ? slot_of(e.id) : nullptr;
        // An index already set means the player has an entry for this object, so a duplicate
        // refuses the whole record.
        if (!slot || slot->index[p] >= 0) return refuse();
        slot->index[p] = static_cast<int32_t>(v.entries.size());
        v.entries.push_back(e);
        v.slots.push_back(slot);
      }
    }
  return true;
}

// Sorts the hits into lists by owner and returns their number over all lists; in a hit, size holds
// the distance found. Each valid query starts the counts again, so results have to be used before
// the next one. A class given twice yields its objects twice.
int32_t KVO_Visible_Object_Lists::find_visible(int32_t x, int32_t y, int32_t radius, int32_t player,
                                               const int32_t* class_list, int32_t class_count,
                                               std::span<const int8_t> owner_lists) {
  if (class_count <= 0 || !class_list || player < 0 || player >= players) return 0;
  radius = std::clamp(radius, 0, max_query_radius);
  result_counts.fill(0);
  // Objects past the radius can still count by their size, so a margin of 7 tiles is looked at.
  // The band must not exceed 31, the last index of the distance table, so max_query_radius may be
  // at most 24.
  const int32_t band = radius + 7;
  int32_t found = 0;
  for (int32_t i = 0; i < class_count; ++i) {
    const int32_t c = class_list[i];
    if (c < 0 || c >= classes) continue;
    for (const KVO_Visible_Entry& e : vec(player, c).entries) {
      const int32_t dx = std::abs(e.x - x), dy = std::abs(e.y - y);
      if (dx > band || dy > band) continue;
      int32_t d = distances().cell[dy * 32 + dx];
      // With radius 5, an object at distance 7 with size 2 comes to 5 and is kept; with size 1 it
      // comes to 6 and is left out. A size that reaches past the centre gives 1.
      if (d > radius) {
        d -= e.size;
        if (d <= 0) d = 1;
        if (d > radius) continue;
      }
      // owner_lists turns an owner into a list number. An owner past its end, a number outside the
      // lists or a full list drops the object.
      if (e.owner >= owner_lists.size()) continue;
      const int32_t list = owner_lists[e.owner];
      if (list < 0 || list >= result_list_count || result_counts[list] >= result_list_room) continue;
      KVO_Visible_Entry r = e;
      r.size = static_cast<uint8_t>(d);
      results[list][result_counts[list]++] = r;
      ++found;
    }
  }
  return found;
}

// ---- location lists

KVO_Object_Location_Lists::KVO_Object_Location_Lists(KVO_Map_Host* host_, int32_t player_, int32_t categories)
    : host(host_), player(player_) {
  if (categories > 0) lists.resize(categories);
  for (auto& l : lists) l.entries.reserve(l.capacity);
}

std::span<const KVO_Location_Entry> KVO_Object_Location_Lists::get_entries(int32_t category) const {
  if (category < 0 || category >= static_cast<int32_t>(lists.size())) return {};
  return lists[category].entries;
}

void KVO_Object_Location_Lists::add(int32_t id, int32_t category) {
  if (category < 0 || category >= static_cast<int32_t>(lists.size()) || !host) return;
  int32_t x = 0, y = 0;
  if (!host->object_tile(id, x, y)) return;
  List& l = lists[category];
  if (static_cast<int32_t>(l.entries.size()) >= l.capacity) {
    l.capacity *= 2;
    l.entries.reserve(l.capacity);
  }
  l.entries.push_back({id, 0, 0, tile_byte(x), tile_byte(y)});
}

// Returns the place the entry had, or -1 when the id or category is not found. An empty list gives
// 0, so 0 alone does not prove a removal. The last entry fills the gap.
int32_t KVO_Object_Location_Lists::remove(int32_t id, int32_t category) {
  if (category < 0 || category >= static_cast<int32_t>(lists.size())) return -1;
  auto& e = lists[category].entries;
  if (e.empty()) return 0;
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].id == id) {
      e[i] = e.back();
      e.pop_back();
      return static_cast<int32_t>(i);
    }
  return -1;
}

void KVO_Object_Location_Lists::add_from_tiles(const KVO_Tile_List& tiles) {
  if (!host) return;
  // A tile holds its objects in the order they came to it, which a loaded game does not
  // keep: the objects of one tile enter by id, so that a game and its reload list alike.
  std::vector<std::pair<int32_t, int32_t>> found;
  for (int32_t i = 0; i < tiles.get_count(); ++i) {
    found.clear();
    host->listed_objects_on_tile(tiles[i].x, tiles[i].y, [&](int32_t id, int32_t kind) { found.emplace_back(id, kind); });
    std::sort(found.begin(), found.end());
    // The kind serves as the category. add asks the host for the object's own tile, and the entry
    // gets that one, not the tile it was found on.
    for (const auto& [id, kind] : found) add(id, kind);
  }
}

KVO_Location_Entry* KVO_Object_Location_Lists::find_nearest(int32_t x, int32_t y, int32_t, int32_t category,
                                                            const int32_t* excluded, int32_t excluded_count) {
  if (category < 0 || category >= static_cast<int32_t>(lists.size())) return nullptr;
  KVO_Location_Entry* best = nullptr;
  int32_t best_d = 9999;
  for (KVO_Location_Entry& e : lists[category].entries) {
    const int32_t dx = std::abs(x - e.x), dy = std::abs(y - e.y);
    const int32_t lo = std::min(dx, dy);
    // Approximates the straight distance without a root: offsets 5 and 3 give 2 + int(4.81) = 6.
    const int32_t d = std::max(dx, dy) - lo + static_cast<int32_t>(1.4 * lo + 0.61);
    if (excluded && excluded_count > 0 && std::find(excluded, excluded + excluded_count, e.id) != excluded + excluded_count)
      continue;
    // Equal distances go to the entry that comes first, so the order of the list matters.
    if (d < best_d) best_d = d, best = &e;
  }
  // Only the returned entry has its distance set. It is capped because a byte ends at 255, while
  // opposite corners of a 256 x 256 map come to 357.
  if (best) best->distance = static_cast<uint8_t>(std::min(best_d, 255));
  return best;
}

// All capacities and counts come first, then the entries list by list; read depends on this order.
void KVO_Object_Location_Lists::write(KVO_Byte_Writer& out) const {
  out.i32(static_cast<int32_t>(lists.size()));
  for (const List& l : lists) {
    out.i32(l.capacity);
    out.i32(static_cast<int32_t>(l.entries.size()));
  }
  for (const List& l : lists)
    for (const KVO_Location_Entry& e : l.entries) {
      out.i32(e.id);
      out.u8(e.distance);
      out.u8(e.zero);
      out.u8(e.x);
      out.u8(e.y);
    }
}

std::unique_ptr<KVO_Object_Location_Lists> KVO_Object_Location_Lists::read(KVO_Byte_Reader& in, KVO_Map_Host* host,
                                                                            int32_t player) {
  const int32_t n = in.i32();
  if (!in.ok() || n > max_saved_categories) return in.fail(), nullptr;
  auto lists = std::make_unique<KVO_Object_Location_Lists>(host, player, 0);
  if (n <= 0) return lists;
  lists->lists.resize(n);
  std::vector<int32_t> counts(n);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t capacity = in.i32();
    counts[i] = in.i32();
    if (!in.ok() || capacity < 1 || capacity > max_saved_entries || counts[i] < 0 || counts[i] > capacity)
      return in.fail(), nullptr;
    lists->lists[i].capacity = capacity;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto& entries = lists->lists[i].entries;
    // Entries are added as they arrive, with no reserve for the stated count, so a short record
    // with a large count ends at its first failed read.
    for (int32_t k = 0; k < counts[i]; ++k) {
      KVO_Location_Entry e{};
      e.id = in.i32();
      e.distance = in.u8();
      e.zero = in.u8();
      e.x = in.u8();
      e.y = in.u8();
      if (!in.ok()) return nullptr;
      entries.push_back(e);
    }
  }
  return lists;
}
