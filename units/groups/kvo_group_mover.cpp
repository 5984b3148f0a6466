// The group mover: orientation, its saved record, and steering along its move orders with
// the three levels of path planning.
#include "units/groups/kvo_group_mover.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "app/core/record_io.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_game_world.h"

namespace {
// Carries a point with an orientation along a chain of move orders, one step per update_steering
// call. steer works on the head of the chain: plan puts a finer order on top of a coarser one, and
// when the finer one is used up the head falls back to its parent. Steering picks a turn and a
// forward speed. update_steering then moves the working state and copies it to the committed
// state, which the position and direction getters read. save and load must keep the same field
// order, and the chain is stored with its oldest order first.
constexpr float PI2 = 6.28318530718f;
float length3(KVO_Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z + v.y * v.y); }
// A zero vector comes back unchanged, which avoids a division by zero, so callers can't assume
// that the result has length 1.
KVO_Vector3 normalised(KVO_Vector3 v) {
  const float l = length3(v);
  return l > 0 ? KVO_Vector3{v.x / l, v.z / l, v.y / l} : v;
}
// Components in (x, altitude, y) order, as the vectors are stored.
KVO_Vector3 cross(KVO_Vector3 a, KVO_Vector3 b) {
  return {a.z * b.y - a.y * b.z, a.y * b.x - a.x * b.y, a.x * b.z - a.z * b.x};
}
float dot(KVO_Vector3 a, KVO_Vector3 b) { return a.x * b.x + a.z * b.z + a.y * b.y; }
// Altitude is left out, so waypoint and range tests don't depend on height differences.
float horizontal(KVO_Vector3 a, KVO_Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void kvo_write_vector(KVO_Byte_Writer& w, KVO_Vector3 v) {
  w.f32(v.x);
  w.f32(v.z);
  w.f32(v.y);
}
// The reads must follow the order in kvo_write_vector: altitude is the second value, not the
// third.
KVO_Vector3 kvo_read_vector(KVO_Byte_Reader& r) {
  KVO_Vector3 v;
  v.x = r.f32();
  v.z = r.f32();
  v.y = r.f32();
  return v;
}

// An empty order exists from the start because the other methods use move_order without a null
// check.
KVO_Group_Mover::KVO_Group_Mover(const KVO_Movement_Services& s)
    : services(s), move_order(new KVO_Move_Order(s.world)) {}

KVO_Group_Mover::~KVO_Group_Mover() { delete move_order; }

// Both states are written, so a jump shows in get_position at once instead of after the next
// update. The parameters come as x, y, altitude but are stored as x, altitude, y.
void KVO_Group_Mover::set_position(float x, float y, float z) {
  working.position = committed.position = {x, z, y};
  flags |= MOVED;
}

bool KVO_Group_Mover::set_orientation(KVO_Vector3 forward, KVO_Vector3 up, bool reset_committed) {
  // The test uses the vectors as passed in, before normalising, so the 0.05 limit is a limit on
  // the angle only for unit vectors. A refused call changes nothing.
  if (std::fabs(dot(forward, up)) > 0.05f) return false;
  // Side is up cross forward. With forward along +x and up along altitude it is -y, which matches
  // the default Orientation and the turning sense that turn_by relies on.
  working.side = normalised(cross(up, forward));
  working.forward = normalised(forward);
  working.up = normalised(up);
  if (reset_committed) committed.forward = working.forward, committed.up = working.up, committed.side = working.side;
  flags |= MOVED;
  return true;
}

bool KVO_Group_Mover::set_turn_radius(float radius, float speed) {
  if (radius == 0 || speed == 0) return false;
  turn_radius = radius, turn_speed = speed;
  // This reduces to speed / radius, in radians per unit of time: radius 4 at speed 2 takes about
  // 12.57 for a full circle, which gives 0.5. Zero inputs are refused above, so neither division
  // meets a zero.
  turn_rate = PI2 / (radius * PI2 / speed);
  return true;
}

void KVO_Group_Mover::set_turn_period(float period) {
  turn_period = period;
  // A period of 0 means no limit on the rate, expressed as the largest float instead of a division
  // by zero.
  period_rate = period == 0 ? 3.4028235e38f : PI2 / period;
}

// Only the forward slot is cleared. Side and vertical speeds keep their values and still move the
// point in update_steering.
void KVO_Group_Mover::stop() {
  velocity.y = 0;
  acceleration.y = 0;
}

void KVO_Group_Mover::stop_and_clear_path() {
  stop();
  move_order->clear();
}

void KVO_Group_Mover::commit_movement() { flags &= ~(MOVED | PLACEMENT_PENDING); }

void KVO_Group_Mover::set_flag(int n, bool on) {
  if (n < 0 || n > 31) return;
  // The shift is done unsigned so that bit 31 can be set without overflowing a signed int.
  if (on) flags |= int32_t(1u << n);
  else flags &= ~int32_t(1u << n);
}

bool KVO_Group_Mover::has_active_path() const { return move_order->state == 1 || move_order->state == 2; }

// Drops the finer orders from the head until a kind 2 order or the root is reached, then makes a
// kind 2 order plan again from waypoint 1 with fresh retries. A lone order has no plan on top of
// it and is left alone.
void KVO_Group_Mover::trim_path() {
  if (!move_order->parent) return;
  while (move_order->parent && move_order->kind != 2) {
    // The parent is detached before the child is deleted, because the link to it lives in the
    // child.
    KVO_Move_Order* parent = move_order->detach_parent();
    delete move_order;
    move_order = parent;
  }
  if (move_order->kind == 2) {
    move_order->waypoint_index = 1;
    move_order->state = KVO_Move_Order::NEEDS_PATH;
    move_order->retries = 10;
  } else {
    move_order->clear();
  }
}

KVO_Path* KVO_Group_Mover::get_current_path() {
  if (!move_order->parent) return nullptr;
  KVO_Move_Order* root = move_order->get_last_sub_order();
  return root->resolve_path();
}

bool KVO_Group_Mover::is_on_last_waypoint() {
  if (!move_order->parent) return false;
  KVO_Move_Order* root = move_order->get_last_sub_order();
  KVO_Path* p = root->resolve_path();
  // The index may already have run past the end, hence the comparison with >=: for four waypoints,
  // 3 and above count as last.
  return p && root->waypoint_index >= p->get_count() - 1;
}

float KVO_Group_Mover::signed_angle_to(KVO_Vector3 wanted, KVO_Vector3 current, float dt, int limit) const {
  // Rounding can push the dot product of two unit vectors slightly outside -1 to 1, where acos
  // gives NaN.
  const float c = std::fmax(-1.0f, std::fmin(1.0f, dot(normalised(wanted), normalised(current))));
  float a = std::acos(c);
  // With limit 1 the turn is capped at what turn_rate allows in dt: a rate of 0.5 and a dt of 0.1
  // allow 0.05 radians per step.
  if (limit == 1) a = std::fmin(a, dt * turn_rate);
  // The sign matches turn_by. From current +x to wanted +y the altitude part of the cross product
  // is positive, so the angle is negative and turns away from side, which is -y.
  return cross(wanted, current).z > 0 ? -a : a;
}

// Returns 0 while the step does not pass the waypoint's distance, 1 when it overshoots but ends no
// farther from the waypoint than it began, and 2 otherwise or for steps under 0.1. With the
// waypoint 1 ahead, a step of 1.5 ends 0.5 past it and gives 1, while a step of 3 ends 2 past it
// and gives 2.
int KVO_Group_Mover::arrival_test(KVO_Vector3 waypoint, KVO_Vector3 from, KVO_Vector3 to) {
  const float step = horizontal(from, to);
  const float d = horizontal(from, waypoint);
  if (step <= d) return 0;
  return d >= horizontal(to, waypoint) && step >= 0.1f ? 1 : 2;
}

// Turning about up: a positive angle turns forward toward side.
void KVO_Group_Mover::turn_by(float angle) {
  if (std::fabs(angle) <= 1e-7f) return;
  const float c = std::cos(angle), s = std::sin(angle);
  // Both new axes are computed from the old pair, so copies are needed before forward is
  // overwritten. Normalising afterwards stops rounding errors from building up over many small
  // turns.
  const KVO_Vector3 f = working.forward, sd = working.side;
  working.forward = normalised({f.x * c + sd.x * s, f.z * c + sd.z * s, f.y * c + sd.y * s});
  working.side = normalised({sd.x * c - f.x * s, sd.z * c - f.z * s, sd.y * c - f.y * s});
  flags |= MOVED;
}

float KVO_Group_Mover::target_distance() const {
  KVO_Path_Target t;
  // Without a leader, a host or a known target the distance is FLT_MAX, which compares as out of
  // range in steer and so sends a finished order back to its parent.
  if (!leader || !services.host || move_order->target_id == -1 || !services.host->get_target(move_order->target_id, t))
    return FLT_MAX;
  // The leader lends its size, but the distance is measured from the mover's own position, so a
  // copy is changed and not the leader.
  KVO_Path_Unit at = *leader;
  at.x = working.position.x, at.y = working.position.y;
  return footprint_distance(at, t);
}

// Moves the head order on to its next waypoint and decides its state: plan again, arrived, or keep
// walking. A kind 0 order with waypoints left keeps its state, since its path can be walked as it
// is.
bool KVO_Group_Mover::advance_waypoint(KVO_Path* path) {
  KVO_Move_Order* o = move_order;
  if (o->test_flag(KVO_Move_Order::INC_SUB_WP_NU)) {
    if (o->waypoint_index >= 0 && o->waypoint_index < path->get_count()) {
      // The step that reached this waypoint may have overshot it. Putting the position exactly on
      // it keeps the error from carrying over into the next leg.
      const KVO_Waypoint w = path->get_waypoint(o->waypoint_index);
      set_position(w.x, w.y, w.z);
    }
    o->flags &= ~KVO_Move_Order::INC_SUB_WP_NU;
  }
  o->flags &= ~KVO_Move_Order::INC_WP_NU;
  ++o->waypoint_index;
  if (path->is_patrol()) {
    // The index was already raised above, so the patrol path is asked for the successor of the old
    // one.
    o->waypoint_index = path->next_index(o->waypoint_index - 1, 1);
    o->state = KVO_Move_Order::NEEDS_PATH;
    return true;
  }
  const KVO_Waypoint prev = path->get_waypoint(o->waypoint_index - 1);
  const float d = horizontal(working.position, prev);
  float e;
  if (o->target_id != -1) {
    // e is what remains beyond the wanted range, with 0.1 of slack: at distance 2.05 with range 2
    // it is -0.05, which counts as arrived. A touched target sets it to 0, with the same result.
    e = target_distance() - o->range - 0.1f;
    if (o->test_flag(KVO_Move_Order::TARGET_TOUCHED)) o->flags &= ~KVO_Move_Order::TARGET_TOUCHED, e = 0;
  } else {
    e = d - o->range - 0.1f;
  }
  if (o->waypoint_index >= path->get_count()) {
    // Orders without a target, other than kind 0, also accept ending up to 1 short of the range.
    if (e < 1e-7f || (o->target_id == -1 && e < 1.0f && o->kind != 0)) {
      o->state = KVO_Move_Order::ARRIVED;
    } else if (d >= 1e-7f) {
      // The path is used up but the goal isn't reached, so the index goes back to the last
      // waypoint and a new plan is made towards it.
      --o->waypoint_index;
      o->state = KVO_Move_Order::NEEDS_PATH;
    } else {
      // A group that cannot go on has arrived as far as it gets.
      o->state = KVO_Move_Order::ARRIVED;
    }
  } else if (o->kind > 0) {
    o->state = KVO_Move_Order::NEEDS_PATH;
  }
  return true;
}

// Tries the planners from coarse to fine for the head order's current waypoint and puts the result
// on the chain as a new head. Returning true asks steer for another pass; false with end set
// finishes this step; false without end means there is a path to walk.
bool KVO_Group_Mover::plan(int use_budget, KVO_Path* path, const KVO_Waypoint& wp, float target_d, bool& end) {
  KVO_Move_Order* o = move_order;
  end = false;
  // A refused search stops the mover and raises the wait count, which is handed to the host on the
  // next attempt. The count returns to 0 once a search goes ahead.
  if (use_budget == 1 && !services.host->may_search_path(leader->player, search_wait_count)) {
    stop();
    ++search_wait_count;
    end = true;
    return false;
  }
  services.host->count_path_search(leader->player);
  search_wait_count = 0;
  KVO_Path* root_path = o->get_last_path();
  // Each attempt costs a retry, except on a patrol. When none are left, the order is finished
  // instead of searching again on every step.
  if (!(root_path && root_path->is_patrol()) && o->take_retry(1) <= 0) {
    o->finish();
    stop();
    end = true;
    return false;
  }
  KVO_Game_World* world = services.world;
  KVO_Move_Order* sub = new (std::nothrow) KVO_Move_Order(world);
  KVO_Path* np = world ? world->new_path() : nullptr;
  // The order and the path are needed together, so if either is absent the other is released.
  // Having no world ends up here as well.
  if (!sub || !np) {
    delete sub;
    if (np) world->delete_path(np);
    o->finish();
    stop();
    end = true;
    return false;
  }
  int found = 0;
  bool mid = false;
  const KVO_Vector3 pos = working.position;
  const float d = horizontal(pos, wp);
  // The length has to be refreshed after every planner, since the tests further down judge the
  // path by its length.
  const auto stamp = [&] {
    np->created = world->world_time();
    np->compute_length();
  };
  const auto straight = [&] {
    np->clear();
    np->append_waypoint(pos);
    np->append_waypoint(wp);
  };
  KVO_Path_Target target;
  const bool has_target = o->target_id != -1 && services.host->get_target(o->target_id, target);
  // The passability tree serves only kind 2 orders with more than 5 to go. If there is no tree for
  // the leader's restriction, a straight line stands in and the next level works out the details.
  if (o->kind == 2 && d > 5.0f) {
    KVO_Passability_Tree* tree = services.trees ? services.trees->find_tree(leader->restriction) : nullptr;
    if (tree) {
      const uint8_t r = tree->find_path(np, pos.x, pos.y, wp.x, wp.y, (has_target ? target.radius_x : 0) + leader->radius_x,
                                        o->range, 0, 0, nullptr);
      if (r == 1 || r == 2) {
        mid = true, found = 1;
        // A route that ends farther from the waypoint than the mover is now would lead it away, so
        // it is discarded.
        if (horizontal(np->get_waypoint(np->get_count() - 1), wp) > d) np->clear(), found = 0;
      }
    } else {
      straight();
      mid = true, found = 1;
    }
    stamp();
  }
  // Within 10, the avoidance search replaces a missing route or one with no intermediate point.
  // Its result is walked directly, so mid is cleared. At distance 7, for example, a two-point
  // straight line is replaced.
  if ((!found || np->get_count() <= 2) && d <= 10.0f && services.avoidance) {
    np->clear();
    mid = false;
    // The leader, its companions and the target must not block the route: the first two move along
    // with it, and the last is where it ends.
    std::vector<int32_t> ignore{leader->id};
    for (int32_t id : leader->companions) ignore.push_back(id);
    if (has_target) ignore.push_back(o->target_id);
    const uint32_t mask = services.host->terrain_class_mask(leader->restriction);
    services.avoidance->prepare(1, ignore.data(), int32_t(ignore.size()), mask);
    const int r = services.avoidance->find_avoidance_path(pos.x, pos.y, leader->radius_x, wp.x, wp.y,
                                                          has_target ? o->target_id : -1, o->range, mask, np, false,
                                                          leader->player, nullptr, 0, 0);
    stamp();
    if (r != 3 && r != 4 && np->length > 1e-7f) found = 1;
  }
  // For the last stretch a direct line will do if nothing obstructs it. The waypoint must lie at
  // least the leader's radius inside the map edges.
  if (!found && (d < 1.0f || target_d < 1.0f) && wp.x >= leader->radius_x && wp.y >= leader->radius_y &&
      wp.x <= services.host->map_width() - leader->radius_x && wp.y <= services.host->map_height() - leader->radius_y) {
    KVO_Path_Hit hit;
    std::vector<int32_t> ignore{leader->id};
    for (int32_t id : leader->companions) ignore.push_back(id);
    if (services.host->segment_obstructions(pos.x, pos.y, wp.x, wp.y, leader->radius_x,
                                            services.host->terrain_class_mask(leader->restriction), ignore.data(),
                                            int32_t(ignore.size()), leader->player, nullptr, 0, &hit, 1) == 0) {
      straight();
      stamp();
      found = 1;
    }
  }
  // No usable route so far, so the path finder gets its turn. It receives whole coordinates: 12.7
  // is passed as 12.
  if (!(np->get_count() >= 2 && np->length >= 0.01f)) {
    np->clear();
    mid = false;
    found = path_finder().search(int32_t(pos.x), int32_t(pos.y), int32_t(wp.x), int32_t(wp.y), leader, o->range,
                                 o->target_id, nullptr, -1, -1, np, 0);
    stamp();
    if (np->length < 1e-7f) {
      found = 0;
    } else if (horizontal(np->get_waypoint(np->get_count() - 1), wp) > d) {
      // The path is emptied but found keeps its value, which the failure handling below uses to
      // choose between dropping the order and moving on.
      np->clear();
      np->length = 0;
    }
  }
  if (np->get_count() >= 2 && np->length >= 1e-7f) {
    o->state = KVO_Move_Order::WALKING;
    // Success refills the retries, so only failures in a row use them up.
    o->retries = 10;
    sub->set_chain(o, found == 1 ? 1 : 2);
    sub->range = o->range;
    sub->target_id = o->target_id;
    move_order = sub;
    if (mid && o->kind == 2) {
      // A coarse route becomes a kind 1 order, and the pass this asks for works on that order. Any
      // other route becomes kind 0 and is walked directly.
      sub->follow_path_to_target(np, o->range, o->target_id);
      sub->kind = 1;
      return true;
    }
    sub->follow_path(np);
    sub->kind = 0;
    return false;
  }
  delete sub;
  world->delete_path(np);
  if (has_target && o->test_flag(KVO_Move_Order::TARGET_TOUCHED)) o->flags &= ~KVO_Move_Order::TARGET_TOUCHED;
  const bool patrol = path->is_patrol();
  if (found == 1) {
    if (patrol) {
      // A patrol skips a waypoint that it can't get a route to, instead of ending.
      o->flags |= KVO_Move_Order::INC_WP_NU;
      return true;
    }
    stop_and_clear_path();
    end = true;
    return false;
  }
  // With waypoints left, the unreachable one is passed over and the next is tried in the same
  // step.
  if (o->waypoint_index < path->get_count() - 1) {
    o->flags |= KVO_Move_Order::INC_WP_NU;
    return true;
  }
  if (o->retries > 0) {
    stop();
    end = true;
    return false;
  }
  if (patrol) {
    // steer counts this delay down and holds the mover still meanwhile, so the search isn't
    // repeated at once.
    o->delay = 0.5f;
    end = true;
    return false;
  }
  if (o->kind >= 2 || !o->has_more_waypoints()) {
    o->state = KVO_Move_Order::STOPPED;
    stop();
    end = true;
    return false;
  }
  // The next pass sees this state and hands control back to the parent order.
  o->state = KVO_Move_Order::GIVEN_UP;
  return true;
}

void KVO_Group_Mover::steer(int use_budget, float dt) {
  if (move_order->delay > 0) {
    move_order->delay -= dt;
    if (move_order->delay > 0) {
      stop();
      return;
    }
    move_order->delay = 0;
  }
  // The pass limit keeps orders that are planned and finished in turn from looping forever within
  // one step. If it runs out, the velocity stays as it was.
  for (passes = 1; passes <= MAX_PASSES; ++passes) {
    // The head is read again on each pass because planning and finishing both replace it.
    KVO_Move_Order* o = move_order;
    KVO_Path* path = o->resolve_path();
    if (!path || !leader || !services.host) {
      stop();
      return;
    }
    const float target_d = target_distance();
    if (o->test_flag(KVO_Move_Order::INC_WP_NU)) advance_waypoint(path);
    if (o->state == KVO_Move_Order::ARRIVED || o->state == KVO_Move_Order::GIVEN_UP) {
      // A finished order that is still out of range gives way to its parent, which carries on from
      // there. Otherwise the whole movement is over, and arrived is called before the path is
      // cleared.
      if (o->parent && target_d > o->range) {
        move_order = o->finish_into_parent();
        continue;
      }
      arrived(path->get_waypoint(path->get_count() - 1));
      stop_and_clear_path();
      return;
    }
    const KVO_Waypoint wp = path->get_waypoint(o->waypoint_index);
    if (o->state == KVO_Move_Order::NEEDS_PATH) {
      bool end = false;
      if (plan(use_budget, path, wp, target_d, end)) continue;
      if (end) return;
      continue;  // a low-level path to walk: the next pass moves along it
    }
    // Moving.
    const KVO_Vector3 pos = working.position;
    const float dw = horizontal(pos, wp);
    // Exactly on the waypoint there is no direction to normalise, so the current forward is kept.
    KVO_Vector3 heading = dw > 0 ? KVO_Vector3{(wp.x - pos.x) / dw, 0, (wp.y - pos.y) / dw} : working.forward;
    // This is the distance update_steering will cover: with dt 0.1, acceleration 1 and max_speed 3
    // it is 0.31. A change to one needs the same change in the other, or waypoints are detected
    // wrongly.
    const float step = dt * (acceleration.y * dt + max_speed);
    const KVO_Vector3 predicted{pos.x + heading.x * step, pos.z, pos.y + heading.y * step};
    const int reach = arrival_test(wp, pos, predicted);
    if (reach != 0) {
      // The flags take effect at the next advance. Result 2 goes there at once without moving,
      // while result 1 still makes this step first.
      o->flags |= KVO_Move_Order::INC_SUB_WP_NU | KVO_Move_Order::INC_WP_NU;
      if (reach == 2) continue;
    }
    if (o->target_id == -1) {
      KVO_Path* root = o->get_last_path();
      // An order with a range but no target may stop short of the end of its root path. A patrol
      // has no such end.
      if (root && !root->is_patrol() && o->range > 0.1f &&
          horizontal(pos, root->get_waypoint(root->get_count() - 1)) - o->range < 1e-7f) {
        stop_and_clear_path();
        return;
      }
    } else if (std::fabs(target_d - o->range) < 1e-7f) {
      o->flags |= KVO_Move_Order::INC_WP_NU;
      continue;
    }
    // The turn is limited but the speed is not, so the mover follows a curve until forward points
    // at the waypoint.
    turn_by(signed_angle_to(heading, {committed.forward.x, 0, committed.forward.y}, dt, 1));
    velocity.y = max_speed;
    return;
  }
}

int KVO_Group_Mover::update_steering(int use_budget, int unused) {
  (void)unused;
  const float dt = services.world ? services.world->get_step_seconds() : 0;
  steer(use_budget, dt);
  // steer has just set the forward speed to max_speed if it is moving, so the acceleration adds
  // one step's worth on top and does not build up.
  velocity.y += acceleration.y * dt;
  const auto move = [&](KVO_Vector3 axis, float distance) {
    if (std::fabs(distance) <= 1e-7f) return;
    working.position.x += axis.x * distance;
    working.position.z += axis.z * distance;
    working.position.y += axis.y * distance;
    flags |= MOVED;
  };
  move(working.forward, dt * velocity.y);
  move(working.side, dt * velocity.x);
  move(working.up, dt * velocity.z);
  // Copied last, so that the getters never show a turn without the movement that belongs to it.
  committed = working;
  return 1;
}

void KVO_Group_Mover::save(KVO_Byte_Writer& w) const {
  for (const Orientation* o : {&committed, &working}) {
    kvo_write_vector(w, o->position);
    kvo_write_vector(w, o->forward);
    kvo_write_vector(w, o->up);
    kvo_write_vector(w, o->side);
  }
  kvo_write_vector(w, velocity);
  kvo_write_vector(w, acceleration);
  kvo_write_vector(w, extra_a);
  kvo_write_vector(w, extra_b);
  w.f32(turn_radius);
  w.f32(turn_speed);
  w.f32(turn_rate);
  w.f32(turn_period);
  w.f32(period_rate);
  std::vector<const KVO_Move_Order*> chain;
  for (const KVO_Move_Order* o = move_order; o; o = o->parent) chain.push_back(o);
  w.i32(int32_t(chain.size()));
  // Root first, because load makes each order the child of the one read before it. The last one
  // read is then the head again.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->save(w);
  w.i32(flags);
  w.f32(max_speed);
  w.i32(search_wait_count);
}

bool KVO_Group_Mover::load(KVO_Byte_Reader& r) {
  for (Orientation* o : {&committed, &working}) {
    o->position = kvo_read_vector(r);
    o->forward = kvo_read_vector(r);
    o->up = kvo_read_vector(r);
    o->side = kvo_read_vector(r);
  }
  velocity = kvo_read_vector(r);
  acceleration = kvo_read_vector(r);
  extra_a = kvo_read_vector(r);
  extra_b = kvo_read_vector(r);
  turn_radius = r.f32();
  turn_speed = r.f32();
  turn_rate = r.f32();
  turn_period = r.f32();
  period_rate = r.f32();
  const int32_t n = r.i32();
  // A chain is a handful of orders: a count beyond any planning depth is a damaged record.
  if (n < 1 || n > 64 || !r.ok()) {
    r.fail();
    return false;
  }
  // The old chain is given up only once the count has been accepted, so a bad count leaves the
  // orders in place, although the vectors and turn values above are already replaced.
  delete move_order;
  move_order = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    KVO_Move_Order* o = new (std::nothrow) KVO_Move_Order(services.world);
    if (!o) break;  // the orders read so far stay
    if (!o->load(r)) {
      delete o;
      // A failure on the very first order would leave no head at all, so an empty one takes its
      // place. If a later order fails, those already read stay.
      if (!move_order) move_order = new KVO_Move_Order(services.world);
      return false;
    }
    o->parent = move_order;
    move_order = o;
  }
  flags = r.i32();
  max_speed = r.f32();
  search_wait_count = r.i32();
  return r.ok();
}
