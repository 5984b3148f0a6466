// The tactical module's town: enemy builders driven off, defenders sent against what the
// enemy put up inside it (sliced over as many turns as it takes), idle soldiers gathered at
// the gather point, garrisons let out once nothing threatens them, and trade carriers
// switched to a resource the player has enough of.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {
using Group = AI_Unit_Group;
constexpr int32_t TOWN_CENTRE = 109, CIVILIAN = 58;
constexpr int32_t ACT_ATTACK = ACTIVITY_ATTACK, ACT_BUILD = 602, ACT_MOVE = ACTIVITY_MOVE;
// The phases of defend_town: 1 soldiers, 2 and 3 the two lists of air units, 4 the attack groups,
// 5 the workers.
constexpr int32_t PHASES = 5;

// Gives -1 for a null object or one without a master, so callers can compare classes without
// testing first.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
bool is_town_building_class(int32_t c) { return (c >= 6 && c <= 10) || c == 18; }
}  // namespace

// The values matter through comparison: defend_town_unit and defend_town weigh a new target
// against the current one. A master not listed gives -1, the same value those methods use for
// having no current target.
int32_t VORSK_Tactical_AI::town_target_priority(int32_t master) {
  // What an enemy puts up in the town, the most dangerous first.
  switch (master) {
    case 276: return 20000;
    case 82: return 10000;
    case 236: return 5000;
    case 235: return 4000;
    case 234: return 3000;
    case 79: return 2000;
    case 109: return 1000;
    case 12: case 45: case 49: case 87: case 101: case 104: return 500;
    case 70: return 250;
    case 84: return 100;
    case 323: case 584: return 50;
    case 68: return 40;
    case 562: return 30;
    case 103: case 209: return 20;
    case 50: case 199: return 10;
    case 598: return 5;
    case 487: return 4;
    case 117: case 155: return 3;
    case 72: return 2;
    default: return -1;
  }
}

KVO_Static_Object* VORSK_Tactical_AI::town_centre() const {
  return main_ai ? main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1) : nullptr;
}

// ---- enemy builders ------------------------------------------------------------------------------

void VORSK_Tactical_AI::repel_enemy_builders() {
  KVO_Game_World* w = world();
  KVO_Static_Object* town = town_centre();
  KVO_Player* me = player();
  if (!w || !town || !me || !main_ai) return;
  const float radius = float(get_strategic_number(74));
  // Workers chasing an enemy worker out of the town come back.
  for (int32_t id : civilians.ids) {
    KVO_Static_Object* u = w->get_object(id);
    UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
    // The workers sent further down attack at priority 50, so this recalls them but leaves more
    // urgent attacks alone.
    if (!ai || ai->get_current_order() != ORDER_ATTACK || ai->get_current_priority() > 50) continue;
    if (class_of(w->get_object(ai->get_target_id())) != CIVILIAN) continue;
    if (u->distance_to_object(town) > radius) order_stop(id, 100);
  }
  // An army of its own deals with builders; two workers go only for a player with none.
  if (soldiers.count() > 1) return;
  // Counts the living units of a list whose current action is an attack on this very target.
  // Having the order without yet acting on it does not count.
  auto attacking = [&](const KVO_Id_Array& list, int32_t target) {
    int32_t n = 0;
    for (int32_t id : list.ids) {
      KVO_Static_Object* u = w->get_object(id);
      UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
      n += ai && u->state <= KVO_Static_Object::STATE_ALIVE && ai->get_current_action() == ACT_ATTACK &&
           ai->get_target_id() == target;
    }
    return n;
  };
  // Works on a copy of the ids, so the loop does not depend on the list staying unchanged while
  // orders go out.
  for (int32_t id : std::vector<int32_t>(main_ai->information_ai.town_civilians.ids)) {
    KVO_Static_Object* e = w->get_object(id);
    UnitAIModule* eai = e ? e->get_unit_ai() : nullptr;
    if (!eai || !e->master) continue;
    const int32_t seen = e->get_visibility_for(me);
    // A visibility of 0 rules the enemy out, and 128 does so too unless its master has a nonzero
    // draw_kind.
    if (seen == 0 || (seen == 128 && e->master->draw_kind == 0)) continue;
    if (eai->get_current_action() != ACT_BUILD || e->distance_to_object(town) > radius) continue;
    // A single attacker from any of the three lists is enough to leave this builder to it.
    if (attacking(soldiers, id) || attacking(air_units, id) || attacking(civilians, id)) continue;
    int32_t sent = 0;
    for (int32_t cid : civilians.ids) {
      if (sent >= 2) break;
      KVO_Static_Object* u = w->get_object(cid);
      UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
      // Takes workers within 10 of the builder that are not attacking, hold no attack or move
      // order and have not been tasked in this update, so one worker is not claimed for two jobs.
      if (!ai || ai->get_current_action() == ACT_ATTACK || ai->get_current_order() == ORDER_ATTACK ||
          ai->get_current_order() == ORDER_MOVE || tasked_this_update.has(cid) || u->distance_to_object(e) > 10.0f)
        continue;
      // The path need only bring the worker within its own range of the builder.
      if (!u->canPath(KVO_Object_Vector{e->x, e->z, e->y}, u->get_max_range(), id, nullptr, -1, -1, 1)) continue;
      Attack_Order a;
      a.unit = cid, a.x = e->x, a.y = e->y, a.target = id, a.target_player = e->owner ? e->owner->player_number : -1;
      // Must stay at or below 50, or the recall loop at the top would no longer stop this worker
      // outside the radius.
      a.priority = 50;
      sent += order_attack(a);
    }
  }
}

// ---- defenders -----------------------------------------------------------------------------------

bool VORSK_Tactical_AI::defend_town_unit(int32_t unit) {
  KVO_Game_World* w = world();
  KVO_Static_Object* u = w ? w->get_object(unit) : nullptr;
  UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
  if (!ai || !main_ai) return false;
  const int32_t action = u->get_action_type();
  if (action == 124 || action == 125) return false;
  int32_t p = -1;
  const int32_t activity = ai->get_current_action();
  KVO_Static_Object* current = w->get_object(ai->get_target_id());
  const bool civilian = class_of(u) == CIVILIAN;
  if (activity == ACT_ATTACK && current) {
    // A unit fighting anything but a building of the town classes is not pulled away from that
    // fight.
    if (!current->master || !is_town_building_class(current->master->unit_class)) return false;
    p = town_target_priority(current->master->id);
  } else if (!civilian && activity != -1 && activity != ACT_MOVE) {
    return false;
  }
  if (civilian && (ai->get_current_order() == ORDER_MOVE || ai->get_current_order() == ORDER_ATTACK)) return false;
  if (tasked_this_update.has(unit)) return false;
  KVO_Static_Object* t = w->get_object(main_ai->information_ai.choose_town_target(unit));
  if (!t || !t->master) return false;
  // A switch needs a strictly higher priority. A unit attacking master 72 (2) turns to master 79
  // (2000); one attacking 79 stays there when offered 72, and two equal targets don't make it
  // swing back and forth.
  if (town_target_priority(t->master->id) <= p) return true;
  if (!u->canPath(KVO_Object_Vector{t->x, t->z, t->y}, u->get_max_range(), t->id, nullptr, -1, -1, 1)) return false;
  Attack_Order a;
  a.unit = unit, a.x = t->x, a.y = t->y, a.target = t->id, a.target_player = t->owner ? t->owner->player_number : -1;
  a.priority = 50;
  return order_attack(a) != 0;
}

// Returns 1 when the pass is finished and 0 when the time budget ran out. After a 0, a later call
// with a new start time goes on from the saved place.
int VORSK_Tactical_AI::defend_town(uint32_t start, uint32_t budget) {
  KVO_Game_World* w = world();
  if (!w || !main_ai || main_ai->information_ai.town_buildings.ids.empty()) return 1;
  // The phase, the list index within it and the defenders counted so far carry over the turns.
  int32_t phase = std::clamp(step13_started, 1, PHASES);
  int32_t index = std::max(0, int32_t(step13_values[0]));
  // Counts units from phases 1 to 3; the groups of phase 4 and the workers do not add to it.
  int32_t defenders = int32_t(step13_values[1]);
  auto keep = [&] {
    step13_started = phase;
    step13_values = {float(index), float(defenders)};
  };
  auto spent = [&] { return w->ai_time_ms() - start > budget; };
  auto walk = [&](const KVO_Id_Array& list, bool count) {
    // The index is a position, not an id. If the list changes between turns, a unit may be passed
    // over or seen twice, and the size test covers a list that has shrunk.
    const std::vector<int32_t> ids(list.ids);
    for (; index < int32_t(ids.size()); ++index) {
      // Tested before the unit is handled, so the saved index points at the first one still to do.
      if (spent()) return false;
      const int32_t id = ids[size_t(index)];
      KVO_Static_Object* u = w->get_object(id);
      if (!u || u->state >= KVO_Static_Object::STATE_DYING || !u->get_unit_ai()) continue;
      // Grouped units are left to phase 4, which moves the group as a whole.
      if (count && get_unit_group(id)) continue;
      if (defend_town_unit(id) && count) ++defenders;
    }
    return true;
  };
  // The index is reset only on stepping to the next phase, so a resumed phase starts at its saved
  // index.
  for (; phase <= PHASES; ++phase, index = 0) {
    bool done = true;
    switch (phase) {
      case 1: done = walk(soldiers, true); break;
      case 2: done = walk(air_class48_units, true); break;
      case 3: done = walk(air_class43_units, true); break;
      case 4: {
        KVO_Static_Object* town = town_centre();
        // Distances below are measured from the town centre, so without one the whole pass ends
        // here and the workers' phase is not reached.
        if (!town) {
          step13_values = {0.0f, 0.0f};
          return 1;
        }
        std::vector<Group*> groups;
        // The pointers are gathered anew on each call; only the index is carried over, so no group
        // pointer outlives the turn.
        for (Group* g = group_list.next; g != &group_list; g = g->next) groups.push_back(g);
        for (; index < int32_t(groups.size()); ++index) {
          if (spent()) {
            done = false;
            break;
          }
          Group* g = groups[size_t(index)];
          if ((g->type != Group::LAND_ATTACK && g->type != Group::AIR_ATTACK) ||
              !(g->action == Group::NO_ACTION || g->action == Group::IDLE || g->action == Group::ATTACK ||
                g->action == Group::RANDOM_MOVE))
            continue;
          // The group's centre is stored as x, z, y, hence element 2 against the town's y.
          const float dx = g->centre[0] - town->x, dy = g->centre[2] - town->y;
          // Groups get a fifth more room than the town radius: with strategic number 74 at 50,
          // those up to 60 away are considered.
          if (std::sqrt(dx * dx + dy * dy) > 1.2f * float(get_strategic_number(74))) continue;
          int32_t p = -1;
          KVO_Static_Object* current = g->action == Group::ATTACK ? w->get_object(g->target_id) : nullptr;
          if (current) {
            if (!current->master || !is_town_building_class(current->master->unit_class)) continue;
            p = town_target_priority(current->master->id);
          }
          KVO_Static_Object* first = w->get_object(g->get_unit(0));
          if (!first) continue;
          KVO_Static_Object* t = w->get_object(main_ai->information_ai.choose_town_target(first->id));
          if (!t || !t->master || t == current) continue;
          const int32_t q = town_target_priority(t->master->id);
          // A group moves only for a target worth more than 250, so master 104 (500) qualifies and
          // master 70 (250) does not. Unlike a single unit, a group does switch to a different
          // target of equal priority.
          if (q < p || q <= 250) continue;
          if (!first->canPath(KVO_Object_Vector{t->x, t->z, t->y}, first->get_max_range(), t->id, nullptr, -1, -1, 1))
            continue;
          // The target fields are filled in before task_group, which is handed the group and no
          // target of its own.
          g->target_id = t->id, g->target_master_id = t->master->id;
          g->target_position = {t->x, t->y, t->z, 0.0f};
          g->action = Group::ATTACK;
          g->task_group(*this, *main_ai, Group::ATTACK, 0);
        }
        break;
      }
      default:
        // Workers stand up for the town only when nothing else did.
        if (defenders == 0) done = walk(civilians, false);
        break;
    }
    if (!done) {
      keep();
      return 0;
    }
  }
  step13_values = {0.0f, 0.0f};
  return 1;
}

// ---- idle defenders, garrisons, trade ------------------------------------------------------------

void VORSK_Tactical_AI::gather_defense_units() {
  KVO_Game_World* w = world();
  if (!w) return;
  // An idle_gather_word of 0 means no gathering has been stamped yet, so the first one need not
  // wait. The 64-bit subtraction can't overflow.
  if (idle_gather_word != 0 && int64_t(w->time) - int64_t(idle_gather_word) < 60000) return;
  if (town_under_attack) return;
  const float gx = gather_point[0], gy = gather_point[2];
  // Treats a point at the origin as not set. This and the attack test come before the time stamp,
  // so giving up here does not use up the interval.
  if (gx < 1e-7f && gy < 1e-7f) return;
  idle_gather_word = int32_t(w->time);
  const bool centre = get_strategic_number(239) > 0;
  // Serves both as the distance from which a unit is called in and as the range of its move, so
  // units that have arrived are not ordered again.
  const float r = centre ? 1.0f : 7.0f;
  auto far_enough = [&](KVO_Static_Object* u, float range) {
    const float dx = u->x - gx, dy = u->y - gy;
    return std::sqrt(dx * dx + dy * dy) >= range;
  };
  for (int32_t id : soldiers.ids) {
    KVO_Static_Object* u = w->get_object(id);
    if (!u || get_unit_group(id) || !is_unit_idle(id) || !far_enough(u, r)) continue;
    // Soldiers are called only when they stand in the same zone as the gather point; air units and
    // boats are not held to this.
    if (u->get_current_zone() != u->get_zone(std::trunc(gx), std::trunc(gy))) continue;
    // Priority 1 keeps gathering far below the 50 used for attacks in defence of the town.
    order_move(id, gx, gy, r, 1);
  }
  for (int32_t id : air_units.ids) {
    KVO_Static_Object* u = w->get_object(id);
    if (!u || class_of(u) == 59 || get_unit_group(id) || !is_unit_idle(id) || !far_enough(u, r)) continue;
    order_move(id, gx, gy, r, 1);
  }
  if (centre)
    for (int32_t id : war_boats.ids) {
      KVO_Static_Object* u = w->get_object(id);
      // Boats keep a wider distance of 4 and are gathered only when strategic number 239 is
      // positive.
      if (!u || get_unit_group(id) || !is_unit_idle(id) || !far_enough(u, 4.0f)) continue;
      order_move(id, gx, gy, 4.0f, 1);
    }
}

void VORSK_Tactical_AI::choose_trade_resources() {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  if (!w || !me || !w->command) return;
  auto* c = dynamic_cast<VORSK_Command*>(w->command);
  const float least = float(get_strategic_number(216));
  for (int32_t id : class12_boats.ids) {
    KVO_Static_Object* u = w->get_object(id);
    if (!u || !c) continue;
    const int32_t k = u->resource_type;
    // The carrier is left alone while the player has enough of its present resource or when that
    // resource lies outside 0 to 3.
    if (k < 0 || k > 3 || me->attribute(int16_t(k)) >= least) continue;
    // Tries 2, then 1, then 0; 3 is never chosen. With a least amount of 200, a carrier on 0 with
    // 150 in stock, 100 of resource 2 and 300 of resource 1, it switches to 1. If nothing reaches
    // the amount, it stays as it is.
    for (int32_t j : {2, 1, 0})
      if (j != k && me->attribute(int16_t(j)) >= least) {
        c->send_set_object_value(&u, 1, j);
        break;
      }
  }
}

void VORSK_Tactical_AI::release_garrisons() {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  if (!w || !me || !main_ai) return;
  auto* c = dynamic_cast<VORSK_Command*>(w->command);
  if (!c) return;
  VORSK_Information_AI& info = main_ai->information_ai;
  for (int32_t id : std::vector<int32_t>(info.own_buildings.ids)) {
    KVO_Static_Object* b = w->get_object(id);
    if (!b || !b->master || b->state != KVO_Static_Object::STATE_ALIVE || b->get_contained_count() <= 0 ||
        !b->contents)
      continue;
    float reach = b->get_max_range();
    // A building with a range below 1 is judged by its line of sight instead, so one that can't
    // shoot still watches its surroundings.
    if (reach < 1) reach = b->master->line_of_sight;
    // An enemy in reach keeps the garrison in.
    auto threatened = [&](const KVO_Id_Array& list) {
      for (int32_t e : list.ids) {
        KVO_Static_Object* o = w->get_object(e);
        if (!o || !o->master || o->state > KVO_Static_Object::STATE_ALIVE) continue;
        const int32_t seen = o->get_visibility_for(me);
        if (seen == 0 || (seen == 128 && o->master->draw_kind == 0)) continue;
        if (o->distance_to_object(b) <= reach) return true;
      }
      return false;
    };
    // Looks at enemies in the two town lists only; a single visible one within reach is enough to
    // keep everyone inside.
    if (threatened(info.town_others) || threatened(info.town_civilians)) continue;
    // Copied first, because letting units out may change the contents being walked.
    const std::vector<KVO_Static_Object*> held(b->contents->items.begin(), b->contents->items.begin() + b->contents->count);
    for (KVO_Static_Object* inside : held) {
      // Units of classes 1 and 46 stay inside. That is why each of the others is let out by its
      // own id.
      if (!inside || !inside->master || class_of(inside) == 1 || class_of(inside) == 46)
        continue;
      c->send_ungarrison(&b, 1, -1.0f, -1.0f, 3, inside->id);
    }
  }
}
