// The computer player's unit groups: members and targets, the per-update refresh (dead
// members, centre, retreat, shared targets, stale targets), the split used while boarding,
// the gathered test, the tasking of a group action, and the saved record.
#include "ai/ai_unit_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "app/core/random.h"
#include "comm/kvo_command.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// Measures on the ground plane only: slots 0 and 1 of p are x and y, as in destination, and the
// height in slot 2 is left out.
float distance_to(const KVO_Static_Object* o, const std::array<float, 4>& p) {
  const float dx = o->x - p[0], dy = o->y - p[1];
  return std::sqrt(dx * dx + dy * dy);
}
// Gives -1 both for a missing object and for one without an owner, so callers need no null test of
// their own.
int32_t owner_number(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
}  // namespace

// Appends behind the last member, so the ids stay packed from slot 0. A full group of 40 refuses
// with 0 and keeps its last_add_time. The id is not looked up first; has_unit answers whether it
// is already a member.
int AI_Unit_Group::add_unit(int32_t unit, uint32_t world_time) {
  if (unit_count >= MAX_UNITS) return 0;
  unit_ids[size_t(unit_count++)] = unit;
  last_add_time = int32_t(world_time);
  return 1;
}

// Closes the gap and keeps the order: {7, 9, 4} without slot 1 becomes {7, 4, -1}. The member
// loops run from 0 to unit_count, and load rejects a record with an id behind the count, so no
// hole may stay. The next id now sits in slot i, so a loop that removes must not advance.
void AI_Unit_Group::remove_slot(int32_t i) {
  for (int32_t j = i; j + 1 < MAX_UNITS; ++j) unit_ids[size_t(j)] = unit_ids[size_t(j + 1)];
  // In a full group the shift leaves the last id in both slots 38 and 39; this clears the copy.
  unit_ids[MAX_UNITS - 1] = -1;
  --unit_count;
}

int AI_Unit_Group::remove_unit(int32_t unit) {
  for (int32_t i = 0; i < unit_count; ++i)
    if (unit_ids[size_t(i)] == unit) {
      // The slots have shifted and the count has dropped, so the loop must end here. One call
      // takes out one entry, the first match.
      remove_slot(i);
      return 1;
    }
  return 0;
}

int AI_Unit_Group::has_unit(int32_t unit) const {
  for (int32_t i = 0; i < unit_count; ++i)
    if (unit_ids[size_t(i)] == unit) return 1;
  return 0;
}

// Counts n down over the used slots: with {7, 9} and n = 1, the 7 lowers n to 0 and the 9 is
// returned. A negative n or one past the last member gives -1.
int32_t AI_Unit_Group::get_unit(int32_t n) const {
  for (int32_t id : unit_ids)
    if (id != -1 && n-- == 0) return id;
  return -1;
}

// Stops at 19 although there are 20 slots. The last slot thus stays -1, which load checks for.
int AI_Unit_Group::add_target(int32_t target) {
  if (target_count >= MAX_TARGETS) return 0;
  targets[size_t(target_count++)] = target;
  return 1;
}

int32_t AI_Unit_Group::get_target(int32_t n) const { return n >= 0 && n < TARGET_SLOTS ? targets[size_t(n)] : -1; }

const char* AI_Unit_Group::group_type_name(int32_t t) {
  static constexpr const char* NAMES[] = {"LandAttack",   "LandExplore", "BoatAttack",     "BoatExplore", "BoatTransport",
                                          "BoatFish",     "BoatTrade",   "ForwardBuilder", "AirAttack",   "AirExplore",
                                          "AirTransport", "Monk",        "LandTrade"};
  // The table is indexed by type - 100 and must follow the order of the Type enum. GATHERERS (113)
  // and BUILDERS (114) have no entry and read as "Unknown".
  return t >= 100 && t <= 112 ? NAMES[t - 100] : "Unknown";
}

const char* AI_Unit_Group::group_action_name(int32_t a) {
  static constexpr const char* NAMES[] = {
      "NoAction", "Idle",  "Attack",     "Follow",     "Patrol",  "Exterminate",
      "Explore",  "Gather", "Fish",      "Trade",      "Transport", "WaitingForTransport",
      "TightGather", "EnteringTransport", "BeingTransported", "Stop", "Garrison", "Unknown",
      "RandomMove", "GetRelic", "ReturnRelic", "TryToGetRelic"};
  // The index is the Action value itself, so a new action needs its name at the same place.
  // UNNAMED (17) has an entry that also reads "Unknown".
  return a >= 0 && a <= 21 ? NAMES[a] : "Unknown";
}

// The steps build on each other: dead members go first, so that the centre, the retreat test and
// the target sharing see only living units. Without a world or player nothing is touched and the
// group is kept.
int AI_Unit_Group::refresh(VORSK_Tactical_AI& tactical) {
  KVO_Game_World* world = tactical.world();
  KVO_Player* player = tactical.player();
  if (!world || !player) return 1;
  const uint32_t now = world->time;
  // ALL_IDLE is assumed here and cleared by the first busy member, so an empty group counts as
  // idle. REFRESHED and SELECTED are worked out anew, while RETREATED, KEEP_SIZE and the search
  // flags carry over.
  flags = (flags | ALL_IDLE) & ~uint32_t(REFRESHED | SELECTED);
  float sum[3] = {0, 0, 0};
  int32_t living = 0;
  std::vector<int32_t> member_targets;
  for (int32_t i = 0; i < unit_count;) {
    KVO_Static_Object* o = world->get_object(unit_ids[size_t(i)]);
    // A unit that now belongs to another player leaves the group just as a dead one does. The
    // continue skips ++i because the next id has moved into slot i.
    if (!o || !o->get_unit_ai() || o->hit_points <= 0 || owner_number(o) != tactical.player_number) {
      remove_slot(i);
      continue;
    }
    // Summed in the order x, z, y, which is how centre is stored; destination and target_position
    // use x, y, z.
    sum[0] += o->x, sum[1] += o->z, sum[2] += o->y;
    ++living;
    if (o->selected & 1) flags |= SELECTED;
    if (!tactical.is_unit_idle(o->id)) {
      flags &= ~uint32_t(ALL_IDLE);
      member_busy_time[size_t(i)] = int32_t(now);
      UnitAIModule* ai = o->get_unit_ai();
      const int32_t t = ai->get_target_id();
      // Gathers at most five different targets from members whose current action is 600. The idle
      // members of an attack group are offered these further down.
      if (t != -1 && ai->get_current_action() == 600 && member_targets.size() < 5 &&
          std::find(member_targets.begin(), member_targets.end(), t) == member_targets.end())
        member_targets.push_back(t);
    }
    ++i;
  }
  // A group with no living member keeps the centre it had.
  if (living > 0)
    for (int k = 0; k < 3; ++k) centre[size_t(k)] = sum[k] / float(living);
  if (!(flags & ALL_IDLE)) last_busy_time = int32_t(now);

  // unit_count holds only living members by now. With retreat_count 3, a group of four that loses
  // one has 3 <= 3 and retreats. The default of -1 turns retreating off.
  if (retreat_count > 0 && unit_count <= retreat_count && action == ATTACK) {
    KVO_Static_Object* first = world->get_object(unit_ids[0]);
    const float gx = tactical.gather_point[0], gy = tactical.gather_point[2];
    // A group that is not of type AIR_ATTACK turns back only if the gather point lies in the zone
    // where its first member stands; otherwise it fights on. gather_point is read as x in slot 0
    // and y in slot 2.
    if (first && (type == AIR_ATTACK || first->get_zone(std::trunc(gx), std::trunc(gy)) == first->get_current_zone())) {
      // With the action set to IDLE the retreat test fails on later refreshes, so the order home
      // goes out once and not on every update.
      target_id = -1, target_master_id = -1, action = IDLE, tasked = 0;
      flags |= RETREATED;
      if (world->command && unit_count > 0)
        world->command->send_order_units(tactical.player_number, unit_ids.data(), int16_t(unit_count), -1, gx, gy, 0);
      // Leaves before targets are shared or checked, and with REFRESHED still clear.
      return 0;
    }
  }

  if (is_attack_group() && !member_targets.empty())
    for (int32_t i = 0; i < unit_count; ++i) {
      KVO_Static_Object* o = world->get_object(unit_ids[size_t(i)]);
      if (!o || !o->get_unit_ai() || !tactical.is_unit_idle(o->id)) continue;
      // A member must have been idle for a while before it is handed a target: with a busy time of
      // 10000 it is passed over at 12500 and considered from 13000 on.
      if (now - uint32_t(member_busy_time[size_t(i)]) < 3000u) continue;
      UnitAIModule* ai = o->get_unit_ai();
      for (int32_t t : member_targets) {
        KVO_Static_Object* target = world->get_object(t);
        if (!target || !target->master) continue;
        // The engine's unit AI takes no special targets; only the game's special classes do.
        if (o->master && o->master->unit_class == 50) continue;
        if (!ai->can_target(target)) continue;
        // Objects of a neutral player are left alone unless the unit AI names their master id
        // among its target classes.
        if (player->is_neutral(owner_number(target)) && !ai->is_target_class(target->master->id)) continue;
        // The path test comes last, so it runs only for targets that passed every other test. It
        // asks for a path to within the unit's maximum range, not up to the target itself.
        if (!o->canPath(target->id, o->get_max_range(), nullptr, -1, -1, 0)) continue;
        VORSK_Tactical_AI::Attack_Order a;
        a.unit = o->id, a.x = target->x, a.y = target->y, a.target = target->id, a.target_player = owner_number(target);
        a.priority = 100;
        tactical.order_attack(a);
      }
    }

  bool removed = false;
  for (int32_t i = 0; i < target_count;) {
    KVO_Static_Object* t = world->get_object(targets[size_t(i)]);
    KVO_Player* owner = t ? t->owner : nullptr;
    // Drops a target whose object is gone, whose owner has become an ally, or whose owner has
    // game_status 2. An object without an owner stays on the list.
    if (!t || (owner && (player->is_ally(owner->player_number) || owner->game_status == 2))) {
      for (int32_t j = i; j + 1 < TARGET_SLOTS; ++j) targets[size_t(j)] = targets[size_t(j + 1)];
      targets[TARGET_SLOTS - 1] = -1;
      --target_count;
      removed = true;
      continue;
    }
    ++i;
  }
  // One dropped target empties the whole list, including the entries that were still valid. The
  // group's centre becomes its destination, with z and y swapped because the two arrays order them
  // differently. The action stays or becomes ATTACK with no target and tasked at 0.
  if (removed) {
    // Regroup where the group stands before it looks for targets again.
    destination = {centre[0], centre[2], centre[1], destination[3]};
    target_id = -1, target_master_id = -1, tasked = 0;
    target_position = {-1.0f, -1.0f, -1.0f, target_position[3]};
    target_count = 0;
    targets.fill(-1);
    action = ATTACK;
  }
  // Members and centre are now up to date: only such a group is called to a fight nearby
  // (one made since the last refresh has neither).
  flags |= REFRESHED;
  return 1;
}

// Parts the members still outside a container from those already aboard. Of 40 units with 30
// aboard, the other 10 get a group of their own and this one keeps the 30. It returns 0 only
// without a tactical AI or its world.
int AI_Unit_Group::split_off_uncontained(VORSK_Tactical_AI* tactical) {
  if (!tactical || !tactical->world()) return 0;
  KVO_Game_World* world = tactical->world();
  // Collected first and removed afterwards, since remove_unit shifts the slots this loop walks
  // over.
  std::vector<int32_t> outside;
  for (int32_t i = 0; i < unit_count; ++i)
    if (KVO_Static_Object* o = world->get_object(unit_ids[size_t(i)]); o && !o->container) outside.push_back(o->id);
  if (outside.empty()) return 1;
  // One or two stragglers are not worth a group; they leave this one and end up in none.
  if (outside.size() <= 2) {
    for (int32_t id : outside) remove_unit(id);
    return 1;
  }
  AI_Unit_Group* g = tactical->create_group(1);
  for (int32_t id : outside) {
    remove_unit(id);
    tactical->order_stop(id, 100);
    g->add_unit(id, world->time);
  }
  // The new group inherits type and flags, so a retreated or size-holding group passes that state
  // on. Its launch_size is the number it starts with, and it begins idle with no target.
  g->type = type, g->flags = flags, g->launch_size = g->unit_count;
  g->target_id = -1, g->target_master_id = -1, g->action = IDLE, g->tasked = 0;
  if (g->unit_count == 0) tactical->delete_group(g->id);
  return 1;
}

// Transport groups count as gathered wherever they are. So does a group without members, and ids
// whose object is gone are passed over.
int AI_Unit_Group::is_gathered(VORSK_Tactical_AI& tactical) {
  if (is_transport_group()) return 1;
  KVO_Game_World* world = tactical.world();
  // One unit of distance is forgiven before comparing: with a spacing of 5, a member 6 away still
  // passes and one 6.5 away does not. MONK groups take their spacing from strategic number 23, the
  // others from 41.
  const float spacing = float(tactical.get_strategic_number(type == MONK ? 23 : 41));
  for (int32_t i = 0; world && i < unit_count; ++i)
    if (KVO_Static_Object* o = world->get_object(unit_ids[size_t(i)]))
      if (std::max(0.0f, distance_to(o, destination) - 1.0f) > spacing) return 0;
  return 1;
}

int AI_Unit_Group::task_group(VORSK_Tactical_AI& tactical, VORSK_Main_Decision_AI&, int32_t a, int force) {
  KVO_Game_World* world = tactical.world();
  KVO_Player* player = tactical.player();
  // The count covers gather taskings in a row, so any other action starts it over, even when the
  // call then ends for lack of a world.
  if (a != GATHER && a != TIGHT_GATHER) gather_task_count = 0;
  if (!world || !player) return 0;
  KVO_Command* command = world->command;
  // Skips ids whose object has vanished since the last refresh; taking them out of the group is
  // left to refresh.
  auto members = [&](auto&& each) {
    for (int32_t i = 0; i < unit_count; ++i)
      if (KVO_Static_Object* o = world->get_object(unit_ids[size_t(i)])) each(o);
  };
  KVO_Static_Object* target = world->get_object(target_id);
  switch (a) {
    case NO_ACTION:
    case IDLE:
      // Gatherers are not stopped, so idling their group does not take them off their work.
      if (type != GATHERERS) members([&](KVO_Static_Object* o) { tactical.order_stop(o->id, 100); });
      tasked = 0;
      return 1;
    case ATTACK: {
      // Set before the target is tested: with no target object the group still counts as tasked,
      // and no order is sent.
      tasked = 1;
      if (!target) return 1;
      // The stored path is used only if it has more than two points. It is sent ahead of the
      // attack order and then cleared, so it serves a single attack.
      if (path.get_count() > 2 && command && unit_count > 0) {
        const int32_t n = std::min<int32_t>(path.get_count(), 256);
        std::vector<uint8_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
          const KVO_Waypoint w = path.get_waypoint(i);
          // Each coordinate travels as one byte with its fraction cut off, 57.9 as 57, so
          // waypoints have to lie between 0 and 255.
          xs[size_t(i)] = uint8_t(int32_t(w.x)), ys[size_t(i)] = uint8_t(int32_t(w.y));
        }
        command->send_ai_waypoints(unit_ids.data(), int16_t(unit_count), n, xs.data(), ys.data(), tactical.player_number);
        path.clear();
      }
      if (command && unit_count > 0)
        command->send_order_units(tactical.player_number, unit_ids.data(), int16_t(unit_count), target->id, target->x,
                                  target->y, 0);
      return 1;
    }
    case EXPLORE:
      members([&](KVO_Static_Object* o) {
        // Without force, busy units keep what they are doing and only idle ones are sent out.
        if (force || tactical.is_unit_idle(o->id)) tactical.order_explore(o->id);
      });
      tasked = 1;
      return 1;
    case GATHER:
    case TIGHT_GATHER: {
      // Held at 255, because the one-byte counter would otherwise wrap to 0 and look like a fresh
      // start.
      if (gather_task_count < 255) ++gather_task_count;
      const float spacing = a == TIGHT_GATHER ? 1.0f : float(tactical.get_strategic_number(41));
      members([&](KVO_Static_Object* o) {
        UnitAIModule* ai = o->get_unit_ai();
        const int32_t activity = ai ? ai->get_current_action() : -1;
        // Unless forced, only units with no current action or with action 614 are called in. A
        // unit without a unit AI counts as having none.
        if (!force && activity != -1 && activity != 614) return;
        const float d = distance_to(o, destination) - 1.0f;
        // With a spacing of 5, a unit 4 away has d = 3 and is stopped if it still has an order;
        // one 8 away has d = 7 and is sent closer, with a priority taken from that 7.
        if (d < spacing) {
          if (ai && ai->get_current_order() != -1) tactical.order_stop(o->id, 100);
        } else {
          tactical.order_move_near(o->id, -1, destination[0], destination[1], destination[2], spacing,
                                   tactical.distance_priority(d));
        }
      });
      return 1;
    }
    case FISH:
      members([&](KVO_Static_Object* o) {
        if (force || tactical.is_unit_idle(o->id)) tactical.order_fish(o->id, target_id, target_position[0], target_position[1]);
      });
      tasked = 1;
      return 1;
    case TRADE:
    case GET_RELIC:
      if (target && command && unit_count > 0)
        command->send_order_units(tactical.player_number, unit_ids.data(), int16_t(unit_count), target->id, target->x,
                                  target->y, 0);
      tasked = 1;
      return 1;
    case GARRISON:
      members([&](KVO_Static_Object* o) {
        if (!target) return;
        auto* ao = dynamic_cast<KVO_Action_Object*>(o);
        KVO_Action* current = ao && ao->get_actions() ? ao->get_actions()->get_current_action() : nullptr;
        // A unit whose current action is already of type 3 is left to it, so tasking the group
        // again does not restart the order.
        if (!current || current->get_type() != 3) player->send_order_command(o, target, target->x, target->y);
      });
      return 1;
    case RANDOM_MOVE: {
      // Picks a point from 20 below to 19 above the stored one on each axis: a random 75 gives 75
      // % 40 = 35, and around x = 100 that is 115. random_move_point holds x, z, y, hence slot 2
      // for y.
      int32_t x = skarn_rand() % 40 + int32_t(std::trunc(random_move_point[0])) - 20;
      int32_t y = skarn_rand() % 40 + int32_t(std::trunc(random_move_point[2])) - 20;
      if (world->map) {
        // The inner max keeps the upper bound from falling below 0, since std::clamp needs its
        // bounds in order.
        x = std::clamp(x, 0, std::max(0, world->map->width - 1));
        y = std::clamp(y, 0, std::max(0, world->map->height - 1));
      }
      if (command && unit_count > 0)
        command->send_order_units(tactical.player_number, unit_ids.data(), int16_t(unit_count), -1, float(x), float(y), 0);
      return 1;
    }
    // Actions without a case, such as FOLLOW, PATROL or TRANSPORT, send nothing and leave tasked
    // as it was.
    default:
      return 0;
  }
}

// The fields have no tags, so load must read them in exactly this order and width. All 40 member
// slots and 20 target slots are written whatever the counts are.
void AI_Unit_Group::save(KVO_Byte_Writer& w) const {
  w.i32(id);
  w.i32(tasked);
  for (int32_t v : unit_ids) w.i32(v);
  for (int32_t v : {unit_count, launch_size, action, target_id, target_master_id}) w.i32(v);
  for (float v : target_position) w.f32(v);
  for (float v : destination) w.f32(v);
  for (int32_t v : {spare_value, partner_group_id, partner_group_type, type, spare_id, last_busy_time}) w.i32(v);
  w.u8(gather_task_count);
  w.i32(target_count);
  for (int32_t v : targets) w.i32(v);
  w.i32(spare_id2);
  w.i32(last_add_time);
  for (float v : centre) w.f32(v);
  w.i32(int32_t(flags));
  for (int32_t v : member_busy_time) w.i32(v);
  for (float v : random_move_point) w.f32(v);
  w.i32(random_move_start_time);
  w.i32(retreat_count);
  path.save(w);
}

bool AI_Unit_Group::load(KVO_Byte_Reader& r) {
  id = r.i32();
  tasked = r.i32();
  for (int32_t& v : unit_ids) v = r.i32();
  for (int32_t* v : {&unit_count, &launch_size, &action, &target_id, &target_master_id}) *v = r.i32();
  for (float& v : target_position) v = r.f32();
  for (float& v : destination) v = r.f32();
  for (int32_t* v : {&spare_value, &partner_group_id, &partner_group_type, &type, &spare_id, &last_busy_time}) *v = r.i32();
  gather_task_count = r.u8();
  target_count = r.i32();
  for (int32_t& v : targets) v = r.i32();
  spare_id2 = r.i32();
  last_add_time = r.i32();
  for (float& v : centre) v = r.f32();
  flags = uint32_t(r.i32());
  for (int32_t& v : member_busy_time) v = r.i32();
  for (float& v : random_move_point) v = r.f32();
  random_move_start_time = r.i32();
  retreat_count = r.i32();
  // Members are packed from slot 0 and the last target slot is never used: anything else
  // was not written by a group.
  bool good = unit_count >= 0 && unit_count <= MAX_UNITS && target_count >= 0 && target_count <= MAX_TARGETS &&
              targets[MAX_TARGETS] == -1;
  // The test of good comes first in the condition, so a count outside its bounds never becomes an
  // index.
  for (int32_t i = unit_count; good && i < MAX_UNITS; ++i) good = unit_ids[size_t(i)] == -1;
  if (!good) r.fail();
  // The path is read even when the record was already found bad, because its load stands first in
  // the condition.
  return path.load(r) && good && r.ok();
}
