// The moving object's movement update: one world step along its chain of move orders, with
// planning at three levels (the passability tree, the avoidance search, the tile search),
// arrival and blocking, and the steering that sets turn and forward acceleration.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "objects/kvo_moving_object.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// Stands for "no distance" and "no limit" alike. A missing target is this far away, so tests such
// as target_distance > o->range hold without a separate null check.
constexpr float FAR = 3.4028235e38f;
// A pass that neither moves nor ends would be a fault of the chain; the update gives up
// the step after this many rather than spin.
constexpr int MAX_PASSES = 100;

// The program's scratch lists: filled and read within one call, never kept.
struct Scratch {
  // Ids that the next obstruction or avoidance query must overlook. fill_ignore_list() rewrites it
  // from the start before each use.
  std::array<int32_t, 128> ignore{};
  int32_t ignore_count = 0;
  // Ids of the units that blocked this one. Unlike the other lists it lives through a whole
  // update: move_along() adds to it, and plan() hands it to the avoidance search in a later pass.
  std::array<int32_t, 256> blockers{};
  int32_t blocker_count = 0;
  std::array<KVO_Path_Hit, 25> hits{};
  int32_t hit_count = 0;
};
// One instance serves every moving object, so a list filled for one unit is lost as soon as
// another unit's update fills it.
Scratch& scratch() {
  static Scratch s;
  return s;
}

// Altitude is left out, so a unit above or below a waypoint counts as standing on it.
float horizontal(const KVO_Object_Vector& a, const KVO_Waypoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float horizontal(const KVO_Waypoint& a, const KVO_Waypoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// The brace order is x, altitude, y, the storage order of the object vector; swapping the last two
// would turn map y into height.
KVO_Object_Vector vec(const KVO_Waypoint& w) { return {w.x, w.z, w.y}; }
KVO_Waypoint way(const KVO_Object_Vector& v) { return {v.x, v.z, v.y}; }
float dot(const KVO_Object_Vector& a, const KVO_Object_Vector& b) { return a.x * b.x + a.z * b.z + a.y * b.y; }
// The altitude component of a x b, the vectors stored as (x, altitude, y).
float cross_up(const KVO_Object_Vector& a, const KVO_Object_Vector& b) { return a.y * b.x - a.x * b.y; }
float angle_between(const KVO_Object_Vector& a, const KVO_Object_Vector& b) {
  const float la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
  // A vector without length has no direction; answering 0 avoids the division by zero and reads as
  // "no turn needed".
  if (la <= 0 || lb <= 0) return 0;
  // Rounding can push the cosine of two parallel unit vectors slightly past 1, where acos gives
  // NaN, hence the clamp.
  return std::acos(std::clamp(dot(a, b) / (la * lb), -1.0f, 1.0f));
}
// Without a footprint a unit cannot collide: plan() gives it a straight line and takes no search
// slot, and move_along() skips the blocking test.
bool has_footprint(const KVO_Master_Static_Object* m) { return m && m->x_radius > 0 && m->y_radius > 0 && m->height > 0; }
KVO_Static_Object* main_object(KVO_Static_Object* o) { return o && o->host ? o->host : o; }
// Call this after the waypoints of a new path change. move_along() compares the creation time with
// the last move of whatever it hits, and plan() judges a path by its length.
void stamp(KVO_Path* p, KVO_Game_World* w) {
  p->created = int32_t(w->time);
  p->compute_length();
}
}  // namespace

// The unit itself is always listed, or its own footprint would block every query. Passing a target
// also lets a path run up to that target's body.
void KVO_Moving_Object::fill_ignore_list(KVO_Static_Object* target) {
  Scratch& s = scratch();
  s.ignore_count = 0;
  s.ignore[size_t(s.ignore_count++)] = id;
  if (target && s.ignore_count < int32_t(s.ignore.size())) s.ignore[size_t(s.ignore_count++)] = target->id;
}

float KVO_Moving_Object::distance_to_target(KVO_Static_Object** out_target) {
  KVO_Game_World* w = world();
  // The target is looked up by id on each call, so one that has left the world gives null and FAR,
  // and the order is then handled as one without a target.
  KVO_Static_Object* t = move_order && move_order->target_id != -1 && w ? w->get_object(move_order->target_id) : nullptr;
  *out_target = t;
  return t ? distance_to_object(t) : FAR;
}

// Whether the current order's target is within range; then the next waypoint is taken.
bool KVO_Moving_Object::check_target_reached(KVO_Static_Object* target) {
  // Range is measured by distance_to_object() without the 0.1 slack that advance_waypoint()
  // grants. The flag only takes effect at the start of the next pass.
  if (!target || distance_to_object(target) - move_order->range >= 1e-7f) return false;
  move_order->flags |= KVO_Move_Order::INC_WP_NU;
  return true;
}

// Consumes the waypoint flags, steps the index and chooses the order's next state. It returns
// false only when a top order (kind 2) has to stop; update_movement() then reports failure.
bool KVO_Moving_Object::advance_waypoint(KVO_Path* path, KVO_Static_Object* target, float target_distance) {
  KVO_Move_Order* o = move_order;
  // The waypoint was reached or overstepped in the last step, so the unit is put exactly on it;
  // otherwise small misses would add up along the path.
  if (o->test_flag(KVO_Move_Order::INC_SUB_WP_NU)) {
    if (o->waypoint_index >= 0 && o->waypoint_index < path->get_count()) {
      const KVO_Waypoint wp = path->get_waypoint(o->waypoint_index);
      set_position(wp.x, wp.y, wp.z);
    }
    o->flags &= ~KVO_Move_Order::INC_SUB_WP_NU;
  }
  // Cleared before anything else is decided, so that one request steps the index only once.
  o->flags &= ~KVO_Move_Order::INC_WP_NU;
  ++o->waypoint_index;
  KVO_Game_World* w = world();
  if (o->waypoint_index < path->get_count() && master && w && w->map) {
    const KVO_Waypoint next = path->get_waypoint(o->waypoint_index);
    // A waypoint nearer to the map's edge than the unit's radius cannot be stood on and is passed
    // over. On a map 100 wide with radius 0.5, x = 99.8 exceeds 99.5 and is skipped. At most one
    // waypoint is skipped per call.
    if (next.x < master->x_radius || next.y < master->y_radius || next.x > float(w->map->width) - master->x_radius ||
        next.y > float(w->map->height) - master->y_radius)
      ++o->waypoint_index;
  }
  if (path->is_patrol()) {
    // The index was already raised above, so one is taken off again and the path itself chooses
    // the follower. A patrol therefore never reaches the arrival tests below.
    o->waypoint_index = path->next_index(o->waypoint_index - 1, 1);
    o->state = KVO_Move_Order::NEEDS_PATH;
    return true;
  }
  // The waypoint just left. The clamp is needed because the index may now lie one or two past the
  // last waypoint.
  const int32_t prev = std::min(o->waypoint_index - 1, path->get_count() - 1);
  const float d = horizontal(position, path->get_waypoint(prev));
  float e;
  if (target) {
    // What is left to go beyond the range, with 0.1 of slack. With range 1, a target at 1.05 gives
    // -0.05 and counts as reached; one at 1.3 gives 0.2 and does not.
    e = target_distance - o->range - 0.1f;
    // Contact with the target counts as arrival whatever the measured distance; the flag is spent
    // here so that it cannot excuse a later miss.
    if (o->test_flag(KVO_Move_Order::TARGET_TOUCHED)) o->flags &= ~KVO_Move_Order::TARGET_TOUCHED, e = 0;
  } else {
    e = d - o->range - 0.1f;
  }
  if (o->waypoint_index >= path->get_count()) {
    // Without a target, orders of kind 1 and 2 also accept ending less than 1 short: d = 1.05 with
    // range 0 gives e = 0.95 and arrives. A kind 0 order with the same numbers plans again.
    if (e < 1e-7f || (!target && e < 1.0f && o->kind != 0)) {
      o->state = KVO_Move_Order::ARRIVED;
    } else if (d >= 1e-7f) {
      o->waypoint_index = path->get_count() - 1;
      o->state = KVO_Move_Order::NEEDS_PATH;
    } else if (o->kind == 2) {
      o->state = KVO_Move_Order::STOPPED;
      reset_movement();
      return false;
    } else {
      o->state = KVO_Move_Order::ARRIVED;
    }
  } else if (o->kind > 0) {
    o->state = KVO_Move_Order::NEEDS_PATH;
  }
  return true;
}

namespace {
// Drops points the unit can walk past in a straight line: point i-1 goes while the stretch
// from i-2 to i is clear for the unit's width.
void smooth(KVO_Path* path, KVO_Path_Host* host, const KVO_Path_Unit& u, uint32_t mask) {
  if (path->get_count() <= 2) return;
  const int32_t self = u.id;
  KVO_Path_Hit hit;
  int32_t i = 2;
  while (i < path->get_count()) {
    const KVO_Waypoint a = path->get_waypoint(i - 2), b = path->get_waypoint(i);
    // For A, B, C, D the first test is A to C. If that is clear, B goes and the same index now
    // tests A to D; if not, the index moves on to test B to D. Only the unit itself is ignored.
    if (host->segment_obstructions(a.x, a.y, b.x, b.y, u.radius_x, mask, &self, 1, u.player, nullptr, 0, &hit, 1) > 0)
      ++i;
    else
      path->remove_waypoint(i - 1);
  }
}
}  // namespace

// Tries the cheaper searches first and, on success, pushes a sub-order that walks the result in
// front of the current order. new_pass asks update_movement() to go round again at once; otherwise
// the return value is the result of the update.
int KVO_Moving_Object::plan(KVO_Path* path, float target_distance, float final_distance, int& searches,
                            bool& new_pass) {
  new_pass = false;
  KVO_Game_World* w = world();
  KVO_World_Movement* mv = world_movement(w);
  KVO_Move_Order* o = move_order;
  const KVO_Waypoint aim = o->waypoint_index >= 0 && o->waypoint_index < path->get_count()
                               ? path->get_waypoint(o->waypoint_index)
                               : KVO_Waypoint{};
  // A loaded path could aim anywhere: only points that name a tile are planned for.
  const bool on_tiles = std::fabs(aim.x) < 65536.0f && std::fabs(aim.y) < 65536.0f;
  // This must come before the waypoint is read and before its coordinates are cast to tile numbers
  // below. A NaN coordinate fails the comparison too and ends the order here.
  if (!mv || !on_tiles || o->waypoint_index < 0 || o->waypoint_index >= path->get_count()) {
    o->finish();
    reset_movement();
    return 1;
  }
  KVO_Path_Host* host = mv->host.get();
  // What stands in the way is asked of the unit's own layer's index.
  const uint8_t layer = master ? master->movement_layer : 0;
  KVO_Path_Host* blockers = mv->host_for(layer);
  const KVO_Waypoint wp = path->get_waypoint(o->waypoint_index);
  KVO_Path_Unit u;
  fill_path_unit(u);
  const bool footprint = has_footprint(master);
  // 1. A search slot from the player, and at most three searches in one call.
  if (footprint) {
    // Waiting for a slot leaves the order as it is and costs no retry, because the retry is only
    // taken further down. The wait count is passed along with the request and stops at 255 instead
    // of wrapping to 0.
    if (!host->may_search_path(u.player, search_wait_count) || searches >= MAX_SEARCHES_PER_UPDATE) {
      reset_movement();
      if (search_wait_count < 255) ++search_wait_count;
      return 0;
    }
    host->count_path_search(u.player);
    ++searches;
    search_wait_count = 0;
  }
  // 2. A retry, unless the unit patrols.
  KVO_Path* root_path = o->get_last_path();
  // The patrol test comes first, so a patrolling unit never uses up a retry and can go on planning
  // without end.
  if (!(root_path && root_path->is_patrol()) && o->take_retry(1) <= 0) {
    o->finish();
    reset_movement();
    return 1;
  }
  // 3. The sub-order and its path.
  set_command_flag(0);
  // From here until the sub-order takes over, this function owns both the order and the path, and
  // each way out must hand over or release both.
  KVO_Move_Order* sub = new (std::nothrow) KVO_Move_Order(w);
  KVO_Path* np = w->new_path();
  if (!sub || !np) {
    delete sub;
    if (np) w->delete_path(np);
    o->finish();
    reset_movement();
    return 1;
  }
  KVO_Static_Object* target = o->target_id != -1 ? w->get_object(o->target_id) : nullptr;
  int found = 0;
  // Set when np holds a coarse route whose legs still need planning. It decides between kind 1 and
  // kind 0 for the sub-order.
  bool mid = false;
  // How far from the waypoint the best path so far ended. The last tree search must end nearer
  // than this to replace it.
  float best = FAR;
  const auto straight = [&] {
    np->clear();
    np->append_waypoint(way(position));
    np->append_waypoint(wp);
    stamp(np, w);
  };
  const uint32_t mask = blockers->terrain_class_mask(u.restriction);
  // Both radii together, since the centres of the unit and its target cannot come closer than
  // that.
  const float clearance = (target && target->master ? target->master->x_radius : 0) + (master ? master->x_radius : 0);
  KVO_Passability_Tree* tree = nullptr;
  if (mv->trees && !u.restriction.empty()) {
    // Trees are kept per terrain restriction: the first unit with a given restriction has the tree
    // added, and later ones find it.
    tree = mv->trees->find_tree(u.restriction);
    if (!tree) tree = mv->trees->add_tree(u.restriction);
  }
  const float d = horizontal(position, wp);
  if (!footprint) {
    // 5. Nothing to walk round: a straight line.
    straight();
    found = 1;
  } else {
    // 7. The coarse route through the tree, for far waypoints of the top order.
    if (o->kind == 2 && d > 5.0f) {
      if (tree) {
        const uint8_t r = tree->find_path(np, position.x, position.y, wp.x, wp.y, clearance, o->range, 0, 0, nullptr);
        if (r == 1 || r == 2) {
          mid = true, found = 1;
          smooth(np, blockers, u, mask);
          // A route that ends farther from the waypoint than the unit already stands would lead it
          // away, so it is dropped.
          if (np->get_count() == 0 || horizontal(np->get_waypoint(np->get_count() - 1), wp) > d) np->clear(), found = 0;
        }
      } else {
        straight();
        mid = true, found = 1;
      }
      stamp(np, w);
    }
    // 8. The avoidance search round what stands near.
    if ((!found || np->get_count() <= 2) && d <= 10.0f && mv->avoidance_for(layer)) {
      np->clear();
      mid = false;
      fill_ignore_list(target);
      Scratch& s = scratch();
      // s.blockers holds the units met earlier in this same update, which is how a replanned path
      // gets round whoever has just stopped this one.
      const int r = path_finder().find_path(mv->avoidance_for(layer), position.x, position.y, wp.x, wp.y,
                                            master->x_radius, o->range, o->target_id, s.ignore.data(), s.ignore_count,
                                            s.blockers.data(), s.blocker_count, np, u.restriction, false, u.player);
      stamp(np, w);
      if (r != 3 && r != 4 && np->length > 1e-7f) {
        found = 1;
        best = horizontal(np->get_waypoint(np->get_count() - 1), wp);
      }
    }
    // 9. A straight line when close and clear.
    if (!found && (d < 1.0f || target_distance < 1.0f) && wp.x >= master->x_radius && wp.y >= master->y_radius &&
        wp.x <= float(w->map->width) - master->x_radius && wp.y <= float(w->map->height) - master->y_radius) {
      fill_ignore_list(target);
      Scratch& s = scratch();
      KVO_Path_Hit hit;
      if (blockers->segment_obstructions(position.x, position.y, wp.x, wp.y, master->x_radius, mask, s.ignore.data(),
                                     s.ignore_count, u.player, nullptr, 0, &hit, 1) == 0) {
        straight();
        found = 1;
      }
    }
    // 10. The tile search when nothing cheaper found a way.
    if (!(np->get_count() >= 2 && np->length >= 0.01f)) {
      // Within 1 of the goal the tile search is passed over, except for prototype id 45 when it
      // has a target.
      const bool close = target ? (distance_to_object(target) < 1.0f && master->id != 45) : d < 1.0f;
      if (!close) {
        np->clear();
        mid = false;
        // The casts drop the fraction, so a unit at 7.9 searches from tile 7.
        found = path_finder().search(int32_t(position.x), int32_t(position.y), int32_t(wp.x), int32_t(wp.y), &u,
                                     o->range, o->target_id, nullptr, -1, -1, np, 0);
        stamp(np, w);
        if (np->length < 1e-7f) {
          found = 0;
        } else if (horizontal(np->get_waypoint(np->get_count() - 1), wp) > d) {
          best = horizontal(np->get_waypoint(np->get_count() - 1), wp);
          np->clear();
          np->length = 0;
        }
      }
    }
    // 11. The tree once more for a near waypoint the other searches could not reach.
    if ((!found || np->get_count() < 2 || np->length < 0.01f) && o->kind == 2 && d < 5.0f && tree) {
      KVO_Path temp;
      const uint8_t r = tree->find_path(&temp, position.x, position.y, wp.x, wp.y, clearance, o->range, 0, 0, nullptr);
      const float end = temp.get_count() > 0 ? horizontal(temp.get_waypoint(temp.get_count() - 1), wp) : FAR;
      // The tree's end point is also farther off than the unit is now, so neither path is worth
      // walking and np is emptied.
      if (temp.get_count() > 0 && end > d) {
        np->clear();
      } else if ((r == 1 || r == 2) && best > end) {
        // np was made by the world under its own id; the copy must not replace that with the id of
        // the temporary path.
        const int32_t keep_id = np->id;
        temp.copy_into(*np);
        np->id = keep_id;
        mid = true, found = 1;
        smooth(np, blockers, u, mask);
        stamp(np, w);
        // The waypoint is less than 5 away here, so only a real detour is kept: with d = 4, a
        // route of length 4.5 is dropped and one of 9 is walked.
        if (np->length < 5.0f) np->clear(), found = 0;
      }
    }
  }
  // 12. A path to walk: the sub-order takes over.
  if (np->get_count() >= 2 && np->length >= 1e-7f) {
    o->state = KVO_Move_Order::WALKING;
    o->retries = 10;
    sub->set_chain(o, found == 1 ? 1 : 2);
    sub->range = o->range;
    sub->target_id = o->target_id;
    move_order = sub;
    if (mid && o->kind == 2) {
      sub->follow_path_to_target(np, o->range, o->target_id);
      sub->kind = 1;
    } else {
      sub->follow_path(np);
      sub->kind = 0;
    }
    new_pass = true;
    return 0;
  }
  // 13. No usable path.
  delete sub;
  w->delete_path(np);
  if (target && o->test_flag(KVO_Move_Order::TARGET_TOUCHED)) o->flags &= ~KVO_Move_Order::TARGET_TOUCHED;
  const bool patrol = path->is_patrol();
  // There is nothing to walk because the unit is already in range: a patrol goes on to its next
  // waypoint, any other order is done.
  if (found == 1 && final_distance <= o->range) {
    if (patrol) {
      o->flags |= KVO_Move_Order::INC_WP_NU;
      new_pass = true;
      return 0;
    }
    reset_movement();
    return 2;
  }
  // An unreachable waypoint in the middle of a path is skipped. On a path of three, index 1 moves
  // on to 2, while index 2 falls through to the waiting below.
  if (o->waypoint_index < path->get_count() - 1) {
    o->flags |= KVO_Move_Order::INC_WP_NU;
    new_pass = true;
    return 0;
  }
  // The delay makes update_movement() hold the unit for a quarter second before planning again,
  // which gives a passing obstruction time to leave.
  if (o->retries > 0) {
    o->delay = 0.25f;
    reset_movement();
    return 0;
  }
  if (patrol) {
    o->delay = 0.5f;
    return 0;
  }
  // Nothing is left to fall back on, so the failure is reported. Other orders give up instead, and
  // update_movement() returns control to their parent.
  if (o->kind >= 2 || !o->has_more_waypoints()) {
    o->state = KVO_Move_Order::STOPPED;
    reset_movement();
    return 1;
  }
  o->state = KVO_Move_Order::GIVEN_UP;
  new_pass = true;
  return 0;
}

// Shortens the step along its own direction until the unit's box only touches the box of an
// obstruction. Objects that can move are left out.
void KVO_Moving_Object::slide_against_obstructions(KVO_Object_Vector& new_position, int32_t hit_count) {
  if (!master) return;
  KVO_Game_World* w = world();
  Scratch& s = scratch();
  const float rx = master->x_radius, ry = master->y_radius;
  const float ux0 = new_position.x - rx, ux1 = new_position.x + rx, uy0 = new_position.y - ry,
              uy1 = new_position.y + ry;
  KVO_Object_Vector p = new_position;
  int32_t moved = 0;
  for (int32_t i = 0; i < hit_count; ++i) {
    KVO_Static_Object* ob = main_object(s.hits[size_t(i)].id >= 0 && w ? w->get_object(s.hits[size_t(i)].id) : nullptr);
    if (!ob || !ob->master || ob->get_max_speed() > 0) continue;
    const float ox0 = ob->x - ob->master->x_radius, ox1 = ob->x + ob->master->x_radius,
                oy0 = ob->y - ob->master->y_radius, oy1 = ob->y + ob->master->y_radius;
    // The first hit is worked on without an overlap test; later ones must overlap the box at the
    // requested position.
    if (i > 0 && (ux1 < ox0 || ux0 > ox1 || uy1 < oy0 || uy0 > oy1)) continue;
    const float mx = p.x - position.x, my = p.y - position.y;
    const float len = std::hypot(mx, my);
    if (len < 1e-7f) {
      p.x = position.x, p.y = position.y;
      break;
    }
    const float pen_x = position.x < ob->x ? ux1 - ox0 : ox1 - ux0;
    const float pen_y = position.y < ob->y ? uy1 - oy0 : oy1 - uy0;
    // Turns the overlap on one axis into a distance along the step. Going from x = 0 to 1.25 with
    // radius 0.5 towards a box starting at 1.5 overlaps by 0.25; with no y movement the ratio is 1
    // / 1.25 = 0.8, and the step ends at x = 1.
    const float back_x = mx != 0 ? pen_x * len / std::fabs(mx) : 0;
    const float back_y = my != 0 ? pen_y * len / std::fabs(my) : 0;
    if (back_x < 1e-7f && back_y < 1e-7f) continue;
    float back = FAR;
    if (back_x > 1e-7f) back = back_x;
    // The smaller way back is enough, because boxes that are apart on one axis no longer overlap.
    if (back_y > 1e-7f) back = std::min(back, back_y);
    const float ratio = (len - back) / len;
    const KVO_Object_Vector before = p;
    if (ratio <= 0) {
      p.x = position.x, p.y = position.y;
    } else {
      p.x = position.x + mx * ratio;
      p.y = position.y + my * ratio;
    }
    ++moved;
    if (p.x == before.x && p.y == before.y) break;
  }
  if (moved > 0) new_position = p;
}

// Tests the coming step towards the current waypoint, then either changes the chain and asks for a
// new pass or steers. The position is not advanced here; only turning and speed are set.
int KVO_Moving_Object::move_along(KVO_Path* path, KVO_Static_Object* target, float dt, bool& new_pass) {
  new_pass = false;
  KVO_Move_Order* o = move_order;
  KVO_Game_World* w = world();
  // Past the end of the path there is nothing to walk to; the next pass finishes the order.
  if (o->waypoint_index < 0 || o->waypoint_index >= path->get_count()) {
    o->state = KVO_Move_Order::ARRIVED;
    new_pass = true;
    return 0;
  }
  const KVO_Waypoint wp = path->get_waypoint(o->waypoint_index);
  const KVO_Object_Vector point = vec(wp);
  // 1. Standing on it already.
  if (horizontal(position, wp) < 1e-7f) {
    o->flags |= KVO_Move_Order::INC_SUB_WP_NU | KVO_Move_Order::INC_WP_NU;
    new_pass = true;
    return 0;
  }
  KVO_Object_Vector heading;
  heading_to(position, point, heading);
  KVO_Object_Vector next = predict_position(heading, dt);
  const int reach = reach_test(point, position, next);
  // The step would carry the unit past the waypoint to a point farther off than it is now. It is
  // put on the waypoint in the next pass and can aim at the following one within this update.
  if (reach == 2) {
    o->flags |= KVO_Move_Order::INC_SUB_WP_NU | KVO_Move_Order::INC_WP_NU;
    new_pass = true;
    return 0;
  }
  // The step is still steered normally; the flags are acted on when the next update begins.
  if (reach == 1 || consecutive_sub > 2) o->flags |= KVO_Move_Order::INC_SUB_WP_NU | KVO_Move_Order::INC_WP_NU;
  // 7. Blocking: only what moved after this path was made counts.
  Scratch& s = scratch();
  s.hit_count = 0;
  bool target_hit = false;
  int32_t blocked = 0;
  KVO_World_Movement* mv = world_movement(w);
  if (has_footprint(master) && mv) {
    // The target is deliberately not ignored here, since running into it has to show up as a hit.
    fill_ignore_list(nullptr);
    KVO_Path_Unit u;
    fill_path_unit(u);
    KVO_Path_Host* blockers = mv->host_for(master->movement_layer);
    s.hit_count = blockers->segment_obstructions(position.x, position.y, next.x, next.y, master->x_radius,
                                                 blockers->terrain_class_mask(u.restriction), s.ignore.data(),
                                                 s.ignore_count, u.player, nullptr, 0, s.hits.data(),
                                                 int32_t(s.hits.size()));
    KVO_Path* root_path = o->get_last_path();
    for (int32_t i = 0; i < s.hit_count; ++i) {
      KVO_Static_Object* ob = main_object(s.hits[size_t(i)].id >= 0 ? w->get_object(s.hits[size_t(i)].id) : nullptr);
      if (!ob) continue;
      if (path->is_ignored(ob->id) || (root_path && root_path->is_ignored(ob->id))) continue;
      if (ob->id == o->target_id) target_hit = true;
      const int16_t c = ob->master ? ob->master->unit_class : -1;
      // For a formation member only these unit classes count as blocking; for any other unit,
      // every class does.
      const bool formation_rule = !is_formation_member() || c == 18 || c == 6 || c == 8 || c == 10 || c == 9;
      // Something that has stood still since the path was made was already there when it was
      // planned, so it does not force a new plan. Widening to 64 bits keeps the signed and
      // unsigned times comparable.
      if (formation_rule && int64_t(ob->get_last_move_time()) > int64_t(path->created)) {
        ++blocked;
        // A full list drops further ids, but they are still counted as blocking.
        if (s.blocker_count < int32_t(s.blockers.size())) s.blockers[size_t(s.blocker_count++)] = ob->id;
      }
    }
  }
  slide_against_obstructions(next, s.hit_count);
  // 9. Ran into the target: as good as in range.
  if (s.hit_count == 1 && target_hit) {
    o->flags |= KVO_Move_Order::INC_WP_NU;
    o->set_flag(2, 1);
    new_pass = true;
    return 0;
  }
  // 10. Blocked: the unit with the smaller id goes first; this one plans round the others.
  if (blocked > 0) {
    for (int32_t i = 0; i < s.hit_count; ++i) {
      KVO_Static_Object* ob = main_object(s.hits[size_t(i)].id >= 0 ? w->get_object(s.hits[size_t(i)].id) : nullptr);
      // If unit 12 meets units 30 and 7, unit 30 is told to wait half a second and unit 7 is left
      // alone. The target is never held up.
      if (ob && ob->id != o->target_id && ob->id > id) ob->set_move_delay(0.5f);
    }
    if (o->parent) {
      // The parent is detached first so that it outlives the deleted sub-order. Its next pass
      // plans again, with the blockers just collected.
      KVO_Move_Order* parent = o->detach_parent();
      delete o;
      move_order = parent;
      parent->state = KVO_Move_Order::NEEDS_PATH;
      new_pass = true;
      return 0;
    }
    reset_movement();
    return 1;
  }
  // 11. Arrival.
  if (target) {
    if (check_target_reached(target)) {
      new_pass = true;
      return 0;
    }
  } else {
    KVO_Path* root_path = o->get_last_path();
    // Without a target, coming within range of the root path's last point ends the whole chain at
    // once, even in the middle of a sub-order. Patrols have no end, and a range of 0.1 or less
    // needs the waypoint itself.
    if (root_path && !root_path->is_patrol() && o->range > 0.1f && root_path->get_count() > 0 &&
        horizontal(position, root_path->get_waypoint(root_path->get_count() - 1)) - o->range < 1e-7f) {
      delete move_order;
      move_order = nullptr;
      reset_movement();
      return 2;
    }
  }
  steer(heading, dt, point);
  return 0;
}

int KVO_Moving_Object::update_movement() {
  // Written as a negation so that a NaN speed fails as well as zero or less.
  if (!(get_max_speed() > 0)) return 1;
  KVO_Game_World* w = world();
  const float dt = w ? w->get_step_seconds() : 0;
  if (move_order && move_order->delay > 0) {
    // With a delay of 0.25 and steps of 0.1, two updates wait with 0.15 and 0.05 left; the third
    // brings it below zero and goes on to move.
    move_order->delay -= dt;
    if (move_order->delay > 0) {
      reset_movement();
      return 0;
    }
    move_order->delay = 0;
  }
  if (!w) return 1;
  Scratch& s = scratch();
  // Emptied once per update and not per pass, because a blocked pass leaves its list for the
  // planning pass that follows.
  s.blocker_count = 0;
  int searches = 0;
  for (int pass = 0; pass < MAX_PASSES; ++pass) {
    // Read again in each pass, since planning puts a new order in front and blocking or finishing
    // takes one away.
    KVO_Move_Order* o = move_order;
    if (!o) return 1;
    KVO_Path* path = o->resolve_path();
    if (!path) return 1;
    KVO_Static_Object* target = nullptr;
    const float target_distance = distance_to_target(&target);
    float final_distance = target_distance;
    // Without a target the goal is the end of the root path, not of the sub-path being walked.
    if (!target) {
      KVO_Path* root_path = o->get_last_path();
      final_distance = root_path && root_path->get_count() > 0
                           ? horizontal(position, root_path->get_waypoint(root_path->get_count() - 1))
                           : FAR;
    }
    // Flags left by the previous pass or the previous update are settled before the state is
    // looked at, because this call may change that state.
    if (o->test_flag(KVO_Move_Order::INC_WP_NU) && !advance_waypoint(path, target, target_distance)) return 1;
    bool new_pass = false;
    if (o->state == KVO_Move_Order::ARRIVED || o->state == KVO_Move_Order::GIVEN_UP) {
      // Finishing.
      if (o->parent && target_distance > o->range) {
        move_order = o->finish_into_parent();
        continue;
      }
      delete move_order;
      move_order = nullptr;
      reset_movement();
      return 2;
    }
    const int r = o->state == KVO_Move_Order::NEEDS_PATH ? plan(path, target_distance, final_distance, searches, new_pass)
                                                          : move_along(path, target, dt, new_pass);
    if (!new_pass) return r;
  }
  // The order is kept, so the next update tries again from the state the chain has now.
  reset_movement();
  return 0;
}

// ---- steering ----------------------------------------------------------------------------------

void KVO_Moving_Object::heading_to(const KVO_Object_Vector& from, const KVO_Object_Vector& to, KVO_Object_Vector& out) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float l = std::hypot(dx, dy);
  // With both points equal there is no direction to compute, so the present one is kept instead of
  // dividing by zero.
  if (l <= 0) {
    out = forward;
    return;
  }
  out = {dx / l, 0, dy / l};
}

float KVO_Moving_Object::turn_step(const KVO_Object_Vector& f, const KVO_Object_Vector& wanted, float dt, int& limited) {
  float a = angle_between(f, wanted);
  // The largest turn of one step. With a limit of 0.1, a turn of 0.25 gives 0.1 with limited set,
  // then 0.1 again, then the remaining 0.05 unlimited.
  const float limit = (master ? master->get_turn_rate() : FAR) * dt;
  limited = 0;
  if (a > limit) limited = 1, a = limit;
  // Positive turns lead from +x towards +y: for f = (1, 0) and wanted = (0, 1), cross_up is -1 and
  // the angle stays positive.
  return cross_up(f, wanted) > 0 ? -a : a;
}

int KVO_Moving_Object::reach_test(const KVO_Object_Vector& wp, const KVO_Object_Vector& from,
                                  const KVO_Object_Vector& to) {
  const float to_wp = std::hypot(to.x - wp.x, to.y - wp.y);
  if (to_wp < 1e-7f) return 1;
  const float step = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z) +
                               (to.y - from.y) * (to.y - from.y));
  const float from_wp = std::hypot(from.x - wp.x, from.y - wp.y);
  if (step <= from_wp) return 0;
  // With the waypoint 1 ahead, a step of 0.5 gives 0, a step of 1.5 ends 0.5 beyond it and gives
  // 1, and a step of 2.5 ends 1.5 beyond it and gives 2.
  return to_wp > from_wp ? 2 : 1;
}

float KVO_Moving_Object::get_turn_radius() {
  if (!velocity_record || !master) return 0;
  const float reference = master->get_turn_radius_speed();
  if (!(reference > 0)) return 0;
  // The radius grows in proportion to speed: a prototype radius of 1 at reference speed 2 becomes
  // 0.5 at speed 1, and 0 at rest.
  return master->get_turn_radius() * velocity_record->velocity.y / reference;
}

KVO_Object_Vector KVO_Moving_Object::predict_position(const KVO_Object_Vector& dir, float dt) {
  if (!velocity_record) return position;
  const float max = get_max_speed();
  float s = velocity_record->velocity.y + velocity_record->acceleration.y * dt;
  // A unit at rest is predicted at full speed; a predicted speed of 0 would make the blocking test
  // cover no ground at all.
  if (s > max || s <= 0) s = max;
  return {position.x + dir.x * s * dt, position.z + dir.z * s * dt, position.y + dir.y * s * dt};
}

void KVO_Moving_Object::set_acceleration_towards(const KVO_Object_Vector& point, int limited) {
  const float acc = master ? master->get_upper_bound() : FAR;
  const float dec = master ? master->get_lower_bound() : -FAR;
  if (!velocity_record) {
    set_forward_acceleration(acc);
    return;
  }
  const float max = get_max_speed_on(get_terrain());
  KVO_Object_Vector dir;
  heading_to(position, point, dir);
  const float a = angle_between(forward, dir);
  const float radius = get_turn_radius();
  if (limited) {
    // The turn needs more than one step allows: stop and turn on the spot.
    set_forward_acceleration(dec);
    set_forward_speed(0);
    return;
  }
  const float speed_now = velocity_record->velocity.y;
  if (speed_now > 0 && a > 1e-7f) {
    const float sign = cross_up(dir, forward) > 0 ? -1.0f : 1.0f;
    // The centre of the circle lies on the side the point is on. Facing +x with side (0, -1), a
    // point towards +y gives sign -1 and a centre at +radius in y. For radius 2, the point (0.5,
    // 1) is about 1.12 from (0, 2), so the unit brakes.
    const float cx = position.x + side.x * radius * sign, cy = position.y + side.y * radius * sign;
    if (std::hypot(point.x - cx, point.y - cy) < radius) {
      // Inside the turning circle the point cannot be reached at this speed: brake.
      set_forward_acceleration(dec);
      return;
    }
  }
  // At or above the terrain's top speed the acceleration is left as it stands.
  if (speed_now >= max) return;
  set_forward_acceleration(acc);
}

void KVO_Moving_Object::steer(const KVO_Object_Vector& direction, float dt, const KVO_Object_Vector& point) {
  // The heading is flattened and brought back to length 1, so a tilted forward vector does not
  // distort the turn angle.
  KVO_Object_Vector f{forward.x, 0, forward.y};
  const float l = std::hypot(f.x, f.y);
  if (l > 0) f = {f.x / l, 0, f.y / l};
  int limited = 0;
  const float a = turn_step(f, direction, dt, limited);
  // When the waypoint is already being taken, the turn is left out, as the next pass will aim at
  // another point. The acceleration is still set.
  if (!move_order->test_flag(KVO_Move_Order::INC_WP_NU) && a != 0) rotate(a);
  set_acceleration_towards(point, limited);
}
