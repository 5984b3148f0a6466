// The formation's per-update pass: its body moves along the shared path, its values come
// from the members (who leave when dead, gone or too far behind), the shape is rebuilt when
// the formation settles, the order's progress is checked, and every member is steered to
// its slot, directly or along a path of its own, catching up at up to 1.2 times its speed.
#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"
#include "units/movement/kvo_world_path_host.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

using formation_rules::member_radius;

namespace {
// Starting value for the nearest-member searches, so the first member measured replaces it.
constexpr float FAR = 3.4028235e38f;
constexpr float QUARTER_PI = 0.7853982f;
// Used in two places: a lagging member may run at 1.2 times its own top speed, and the formation's
// speed is divided by 1.2 while SLOW_DOWN is set.
constexpr float CATCH_UP = 1.2f;
constexpr float STRAGGLER_DISTANCE = 20.0f;
constexpr float SETTLE_SECONDS = 6.0f;

// Height is left out, so slopes and cliffs don't add to the distance between a member and its
// slot.
float horizontal(KVO_Vector3 a, float x, float y) { return std::hypot(a.x - x, a.y - y); }
bool in_action(KVO_Static_Object* o) { return !formation_rules::no_action_in_progress(o); }
bool moving_state(KVO_Static_Object* o) {
  const uint8_t s = o->get_action_state();
  return s == 4 || s == 5 || s == 11;
}
bool has_move_action(KVO_Static_Object* o) { return o->has_action_of_type(1) != 0; }
// Braced vectors in this code hold height in the second place, as the {0, 1, 0} up vector in
// align_to_members shows, while the ground plane is read through the x and y fields.
KVO_Object_Vector object_vector(KVO_Vector3 v) { return {v.x, v.z, v.y}; }
}  // namespace

// Refills services and leader_unit from the member nearest the formation's position. leader points
// at the formation's own leader_unit, not at the game object, so it holds the data gathered in
// this call. When the nearest member is not a moving object, leader becomes null and update stops
// before any steering.
bool KVO_Formation::bind_leader() {
  KVO_World_Movement* mv = world_movement(world);
  services = {world, mv ? mv->host.get() : nullptr, mv ? mv->trees : nullptr, mv ? mv->avoidance.get() : nullptr};
  const int32_t lead = find_nearest_member(get_position(), -1, -1, {});
  auto* o = dynamic_cast<KVO_Moving_Object*>(get_object(lead));
  if (!o) {
    leader = nullptr;
    return false;
  }
  o->fill_path_unit(leader_unit);
  leader_unit.companions = member_list();
  leader = &leader_unit;
  return true;
}

// Returns 1 while members remain and 0 when the pass stops early or nobody is left. The order
// matters: the leader is bound before steering, members are dropped before the shared id list is
// filled, and slots are put in place before the members are steered to them.
int KVO_Formation::update() {
  if (member_ids.empty() || member_count <= 0) return 0;
  if (member_count < 2) formed = 0;
  if (test_formation_flag(DISBANDED)) return 0;
  if (!bind_leader()) return 0;
  // CENTRED makes this a one-time step: center_on_nearest_member sets the flag, so later updates
  // skip it while the flag stays set.
  if (test_flag(1) && !test_formation_flag(CENTRED) && (!layout || layout->type != HORDE)) center_on_nearest_member();
  subgroups.erase(std::remove_if(subgroups.begin(), subgroups.end(),
                                 [](const KVO_Formation_Subgroup& g) { return g.members.empty(); }),
                  subgroups.end());
  // Copied before update_steering can turn the body, because handle_heading_change compares the
  // old heading with the new one.
  const KVO_Vector3 previous_forward = working.forward;
  // Passes 0 only for an unformed formation whose shape is pending. In that case
  // handle_heading_change moves the body to a member and then steers again with 1.
  update_steering(formed || !test_formation_flag(SHAPE_PENDING) ? 1 : 0);
  if (test_formation_flag(SHAPE_PENDING)) handle_heading_change(previous_forward);
  // Taken before update_from_members removes anyone, so that reform_check can tell that members
  // left during this update.
  const int32_t count_before = member_count;
  update_from_members(1);
  // The scratch list is shared, and steer_members and steer_member hand it to the obstruction
  // tests. It has to be refilled here, after removals, or those tests would work with ids of
  // members that have left.
  std::vector<int32_t>& shared = formation_member_scratch();
  shared = member_list();
  if (layout) layout->refresh_row_ranges(*this);
  if (!reform_check(count_before)) return 0;
  steer_members();
  update_member_routes();
  if (!events.empty()) process_events();
  if (is_idle_state()) {
    // Counts milliseconds. Past 3000 it restarts at a random offset instead of zero: a draw of
    // 16384 gives 16384 * 749 / 32767 = 374. Outside the idle state the offset is redrawn on each
    // pass, so the next idle spell begins at a varying point.
    idle_timer += int32_t(std::lround(step_time() * 1000));
    if (idle_timer > 3000) idle_timer = skarn_rand() * 749 / 32767;
  } else {
    idle_timer = skarn_rand() * 749 / 32767;
  }
  return member_count > 0 ? 1 : 0;
}

// Clears the totals and rebuilds them from the members that pass the tests, so a member that
// leaves no longer counts towards speed, spacing or range. With check_stragglers other than 1,
// members of computer players are exempt from the distance test.
void KVO_Formation::update_from_members(int check_stragglers) {
  centre = {};
  height = largest_radius = smallest_radius = spacing = 0;
  shortest_range = shortest_positive_range = longest_range = second_positive_range = 0;
  extent = 0;
  sighted_count = 0;
  const float dt = step_time();
  // Read before the field is overwritten below, so that the loss of ranged status can be noticed
  // after the loop.
  const bool was_ranged = has_ranged_members != 0;
  float radius_sum = 0, slowest = 0;
  int32_t counted = 0;
  bool any_marked = false;
  bool patrol = false;
  if (KVO_Path* p = get_current_path()) patrol = p->is_patrol();
  // The index advances only when a member is kept. After a removal the same index is looked at
  // again, which relies on remove_member closing the gap and lowering member_count.
  for (int32_t i = 0; i < member_count;) {
    const int32_t mid = member_ids[size_t(i)];
    KVO_Static_Object* o = get_object(mid);
    // A member whose owner is no longer the formation's player leaves here too, just like a dead
    // one. The null test comes first because the others read the object.
    if (!o || !o->get_unit_ai() || o->hit_points < 1 || !o->owner || o->owner->player_number != player) {
      remove_member(mid);
      if (o) o->reset_movement();
      continue;
    }
    // The formation sees what its members' own scans see.
    o->get_unit_ai()->collect_visible_ids(-1, sighted.data(), sighted_count, MAX_SIGHTED);
    // Distance is measured to the member's own slot, not to the formation's centre, so a wide
    // shape doesn't shed its outer members. Patrols, members with action type 9 and members
    // without a slot are not tested; one exactly 20 away stays.
    if (!patrol && o->get_action_type() != 9 && (check_stragglers == 1 || !o->owner->is_computer_player()) && layout) {
      const int32_t s = layout->slot_of_member(mid);
      if (s >= 0 && horizontal(layout->slots[size_t(s)].map_position, o->x, o->y) > STRAGGLER_DISTANCE) {
        remove_member(mid);
        o->reset_movement();
        continue;
      }
    }
    const float r = member_radius(o);
    const float speed = o->get_max_speed();
    const float range = o->get_max_range();
    centre.x += o->x, centre.y += o->y, centre.z += o->z;
    radius_sum += r;
    // The first kept member seeds the minimums; starting from the zeros set above, they would stay
    // at zero.
    if (counted == 0) {
      largest_radius = smallest_radius = r;
      slowest = speed;
      shortest_range = longest_range = range;
      shortest_positive_range = second_positive_range = range > 0 ? range : 0;
    } else {
      largest_radius = std::max(largest_radius, r);
      smallest_radius = std::min(smallest_radius, r);
      slowest = std::min(slowest, speed);
      shortest_range = std::min(shortest_range, range);
      longest_range = std::max(longest_range, range);
      if (shortest_positive_range > 0 && range > 0) {
        shortest_positive_range = std::min(shortest_positive_range, range);
        second_positive_range = std::min(second_positive_range, range);
      }
    }
    ++counted;
    if (o->get_ai_mark() == 1) any_marked = true;
    // Seconds since action 600 was last the member's current action. In a formed formation
    // steer_members leaves a member alone until this reaches 5.
    member_timers[size_t(i)] = o->get_unit_ai()->get_current_action() == 600 ? 0 : member_timers[size_t(i)] + dt;
    if (o->container) o->reset_movement();
    ++i;
  }
  // One marked member is enough to restart the wait. reform_check holds back rebuilding until this
  // passes SETTLE_SECONDS.
  settle_timer = any_marked ? 0 : settle_timer + dt;
  // With nobody left the centre stays at zero, and the division by zero is avoided.
  if (counted > 0) {
    centre.x /= float(counted), centre.y /= float(counted), centre.z /= float(counted);
    height = centre.z;
  }
  // Three members of radius 0.5 give a spacing of 1, an extent of (0.5 + 1.5) * 2 = 4 and a trail
  // length of 3.
  spacing = 2 * largest_radius;
  extent = (largest_radius + radius_sum) * 2;
  trail_max_length = 2 * largest_radius * float(member_count);
  // SLOW_DOWN comes from the previous update's steering. If the slowest member does 1.2, the
  // formation drops to 1.0, which lets that member gain ground even at its normal speed.
  set_max_speed(test_formation_flag(SLOW_DOWN) ? slowest / CATCH_UP : slowest);
  has_ranged_members = formed && longest_range > 1e-7f ? 1 : 0;
  for (KVO_Formation_Subgroup& g : subgroups) refresh_subgroup(g);
  // When the last ranged member is gone, or the formation is no longer formed, the pursuit is
  // issued again for the same target. The object is looked up first, because target_id is cleared
  // before the call.
  if (was_ranged && !has_ranged_members && order == ORDER_PURSUE)
    if (KVO_Static_Object* t = target_kind == 1 ? get_object(target_id) : nullptr) {
      target_id = -1;
      pursue(t, t->x, t->y);
    }
  if (test_flag(1)) vote_formation_type();
}

// Moves the body onto the member closest to the averaged centre, since the average itself can fall
// on ground where nobody stands. It uses the centre from an earlier update_from_members and falls
// back to it if no member object is found.
void KVO_Formation::center_on_nearest_member() {
  KVO_Static_Object* best = nullptr;
  float best_d = FAR;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)])) {
      const float d = horizontal(centre, o->x, o->y);
      if (d < best_d) best_d = d, best = o;
    }
  clear_trail();
  if (best) set_position(best->x, best->y, best->z);
  else set_position(centre.x, centre.y, centre.z);
  align_to_members();
  set_formation_flag(CENTRED, true);
}

// Sums the members' headings and normalises the result: (1, 0) and (0, 1) give about (0.71, 0.71).
// Headings that cancel out leave the orientation as it was, avoiding a division by zero.
void KVO_Formation::align_to_members() {
  float fx = 0, fy = 0;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)])) {
      const KVO_Object_Vector f = o->get_forward();
      fx += f.x, fy += f.y;
    }
  const float l = std::hypot(fx, fy);
  if (l > 1e-7f) set_orientation({fx / l, 0, fy / l}, {0, 1, 0}, true);
}

// Moves the body onto the member nearest to a point ahead of it, in effect one near the front. The
// trail is cleared first because it belongs to the old position.
void KVO_Formation::recenter_ahead(float distance) {
  if (member_count <= 0) return;
  const KVO_Vector3 p = get_position(), f = get_forward();
  const float ax = p.x + f.x * distance, ay = p.y + f.y * distance;
  KVO_Static_Object* best = nullptr;
  float best_d = FAR;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)])) {
      const float d = std::hypot(o->x - ax, o->y - ay);
      if (d < best_d) best_d = d, best = o;
    }
  if (!best) return;
  clear_trail();
  set_position(best->x, best->y, best->z);
}

// Like recenter_ahead, but prefers members on the line through the middle, so the body lands at
// the front centre and not on a front corner. Other members are considered only when that line is
// empty.
void KVO_Formation::recenter_on_front(float distance) {
  const KVO_Vector3 p = get_position(), f = get_forward();
  const float ax = p.x + f.x * distance, ay = p.y + f.y * distance;
  const KVO_Vector3 ref = test_flag(1) ? centre : p;
  // A flank keeps its reference point if the nearest member could stand there, and is not pulled
  // onto one of its members.
  if (layout && layout->type == FLANK)
    if (KVO_Static_Object* lead = get_object(find_nearest_member(p, -1, -1, {}));
        lead && lead->is_area_clear(ref.x, ref.y, 0, 0)) {
      set_position(ref.x, ref.y, ref.z);
      return;
    }
  // The sideways offset is taken along one map axis, not at a true right angle to the heading.
  // With a heading of (0.8, 0.6), x counts as forward and the difference in y as sideways.
  const bool along_x = std::fabs(f.x) >= std::fabs(f.y);
  std::vector<KVO_Static_Object*> centre_line;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)])) {
      const float lateral = along_x ? o->y - ref.y : o->x - ref.x;
      // Half the spacing equals the largest member radius, so the strip is one large member wide.
      if (std::fabs(lateral) < spacing / 2) centre_line.push_back(o);
    }
  KVO_Static_Object* chosen = nullptr;
  auto nearest_ahead = [&](const std::vector<KVO_Static_Object*>& list) {
    float best = FAR;
    for (KVO_Static_Object* o : list)
      if (const float d = std::hypot(o->x - ax, o->y - ay); d < best) best = d, chosen = o;
  };
  if (centre_line.size() == 1) chosen = centre_line[0];
  else if (!centre_line.empty()) nearest_ahead(centre_line);
  else {
    std::vector<KVO_Static_Object*> all;
    for (int32_t i = 0; i < member_count; ++i)
      if (KVO_Static_Object* o = get_object(member_ids[size_t(i)])) all.push_back(o);
    nearest_ahead(all);
  }
  if (!chosen) return;
  clear_trail();
  set_position(chosen->x, chosen->y, chosen->z);
}

// Finishes a pending shape. A formed formation just moves its body forward; an unformed one that
// turned by more than 45 degrees gets a new layout, and a smaller turn at most recentres it.
void KVO_Formation::handle_heading_change(KVO_Vector3 previous_forward) {
  if (formed) {
    recenter_ahead(2);
  } else {
    const float turned = std::fabs(signed_angle_to(working.forward, previous_forward, 0, 0));
    if (turned > QUARTER_PI) {
      clear_trail();
      // A point 100 ahead is far off compared with the shape, so the member nearest to it is close
      // to being the foremost one.
      recenter_on_front(100);
      formation_layout::build_layout(*this, -1);
      if (layout) {
        // Old assignments are wiped so that assign_members deals out the slots for the new heading
        // from scratch.
        for (KVO_Formation_Slot& s : layout->slots) s.member = -1, s.assigned = 0;
        formation_layout::assign_members(*this);
      }
    } else if (test_flag(1)) {
      recenter_on_front(100);
    }
  }
  // The body may have moved above, so the path is trimmed and steering run again before
  // place_slots works from the new position and heading. The pending flag is cleared last.
  trim_path();
  update_steering(1);
  bool reassigned = false;
  formation_layout::place_slots(*this, reassigned, false);
  set_formation_flag(SHAPE_PENDING, false);
}

// Decides whether losses or a dirty layout call for a rebuild now or later. Returning 0 ends the
// update before members are steered.
int KVO_Formation::reform_check(int32_t count_before) {
  bool rebuild = false, refill = false;
  if (member_count != count_before) {
    // A user-defined shape in pursuit is kept, and refill_slots runs on it instead of a rebuild.
    // Otherwise a loss during the settling time is remembered in MEMBERSHIP_CHANGED and acted on
    // once the timer has passed 6 seconds.
    if (order == ORDER_PURSUE && layout && layout->type == USER_DEFINED) refill = true;
    else if (settle_timer > SETTLE_SECONDS) rebuild = true;
    else set_formation_flag(MEMBERSHIP_CHANGED, true);
  }
  if (test_formation_flag(MEMBERSHIP_CHANGED) && settle_timer > SETTLE_SECONDS) {
    rebuild = true;
    set_formation_flag(MEMBERSHIP_CHANGED, false);
    // One rebuild serves both reasons, so the dirty flag is dropped as well. On its own, that flag
    // also has to wait for an idle state.
    set_formation_flag(LAYOUT_DIRTY, false);
  }
  if (test_formation_flag(LAYOUT_DIRTY) && settle_timer > SETTLE_SECONDS && is_idle_state()) {
    rebuild = true;
    set_formation_flag(LAYOUT_DIRTY, false);
  }
  if (check_order_progress(rebuild)) return 0;
  if (refill && layout) {
    formation_layout::refill_slots(*this);
    return 1;
  }
  if (rebuild) formation_layout::build_layout(*this, -1);
  return 1;
}

// Steers members that have a slot and halts those without one if they drift with no move action.
// SLOW_DOWN is cleared first, so its value afterwards reflects this pass alone.
void KVO_Formation::steer_members() {
  set_formation_flag(SLOW_DOWN, false);
  if (!layout || layout->slots.empty()) return;
  KVO_World_Movement* mv = world_movement(world);
  const std::vector<int32_t>& shared = formation_member_scratch();
  const float dt = step_time();
  for (int32_t i = 0; i < member_count; ++i) {
    const int32_t mid = member_ids[size_t(i)];
    KVO_Static_Object* o = get_object(mid);
    if (!o) continue;
    const int32_t si = layout->slot_of_member(mid);
    if (si < 0) {
      if (o->has_velocity() && !has_move_action(o) && !moving_state(o)) o->reset_movement();
      continue;
    }
    if (formed && member_timers[size_t(i)] < 5) continue;
    KVO_Formation_Slot& slot = layout->slots[size_t(si)];
    KVO_Member_Route& r = routes[size_t(i)];
    // A member keeps its own route only while the straight line to its slot is blocked and both
    // time and distance remain. Once the line is clear the route is dropped and the member is
    // steered directly in the same update.
    if (r.active) {
      bool obstructed = false;
      if (mv && o->master) {
        KVO_Path_Hit hit;
        // Stays empty when the restriction index is negative or out of range; the mask is then
        // made from an empty row.
        std::vector<float> row;
        if (o->master->terrain_restriction >= 0 && size_t(o->master->terrain_restriction) < world->restriction_factors.size())
          row = world->restriction_factors[size_t(o->master->terrain_restriction)];
        obstructed = mv->host->segment_obstructions(o->x, o->y, slot.map_position.x, slot.map_position.y,
                                                    o->master->x_radius, mv->host->terrain_class_mask(row),
                                                    shared.data(), int32_t(shared.size()), player, nullptr, 0, &hit,
                                                    1) > 0;
      }
      if (obstructed) {
        r.time_left -= dt;
        if (r.time_left > 0 && r.distance_left > 0) continue;
      }
      o->clear_path();
      r = KVO_Member_Route{};
    }
    steer_member(mid, i, slot);
  }
}

// Advances one member towards its slot: it settles an arrived member, leaves a busy one to its
// action, asks for a route when the straight line is blocked, and otherwise turns it and sets its
// speed. Slot state 0 means under way, and 1, 2 and 3 are the steps to standing in place.
void KVO_Formation::steer_member(int32_t member_id, int32_t index, KVO_Formation_Slot& slot) {
  KVO_Static_Object* o = get_object(member_id);
  if (!o || !o->get_unit_ai()) return;
  KVO_Member_Route& r = routes[size_t(index)];
  UnitAIModule* ai = o->get_unit_ai();
  const float d = horizontal(slot.map_position, o->x, o->y);
  if (d <= 1e-7f && slot.state == 3) {
    r.retries = 0;
    ai->home_x = slot.map_position.x, ai->home_y = slot.map_position.y;
    return;
  }
  // After the eleventh failed try the member stands still for a second instead of searching for a
  // path on every update. update_member_routes counts the wait down.
  if (r.retries > 10) {
    r = KVO_Member_Route{};
    r.active = 1;
    r.kind = 2;
    r.destination = {o->x, o->z, o->y};
    r.time_left = 1;
    r.last_position = r.destination;
    o->reset_movement();
    set_formation_flag(SLOW_DOWN, true);
    return;
  }
  if (in_action(o) || ai->get_current_action() != -1) {
    // Removes velocity left over from steering, which would otherwise carry the busy member along.
    // Members that are moving as part of their action keep theirs.
    if (!has_move_action(o) && !moving_state(o) && o->has_velocity()) o->reset_movement();
    r.retries = 0;
    return;
  }
  // A settled slot opens again as soon as the formation moves or gets a path; otherwise its member
  // would stay behind.
  if (slot.state == 3 && (is_moving() || has_active_path())) slot.state = 0;
  // The unsigned difference read as signed survives a wrap of the clock: placed at 0xFFFFFFFB and
  // checked at 5, it gives 10, still positive.
  if (int32_t(uint32_t(now()) - uint32_t(slot.placement_time)) > 0) {   // placed before this moment
    // These are separate tests, not else branches, so a slot in state 1 can reach 3 in a single
    // pass.
    if (slot.state == 1) {
      slot.state = 2;
      o->reset_movement();
    }
    if (slot.state == 2) {
      slot.state = 3;
      if (!is_moving()) {
        // Puts the member exactly on its slot, which lets the zero-distance test near the top
        // succeed on later updates. Its own height is kept.
        o->set_position(slot.map_position.x, slot.map_position.y, o->z);
        o->set_orientation(object_vector(get_forward()), object_vector(get_up()));
      }
    }
    if (slot.state == 3) {
      o->show_standing_graphic();
      if (!is_moving()) o->set_orientation(object_vector(get_forward()), object_vector(get_up()));
      r.retries = 0;
      return;
    }
  }
  KVO_World_Movement* mv = world_movement(world);
  bool obstructed = false;
  if (mv && o->master) {
    const std::vector<int32_t>& shared = formation_member_scratch();
    KVO_Path_Hit hit;
    std::vector<float> row;
    if (o->master->terrain_restriction >= 0 && size_t(o->master->terrain_restriction) < world->restriction_factors.size())
      row = world->restriction_factors[size_t(o->master->terrain_restriction)];
    obstructed = mv->host->segment_obstructions(o->x, o->y, slot.map_position.x, slot.map_position.y,
                                                o->master->x_radius, mv->host->terrain_class_mask(row), shared.data(),
                                                int32_t(shared.size()), player, nullptr, 0, &hit, 1) > 0;
  }
  if (obstructed) {
    route_member_to_slot(o, slot.map_position, index, d);
    return;
  }
  const float dt = step_time();
  KVO_Object_Vector heading;
  const KVO_Object_Vector here{o->x, o->z, o->y};
  o->heading_to(here, object_vector(slot.map_position), heading);
  int limited = 0;
  // Such a member is given a hundred times the step for turning: a step of 0.05 seconds counts as
  // 5.
  const bool fast_turn = o->master && (o->master->movement_layer & 2);   // prototypes that turn on the spot
  const float a = o->turn_step(o->get_forward(), heading, fast_turn ? dt * 100 : dt, limited);
  o->rotate(a);
  // Has to follow the rotation, since the prediction uses the new heading. The arrival test gets
  // both the current and the predicted position.
  const KVO_Object_Vector next = o->predict_position(o->get_forward(), dt);
  slot.state = arrival_test(slot.map_position, {o->x, o->z, o->y}, {next.x, next.z, next.y});
  set_member_speed(o, slot.state, d);
  ai->home_x = slot.map_position.x, ai->home_y = slot.map_position.y;
}

// Picks the speed from the distance left. Within its own radius the member matches the formation;
// farther out it also asks the formation to slow down for the next update.
void KVO_Formation::set_member_speed(KVO_Static_Object* o, int result, float d) {
  if (result == 2) {
    o->reset_movement();
    o->show_standing_graphic();
    return;
  }
  if (d <= member_radius(o)) {
    o->set_forward_speed(max_speed);
    o->show_moving_graphic();
    return;
  }
  set_formation_flag(SLOW_DOWN, true);
  const float s = o->get_max_speed();
  if (d >= 5) {
    o->set_forward_speed(s);
    o->show_moving_graphic();
    return;
  }
  // Rises evenly from normal speed to 1.2 times over the first 3 units, then holds until 5. With a
  // top speed of 2, a distance of 1.5 gives 2.2 and a distance of 4 gives 2.4.
  o->set_forward_speed(d >= 3 ? s * CATCH_UP : s + d * (CATCH_UP * s - s) / 3);
  if (!o->show_second_moving_graphic()) o->show_moving_graphic();
}

// Tries ever looser goals: the slot, points one to four units ahead, the formation's own position,
// and finally a search on whole coordinates. A path that isn't handed to the member is given back
// to the world, and a failure adds to the retries that steer_member checks.
void KVO_Formation::route_member_to_slot(KVO_Static_Object* o, KVO_Vector3 slot_position, int32_t index, float d) {
  KVO_Member_Route& r = routes[size_t(index)];
  KVO_World_Movement* mv = world_movement(world);
  KVO_Path* path = world && mv ? world->new_path() : nullptr;
  auto fail = [&] {
    if (path) world->delete_path(path);
    o->reset_movement();
    ++r.retries;
  };
  if (!path || !o->master) return fail();
  std::vector<float> row;
  if (o->master->terrain_restriction >= 0 && size_t(o->master->terrain_restriction) < world->restriction_factors.size())
    row = world->restriction_factors[size_t(o->master->terrain_restriction)];
  const std::vector<int32_t> ignore = member_list();
  const float radius = o->master->x_radius;
  const int32_t pn = o->owner ? o->owner->player_number : 0;
  auto search = [&](KVO_Vector3 to) {
    // Each attempt starts from an empty path, so the path holds the outcome of the latest search
    // and found has to be taken from that one.
    path->clear();
    return path_finder().find_path(mv->avoidance.get(), o->x, o->y, to.x, to.y, radius, radius, -1, ignore.data(),
                                   int32_t(ignore.size()), nullptr, 0, path, row, false, pn);
  };
  KVO_Vector3 aimed = slot_position;
  int result = 0;
  bool found = false;
  if (o->is_area_clear(slot_position.x, slot_position.y, 0, 0)) {
    result = search(slot_position);
    found = result == 1 || result == 2;
  }
  if (!found) {
    // With the formation under way the member heads the way the formation faces; otherwise it
    // heads for its slot.
    const bool going = is_moving() || has_active_path();
    float dx = going ? get_forward().x : slot_position.x - o->x, dy = going ? get_forward().y : slot_position.y - o->y;
    const float l = std::hypot(dx, dy);
    if (l > 0) dx /= l, dy /= l;
    result = 0;
    // Result 1 ends the tries, while result 2 is usable but lets the loop look for something
    // better farther on.
    for (int k = 1; k <= 4 && result != 1; ++k) {
      const KVO_Vector3 p{o->x + dx * float(k), o->z, o->y + dy * float(k)};
      if (!o->is_area_clear(p.x, p.y, 0, 0)) continue;
      result = search(p);
      if (result == 1 || result == 2) aimed = p;
    }
    found = result == 1 || result == 2;
    if (!found) {
      const KVO_Vector3 own = get_position();
      if (o->is_area_clear(own.x, own.y, 0, 0)) {
        result = search(own);
        found = result == 1 || result == 2;
        if (found) aimed = own;
      }
    }
    if (!found) {
      path->clear();
      KVO_Path_Unit u;
      if (auto* m = dynamic_cast<KVO_Moving_Object*>(o)) m->fill_path_unit(u);
      u.companions = ignore;
      float cost = 0;
      path_finder().search(int32_t(o->x), int32_t(o->y), int32_t(slot_position.x), int32_t(slot_position.y), &u,
                           radius, -1, &cost, -1, -1, path, 0);
      // Fewer than three waypoints counts as no route. The goal becomes the last waypoint, which
      // may lie short of the slot.
      found = path->get_count() >= 3;
      if (found) aimed = path->get_waypoint(path->get_count() - 1);
    }
  }
  if (!found) return fail();
  path->created = int32_t(world->time);
  path->compute_length();
  // While the formation stands still, a detour that ends farther from the slot than the member
  // already is gets thrown away. If it is 4 away and the path ends 5 away, it stays put, and this
  // doesn't count as a failure.
  if (!is_moving() && !has_active_path()) {
    const KVO_Waypoint last = path->get_waypoint(path->get_count() - 1);
    if (std::hypot(last.x - slot_position.x, last.y - slot_position.y) > d) {
      o->reset_movement();
      o->show_standing_graphic();
      r.retries = 0;
      world->delete_path(path);
      return;
    }
  }
  // On refusal fail deletes the path, so the member must not hold on to a path it has turned down.
  if (!o->set_path_order(path, -1, 0, 0)) return fail();
  // Saved and put back around set_member_route, so that a new route doesn't lose the failure
  // count.
  const int32_t retries = r.retries;
  set_member_route(o->id, path->id, 0, aimed, 3, 3);
  r.retries = retries;
}

// Runs after steer_members, so a route given in this update already moves its member now. Kind 2
// is a timed halt; other kinds follow their path until update_movement returns 1 or 2.
void KVO_Formation::update_member_routes() {
  const float dt = step_time();
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Member_Route& r = routes[size_t(i)];
    if (!r.active) continue;
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (!o) continue;
    if (r.kind == 2) {
      o->reset_movement();
      o->show_standing_graphic();
      r.time_left -= dt;
      if (r.time_left <= 0) {
        const int32_t retries = r.retries;
        r = KVO_Member_Route{};
        // A count above the limit is reset, or steer_member would halt the member again straight
        // away.
        r.retries = retries > 10 ? 0 : retries;
        o->clear_path();
      }
      continue;
    }
    const int result = o->update_movement();
    if (result == 1 || result == 2) {
      const int32_t retries = r.retries;
      r = KVO_Member_Route{};
      r.retries = retries;
      continue;
    }
    o->show_moving_graphic();
    // Counts the ground actually covered, not the planned length. steer_members drops the route
    // once this runs out, even if the line is still blocked.
    r.distance_left -= horizontal(r.last_position, o->x, o->y);
    r.last_position = {o->x, o->z, o->y};
  }
}
