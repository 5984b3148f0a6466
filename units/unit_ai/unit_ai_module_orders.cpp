// The unit AI's orders and tasks: `order` and `process_order`, the task operations that each
// issue one command of the unit and record the activity and target, `end_order`, and the
// movement the reactions use (fleeing, keeping a distance, a stored route, a spot to explore).
#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/movement/kvo_path.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Yields -1 for a null object or one without a master, so a get_object result can be passed
// straight in and matches no class number.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
bool is_computer(const KVO_Static_Object* o) { return o && o->owner && o->owner->is_computer_player(); }
bool is_gaia(const KVO_Static_Object* o) { return o && o->owner && o->owner->player_number == 0; }

// Both sizes come out as 0 when the unit has no world or map. The clamps below therefore use max(w
// - 1, 0), since an upper bound of -1 would lie under the lower bound, which std::clamp does not
// allow.
void map_size(KVO_Static_Object* o, int32_t& w, int32_t& h) {
  KVO_Game_World* world = o ? o->world() : nullptr;
  w = world && world->map ? world->map->width : 0;
  h = world && world->map ? world->map->height : 0;
}

}  // namespace

// ---- orders --------------------------------------------------------------------------------------

int UnitAIModule::order(int32_t issuer, int32_t order_code, int32_t target, int32_t target_player, float x,
                        float y, float z, float range, int immediate, int put_first, int32_t priority) {
  // A refusal here returns 0 and leaves the queue untouched. Otherwise the result is 1, which says
  // that the order was taken and not that its task succeeded: the result of process_order is
  // dropped below.
  if (!owner || owner->state > 2) return 0;
  const Unit_Order_Record r{issuer, order_code, priority, target, target_player, x, y, z, range};
  if (!immediate) return queue_order(r, put_first == 1);
  // An immediate order with put_first saves the running order as a record, then goes in ahead of
  // it. A unit on 600 that receives 710 this way holds 710, then 600, then the older entries, so
  // the attack comes up again after the move.
  if (put_first == 1)
    queue_order({owner->id, current_order, current_priority, target_id, -1, target_x, target_y, target_z, order_range},
                true);
  queue_order(r, true);
  // A change of target must find the running task intact: retarget compares the new id with
  // target_id and looks at current_activity, and end_order would halt the unit in between.
  if (order_code != 729) {
    const uint8_t s = owner->get_action_state();
    // Order 717 lets the present work run on when a gather or 110 action is in state 244 or 247,
    // or a 101 action is in state 244. Any other order clears the target and stops the unit first.
    const bool waits_for_transport = order_code == 717 &&
                                     (((owner->has_action_of_type(ACTION_GATHER) || owner->has_action_of_type(110)) &&
                                       (s == 244 || s == 247)) ||
                                      (owner->has_action_of_type(101) && s == 244));
    if (!waits_for_transport) {
      clear_target();
      end_order(1);
    }
  }
  flush_notices();
  process_order(orders[0], 0);
  return 1;
}

// Runs one record as a forced task. On success the order and priority become current; on failure
// they stay as they were. The record at index leaves the queue either way, so a refused order
// cannot block those behind it, while an index outside the queue removes nothing.
int UnitAIModule::process_order(const Unit_Order_Record& given, int32_t index) {
  // A copy: the record may sit in the queue, which a task can grow.
  const Unit_Order_Record r = given;
  int ok = 0;
  switch (r.order) {
    case 600: ok = attack(r.target_id, 1); break;
    // A target of -1 means guarding the point, any other id guarding that object. For master 931
    // ok stays 0, so the order is dropped without effect.
    case 701:
      if (owner->master && owner->master->id == 931) break;
      ok = r.target_id == -1 ? guard_position(r.x, r.y, r.range, 1) : guard_object(r.target_id, r.range, 1);
      break;
    case 702: ok = build(r.target_id, 1); break;
    case 703: ok = heal(r.target_id, 1); break;
    case 704: ok = convert(r.target_id, 1); break;
    case 705: ok = explore(tile_of(r.x), tile_of(r.y), 1); break;
    case 706:
      clear_target();
      end_order(1);
      ok = 1;
      break;
    case 707: ok = flee(1, -1); break;
    case 709: ok = gather(r.target_id, 1); break;
    case 710: case 724: ok = move_to(r.x, r.y, r.z, r.range, 1, 0); break;
    case 712: ok = follow(r.target_id, r.range, 1); break;
    case 713: ok = hunt(r.target_id, 1); break;
    case 714: ok = unload_at(r.x, r.y, r.z, 1); break;
    case 717: ok = enter(r.target_id, 1); break;
    case 718: ok = repair(r.target_id, 1); break;
    case 721: ok = unload(1, r.x, r.y); break;
    case 722: ok = attack_with_position(r.target_id, tile_of(r.x), tile_of(r.y), 1); break;
    case 723: ok = explore_area(tile_of(r.x), tile_of(r.y), 1); break;
    case 728:
      current_activity = 628;
      ok = 1;
      break;
    case 729: ok = retarget(r.target_id); break;
    // explore records its own activity first; that one moves to previous_activity and 630 takes
    // its place. The order stays 730, which find_open_tile reads to search around the target point
    // instead of around the unit.
    case 730:
      ok = explore(tile_of(r.x), tile_of(r.y), 1);
      if (ok) {
        previous_activity = current_activity;
        current_activity = 630;
      }
      break;
    default: break;
  }
  if (ok) {
    // A retarget is recorded as a plain attack, so that end_order and the wall test in
    // find_best_target recognise it.
    const int32_t code = r.order == 729 ? 600 : r.order;
    // Entering with one of these actions under way leaves current_order and a waypoint route
    // alone, so the earlier work is still on record. The priority is nevertheless replaced below.
    const bool keeps = r.order == 717 && (owner->has_action_of_type(ACTION_GATHER) || owner->has_action_of_type(110) ||
                                          owner->has_action_of_type(101));
    if (current_order == ORDER_WAYPOINTS && code != ORDER_WAYPOINTS && !keeps) leave_route();
    if (r.order == 706) {
      current_order = current_priority = -1;
    } else if (r.order == 600 && class_of(owner) == 50) {
      // For class 50 the attack command has been issued, but neither the order nor the target that
      // attack recorded is kept.
      current_order = -1;
      target_id = -1;
    } else if (!keeps) {
      current_order = code;
    }
    if (r.order != 706) current_priority = r.priority;
  }
  if (index >= 0 && index < order_count) remove_order(index);
  return ok;
}

// Ends the current order and stops the unit. With keep_if_foreign set, an activity that is not the
// order's own is only halted and the order survives: under guard order 701, activity 601 ends the
// order, while an attack made on the side does not. Waypoint orders are ended in both cases.
void UnitAIModule::end_order(int keep_if_foreign) {
  previous_activity = current_activity;
  // An activity belongs to its order as order - 100; the attack is 600 for both.
  const bool belongs = order_of(current_activity) == current_order ||
                       (current_order == ORDER_ATTACK && current_activity == ACTIVITY_ATTACK);
  if (keep_if_foreign && !belongs && current_order != ORDER_WAYPOINTS) {
    if (owner) owner->stop();
    return;
  }
  if (current_order == ORDER_WAYPOINTS) leave_route();
  previous_order = current_order;
  current_order = current_priority = -1;
  if (!owner) return;
  // The place where an order ends becomes the unit's home, from which flee measures how far a
  // defending unit may run. Class 50 keeps its old home.
  if (class_of(owner) != 50) {
    home_x = owner->x;
    home_y = owner->y;
  }
  owner->stop();
}

// ---- task operations -----------------------------------------------------------------------------

namespace {
// What a task records when its command is taken.
struct Task_Start {
  UnitAIModule& ai;
  // If the object no longer exists, its id is still recorded, with position 0, 0, 0 and the
  // earlier target_class left in place.
  void object(int32_t activity, int32_t id) {
    ai.set_current_action(activity);
    if (KVO_Static_Object* o = ai.get_object(id)) ai.set_target(id, class_of(o), o->x, o->y, o->z);
    else ai.set_target(id, ai.target_class, 0, 0, 0);
  }
  // A point has no object, hence id -1. The old target_class is carried over, and find_best_target
  // still consults it when it decides whether classes 6 and 8 may be attacked.
  void point(int32_t activity, float x, float y, float z) {
    ai.set_current_action(activity);
    ai.set_target(-1, ai.target_class, x, y, z);
  }
};
}  // namespace

// Unforced, an attack starts only from idle (activity -1). As in most tasks here, the record is
// written after the command is accepted, so a refusal leaves the former activity and target
// standing.
int UnitAIModule::attack(int32_t target, int force) {
  KVO_Static_Object* o = get_object(target);
  if (!o || !can_target(o) || (!force && current_activity != -1)) return 0;
  engaged_from_idle = 0;
  if (!owner->command_attack(target, force)) return 0;
  Task_Start{*this}.object(ACTIVITY_ATTACK, target);
  return 1;
}

// Refusing the same target keeps a repeated order from restarting the attack that is already
// running.
int UnitAIModule::retarget(int32_t target) {
  KVO_Static_Object* o = get_object(target);
  if (target == target_id || !o || !can_target(o)) return 0;
  // A busy unit gives up its task only for a target it can path to within its maximum range; an
  // idle one skips this test.
  if (current_activity != -1 && owner->canPath(target, owner->get_max_range(), nullptr, -1, -1, 0) != 1) return 0;
  if (!owner->command_attack(target, 1)) return 0;
  Task_Start{*this}.object(ACTIVITY_ATTACK, target);
  return 1;
}

// Unlike the other tasks, this one ends the present order before it issues the command, so a
// refused hunt has already stopped the unit.
int UnitAIModule::hunt(int32_t target, int force) {
  if (!force && current_activity == 613) return 0;
  end_order(1);
  if (!owner->command_hunt(target, force)) return 0;
  Task_Start{*this}.object(613, target);
  return 1;
}

// Unforced, this refuses only when the unit is gathering already; any other activity is replaced.
// Convert, heal, repair, build and trade follow the same rule, whereas the tasks further down
// demand an idle unit. The owner must be set, as order ensures.
int UnitAIModule::gather(int32_t target, int force) {
  if (!force && current_activity == ACTIVITY_GATHER) return 0;
  if (!owner->command_gather(target, force)) return 0;
  Task_Start{*this}.object(ACTIVITY_GATHER, target);
  return 1;
}

int UnitAIModule::convert(int32_t target, int force) {
  if (!force && current_activity == 604) return 0;
  if (!owner->command_convert(target, force)) return 0;
  Task_Start{*this}.object(604, target);
  return 1;
}

int UnitAIModule::heal(int32_t target, int force) {
  if (!force && current_activity == 603) return 0;
  if (!owner->command_heal(get_object(target), force)) return 0;
  Task_Start{*this}.object(603, target);
  return 1;
}

int UnitAIModule::repair(int32_t target, int force) {
  if (!force && current_activity == 618) return 0;
  if (!owner->command_repair(target, force)) return 0;
  Task_Start{*this}.object(618, target);
  return 1;
}

int UnitAIModule::build(int32_t target, int force) {
  if (!force && current_activity == 602) return 0;
  if (!owner->command_build(target, force)) return 0;
  Task_Start{*this}.object(602, target);
  return 1;
}

int UnitAIModule::trade(int32_t target, int force) {
  if (!force && current_activity == 615) return 0;
  if (!owner->command_trade(target, force)) return 0;
  Task_Start{*this}.object(615, target);
  return 1;
}

int UnitAIModule::explore(int32_t x, int32_t y, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_explore(float(x), float(y), force)) return 0;
  Task_Start{*this}.point(ACTIVITY_EXPLORE, float(x), float(y), 1.0f);
  return 1;
}

// Issues the same command as explore, and only the recorded activity differs: 623 pairs with order
// 723, so that end_order can match the two.
int UnitAIModule::explore_area(int32_t x, int32_t y, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_explore(float(x), float(y), force)) return 0;
  Task_Start{*this}.point(623, float(x), float(y), 1.0f);
  return 1;
}

// The position is recorded as -1 on each axis instead of the object's own. find_open_tile takes
// negative coordinates to mean that there is no target point.
int UnitAIModule::enter(int32_t target, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_enter(target, force)) return 0;
  set_current_action(ACTIVITY_ENTER);
  KVO_Static_Object* o = get_object(target);
  set_target(target, o ? class_of(o) : target_class, -1.0f, -1.0f, -1.0f);
  return 1;
}

// The given point goes to the command alone. As target the unit records itself at its present
// position.
int UnitAIModule::unload(int force, float x, float y) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_unload(x, y, owner->z)) return 0;
  set_current_action(621);
  set_target(owner->id, class_of(owner), owner->x, owner->y, owner->z);
  return 1;
}

int UnitAIModule::unload_at(float x, float y, float z, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_unload_at(x, y, z)) return 0;
  Task_Start{*this}.point(ACTIVITY_UNLOAD, x, y, z);
  return 1;
}

int UnitAIModule::move_to(float x, float y, float z, float range, int force, int flag) {
  if (!owner || (!force && current_activity != -1)) return 0;
  if (!owner->command_move(x, y, z, range, force, flag)) return 0;
  Task_Start{*this}.point(ACTIVITY_MOVE, x, y, z);
  return 1;
}

int UnitAIModule::move_to_object(int32_t target, float range, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_move_to_object(target, range, force)) return 0;
  Task_Start{*this}.object(ACTIVITY_MOVE, target);
  return 1;
}

int UnitAIModule::approach_object(int32_t target, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_approach_object(target, force)) return 0;
  Task_Start{*this}.object(ACTIVITY_MOVE, target);
  return 1;
}

// The recorded position is the ordered tile and not the place where the object stands, which is
// why the common recording helper is not used.
int UnitAIModule::attack_with_position(int32_t target, int32_t x, int32_t y, int force) {
  if (!force && current_activity != -1) return 0;
  if (!owner->command_attack(target, force)) return 0;
  set_current_action(622);
  KVO_Static_Object* o = get_object(target);
  set_target(target, o ? class_of(o) : target_class, float(x), float(y), 1.0f);
  return 1;
}

// Always reports success once it has a target, even if the walk is refused, because following
// holds while the unit stands within range.
int UnitAIModule::follow(int32_t target, float range, int force) {
  KVO_Static_Object* o = get_object(target);
  if (!o || (!force && current_activity != -1)) return 0;
  Task_Start{*this}.object(612, target);
  order_range = range;
  // The walk has to be forced: the activity is already 612 by now, and an unforced move_to_object
  // accepts only an idle unit.
  if (owner->distance_to_object(o) > range) move_to_object(target, range, 1);
  // The walk's own activity gives way to following again.
  current_activity = 612;
  return 1;
}

// No command is issued; guarding is just a record. Through guarded_id, scan_for_enemies then looks
// from the guarded object's position with that object's sight.
int UnitAIModule::guard_object(int32_t object, float range, int force) {
  if (!get_object(object) || (!force && current_activity != -1)) return 0;
  Task_Start{*this}.object(601, object);
  guarded_id = object;
  order_range = range;
  return 1;
}

// Resetting guarded_id makes the sight scan start from the position its caller passes in again.
int UnitAIModule::guard_position(float x, float y, float range, int force) {
  if (!force && current_activity != -1) return 0;
  Task_Start{*this}.point(601, x, y, owner->z);
  guarded_id = -1;
  order_range = range;
  return 1;
}

// ---- movement for the reactions ------------------------------------------------------------------

int UnitAIModule::move_to_open_tile(float x, float y, float z, int force) {
  if (!owner || (!force && current_activity != -1)) return 0;
  int32_t w = 0, h = 0;
  map_size(owner, w, h);
  auto clamp = [&] {
    x = std::clamp(x, 0.0f, float(std::max(w - 1, 0)));
    y = std::clamp(y, 0.0f, float(std::max(h - 1, 0)));
  };
  clamp();
  // Up to five placement tests are made, and each failure shifts the point and returns it to the
  // map. The move then goes to wherever the loop ended.
  for (int i = 0; i < 5; ++i) {
    if (owner->can_be_placed_at(x, y) == 1) break;
    // The first draw gives 0 to 3 tiles, the second the sign. From x = 10, a draw leaving 3
    // followed by an even one leads to 7, by an odd one to 13.
    const int32_t dx = skarn_rand() % 4;
    x += (skarn_rand() % 2 == 0) ? -float(dx) : float(dx);
    const int32_t dy = skarn_rand() % 4;
    y += (skarn_rand() % 2 == 0) ? -float(dy) : float(dy);
    clamp();
  }
  if (!owner->command_move(x, y, z, 0, force, 0)) return 0;
  Task_Start{*this}.point(ACTIVITY_MOVE, x, y, z);
  return 1;
}

int UnitAIModule::move_near(float x, float y, float z, int any_side, int force) {
  if (!owner || (!force && current_activity != -1)) return 0;
  int32_t w = 0, h = 0;
  map_size(owner, w, h);
  x = std::clamp(x, 0.0f, float(std::max(w - 1, 0)));
  y = std::clamp(y, 0.0f, float(std::max(h - 1, 0)));
  // The vector takes the height second and the map's y third, the reverse of the x, y, z order of
  // command_move.
  auto reachable = [&](int32_t tx, int32_t ty) {
    return owner->canPath(KVO_Object_Vector{float(tx), owner->z, float(ty)}, 0, -1, nullptr, -1, -1, 0) == 1;
  };
  int32_t tx = int32_t(x), ty = int32_t(y);
  if (!reachable(tx, ty)) {
    // Each step is relative to the last and the sum circles the wanted tile at a distance of two:
    // (-2,-2), (0,-2), (2,-2), (2,0), (2,2), (0,2), (-2,2), (-2,0). Reordering the entries changes
    // the places visited. At the map edge the clamp shifts the places that follow as well.
    static constexpr int32_t moves[8][2] = {{-2, -2}, {2, 0}, {2, 0}, {0, 2}, {0, 2}, {-2, 0}, {-2, 0}, {0, -2}};
    const float wanted = owner->distance_to_point(x, y);
    bool found = false;
    for (int32_t m = 0; m < 8 && !found; ++m) {
      tx = std::clamp(tx + moves[m][0], 0, std::max(w - 1, 0));
      ty = std::clamp(ty + moves[m][1], 0, std::max(h - 1, 0));
      // Without any_side, a spot nearer to the unit than the wanted point is passed over.
      // keep_distance relies on this to get a step of at least the length it asked for.
      if (!any_side && owner->distance_to_point(float(tx) + 0.5f, float(ty) + 0.5f) < wanted) {
        ++m;   // passing one over leaves out the next move
        continue;
      }
      found = reachable(tx, ty);
    }
    if (!found) return 0;
  }
  // The command aims at the centre of the tile found, while the record below keeps the point that
  // was asked for, limited to the map.
  if (!owner->command_move(float(tx) + 0.5f, float(ty) + 0.5f, z, 0, force, 0)) return 0;
  Task_Start{*this}.point(ACTIVITY_MOVE, x, y, z);
  return 1;
}

int UnitAIModule::flee(int force, int32_t attacker) {
  if (!owner) return 0;
  // These two stances refuse even a forced flight, except for units of player 0.
  if ((stance == STANCE_STAND_GROUND || stance == STANCE_NO_ATTACK) && !is_gaia(owner)) return 0;
  if (!force && current_activity != -1) return 0;
  float dx = 0, dy = 0;
  int32_t raider = -1;
  bool any = false;
  // Adds up the offsets to all listed attackers that still exist. Attackers at (3,0) and (0,4)
  // from the unit give (3,4), length 5 and direction (0.6,0.8); with a maximum speed of 1 the unit
  // runs 2 tiles the other way, by (-1.2,-1.6).
  for (int32_t id : attackers) {
    KVO_Static_Object* a = get_object(id);
    if (!a) continue;
    any = true;
    dx += a->x - owner->x;
    dy += a->y - owner->y;
    if (raider == -1 && class_of(a) == 15) raider = id;
  }
  // The attacker passed in counts only when no listed one could be found.
  if (!any && attacker != -1 && attacker != owner->id) {
    if (KVO_Static_Object* a = get_object(attacker)) {
      dx = a->x - owner->x;
      dy = a->y - owner->y;
      if (class_of(a) == 15) raider = attacker;
    }
  }
  const int32_t uc = class_of(owner);
  const bool holds_ground = uc == 6 || uc == 8 || uc == 9 || uc == 10 || uc == 12 || uc == 14 || uc == 15 ||
                            uc == 17 || uc == 18 || uc == 36;
  // A computer player's unit hit by a class 15 attacker also sends idle companions away. They are
  // called with the raider's id, so attacker is not -1 for them and the alarm does not spread
  // further.
  if (is_computer(owner) && owner->get_max_speed() >= 1e-7f && !holds_ground && raider != -1 && attacker == -1) {
    scan_for_enemies(owner->x, owner->y, 1);
    // This is a copy because the lists are shared by all units, and a scan by another unit during
    // the loop would refill them.
    const Unit_Sight_Lists sl = unit_sight_lists();
    for (int32_t i = 0; i < sl.counts[1]; ++i) {
      KVO_Static_Object* o = get_object(sl.lists[1][size_t(i)].id);
      if (!o || o == owner || o->state > 2 || !o->get_unit_ai() || o->get_max_speed() < 1e-7f) continue;
      const int32_t c = class_of(o);
      if (c == 6 || c == 8 || c == 9 || c == 10 || c == 18 || c == 36) continue;
      if (o->get_unit_ai()->current_activity != -1 || o->has_actions()) continue;
      o->get_unit_ai()->flee(1, raider);
    }
  }
  const float distance = 2.0f * owner->get_max_speed();   // the master's unit-AI flag is never set
  float len = std::sqrt(dx * dx + dy * dy);
  // With no attacker known, or offsets that cancel out, the direction is random: a draw of 0 gives
  // -1 and 32767 gives 1. If that is close to zero too, the fallback avoids dividing by it.
  if (len < 1e-7f) {
    dx = float(skarn_rand()) * 2.0f / 32767.0f - 1.0f;
    dy = float(skarn_rand()) * 2.0f / 32767.0f - 1.0f;
    len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-7f) {
      dx = 1;
      len = 1;
    }
  }
  const float ux = dx / len, uy = dy / len;
  float fx = owner->x - distance * ux, fy = owner->y - distance * uy;
  // A defending unit outside a formation stays within 5 tiles of home. With home at (50,50) and
  // the attackers towards positive x, a flight point too far off becomes (45,50).
  if (!is_gaia(owner) && stance == STANCE_DEFEND && !owner->is_in_formation()) {
    const float hx = fx - home_x, hy = fy - home_y;
    if (std::sqrt(hx * hx + hy * hy) > 5.0f) {
      fx = home_x - 5.0f * ux;
      fy = home_y - 5.0f * uy;
    }
  }
  return move_to_open_tile(fx, fy, owner->z, 1);
}

// Steps back from a target that has come too close. Unforced, it acts below nine tenths of the
// distance: for 5 tiles, once the target is nearer than 4.5.
int UnitAIModule::keep_distance(int32_t target, float distance, int force) {
  KVO_Static_Object* t = get_object(target);
  if (!owner || owner->get_max_speed() <= 0 || !t || t == owner) return 0;
  const float d = owner->distance_to_object(t);
  if (!force && !(d < 0.9f * distance)) return 0;
  // The attack is queued at the front before the step, since move_near overwrites the target with
  // a bare point. Once the step is done the attack can be taken up again from the queue.
  order(owner->id, ORDER_ATTACK, target_id, -1, target_x, target_y, target_z, order_range, 0, 1, current_priority);
  // The step makes up the missing distance but is at least 1.5 tiles: wanting 5 at a distance of 2
  // gives 3, at 4.5 it gives 1.5.
  const float l = std::max(distance - d, 1.5f);
  float dx = t->x - owner->x, dy = t->y - owner->y;
  for (int32_t id : attackers) {
    if (id == target_id) continue;
    if (KVO_Static_Object* a = get_object(id)) {
      dx += a->x - owner->x;
      dy += a->y - owner->y;
    }
  }
  const float len = std::sqrt(dx * dx + dy * dy);
  const float ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
  if (move_near(owner->x - l * ux, owner->y - l * uy, owner->z, 0, 1)) return 1;
  // No step was possible, so the attack queued above is taken back from the front.
  remove_order(0);
  return 0;
}

// Replaces the unit's waypoints with the stored route and sends it to the last one. Order and
// activity are set directly, without process_order, so current_priority keeps its value.
int UnitAIModule::follow_waypoint_path() {
  if (!waypoint_path || waypoint_path->get_count() == 0 || !owner) return 0;
  owner->clear_waypoints();
  for (int32_t i = 0; i < waypoint_path->get_count(); ++i) {
    const KVO_Waypoint p = waypoint_path->get_waypoint(i);
    // add_waypoint takes the height before y, unlike command_move below.
    owner->add_waypoint(p.x, p.z, p.y);
  }
  const KVO_Waypoint last = waypoint_path->get_waypoint(waypoint_path->get_count() - 1);
  owner->command_move(last.x, last.y, last.z, 0, 1, 0);
  current_order = ORDER_WAYPOINTS;
  current_activity = 611;
  march_countdown = 2000;
  return 1;
}

int UnitAIModule::find_open_tile(float& out_x, float& out_y, int avoid_visited) {
  out_x = out_y = 0;
  if (!owner) return 0;
  // Negative coordinates mean that no point is set.
  const bool has_point = target_x >= 0 && target_y >= 0;
  if (current_order == ORDER_EXPLORE && has_point) return 0;
  int32_t w = 0, h = 0;
  map_size(owner, w, h);
  const int32_t ux = int32_t(owner->x), uy = int32_t(owner->y);
  // The search covers a square around the unit, three tiles wider than its sight on each side. For
  // order 730 it covers 7 tiles to each side of the target point, at most 15 by 15.
  int32_t cx = ux, cy = uy, half = int32_t(sight_radius) + 3;
  if (current_order == 730) {
    cx = tile_of(target_x);
    cy = tile_of(target_y);
    half = 7;
  }
  const int32_t x0 = std::max(cx - half, 0), x1 = std::min(cx + half, w - 1);
  const int32_t y0 = std::max(cy - half, 0), y1 = std::min(cy + half, h - 1);
  const int32_t jitter = skarn_rand() % 3;
  const int32_t my_zone = owner->get_zone(owner->x, owner->y);
  bool found = false;
  int32_t best_x = 0, best_y = 0;
  int64_t best_cost = 0;
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      if (tile_visibility(x, y) != 0) continue;   // seen or explored
      if (owner->get_zone(float(x), float(y)) != my_zone) continue;
      if (owner->can_be_placed_at(float(x), float(y)) != 1) continue;
      // An entry of 0, 0 counts as an empty slot, so tile (0,0) is never held to be visited.
      if (avoid_visited) {
        bool visited = false;
        for (int32_t i = 0; i < 8; ++i)
          if (int32_t(visited_x[i]) == x && int32_t(visited_y[i]) == y && (visited_x[i] != 0 || visited_y[i] != 0))
            visited = true;
        if (visited) continue;
      }
      // Squared distance from the unit, plus that from the target point if there is one. For a
      // unit at (10,10), tile (13,14) costs 25; a target at (13,10) adds 16.
      int64_t cost = int64_t(x - ux) * (x - ux) + int64_t(y - uy) * (y - uy);
      if (has_point) {
        const int32_t px = tile_of(target_x), py = tile_of(target_y);
        cost += int64_t(x - px) * (x - px) + int64_t(y - py) * (y - py);
      }
      // The jitter of 0 to 2, drawn once per search, varies the choice: with 2, a tile costing 11
      // replaces a best of 10 and its cost becomes the new mark. With 0 only a cheaper tile wins.
      if (!found || cost < best_cost + jitter) {
        found = true;
        best_x = x;
        best_y = y;
        best_cost = cost;
      }
    }
  }
  if (!found) return 0;
  // Just the chosen tile gets the path test, and a failure ends the search without trying the
  // runner-up. Coming within one tile less than the sight radius is enough.
  if (owner->canPath(KVO_Object_Vector{float(best_x), owner->z, float(best_y)}, sight_radius - 1.0f, -1, nullptr, -1,
                     -1, 0) != 1)
    return 0;
  out_x = float(best_x);
  out_y = float(best_y);
  return 1;
}
