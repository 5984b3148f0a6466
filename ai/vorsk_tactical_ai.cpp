// The tactical module's data: unit lists by class, strategic numbers with their difficulty
// scaling and limits, the per-update entry, the group refresh pass, and its saved form.
#include "ai/vorsk_tactical_ai.h"

#include <array>
#include <cmath>

#include "ai/kvo_diplomacy_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// Master id used to look up and recognise the town centre, unlike the class numbers in
// add_own_unit.
constexpr int32_t TOWN_CENTRE = 109;
// Units that move on water carry this bit in their prototype's flag word.
constexpr uint32_t WATER_FLAG = 2;
bool in(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t s : set)
    if (s == v) return true;
  return false;
}
// Height is left out: x and y span the ground and z is the height, so a unit on a hill is no
// further away than one below it.
float planar_distance(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  const float dx = a->x - b->x, dy = a->y - b->y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// A strategic number that was never set reads -1, the same answer get_strategic_number gives for
// an index out of range. The ring's sentinel points at itself when empty, so walks over it end at
// &group_list and need no null test.
VORSK_Tactical_AI::VORSK_Tactical_AI(int32_t player) : VORSK_AI_Member(1009, "TacAI", player) {
  strategic_numbers.fill(-1);
  for (auto& r : gatherer_records) r = {-1, -1, -1, -1, -1, 0};
  group_list.next = group_list.prev = &group_list;
}

VORSK_Tactical_AI::~VORSK_Tactical_AI() { delete_groups_of_type(-1); }

// Null until main_ai is set. world() and world_time() build on it, which is why callers test for a
// missing world before using one.
KVO_Player* VORSK_Tactical_AI::player() const { return main_ai ? main_ai->player : nullptr; }
KVO_Game_World* VORSK_Tactical_AI::world() const {
  KVO_Player* p = player();
  return p ? p->world : nullptr;
}
uint32_t VORSK_Tactical_AI::world_time() const {
  KVO_Game_World* w = world();
  return w ? w->time : 0;
}

// ---- the per-update entry ----------------------------------------------------------------------

int32_t VORSK_Tactical_AI::update(int32_t) {
  KVO_Game_World* w = world();
  if (!w) return 1;
  const uint32_t now = w->time;
  // A reference into spare_words, so the time of the last scaling is saved and loaded along with
  // that array.
  int32_t& last_scaling = spare_words[LAST_SCALING_TIME];
  // Minutes of a script can reach past 32 bits of milliseconds.
  if (int64_t(now - uint32_t(last_scaling)) > int64_t(get_strategic_number(99)) * 60000) {
    // Written straight into the array, since set_strategic_number would apply the difficulty
    // factor again at each scaling. With 26 at 10 and 94 at 2 it becomes 12; a negative step stops
    // at 0.
    strategic_numbers[26] = std::max(0, strategic_numbers[26] + strategic_numbers[94]);
    strategic_numbers[16] = std::max(0, strategic_numbers[16] + strategic_numbers[93]);
    // Number 16 may not pass 26, so 26 has to be stepped first: if 16 reaches 14 while 26 is 12,
    // 16 is cut to 12.
    if (strategic_numbers[16] > strategic_numbers[26]) strategic_numbers[16] = strategic_numbers[26];
    last_scaling = int32_t(now);
  }
  // A positive 239 puts the gather point near the middle of the map and draws it anew at each
  // update. The offset runs from -3 to 2, so a map 120 wide gives x from 57 to 62. Index 1, the
  // height, is left as it was.
  if (get_strategic_number(239) > 0 && w->map) {
    gather_point[0] = float(skarn_rand() % 6 + w->map->width / 2 - 3);
    gather_point[2] = float(skarn_rand() % 6 + w->map->height / 2 - 3);
  }
  if (main_ai) main_ai->information_ai.farms_taken.clear();
  attacked_this_update.clear();
  // Number 104 is in seconds, world time in milliseconds. Unset it reads -1, so the trigger is
  // noted from the first update; once the time is reached it is noted again at every update.
  if (int64_t(now / 1000) >= int64_t(get_strategic_number(104))) note_attack_trigger(2);
  choose_target_players();
  run_update_cycle();
  // Cleared after the cycle and not before it, so units marked through mark_tasked between two
  // updates are still listed while the cycle runs.
  tasked_this_update.clear();
  return 1;
}

void VORSK_Tactical_AI::choose_target_players() {
  if (!main_ai) return;
  KVO_Diplomacy_AI& d = main_ai->diplomacy_ai;
  // Which players the information AI knows something of to attack: a unit in sight, or a
  // building seen (buildings stay on the map under the fog). Late in a game among many
  // players the weakest is chosen; when it has only a unit hidden somewhere left, an army
  // that waits for it would wander while the others stand.
  std::array<bool, KVO_Diplomacy_AI::SLOTS> known{};
  KVO_Player* me = player();
  KVO_Game_World* w = world();
  for (const VORSK_Information_AI::Seen_Record& s : main_ai->information_ai.seen) {
    // The range test on the owner must stay ahead of known[s.owner], which it guards. Owner 0 is
    // never counted, and one good record per player is enough.
    if (!w || !me || s.id == -1 || s.owner == 0 || s.owner >= known.size() || known[s.owner]) continue;
    // A record can outlive what it describes, so the object is looked up again and must still
    // exist, be alive with hit points left, and belong to the player the record names.
    KVO_Static_Object* o = w->get_object(s.id);
    if (!o || !o->master || o->owner != w->get_player(s.owner) || o->state != KVO_Static_Object::STATE_ALIVE ||
        o->hit_points <= 0)
      continue;
    // Type code 80 counts whatever its visibility. Other objects need a visibility other than 0,
    // and at 128 they count only if their master's draw_kind is not 0.
    const int32_t v = o->get_visibility_for(me);
    known[s.owner] = o->master->type_code == 80 || !(v == 0 || (v == 128 && o->master->draw_kind == 0));
  }
  const int32_t target = d.choose_target(&known);
  // Having no target at all (-1) leaves this false; it is true only for a chosen target of whom
  // nothing is known. The -1 test also guards the index.
  enemy_unseen = target != -1 && !known[size_t(target)];
  const int32_t liked = d.choose_ally(get_strategic_number(124), get_strategic_number(128));
  target_players.clear();
  target_players.add(target);
  friendly_players.clear();
  friendly_players.add(player_number);
  // The player itself is always in the friendly list; the chosen ally is left out when it is also
  // the target, so no player is on both lists.
  if (liked != target) friendly_players.add(liked);
}

void VORSK_Tactical_AI::refresh_groups() {
  const uint32_t now = world_time();
  // Unsigned subtraction keeps the interval right even if the clock wraps. Pruning runs at most
  // once in ten seconds, however often groups are refreshed.
  if (now - uint32_t(last_prune_time) > 10000u) prune_attacked_units(now);
  for (AI_Unit_Group* g = group_list.next; g != &group_list;) {
    // Taken before refresh because g may be deleted below. A group's refresh must therefore not
    // delete its neighbour in the ring.
    AI_Unit_Group* following = g->next;
    if (!g->refresh(*this)) {
      unlink(g);
      delete g;
      --group_count;
    }
    g = following;
  }
}

// Works out town_under_attack afresh from the attacked units that still exist and still carry an
// AI mark; the others are dropped from the list.
void VORSK_Tactical_AI::prune_attacked_units(uint32_t t) {
  last_prune_time = int32_t(t);
  town_under_attack = 0;
  KVO_Game_World* w = world();
  KVO_Static_Object* town = main_ai ? main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1) : nullptr;
  // The index moves on only past a unit that is kept, as erasing shifts the next one into the same
  // place.
  for (size_t i = 0; i < attacked_units.ids.size();) {
    KVO_Static_Object* o = w ? w->get_object(attacked_units.ids[i]) : nullptr;
    if (!o || o->get_ai_mark() == 0) {
      attacked_units.ids.erase(attacked_units.ids.begin() + std::ptrdiff_t(i));
      continue;
    }
    // With number 74 at 20, an attacked unit less than 24 from the town centre sets the flag. Once
    // it is set, later units skip the distance but are still checked for removal.
    if (!town_under_attack && town && planar_distance(o, town) < float(get_strategic_number(74) + 4))
      town_under_attack = 1;
    ++i;
  }
}

// ---- own units ---------------------------------------------------------------------------------

KVO_Static_Object* VORSK_Tactical_AI::first_own_of(int32_t master_id) const {
  return main_ai ? main_ai->find_object(-1, master_id, -1, -1, -1, -1, -1, -1, -1) : nullptr;
}

// The order of the tests decides the list: soldier classes, 45 and 58 are matched before the water
// flag, and the flag before the air classes. remove_own_unit relies on a unit being in one main
// list and at most one list of its kind.
void VORSK_Tactical_AI::add_own_unit(KVO_Static_Object* o) {
  if (!o || !o->master) return;
  const int32_t c = o->master->unit_class;
  if ((c >= 32 && c <= 36) || c == 44 || c == 47 || (c >= 49 && c <= 57)) {
    soldiers.add(o->id);
  } else if (c == 45) {
    class45_units.add(o->id);
  } else if (c == 58) {
    civilians.add(o->id);
  } else if (o->master->flags & WATER_FLAG) {
    // Every water unit reaching this branch joins boats; the lists by class are additions. One
    // whose class matches none of them is in boats alone.
    boats.add(o->id);
    if (c == 12) class12_boats.add(o->id);
    else if (c == 17) class17_boats.add(o->id);
    else if (in(c, {11, 13, 15, 16, 37, 38, 39, 40})) war_boats.add(o->id);
    else if (c == 14) class14_boats.add(o->id);
  } else if (c == 43) {
    air_units.add(o->id), air_class43_units.add(o->id);
  } else if (c == 48) {
    air_units.add(o->id), air_class48_units.add(o->id);
  } else if (c == 59) {
    air_units.add(o->id), air_class59_units.add(o->id);
  } else if (c == 18 && get_strategic_number(239) <= 0) {
    const int32_t m = o->master->id;
    KVO_Static_Object* town = first_own_of(TOWN_CENTRE);
    if (m == TOWN_CENTRE) {
      // Stored as x, z, y, the order of gather_point. A second town centre does not move the point
      // while another is found first.
      if (!town || town == o) gather_point = {o->x, o->z, o->y};
    } else if (in(m, {12, 49, 82, 87, 101, 104}) && town &&
               planar_distance(o, town) < float(get_strategic_number(74))) {
      // Among these buildings the latest one added near the town wins, replacing the town centre's
      // own position.
      gather_point = {o->x, o->z, o->y};
    }
  }
}

void VORSK_Tactical_AI::remove_own_unit(int32_t id, bool keep_group) {
  // Done first and for any id, since the chain below stops at the first list that held the unit.
  forget_civilian(id);
  if (civilians.remove(id) || soldiers.remove(id) || class45_units.remove(id)) {
  } else if (boats.remove(id)) {
    (void)(war_boats.remove(id) || class14_boats.remove(id) || class12_boats.remove(id) || class17_boats.remove(id));
  } else if (air_units.remove(id)) {
    (void)(air_class48_units.remove(id) || air_class43_units.remove(id) || air_class59_units.remove(id));
  }
  // A unit only moving between its player's lists (falling asleep, waking) stays in its
  // group; the group's refresh drops it should it not come back as this player's.
  if (!keep_group) remove_unit_from_groups(id);
}

int VORSK_Tactical_AI::detask_unit(int32_t id) {
  if (id == -1) {
    log_history(int32_t(world_time()), "ERROR DETASKING Unit #-1!");
    return 0;
  }
  explorers.remove(id);
  const Gatherer_Record* r = find_gatherer(id);
  // The kind is copied out before remove_gatherer is called, because the count below depends on
  // it. It is -1 for a unit without a record.
  const int32_t resource = r ? (*r)[G_KIND] : -1;
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
  if (o && o->get_unit_ai() && resource >= 0 && resource < 4) {
    const int32_t activity = o->get_unit_ai()->get_current_action();
    // Only a unit whose current action is 609 or 613 is taken off the count; one that has a record
    // but is doing something else leaves it unchanged.
    if (activity == 609 || activity == 613) --gatherers_by_resource[size_t(resource)];
  }
  remove_gatherer(id);
  KVO_Player* p = player();
  return p ? p->send_unit_ai_orders(player_number, id, 706, -1, -1, -1.0f, -1.0f, -1.0f, -1.0f, 1, 0, 100) : 0;
}

void VORSK_Tactical_AI::grant_strategic_resources(KVO_Player* p) {
  if (!p) return;
  // Pairs of strategic number and resource; the resources do not follow the order of the numbers.
  // With 139 at 200, resource 3 gets 200. Only 0 is skipped, so a negative value is sent too.
  static constexpr std::array<std::pair<int32_t, int16_t>, 4> GRANTS{{{138, 0}, {139, 3}, {140, 2}, {141, 1}}};
  for (auto [n, resource] : GRANTS)
    if (const int32_t v = get_strategic_number(n); v != 0) p->send_add_resource_command(resource, float(v));
}

// ---- strategic numbers -------------------------------------------------------------------------

int32_t VORSK_Tactical_AI::get_strategic_number(int32_t n) const {
  return n >= 0 && n < STRATEGIC_NUMBERS ? strategic_numbers[size_t(n)] : -1;
}

void VORSK_Tactical_AI::set_strategic_number(int32_t n, int32_t value) {
  if (n < 0 || n >= STRATEGIC_NUMBERS) return;
  int32_t& v = strategic_numbers[size_t(n)];
  v = value;
  // Gets the value as given; 105 is in none of the scaled sets.
  if (n == 105 && main_ai) main_ai->information_ai.set_learning(value);
  const bool a = in(n, {16, 17, 26, 27, 59, 60}), b = in(n, {19, 20, 36, 40, 58}), c = in(n, {223, 227, 228});
  // Zero and negative values keep their meaning and are not scaled. Setting 229 to 1 turns scaling
  // off only for numbers set after it, so its place in a script matters.
  if (value > 0 && (a || b || c || n == 104) && strategic_numbers[229] != 1) {
    KVO_Game_World* w = world();
    const int32_t difficulty = w ? w->player_difficulty(player_number) : -1;
    basegame* g = w ? w->game_object : nullptr;
    const bool scenario = g && g->is_scenario_game();
    float fa = 1, fb = 1, fc = 1;
    int32_t added = 0;
    // At difficulty 3, a value of 20 is stored as 10 for number 16, 8 for 19 and 10 for 223. An
    // unknown difficulty (-1) or 0 leaves values as given.
    switch (difficulty) {
      case 1: fa = fb = scenario ? 0.8f : 1.0f; break;
      case 2: fa = 0.75f, fb = 0.6f, fc = 0.75f, added = scenario ? 600 : 240; break;
      case 3: fa = 0.5f, fb = 0.4f, fc = 0.5f, added = scenario ? 1200 : 900; break;
      case 4: fa = 0.25f, fb = 0.2f, fc = 0.25f, added = scenario ? 1800 : 1260; break;
      default: break;
    }
    if (n == 104) {
      // The attack time is put off by seconds, not multiplied: 300 at difficulty 2 becomes 540, or
      // 900 in a scenario.
      v = value + added;
    } else {
      const int32_t scaled = int32_t(float(value) * (a ? fa : b ? fb : fc));
      // A positive setting never falls to 0 by rounding: 1 at difficulty 4 scales to 0.25, is cut
      // to 0 and stored as 1.
      v = scaled == 0 ? 1 : scaled;
    }
  }
  // Limits come after scaling and apply to the stored value. Number 20 set to 120 at difficulty 3
  // becomes 48 and passes the cap of 50 untouched.
  if ((n >= 117 && n <= 120) || (n >= 156 && n <= 159)) v = std::clamp(v, 0, 100);
  if (n == 20) v = std::min(v, 50);
  if ((n == 43 || n == 44) && v > 0) v = 1;
  if (n == 230) v = std::min(v, 30);
  if (n == 204) v = std::min(v, 8);
}

// ---- saved form --------------------------------------------------------------------------------

void VORSK_Tactical_AI::save(KVO_Byte_Writer& w) const {
  civilians.save(w);
  explorers.save(w);
  w.i32(gatherer_count);
  w.i32(desired_gatherer_count);
  for (const auto& r : gatherer_records)
    for (int32_t v : r) w.i32(v);
  for (const KVO_Id_Array* l : {&soldiers, &unfilled_list, &boats, &war_boats, &class14_boats, &class12_boats,
                                &class17_boats, &spare_list2, &class45_units, &air_units, &spare_list,
                                &air_class48_units, &air_class43_units, &air_class59_units})
    l->save(w);
  w.i32(STRATEGIC_NUMBERS);
  for (int32_t v : strategic_numbers) w.i32(v);
  for (const KVO_Id_Array* l : {&target_players, &friendly_players, &responder_candidates, &tasked_this_update})
    l->save(w);
  for (const auto* a : {&gatherers_by_resource, &desired_gatherers_by_resource, &resource_order, &spare_by_resource,
                        &spare_by_resource2})
    for (int32_t v : *a) w.i32(v);
  w.i32(next_group_id);
  // Counted from the ring itself, so it matches the groups the next loop writes.
  w.i32(group_total());
  for (const AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next) g->save(w);
  for (int32_t v : spare_words) w.i32(v);
  // Only the first three resume ids are saved; in a newly loaded module the other two start at -1.
  for (int32_t v : {attacks_enabled, current_step, build_flag_a, build_flag_b, resume_id[0], resume_id[1], resume_id[2],
                    build_words[0], build_words[1], last_build_time, build_words2[0], build_words2[1], build_words2[2],
                    no_explorers, last_attack_share_time, build_word3})
    w.i32(v);
  for (int32_t v : spare_block) w.i32(v);
  for (int32_t v : hits_by_player) w.i32(v);
  // The list of attacked units is not saved, so a loaded flag stands only until the next prune
  // works it out again.
  w.i32(town_under_attack);
  for (float v : gather_point) w.f32(v);
  w.i32(step13_started);
  for (float v : step13_values) w.f32(v);
  w.i32(idle_gather_word);
  w.i32(last_prune_time);
}

bool VORSK_Tactical_AI::load(KVO_Byte_Reader& r) {
  // After damage the loads guarded by good are skipped while the plain reads go on. What they
  // bring no longer matters, as the result is false.
  bool good = civilians.load(r) && explorers.load(r);
  gatherer_count = r.i32();
  desired_gatherer_count = r.i32();
  // The used records come first: a count outside the table is damage.
  good = good && gatherer_count >= 0 && gatherer_count <= GATHERER_RECORDS;
  for (auto& rec : gatherer_records)
    for (int32_t& v : rec) v = r.i32();
  for (KVO_Id_Array* l : {&soldiers, &unfilled_list, &boats, &war_boats, &class14_boats, &class12_boats, &class17_boats,
                          &spare_list2, &class45_units, &air_units, &spare_list, &air_class48_units, &air_class43_units,
                          &air_class59_units})
    good = good && l->load(r);
  // Only a table of exactly this many numbers was written by this game.
  if (good && r.i32() != STRATEGIC_NUMBERS) good = false;
  // On damage the numbers keep what they held, which in a new module is -1.
  for (int32_t& v : strategic_numbers) v = good ? r.i32() : v;
  for (KVO_Id_Array* l : {&target_players, &friendly_players, &responder_candidates, &tasked_this_update})
    good = good && l->load(r);
  for (auto* a : {&gatherers_by_resource, &desired_gatherers_by_resource, &resource_order, &spare_by_resource,
                  &spare_by_resource2})
    for (int32_t& v : *a) v = r.i32();
  next_group_id = r.i32();
  const int32_t groups = r.i32();
  // The count is checked before any group is created, so a damaged one cannot set off a huge run
  // of allocations.
  good = good && groups >= 0 && groups <= MAX_LOADED_GROUPS && load_group_ring(r, groups);
  group_count = good ? groups : 0;
  for (int32_t& v : spare_words) v = r.i32();
  for (int32_t* v : {&attacks_enabled, &current_step, &build_flag_a, &build_flag_b, &resume_id[0], &resume_id[1],
                     &resume_id[2], &build_words[0], &build_words[1], &last_build_time, &build_words2[0],
                     &build_words2[1], &build_words2[2], &no_explorers, &last_attack_share_time, &build_word3})
    *v = r.i32();
  for (int32_t& v : spare_block) v = r.i32();
  for (int32_t& v : hits_by_player) v = r.i32();
  town_under_attack = r.i32();
  for (float& v : gather_point) v = r.f32();
  step13_started = r.i32();
  for (float& v : step13_values) v = r.f32();
  idle_gather_word = r.i32();
  last_prune_time = r.i32();
  // A step outside the cycle would never reach the hand-over of the turn.
  if (current_step < 0 || current_step > 23) current_step = 0;
  // Marks the reader failed for faults found here, such as a count out of range, which the reader
  // itself could not notice.
  if (!good) r.fail();
  return good && r.ok();
}

bool VORSK_Tactical_AI::load_group_ring(KVO_Byte_Reader& r, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    AI_Unit_Group* g = create_group(0);
    if (!g->load(r)) return false;
  }
  return true;
}
