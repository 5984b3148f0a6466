// The tactical module's unit orders (each a unit-AI order or a command of the player), the
// idle test, the attack-delay trigger and the operations on its ring of groups.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

namespace {
constexpr int32_t AI_ORDER_ATTACK = 600, AI_ORDER_EXPLORE = 705, AI_ORDER_STOP = 706, AI_ORDER_MOVE = 710, AI_ORDER_MOVE_NEAR = 724;
}

// The result is 1 when the player accepts the order and 0 when it refuses or there is no player.
// Unlike order_attack and order_fish, this call and the move and explore orders below do not mark
// the unit as tasked.
int VORSK_Tactical_AI::order_stop(int32_t unit, int32_t priority) {
  KVO_Player* p = player();
  return p && p->send_unit_ai_orders(player_number, unit, AI_ORDER_STOP, -1, -1, -1.0f, -1.0f, -1.0f, -1.0f, 1, 0, priority);
}

int VORSK_Tactical_AI::order_move(int32_t unit, float x, float y, float range, int32_t priority) {
  KVO_Player* p = player();
  return p && p->send_unit_ai_orders(player_number, unit, AI_ORDER_MOVE, -1, -1, x, y, 1.0f, range, 1, 0, priority);
}

int VORSK_Tactical_AI::order_move_near(int32_t unit, int32_t target, float x, float y, float z, float range,
                                       int32_t priority) {
  KVO_Player* p = player();
  return p && p->send_unit_ai_orders(player_number, unit, AI_ORDER_MOVE_NEAR, target, -1, x, y, z, range, 1, 0, priority);
}

int VORSK_Tactical_AI::order_explore(int32_t unit) {
  KVO_Player* p = player();
  return p && p->send_unit_ai_orders(player_number, unit, AI_ORDER_EXPLORE, -1, -1, -1.0f, -1.0f, -1.0f, -1.0f, 1, 0, 100);
}

// Returns 0 only when the world, the player, the unit or its unit AI is missing. A result of 1
// does not prove that an order went out: a vanished target, order 731 or a kept action also gives
// 1, and repel_enemy_builders adds this result to its tally of workers sent.
int VORSK_Tactical_AI::order_attack(const Attack_Order& a) {
  KVO_Game_World* w = world();
  KVO_Player* p = player();
  KVO_Static_Object* unit = w && a.unit != -1 ? w->get_object(a.unit) : nullptr;
  if (!p || !unit || !unit->get_unit_ai()) return 0;
  for (int32_t i = 0; a.waypoints && i < a.waypoint_count; ++i) {
    // Waypoints are x, y pairs sent one at a time ahead of the order. Each coordinate loses its
    // fraction and is stored in a byte, so 12.7 becomes 12 and values have to lie within 0 to 255.
    const uint8_t point[3] = {uint8_t(int32_t(a.waypoints[2 * i])), uint8_t(int32_t(a.waypoints[2 * i + 1])), 1};
    p->send_waypoints_command(a.unit, point, 1);
  }
  // Without a target the attack is a plain move to the point, and the nearer the unit is, the
  // higher its priority.
  if (a.target == -1) {
    const float dx = unit->x - a.x, dy = unit->y - a.y;
    p->send_unit_ai_orders(player_number, a.unit, AI_ORDER_MOVE, -1, -1, a.x, a.y, 1.0f, 1.0f, 1, 0,
                           distance_priority(std::sqrt(dx * dx + dy * dy)));
  } else {
    KVO_Static_Object* target = w->get_object(a.target);
    // Returns before mark_tasked, so a unit whose target has vanished is not marked.
    if (!target) return 1;
    UnitAIModule* ai = unit->get_unit_ai();
    // keep_action protects a unit that already has a target; one without a target still gets the
    // new order. A unit left alone here or because of order 731 is marked as tasked all the same.
    const bool keep = a.keep_action && ai->get_target_id() != -1;
    if (ai->get_current_order() != 731 && !keep)
      p->send_unit_ai_orders(player_number, a.unit, AI_ORDER_ATTACK, target->id,
                             target->owner ? target->owner->player_number : -1, target->x, target->y, 1.0f,
                             unit->get_max_range(), 1, 0, a.priority);
  }
  mark_tasked(a.unit);
  return 1;
}

// Goes through the world's command object instead of the player's unit-AI orders. The result tells
// that the unit exists and was marked.
int VORSK_Tactical_AI::order_fish(int32_t unit, int32_t target, float x, float y) {
  KVO_Game_World* w = world();
  if (unit == -1 || !w || !w->get_object(unit)) return 0;
  if (w->command) w->command->send_order_units(player_number, &unit, 1, target, x, y, 0);
  mark_tasked(unit);
  return 1;
}

int32_t VORSK_Tactical_AI::distance_priority(float distance) const {
  // A unit already at the point gets the highest priority rather than a division by 0.
  if (distance <= 0) return 99;
  // With strategic number 34 at 100, a distance of 8 gives 12.5 and so priority 12, while a
  // distance of 1 gives 100 and is capped at 99. The cap is tested on the float, so a huge
  // quotient from a tiny distance is not converted to an integer.
  const float p = std::trunc(float(get_strategic_number(34)) / distance);
  return p >= 99.0f ? 99 : int32_t(p);
}

// A unit has to pass three tests in turn: its action state, its unit AI's activity and its
// formation. An unknown id counts as not idle.
bool VORSK_Tactical_AI::is_unit_idle(int32_t id) {
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
  if (!o) return false;
  const uint8_t state = o->get_action_state();
  if (state != 0 && state != 1 && state != 2 && state != 3 && state != 13 && state != 14) return false;
  if (UnitAIModule* ai = o->get_unit_ai()) {
    const int32_t activity = ai->get_current_action();
    // Any activity other than -1 means busy, with one exception: activity 615 without a target in
    // state 2.
    if (activity != -1 && !(activity == 615 && ai->get_target_id() == -1 && state == 2)) return false;
  }
  if (!o->is_formation_member()) return true;
  KVO_Formation* f = w->get_formation(o->formation_id);
  // A member is as idle as its formation, so it is not pulled out of a formation on the move. If
  // the formation can't be found, the unit's own state decides.
  return !f || f->is_idle_state();
}

int VORSK_Tactical_AI::initial_exploration_done() {
  const int32_t wanted = get_strategic_number(167);
  if (wanted <= 0) return 1;
  KVO_Player* p = player();
  const float share = p && p->visible_map ? p->visible_map->get_explored_fraction() : 0.0f;
  // The percentage is truncated: with 30 wanted, a share of 0.299 gives 29 and fails, while 0.305
  // gives 30 and passes. Without a player or a visible map the share is 0, so a positive goal is
  // not met.
  return int32_t(share * 100.0f) >= wanted ? 1 : 0;
}

void VORSK_Tactical_AI::note_attack_trigger(int32_t kind) {
  const int32_t type = get_strategic_number(134);
  // This is a latch: the first matching trigger sets it and nothing here clears it. Type 0 accepts
  // a trigger of any kind.
  if (attacks_enabled != 1 && (type == 0 || type == kind)) attacks_enabled = 1;
}

// ---- the ring of groups ------------------------------------------------------------------------

AI_Unit_Group* VORSK_Tactical_AI::create_group(int numbered) {
  auto* g = new AI_Unit_Group;
  // group_list is the ring's sentinel, not a group. Inserting just before it puts the new group
  // last, so walks from group_list.next meet the groups in order of creation.
  g->prev = group_list.prev;
  g->next = &group_list;
  group_list.prev->next = g;
  group_list.prev = g;
  // A group that is not numbered keeps its default id and stays out of group_count, though
  // group_total, which walks the ring, includes it.
  if (numbered == 1) {
    g->id = next_group_id++;
    ++group_count;
  }
  return g;
}

// Neither frees the group nor adjusts group_count; the callers do both. As the links are cleared,
// a loop has to read next beforehand.
void VORSK_Tactical_AI::unlink(AI_Unit_Group* g) {
  g->prev->next = g->next;
  g->next->prev = g->prev;
  g->next = g->prev = nullptr;
}

int VORSK_Tactical_AI::delete_group(int32_t id) {
  for (AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next)
    if (g->id == id) {
      unlink(g);
      delete g;
      --group_count;
      return 1;
    }
  return 0;
}

int VORSK_Tactical_AI::delete_groups_of_type(int32_t type) {
  for (AI_Unit_Group* g = group_list.next; g != &group_list;) {
    // Taken before the group can be deleted, since g->next is gone afterwards.
    AI_Unit_Group* following = g->next;
    if (type == -1 || g->type == type) {
      unlink(g);
      delete g;
      --group_count;
    }
    g = following;
  }
  if (type == -1) group_count = 0;
  return 1;
}

// Each argument of -1 matches anything, and the first match in ring order wins. The result is null
// when nothing fits.
AI_Unit_Group* VORSK_Tactical_AI::find_group(int32_t id, int32_t type, int32_t action, int32_t target) const {
  for (AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next)
    if ((id == -1 || g->id == id) && (type == -1 || g->type == type) && (action == -1 || g->action == action) &&
        (target == -1 || g->target_id == target))
      return g;
  return nullptr;
}

AI_Unit_Group* VORSK_Tactical_AI::get_unit_group(int32_t unit) const {
  for (AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next)
    if (g->has_unit(unit)) return g;
  return nullptr;
}

void VORSK_Tactical_AI::remove_unit_from_groups(int32_t unit) {
  AI_Unit_Group* g = get_unit_group(unit);
  if (!g) return;
  g->remove_unit(unit);
  // The last unit to leave takes the group with it, so a group pointer held across this call may
  // be dangling.
  if (g->unit_count == 0) {
    unlink(g);
    delete g;
    --group_count;
  }
}

bool VORSK_Tactical_AI::is_monk_group_target(int32_t object) const {
  // Once advance_return_relic has replaced the target with a building, the relic no longer matches
  // here.
  for (AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next)
    if (g->type == AI_Unit_Group::MONK && g->target_id == object) return true;
  return false;
}

int32_t VORSK_Tactical_AI::group_total() const {
  int32_t n = 0;
  for (const AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next) ++n;
  return n;
}
