// The information AI's tracking: the update schedule, explored tiles, objects seen (with
// allies told of enemies), the seen-object table, kind indexes and the per-player counts.
#include "ai/vorsk_information_ai.h"

#include <algorithm>

#include "ai/vorsk_main_decision_ai.h"
#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"
#include "world/vorsk_player.h"

namespace {
bool is_building_class(int32_t c) { return c == 6 || c == 7 || c == 8 || c == 9 || c == 10 || c == 18; }
bool is_tracked_unit_class(int32_t c) { return (c >= 5 && c <= 18) || (c >= 32 && c <= 40) || (c >= 43 && c <= 59); }
// Accepts the tracked unit classes and some more: add_object refuses what fails here, and sorts
// the rest into its lists by narrower tests.
bool is_accepted_class(int32_t c) {
  return is_tracked_unit_class(c) || c == 1 || c == 3 || c == 4 || c == 5 || c == 7 || c == 21 || (c >= 23 && c <= 31);
}
bool is_forest_terrain(int32_t t) {
  for (int32_t f : {10, 13, 17, 18, 19, 20, 21, 49, 50})
    if (t == f) return true;
  return false;
}
// rand() x n / 32767: the periodic work of different players falls at different moments.
int32_t random_offset(int32_t n) { return int32_t(int64_t(skarn_rand()) * n / 32767); }
}  // namespace

VORSK_Information_AI::VORSK_Information_AI(int32_t player)
    : VORSK_AI_Member(1005, "InfAI", player), seen(SEEN_START), own_counts(OWN_MASTERS, 0), hints(HINTS_START),
      attacks(ATTACKS), kind_counts(PLAYERS) {
  goals.fill(-1);
  for (auto& t : sites) t.resize(SITES_START);
  for (auto& k : kind_counts) k.fill(0);
  for (size_t i = 4; i < reserved_words.size(); ++i) reserved_words[i] = 1;
  // A line without segments is complete.
  for (Wall_Line& l : wall_lines) l.words[3] = 100;
  // The offsets lie ahead of the starting time and so delay the first run: with 50000 drawn, the
  // first recount comes once the world time passes 350000, because update waits until more than
  // 300000 have gone by since this value.
  last_recount_time = random_offset(150000);
  last_map_reset_time = random_offset(60000);
  last_site_refresh_time = random_offset(7500);
  next_town_scan_time = random_offset(7500);
}

VORSK_Information_AI::~VORSK_Information_AI() { write_learning_file(); }

int VORSK_Information_AI::update_map_size() {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  if (w && w->map) map_w = w->map->width, map_h = w->map->height;
  return 1;
}
// A size of -1 means not known yet. It is asked for again at each call until there is a map, then
// kept; callers still have to expect -1.
int32_t VORSK_Information_AI::get_map_width() {
  if (map_w == -1) update_map_size();
  return map_w;
}
int32_t VORSK_Information_AI::get_map_height() {
  if (map_h == -1) update_map_size();
  return map_h;
}

// Takes in newly explored tiles at each call, then runs the slower jobs, each on a clock of its
// own. It returns 1 on every path.
int32_t VORSK_Information_AI::update(int32_t) {
  if (!main_ai) return 1;
  const uint32_t now = main_ai->world_time();
  // The tiles explored since the last update, the newest at the list's end.
  if (KVO_Player* p = main_ai->player; p && p->explored_tiles) {
    const int32_t n = p->explored_tiles->take_added_count();
    const KVO_Tile_List::Tile* items = nullptr;
    int32_t count = 0;
    p->explored_tiles->get_items(items, count);
    // With 40 tiles listed and 5 new, this scans indexes 35 to 39; the max covers a count of new
    // tiles larger than the list. Without a visible map the visibility is taken as 15, so
    // scan_tile's test for 128 holds no object back.
    for (int32_t i = std::max(0, count - n); i < count; ++i)
      scan_tile(items[i].x, items[i].y, p->visible_map ? p->visible_map->get_visibility(items[i].x, items[i].y) : 15);
  }
  check_food_sites();
  // Nothing of ours needs power: the count of unpowered buildings stays 0.
  powered_value = 1000, unpowered_count = 0;
  // The subtraction is done in 64 bits because the stored time can lie ahead of now: 1000 - 90000
  // has to give -89000, where unsigned arithmetic would wrap to a huge number and trigger the job
  // at once. The other clocks below do the same.
  if (int64_t(now) - last_recount_time > 300000) {
    // Sightings of the last 1200000 count: at time 1500000 those from 300000 on, and before
    // 1200000 all of them.
    recount(now > 1200000 ? now - 1200000 : 0);
    last_recount_time = int32_t(now);
  }
  if (int64_t(now) - last_site_refresh_time > 15000) {
    refresh_drop_distances(0);
    // Worked out afresh each time as the free room in living own buildings of master 319:
    // capacities of 10 and 10 holding 4 and 10 give 6. Ids whose object is not found are passed
    // over.
    nursery_headroom = 0;
    for (int32_t id : own_buildings.ids) {
      KVO_Static_Object* o = main_ai->get_object(id);
      if (!o || !o->master || o->state != KVO_Static_Object::STATE_ALIVE || o->master->id != 319) continue;
      nursery_headroom = std::max(0, nursery_headroom + o->master->garrison_capacity - o->get_contained_count());
    }
    last_site_refresh_time = int32_t(now);
  }
  if (int64_t(now) - last_map_reset_time > 120000) {
    // While the map size is unknown both limits are -1, so the loops do not run and the test on w
    // and h below prevents the division.
    const int32_t w = std::min(get_map_width(), GRID), h = std::min(get_map_height(), GRID);
    int64_t open = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t v = exploration.get_value(x, y);
        // The values 255 and 2 count as still open. On a map of 120 by 120, 14400 tiles, fewer
        // than 720 open ones start the new exploring.
        open += v == 255 || v == 2;
      }
    // Nearly everything seen: look at what is out of sight again.
    if (w > 0 && h > 0 && double(open) / (double(w) * h) < 0.05) mark_for_reexplore(0, 0, w - 1, h - 1);
    last_map_reset_time = int32_t(now);
  }
  if (town_scan_pending) {
    town_scan_pending = false;
    const int32_t draw = int32_t(int64_t(skarn_rand()) * 7500 / 32767);
    next_town_scan_time = int64_t(now) < draw ? 0 : int32_t(now) - int32_t(int64_t(skarn_rand()) * 7500 / 32767);
  }
  // The field serves as a starting time, not as a due time: the lists are rebuilt once now is more
  // than 15000 past it.
  if (int64_t(now) - next_town_scan_time > 15000) rebuild_town_lists();
  return 1;
}

// ---- explored tiles --------------------------------------------------------------------------

int32_t VORSK_Information_AI::sector_of(int32_t x, int32_t y) {
  // Divides the map into 4 by 4 sectors numbered column by column: on a map of 120 by 120, tile
  // (70,10) lies in column 2, row 0, which is sector 8. Positions off the map fall into the
  // nearest edge sector, and an unknown map size gives -1.
  const int32_t w = get_map_width(), h = get_map_height();
  if (w <= 0 || h <= 0) return -1;
  return std::clamp(x * 4 / w, 0, 3) * 4 + std::clamp(y * 4 / h, 0, 3);
}

void VORSK_Information_AI::add_sector_explored(int32_t x, int32_t y) {
  if (const int32_t s = sector_of(x, y); s >= 0) ++sectors[size_t(s)].explored;
}

void VORSK_Information_AI::mark_explored(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= get_map_width() || y >= get_map_height()) return;
  // A tile is counted towards its sector the first time it is explored only.
  if (exploration.get_value(x, y) == 255) add_sector_explored(x, y);
  // Written after the test above, since the 0 would hide that the tile was still at 255.
  exploration.set_value(x, y, 0);
}

// Marks the tile explored and passes its objects on to add_object. A tile counts as forest when it
// has both a class 31 object that was not held back and a terrain on the forest list, and adds one
// however many such objects stand on it.
void VORSK_Information_AI::scan_tile(int32_t x, int32_t y, int32_t visibility) {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  if (!w || !w->map || x < 0 || y < 0 || x >= w->map->width || y >= w->map->height) return;
  mark_explored(x, y);
  const KVO_Tile* t = w->map->get_tile(x, y);
  if (!t) return;
  bool forest = false;
  for (int32_t i = 0; i < t->object_count; ++i) {
    KVO_Static_Object* o = t->objects[i];
    if (!o || !o->master) continue;
    // At visibility 128, objects whose master has draw_kind 0 are left out, both as sightings and
    // for the forest test.
    if (visibility == 128 && o->master->draw_kind == 0) continue;
    const int32_t c = o->master->unit_class;
    if (is_accepted_class(c)) add_object(o, 0);
    forest = forest || c == 31;
  }
  if (forest && is_forest_terrain(t->terrain)) {
    ++forest_tiles_seen;
    resource_found[3] = 1;
  }
}

// ---- objects ---------------------------------------------------------------------------------

int VORSK_Information_AI::add_object(KVO_Static_Object* o, int from_ally) {
  // Gives 0 for what cannot be recorded and 1 once the object is in the lists. A from_ally of 1
  // marks a sighting an ally passed on; it is not passed on again, as two allies would otherwise
  // hand it back and forth without end.
  if (!o || o->id < 0 || !o->master || !main_ai) return 0;
  const int32_t c = o->master->unit_class;
  if (!is_accepted_class(c)) return 0;
  // A part of a larger building stands for that building.
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(o); b && o->master->type_code == 80 && b->parent_building) {
    // From here on the id, owner, position and hit points used are those of the parent, so several
    // parts of one building end up in one record.
    o = b->parent_building;
    if (!o->master || o->state > KVO_Static_Object::STATE_ALIVE) return 0;
  }
  KVO_Player* me = main_ai->player;
  KVO_Game_World* w = main_ai->world();
  // An object without an owner counts as player 0, which the relay below and the per-player counts
  // leave out.
  const int32_t owner = o->owner ? o->owner->player_number : 0;
  // Sightings of enemy objects are relayed when strategic number 194 is 1 and the player list has
  // more than 3 entries, entry 0 included.
  if (!from_ally && owner > 0 && me && w && me->is_enemy(owner) && int32_t(w->players.size()) > 3 &&
      main_ai->get_strategic_number(194) == 1) {
    for (int32_t j = 1; j < int32_t(w->players.size()); ++j) {
      if (j == player_number) continue;
      auto* other = dynamic_cast<VORSK_Player*>(w->get_player(j));
      if (!other || !other->is_computer_player() || !other->ai) continue;
      // The alliance has to hold in both directions; an ally who does not return it is told
      // nothing.
      if (me->is_ally(j) && other->is_ally(player_number)) other->ai->information_ai.add_object(o, 1);
    }
  }
  const bool mine = owner == player_number;
  const int32_t m = o->master->id;
  auto sn = [&](int32_t n) { return main_ai->get_strategic_number(n); };
  // Class 28 is defended whoever owns it. Masters 45 and 109 have to be our own, and they and
  // classes 27, 29 and 30 each need their strategic number above 0.
  const bool defend = c == 28 || (m == 45 && mine && sn(70) > 0) || (m == 109 && mine && sn(56) > 0) ||
                      (c == 27 && sn(52) > 0) || (c == 29 && sn(50) > 0) || (c == 30 && sn(51) > 0);
  if (defend) defend_targets.add(o->id);
  tracked.add(o->id);
  const bool site_class = c == 1 || c == 3 || c == 4 || c == 5 || c == 7 || c == 23 || c == 24 || c == 25 ||
                          c == 27 || c == 29 || c == 30 || c == 31;
  // The first branch that fits takes the object, so it enters at most one of these three lists. A
  // site class whose calculate_damage_to(nullptr) is not 0 enters none of them, though it stays in
  // tracked.
  if (is_tracked_unit_class(c)) tracked_units.add(o->id);
  else if (site_class && !o->calculate_damage_to(nullptr)) add_resource_site(o);
  else if (c == 21 || c == 26 || c == 28) specials.add(o->id);
  if (is_tracked_unit_class(c) || defend) {
    // Positions are kept as bytes: the fraction is dropped and the value held to 0 to 255, so 87.6
    // becomes 87 and 300 becomes 255.
    auto byte = [](float v) { return uint8_t(std::clamp(int32_t(v), 0, 255)); };
    store_seen_record(o->id, o->master->id, int16_t(c), byte(o->x), byte(o->y), byte(o->z), uint8_t(owner),
                      int16_t(o->hit_points), 0, 0, o->calculate_damage_to(nullptr), o->get_attack_reload_time(),
                      o->get_max_range(), o);
  }
  return 1;
}

VORSK_Information_AI::Seen_Record* VORSK_Information_AI::find_seen_record(int32_t id) {
  // An id of -1 marks a free slot, so looking for it would give an unused record. The pointer
  // given for other ids leads into the table and is no longer valid once store_seen_record has
  // enlarged it.
  if (id == -1) return nullptr;
  for (Seen_Record& s : seen)
    if (s.id == id) return &s;
  return nullptr;
}

// Refreshes the record with this id or fills the first free slot, stamping the present world time,
// which recount later goes by. The pointer returned holds until the table grows.
VORSK_Information_AI::Seen_Record* VORSK_Information_AI::store_seen_record(
    int32_t id, int16_t master, int16_t unit_class, uint8_t x, uint8_t y, uint8_t z, uint8_t owner, int16_t hp,
    int32_t extra_value, uint8_t extra_flag, float attack, float reload, float range, KVO_Static_Object* o) {
  const int32_t now = main_ai ? int32_t(main_ai->world_time()) : 0;
  if (o) offer_to_town_lists(o);
  Seen_Record* free_slot = nullptr;
  Seen_Record* found = nullptr;
  // The search goes on past a free slot because the id may stand further along; stopping at the
  // gap would give one object two records.
  for (Seen_Record& s : seen) {
    if (s.id == id) {
      found = &s;
      break;
    }
    if (!free_slot && s.id == -1) free_slot = &s;
  }
  auto fill = [&](Seen_Record& s) {
    s = {id, master, unit_class, x, y, z, owner, hp, extra_value, extra_flag, attack, reload, range, now,
         o && o->get_contained_count() > 0 ? 1 : 0};
  };
  if (found) {
    // Done before fill overwrites the old master. A known object is not counted again but moved
    // between kinds: one recorded as master 12 and now seen as 103 takes one from kind 1 and adds
    // one to kind 2 for the owner passed in.
    const int32_t before = get_kind_index(found->master, found->unit_class), after = get_kind_index(master, unit_class);
    if (before != after && owner >= 1 && owner <= 8) {
      auto& k = kind_counts[size_t(owner - 1)];
      if (before >= 0 && before < KINDS) --k[size_t(before)];
      if (after >= 0 && after < KINDS) ++k[size_t(after)];
    }
    fill(*found);
    return found;
  }
  if (!free_slot) {
    const size_t old = seen.size();
    // Growing can move the whole table, so the slot is taken by its index afterwards. The max lets
    // an empty table grow to one record.
    seen.resize(std::max<size_t>(old * 2, 1));
    free_slot = &seen[old];
  }
  fill(*free_slot);
  // Our own objects stay out of these counts, as they do in recount; own_object_added counts them
  // instead.
  if (owner != player_number) count_seen_object(id);
  return free_slot;
}

// The tests on class and on masters 83 and 487 come before the table, so class 8 gives 10 for a
// master the table lists as well. Masters 323 and 584 share kind 17. A master without a kind gives
// -1, so callers check the range before using the result as an index.
int32_t VORSK_Information_AI::get_kind_index(int32_t master, int32_t unit_class) {
  if (unit_class == 58 || master == 83) return 101;
  if (master == 487 || unit_class == 8) return 10;
  static constexpr std::array<std::pair<int16_t, int8_t>, 27> KIND = {{
      {87, 0},   {12, 1},   {103, 2},  {236, 3},  {82, 4},   {104, 5},  {45, 6},   {50, 7},   {199, 8},
      {155, 9},  {234, 11}, {70, 12},  {235, 13}, {562, 14}, {84, 15},  {68, 16},  {323, 17}, {584, 17},
      {598, 18}, {72, 19},  {49, 20},  {101, 21}, {117, 22}, {109, 23}, {209, 24}, {79, 25},  {276, 26}}};
  for (auto [m, k] : KIND)
    if (m == master) return k;
  return -1;
}

int32_t VORSK_Information_AI::get_kind_count(int32_t p, int32_t master) const {
  // With -1 for the class the master alone decides. Objects counted under kind 10 through class 8
  // are therefore asked for with master 487. The answer -1 means no such kind or player, unlike 0
  // for none seen.
  const int32_t k = get_kind_index(master, -1);
  if (p < 1 || p > 8 || k < 0 || k >= KINDS) return -1;
  return kind_counts[size_t(p - 1)][size_t(k)];
}

// Goes by the object as it is now, not by its record, so an object no longer found adds nothing
// and a changed owner counts for the new one. Objects without a kind are left out of the building
// and other totals too.
void VORSK_Information_AI::count_seen_object(int32_t id) {
  KVO_Static_Object* o = main_ai ? main_ai->get_object(id) : nullptr;
  if (!o || !o->master) return;
  const int32_t k = get_kind_index(o->master->id, o->master->unit_class);
  const int32_t p = o->owner ? o->owner->player_number : 0;
  if (k < 0 || k >= KINDS || p < 1 || p > 8) return;
  ++kind_counts[size_t(p - 1)][size_t(k)];
  const int32_t c = o->master->unit_class;
  if (is_building_class(c)) {
    ++all_building_counts[size_t(p - 1)];
    // Classes 6 and 8 count among all buildings but not in this narrower count.
    if (c != 6 && c != 8) ++building_counts[size_t(p - 1)];
  } else {
    ++other_counts[size_t(p - 1)];
  }
}

// Starts from zero, which is how objects that are gone or were last seen before the given time
// drop out of the counts. Their records stay in the table.
void VORSK_Information_AI::recount(uint32_t since) {
  for (auto& k : kind_counts) k.fill(0);
  building_counts.fill(0), all_building_counts.fill(0), other_counts.fill(0);
  for (const Seen_Record& s : seen)
    if (s.id != -1 && s.owner != player_number && uint32_t(s.time_seen) >= since) count_seen_object(s.id);
}

void VORSK_Information_AI::own_object_added(KVO_Static_Object* o) {
  if (!o || o->id < 0 || !o->master) return;
  // The object may have been seen earlier under another owner; without this its record would keep
  // the former owner and recount would go by that.
  if (Seen_Record* s = find_seen_record(o->id)) s->owner = uint8_t(o->owner ? o->owner->player_number : 0);
  own_ids.add(o->id);
  if (is_building_class(o->master->unit_class)) {
    own_buildings.add(o->id);
    refresh_drops_for(o->master->id, true);
    if (o->master->id == 50) add_resource_site(o);
    ++own_building_count;
  }
  if (o->master->id >= 0 && o->master->id < OWN_MASTERS) ++own_counts[size_t(o->master->id)];
}

void VORSK_Information_AI::own_object_removed(int32_t id) {
  // The ids go first, as they need no object. The counts depend on the master, so they fall only
  // if the object can still be found: call this before the object is deleted.
  own_buildings.remove(id);
  own_ids.remove(id);
  KVO_Static_Object* o = main_ai ? main_ai->get_object(id) : nullptr;
  if (!o || !o->master) return;
  if (Seen_Record* s = find_seen_record(id)) s->owner = uint8_t(o->owner ? o->owner->player_number : 0);
  const int32_t m = o->master->id;
  refresh_drops_for(m, false);
  if (m >= 0 && m < OWN_MASTERS) own_counts[size_t(m)] = std::max(0, own_counts[size_t(m)] - 1);
  if (is_building_class(o->master->unit_class)) own_building_count = std::max(0, own_building_count - 1);
}

// The drop distances a drop site's coming or going changes, by its master.
void VORSK_Information_AI::refresh_drops_for(int32_t master, bool added) {
  // The second argument matters for two masters: 45 refreshes on its coming alone, and 584
  // refreshes kind 3 on its coming but kind 2 both ways. Masters not listed change no distance.
  switch (master) {
    case 45: if (added) refresh_drop_distances(0); break;
    case 68: refresh_drop_distances(0); break;
    case 109: for (int32_t k : {0, 1, 3, 2}) refresh_drop_distances(k); break;
    case 584: if (added) refresh_drop_distances(3); refresh_drop_distances(2); break;
    // A new nova store serves the crystals near it as an ore store serves the mines.
    case 323: refresh_drop_distances(3); break;
    case 562: refresh_drop_distances(1); break;
    default: break;
  }
}

// ---- attack memory ---------------------------------------------------------------------------

int32_t VORSK_Information_AI::record_attack(uint8_t kind, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
                                            uint8_t attacker, uint8_t victim, int16_t value, uint8_t flag,
                                            int32_t time, int32_t extra) {
  if (attacks.empty()) return -1;
  if (get_map_width() > 0 && get_map_height() > 0) {
    // Takes the sector of the midpoint between the two positions: on a map 120 wide, x of 50 and
    // 70 give 120 * 4 / 120 / 2 = 2. The numbering is that of sector_of.
    const int32_t c = std::clamp((x1 + x2) * 4 / map_w / 2, 0, 3), r = std::clamp((y1 + y2) * 4 / map_h / 2, 0, 3);
    Sector& s = sectors[size_t(c * 4 + r)];
    // An attack between two other players is recorded below but changes no sector count.
    if (victim == player_number) ++s.suffered;
    else if (attacker == player_number) ++s.made;
  }
  int32_t slot = -1, used = 0;
  for (size_t i = 0; i < attacks.size() && slot < 0; ++i)
    if (attacks[i].used == -1) slot = int32_t(i), used = int32_t(i);
  if (slot < 0) {
    slot = 0;
    for (size_t i = 1; i < attacks.size(); ++i)
      if (attacks[i].time > attacks[size_t(slot)].time) slot = int32_t(i);
    used = int32_t(attacks.size());
  }
  attacks[size_t(slot)] = {used, kind, x1, y1, x2, y2, attacker, victim, value, flag, time, extra};
  return slot;
}

// ---- the rule scripts' questions -------------------------------------------------------------

int VORSK_Information_AI::add_object_by_id(int32_t id) {
  return main_ai ? add_object(main_ai->get_object(id), 0) : 0;
}
bool VORSK_Information_AI::is_building(const KVO_Static_Object* o) {
  return o && o->master && is_building_class(o->master->unit_class);
}
bool VORSK_Information_AI::is_flag_1_master(const KVO_Static_Object* o) { return o && o->master && (o->master->flags & 2u); }
bool VORSK_Information_AI::is_class_58(const KVO_Static_Object* o) { return o && o->master && o->master->unit_class == 58; }

// The master's maker is itself a master id, and choose_producer picks one object for it. The
// answer is -1 when the master is not a combat master, has no maker, or no producer is found.
int32_t VORSK_Information_AI::get_trainer_id(int32_t master) {
  KVO_Player* p = main_ai ? main_ai->player : nullptr;
  const auto* m = p ? dynamic_cast<const VORSK_Master_Combat_Object*>(p->get_master(master)) : nullptr;
  if (!m || m->maker < 0) return -1;
  const KVO_Static_Object* o = main_ai->choose_producer(m->maker);
  return o ? o->id : -1;
}

int32_t VORSK_Information_AI::get_researcher_id(int32_t research) {
  auto* w = main_ai ? dynamic_cast<VORSK_World*>(main_ai->world()) : nullptr;
  const VORSK_Research_List* list = w ? w->research_list() : nullptr;
  const VORSK_Research_Def* d = list ? list->get(research) : nullptr;
  if (!d || d->location < 0) return -1;
  const KVO_Static_Object* o = main_ai->choose_producer(d->location);
  return o ? o->id : -1;
}

// Lines of equivalent types: a negative id -n (n >= 2) names the world's line n.
const std::vector<int16_t>* VORSK_Information_AI::line_members(int32_t id) const {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  // The value -1 stands for no line in the methods below, so it is turned away here along with
  // ordinary master ids; -5 looks for the group numbered 5.
  if (!w || id >= -1) return nullptr;
  for (const KVO_Master_Group& g : w->master_groups)
    if (g.number == -id) return &g.members;
  return nullptr;
}
int32_t VORSK_Information_AI::get_type_line(int32_t master) const {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  if (!w) return -1;
  // Groups numbered below 2 are passed over, since group 1 would give -1, the answer for no line.
  // If several groups hold the master, the first one counts.
  for (const KVO_Master_Group& g : w->master_groups)
    if (g.number >= 2 && std::find(g.members.begin(), g.members.end(), master) != g.members.end()) return -g.number;
  return -1;
}
int32_t VORSK_Information_AI::first_of_line(int32_t id) const {
  const auto* m = line_members(id);
  return m && !m->empty() ? (*m)[0] : -1;
}
int32_t VORSK_Information_AI::next_in_line(int32_t master) const {
  // A master in no line gives -1 here, which line_members answers with null. In a line of 5, 6, 9
  // the next after 6 is 9, and after 9 it is -1.
  const auto* m = line_members(get_type_line(master));
  if (!m || m->size() < 2) return -1;
  auto it = std::find(m->begin(), m->end(), master);
  return it != m->end() && it + 1 != m->end() ? *(it + 1) : -1;
}
int32_t VORSK_Information_AI::first_enabled_in_line(int32_t id) const {
  const auto* m = line_members(id);
  KVO_Player* p = main_ai ? main_ai->player : nullptr;
  if (m && p)
    for (int16_t v : *m)
      if (p->is_master_enabled(v)) return v;
  return -1;
}
// Walks the line from its end, so with several members enabled it gives the one listed last, where
// first_enabled_in_line gives the one listed first.
int32_t VORSK_Information_AI::last_enabled_in_line(int32_t id) const {
  const auto* m = line_members(id);
  KVO_Player* p = main_ai ? main_ai->player : nullptr;
  if (m && p)
    for (auto it = m->rbegin(); it != m->rend(); ++it)
      if (p->is_master_enabled(*it)) return *it;
  return -1;
}
// Gives back the index whether or not it was in range, so the result does not tell if the flag was
// stored. The value keeps its low 8 bits: 256 is stored as 0.
int32_t VORSK_Information_AI::set_flag_a(int32_t i, int32_t v) {
  if (i >= 0 && i < 9) flags_a[size_t(i)] = uint8_t(v);
  return i;
}
int32_t VORSK_Information_AI::set_flag_b(int32_t i, int32_t v) {
  if (i >= 0 && i < 9) flags_b[size_t(i)] = uint8_t(v);
  return i;
}

// An ally's request to look at everything again: every tile, fog or not.
void VORSK_Information_AI::scan_whole_map() {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  if (!w || !w->map) return;
  for (int32_t y = 0; y < w->map->height; ++y)
    for (int32_t x = 0; x < w->map->width; ++x) {
      // Tiles still at 255 are added to their sector's explored count, so after the scan the whole
      // map counts as explored.
      mark_explored(x, y);
      const KVO_Tile* t = w->map->get_tile(x, y);
      bool forest = false;
      for (int32_t i = 0; t && i < t->object_count; ++i) {
        KVO_Static_Object* o = t->objects[i];
        if (!o || !o->master) continue;
        // Passed with from_ally 0, so enemy objects found here are relayed to allies under the
        // same conditions as other sightings.
        if (is_accepted_class(o->master->unit_class)) add_object(o, 0);
        forest = forest || o->master->unit_class == 31;
      }
      if (forest && t && (t->terrain == 10 || t->terrain == 13 || (t->terrain >= 17 && t->terrain <= 21 && t->terrain != 18)))
        ++forest_tiles_seen;
    }
}
