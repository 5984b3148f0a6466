// The information AI's stored forms: the learning file (kept between plays of a scenario)
// and its record in a saved game. Both are exact little-endian fields; a reader checks every
// count against the bytes there are and applies nothing from a damaged file.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "ai/vorsk_information_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/core/deflate.h"
#include "app/core/field_bytes.h"
#include "app/core/inflate_raw.h"
#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"

namespace {
using Info = VORSK_Information_AI;

// Lays out the 24 bytes that read_attack takes apart by fixed offsets: used at 0, seven small
// fields at 4 to 10, value at 12, flag at 14, time at 16 and extra at 20. The zeros at 11 and 15
// are padding. Adding or moving a field here means changing those offsets and the 24 that
// apply_learning passes to count_fits.
void write_attack(KVO_Byte_Writer& w, const Info::Attack_Record& a) {
  w.i32(a.used);
  for (uint8_t b : {a.kind, a.x1, a.y1, a.x2, a.y2, a.attacker, a.victim, uint8_t(0)}) w.u8(b);
  w.i16(a.value);
  w.u8(a.flag);
  w.u8(0);
  w.i32(a.time);
  w.i32(a.extra);
}
// The records are read whole and taken apart: a computer player's record holds many of them,
// and a read per field cost more than the rest of the load. A record cut short reads as
// zeros and marks the reader failed, which refuses the whole record.
float f32_at(const uint8_t* p) {
  // The bits are copied, not converted: 0x3F800000 must come back as 1.0 and not as 1065353216.
  // memcpy does this without breaking the aliasing rules.
  const uint32_t u = load_le32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
Info::Attack_Record read_attack(KVO_Byte_Reader& r) {
  uint8_t b[24];
  r.bytes(b, sizeof b);
  Info::Attack_Record a;
  a.used = load_le_i32(b);
  a.kind = b[4], a.x1 = b[5], a.y1 = b[6], a.x2 = b[7], a.y2 = b[8], a.attacker = b[9], a.victim = b[10];
  a.value = load_le_i16(b + 12);
  a.flag = b[14];
  a.time = load_le_i32(b + 16);
  a.extra = load_le_i32(b + 20);
  return a;
}
// 39 bytes, the same in saved games and learning files.
void write_seen(KVO_Byte_Writer& w, const Info::Seen_Record& s) {
  // The fields are packed with no padding, so extra_value starts at offset 14 and the floats at
  // 19. None of these is aligned, which is why read_seen assembles its values from bytes.
  w.i32(s.id);
  w.i16(s.master);
  w.i16(s.unit_class);
  for (uint8_t b : {s.x, s.y, s.z, s.owner}) w.u8(b);
  w.i16(s.hit_points);
  w.i32(s.extra_value);
  w.u8(s.extra_flag);
  w.f32(s.attack), w.f32(s.reload), w.f32(s.range);
  w.i32(s.time_seen);
  w.i32(s.holds_units);
}
Info::Seen_Record read_seen(KVO_Byte_Reader& r) {
  uint8_t b[39];
  r.bytes(b, sizeof b);
  Info::Seen_Record s;
  s.id = load_le_i32(b);
  s.master = load_le_i16(b + 4), s.unit_class = load_le_i16(b + 6);
  s.x = b[8], s.y = b[9], s.z = b[10], s.owner = b[11];
  s.hit_points = load_le_i16(b + 12);
  s.extra_value = load_le_i32(b + 14);
  s.extra_flag = b[18];
  s.attack = f32_at(b + 19), s.reload = f32_at(b + 23), s.range = f32_at(b + 27);
  s.time_seen = load_le_i32(b + 31);
  s.holds_units = load_le_i32(b + 35);
  return s;
}
// 24 bytes in learning files (a zero pad at offset 7), 23 in saved games.
void write_site(KVO_Byte_Writer& w, const Info::Site_Record& s, bool padded) {
  w.i32(s.id);
  w.u8(s.x), w.u8(s.y), w.u8(s.gatherers);
  // Writer and reader must agree on padded: true for learning files, false for saved games. A
  // mismatch shifts everything from drop_distance_x2 onward by one byte.
  if (padded) w.u8(0);
  w.i32(s.drop_distance_x2);
  for (uint8_t b : {s.retries, s.exhausted, s.drop_distance, s.kind}) w.u8(b);
  w.i32(s.drop_site);
  w.i32(s.last_attack);
}
Info::Site_Record read_site(KVO_Byte_Reader& r, bool padded) {
  uint8_t b[24];
  r.bytes(b, padded ? 24 : 23);
  // Moving the base once lets one set of offsets serve both layouts: drop_distance_x2 at p + 7 is
  // b + 8 in the padded form and b + 7 in the other. last_attack ends on the last byte read in
  // both.
  const uint8_t* p = b + (padded ? 1 : 0);   // the fields after the pad
  Info::Site_Record s;
  s.id = load_le_i32(b);
  s.x = b[4], s.y = b[5], s.gatherers = b[6];
  s.drop_distance_x2 = load_le_i32(p + 7);
  s.retries = p[11], s.exhausted = p[12], s.drop_distance = p[13], s.kind = p[14];
  s.drop_site = load_le_i32(p + 15);
  s.last_attack = load_le_i32(p + 19);
  return s;
}
// A count read from a file: within 0..most and no more records than the bytes left hold.
bool count_fits(KVO_Byte_Reader& r, int32_t n, int32_t most, size_t record, size_t left) {
  // The negative test comes first, so the cast to size_t never turns a negative count into a huge
  // one. With 100 bytes left and 24-byte records, a count of 4 passes and 5 is refused. Callers
  // test before their loops, so a false count cannot grow a vector.
  if (n < 0 || n > most || (record && size_t(n) * record > left)) {
    r.fail();
    return false;
  }
  return true;
}
char safe_char(char c) {
  // Explicit ranges keep the result independent of the locale. The replacement '_' is itself
  // allowed, so cleaning a clean name changes nothing; the name test in load_fields relies on
  // that.
  const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.' || c == ' ';
  return ok ? c : '_';
}
std::string safe_name(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(), safe_char);
  return out;
}
}  // namespace

// ---- learning files ----------------------------------------------------------------------------

std::string VORSK_Information_AI::learning_path(const std::string& scenario, const std::string& profile,
                                                int32_t player) {
  // Only the part after the last slash, backslash or colon counts: "maps/dune.scn" with profile
  // "kim" and player 2 gives "learn\dune.scnkim.2". A scenario that ends in a separator has an
  // empty base, and "default" is used only if the profile is empty too.
  const size_t cut = scenario.find_last_of("/\\:");
  const std::string base = cut == std::string::npos ? scenario : scenario.substr(cut + 1);
  // Every separator is gone, so the name is one component inside "learn\" whatever the
  // scenario or the profile holds.
  const std::string stem = base.empty() && profile.empty() ? "default" : safe_name(base) + safe_name(profile);
  return "learn\\" + stem + "." + std::to_string(player);
}

std::string VORSK_Information_AI::learning_path_of_stem(const std::string& path) {
  static constexpr std::string_view PREFIX = "learn\\";
  // A path without the prefix, or with nothing after it, gives an empty string. Otherwise the rest
  // is cleaned: "learn\a\b.1" comes back as "learn\a_b.1". The caller compares the result with
  // what it passed in, and a difference means the name is not one that learning_path would build.
  if (path.size() <= PREFIX.size() || path.compare(0, PREFIX.size(), PREFIX) != 0) return {};
  const std::string stem = path.substr(PREFIX.size());
  return std::string(PREFIX) + safe_name(stem);
}

bool VORSK_Information_AI::read_learning_file(const std::string& scenario, const std::string& profile) {
  // The path is stored before the read is tried. On a first play there is no file yet and this
  // returns false, but write_learning_file then knows where to write.
  learning_file = learning_path(scenario, profile, player_number);
  const auto packed = platform::read_whole_file(learning_file);
  if (!packed) return false;
  std::vector<uint8_t> plain;
  if (!inflate_bytes(packed->data(), packed->size(), plain)) return false;
  return apply_learning(plain);
}

bool VORSK_Information_AI::apply_learning(const std::vector<uint8_t>& plain) {
  KVO_Memory_Reader r(plain.data(), plain.size());
  // Worked out anew at each call, because the reader moves on between the counts that are checked
  // against it.
  auto left = [&] { return plain.size() - r.position(); };
  const int32_t w = r.i32(), h = r.i32();
  if (w < 1 || w > GRID || h < 1 || h > GRID) return false;
  std::vector<Attack_Record> read_attacks;
  std::vector<Seen_Record> read_seen_records;
  std::array<std::vector<Site_Record>, 4> read_sites;
  std::array<int32_t, 4> read_used{};
  std::vector<int32_t> read_specials, read_defend;
  const int32_t n = r.i32();
  if (!count_fits(r, n, MAX_LOADED_RECORDS, 24, left())) return false;
  for (int32_t i = 0; i < n; ++i) read_attacks.push_back(read_attack(r));
  const int32_t m = r.i32();
  if (!count_fits(r, m, MAX_LOADED_RECORDS, 39, left())) return false;
  for (int32_t i = 0; i < m; ++i) read_seen_records.push_back(read_seen(r));
  for (size_t k = 0; k < 4; ++k) {
    // Each table has two counts: c records stored, and u of them in use. u may not pass c, or
    // sites_used would point beyond the table.
    const int32_t c = r.i32(), u = r.i32();
    if (!count_fits(r, c, MAX_LOADED_RECORDS, 24, left()) || u < 0 || u > c) return false;
    for (int32_t i = 0; i < c; ++i) read_sites[k].push_back(read_site(r, true));
    read_used[k] = u;
  }
  for (auto* list : {&read_specials, &read_defend}) {
    const int32_t c = r.i32();
    if (!count_fits(r, c, MAX_LOADED_RECORDS, 4, left())) return false;
    for (int32_t i = 0; i < c; ++i) list->push_back(r.i32());
  }
  // A file that is too long is refused as well as one cut short: r.ok() reports reads past the
  // end, left() any bytes over. Everything so far went into locals, so a false return up to here
  // leaves the object unchanged.
  if (!r.ok() || left() != 0) return false;

  map_w = w, map_h = h;
  // The records go in through record_attack instead of being copied into the table, so the stored
  // used value is read but not passed on.
  for (const Attack_Record& a : read_attacks)
    record_attack(a.kind, a.x1, a.y1, a.x2, a.y2, a.attacker, a.victim, a.value, a.flag, a.time, a.extra);
  for (const Seen_Record& s : read_seen_records) {
    // There is no live object behind a stored record, hence the nullptr. The id must also go into
    // tracked_units, which the learning file does not hold as a list of its own.
    store_seen_record(s.id, s.master, s.unit_class, s.x, s.y, s.z, s.owner, s.hit_points, s.extra_value, s.extra_flag,
                      s.attack, s.reload, s.range, nullptr);
    tracked_units.add(s.id);
  }
  // A site table and its used count are replaced together, since the count is only valid for the
  // table it was read with.
  for (size_t k = 0; k < 4; ++k) sites[k] = std::move(read_sites[k]), sites_used[k] = read_used[k];
  for (int32_t id : read_specials) specials.add(id);
  for (int32_t id : read_defend) defend_targets.add(id);
  return true;
}

std::vector<uint8_t> VORSK_Information_AI::learning_bytes() const {
  KVO_Memory_Writer w;
  w.i32(map_w), w.i32(map_h);
  // Free slots, marked by used or id of -1, are left out. The count must use the same test as the
  // loop that writes, or the reader would take the next section for records.
  const auto used_attacks = std::count_if(attacks.begin(), attacks.end(), [](const auto& a) { return a.used != -1; });
  w.i32(int32_t(used_attacks));
  for (const Attack_Record& a : attacks)
    if (a.used != -1) write_attack(w, a);
  const auto used_seen = std::count_if(seen.begin(), seen.end(), [](const auto& s) { return s.id != -1; });
  w.i32(int32_t(used_seen));
  for (const Seen_Record& s : seen)
    if (s.id != -1) write_seen(w, s);
  for (size_t k = 0; k < 4; ++k) {
    // Site tables go out whole, free slots included, so that sites_used still fits them when they
    // are read back.
    w.i32(int32_t(sites[k].size())), w.i32(sites_used[k]);
    for (const Site_Record& s : sites[k]) write_site(w, s, true);
  }
  for (const KVO_Id_Array* list : {&specials, &defend_targets}) list->save(w);
  return w.bytes;
}

bool VORSK_Information_AI::write_learning_file() const {
  // A map size below 1 is what apply_learning refuses, so such a file would be of no use. load
  // clears learning_on and learning_file when it refuses a record, and this test then stops the
  // write.
  if (learning_on != 1 || learning_file.empty() || map_w < 1 || map_h < 1) return false;
  const std::vector<uint8_t> plain = learning_bytes();
  platform::create_directories("learn");
  // Written whole or not at all: a failed write keeps what the last play learned.
  return platform::write_file_atomically(learning_file, deflate_bytes(plain.data(), plain.size()));
}

// ---- the saved-game record ---------------------------------------------------------------------

void VORSK_Information_AI::save(KVO_Byte_Writer& w) const {
  // The record has no tags or section lengths: load_fields must read the same fields in the same
  // order and width. A change in one of the two functions needs the same change in the other.
  w.i32(doctrine);
  w.i32(random_number);
  for (int32_t g : goals) w.i32(g);
  for (size_t p = 0; p < PLAYERS; ++p)
    for (size_t k = 0; k < 4; ++k) w.i32(tribute_totals[p][k]), w.i32(tribute_memory[p][k]);
  for (const auto& list : preset_lists) {
    w.i32(int32_t(list.size()));
    for (int32_t v : list) w.i32(v);
  }
  w.i32(map_w), w.i32(map_h), w.i32(reserved);
  // Unlike learning_bytes, this keeps free slots too, so the records return to the same positions
  // in the table.
  w.i32(int32_t(seen.size()));
  for (const Seen_Record& s : seen) write_seen(w, s);
  w.i32(int32_t(hints.size()));
  for (const Hint& h : hints) {
    w.i32(h.master);
    w.u8(h.state), w.u8(h.x), w.u8(h.y), w.u8(0);
  }
  for (const Wall_Line& l : wall_lines) {
    // Word 1 is written from the actual number of segments, whatever the stored word says, because
    // load_fields uses it as the count of the segments that follow.
    for (size_t i = 0; i < l.words.size(); ++i) w.i32(i == 1 ? int32_t(l.segments.size()) : l.words[i]);
    for (const Wall_Segment& g : l.segments)
      for (int32_t v : {g.open, g.wall_master, g.gates, g.length, g.unseen, g.missing, g.x1, g.y1, g.x2, g.y2}) w.i32(v);
  }
  w.i32(int32_t(attacks.size()));
  for (const Attack_Record& a : attacks) write_attack(w, a);
  for (const KVO_Id_Array* list : {&tracked, &tracked_units, &specials, &defend_targets, &own_buildings, &own_ids})
    list->save(w);
  for (int32_t c : own_counts) w.i32(c);
  w.i32(own_building_count);
  exploration.save(w);
  for (int32_t v : {last_wall_site[0], last_wall_site[1], previous_wall_site[0], previous_wall_site[1]}) w.i32(v);
  w.i32(learning_on);
  w.i32(int32_t(learning_file.size()));
  w.write(learning_file.data(), uint32_t(learning_file.size()));
  for (const Sector& s : sectors) w.i32(s.explored), w.i32(s.suffered), w.i32(s.made);
  // All four table sizes come first, then the four used counts, then the records. The reader can
  // thus check the counts before it reads a single site.
  for (const auto& t : sites) w.i32(int32_t(t.size()));
  for (int32_t u : sites_used) w.i32(u);
  for (const auto& t : sites)
    for (const Site_Record& s : t) write_site(w, s, false);
  for (int32_t v : reserved_words) w.i32(v);
  for (int32_t v : nearest_site_distance) w.i32(v);
  for (int32_t v : nearest_site_id) w.i32(v);
  w.i32(forest_tiles_seen);
  w.write(flags_a.data(), 9);
  w.write(flags_b.data(), 9);
  w.i32(food_sites_exhausted);
  for (int32_t v : resource_found) w.i32(v);
  w.i32(last_recount_time);
  for (const auto& k : kind_counts)
    for (int32_t v : k) w.i32(v);
  for (const auto* t : {&building_counts, &all_building_counts, &other_counts})
    for (int32_t v : *t) w.i32(v);
  w.i32(last_map_reset_time), w.i32(last_site_refresh_time);
  w.i32(int32_t(danger_points.size()));
  for (const Danger_Point& d : danger_points) {
    w.i32(d.object);
    w.f32(d.x), w.f32(d.y), w.f32(d.z);
    w.i32(d.attacker), w.i32(d.attacker_owner), w.i32(d.time);
    w.f32(d.range);
    w.f32(d.ax), w.f32(d.ay), w.f32(d.az);
  }
}

bool VORSK_Information_AI::load(KVO_Byte_Reader& r) {
  // Fields are read straight into the members, so after a refusal the object holds whatever came
  // before the bad field. Only the learning state is reset.
  const bool ok = load_fields(r) && r.ok();
  // A refused record writes no learning file when the module goes.
  if (!ok) learning_on = 0, learning_file.clear();
  return ok;
}

bool VORSK_Information_AI::load_fields(KVO_Byte_Reader& r) {
  auto bad = [&] {
    r.fail();
    return false;
  };
  // Gives -1 for a negative count, one above most, or a reader that has already failed, so the
  // callers need a single test. Zero is a valid, empty list.
  auto count = [&](int32_t most) {
    const int32_t n = r.i32();
    return n >= 0 && n <= most && r.ok() ? n : -1;
  };
  doctrine = r.i32();
  random_number = r.i32();
  for (int32_t& g : goals) g = r.i32();
  for (size_t p = 0; p < PLAYERS; ++p)
    for (size_t k = 0; k < 4; ++k) tribute_totals[p][k] = r.i32(), tribute_memory[p][k] = r.i32();
  for (auto& list : preset_lists) {
    const int32_t n = count(MAX_LOADED_RECORDS);
    if (n < 0) return bad();
    list.clear();
    // The list's index is its distance from the start of preset_lists. Values go in through
    // add_to_preset_list, as the list itself was cleared above.
    for (int32_t i = 0; i < n && r.ok(); ++i) add_to_preset_list(int32_t(&list - preset_lists.data()), r.i32());
  }
  map_w = r.i32(), map_h = r.i32(), reserved = r.i32();
  const int32_t c = count(MAX_LOADED_RECORDS);
  if (c < 0) return bad();
  seen.clear();
  for (int32_t i = 0; i < c && r.ok(); ++i) seen.push_back(read_seen(r));
  const int32_t h = count(MAX_LOADED_RECORDS);
  if (h < 0) return bad();
  // Read until the record ends: a count it does not hold costs no more than its bytes.
  hints.clear();
  hints.reserve(size_t(std::min(h, 4096)));
  for (int32_t i = 0; i < h && r.ok(); ++i) {
    uint8_t b[8];
    r.bytes(b, sizeof b);
    Hint& x = hints.emplace_back();
    x.master = load_le_i32(b);
    x.state = b[4], x.x = b[5], x.y = b[6];
  }
  // The cursor is not in the record; it restarts with the lines that are about to be replaced.
  wall_cursor = 0;
  for (Wall_Line& l : wall_lines) {
    for (int32_t& v : l.words) v = r.i32();
    const int32_t n = l.words[1];
    if (n < 0 || n > MAX_WALL_SEGMENTS || !r.ok()) return bad();
    l.segments.assign(size_t(n), {});
    // The test on x1 and x2 below matters to paint_wall_lines, which walks a diagonal from x1 up
    // to x2. y may run either way, so y1 and y2 are not compared.
    for (Wall_Segment& g : l.segments) {
      uint8_t b[40];
      r.bytes(b, sizeof b);
      const uint8_t* at = b;
      for (int32_t* v : {&g.open, &g.wall_master, &g.gates, &g.length, &g.unseen, &g.missing, &g.x1, &g.y1, &g.x2, &g.y2})
        *v = load_le_i32(at), at += 4;
      // A segment is a run of map cells: its counts lie within its length.
      if (g.length < 1 || g.length > 2 * GRID || g.gates < 0 || g.unseen < 0 || g.missing < 0 ||
          g.unseen + g.missing > g.length || g.x1 > g.x2)
        return bad();
    }
    // The line's totals are the sums of its segments, however they were stored.
    if (l.segments.empty()) l.words[0] = 0;
    sum_wall_line(l);
  }
  // The limit is ATTACKS and not MAX_LOADED_RECORDS, because these records go directly into the
  // table and not through record_attack.
  const int32_t a = count(ATTACKS);
  if (a < 0) return bad();
  attacks.clear();
  for (int32_t i = 0; i < a && r.ok(); ++i) attacks.push_back(read_attack(r));
  for (KVO_Id_Array* list : {&tracked, &tracked_units, &specials, &defend_targets, &own_buildings, &own_ids})
    if (!list->load(r)) return false;
  for (int32_t& v : own_counts) v = r.i32();
  own_building_count = r.i32();
  if (!exploration.load(r)) return false;
  for (int32_t* v : {&last_wall_site[0], &last_wall_site[1], &previous_wall_site[0], &previous_wall_site[1]}) *v = r.i32();
  learning_on = r.i32();
  const int32_t l = count(255);
  if (l < 0) return bad();
  learning_file.assign(size_t(l), '\0');
  r.bytes(learning_file.data(), uint32_t(l));
  // The name ends at its first zero byte, if it has one, so the comparison below sees the same
  // text that a C string would hold. An empty name is accepted and means that no learning file is
  // written.
  learning_file.resize(std::strlen(learning_file.c_str()));
  // The name is written when the module goes: only a name this game makes, one file in
  // "learn\", is taken from a saved game.
  if (!learning_file.empty() && learning_file != learning_path_of_stem(learning_file)) return bad();
  for (Sector& s : sectors) s.explored = r.i32(), s.suffered = r.i32(), s.made = r.i32();
  std::array<int32_t, 4> caps{};
  for (int32_t& v : caps)
    if ((v = count(MAX_LOADED_RECORDS)) < 0) return bad();
  // Checked against the sizes just read, before the tables are filled: a table of 10 records may
  // have 0 to 10 in use.
  for (size_t k = 0; k < 4; ++k)
    if ((sites_used[k] = r.i32()) < 0 || sites_used[k] > caps[k]) return bad();
  for (size_t k = 0; k < 4; ++k) {
    sites[k].clear();
    for (int32_t i = 0; i < caps[k] && r.ok(); ++i) sites[k].push_back(read_site(r, false));
  }
  for (int32_t& v : reserved_words) v = r.i32();
  for (int32_t& v : nearest_site_distance) v = r.i32();
  for (int32_t& v : nearest_site_id) v = r.i32();
  forest_tiles_seen = r.i32();
  r.bytes(flags_a.data(), 9);
  r.bytes(flags_b.data(), 9);
  food_sites_exhausted = r.i32();
  for (int32_t& v : resource_found) v = r.i32();
  last_recount_time = r.i32();
  for (auto& k : kind_counts)
    for (int32_t& v : k) v = r.i32();
  for (auto* t : {&building_counts, &all_building_counts, &other_counts})
    for (int32_t& v : *t) v = r.i32();
  last_map_reset_time = r.i32(), last_site_refresh_time = r.i32();
  // The town scan is drawn at the first update: drawn here it would depend on what the
  // objects read before this record drew, and a game loaded would differ from the one saved.
  town_scan_pending = true;
  // history is not in the record either, so it starts from zero.
  history.fill(0);
  const int32_t dn = count(int32_t(MAX_DANGER_POINTS));
  if (dn < 0) return bad();
  danger_points.assign(size_t(dn), {});
  // This loop does not stop at a failed read. Its length is already limited by MAX_DANGER_POINTS,
  // and the final r.ok() refuses the record.
  for (Danger_Point& d : danger_points) {
    d.object = r.i32();
    d.x = r.f32(), d.y = r.f32(), d.z = r.f32();
    d.attacker = r.i32(), d.attacker_owner = r.i32(), d.time = r.i32();
    d.range = r.f32();
    d.ax = r.f32(), d.ay = r.f32(), d.az = r.f32();
  }
  return r.ok();
}
