// The rules the game's unit AIs share.
#include "units/unit_ai/vorsk_unit_ai_rules.h"

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_combat_values.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

namespace vorsk_ai {

// The question helpers take null: without an object, prototype or owner they answer -1 or false.
// Callers can therefore compare the answer with class numbers directly, since -1 matches none of
// them.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t master_id_of(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }
int32_t player_of(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
bool is_computer(const KVO_Static_Object* o) { return o && o->owner && o->owner->is_computer_player(); }
bool is_gaia(const KVO_Static_Object* o) { return player_of(o) == 0; }
// Asked one way: the owner of a is asked about the player of b, so the order of the arguments
// matters if alliances are not mutual.
bool allied(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  return a && b && a->owner && b->owner && a->owner->is_ally(b->owner->player_number);
}
bool one_of(int32_t v, std::initializer_list<int32_t> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

int32_t top_action_type(KVO_Static_Object* o) { return o ? o->get_top_action_type() : -1; }
bool is_changing_form(KVO_Static_Object* o) {
  const int32_t t = top_action_type(o);
  return t == 124 || t == 125;
}

bool is_foundation(KVO_Static_Object* o) {
  const auto* b = dynamic_cast<const VORSK_Building_Object*>(o);
  return b && b->is_foundation != 0;
}

// An object whose prototype is not the game's own type reaches the values function as null, as
// does a null object.
int32_t secondary_projectile_id(const KVO_Static_Object* o) {
  return values::secondary_projectile_id(o ? dynamic_cast<const VORSK_Master_Combat_Object*>(o->master) : nullptr);
}
bool regenerates(const KVO_Static_Object* o) {
  return values::regenerates(o ? dynamic_cast<const VORSK_Master_Combat_Object*>(o->master) : nullptr);
}

bool is_unchanged_class_47(KVO_Static_Object* o) {
  // A class of 47 proves that both the object and its prototype exist, so the right-hand test
  // never meets a null pointer.
  if (class_of(o) != 47 || o->master->id != o->master->base_id) return false;
  auto* c = dynamic_cast<KVO_Combat_Object*>(o);
  if (!c) return false;
  int16_t attack = 0, attack_shown = 0, armour = 0, armour_shown = 0;
  c->get_attack_summary(attack, attack_shown);
  c->get_armor_summary(armour, armour_shown);
  // Values at or below the shown ones count as unchanged: attack 8 with 8 shown passes, 10 with 8
  // shown does not.
  return attack <= attack_shown && armour <= armour_shown;
}

int32_t dodge_percent(const KVO_Static_Object* o) {
  const auto* p = o ? dynamic_cast<const VORSK_Player*>(o->owner) : nullptr;
  return p ? p->ai_option_1 : 0;
}
int32_t distance_keeping_percent(const KVO_Static_Object* o) {
  const auto* p = o ? dynamic_cast<const VORSK_Player*>(o->owner) : nullptr;
  return p ? p->ai_option_2 : 0;
}
// The multiplication comes before the integer division, which would otherwise cut nearly every
// roll to 0. A draw of 16384 gives 50, and 100 needs the full 32767.
int32_t percent_roll() { return skarn_rand() * 100 / 32767; }

// Reads the shared sight lists without filling them, so the unit must have scanned just before.
// Otherwise the answer is about another unit's surroundings.
int32_t players_seen(const KVO_Static_Object* self) {
  const Unit_Sight_Lists& sl = unit_sight_lists();
  std::array<bool, 9> seen{};
  int32_t n = 0;
  for (int32_t l = 0; l < Unit_Sight_Lists::LIST_COUNT; ++l)
    for (int32_t i = 0; i < sl.counts[size_t(l)]; ++i) {
      const Unit_Sight_Entry& e = sl.lists[size_t(l)][size_t(i)];
      // The range test stands before the look-up in seen, which has room for players 0 to 8.
      // Player 0 counts like the others.
      if ((self && e.id == self->id) || e.player < 0 || e.player >= 9 || seen[size_t(e.player)]) continue;
      seen[size_t(e.player)] = true;
      ++n;
    }
  return n;
}

void end_task(UnitAIModule& ai) {
  ai.clear_target();
  ai.end_order(1);
}

void queue_present_order(UnitAIModule& ai) {
  if (ai.current_order == -1) return;
  // The entry copies the order, target, position and range as they are now, so this has to run
  // before a new move changes them.
  ai.queue_order({ai.owner ? ai.owner->id : -1, ai.current_order, ai.current_priority, ai.target_id, -1, ai.target_x,
                  ai.target_y, ai.target_z, ai.order_range},
                 false);
}

void note_attacker(UnitAIModule& ai, int32_t attacker, bool call_for_help) {
  // Looked up before add_attacker runs, so that help is called for an attacker not yet on the list
  // and not again at each further hit.
  const bool known = std::find(ai.attackers.begin(), ai.attackers.end(), attacker) != ai.attackers.end();
  // Units of computer players call nobody here, and neither does a unit that is hit by the very
  // target it is working on.
  if (call_for_help && !known && !is_computer(ai.owner) && attacker != ai.target_id) ai.alert_nearby_units(attacker);
  ai.add_attacker(attacker);
  ai.owner->set_ai_mark(1);
}

int begin_attack_reaction(UnitAIModule& ai, const Unit_Notice_Record& n, uint32_t elapsed, bool tell) {
  const int32_t me = player_of(ai.owner);
  // The formation hears of the attacker before the death test, so it reacts even when this unit
  // does not survive the hit.
  ai.formation_reacts(n.sender);
  if (n.value1 <= 0) {
    ai.notify_player(ai.owner->id, me, 521, n.sender, 0, 0);
    ai.finish_notices(int32_t(elapsed));
    return 4;
  }
  if (tell) ai.notify_player(ai.owner->id, me, 513, n.sender, 0, 0);
  note_attacker(ai, n.sender, true);
  return -1;
}

// An answer of 2 means the notice was handled without a move; only -1 passes it on to the base
// handler.
int step_back(UnitAIModule& ai, const Unit_Notice_Record& n) {
  KVO_Static_Object* u = ai.owner;
  if (n.code == NOTICE_ATTACK_MADE) {
    const bool counts = is_computer(u) && u->get_max_range() >= 1.0f &&
                        !one_of(ai.target_class, {18, 6, 8, 7, 58}) &&
                        !(percent_roll() < distance_keeping_percent(u));
    if (!counts) return -1;
  }
  // After a shot the unit must still be attacking to step back, while a notice of being too close
  // is acted on whatever the unit does.
  if (ai.current_activity != ACTIVITY_ATTACK && n.code != NOTICE_TOO_CLOSE) return 2;
  // Too close keeps the minimum range from the object named in the notice, with -1 standing for
  // the present target. After a shot the maximum range is kept from the target instead.
  const bool ok = n.code == NOTICE_TOO_CLOSE
                      ? ai.keep_distance(n.value1 != -1 ? n.value1 : ai.target_id, u->get_min_range(), 1)
                      : ai.keep_distance(ai.target_id, u->get_max_range(), 0);
  return ok ? 3 : 2;
}

int dodge(UnitAIModule& ai, const Unit_Notice_Record& n) {
  KVO_Static_Object* u = ai.owner;
  KVO_Static_Object* attacker = ai.get_object(n.sender);
  // Only a computer player's unit with something to do dodges, and only attackers of these three
  // classes. A vanished attacker has class -1 and ends here too.
  if (!is_computer(u) || !one_of(class_of(attacker), {32, 36, 49}) || ai.current_activity == -1) return -1;
  queue_present_order(ai);
  // Picks a coordinate from 4 below to 3 above the present one, but never the same. From 20 the
  // draw gives 16 to 23; a draw of 20 itself becomes 18, while a 6 that stays 6 becomes 8.
  auto aside = [](int32_t v) {
    int32_t d = v - 4 + skarn_rand() % 8;
    if (d == v) d = d > 10 ? d - 2 : d + 2;
    return d;
  };
  const int32_t x = aside(int32_t(u->x));
  const int32_t y = aside(int32_t(u->y));
  return ai.move_near(float(x), float(y), u->z, 1, 1) ? 3 : -1;
}

bool within_leash(UnitAIModule& ai, KVO_Static_Object* t) {
  KVO_Static_Object* u = ai.owner;
  // The distance runs from the unit's home to the target, not from the unit, so a unit drawn away
  // does not extend its reach step by step.
  const float dx = t->x - ai.home_x, dy = t->y - ai.home_y;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float range = u->get_max_range();
  // Standing ground allows half a tile beyond the range, and 1.5 more for neutral targets: with
  // range 4 that is 4.5 and 6. A guard order lifts this limit.
  if (ai.stance == STANCE_STAND_GROUND && ai.current_order != ORDER_GUARD) {
    const float reach = range + 0.5f + (is_gaia(t) ? 1.5f : 0.0f);
    if (d > reach) return false;
  }
  // A defending unit measures from its patrol path or waypoint path if it has one, else from home.
  // The target may lie 5 beyond the range, so 9 with range 4. Other stances have no leash.
  if (ai.stance == STANCE_DEFEND) {
    float from;
    if (ai.current_order == ORDER_WAYPOINTS && u->is_on_patrol_path())
      from = u->path_distance_to_point(t->x, t->y, t->z);
    else if (ai.waypoint_path)
      from = ai.waypoint_path->distance_to({t->x, t->z, t->y});
    else
      from = d;
    if (from > range + 5.0f) return false;
  }
  return true;
}

bool converter_may_target(UnitAIModule& ai, KVO_Static_Object* t) {
  KVO_Static_Object* u = ai.owner;
  // Neutral converters target nothing, and of the neutral objects only classes 4 and 5 pass the
  // next test.
  if (!t || is_gaia(u)) return false;
  if (is_gaia(t) && !one_of(class_of(t), {4, 5})) return false;
  if (u->resource_type == 57 || one_of(class_of(t), {21, 28}) || is_foundation(t)) return false;
  if (ai.stance == STANCE_NO_ATTACK) return false;
  return within_leash(ai, t);
}

// Looks at the class alone, not at the owner; a class of -1 passes as well.
bool plain_target_class(int32_t c) { return !one_of(c, {2, 6, 7, 8, 12, 14, 17, 18, 45, 58, 59}); }

int32_t nearest_armed_enemy(UnitAIModule& ai) {
  const Unit_Sight_Lists& sl = unit_sight_lists();
  int32_t best = -1, best_d = 0;
  // Goes through list 4 of the last scan and does not scan itself. Objects that no longer exist
  // are skipped, and of two at the same distance the first one stays.
  for (int32_t i = 0; i < sl.counts[4]; ++i) {
    const Unit_Sight_Entry& e = sl.lists[4][size_t(i)];
    KVO_Static_Object* o = ai.get_object(e.id);
    if (!o || o->get_attack_reload_time() == 0) continue;
    if (best < 0 || e.distance < best_d) {
      best = e.id;
      best_d = e.distance;
    }
  }
  return best;
}

// The cast fails for null and for objects that are not game units, which then read as having no
// healer.
int32_t heal_lock(KVO_Static_Object* o) {
  const auto* g = dynamic_cast<const VORSK_Combat_Object*>(o);
  return g ? g->healer_count : 0;
}
int herd_command(KVO_Static_Object* unit, int32_t target, int force) {
  auto* g = dynamic_cast<VORSK_Combat_Object*>(unit);
  return g ? g->command_herd(target, force) : 0;
}

bool move_away_from(UnitAIModule& ai, KVO_Static_Object* from, float factor) {
  KVO_Static_Object* u = ai.owner;
  if (!from) return false;
  const float dx = from->x - u->x, dy = from->y - u->y, d = std::sqrt(dx * dx + dy * dy);
  const float v = factor * u->get_max_speed();
  // At distance 0 there is no direction, so both parts stay 0 instead of dividing by zero, and the
  // unit's own place is asked for. With an object to the east, factor 3 and speed 1, the goal lies
  // 3 to the west.
  const float ux = d > 0 ? dx / d : 0, uy = d > 0 ? dy / d : 0;
  return ai.move_to_open_tile(u->x - v * ux, u->y - v * uy, u->z, 1) != 0;
}

}  // namespace vorsk_ai
