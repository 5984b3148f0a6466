// The unit AI's eyes and choice of targets: the sight scan into the five shared lists, the
// search radius, which objects a unit may attack at all, the rating of up to 128 candidates
// with its ordering and path checks, and the small finders of the operation table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/basegame.h"
#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_object_lists.h"

namespace {

// The largest finite float. It starts the minimum searches and also rates a target the unit can
// neither damage nor act on.
constexpr float FLOAT_MAX = 3.4028235e38f;
constexpr int32_t MAX_CANDIDATES = 128;

using Candidate = Unit_Target_Candidate;

// One table for every unit, rebuilt by each selection.
struct Candidate_Table {
  std::array<Candidate, MAX_CANDIDATES> records{};
  int32_t count = 0;
  // Minimum and maximum start reversed, so the first candidate sets both.
  float min_distance = FLOAT_MAX, max_distance = -1, min_kill = FLOAT_MAX, max_kill = -1;
  // Mobile candidates have limits of their own because score_candidates rates them against each
  // other, not against buildings and other immobile objects.
  float mobile_min_distance = FLOAT_MAX, mobile_max_distance = -1, mobile_min_kill = FLOAT_MAX,
        mobile_max_kill = -1;
  int32_t not_current = 0, mobile_count = 0, threat_count = 0, in_range_count = 0;
  std::array<int32_t, 12> per_category{};
  float nearest_mobile_distance = FLOAT_MAX;
  int32_t nearest_mobile_id = -1;
  // Indices into records, best first, filled by order_candidates up to count.
  std::array<int32_t, MAX_CANDIDATES> order{};

  void reset() { *this = Candidate_Table{}; }
};
// There is a single table, so its contents last only until any unit makes its next selection.
Candidate_Table& candidates() {
  static Candidate_Table t;
  return t;
}

int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t player_of(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
bool is_computer(const KVO_Static_Object* o) { return o && o->owner && o->owner->is_computer_player(); }
// Asks the first object's owner about the second's. Without an owner on either side the answer is
// false.
bool allied(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  return a && b && a->owner && b->owner && a->owner->is_ally(b->owner->player_number);
}

// The unit-AI flag byte of a prototype. No prototype record carries it yet, so every bit reads 0.
uint8_t unit_ai_flags(const KVO_Master_Static_Object*) { return 0; }

// Class 7 is not in this set: it passes the structure filter and is instead moved behind the other
// immobile candidates by order_candidates.
bool is_structure_class(int32_t c) {
  return c == 6 || c == 8 || c == 9 || c == 10 || c == 18 || c == 34 || c == 36;
}

// The attack group of a unit class; -1 none.
int32_t attack_group(int32_t c) {
  // can_target turns the group into permission. A class that is not listed gets -1 and may attack
  // nothing, apart from the two master ids that can_target lets through beforehand.
  switch (c) {
    case 4: case 5: case 11: case 13: case 15: case 37: case 38: case 39: case 52: return 5;
    case 6: case 7: case 8: case 10: case 18: return 0;
    case 9: case 16: case 33: case 40: case 55: return 4;
    case 32: case 34: case 35: case 36: return 10;
    case 43: return 9;
    case 44: return 13;
    case 47: case 53: return 2;
    case 48: return 3;
    case 49: return 7;
    case 50: case 51: return 1;
    case 56: return 6;
    case 57: return 15;
    case 58: return 12;
    default: return -1;
  }
}

}  // namespace

// The span points into the shared table, so a caller must use or copy it before the next
// selection. The scores are filled in only when the selection got as far as rating its candidates.
std::span<const Unit_Target_Candidate> unit_target_candidates() {
  return {candidates().records.data(), size_t(candidates().count)};
}
// Turns a rank into an index of the candidate span. It is not checked against count, so k must lie
// below the number of candidates, and the selection must have reached the ordering step.
int32_t unit_target_candidate_order(int32_t k) { return candidates().order[size_t(k)]; }

Unit_Sight_Lists& unit_sight_lists() {
  static Unit_Sight_Lists lists;
  return lists;
}

// ---- the sight scan ------------------------------------------------------------------------------

void UnitAIModule::scan_for_enemies(float x, float y, int report) {
  // Whatever is drawn during the scan, the generator ends where this one draw leaves it.
  const int32_t r = skarn_rand();
  Unit_Sight_Lists& sl = unit_sight_lists();
  // Lists another unit filled are not this unit's sight, even within one update.
  if (sl.filled && owner && sl.filled_by == owner->id) {
    // For the same unit the filled lists are reused, even if x and y differ from the first call.
    // Nothing here resets filled, so until it is cleared a repeated call neither looks again nor
    // reports.
    skarn_srand(uint32_t(r));
    return;
  }
  // Marked before the checks below, so a scan that cannot run counts as done, with five empty
  // lists.
  sl.filled = true;
  sl.filled_by = owner ? owner->id : -1;
  sl.counts.fill(0);
  KVO_Game_World* w = owner ? owner->world() : nullptr;
  KVO_Player* me = get_player();
  if (scan_classes.empty() || !w || !w->map || !w->map->visible_objects || !me || !owner->master) {
    enemy_in_sight = 0;
    skarn_srand(uint32_t(r));
    return;
  }
  float cx = x, cy = y;
  // The larger of the search radius and the sight plus one, both cut to whole tiles: a search
  // radius of 6.7 and a sight of 8 give 9.
  int32_t radius = std::max(int32_t(owner->get_search_radius()), int32_t(owner->master->line_of_sight) + 1);
  KVO_Player* viewer = me;
  // A guarding unit looks from the guarded object, with that object's sight and as its owner. If
  // the object is gone or lacks any of these parts, the unit's own values stay in force.
  if (current_order == ORDER_GUARD && guarded_id != -1) {
    KVO_Static_Object* g = get_object(guarded_id);
    if (g && g->get_unit_ai() && g->owner && g->master) {
      cx = g->x;
      cy = g->y;
      radius = int32_t(g->master->line_of_sight);
      viewer = g->owner;
    }
  }
  // The relation to each of the nine players gives the list its objects go into. These are the
  // scanning unit's own relations, even when the scan looks through the eyes of a guarded object's
  // owner.
  std::array<int8_t, 9> owner_lists{};
  for (size_t i = 0; i < owner_lists.size(); ++i) owner_lists[i] = int8_t(me->relations[i]);
  KVO_Visible_Object_Lists& v = *w->map->visible_objects;
  v.find_visible(int32_t(cx), int32_t(cy), radius, viewer->player_number, scan_classes.data(),
                 int32_t(scan_classes.size()), owner_lists);
  for (int32_t l = 0; l < Unit_Sight_Lists::LIST_COUNT; ++l) {
    const auto found = v.get_result(l);
    int32_t& n = sl.counts[size_t(l)];
    for (const KVO_Visible_Entry& e : found) {
      // Finds beyond the room of a list are dropped without notice.
      if (n >= Unit_Sight_Lists::ROOM) break;
      sl.lists[size_t(l)][size_t(n++)] = {e.id, e.size, e.owner};
    }
  }
  enemy_in_sight = sl.counts[4] > 0 ? 1 : 0;
  if (enemy_in_sight && report) {
    // The clock is set back by each reporting scan that finds something in list 4, so continuous
    // contact raises no second notice. One is sent only when more than 10 has built up since the
    // last such scan.
    if (sighting_clock > 10.0f) notify_player(owner->id, me->player_number, 528, 0, 0, 0);
    sighting_clock = 0;
  }
  skarn_srand(uint32_t(r));
}

// How far away a scanned target may be. Human players, and computer players below difficulty 3,
// get twice the sight. From 3 on it is a share of the sight and never under one tile: a sight of 8
// gives 6 at difficulty 3, 4 at 4, and 8 above that.
float UnitAIModule::search_radius_for_targets() {
  const float sight = owner && owner->master ? owner->master->line_of_sight : 0;
  KVO_Game_World* w = owner ? owner->world() : nullptr;
  int32_t d = w ? w->get_difficulty() : 0;
  // A difficulty set for the player goes before that of the world.
  if (owner && owner->owner) d = owner->owner->difficulty_or(d);
  if (!is_computer(owner) || d < 3) return 2.0f * sight;
  // A scenario's computer players react as far as their own percentages say.
  float p = d == 3 ? 75.0f : d == 4 ? 50.0f : 100.0f;
  // In a scenario the player's own percentages replace the 75 and 50, limited to 0 to 100. Even 0
  // leaves a radius of 1 through the floor below. The owner is known to exist, since is_computer
  // has passed.
  if (d <= 4 && w && w->game_object && w->game_object->is_scenario_game())
    p = float(std::clamp(owner->owner->ai_percentages[d == 3 ? 1 : 0], 0, 100));
  return std::max(p * sight * 0.01f, 1.0f);
}

// ---- who may be attacked -------------------------------------------------------------------------

int UnitAIModule::can_target(KVO_Static_Object* o) {
  if (!o || !owner) return 0;
  // Concealment, the first master list and the two barred classes are tested before the master
  // ids, so those ids do not override them.
  if (get_player() && o->is_concealed_from(get_player()->player_number)) return 0;
  if (owner->in_master_list_1()) return 0;
  const int32_t oc = class_of(o);
  if (oc == 21 || oc == 28) return 0;
  const int32_t mid = owner->master ? owner->master->id : -1;
  if (mid == 1314 || mid == 1204) return 1;
  const int32_t g = attack_group(class_of(owner));
  // These three classes are reserved. A unit in group 4, such as class 9, may attack nothing else,
  // while one in group 5, such as class 4, may attack everything but them.
  const bool special = oc == 43 || oc == 48 || oc == 59;
  switch (g) {
    case 3: case 15: return 1;
    case 4: return special;
    case 0: case 1: case 2: case 5: case 6: case 7: case 9: case 10: case 12: case 13: return !special;
    default: return 0;
  }
}

// ---- target selection ----------------------------------------------------------------------------

namespace {

// Writes the next free record and widens the limits that score_candidates needs later, so all
// candidates must be in before scoring starts. A full table, or an AI module missing on either
// side, drops the candidate silently.
void add_candidate(KVO_Static_Object* unit, KVO_Static_Object* o, float distance, int32_t category) {
  Candidate_Table& t = candidates();
  UnitAIModule* ai = unit->get_unit_ai();
  if (!ai || !o->get_unit_ai() || t.count >= MAX_CANDIDATES) return;
  Candidate& c = t.records[size_t(t.count)];
  c.id = o->id;
  c.distance = distance;
  c.category = category;
  if (category >= 0 && category < 12) ++t.per_category[size_t(category)];
  const bool current = o->id == ai->target_id;
  if (!current) ++t.not_current;
  c.mobile = o->get_max_speed() > 0;
  if (c.mobile) {
    ++t.mobile_count;
    if (distance < t.nearest_mobile_distance) {
      t.nearest_mobile_distance = distance;
      t.nearest_mobile_id = o->id;
    }
  }
  // Counts candidates that can hurt or act on this unit. When the count stays 0, find_best_target
  // no longer asks its current target to be a threat.
  if (o->calculate_damage_to(unit) > 0 || o->get_unit_ai()->can_act_on(unit->id, 1)) ++t.threat_count;
  if (distance <= unit->get_max_range()) ++t.in_range_count;
  t.min_distance = std::min(t.min_distance, distance);
  t.max_distance = std::max(t.max_distance, distance);
  const float e = unit->calculate_damage_to(o);
  if (e > 1e-7f) {
    // A unit that fires without a pause rates by blows alone: no infinity may reach the scores.
    const float reload = unit->get_attack_reload_time();
    c.kill_rating = reload > 0 ? o->hit_points / e / reload : o->hit_points / e;
  } else {
    // With FLOAT_MAX the limits stretch so far that this target scores about 0 for the kill, and
    // those with ordinary ratings all come close to 10, whatever their differences.
    c.kill_rating = ai->can_act_on(o->id, 0) == 1 ? 5.0f : FLOAT_MAX;
  }
  t.min_kill = std::min(t.min_kill, c.kill_rating);
  t.max_kill = std::max(t.max_kill, c.kill_rating);
  // A small bonus against wavering: the present target loses its place only to one that is better
  // by more than 5 points.
  c.current_bonus = current ? 5.0f : 0.0f;
  if (c.mobile) {
    t.mobile_min_distance = std::min(t.mobile_min_distance, distance);
    t.mobile_max_distance = std::max(t.mobile_max_distance, distance);
    t.mobile_min_kill = std::min(t.mobile_min_kill, c.kill_rating);
    t.mobile_max_kill = std::max(t.mobile_max_kill, c.kill_rating);
  }
  ++t.count;
}

// Adds up to 10 points for a low kill rating, up to 75 for nearness, 10 times the category's
// weight and the bonus for the current target. Nearness thus dominates unless recent tasks raise a
// category's weight.
void score_candidates(const std::array<float, 12>& w) {
  Candidate_Table& t = candidates();
  for (int32_t i = 0; i < t.count; ++i) {
    Candidate& c = t.records[size_t(i)];
    // Mobile candidates are scaled within the mobile limits, the rest within the limits of the
    // whole table.
    const float kmin = c.mobile ? t.mobile_min_kill : t.min_kill, kmax = c.mobile ? t.mobile_max_kill : t.max_kill;
    const float dmin = c.mobile ? t.mobile_min_distance : t.min_distance,
                dmax = c.mobile ? t.mobile_max_distance : t.max_distance;
    const float ks = kmax - kmin, ds = dmax - dmin;
    // If all values are equal there is no span to divide by, and each candidate gets the full
    // points.
    c.kill_score = ks < 1e-7f ? 10.0f : 10.0f - (c.kill_rating - kmin) / ks * 10.0f;
    // With distances from 2 to 10, a candidate at 4 gets 75 - 2 / 8 * 75 = 56.25 points.
    c.distance_score = ds < 1e-7f ? 75.0f : 75.0f - (c.distance - dmin) / ds * 75.0f;
    c.threat_score = c.category >= 0 && c.category < 12 ? 10.0f * w[size_t(c.category)] : 0.0f;
    c.score = c.current_bonus + c.kill_score + c.threat_score + c.distance_score;
  }
}

// Builds the order in passes. Each pass takes the candidates it accepts by falling score, and a
// candidate once placed is not taken again, so the sequence of passes outranks any score. On equal
// scores the earlier record comes first.
void order_candidates(KVO_Static_Object* unit, int units_first, KVO_Game_World* w) {
  Candidate_Table& t = candidates();
  std::array<bool, MAX_CANDIDATES> placed{};
  int32_t n = 0;
  auto pass = [&](auto&& in_pass) {
    for (;;) {
      int32_t best = -1;
      for (int32_t i = 0; i < t.count; ++i)
        if (!placed[size_t(i)] && in_pass(t.records[size_t(i)]) &&
            (best < 0 || t.records[size_t(i)].score > t.records[size_t(best)].score))
          best = i;
      if (best < 0) return;
      placed[size_t(best)] = true;
      t.order[size_t(n++)] = best;
    }
  };
  // The lookup can come back empty. class_of then yields -1, which puts such a candidate among
  // those that are not of class 7.
  auto object = [&](const Candidate& c) { return w->get_object(c.id); };
  if (units_first) pass([](const Candidate& c) { return c.mobile != 0; });
  // For a computer player, immobile objects with a weapon range come before the other immobile
  // ones.
  if (is_computer(unit))
    pass([&](const Candidate& c) {
      KVO_Static_Object* o = object(c);
      return !c.mobile && o && o->get_max_range() >= 1e-7f;
    });
  pass([&](const Candidate& c) { return !c.mobile && class_of(object(c)) != 7; });
  pass([&](const Candidate& c) { return !c.mobile && class_of(object(c)) == 7; });
  // Classes that do not prefer mobile targets reach them after everything immobile.
  if (!units_first) pass([](const Candidate& c) { return c.mobile != 0; });
  // Whatever no pass took (a mobile candidate while units-first is set is always taken)
  // cannot be left out of the order.
  pass([](const Candidate&) { return true; });
}

}  // namespace

// Gathers candidates from the current target, the caller's ids and the sight lists, rates them,
// then tries a chain of choices from the present target down to the three best. It returns an id,
// or -1 if nothing is suitable or reachable. The second float is ignored.
int32_t UnitAIModule::find_best_target(float x, float, float y, float max_distance, int no_preference,
                                       int check_path, const int32_t* extra_ids, int32_t extra_count,
                                       int include_structures, int keep_if_first, int exclude_walls) {
  KVO_Game_World* w = owner ? owner->world() : nullptr;
  KVO_Player* me = get_player();
  if (!w || !me) return -1;
  Candidate_Table& t = candidates();
  t.reset();
  scan_for_enemies(x, y, 1);
  const float rad = search_radius_for_targets();
  KVO_Static_Object* current = get_object(target_id);
  // An allied target is dropped here, though a unit may remain its own target.
  if (current && allied(owner, current) && current != owner) current = nullptr;
  // A dying target is no candidate, as scanned ones are not: else a unit would pick its
  // dead target again instead of walking to where it fell.
  if (current && current->state > 2) current = nullptr;

  std::array<float, 12> weights{};
  // The loop stops at the first record older than 60000, so the history must run from newest to
  // oldest. Each task adds a weight that fades evenly with age: 15000 ago counts 0.75, and several
  // tasks of one category add up.
  for (const Unit_Task_Record& r : task_history) {
    const int64_t elapsed = int64_t(w->time) - r.time;
    if (elapsed > 60000) break;
    if (r.target_category >= 0 && r.target_category < 12)
      weights[size_t(r.target_category)] += float(60000 - elapsed) / 60000.0f;
  }
  // Classes 6 and 8 are let in when the caller does not exclude them, or when an attack order
  // already has, or last had, such a target.
  const bool walls_allowed = exclude_walls == 0 || (current_order == ORDER_ATTACK &&
                                                    (target_class == 6 || target_class == 8 ||
                                                     previous_target_class == 6 || previous_target_class == 8));
  const bool chasing = is_free_to_act(-1) != 0;
  const float max_range = owner->get_max_range(), min_range = owner->get_min_range();
  const bool can_move = owner->get_max_speed() > 0;
  int32_t category_filter = -1;
  if (current) {
    const float d = owner->distance_to_object(current);
    // The current target skips the filters of the scan loop; it need only be in range or the unit
    // able to move.
    if (d <= max_range || can_move) add_candidate(owner, current, d, target_category(class_of(current)));
    // A mobile current target within max_distance confines the scanned candidates to its own
    // category, so the unit does not change the kind of its opponent. The caller's extra ids are
    // not bound by this.
    if (!no_preference && d <= max_distance && current->get_max_speed() > 0)
      category_filter = target_category(class_of(current));
  }
  auto is_extra = [&](int32_t id) { return extra_ids && std::find(extra_ids, extra_ids + extra_count, id) != extra_ids + extra_count; };
  // Ids from the caller need only exist and pass can_target: distance, alliance and ignored
  // targets are not tested. The scan loop leaves them out so that they are not entered twice.
  for (int32_t i = 0; extra_ids && i < extra_count; ++i) {
    if (current && extra_ids[i] == current->id) continue;
    KVO_Static_Object* o = get_object(extra_ids[i]);
    if (o && can_target(o)) add_candidate(owner, o, owner->distance_to_object(o), target_category(class_of(o)));
  }
  const Unit_Sight_Lists& sl = unit_sight_lists();
  // The lists are read from 4 downwards, so when the table fills up it is the lower lists that
  // lose out. A unit not run by the computer stops at list 2.
  const int32_t last_list = is_computer(owner) ? 0 : 2;
  const int32_t difficulty = owner->owner ? owner->owner->difficulty_or(w->get_difficulty()) : w->get_difficulty();
  for (int32_t l = 4; l >= last_list && t.count < MAX_CANDIDATES; --l) {
    for (int32_t i = 0; i < sl.counts[size_t(l)] && t.count < MAX_CANDIDATES; ++i) {
      const int32_t id = sl.lists[size_t(l)][size_t(i)].id;
      if ((current && id == current->id) || is_extra(id)) continue;
      // The id alone decides here; the expiry time kept with an ignored target is not looked at.
      if (std::any_of(ignored_targets.begin(), ignored_targets.end(),
                      [id](const Unit_Ignored_Target& g) { return g.id == id; }))
        continue;
      KVO_Static_Object* o = get_object(id);
      if (!o || !o->get_unit_ai() || o->state > 2) continue;
      if (allied(owner, o) || o->container || !can_target(o)) continue;
      const int32_t c = class_of(o);
      if (l == 3 && !is_target_class(c)) continue;
      if (!walls_allowed && (c == 6 || c == 8)) continue;
      if (!include_structures && is_structure_class(c)) continue;
      if (is_computer(owner)) {
        // Objects of player 0 are passed over by computer players unless they are in the third
        // master list.
        if (player_of(o) == 0 && !o->in_master_list_3()) continue;
        if (difficulty >= 3 && c == 58) continue;
        const int32_t mid = owner->master->id;
        if (class_of(owner) != 10 && mid != 109 && mid != 82 && (unit_ai_flags(o->master) & 2) &&
            !(unit_ai_flags(owner->master) & 2))
          continue;
      }
      const float d = owner->distance_to_object(o);
      if (d < min_range) continue;
      // Beyond its range, a target counts only for a unit that can move and is free to leave its
      // place.
      if (d > max_range && (!can_move || !chasing)) continue;
      // A max_distance of 0 or less sets no limit. The search radius below applies in any case.
      if (max_distance > 0 && d > max_distance) continue;
      if (d > rad) continue;
      const int32_t cat = target_category(c);
      if (category_filter != -1 && cat != category_filter) continue;
      add_candidate(owner, o, d, cat);
    }
  }

  if (t.count == 0) return -1;
  // With nothing but the current target to choose from, it is returned without rating or path
  // test.
  if (t.count == 1 && current && t.records[0].id == current->id) return current->id;
  score_candidates(weights);
  const int32_t uc = class_of(owner);
  const int units_first = !(uc == 11 || uc == 32 || uc == 34 || uc == 35 || uc == 36 || uc == 43 || uc == 56);
  order_candidates(owner, units_first, w);

  // Tells canPath whether an attempt in this selection has failed before: 0 at first, 1 from the
  // first failure on.
  int repeat = 0;
  auto try_path = [&](int32_t id) {
    const int ok = owner->canPath(id, max_range, nullptr, -1, -1, repeat) == 1;
    if (!ok) repeat = 1;
    return ok;
  };
  // With fewer than five mobile candidates around, the unit prefers to stay with its target. That
  // target must be mobile or face no mobile rival, and must be a threat unless no candidate is
  // one.
  if (t.mobile_count < 5 && current) {
    const bool current_mobile = current->get_max_speed() > 0;
    const bool threatens = current->calculate_damage_to(owner) > 0 ||
                           (current->get_unit_ai() && current->get_unit_ai()->can_act_on(owner->id, 1) == 1) ||
                           t.threat_count == 0;
    if ((current_mobile || t.mobile_count == 0) && !no_preference && threatens) {
      if (!check_path || try_path(current->id)) return current->id;
    }
  }
  // The three best are first tried by the path test with obstructions, even if the caller asked
  // for no path check. An immobile one is passed over here while mobile candidates exist and are
  // preferred.
  const int32_t first_three = std::min(t.count, 3);
  for (int32_t k = 0; k < first_three; ++k) {
    const Candidate& c = t.records[size_t(t.order[size_t(k)])];
    if (!c.mobile && t.mobile_count > 0 && units_first) continue;
    if (owner->canPathWithObstructions(c.id, max_range, nullptr) == 1) return c.id;
  }
  int32_t noted = -1;
  // In a crowd of more than five mobile candidates the nearest is taken regardless of its score.
  // It is remembered, so that a failed path is not tried again below.
  if (!no_preference && t.mobile_count > 5) {
    noted = t.nearest_mobile_id;
    if (!check_path || try_path(noted)) return noted;
  }
  const Candidate& first = t.records[size_t(t.order[0])];
  if (keep_if_first && current && first.id == current->id) return current->id;
  if (!check_path) return first.id;
  auto ignore = [&](const Candidate& c) {
    // An unreachable target is left out of later scans for a while, a mobile one for half as long:
    // at time 100000 it is ignored until 105000, an immobile one until 110000.
    add_ignored_target(c.id, int32_t(w->time) + (c.mobile ? 5000 : 10000));
    repeat = 1;
  };
  for (int32_t k = 0; k < first_three; ++k) {
    const Candidate& c = t.records[size_t(t.order[size_t(k)])];
    if (c.id != noted && try_path(c.id)) return c.id;
    ignore(c);
  }
  // The nearest mobile candidate has failed its path test as well, and it may lie outside the
  // three best, so it is put on the ignored list separately.
  if (noted != -1)
    for (int32_t i = 0; i < t.count; ++i)
      if (t.records[size_t(i)].id == noted) ignore(t.records[size_t(i)]);
  return -1;
}

// ---- the finders ---------------------------------------------------------------------------------

int32_t UnitAIModule::find_best_target_in_sight(float* out_rating) {
  // Returns the object of list 4 that this unit damages most. The first one found is taken even at
  // 0 damage, so a valid id does not mean the target can be hurt. The output is cleared first, to
  // hold a value on the early return too.
  if (out_rating) *out_rating = 0;
  if (!owner) return -1;
  scan_for_enemies(owner->x, owner->y, 1);
  const Unit_Sight_Lists& sl = unit_sight_lists();
  int32_t best = -1;
  float best_value = 0;
  for (int32_t i = 0; i < sl.counts[4]; ++i) {
    KVO_Static_Object* o = get_object(sl.lists[4][size_t(i)].id);
    if (!o) continue;
    const float v = owner->calculate_damage_to(o);
    if (best < 0 || v > best_value) {
      best = o->id;
      best_value = v;
    }
  }
  if (out_rating) *out_rating = best_value;
  return best;
}

// Picks the object in list 4 with the fewest hit points, and on a tie the one met first. Without a
// find the result is -1 and the output 0.
int32_t UnitAIModule::find_target_in_sight(float* out_hit_points) {
  if (out_hit_points) *out_hit_points = 0;
  if (!owner) return -1;
  scan_for_enemies(owner->x, owner->y, 1);
  const Unit_Sight_Lists& sl = unit_sight_lists();
  int32_t best = -1;
  float best_hp = 0;
  for (int32_t i = 0; i < sl.counts[4]; ++i) {
    KVO_Static_Object* o = get_object(sl.lists[4][size_t(i)].id);
    if (!o) continue;
    if (best < 0 || o->hit_points < best_hp) {
      best = o->id;
      best_hp = o->hit_points;
    }
  }
  if (out_hit_points) *out_hit_points = best_hp;
  return best;
}

// Chooses the nearest of the recorded attackers, whether or not it is in sight. Ids whose object
// is gone are skipped but stay in the list.
int32_t UnitAIModule::find_best_attacker(float* out_distance) {
  int32_t best = -1;
  float best_d = 0;
  for (int32_t id : attackers) {
    KVO_Static_Object* o = get_object(id);
    if (!o || !owner) continue;
    const float d = owner->distance_to_object(o);
    if (best < 0 || d < best_d) {
      best = id;
      best_d = d;
    }
  }
  if (out_distance) *out_distance = best_d;
  return best;
}

// Returns the nearest object in the sight lists that meets all conditions; -1 switches off a
// condition on class, state, master or hold count.
int32_t UnitAIModule::find_target(int32_t object_class, int32_t relation, int32_t object_state, int32_t master_id,
                                  int32_t hold_limit, float* out_distance) {
  if (out_distance) *out_distance = 0;
  if (!owner) return -1;
  scan_for_enemies(owner->x, owner->y, 1);
  const Unit_Sight_Lists& sl = unit_sight_lists();
  // Turns the relation into sight lists: 0 reads lists 1 and 2, 1 reads list 3, 2 reads list 4 and
  // 3 reads list 1 alone. Any other value reads all five.
  auto list_counts = [&](int32_t l) {
    switch (relation) {
      case 0: return l == 1 || l == 2;
      case 1: return l == 3;
      case 2: return l == 4;
      case 3: return l == 1;
      default: return true;
    }
  };
  int32_t best = -1, best_d = 0;
  for (int32_t l = 0; l < Unit_Sight_Lists::LIST_COUNT; ++l) {
    if (!list_counts(l)) continue;
    for (int32_t i = 0; i < sl.counts[size_t(l)]; ++i) {
      const Unit_Sight_Entry& e = sl.lists[size_t(l)][size_t(i)];
      if (e.id == owner->id) continue;
      KVO_Static_Object* o = get_object(e.id);
      if (!o || o->state > 6) continue;
      if (object_class != -1 && class_of(o) != object_class) continue;
      if (master_id != -1 && (!o->master || o->master->id != master_id)) continue;
      if (object_state != -1 && o->state != object_state) continue;
      if (hold_limit != -1 && o->hold_count >= hold_limit) continue;
      if (object_state == 0 && o->master && o->master->id == 50 && o->hold_count > 0) continue;
      // Class 1 has to meet further conditions. The path test comes last because it is run for
      // each object that passes the others, before distances are compared.
      if (object_class == 1) {
        if (o->owner != owner->owner && o->state == 2) continue;
        if (o->container) continue;
        if (o->get_action_target_id() != -1 && o->get_action_type() == 107) continue;
        if (owner->canPath(o->id, 0, nullptr, -1, -1, 0) != 1) continue;
      }
      if (best < 0 || e.distance < best_d) {
        best = e.id;
        best_d = e.distance;
      }
    }
  }
  if (out_distance) *out_distance = float(best_d);
  return best;
}

int32_t UnitAIModule::gather_kind_of(int32_t c) {
  const int32_t k = get_gather_kind(c);
  // The table's answer goes first. A negative class, as class_of gives for a missing object, ends
  // here with -1 instead of being searched for.
  if (k != -1 || c < 0) return k;
  // A resource class the table does not name takes the list kind its prototypes carry.
  KVO_Player* p = get_player();
  if (!p) return -1;
  for (const auto& m : p->masters) {
    // A prototype speaks for its class only with a type code below 30, its list flag set and a
    // positive amount of a stored resource. The first one that fits decides.
    if (!m || m->unit_class != c || m->type_code >= 30 || !m->visible_list_flag) continue;
    for (const Storage_Entry& e : m->storage)
      if (e.mode == 0 && e.attribute >= 0 && e.amount > 0) return m->visible_list_kind;
  }
  return -1;
}

int32_t UnitAIModule::find_target_nearby(int32_t kind, int32_t near_id, int32_t hold_limit, float* out_distance) {
  // The player's lists of discovered objects, searched outward from the near object, then
  // from the unit; an entry counts when it still holds a resource of the kind.
  if (out_distance) *out_distance = 0;
  KVO_Player* p = get_player();
  KVO_Object_Location_Lists* lists = p ? p->location_lists.get() : nullptr;
  if (!owner || kind < 0 || !lists || kind >= lists->get_category_count()) return -1;
  KVO_Static_Object* near = near_id != -1 ? get_object(near_id) : nullptr;
  auto sight = [](const KVO_Static_Object* o) { return o && o->master ? o->master->line_of_sight : 0.0f; };
  struct Phase {
    KVO_Static_Object* centre;
    bool limited;
    float reach;
  };
  std::vector<Phase> phases;
  // Phases run from strict to loose, first around the near object, then around the unit: within
  // the hold limit, then without it. A hold_limit of 4 and a near object give four phases; -1
  // leaves just the two unlimited ones.
  for (bool limited : {true, false})
    if (near && (!limited || hold_limit != -1)) phases.push_back({near, limited, sight(near) + 10.0f});
  for (bool limited : {true, false})
    if (!limited || hold_limit != -1) phases.push_back({owner, limited, sight(owner) + 5.0f});
  // Both are shared by all phases, so the whole search makes at most 30 path tests, however many
  // phases there are.
  int32_t checks = 0, repeat = 0;
  for (const Phase& ph : phases) {
    std::vector<int32_t> looked;
    const int32_t cx = int32_t(ph.centre->x), cy = int32_t(ph.centre->y);
    // Ids already looked at are handed to find_nearest to get the next one outward. The list
    // starts empty in each phase, so an object refused for its hold count can come up again in the
    // unlimited phase.
    while (looked.size() < 100 && checks < 30) {
      KVO_Location_Entry* e =
          lists->find_nearest(cx, cy, 0, kind, looked.data(), int32_t(looked.size()));
      if (!e) break;
      const int32_t id = e->id;
      // Entries come nearest first, so the first one out of reach ends the phase.
      if (float(e->distance) > ph.reach) break;
      looked.push_back(id);
      KVO_Static_Object* o = get_object(id);
      if (!o) {
        // A removed object's entry goes with it.
        lists->remove(id, kind);
        continue;
      }
      if (o == owner || o->state > 6 || !(o->resource_amount > 0) || gather_kind_of(class_of(o)) != kind) continue;
      // An object with a type code of 30 or more counts only if the table itself names its class;
      // a kind found through the prototypes is not enough.
      if (o->master && o->master->type_code >= 30 && get_gather_kind(class_of(o)) == -1) continue;
      if (class_of(o) == 1 && o->container) continue;
      if (ph.limited && o->hold_count >= hold_limit) continue;
      ++checks;
      if (owner->canPath(id, 0, nullptr, -1, -1, repeat) != 1) {
        repeat = 1;
        continue;
      }
      if (out_distance) *out_distance = float(e->distance);
      // The first reachable entry wins, which makes it the nearest suitable one of its phase,
      // though a later phase might hold a closer one.
      return id;
    }
  }
  return -1;
}

int32_t UnitAIModule::find_nearest_armed_in_sight() {
  // Makes no scan of its own. The shared lists must come from a scan by this same unit, or the
  // answer describes what another one saw.
  const Unit_Sight_Lists& sl = unit_sight_lists();
  int32_t best = -1, best_d = 0;
  for (int32_t i = 0; i < sl.counts[4]; ++i) {
    const Unit_Sight_Entry& e = sl.lists[4][size_t(i)];
    KVO_Static_Object* o = get_object(e.id);
    if (!o || o->get_max_range() < 1e-7f || o->state > 2) continue;
    if (best < 0 || e.distance < best_d) {
      best = e.id;
      best_d = e.distance;
    }
  }
  return best;
}

// Appends to the ids already in the array: count is both where to start and the new total, and
// never passes maximum. Player -1 accepts every owner, while 0 takes another path that gathers
// only class 5 from list 0.
void UnitAIModule::collect_visible_ids(int32_t player, int32_t* out_ids, int32_t& count, int32_t maximum) {
  if (!out_ids || count >= maximum || !owner) return;
  scan_for_enemies(owner->x, owner->y, 1);
  const Unit_Sight_Lists& sl = unit_sight_lists();
  // Skips an id that is already present, including those the caller brought along. It does not
  // check for room; the loops around it do.
  auto append = [&](int32_t id) {
    if (std::find(out_ids, out_ids + count, id) == out_ids + count) out_ids[count++] = id;
  };
  if (player == 0) {
    for (int32_t i = 0; i < sl.counts[0] && count < maximum; ++i) {
      KVO_Static_Object* o = get_object(sl.lists[0][size_t(i)].id);
      if (o && class_of(o) == 5) append(o->id);
    }
    return;
  }
  // When room is short, list 4 is served first and list 2 last.
  for (int32_t l : {4, 3, 2}) {
    for (int32_t i = 0; i < sl.counts[size_t(l)] && count < maximum; ++i) {
      KVO_Static_Object* o = get_object(sl.lists[size_t(l)][size_t(i)].id);
      if (!o || o->state > 2) continue;
      if (player != -1 && player_of(o) != player) continue;
      if (l == 3 && !is_target_class(class_of(o))) continue;
      append(o->id);
    }
  }
}
