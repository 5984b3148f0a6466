// The formation's orders: moves with pending waypoints and patrols, pursuit and attacks,
// orders with an action, breaking up towards a target, stops and turns in place; the
// per-update progress checks; and the rules by which members may leave to fight.
#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/groups/kvo_unit_grouping.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"
#include "units/movement/kvo_world_path_host.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

using namespace formation_rules;

namespace {
// Stands for "no distance" wherever an object is missing. It is larger than any real distance, so
// such entries sort last and fail every "within range" test without a separate check.
constexpr float FAR = 3.4028235e38f;
constexpr float QUARTER_PI = 0.7853982f;

// Positions are built in the order x, altitude, y, so .y is the second ground coordinate and
// altitude takes no part here.
float horizontal(KVO_Vector3 a, float x, float y) { return std::hypot(a.x - x, a.y - y); }
// The half diagonal of the footprint: radii of 1.5 and 2 give 2.5. It is 0 for a null object or
// one without a master.
float footprint_radius(const KVO_Static_Object* o) {
  return o && o->master ? std::sqrt(o->master->x_radius * o->master->x_radius + o->master->y_radius * o->master->y_radius)
                        : 0;
}
// Footprint distance between two objects: per axis the centre distance less both radii.
float footprint_distance(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  if (!a || !b || !a->master || !b->master) return FAR;
  // Overlap on an axis counts as 0, never negative. Centres 5 apart in x and 1 in y, with all
  // radii 1, give dx 3 and dy 0, so the distance is 3.
  const float dx = std::max(0.0f, std::fabs(a->x - b->x) - a->master->x_radius - b->master->x_radius);
  const float dy = std::max(0.0f, std::fabs(a->y - b->y) - a->master->y_radius - b->master->y_radius);
  return std::hypot(dx, dy);
}
// An object without a unit AI is idle as soon as it has no action in progress; one with an AI must
// also have no current AI action.
bool is_idle_member(KVO_Static_Object* o) {
  return no_action_in_progress(o) && (!o->get_unit_ai() || o->get_unit_ai()->get_current_action() == -1);
}
// A path from the member to the point by the short-range search, ignoring the formation's
// members; null when there is none.
KVO_Path* member_path(KVO_Formation& f, KVO_Static_Object* o, KVO_Vector3 to, float range, int32_t target_id) {
  KVO_Game_World* w = f.get_world();
  KVO_World_Movement* mv = world_movement(w);
  if (!mv || !o->master) return nullptr;
  // The path belongs to the world. A caller that gets one must either have an order accept it or
  // give it back with delete_path.
  KVO_Path* p = w->new_path();
  if (!p) return nullptr;
  std::vector<int32_t> ignore = f.member_list();
  if (target_id != -1) ignore.push_back(target_id);
  std::vector<float> row;
  if (o->master->terrain_restriction >= 0 && size_t(o->master->terrain_restriction) < w->restriction_factors.size())
    row = w->restriction_factors[size_t(o->master->terrain_restriction)];
  const int r = path_finder().find_path(mv->avoidance.get(), o->x, o->y, to.x, to.y, o->master->x_radius, range,
                                        target_id, ignore.data(), int32_t(ignore.size()), nullptr, 0, p, row, false,
                                        o->owner ? o->owner->player_number : 0);
  // These results, and a path of fewer than two waypoints, count as no way there. The path goes
  // back to the world first, so callers see either null or something that can be walked.
  if (r == 0 || r == 3 || r == 4 || p->get_count() < 2) {
    w->delete_path(p);
    return nullptr;
  }
  // The length must be worked out before returning, because order_members_attack_assigned reads it
  // as the distance the member has to travel.
  p->created = int32_t(w->time);
  p->compute_length();
  return p;
}
}  // namespace

// Forgets the target only. The order and the TARGET_REACHED and ASSIGNMENT_PENDING flags stay as
// they are, so callers that end or replace an order set those themselves.
void KVO_Formation::clear_target() {
  target_id = target_kind = -1;
  target_position = {};
  target_range = target_radius = 0;
}

void KVO_Formation::reset_member_timers() { std::fill(member_timers.begin(), member_timers.end(), FAR); }

void KVO_Formation::stop_members() {
  for (int32_t i = 0; i < member_count; ++i) {
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)])) {
      o->stop_actions();
      o->clear_path();
    }
    // Routes run parallel to member_ids. The entry is reset along with the member's path, so that
    // it doesn't go on describing a walk that has been called off.
    routes[size_t(i)] = KVO_Member_Route{};
  }
}

int KVO_Formation::is_on_patrol_path() {
  KVO_Path* p = get_current_path();
  return order == ORDER_MOVE && p && p->is_patrol() ? 1 : 0;
}

// A released or patrolling formation counts as idle even while it moves, which lets its members
// answer attackers on the way.
bool KVO_Formation::is_idle_state() {
  return test_formation_flag(RELEASED) || is_on_patrol_path() ||
         (!is_moving() && !has_active_path() && order == NO_ORDER);
}

void KVO_Formation::sort_by_distance(std::vector<int32_t>& ids) {
  const KVO_Vector3 p = get_position();
  // The sort is stable, so members at equal distance keep their earlier order. Ids whose object is
  // gone compare as FAR and end up last.
  std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) {
    KVO_Static_Object* oa = get_object(a);
    KVO_Static_Object* ob = get_object(b);
    const float da = oa ? horizontal(p, oa->x, oa->y) : FAR, db = ob ? horizontal(p, ob->x, ob->y) : FAR;
    return da < db;
  });
}

// Also the walking part of pursue and order_with_action. With clear at 0 a target set beforehand
// survives, which pursue relies on. The order becomes ORDER_MOVE, so those callers write their own
// order after this returns.
int KVO_Formation::move_to(KVO_Static_Object* target, float x, float y, float range, int patrol, int clear) {
  if (clear) clear_target();
  regroup_special_members(-1);
  reset_member_timers();
  bool any_military = false;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)]); o && !is_civil(o)) any_military = true;
  // One member that isn't civil is enough to keep the formation together; without any, the members
  // are sent off separately.
  if (!any_military) return disband_to_target(ORDER_MOVE, target, x, y, range);
  // Failing here or at the path below leaves the pending waypoints in place for a later move,
  // since they are emptied only once they have been copied into a path.
  if (max_speed < 1e-7f || !world) return 0;
  KVO_Path* path = world->new_path();
  if (!path) return 0;
  const KVO_Vector3 p = get_position();
  // The path runs from the present position through the pending waypoints in the order they were
  // added, then to the destination. Two pending waypoints therefore give four points.
  path->append_waypoint(p);
  for (const KVO_Vector3& w : pending_waypoints) path->append_waypoint(w);
  pending_waypoints.clear();
  path->append_waypoint({x, 0, y});
  uint32_t flags_word = path->flags;
  if (patrol) {
    flags_word |= KVO_Path::PATROL;
    // A patrol goes back and forth only if its end is at least 5 from its start, measured straight
    // and not along the waypoints. From (10,10) to (13,14) is exactly 5 and qualifies.
    if (std::hypot(p.x - x, p.y - y) >= 5) flags_word |= KVO_Path::BACK_AND_FORTH;
    else flags_word &= ~uint32_t(KVO_Path::BACK_AND_FORTH);
  } else {
    flags_word &= ~uint32_t(KVO_Path::PATROL);
    flags_word |= KVO_Path::BACK_AND_FORTH;
  }
  path->flags = flags_word;
  path->created = int32_t(world->time);
  path->compute_length();
  KVO_Move_Order* head = get_move_order();
  head->clear();
  head->follow_path_to_target(path, range, target ? target->id : -1);
  head->kind = 2;
  stop_members();
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)]); o && o->get_unit_ai())
      o->get_unit_ai()->finish_notices(int32_t(world->time));
  // Overwrites whatever position the caller stored, with altitude 0. For a pursuit this is the
  // point later compared with the target's place to see whether it has moved on.
  target_position = {x, 0, y};
  order = ORDER_MOVE;
  if (formed) {
    if (!test_flag(1)) formation_layout::build_layout(*this, formation_type);
  } else {
    // An unformed group takes a line for a path up to the player's column distance and a column
    // for a longer one. Flag 1 keeps the present layout in both branches.
    if (!test_flag(1))
      formation_layout::build_layout(
          *this, path->length <= float(KVO_Unit_Grouping::column_distance(get_player())) ? LINE : COLUMN);
    set_formation_flag(SHAPE_PENDING, true);
  }
  return 1;
}

int KVO_Formation::add_waypoint(float x, float y) {
  // A full list refuses the point and stays unchanged. Accepted points wait here until the next
  // move_to takes them into its path.
  if (pending_waypoints.size() >= size_t(MAX_LOADED_LIST)) return 0;
  if (pending_waypoints.capacity() == 0) pending_waypoints.reserve(10);
  pending_waypoints.push_back({x, height, y});
  return 1;
}

int KVO_Formation::stop_order() {
  stop_and_clear_path();
  order = NO_ORDER;
  clear_target();
  regroup_special_members(-1);
  reset_member_timers();
  // A formed formation keeps its members and simply stands. An unformed one existed only for its
  // order, so its members are stopped and let go.
  if (formed) return 1;
  stop_members();
  remove_all_members();
  return 1;
}

int KVO_Formation::order_against_target(KVO_Static_Object* object, float x, float y) {
  int32_t task = -1;
  float range = 0;
  // The first living member that finds a task decides for the whole formation, and its range goes
  // with the task. Later members aren't asked.
  for (int32_t i = 0; i < member_count && task == -1; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (!o || o->hit_points < 1) continue;
    float value = 0;
    task = o->find_task_for_target(object, x, y, 0, value);
    if (task != -1) range = value;
  }
  bool any_military = false;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)]); o && !is_civil(o)) any_military = true;
  int result = 0;
  if (!any_military) {
    result = disband_to_target(task == -1 ? 1 : task, object, x, y, task == -1 ? 0 : range);
  } else {
    switch (task) {
      case 1:
        move_to(object, x, y, 0, 0, 1);
        result = pursue(object, x, y);
        break;
      case 7: case 9: case 104: case 125: result = pursue(object, x, y); break;
      case 3: case 5: case 12: case 101: case 105: case 106: case 110: case 111: case 132: case 136:
        result = order_with_action(task, object, x, y, range);
        break;
      case -1: result = move_to(object, x, y, 0, 0, 1); break;
      default: result = 0;
    }
  }
  if (result) stop_members();
  return result;
}

void KVO_Formation::choose_lead_attackers(KVO_Static_Object* target) {
  lead_attacker_count = 0;
  // All entries are reset before the class test, so a target outside the listed classes leaves no
  // leads from an earlier pursuit.
  lead_attackers.fill(-1);
  const int32_t c = target && target->master ? target->master->unit_class : -1;
  static constexpr int32_t classes[] = {2, 12, 14, 17, 32, 34, 36, 46, 49, 50, 51, 58, 59};
  if (std::find(std::begin(classes), std::end(classes), c) == std::end(classes)) return;
  // Leads are taken from the subgroups in order of kind until enough are found. With six members,
  // two of kind 0 and three of kind 1, both of kind 0 and the first two of kind 1 are chosen.
  const int32_t wanted = member_count <= 4 ? 1 : 4;
  for (int32_t k = 0; k < 4 && lead_attacker_count < wanted; ++k)
    if (KVO_Formation_Subgroup* g = subgroup_of_kind(k))
      for (int32_t m : g->members)
        if (lead_attacker_count < wanted) lead_attackers[size_t(lead_attacker_count++)] = m;
}

void KVO_Formation::time_lead_attack(KVO_Static_Object* o, float travel) {
  if (std::find(lead_attackers.begin(), lead_attackers.begin() + lead_attacker_count, o->id) ==
      lead_attackers.begin() + lead_attacker_count)
    return;
  UnitAIModule* ai = o->get_unit_ai();
  const float speed = o->get_max_speed();
  if (!ai || !(speed > 1e-7f)) return;
  // The travel time is cut to whole units before it is scaled by 2000: a travel of 9 at speed 2 is
  // 4.5, cut to 4, which gives 8000. Members that aren't leads returned above and keep their
  // period.
  ai->randomize_retarget_period(uint32_t(int32_t(travel / speed)) * 2000u);
}

// With remove set, members leave the formation while the loop runs, so ids must be a copy and not
// the live member list of a subgroup.
void KVO_Formation::order_members_attack(const std::vector<int32_t>& ids, KVO_Static_Object* t, bool remove) {
  for (int32_t mid : ids) {
    KVO_Static_Object* o = get_object(mid);
    if (!o || !o->get_unit_ai()) continue;
    if (remove) remove_member(mid);
    o->reset_movement();
    o->act_on_target(t, t->x, t->y, t->z);
    time_lead_attack(o, footprint_distance(o, t));
  }
}

void KVO_Formation::order_members_attack_assigned() {
  // Works from a copy, so that changes to the formation's assignment while members leave can't
  // disturb the loop.
  const std::vector<KVO_Surround_Record> records = attack_assignment;
  for (const KVO_Surround_Record& r : records) {
    KVO_Static_Object* o = get_object(r.member);
    KVO_Static_Object* t = get_object(r.target);
    if (!o || !t) continue;
    o->reset_movement();
    // Out of the formation first: leaving it clears the member's path.
    remove_member(o->id);
    KVO_Path* p = member_path(*this, o, r.stand, o->master ? o->master->x_radius : 0, t->id);
    float travel = footprint_distance(o, t);
    if (p) {
      // The real way round obstacles replaces the straight footprint distance, so a lead with a
      // detour is timed by its actual walk.
      travel = p->length;
      // A refused order doesn't take the path over, so it is deleted here. The member still gets
      // its attack below and has to find its own way.
      if (!o->set_group_order(p, t->id, 0, 2)) world->delete_path(p);
    }
    o->act_on_target(t, t->x, t->y, t->z);
    time_lead_attack(o, travel);
  }
}

int KVO_Formation::pursue(KVO_Static_Object* object, float x, float y) {
  if (!object) return 0;
  // An object of this type that sits in a host is chased through the host, and everything below,
  // including the stored target id, refers to the host.
  if (object->master && object->master->type_code == 80 && object->host) object = object->host;
  if (formed) {
    // A formed formation already after this target isn't restarted. Code that wants a restart has
    // to reset target_id first, as check_order_progress does.
    if (target_id == object->id) return 0;
    center_on_nearest_member();
  }
  clear_target();
  regroup_special_members(object->master && object->master->type_code == 80 ? object->id : -1);
  reset_member_timers();
  float range = 0;
  if (!formed) {
    // Members that can already hit the target leave and attack at once: a maximum range of 7
    // covers a footprint distance of 6.5. The index stays put after a removal, because another
    // member then stands at i.
    for (int32_t i = 0; i < member_count;) {
      KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
      if (o && o->get_max_range() >= footprint_distance(o, object)) {
        remove_member(o->id);
        o->act_on_target(object, object->x, object->y, object->z);
        continue;
      }
      ++i;
    }
    range = shortest_range;
    // Chosen after the removals above, so both the number of leads and the candidates come from
    // the members that still have to walk.
    choose_lead_attackers(object);
  }
  // The target is stored before the move, which is told not to clear it. If the move fails it is
  // cleared again, so no half-made pursuit remains.
  target_id = object->id;
  target_kind = 1;
  target_position = {object->x, object->z, object->y};
  target_range = range;
  target_radius = footprint_radius(object);
  if (!move_to(object, x, y, range, 0, 0)) {
    clear_target();
    return 0;
  }
  order = ORDER_PURSUE;
  set_formation_flag(TARGET_REACHED, false);
  // Asks for one spreading of the members round the target; check_order_progress takes the flag
  // back when it does so.
  set_formation_flag(ASSIGNMENT_PENDING, true);
  return 1;
}

int KVO_Formation::order_with_action(int32_t task, KVO_Static_Object* object, float x, float y, float range) {
  clear_target();
  regroup_special_members(-1);
  reset_member_timers();
  if (!move_to(object, x, y, range, 0, 1)) return 0;
  if (object) {
    // Set only after move_to, which was told to clear the target and would have wiped these
    // fields.
    target_id = object->id;
    target_kind = 1;
    target_position = {object->x, object->z, object->y};
    // Two tiles of slack, so that the formation's position need not come exactly within the task's
    // range: a range of 4 lets the action begin at 6.
    target_range = range + 2;
    target_radius = footprint_radius(object);
  } else {
    target_position = {x, 0, y};
    target_range = range;
    target_radius = 0;
  }
  order = task;
  return 1;
}

int KVO_Formation::disband_to_target(int32_t order_code, KVO_Static_Object* object, float x, float y, float range) {
  clear_target();
  regroup_special_members(-1);
  reset_member_timers();
  const KVO_Vector3 p = get_position();
  // The member nearest the formation's position leads, and the one route searched below starts
  // from its place and uses its size and terrain restriction.
  const int32_t lead = find_nearest_member(p, -1, -1, {});
  KVO_Static_Object* leader_object = get_object(lead);
  if (!leader_object || !world) {
    set_formation_flag(DISBANDED, true);
    return 0;
  }
  if (object) {
    target_id = object->id;
    target_kind = 1;
    target_position = {object->x, object->z, object->y};
    target_range = range + 2;
    target_radius = footprint_radius(object);
  } else {
    target_position = {x, 0, y};
    target_range = range;
  }
  // One route for the leader, shared by every member.
  KVO_Path route;
  KVO_World_Movement* mv = world_movement(world);
  if (mv && leader_object->master) {
    KVO_Path_Unit u;
    u.id = leader_object->id;
    u.x = leader_object->x, u.y = leader_object->y;
    u.player = leader_object->owner ? leader_object->owner->player_number : 0;
    u.radius_x = leader_object->master->x_radius, u.radius_y = leader_object->master->y_radius;
    if (leader_object->master->terrain_restriction >= 0 &&
        size_t(leader_object->master->terrain_restriction) < world->restriction_factors.size())
      u.restriction = world->restriction_factors[size_t(leader_object->master->terrain_restriction)];
    KVO_Passability_Tree* tree = mv->trees && !u.restriction.empty() ? mv->trees->find_tree(u.restriction) : nullptr;
    // With a passability tree for the leader's restriction the search runs on exact positions;
    // otherwise it falls back to one on whole tiles, with coordinates cut to integers.
    if (tree) {
      path_finder().find_path_between(u, nullptr, u.x, u.y, x, y, u.radius_x + target_radius, -1, -1, &route, tree,
                                      target_id, 0, nullptr);
    } else {
      float cost = 0;
      path_finder().search(int32_t(u.x), int32_t(u.y), int32_t(x), int32_t(y), &u, range, target_id, &cost, -1, -1,
                           &route, 0);
    }
  }
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (!o) continue;
    KVO_Path* p2 = world->new_path();
    if (p2) {
      p2->append_waypoint({o->x, o->z, o->y});
      // Followers skip the route's first waypoint, so they join it further on instead of walking
      // to the leader's start. A route of four points gives a follower four waypoints with its own
      // position, and the leader five.
      for (int32_t k = o == leader_object ? 0 : 1; k < route.get_count(); ++k) p2->append_waypoint(route.get_waypoint(k));
      p2->created = int32_t(world->time);
      p2->compute_length();
      // An empty route leaves only the member's own position, which is no path. It is deleted, and
      // the member gets just the action below.
      if (p2->get_count() < 2 || !o->set_group_order(p2, target_id, range, 2)) world->delete_path(p2);
    }
    if (object) o->act_on_target(object, object->x, object->y, 1.0f);
    else o->act_on_target(nullptr, x, y, 1.0f);
  }
  order = order_code;
  set_formation_flag(DISBANDED, true);
  return 1;
}

int KVO_Formation::about_face() {
  if (!formed || !layout) return 0;
  clear_target();
  regroup_special_members(-1);
  reset_member_timers();
  stop_members();
  // With fewer than two subgroups the whole formation turns 180 degrees at once. Slots that hold a
  // member go back to approaching, so those members walk to their turned places.
  if (subgroups.size() < 2) {
    turn_by(3.14159265f);
    set_formation_flag(LAYOUT_DIRTY, true);
    for (KVO_Formation_Slot& s : layout->slots)
      if (s.member != -1) s.state = 0;
    layout->about_face ^= 1;
    return 1;
  }
  // With several subgroups the turn is made in steps: four events of 45 degrees, due 0, 1, 2 and 3
  // seconds from now, add up to 180. process_events carries them out.
  for (int32_t k = 0; k < 4; ++k) {
    KVO_Formation_Event e;
    e.angle = QUARTER_PI;
    e.due = now() + 1000 * k;
    events.push_back(e);
  }
  return 1;
}

int KVO_Formation::wheel(float angle) {
  if (!formed || !layout) return 0;
  clear_target();
  regroup_special_members(-1);
  reset_member_timers();
  stop_members();
  // Slots are placed along the trail, so the old one has to go before the turn or it would still
  // shape the new placement.
  clear_trail();
  turn_by(angle);
  set_formation_flag(LAYOUT_DIRTY, true);
  for (KVO_Formation_Slot& s : layout->slots)
    if (s.member != -1) s.state = 0;
  return 1;
}

void KVO_Formation::process_events() {
  for (size_t i = 0; i < events.size();) {
    // The signed difference of unsigned times stays right when the clock wraps. At 1000 an event
    // due at 2000 gives -1000 and waits; a due time just before the wrap still counts as past just
    // after it.
    if (int32_t(uint32_t(now()) - uint32_t(events[i].due)) < 0) {
      ++i;
      continue;
    }
    const KVO_Formation_Event e = events[i];
    // Copied and erased before it runs, with the index left alone, so the next event slides into
    // this place and is looked at too. A turn that comes due when the formation is no longer
    // formed is dropped.
    events.erase(events.begin() + std::ptrdiff_t(i));
    if (e.code == KVO_Formation_Event::TURN && formed && layout) {
      // As a wheel, without the stop of the members that an order makes.
      clear_trail();
      turn_by(e.angle);
      set_formation_flag(LAYOUT_DIRTY, true);
      for (KVO_Formation_Slot& s : layout->slots)
        if (s.member != -1) s.state = 0;
    }
  }
}

// ---- the progress checks ------------------------------------------------------------------

namespace {
// The move is over for a formation that was commanded a shape: it becomes formed when it
// stands in that shape now.
void settle_commanded_shape(KVO_Formation& f) {
  if (!f.formed_on_arrival()) return;
  // The commanded formation type is carried as a float in this vector component.
  const int32_t wanted = int32_t(f.extra_a.y);
  // Cleared whether or not the shape matches, so a command is judged at one arrival only.
  f.set_formed_on_arrival(false);
  if (f.layout && f.layout->type == wanted) {
    f.formed = 1;
    f.formation_type = wanted;
  }
}

void send_members_to_slots(KVO_Formation& f, int32_t code, int32_t target) {
  if (!f.layout) return;
  KVO_Game_World* w = f.get_world();
  KVO_Static_Object* t = f.get_object(target);
  for (const KVO_Formation_Slot& s : f.layout->slots) {
    KVO_Static_Object* o = f.get_object(s.member);
    if (!o) continue;
    // Members already in place get neither a path nor a move; the others drop their movement
    // before the new order is given.
    if (s.state != 3) {
      KVO_Path* p = member_path(f, o, s.map_position, o->master ? o->master->x_radius : 0, -1);
      o->reset_movement();
      if (p && !o->set_group_order(p, f.target_id, 0, 2)) w->delete_path(p);
      if (code == 1) o->act_on_target(nullptr, s.map_position.x, s.map_position.y, s.map_position.z);
    }
    if (code == 9 && t) o->act_on_target(t, t->x, t->y, t->z);
  }
}

// Every member with a slot walks its own way to it.
void route_members_to_slots(KVO_Formation& f) {
  if (!f.layout) return;
  KVO_Game_World* w = f.get_world();
  for (const KVO_Formation_Slot& s : f.layout->slots) {
    KVO_Static_Object* o = f.get_object(s.member);
    if (!o) continue;
    KVO_Path* p = member_path(f, o, s.map_position, o->master ? o->master->x_radius : 0, -1);
    if (!p) continue;
    if (!o->set_path_order(p, -1, 0, 0)) {
      w->delete_path(p);
      continue;
    }
    // Recorded only once the member has accepted the path, so the route doesn't name one that was
    // just deleted.
    f.set_member_route(o->id, p->id, 1, s.map_position, 0, 0);
  }
}
}  // namespace

int KVO_Formation::check_order_progress(bool& rebuild) {
  // The answer is 1 only for an unformed formation that has handed its order over to its members
  // or has none left; a formed one gets 0. rebuild is set while the formation is still on the
  // move.
  if (order == NO_ORDER) return 0;
  KVO_Static_Object* t = target_kind == 1 ? get_object(target_id) : nullptr;
  if (order == ORDER_PURSUE && formed) {
    // A formed pursuit: close in, take places round the target, then attack from them. A
    // formation target is chased through its first member.
    KVO_Formation* target_formation = target_kind == 2 && world ? world->get_formation(target_id) : nullptr;
    if (target_formation == this) target_formation = nullptr;
    if (target_formation && !t) t = get_object(target_formation->member_count > 0 ? target_formation->member_ids[0] : -1);
    if (!t) {
      stop_and_clear_path();
      order = NO_ORDER;
      clear_target();
      formation_layout::build_layout(*this, formation_type);
      return 0;
    }
    // Distance from the formation's front rather than its centre. For a target 10 away, spacing 2
    // leaves 9, and a formation without ranged members takes off 2 more, giving 7.
    float d = std::hypot(t->x - get_position().x, t->y - get_position().y) - spacing / 2;
    if (target_formation) {
      d = FAR;
      // Against a formation the nearest member counts, since its centre may be empty ground. The
      // centre is used only when no member can be found.
      for (int32_t m : target_formation->member_list())
        if (KVO_Static_Object* o = get_object(m)) d = std::min(d, horizontal(get_position(), o->x, o->y));
      if (d == FAR) d = horizontal(get_position(), target_formation->get_position().x, target_formation->get_position().y);
    }
    if (!has_ranged_members) d -= 2;
    float reach = 0;
    for (const KVO_Formation_Subgroup& g : subgroups) reach = std::max(reach, g.longest_range);
    auto pursue_again = [&] {
      const float tx = t->x, ty = t->y;
      // Without this, pursue would see the same target id on a formed formation and refuse.
      target_id = -1;
      pursue(t, tx, ty);
      return 0;
    };
    // Standing still but out of reach. Ranged formations, and others more than 1 away, set out
    // again; a formation without ranged members that is within 1 counts as arrived.
    if ((d > reach || test_formation_flag(TARGET_REACHED)) && !is_moving() && d > reach) {
      if (has_ranged_members || d > 1) return pursue_again();
      set_formation_flag(TARGET_REACHED, true);
      stop_and_clear_path();
    } else if (d <= reach && (is_moving() || !has_active_path())) {
      stop_and_clear_path();
      set_formation_flag(TARGET_REACHED, true);
    }
    // A target that has moved more than 0.1 from where the path leads is pursued afresh, until the
    // formation has arrived.
    if (!test_formation_flag(TARGET_REACHED) && !target_formation &&
        std::hypot(t->x - target_position.x, t->y - target_position.y) > 0.1f)
      return pursue_again();
    if (is_moving()) rebuild = true;
    else if (!has_active_path()) set_formation_flag(TARGET_REACHED, true);
    if (test_formation_flag(TARGET_REACHED) && test_formation_flag(ASSIGNMENT_PENDING)) {
      // Once there, the members spread round the target instead of queueing behind each other.
      set_formation_flag(ASSIGNMENT_PENDING, false);
      KVO_Move_Order* head = get_move_order();
      KVO_Path* path = head ? head->resolve_path() : nullptr;
      const std::vector<int32_t> ids = member_list();
      if (target_formation) surround::surround_formation(this, target_formation, attack_assignment, path, 0);
      else surround::surround_object(this, ids.data(), int32_t(ids.size()), t, attack_assignment, path, 0);
      if (attack_assignment.empty()) {
        // Copied first, because clear_target zeroes it. With no places to be had round the target,
        // the formation just walks to that spot.
        const KVO_Vector3 at = target_position;
        stop_and_clear_path();
        order = NO_ORDER;
        clear_target();
        move_to(nullptr, at.x, at.y, 0, 0, 1);
        return 0;
      }
      formation_layout::build_user_defined(*this, attack_assignment);
      // Members that had a slot in the replaced layout but got none in the new one are halted and
      // shown standing, as nothing below sends them anywhere.
      if (previous_layout)
        for (const KVO_Formation_Slot& s : previous_layout->slots)
          if (KVO_Static_Object* o = get_object(s.member); o && layout->slot_of_member(s.member) < 0) {
            o->reset_movement();
            o->show_standing_graphic();
          }
      route_members_to_slots(*this);
    }
    if (test_formation_flag(TARGET_REACHED) && layout && !target_formation)
      for (const KVO_Formation_Slot& s : layout->slots) {
        KVO_Static_Object* o = get_object(s.member);
        if (!o || !is_idle_member(o) || !o->get_unit_ai() || !o->get_unit_ai()->can_target(t)) continue;
        const float off = std::hypot(o->x - s.map_position.x, o->y - s.map_position.y);
        // A member more than 1 from its slot attacks only if its range exceeds that gap: one with
        // range 7 that is 3 away may, one with range 0 first has to get there.
        if (off > 1 && o->get_max_range() <= off) continue;
        if (o->get_action_type() == 9) continue;
        o->clear_path();
        o->act_on_target(t, t->x, t->y, t->z);
      }
    return 0;
  }
  if (order == ORDER_MOVE) {
    if ((!formed && test_flag(1)) || is_moving()) {
      rebuild = true;
      return 0;
    }
    // Standing still isn't arrival while a path search is awaited or a path is still active.
    if (search_wait_count > 0 || has_active_path()) return 0;
    order = NO_ORDER;
    // Must come before the test of formed, since it can make the formation formed and so keep it
    // from being released.
    settle_commanded_shape(*this);
    if (formed) {
      clear_target();
      return 0;
    }
    set_formation_flag(RELEASED, true);
    send_members_to_slots(*this, 1, -1);
    return 1;
  }
  if (order == ORDER_PURSUE) {
    // An unformed pursuit ends in one attack by all members.
    if (!get_object(member_count > 0 ? member_ids[0] : -1)) return 0;
    if (!t) {
      const KVO_Vector3 last = target_position;
      const float r = target_range;
      stop_and_clear_path();
      order = NO_ORDER;
      clear_target();
      move_to(nullptr, last.x, last.y, r, 0, 1);
      rebuild = true;
      return 0;
    }
    // A kind that has come within its reach of the target breaks off and fights on its own.
    for (int32_t k = 0; k < 4; ++k) {
      const KVO_Formation_Subgroup* g = subgroup_of_kind(k);
      // Subgroups without a range of their own don't break off here; they stay until the formation
      // as a whole arrives.
      if (!g || g->members.empty() || !(g->longest_range > 0)) continue;
      const float reach = g->longest_range;
      bool near = false;
      for (int32_t mid : g->members)
        if (KVO_Static_Object* o = get_object(mid)) {
          const float d = footprint_distance(o, t);
          // Being within 2 of the target's own range also counts, so a kind with a shorter reach
          // starts fighting once the target can nearly hit it.
          near = near || d <= reach + 2 || d <= t->get_max_range() + 2;
        }
      if (!near) continue;
      // A copy, because the attack orders below take these members out of the formation and so
      // change the subgroup's list.
      const std::vector<int32_t> ids = g->members;
      // Long reach attacks from where it stands; a shorter one first gets places round the target,
      // and attacks directly only if there are none.
      if (reach >= 7) {
        order_members_attack(ids, t, true);
        continue;
      }
      KVO_Move_Order* head = get_move_order();
      surround::surround_object(this, ids.data(), int32_t(ids.size()), t, attack_assignment,
                                head ? head->resolve_path() : nullptr, reach);
      if (!attack_assignment.empty()) order_members_attack_assigned();
      else order_members_attack(ids, t, true);
    }
    if (member_count == 0) return 1;
    // An unformed pursuit follows only when the target has moved more than 1, against 0.1 for a
    // formed one. pursue accepts the same target again here, as it refuses that only for formed
    // formations.
    if (std::hypot(t->x - target_position.x, t->y - target_position.y) > 1) {
      const float tx = t->x, ty = t->y;
      pursue(t, tx, ty);
      return 0;
    }
    if (is_moving()) rebuild = true;
    else if (!has_active_path()) set_formation_flag(TARGET_REACHED, true);
    if (std::hypot(t->x - get_position().x, t->y - get_position().y) <= target_range) {
      stop_and_clear_path();
      set_formation_flag(TARGET_REACHED, true);
    }
    if (test_formation_flag(TARGET_REACHED) && test_formation_flag(ASSIGNMENT_PENDING)) {
      set_formation_flag(ASSIGNMENT_PENDING, false);
      const std::vector<int32_t> ids = member_list();
      surround::surround_object(this, ids.data(), int32_t(ids.size()), t, attack_assignment,
                                get_move_order()->resolve_path(), target_range);
      if (!attack_assignment.empty()) order_members_attack_assigned();
      else order_members_attack(ids, t, false);
      return 1;
    }
    return 0;
  }
  // An order with an action: the members take it over once the formation is there.
  if (is_moving() && (!t || std::hypot(t->x - get_position().x, t->y - get_position().y) > target_range)) {
    rebuild = true;
    return 0;
  }
  if (t) {
    for (int32_t i = 0; i < member_count; ++i) {
      KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
      if (!o) continue;
      o->stop_actions();
      o->clear_path();
      if (order == ORDER_GROUP_ACTION) o->do_task(t, t->x, t->y, 3);
      else o->act_on_target(t, t->x, t->y, t->z);
    }
  }
  // Reset only after the loop, which reads the order to choose between a task and a plain action.
  order = NO_ORDER;
  stop_and_clear_path();
  clear_target();
  return formed ? 0 : 1;
}

// ---- who may fight ------------------------------------------------------------------------

int KVO_Formation::may_member_engage(int32_t member_id, int32_t attacker_id) {
  KVO_Static_Object* m = get_object(member_id);
  KVO_Static_Object* a = attacker_id == -1 ? nullptr : get_object(attacker_id);
  // An attacker id of -1 asks whether the member may engage at all; any other id must belong to an
  // existing object.
  if (!m || (attacker_id != -1 && !a)) return 0;
  if (!test_formation_flag(RELEASED) && !is_on_patrol_path()) {
    if (is_moving() || has_active_path()) return 0;
    if (order != NO_ORDER && order != ORDER_PURSUE) return 0;
  }
  if (stance == 3) return 0;
  const int32_t s = layout ? layout->slot_of_member(member_id) : -1;
  // A member without a slot has no place to hold, so no leash applies.
  if (s < 0) return 1;
  const KVO_Vector3 slot = layout->slots[size_t(s)].map_position;
  // How far the member would have to leave its slot to hit the attacker. An attacker 9 from the
  // slot and a range of 4 give 5, which stance 1 allows and stance 2 refuses. Without an attacker
  // it is how far the member already strays.
  const float d = a ? std::hypot(a->x - slot.x, a->y - slot.y) - m->get_max_range() : std::hypot(m->x - slot.x, m->y - slot.y);
  const float leash = stance == 2 ? 2.5f : stance == 1 ? 5.0f : stance == 0 ? 15.0f : FAR;
  return d > leash ? 0 : 1;
}

int KVO_Formation::may_formation_engage(int mode) {
  if (test_formation_flag(RELEASED) || is_on_patrol_path()) return 1;
  if (is_moving() || has_active_path()) return 0;
  if (order == NO_ORDER) return 1;
  // Reached only while standing with an order. Mode 0 then refuses, mode 1 allows a pursuit alone,
  // and other modes allow any order.
  if (mode == 0) return 0;
  if (mode == 1) return order == ORDER_PURSUE ? 1 : 0;
  return 1;
}

void KVO_Formation::engage_attacker(int32_t attacker_id, bool passive) {
  KVO_Static_Object* a = get_object(attacker_id);
  if (!a || !formed || passive || !is_idle_state()) return;
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (!o || !is_idle_member(o) || !may_member_engage(o->id, attacker_id)) continue;
    // Members that can't get within their own range of the attacker stay where they are instead of
    // leaving their place for nothing.
    if (!o->canPath(attacker_id, o->get_max_range(), nullptr, -1, -1, 0)) continue;
    o->reset_movement();
    o->act_on_target(a, a->x, a->y, a->z);
  }
}
