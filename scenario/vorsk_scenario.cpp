// The game layer's scenario header and information (see the header).
#include "scenario/vorsk_scenario.h"

#include <algorithm>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/vorsk_game.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"

using cs = compressed_stream;

// ---- header ----------------------------------------------------------------------------------

VORSK_Scenario_Header::VORSK_Scenario_Header(const KVO_Scenario* scenario) : KVO_Scenario_Header(scenario) {
  // A scenario of another type fails the cast and leaves both fields at their initial 0.
  if (const auto* s = dynamic_cast<const VORSK_Scenario*>(scenario)) {
    has_custom_objectives = s->has_custom_objectives() ? 1 : 0;
    player_count = s->count_active_players();
  }
}

// The base constructor reads its fields first, so these two values are taken from where it
// stopped. If it failed, nothing more is read here; if one of these reads fails, both values go
// back to 0, so no half-read pair remains.
VORSK_Scenario_Header::VORSK_Scenario_Header(int h) : KVO_Scenario_Header(h) {
  if (load_failed) return;
  if (!read_raw_i32(h, has_custom_objectives) || !read_raw_i32(h, player_count)) {
    load_failed = 1;
    has_custom_objectives = player_count = 0;
  }
}

// The whole record is built in memory and sent in one raw write, so one comparison of byte counts
// tells whether all of it went out. get_size() leads and already includes the 8 bytes of the two
// values put last, in the order the reading constructor takes them.
bool VORSK_Scenario_Header::write(int h) const {
  std::vector<uint8_t> out;
  put_i32(out, get_size());
  append_fields(out);
  put_i32(out, has_custom_objectives);
  put_i32(out, player_count);
  return cs::write_raw(h, out.data(), uint32_t(out.size())) == int(out.size());
}

// ---- the information -------------------------------------------------------------------------

namespace {
// Fills the three places where read_game reads an int32 and drops it. The value is not checked on
// reading, but the four bytes must be there or all later fields shift.
constexpr int32_t DROPPED = -99;
// Inclusive, unlike the plain > tests in read_game. Version 1.13 shows the difference: it still
// has the old per-slot records (v > 1.13f fails) but already stores the victory type (from(v,
// 1.13f) holds).
bool from(float v, float threshold) { return v >= threshold; }
// Gives null for no game as well as for a game of another type, so callers need one test.
VORSK_Game* vorsk_game(basegame* g) { return dynamic_cast<VORSK_Game*>(g); }
}  // namespace

// Both constructors call this before anything is read. read_game then overwrites only what the
// file's version stores, so these are also the values an older file ends up with.
void VORSK_Scenario::set_game_defaults() {
  for (auto& values : start_values) values.fill(0);
  // -1 lies outside the eras 1 to 4 that apply_start_settings acts on, so by default no starting
  // age is set.
  starting_era.fill(-1);
  allied_victory_copy = 1;
  victory_values.fill(0);
  for (auto& slot : objectives)
    for (auto& r : slot) r.fill(0);
  for (auto& row : diplomacy) row.fill(3);
  victory_type = 0;
  all_objectives = 0;
  victory_value_a = 900;
  victory_value_b = 9000;
  extra_values.fill(0);
  for (List* l : {&technologies, &buildings, &units})
    for (auto& list : *l) list.clear();
  start_view_x = start_view_y = -1;
  player_allied_victory.fill(0);
}

VORSK_Scenario::VORSK_Scenario(KVO_Game_World* w) : KVO_Scenario(w) {
  set_game_defaults();
  for (int32_t i = 0; i < SLOTS; ++i) {
    // Civilizations run 1 to 6 and start over: slot 5 gets 6, slot 6 gets 1 again.
    player_civilizations[size_t(i)] = i % 6 + 1;
    player_ai_types[size_t(i)] = 4;
    player_is_human[size_t(i)] = i == 0 ? 1 : 0;
    player_active[size_t(i)] = 0;
  }
}

VORSK_Scenario::VORSK_Scenario(int h, KVO_Game_World* w, int keep_map_type) : KVO_Scenario(h, w, keep_map_type) {
  set_game_defaults();
  // The base constructor has consumed the engine part of the same stream. After a failed read the
  // object keeps its defaults.
  if (!stream_read_failed) read_game(h, keep_map_type);
}

// Takes the fields in the order write puts them, with version tests for what older files lack or
// hold in another form. One read too many or too few shifts everything after it, so a change here
// needs its counterpart in write.
void VORSK_Scenario::read_game(int h, int keep_map_type) {
  const float v = version;
  auto i32 = [h] { return cs::read_i32(h); };
  if (v <= 1.13f)
    for (std::string& name : player_names) name = cs::read_fixed_text(h, PLAYER_NAME_FIELD);
  for (int32_t i = 0; i < SLOTS; ++i) {
    auto& s = start_values[size_t(i)];
    if (v > 1.13f) {
      for (int k = 0; k < 4; ++k) s[size_t(k)] = i32();
      // Versions after 1.13 but before 1.17 hold four values per slot; the other two are filled in
      // with 100 and 0.
      if (from(v, 1.17f)) {
        s[4] = i32();
        s[5] = i32();
      } else {
        s[4] = 100;
        s[5] = 0;
      }
    } else {
      player_active[size_t(i)] = i32();
      for (int k = 0; k < 4; ++k) s[size_t(k)] = i32();
      player_is_human[size_t(i)] = i32();
      player_civilizations[size_t(i)] = i32();
      player_ai_types[size_t(i)] = i32();
    }
  }
  if (v > 1.02f) (void)i32();
  allied_victory_copy = i32();
  for (int32_t& value : victory_values) value = i32();
  all_objectives = i32();
  if (from(v, 1.13f)) {
    victory_type = i32();
    victory_value_a = i32();
    victory_value_b = i32();
  } else {
    // Files older than the victory type count as custom (type 4), so apply_player_settings turns
    // their victory values into objectives.
    victory_type = 4;
    victory_value_a = 900;
    victory_value_b = 9000;
  }
  for (auto& row : diplomacy)
    for (int32_t& d : row) d = i32();
  for (auto& slot : objectives)
    for (auto& r : slot)
      for (int32_t& f : r) f = i32();
  if (v > 1.02f) (void)i32();
  // Version 1.01 holds a full block of flags for each slot. Each block overwrites the one before,
  // so the last one stays, and the stream ends up at the right place.
  if (v == 1.01f) {
    for (int32_t block = 0; block < SLOTS; ++block)
      for (int32_t& a : player_allied_victory) a = i32();
  } else if (from(v, 1.02f)) {
    for (int32_t& a : player_allied_victory) a = i32();
  }
  if (from(v, 1.18f)) {
    // Counts come from the file: each list is held to its capacity.
    auto read_lists = [&](List& lists, int32_t capacity) {
      // The counts of all slots come before the first list.
      std::array<int32_t, SLOTS> counts{};
      for (int32_t& c : counts) c = std::clamp(i32(), 0, capacity);
      for (int32_t i = 0; i < SLOTS; ++i) {
        lists[size_t(i)].clear();
        for (int32_t n = 0; n < capacity; ++n) {
          // Each list takes its full capacity in the file, whatever its count. With a count of 2
          // and a capacity of 30, 30 ids are read, the first 2 kept and 28 dropped.
          const int32_t id = i32();
          if (n < counts[size_t(i)]) lists[size_t(i)].push_back(id);
        }
      }
    };
    read_lists(technologies, MAX_TECHNOLOGIES);
    read_lists(buildings, MAX_BUILDINGS);
    read_lists(units, MAX_UNITS);
  } else if (v > 1.03f) {
    // These versions have a block of 320 values here that is read past; the three lists stay
    // empty.
    for (int n = 0; n < 320; ++n) (void)i32();
  }
  if (v > 1.04f) {
    extra_values[0] = i32();
    if (from(v, 1.12f)) {
      extra_values[1] = i32();
      extra_values[2] = i32();
    }
  }
  if (v > 1.05f)
    for (int32_t& era : starting_era) era = i32();
  if (v > 1.02f) (void)i32();
  if (from(v, 1.19f)) {
    start_view_x = i32();
    start_view_y = i32();
  }
  if (from(v, 1.21f)) {
    // Read in any case to consume the field, but handed to the game only when the caller does not
    // keep its own map type and the stream is still good, so a cut-off file does not change the
    // game.
    const int32_t map_type = i32();
    if (!keep_map_type && !stream_read_failed)
      if (VORSK_Game* g = vorsk_game(game())) g->set_map_type(map_type);
  }
  // The base class's allied_victory wins; the value read further up only served to move past its
  // field.
  allied_victory_copy = allied_victory;
}

void VORSK_Scenario::write(int h) {
  // Saving also acts on the world: each player's listed technologies are disabled before the
  // engine part is written. Player 0 has no list, and player p takes list p - 1.
  if (world) {
    const int32_t count = int32_t(world->players.size());
    for (int32_t p = 1; p < count && p <= SLOTS; ++p)
      if (auto* player = dynamic_cast<VORSK_Player*>(world->get_player(p)))
        for (int32_t id : technologies[size_t(p - 1)]) player->disable(id);
  }
  // The engine part must come first, as the reading constructor expects it there.
  KVO_Scenario::write(h);
  for (const auto& s : start_values)
    for (int32_t v : s) cs::write_i32(h, v);
  cs::write_i32(h, DROPPED);
  cs::write_i32(h, allied_victory_copy);
  for (int32_t v : victory_values) cs::write_i32(h, v);
  cs::write_i32(h, all_objectives);
  cs::write_i32(h, victory_type);
  cs::write_i32(h, victory_value_a);
  cs::write_i32(h, victory_value_b);
  for (const auto& row : diplomacy)
    for (int32_t d : row) cs::write_i32(h, d);
  for (const auto& slot : objectives)
    for (const auto& r : slot)
      for (int32_t f : r) cs::write_i32(h, f);
  cs::write_i32(h, DROPPED);
  for (int32_t a : player_allied_victory) cs::write_i32(h, a);
  auto write_lists = [h](const List& lists, int32_t capacity) {
    // Counts first, then every list padded with -1 to its capacity, so a block has a fixed size:
    // 16 counts and 16 x 30 ids make 496 values for technologies.
    for (const auto& l : lists) cs::write_i32(h, int32_t(l.size()));
    for (const auto& l : lists)
      for (int32_t n = 0; n < capacity; ++n) cs::write_i32(h, n < int32_t(l.size()) ? l[size_t(n)] : -1);
  };
  write_lists(technologies, MAX_TECHNOLOGIES);
  write_lists(buildings, MAX_BUILDINGS);
  write_lists(units, MAX_UNITS);
  for (int32_t v : extra_values) cs::write_i32(h, v);
  for (int32_t era : starting_era) cs::write_i32(h, era);
  cs::write_i32(h, DROPPED);
  cs::write_i32(h, start_view_x);
  cs::write_i32(h, start_view_y);
  VORSK_Game* g = vorsk_game(game());
  // Without a game a 0 still goes out, so the field is never missing.
  cs::write_i32(h, g ? g->get_map_type() : 0);
}

KVO_Static_Object* VORSK_Scenario::get_object_by_number(int32_t n) {
  // Numbers in the records start at 1 so that 0 can mean none: number 5 is object id 4.
  return n > 0 && world ? world->get_object(n - 1) : nullptr;
}

int32_t VORSK_Scenario::get_start_value(int32_t i, int32_t k) const {
  return valid(i) && k >= 0 && k < 6 ? start_values[size_t(i)][size_t(k)] : 0;
}
void VORSK_Scenario::set_start_value(int32_t i, int32_t k, int32_t v) {
  if (valid(i) && k >= 0 && k < 6) start_values[size_t(i)][size_t(k)] = v;
}

int32_t VORSK_Scenario::get_diplomacy(int32_t i, int32_t j) const {
  // Outside the slots the answer is -1, which cannot be mistaken for 0, an ally.
  return valid(i) && valid(j) ? diplomacy[size_t(i)][size_t(j)] : -1;
}
void VORSK_Scenario::set_diplomacy(int32_t i, int32_t j, int32_t v) {
  // Other values leave the old setting as it was. read_game does not pass through here, so a file
  // can still bring in others, which apply_player_settings skips.
  if (valid(i) && valid(j) && (v == 0 || v == 1 || v == 3)) diplomacy[size_t(i)][size_t(j)] = v;
}

// Returns 1 when the id was added, 0 for a bad slot or a full list. The limit matters to write,
// which writes no more than capacity ids but puts out the real size as the count. Duplicates are
// not looked for.
int VORSK_Scenario::add_to(List& lists, int32_t i, int32_t id, int32_t capacity) {
  if (!valid(i) || int32_t(lists[size_t(i)].size()) >= capacity) return 0;
  lists[size_t(i)].push_back(id);
  return 1;
}

void VORSK_Scenario::set_victory_type(int32_t t) {
  victory_type = t;
  if (t != 4) allied_victory = 1;
}

// Any nonzero flag becomes 1, and the copy and the base class's byte are kept equal.
void VORSK_Scenario::set_allied_victory(int32_t flag) {
  allied_victory_copy = flag ? 1 : 0;
  allied_victory = uint8_t(allied_victory_copy);
}

void VORSK_Scenario::clear_victory_settings(int32_t flag) {
  all_objectives = 0;
  set_allied_victory(flag);
  victory_values.fill(0);
}

bool VORSK_Scenario::has_custom_objectives() const {
  for (int32_t i = 0; i < SLOTS; ++i) {
    // Records of inactive slots do not count, even when filled in. A record is in use when its
    // kind is not 0.
    if (!player_active[size_t(i)]) continue;
    for (const auto& r : objectives[size_t(i)])
      if (r[size_t(OBJECTIVE_KIND_FIELD)] != 0) return true;
  }
  return false;
}

// ---- settings at the start -------------------------------------------------------------------

void VORSK_Scenario::add_objective(KVO_Player& p, const Objective_Record& r) {
  // Turns one record into a call on the player's victory conditions, always in group 1. Fields are
  // used by position: 4 to 7 are an area, 9 an amount, 11 and 12 object numbers. An unknown kind
  // adds nothing.
  KVO_Victory_Conditions* v = p.victory.get();
  if (!v) return;
  constexpr uint8_t GROUP = 1;
  auto f = [&](int n) { return r[size_t(n)]; };
  auto ff = [&](int n) { return float(r[size_t(n)]); };
  auto player_of = [&](int32_t n) { return world ? world->get_player(n) : nullptr; };
  switch (f(OBJECTIVE_KIND_FIELD)) {
    case 1:
      // The first test that fits wins, so the order matters. Fields 0 = 5, 1 = 0, 2 = 2, 9 = 3
      // pass over the first branch and give add_destroy_count(1, 5, 3, player 2). With field 0
      // also 0, player 2 must be defeated instead.
      if (f(0) && f(1)) v->add_destroy_all(GROUP, f(0), nullptr);
      else if (f(2) && f(0)) v->add_destroy_count(GROUP, f(0), f(9), player_of(f(2)));
      else if (f(2)) v->add_defeat_player(GROUP, player_of(f(2)));
      else if (KVO_Static_Object* o = get_object_by_number(f(11))) v->add_destroy(GROUP, o);
      break;
    case 2:
      // An area counts as given when field 6 is above 0.
      if (f(6) > 0) v->add_create_in_area(GROUP, f(0), f(9), ff(4), ff(5), ff(6), ff(7), 0);
      else v->add_create(GROUP, f(0), f(9), 0);
      break;
    case 3:
      // A target object takes precedence over the area, which is used only when field 12 names no
      // existing object.
      if (KVO_Static_Object* to = get_object_by_number(f(12))) {
        v->add_bring_to_object(GROUP, get_object_by_number(f(11)), to);
      } else {
        v->add_bring_to_area(GROUP, get_object_by_number(f(11)), ff(4), ff(5), ff(6), ff(7));
      }
      break;
    case 4: {
      // Translates the record's choice 0 to 5 into an attribute number: choice 4 becomes attribute
      // 11. Choice 6 is exploration. Kind 6 below uses field 10 as the attribute number directly.
      static constexpr int32_t ATTRIBUTES[6] = {3, 1, 0, 2, 11, 6};
      const int32_t which = f(10);
      if (which >= 0 && which <= 5) v->add_attribute(GROUP, ATTRIBUTES[which], f(9), 0);
      else if (which == 6) v->add_explore(GROUP, f(9), 1);
      break;
    }
    case 5:
      v->add_capture(GROUP, get_object_by_number(f(11)), 1);
      break;
    case 6:
      v->add_attribute(GROUP, f(10), f(9), 0);
      break;
    case 7:
      if (auto* vv = dynamic_cast<VORSK_Victory_Conditions*>(v)) vv->add_research(GROUP, f(10));
      break;
    default:
      break;
  }
}

// The order is start values, clearing, the scenario-wide victory values, then each slot's own
// records. Clearing before adding keeps a second call from piling up objectives.
void VORSK_Scenario::apply_player_settings(int with_start_values) {
  if (!world) return;
  // One more than the slots, because player 0 has none.
  const int32_t count = std::min<int32_t>(int32_t(world->players.size()), SLOTS + 1);
  if (with_start_values)
    for (int32_t p = 1; p < count; ++p) {
      KVO_Player* player = world->get_player(p);
      const int32_t slot = world->scenario_slot(p);
      if (!player || !valid(slot)) continue;
      // The values are not in attribute order: value 0 goes to attribute 3, value 2 to attribute
      // 0, value 3 to attribute 2.
      const auto& s = start_values[size_t(slot)];
      // Start value 4 has no attribute.
      player->set_attribute(0, float(s[2]));
      player->set_attribute(2, float(s[3]));
      player->set_attribute(3, float(s[0]));
      player->set_attribute(1, float(s[1]));
      player->set_attribute(9, float(s[5]));
      if (auto* vp = dynamic_cast<VORSK_Player*>(player))
        for (int32_t q = 1; q < count; ++q) {
          const int32_t other = world->scenario_slot(q);
          if (q == p || !valid(other)) continue;
          // Translates 0, 1 and 3 to the player's settings 4, 3 and 2. Only this player's view of
          // the other is set; the other way round comes from the other's own row.
          switch (diplomacy[size_t(slot)][size_t(other)]) {
            case 0: vp->set_diplomacy_setting(q, 4); break;
            case 1: vp->set_diplomacy_setting(q, 3); break;
            case 3: vp->set_diplomacy_setting(q, 2); break;
            default: break;
          }
        }
      player->set_allied_victory(uint8_t(player_allied_victory[size_t(slot)]));
    }
  // Runs from player 0 and also when no start values are applied.
  for (int32_t p = 0; p < count; ++p)
    if (KVO_Player* player = world->get_player(p); player && player->victory) player->victory->clear_objectives();
  if (victory_type == 4)
    for (int32_t p = 0; p < count; ++p) {
      KVO_Player* player = world->get_player(p);
      KVO_Victory_Conditions* v = player ? player->victory.get() : nullptr;
      if (!v) continue;
      // With all_objectives set, every condition shares group 8; otherwise each has its own group,
      // 8 to 12. None meets group 1, which add_objective uses.
      auto group = [&](uint8_t g) { return all_objectives ? uint8_t(8) : g; };
      // Limited to 1 to 100: 250 becomes 100, while 0 adds no objective.
      if (victory_values[3]) v->add_explore(group(8), std::clamp(victory_values[3], 1, 100), 1);
      static constexpr struct {
        int32_t value, attribute;
        uint8_t group, flag;
      } ATTRIBUTE_VALUES[] = {{1, 14, 9, 1}, {2, 7, 10, 1}, {3, 13, 11, 0}, {5, 3, 12, 1}};
      // The table's value numbers start at 1, as in set_victory_value; number 4 is the exploration
      // above. Number 5 reads victory_values[4] and tests attribute 3 in group 12.
      for (const auto& a : ATTRIBUTE_VALUES)
        if (const int32_t value = victory_values[size_t(a.value - 1)])
          v->add_attribute(group(a.group), a.attribute, value, a.flag);
    }
  for (int32_t p = 1; p < count; ++p)
    if (KVO_Player* player = world->get_player(p); player && valid(world->scenario_slot(p)))
      for (const Objective_Record& r : objectives[size_t(world->scenario_slot(p))]) add_objective(*player, r);
}

void VORSK_Scenario::apply_start_settings(KVO_Player* player) {
  // Player 0 has no slot. Without a world, player n is taken to use slot n - 1.
  if (!player || player->player_number < 1) return;
  const int32_t played = world ? world->scenario_slot(player->player_number) : player->player_number - 1;
  if (!valid(played)) return;
  const size_t slot = size_t(played);
  auto* vp = dynamic_cast<VORSK_Player*>(player);
  if (vp)
    for (int32_t id : technologies[slot]) vp->disable(id);
  auto make_unavailable = [&](int32_t id) {
    if (KVO_Master_Static_Object* m = player->get_master(id)) {
      m->availability_lock = 1;
      m->available = 0;
    }
  };
  for (int32_t id : buildings[slot]) make_unavailable(id);
  for (int32_t id : units[slot]) {
    make_unavailable(id);
    if (id == 109 && vp) vp->town_centre_disabled = 1;
  }
  // Comes after the disabling, so the states are worked out with the listed technologies already
  // disabled, and before the starting age is set.
  if (vp && vp->research_state) vp->research_state->update_states();
  basegame* g = game();
  const int32_t era = starting_era[slot];
  // Entry 0 only fills the place, as eras count from 1: era 3 gives 63.
  static constexpr int32_t ERA_CODES[5] = {0, 60, 61, 63, 39};
  if (vp && (!g || g->game_mode != 7) && era >= 1 && era <= 4) vp->set_starting_age(ERA_CODES[era]);
}
