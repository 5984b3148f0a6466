// The random map definitions, their two stored forms, and the controllers' set-ups.
#include "scenario/random_map/kvo_random_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/core/record_io.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

// Entry types are compared by the lambdas field by field. std::equal gets both ends of both lists,
// so lists of different length are unequal rather than read past the shorter end.
bool Random_Map_Definition::operator==(const Random_Map_Definition& o) const {
  auto land_eq = [](const Random_Map_Land_Entry& a, const Random_Map_Land_Entry& b) {
    return a.anchor_zone == b.anchor_zone && a.terrain == b.terrain && a.spacing == b.spacing &&
           a.base_size == b.base_size && a.zone == b.zone && a.placement == b.placement && a.fixed_x == b.fixed_x &&
           a.fixed_y == b.fixed_y && a.share == b.share && a.players == b.players && a.avoid_radius == b.avoid_radius &&
           a.avoid_weight == b.avoid_weight && a.clumping == b.clumping;
  };
  auto terrain_eq = [](const Random_Map_Terrain_Entry& a, const Random_Map_Terrain_Entry& b) {
    return a.share == b.share && a.terrain == b.terrain && a.clumps == b.clumps && a.spacing == b.spacing &&
           a.base_terrain == b.base_terrain && a.clumping == b.clumping;
  };
  auto object_eq = [](const Random_Map_Object_Entry& a, const Random_Map_Object_Entry& b) {
    return a.object == b.object && a.terrain == b.terrain && a.grouping == b.grouping && a.scaling == b.scaling &&
           a.per_group == b.per_group && a.group_variance == b.group_variance && a.count == b.count &&
           a.group_area == b.group_area && a.owner == b.owner && a.placement == b.placement &&
           a.min_distance == b.min_distance && a.max_distance == b.max_distance;
  };
  return map_id == o.map_id && area_left == o.area_left && area_top == o.area_top && right_margin == o.right_margin &&
         bottom_margin == o.bottom_margin && fuzz == o.fuzz && border == o.border && base_terrain == o.base_terrain &&
         land_percent == o.land_percent && carried == o.carried &&
         std::equal(lands.begin(), lands.end(), o.lands.begin(), o.lands.end(), land_eq) &&
         std::equal(terrains.begin(), terrains.end(), o.terrains.begin(), o.terrains.end(), terrain_eq) &&
         std::equal(objects.begin(), objects.end(), o.objects.begin(), o.objects.end(), object_eq) &&
         std::equal(elevations.begin(), elevations.end(), o.elevations.begin(), o.elevations.end(),
                    [](const auto& a, const auto& b) { return a.values == b.values; });
}

namespace {
// Whitespace-separated integers of a text file; a word that is not a number stops it.
class Number_Reader {
 public:
  // The whole file is read into memory at once. A null name or a file that cannot be opened leaves
  // opened false, which lets the caller tell an absent file from one that ends too soon.
  explicit Number_Reader(const char* file) {
    if (!file) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    opened = true;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // On failure v keeps its old value and the position does not pass the bad word, so later calls
  // fail at the same place.
  bool next(int64_t& v) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at >= text.size()) return false;
    size_t used = 0;
    try {
      // Twenty-four characters hold any signed 64-bit number, and the cut avoids copying the rest
      // of the text for each word. "12ab" gives 12 and leaves the position at "ab", where the next
      // call fails; a number too large for 64 bits throws and ends up as false as well.
      v = std::stoll(text.substr(at, 24), &used);
    } catch (...) {
      return false;
    }
    at += used;
    return true;
  }
  bool opened = false;

 private:
  std::string text;
  size_t at = 0;
};

// One land entry takes 44 bytes. The zero bytes fill each group of byte fields up to four, so the
// 32-bit fields stay on multiples of four. read_land must follow any change of order here.
void write_land(KVO_Byte_Writer& out, const Random_Map_Land_Entry& e) {
  out.i32(e.anchor_zone);
  out.u8(e.terrain), out.u8(0), out.u8(0), out.u8(0);
  out.i32(e.spacing);
  out.i32(e.base_size);
  out.u8(e.zone), out.u8(e.placement), out.u8(0), out.u8(0);
  out.i32(e.fixed_x);
  out.i32(e.fixed_y);
  out.u8(e.share), out.u8(e.players), out.u8(0), out.u8(0);
  out.i32(e.avoid_radius);
  out.i32(e.avoid_weight);
  out.i32(e.clumping);
}

Random_Map_Land_Entry read_land(KVO_Byte_Reader& in) {
  Random_Map_Land_Entry e;
  e.anchor_zone = in.i32();
  // Assignment binds tighter than the comma, so terrain takes the first byte and the three filler
  // bytes are read and dropped, whatever they hold.
  e.terrain = in.u8(), in.u8(), in.u8(), in.u8();
  e.spacing = in.i32();
  e.base_size = in.i32();
  e.zone = in.u8();
  e.placement = in.u8();
  in.u8(), in.u8();
  e.fixed_x = in.i32();
  e.fixed_y = in.i32();
  e.share = in.u8();
  e.players = in.u8();
  in.u8(), in.u8();
  e.avoid_radius = in.i32();
  e.avoid_weight = in.i32();
  e.clumping = in.i32();
  return e;
}

// Also 44 bytes: two words, two byte fields with two filler bytes, and eight words in the order
// that read_object uses.
void write_object(KVO_Byte_Writer& out, const Random_Map_Object_Entry& e) {
  out.i32(e.object);
  out.i32(e.terrain);
  out.u8(e.grouping), out.u8(e.scaling), out.u8(0), out.u8(0);
  for (int32_t v : {e.per_group, e.group_variance, e.count, e.group_area, e.owner, e.placement, e.min_distance, e.max_distance})
    out.i32(v);
}

Random_Map_Object_Entry read_object(KVO_Byte_Reader& in) {
  Random_Map_Object_Entry e;
  e.object = in.i32();
  e.terrain = in.i32();
  e.grouping = in.u8();
  e.scaling = in.u8();
  in.u8(), in.u8();
  // This list must name the fields in the same order as the loop in write_object; a swap would
  // still read the right number of bytes and go unnoticed.
  for (int32_t* v : {&e.per_group, &e.group_variance, &e.count, &e.group_area, &e.owner, &e.placement,
                     &e.min_distance, &e.max_distance})
    *v = in.i32();
  return e;
}

// Offsets 4 to 47 of the record: the header fields after the map id, the land count and
// its table word.
void write_head(KVO_Byte_Writer& out, const Random_Map_Definition& d) {
  // Eleven words with the table word. write puts this block out twice for each definition, in the
  // fixed record and again in front of its lands, and the reading constructor compares the two.
  for (int32_t v : {d.area_left, d.area_top, d.right_margin, d.bottom_margin, d.fuzz, d.border, d.base_terrain,
                    d.land_percent, d.carried, int32_t(d.lands.size())})
    out.i32(v);
  out.i32(0);   // the table reference; a reader makes its own
}

// Both bounds matter: the counts are signed in the stored form, and they set how many entries the
// reading loops append.
bool valid_count(int32_t n) { return n >= 0 && n <= Random_Map_Definition::ENTRY_LIMIT; }
}  // namespace

// ---- construction and the stored forms ----

KVO_Random_Map::KVO_Random_Map() : KVO_RANDOM_MAP_MODULE(nullptr, nullptr, false) {}
KVO_Random_Map::~KVO_Random_Map() = default;

// The list file fixes how many definitions there are and their ids; the other three files then
// fill them in blocks that name a definition by its position. Loading is all or nothing, because
// one bad number in any of them empties the definitions at the end.
KVO_Random_Map::KVO_Random_Map(const char* land_file, const char* terrain_file, const char* object_file,
                               const char* list_file)
    : KVO_Random_Map() {
  Number_Reader list(list_file);
  int64_t count = 0;
  // Without a usable list there is nothing to fill, and this is no error: ok_ is left as it was
  // and the definitions stay empty.
  if (!list.opened || !list.next(count) || count <= 0) return;
  // Checked before the resize, so a wild count in the file does not decide how much memory is
  // taken.
  if (count > DEFINITION_LIMIT) {
    ok_ = false;
    return;
  }
  definitions.resize(size_t(count));
  for (auto& d : definitions) {
    int64_t id = 0;
    if (!list.next(id)) ok_ = false;
    d.map_id = int32_t(id);
  }
  // Reads one number and checks its range. After the first failure ok_ stays false and each later
  // call gives 0, so the code below can read on without a test after every field, and a list
  // length read after a failure is 0.
  auto number = [&](Number_Reader& r, int64_t low, int64_t high) -> int32_t {
    int64_t v = 0;
    if (!r.next(v) || v < low || v > high) ok_ = false;
    return ok_ ? int32_t(v) : 0;
  };
  constexpr int64_t LOW = INT32_MIN, HIGH = INT32_MAX;
  auto block_of = [&](Number_Reader& r) -> Random_Map_Definition* {
    // The index is the place in the list file, from 0, not the map id. With three definitions 0 to
    // 2 are accepted and 3 fails the load.
    const int32_t index = number(r, 0, int64_t(definitions.size()) - 1);
    return ok_ ? &definitions[size_t(index)] : nullptr;
  };
  Number_Reader land(land_file);
  int64_t blocks = 0;
  // A land file that is absent or holds no number is accepted, and the definitions then keep their
  // default lands. The same holds for the terrain and object files below.
  if (land.opened && land.next(blocks)) {
    // The block count is not limited itself; the ok_ test ends the loop at the first read past the
    // end of the text.
    for (int64_t b = 0; b < blocks && ok_; ++b) {
      Random_Map_Definition* d = block_of(land);
      const int32_t n = number(land, 0, Random_Map_Definition::ENTRY_LIMIT);
      if (!d) break;
      for (int32_t* v : {&d->area_left, &d->area_top, &d->right_margin, &d->bottom_margin, &d->fuzz, &d->border,
                         &d->base_terrain, &d->land_percent})
        *v = number(land, LOW, HIGH);
      // assign replaces the entries, so a second block for the same definition takes the place of
      // the first instead of adding to it.
      d->lands.assign(size_t(n), {});
      for (auto& e : d->lands) {
        e.anchor_zone = number(land, LOW, HIGH);
        // number checks only the 32-bit range. The cast keeps the low eight bits, so -1 in the
        // file becomes 255.
        e.terrain = uint8_t(number(land, LOW, HIGH));
        e.spacing = number(land, LOW, HIGH);
        e.base_size = number(land, LOW, HIGH);
        e.zone = uint8_t(number(land, LOW, HIGH));
        e.placement = uint8_t(number(land, LOW, HIGH));
        e.fixed_x = number(land, LOW, HIGH);
        e.fixed_y = number(land, LOW, HIGH);
        e.share = uint8_t(number(land, LOW, HIGH));
        e.players = uint8_t(number(land, LOW, HIGH));
        e.avoid_radius = number(land, LOW, HIGH);
        e.avoid_weight = number(land, LOW, HIGH);
        // The text form has no column for clumping, so lands loaded from text get this value. The
        // binary form does store it.
        e.clumping = 8;
      }
    }
  }
  Number_Reader terrain(terrain_file);
  // blocks is used again here; ok_ is tested first so that a failed land file stops the loading
  // before another file is read.
  if (ok_ && terrain.opened && terrain.next(blocks)) {
    for (int64_t b = 0; b < blocks && ok_; ++b) {
      Random_Map_Definition* d = block_of(terrain);
      const int32_t n = number(terrain, 0, Random_Map_Definition::ENTRY_LIMIT);
      if (!d) break;
      d->terrains.assign(size_t(n), {});
      for (auto& e : d->terrains) {
        for (int32_t* v : {&e.share, &e.terrain, &e.clumps, &e.spacing, &e.base_terrain}) *v = number(terrain, LOW, HIGH);
        // As with the lands, clumping is not in the text and gets a set value, 20 for terrains.
        e.clumping = 20;
      }
    }
  }
  Number_Reader object(object_file);
  if (ok_ && object.opened && object.next(blocks)) {
    for (int64_t b = 0; b < blocks && ok_; ++b) {
      Random_Map_Definition* d = block_of(object);
      const int32_t n = number(object, 0, Random_Map_Definition::ENTRY_LIMIT);
      if (!d) break;
      d->objects.assign(size_t(n), {});
      for (auto& e : d->objects) {
        e.object = number(object, LOW, HIGH);
        e.terrain = number(object, LOW, HIGH);
        e.grouping = uint8_t(number(object, LOW, HIGH));
        e.scaling = uint8_t(number(object, LOW, HIGH));
        for (int32_t* v : {&e.per_group, &e.group_variance, &e.count, &e.group_area, &e.owner, &e.placement,
                           &e.min_distance, &e.max_distance})
          *v = number(object, LOW, HIGH);
      }
    }
  }
  // Callers see either a full set or none; definitions filled only in part are thrown away.
  if (!ok_) definitions.clear();
}

// The stored form has two parts: first one fixed record for each definition, then one body of
// entries for each, in the same order. The counts from the records are kept aside, because the
// bodies start only after the last record.
KVO_Random_Map::KVO_Random_Map(KVO_Byte_Reader& in) : KVO_Random_Map() {
  const int32_t count = in.i32();
  in.i32();   // the table reference
  // The limit is tested before anything is sized by the count.
  if (!in.ok() || count < 0 || count > DEFINITION_LIMIT) {
    ok_ = false;
    return;
  }
  definitions.resize(size_t(count));
  std::vector<std::array<int32_t, 4>> counts(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Random_Map_Definition& d = definitions[size_t(i)];
    d.map_id = in.i32();
    for (int32_t* v : {&d.area_left, &d.area_top, &d.right_margin, &d.bottom_margin, &d.fuzz, &d.border,
                       &d.base_terrain, &d.land_percent, &d.carried})
      *v = in.i32();
    // The four counts are lands, terrains, objects and elevations, in that order. Each is followed
    // by a table word that has no meaning once read.
    for (int k = 0; k < 4; ++k) {
      counts[size_t(i)][size_t(k)] = in.i32();
      in.i32();
    }
  }
  for (int32_t i = 0; i < count && ok_ && in.ok(); ++i) {
    Random_Map_Definition& d = definitions[size_t(i)];
    const auto& c = counts[size_t(i)];
    // The second copy of the head must agree with the record.
    for (int32_t v : {d.area_left, d.area_top, d.right_margin, d.bottom_margin, d.fuzz, d.border, d.base_terrain,
                      d.land_percent, d.carried, c[0]})
      if (in.i32() != v) ok_ = false;
    in.i32();
    // This must come before the loops below, which append as many entries as the counts say.
    if (!valid_count(c[0]) || !valid_count(c[1]) || !valid_count(c[2]) || !valid_count(c[3])) ok_ = false;
    if (!ok_) break;
    for (int32_t k = 0; k < c[0]; ++k) d.lands.push_back(read_land(in));
    // The count is stored again in front of its list and has to match the record. A difference
    // means the position in the stream is off, so no terrain is read. Objects and elevations are
    // handled in the same way.
    if (in.i32() != c[1]) ok_ = false;
    in.i32();
    for (int32_t k = 0; k < c[1] && ok_; ++k) {
      Random_Map_Terrain_Entry e;
      for (int32_t* v : {&e.share, &e.terrain, &e.clumps, &e.spacing, &e.base_terrain, &e.clumping}) *v = in.i32();
      d.terrains.push_back(e);
    }
    if (in.i32() != c[2]) ok_ = false;
    in.i32();
    for (int32_t k = 0; k < c[2] && ok_; ++k) d.objects.push_back(read_object(in));
    if (in.i32() != c[3]) ok_ = false;
    in.i32();
    for (int32_t k = 0; k < c[3] && ok_; ++k) {
      Random_Map_Elevation_Entry e;
      for (int32_t& v : e.values) v = in.i32();
      d.elevations.push_back(e);
    }
  }
  if (!in.ok()) ok_ = false;
  if (!ok_) {
    // A mismatch found here is not a read error, so the reader would not know of it; the failure
    // is passed on to it for whoever goes on using the same stream.
    in.fail();
    definitions.clear();
  }
}

// Writes what the reading constructor expects: 8 bytes, then a 72-byte record for each definition,
// then the bodies. With two definitions the first body starts at byte 152. The table words are
// written as 0, since the reader drops them.
void KVO_Random_Map::write(KVO_Byte_Writer& out) const {
  out.i32(int32_t(definitions.size()));
  out.i32(0);
  for (const auto& d : definitions) {
    out.i32(d.map_id);
    write_head(out, d);
    // The land count is already the tenth word of write_head, so only the other three counts
    // follow.
    for (size_t n : {d.terrains.size(), d.objects.size(), d.elevations.size()}) {
      out.i32(int32_t(n));
      out.i32(0);
    }
  }
  for (const auto& d : definitions) {
    // The body opens with the second copy of the head, which already carries the land count; the
    // lands therefore follow without a count of their own, unlike the three lists after them.
    write_head(out, d);
    for (const auto& e : d.lands) write_land(out, e);
    out.i32(int32_t(d.terrains.size())), out.i32(0);
    for (const auto& e : d.terrains)
      for (int32_t v : {e.share, e.terrain, e.clumps, e.spacing, e.base_terrain, e.clumping}) out.i32(v);
    out.i32(int32_t(d.objects.size())), out.i32(0);
    for (const auto& e : d.objects) write_object(out, e);
    out.i32(int32_t(d.elevations.size())), out.i32(0);
    for (const auto& e : d.elevations)
      for (int32_t v : e.values) out.i32(v);
  }
}

// Writes the four files that the text constructor reads. Clumping, the carried word and the
// elevation entries have no place in that form, so a set read back from text need not equal the
// one written.
bool KVO_Random_Map::write_text(const char* list_file, const char* land_file, const char* terrain_file,
                                const char* object_file) const {
  std::ofstream list(list_file), land(land_file), terrain(terrain_file), object(object_file);
  // All four files are opened before anything is written, and one that cannot be opened ends the
  // call.
  if (!list || !land || !terrain || !object) return false;
  list << definitions.size() << '\n';
  for (const auto& d : definitions) list << d.map_id << '\n';
  land << definitions.size() << '\n';
  terrain << definitions.size() << '\n';
  object << definitions.size() << '\n';
  for (size_t i = 0; i < definitions.size(); ++i) {
    const Random_Map_Definition& d = definitions[i];
    // The block starts with the position i, which is how block_of finds the definition again, and
    // then the entry count, before the head fields.
    land << i << ' ' << d.lands.size() << ' ' << d.area_left << ' ' << d.area_top << ' ' << d.right_margin << ' '
         << d.bottom_margin << ' ' << d.fuzz << ' ' << d.border << ' ' << d.base_terrain << ' ' << d.land_percent << '\n';
    // The byte fields are cast to int because a stream would print a uint8_t as a character and
    // not as a number.
    for (const auto& e : d.lands)
      land << "  " << e.anchor_zone << ' ' << int(e.terrain) << ' ' << e.spacing << ' ' << e.base_size << ' '
           << int(e.zone) << ' ' << int(e.placement) << ' ' << e.fixed_x << ' ' << e.fixed_y << ' ' << int(e.share)
           << ' ' << int(e.players) << ' ' << e.avoid_radius << ' ' << e.avoid_weight << '\n';
    terrain << i << ' ' << d.terrains.size() << '\n';
    for (const auto& e : d.terrains)
      terrain << "  " << e.share << ' ' << e.terrain << ' ' << e.clumps << ' ' << e.spacing << ' ' << e.base_terrain << '\n';
    object << i << ' ' << d.objects.size() << '\n';
    for (const auto& e : d.objects)
      object << "  " << e.object << ' ' << e.terrain << ' ' << int(e.grouping) << ' ' << int(e.scaling) << ' '
             << e.per_group << ' ' << e.group_variance << ' ' << e.count << ' ' << e.group_area << ' ' << e.owner
             << ' ' << e.placement << ' ' << e.min_distance << ' ' << e.max_distance << '\n';
  }
  // A stream that has failed stays failed, so this one test covers the writes above.
  return bool(list) && bool(land) && bool(terrain) && bool(object);
}

// Gives null for a type outside the list, and for the -1 that clean_up sets. The set-up steps then
// return early and leave their sets empty.
const Random_Map_Definition* KVO_Random_Map::definition() const {
  return map_type >= 0 && map_type < int32_t(definitions.size()) ? &definitions[size_t(map_type)] : nullptr;
}

// ---- set-up ----

bool KVO_Random_Map::setup(KVO_Map* m, KVO_Game_World* w, int32_t type, int32_t players, bool allies_together) {
  world = w;
  // Only the low byte selects the definition, so 257 means 1 and -1 means 255.
  map_type = type & 0xff;
  player_count = std::clamp(players, 0, 8);
  set_map(m);
  free_grids();
  allocate_grids();
  // The set-up steps append through the counts inside these sets, so a second set-up would add to
  // the first one's entries if they were not emptied here.
  land_set = {};
  terrain_set = {};
  object_set = {};
  elevation_set = {};
  land_player.clear();
  shallows.reset();
  // The order matters: terrains and objects read the places of the lands, and elevation copies the
  // avoid list that the terrain step builds.
  setup_lands(allies_together);
  setup_terrains();
  setup_objects();
  setup_elevation();
  return true;
}

void KVO_Random_Map::setup_lands(bool allies_together) {
  const Random_Map_Definition* d = definition();
  if (!d) return;
  const int32_t W = width, H = height, P = player_count;
  // The land tiles of the whole map, which the shares below divide. A 100 by 100 map at 50 percent
  // gives 5000. The product is formed in 64 bits before the division.
  const int64_t T = int64_t(d->land_percent) * W * H / 100;
  Random_Map_Land_Set& s = land_set;
  s.base_terrain = uint8_t(d->base_terrain);
  s.area_left = d->area_left, s.area_top = d->area_top;
  // The definition stores margins from the far edges; here they become coordinates, so a width of
  // 100 with a margin of 5 gives 95.
  s.area_right = W - d->right_margin, s.area_bottom = H - d->bottom_margin;
  s.fuzz = uint8_t(d->fuzz);
  const int32_t a = d->border;
  int32_t player = 1;
  for (const Random_Map_Land_Entry& e : d->lands) {
    // An entry marked for players makes one land for each player, and none with no players; other
    // entries make a single land.
    const int32_t n = e.players ? P : 1;
    const int32_t first = s.land_count;
    for (int32_t k = 0; k < n && s.land_count < RANDOM_MAP_SET_SIZE; ++k) {
      Random_Map_Land_Info& l = s.lands[size_t(s.land_count++)];
      l = Random_Map_Land_Info{};
      l.terrain = e.terrain, l.spacing = e.spacing, l.base_size = e.base_size, l.clumping = e.clumping;
      // With players at 2 each player's land gets its own zone, counted from 0; otherwise all
      // lands of the entry share the zone it names.
      l.zone = e.players == 2 ? uint8_t(k) : e.zone;
      // A per-player share is split among the players. With T at 5000, a share of 80 and four
      // players each land gets 1000 tiles; an entry not for players would get all 4000.
      l.tiles = int32_t(e.players ? int64_t(e.share) * T / (int64_t(std::max(P, 1)) * 100) : int64_t(e.share) * T / 100);
      l.area_left = s.area_left, l.area_top = s.area_top, l.area_right = s.area_right, l.area_bottom = s.area_bottom;
      l.fuzz = s.fuzz;
      // Kept in step with land_set.lands, index for index. Player numbers start at 1 and run on
      // from one per-player entry to the next; 0 marks a land without a player.
      land_player.push_back(e.players ? player++ : 0);
      if (e.placement == 1) {
        l.x = e.fixed_x, l.y = e.fixed_y;
      } else {
        // The least distance between spread lands: the usable width over the root of their number,
        // eased when there are many. Width 120, border 10 and four lands give 100 / 2 * 0.9 = 45.
        const float dist = float(W - 2 * a) / std::sqrt(float(std::max(n, 1))) *
                           (n >= 7 ? 0.8f : n >= 4 ? 0.9f : 1.0f);
        const float f = 0.9f * dist;
        // The middle box that spread lands keep out of, held inside the border. In the example f
        // is 40.5, so x from 20 to 99 counts as inside if y is inside too.
        const int32_t bx0 = std::max(int32_t(float(W) / 2 - f), a + 1), bx1 = std::min(int32_t(float(W) / 2 + f), W - a - 2);
        const int32_t by0 = std::max(int32_t(float(H) / 2 - f), a + 1), by1 = std::min(int32_t(float(H) / 2 + f), H - a - 2);
        // Spread placement stops after a thousand draws and keeps the last one.
        for (int32_t tries = 0; tries < (e.placement == 2 ? 1000 : 1); ++tries) {
          l.x = a + rm_draw(W - 2 * a);
          l.y = a + rm_draw(H - 2 * a);
          if (e.placement != 2) break;
          const bool inside = l.x > bx0 && l.x < bx1 && l.y > by0 && l.y < by1;
          bool apart = true;
          // Only the earlier lands of this same entry are compared; lands of other entries have no
          // say in the distance.
          for (int32_t j = first; j < s.land_count - 1; ++j) {
            const float dx = float(s.lands[size_t(j)].x - l.x), dy = float(s.lands[size_t(j)].y - l.y);
            if (dx * dx + dy * dy <= dist * dist) apart = false;
          }
          if (!inside && apart) break;
        }
      }
    }
  }
  // Comes last because it trades places among lands that have all been set.
  if (allies_together) regroup_allies();
}

// Land k belongs to player k + 1 among the per-player lands; allies end on neighbouring
// starts. Each team takes, from its home start outward, the nearest free starts.
void KVO_Random_Map::regroup_allies() {
  std::vector<int32_t> lands;
  // Collects the indexes of at most eight player lands. From here on, k, m and the starts count
  // within this list and not within land_set.
  for (int32_t i = 0; i < land_set.land_count && int32_t(lands.size()) < 8; ++i)
    if (land_player[size_t(i)] > 0) lands.push_back(i);
  const int32_t n = int32_t(lands.size());
  if (n < 2 || !world) return;
  std::vector<std::pair<int32_t, int32_t>> starts;
  // A copy of the places, needed because the last loop writes over the lands while it still hands
  // out the old starts.
  for (int32_t i : lands) starts.emplace_back(land_set.lands[size_t(i)].x, land_set.lands[size_t(i)].y);
  // Squared distances are enough for ordering and need no root.
  auto dist2 = [&](int32_t a, int32_t b) {
    const int64_t dx = starts[size_t(a)].first - starts[size_t(b)].first, dy = starts[size_t(a)].second - starts[size_t(b)].second;
    return dx * dx + dy * dy;
  };
  std::vector<std::vector<int32_t>> order(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k < n; ++k) order[size_t(j)].push_back(k);
    // The sort is stable, so starts at equal distance keep their number order and the result does
    // not depend on the library's sort.
    std::stable_sort(order[size_t(j)].begin(), order[size_t(j)].end(), [&](int32_t a, int32_t b) { return dist2(j, a) < dist2(j, b); });
  }
  // Team numbers start at 1, so 0 can mean "not in a team yet"; team t has its size at size[t -
  // 1].
  std::vector<int32_t> team(size_t(n), 0), size;
  for (int32_t k = 0; k < n; ++k) {
    if (team[size_t(k)]) continue;
    size.push_back(0);
    const int32_t t = int32_t(size.size());
    KVO_Player* p = world->get_player(land_player[size_t(lands[size_t(k)])]);
    // The first free player gathers the later free ones towards whom its own diplomacy is 0. Only
    // its view counts: if 1 is allied with 2, and 2 but not 1 with 3, then 3 starts another team.
    // A player that is not found stays alone.
    for (int32_t m = k; m < n; ++m) {
      const int32_t other = land_player[size_t(lands[size_t(m)])];
      if (!team[size_t(m)] && (m == k || (p && p->get_diplomacy(other) == 0))) {
        team[size_t(m)] = t;
        ++size.back();
      }
    }
  }
  std::vector<int32_t> holder(size_t(n), 0);
  for (int32_t t = 1; t <= int32_t(size.size()); ++t) {
    // Home is the lowest start no team holds yet. Take starts in a row at 0, 10, 20 and 30, with
    // the first and third player in one team: team 1 takes starts 0 and 1, and team 2 then has
    // home 2 and takes 2 and 3.
    const auto home_at = std::find(holder.begin(), holder.end(), 0);
    if (home_at == holder.end()) break;
    const int32_t home = int32_t(home_at - holder.begin());
    int32_t held = 0;
    for (int32_t k : order[size_t(home)]) {
      if (held >= size[size_t(t - 1)]) break;
      if (holder[size_t(k)] == 0) holder[size_t(k)] = t, ++held;
    }
  }
  // Each member takes the lowest start of its team that is still free. In the example the four
  // players get starts 0, 2, 1 and 3. Only x and y move; tiles, zone and player stay with the
  // land.
  std::vector<bool> taken(size_t(n), false);
  for (int32_t m = 0; m < n; ++m)
    for (int32_t k = 0; k < n; ++k)
      if (!taken[size_t(k)] && holder[size_t(k)] == team[size_t(m)]) {
        taken[size_t(k)] = true;
        land_set.lands[size_t(lands[size_t(m)])].x = starts[size_t(k)].first;
        land_set.lands[size_t(lands[size_t(m)])].y = starts[size_t(k)].second;
        break;
      }
}

void KVO_Random_Map::setup_terrains() {
  const Random_Map_Definition* d = definition();
  if (!d) return;
  // The same land total as in setup_lands, so terrain shares are parts of the land and not of the
  // whole map: a share of 15 of 5000 gives 750 tiles.
  const int64_t T = int64_t(d->land_percent) * width * height / 100;
  for (const auto& e : d->terrains) {
    if (terrain_set.entry_count >= RANDOM_MAP_SET_SIZE) break;
    Random_Map_Terrain_Info& t = terrain_set.entries[size_t(terrain_set.entry_count++)];
    t = Random_Map_Terrain_Info{};
    t.tiles = int32_t(float(e.share) * float(T) * 0.01f);
    t.terrain = e.terrain, t.clumps = e.clumps, t.spacing = e.spacing, t.base_terrain = e.base_terrain;
    t.clumping = e.clumping;
    t.avoid_mode = 1;
  }
  // Walks the lands again in the order setup_lands made them, to match each land with its entry.
  // The loops must count lands in the same way as there.
  int32_t land = 0;
  for (const auto& e : d->lands) {
    const int32_t n = e.players ? player_count : 1;
    // land moves on even when a negative radius means the land gets no avoid circle; otherwise
    // later lands would be paired with the wrong entry.
    for (int32_t k = 0; k < n && land < land_set.land_count; ++k, ++land)
      if (e.avoid_radius >= 0 && terrain_set.avoid_count < RANDOM_MAP_SET_SIZE)
        terrain_set.avoid[size_t(terrain_set.avoid_count++)] = {land_set.lands[size_t(land)].x, land_set.lands[size_t(land)].y,
                                                                 e.avoid_radius, e.avoid_weight};
  }
}

void KVO_Random_Map::setup_objects() {
  const Random_Map_Definition* d = definition();
  if (!d) return;
  for (const auto& e : d->objects) {
    if (object_set.entry_count >= RANDOM_MAP_SET_SIZE) break;
    Random_Map_Object_Info& o = object_set.entries[size_t(object_set.entry_count++)];
    o = Random_Map_Object_Info{};
    o.object = e.object, o.terrain = e.terrain, o.grouping = e.grouping, o.scaling = e.scaling;
    o.per_group = e.per_group, o.group_variance = e.group_variance, o.count = e.count, o.group_area = e.group_area;
    o.owner = e.owner, o.placement = e.placement, o.min_distance = e.min_distance, o.max_distance = e.max_distance;
    // The starting value; VORSK_Random_Map raises it for some objects.
    o.avoid_radius = 1;
  }
  int32_t land = 0;
  // The same walk as for the terrains, but without a radius test, so each land gives an anchor
  // while there is room. The anchor carries the entry's zone and the player from land_player.
  for (const auto& e : d->lands) {
    const int32_t n = e.players ? player_count : 1;
    for (int32_t k = 0; k < n && land < land_set.land_count && object_set.anchor_count < RANDOM_MAP_SET_SIZE; ++k, ++land)
      object_set.anchors[size_t(object_set.anchor_count++)] = {land_set.lands[size_t(land)].x, land_set.lands[size_t(land)].y,
                                                                e.anchor_zone, land_player[size_t(land)]};
  }
}

void KVO_Random_Map::setup_elevation() {
  const Random_Map_Definition* d = definition();
  if (!d) return;
  const int64_t T = int64_t(d->land_percent) * width * height / 100;
  static constexpr int32_t SHARE[4] = {10, 8, 6, 4};
  elevation_set.layer_count = 4;
  // The layers take 10, 8, 6 and 4 percent of the land tiles: 500, 400, 300 and 200 when T is
  // 5000.
  for (int32_t i = 0; i < 4; ++i)
    elevation_set.layers[size_t(i)] = {int32_t(T * SHARE[i] / 100), i + 1, SHARE[i], i == 0 ? 2 : 1, i, 0};
  // The circles around the lands are the ones collected by setup_terrains, which must have run
  // before.
  for (int32_t i = 0; i < terrain_set.avoid_count; ++i) elevation_set.avoid[size_t(i)] = terrain_set.avoid[size_t(i)];
  elevation_set.avoid_count = terrain_set.avoid_count;
}

// Needs a setup before it, for the map, the grids and the sets. It hands each set to a step of its
// own and lets map_step carry them out.
bool KVO_Random_Map::run() {
  if (!map || !grids) return false;
  // Steps left from an earlier run would otherwise be carried out again beside the new ones.
  children.clear();
  adopt(std::make_unique<KVO_Random_Map_Terrain>(map, this, terrain_set));
  adopt(std::make_unique<KVO_Random_Map_Land>(map, this, land_set));
  adopt(std::make_unique<KVO_Random_Map_Objects>(map, this, world, &object_set, true));
  adopt(std::make_unique<KVO_Random_Map_Elevation>(map, this, elevation_set));
  // The set exists only when VORSK_Random_Map::setup_lands has kept lands apart and made one.
  if (shallows) adopt(std::make_unique<KVO_Random_Map_Connections>(map, this, *shallows));
  const bool ok = map_step();
  KVO_Terrain_Rect_Request refresh;
  // The request has 16-bit corners, so the value is held to 32767 before it is narrowed. The
  // refresh is done even when map_step reports a failure, and the return value still tells of it.
  refresh.x1 = int16_t(std::min(width_1, int32_t(INT16_MAX)));
  refresh.y1 = int16_t(std::min(height_1, int32_t(INT16_MAX)));
  map->set_terrain_rect(refresh);
  map->set_elevation_rect(0, 0, width_1, height_1, 0, 0, 0);
  return ok;
}

// Lets go of the world, the map, the steps and the grids but keeps the definitions, so another
// setup can follow.
bool KVO_Random_Map::clean_up() {
  world = nullptr;
  map_type = -1;
  player_count = 0;
  children.clear();
  free_grids();
  set_map(nullptr);
  return false;
}

// ---- the game's variations ----

bool VORSK_Random_Map::setup(KVO_Map* m, KVO_Game_World* w, int32_t type, int32_t players, bool) {
  // The last argument is ignored; the member separate_allies decides whether allies are moved
  // together.
  return KVO_Random_Map::setup(m, w, type, players, !separate_allies);
}

// Does the base class's work and differs only in the result, true instead of false.
bool VORSK_Random_Map::clean_up() {
  KVO_Random_Map::clean_up();
  return true;
}

// Lets the base class place the lands first, then varies areas, zones and sizes by random draws
// according to the map type.
void VORSK_Random_Map::setup_lands(bool allies_together) {
  KVO_Random_Map::setup_lands(allies_together);
  const int32_t W = width, H = height;
  Random_Map_Land_Set& s = land_set;
  auto all = [&](auto op) {
    for (int32_t i = 0; i < s.land_count; ++i) op(s.lands[size_t(i)]);
  };
  // Each edge has a draw of its own, so any mix of the four can be opened. The values -1, W and H
  // lie just outside the tile range. The set and its lands hold separate copies of the area, so
  // both are changed; setup_objects later reads the set's copy.
  if (map_type < 5) {
    if (skarn_rand() < 16383) s.area_left = -1, all([](auto& l) { l.area_left = -1; });
    if (skarn_rand() < 16383) s.area_top = -1, all([](auto& l) { l.area_top = -1; });
    if (skarn_rand() < 16383) s.area_right = W, all([&](auto& l) { l.area_right = W; });
    if (skarn_rand() < 16383) s.area_bottom = H, all([&](auto& l) { l.area_bottom = H; });
  }
  if (map_type == 8) {
    // For type 8 one direction is opened on all lands, either top to bottom or left to right, and
    // the set's own area stays as it was.
    if (skarn_rand() > 16382) all([&](auto& l) { l.area_top = -1, l.area_bottom = H; });
    else all([&](auto& l) { l.area_left = -1, l.area_right = W; });
  }
  if ((map_type >= 2 && map_type <= 6) || map_type == 8) {
    if (skarn_rand() > 16382) {
      // Here the lands are merged into zone 0 for types 4, 5, 6 and 8; types 2 and 3 keep the
      // zones from their definition.
      if (map_type == 4) all([](auto& l) { l.zone = 0; }), s.base_terrain = 0;
      if (map_type == 5 || map_type == 6 || map_type == 8) all([](auto& l) { l.zone = 0; });
    } else {
      // Lands at even and odd places are decided separately. Four lands with only the odd ones
      // apart get zones 0, 1, 0 and 3: the even ones share zone 0, and each odd one uses its own
      // index.
      const bool even_apart = skarn_rand() > 16382, odd_apart = skarn_rand() > 16382;
      for (int32_t i = 0; i < s.land_count; ++i) {
        const bool apart = (i % 2 == 0) ? even_apart : odd_apart;
        s.lands[size_t(i)].zone = uint8_t(apart ? i : i % 2);
      }
      // Shallows join the lands that stay apart.
      shallows = std::make_unique<Random_Map_Connection_Set>();
      Random_Map_Connection_Info& c = shallows->connections[0];
      shallows->connection_count = 1;
      // The centre of every land, with or without a player, becomes a point to connect, up to the
      // size of the set.
      for (int32_t i = 0; i < s.land_count && c.point_count < RANDOM_MAP_SET_SIZE; ++i)
        c.points[size_t(c.point_count++)] = {s.lands[size_t(i)].x, s.lands[size_t(i)].y};
      // 1 and 22 get the same width, variation and replacement and differ in cost; the replacement
      // 4 has the lowest cost of the three.
      for (int32_t t : {1, 22}) c.width[size_t(t)] = 2, c.variation[size_t(t)] = 1, c.replacement[size_t(t)] = 4;
      c.cost[1] = 7, c.cost[22] = 14, c.cost[4] = 2;
    }
  }
  // Replaces the sizes worked out from the shares with equal parts. A 120 by 120 map with four
  // lands gives 80 * 100 * 0.7 / 4 = 1400 tiles each. The count is tested because it is the
  // divisor.
  if ((map_type == 5 || map_type == 8) && s.land_count > 0)
    all([&](auto& l) { l.tiles = int32_t(float((W - 40) * (H - 20)) * 0.7f / float(s.land_count)); });
  // The result is dropped, but the draw moves the random sequence on by one; taking it out would
  // change every map made from the draws that follow.
  skarn_rand();
}

void VORSK_Random_Map::setup_terrains() {
  KVO_Random_Map::setup_terrains();
  const Random_Map_Definition* d = definition();
  // Clumps grow with the land once it passes 20000 tiles. At 50000 x is 2.5, so four clumps become
  // ten; smaller maps keep the definition's numbers, and terrain 6 is left out at any size.
  const float x = d ? float(int64_t(d->land_percent) * width * height / 100) * 0.00005f : 0;
  for (int32_t i = 0; i < terrain_set.entry_count; ++i) {
    Random_Map_Terrain_Info& e = terrain_set.entries[size_t(i)];
    if (e.terrain != 6 && x > 1) e.clumps = int32_t(x * float(e.clumps));
  }
  // One draw settles the tile amounts of all entries together. The avoid modes for 6, 10 and 13
  // are set either way.
  const bool plain = skarn_rand() > 8190;
  for (int32_t i = 0; i < terrain_set.entry_count; ++i) {
    Random_Map_Terrain_Info& e = terrain_set.entries[size_t(i)];
    if (e.terrain == 6) {
      e.avoid_mode = 0;
      if (!plain) e.tiles *= 2;
    } else if (e.terrain == 10 || e.terrain == 13) {
      e.avoid_mode = 2;
      if (!plain && e.terrain == 10) e.tiles /= 2, e.clumps /= 2;
      if (!plain && e.terrain == 13) e.tiles *= 3, e.clumps *= 3;
    } else if (!plain && (e.terrain == 19 || e.terrain == 20)) {
      e.tiles /= 2, e.clumps /= 2;
    }
  }
  skarn_rand();
}

void VORSK_Random_Map::setup_objects() {
  // The base class runs first, so the anchors are made from the lands as they stand before the
  // ones added below.
  KVO_Random_Map::setup_objects();
  skarn_rand();
  const int32_t W = width, H = height;
  if (starting_tech_level == 1)
    for (int32_t i = 0; i < object_set.entry_count; ++i) {
      Random_Map_Object_Info& e = object_set.entries[size_t(i)];
      if (e.object == 83) e.count = 1;
      if (e.object == 109) e.count = 0;
    }
  Random_Map_Land_Set& s = land_set;
  // Type 6 gets one more land in the middle, put at index 0. The room test comes first because the
  // move writes one place past the present lands.
  if (map_type == 6 && s.land_count < RANDOM_MAP_SET_SIZE) {
    // The ranges overlap and the target lies further on, so the lands must be moved from the back.
    std::move_backward(s.lands.begin(), s.lands.begin() + s.land_count, s.lands.begin() + s.land_count + 1);
    // Keeps land_player in step with the shifted lands; 0 says the middle land has no player.
    land_player.insert(land_player.begin(), 0);
    Random_Map_Land_Info& c = s.lands[0];
    const int32_t l = W / 6;
    c = Random_Map_Land_Info{};
    c.terrain = 1, c.spacing = 7, c.base_size = 2, c.clumping = 10, c.x = W / 2, c.y = H / 2;
    // For type 6 the zones set earlier are 0 or an index below the count, so the count itself is a
    // zone no other land uses.
    c.zone = uint8_t(s.land_count);
    c.area_left = l, c.area_top = l, c.area_right = W - l, c.area_bottom = H - l, c.fuzz = 10;
    // Seventy percent of the inner area. At 120 by 120 the margin is 20, which gives 80 * 80 * 0.7
    // = 4480 tiles.
    c.tiles = int32_t(float((H - 2 * l) * (W - 2 * l)) * 0.7f);
    ++s.land_count;
  }
  // Types 0 and 1 get a few small lands without a player, each with an anchor and one object entry
  // of its own.
  if (map_type == 0 || map_type == 1) {
    int32_t n = rm_draw(4) + 1;
    // Players and added lands together stay within ten: with eight players, a draw that asks for
    // four is cut to two.
    if (player_count + n > 10) n = 10 - player_count;
    const int32_t existing = s.land_count;
    // The existing lands give up tiles for the new ones. At 120 by 120 with two added and four
    // existing, each gives 2 * 240 / 4 = 120, while a new land gets 1.25 * 240 = 300.
    if (existing > 0 && n > 0)
      for (int32_t i = 0; i < existing; ++i) s.lands[size_t(i)].tiles -= n * (W + H) / existing;
    for (int32_t k = 0; k < n && s.land_count < RANDOM_MAP_SET_SIZE && object_set.entry_count < RANDOM_MAP_SET_SIZE &&
                        object_set.anchor_count < RANDOM_MAP_SET_SIZE;
         ++k) {
      // This index serves as the land's zone, the anchor's zone and the object's placement, which
      // ties the three together.
      const int32_t index = s.land_count;
      Random_Map_Land_Info& l = s.lands[size_t(index)];
      l = Random_Map_Land_Info{};
      l.terrain = 0, l.spacing = 7, l.base_size = 2, l.clumping = 10, l.zone = uint8_t(index);
      l.tiles = int32_t(1.25f * float(W + H));
      l.area_left = s.area_left, l.area_top = s.area_top, l.area_right = s.area_right, l.area_bottom = s.area_bottom;
      l.fuzz = s.fuzz;
      bool apart = false;
      // Looks for a place at least 20 tiles from the lands that stood before this loop, by squared
      // distance against 400. The added lands are not compared with each other.
      for (int32_t tries = 0; tries < 1000 && !apart; ++tries) {
        l.x = 8 + rm_draw(W - 16);
        l.y = 8 + rm_draw(H - 16);
        apart = true;
        for (int32_t j = 0; j < existing; ++j) {
          const int64_t dx = s.lands[size_t(j)].x - l.x, dy = s.lands[size_t(j)].y - l.y;
          if (dx * dx + dy * dy < 400) apart = false;
        }
      }
      ++s.land_count;
      land_player.push_back(0);
      object_set.anchors[size_t(object_set.anchor_count++)] = {l.x, l.y, index, 0};
      Random_Map_Object_Info& o = object_set.entries[size_t(object_set.entry_count++)];
      o = Random_Map_Object_Info{};
      o.object = skarn_rand() < 16383 ? 66 : 102;
      o.grouping = 2, o.per_group = 8, o.count = 1, o.group_area = 4, o.owner = 0, o.placement = index;
      o.min_distance = 0, o.max_distance = 26;
      // When no draw was far enough, this land keeps the last one and no more are added.
      if (!apart) break;
    }
  }
  // Runs after the additions so that their object entries are covered too. Entries matching none
  // of the tests keep the radius of 1.
  for (int32_t i = 0; i < object_set.entry_count; ++i) {
    Random_Map_Object_Info& e = object_set.entries[size_t(i)];
    const int32_t t = e.object;
    const bool food_or_mine = t == 59 || t == 66 || t == 102 || t == 1118 || t == 1119;
    const bool rare = t == 1203 || t == 1363 || t == 1365;
    if (e.placement >= 0 && (food_or_mine || rare)) e.avoid_radius = 12;
    // Here the radius grows with the map: at a width of 120 it is 20 for this group and 15 for the
    // other.
    if (e.placement == -2 && food_or_mine) e.avoid_radius = W / 6;
    if (e.placement == -2 && rare) e.avoid_radius = W / 8;
  }
  skarn_rand();
}

void VORSK_Random_Map::setup_elevation() {
  KVO_Random_Map::setup_elevation();
  // The factor starts at 0.70 for a draw of 0 and rises with the draw: 10000 gives about 0.88.
  // Type 7 multiplies it by five, and all layers use the same factor, so their proportions hold.
  float f = (float(skarn_rand()) * 0.0018311106f + 70.0f) * 0.01f;
  if (map_type == 7) f *= 5;
  for (int32_t i = 0; i < elevation_set.layer_count; ++i)
    elevation_set.layers[size_t(i)].tiles = int32_t(f * float(elevation_set.layers[size_t(i)].tiles));
  skarn_rand();
}
