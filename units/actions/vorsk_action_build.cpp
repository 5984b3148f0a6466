// The build action: the walk to the site, the site check, the shared construction work, the
// hand-over of carried goods at the finished building and the next job.
#include "units/actions/vorsk_action_build.h"

#include <cmath>

#include "media/kvo_sprite.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/movement/kvo_unloading.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"

namespace {
// Sends a worker to a site of its own player, keeps adding construction time there and then moves
// it on to another job. update() steps the current state, while set_state() does the work of
// entering one and often calls itself for a further state, so one call can end in a state other
// than the one asked for. The usual path is STATE_GOTO, STATE_WORK to turn, STATE_WORK2 to build,
// then VORSK_STATE_FINISHED. Builders share a count kept on the main building: check_site() raises
// it last of all, and uncount() lowers it when STATE_WORK2 is left.
constexpr int16_t ATTR_BUILD_BONUS = 195;
constexpr int16_t PROTOTYPE_MONUMENT = 276, PROTOTYPE_FIELD = 50, PROTOTYPE_WALKER_13 = 13;
constexpr int16_t PROTOTYPE_NO_DROP_A = 199, PROTOTYPE_NO_DROP_B = 1001, PROTOTYPE_NO_FERRY = 45;
constexpr int16_t PROTOTYPE_RUIN_SITE = 621;
constexpr int16_t WALL_CLASS = 6, GATE_CLASS = 8;
constexpr float BONUS_CAP = 1.2f;
constexpr float SITE_CLEAR_WAIT = 1.0f;
constexpr float STEP_OFF_MARGIN = 0.9f;
constexpr int32_t NEXT_JOB_RANGE = 4;

VORSK_Building_Object* as_building(KVO_Static_Object* o) { return dynamic_cast<VORSK_Building_Object*>(o); }
// Gives -1 for a null object or one without a master, so the prototype comparisons below need no
// null checks of their own.
int16_t prototype_of(const KVO_Static_Object* o) { return o && o->master ? o->master->id : int16_t(-1); }
int16_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : int16_t(-1); }
float construction_time(const KVO_Static_Object* o) {
  auto* m = o ? dynamic_cast<const VORSK_Master_Combat_Object*>(o->master) : nullptr;
  return m ? float(m->work_time) : 0;
}
bool is_goods_site(int16_t id) {
  return id == PROTOTYPE_FIELD || id == 68 || id == 323 || id == 562 || id == 584 || id == PROTOTYPE_RUIN_SITE;
}
}  // namespace

// ---- construction and record ---------------------------------------------------------------------

VORSK_Action_Build::VORSK_Action_Build(KVO_Static_Object* o, KVO_Task* t, KVO_Static_Object* s) : KVO_Action(o) {
  type = VORSK_ACTION_BUILD;
  task = t;
  // With a site of another player, or with none, target stays empty and first_in_stack() goes to
  // STATE_SEARCH instead of walking.
  if (s && o && s->owner == o->owner) {
    set_target(s);
    target_x = s->x;
    target_y = s->y;
    target_z = s->z;
  }
}

VORSK_Action_Build::VORSK_Action_Build(KVO_Static_Object* o, KVO_Task* t, float x, float y, float z)
    : KVO_Action(o) {
  type = VORSK_ACTION_BUILD;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

VORSK_Action_Build::VORSK_Action_Build(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_BUILD;
  // Must be read after the base record, in the order save() writes it. counted_on is not saved, so
  // after loading uncount() has to find the main building through target.
  counted = in.i32();
}

// An action can be deleted in the middle of building; without this the count would stay too high
// and slow the remaining builders.
VORSK_Action_Build::~VORSK_Action_Build() { uncount(); }

void VORSK_Action_Build::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(counted);
}

// ---- the builder count ---------------------------------------------------------------------------

float VORSK_Action_Build::shared_work_factor(uint8_t n) {
  // Covers a count of 0 as well, which would divide by zero below.
  if (n <= 1) return 1.0f;
  // Each further builder adds about a third of a worker: two work at 0.665 each, 1.33 together,
  // and three at about 0.553 each, 1.66 together.
  return (float(n - 1) * 0.33f + 1.0f) / float(n);
}

float VORSK_Action_Build::bonus_factor(int16_t site_prototype, float b) {
  // A bonus of 1.5 gives 1.2 at the monument and 1.5 elsewhere. Zero or a negative bonus gives 1,
  // so a player without one still builds at the normal rate.
  if (site_prototype == PROTOTYPE_MONUMENT && b > BONUS_CAP) return BONUS_CAP;
  return b > 0 ? b : 1.0f;
}

KVO_Static_Object* VORSK_Action_Build::site() const { return target; }

// Adds this worker once at most, however often it is called, because counted guards it. The count
// goes on the main object, so workers at different parts of one building share it.
void VORSK_Action_Build::count() {
  if (counted || !target) return;
  KVO_Static_Object* main = counted_object_of(target);
  if (!main) return;
  change_worker_count(main, 1);
  counted = 1;
  counted_on = main;
  // The id is kept beside the pointer because uncount() may run after the building is deleted,
  // when the id can no longer be read through the pointer.
  counted_on_id = main->id;
}

void VORSK_Action_Build::uncount() {
  if (!counted) return;
  counted = 0;
  // The count is taken back only from the object it was put on, while the world still has it.
  // A builder read from a saved game knows that object only through its target, which a world
  // being taken down may have deleted first: it is looked at only while the world has it.
  KVO_Game_World* w = world();
  KVO_Static_Object* main = counted_on;
  if (!main && target && w && w->get_object(target_id) == target) main = counted_object_of(target);
  // With counted_on set, the stored id is used and the pointer is only compared. main->id is read
  // only when main was found through a target that the world has just confirmed.
  const int32_t id = counted_on ? counted_on_id : (main ? main->id : -1);
  if (main && w && w->get_object(id) == main) change_worker_count(main, -1);
  counted_on = nullptr;
  counted_on_id = -1;
}

void VORSK_Action_Build::set_target(KVO_Static_Object* o) {
  // Has to come before the target changes: a loaded action finds the counted building through its
  // old target.
  if (counted && o != target) uncount();
  KVO_Action::set_target(o);
}

// ---- orders --------------------------------------------------------------------------------------

void VORSK_Action_Build::first_in_stack(int fresh) { set_state(fresh == 1 && target ? STATE_GOTO : STATE_SEARCH); }

// The action does not end at once: the next update() turns STATE_WAIT into STATE_FAILED, and the
// one after that returns ACTION_FAILED.
int VORSK_Action_Build::stop() {
  set_state(STATE_WAIT);
  return 1;
}

int VORSK_Action_Build::work(KVO_Static_Object* o, float x, float y, float z) {
  if (o && owner && o->owner == owner->owner) {
    // Repeating the order leaves a walk or a turn undisturbed. In STATE_WORK2 the same order does
    // start over from STATE_GOTO, with a new site check and a new count.
    if (o == target && (state == STATE_GOTO || state == STATE_WORK)) return 1;
    set_target(o);
    target_x = o->x;
    target_y = o->y;
    target_z = o->z;
    set_state(STATE_GOTO);
    return 1;
  }
  // An object of another player is treated like bare ground: the worker just walks to the given
  // point with no target.
  set_target(nullptr);
  target_x = x;
  target_y = y;
  target_z = z;
  set_state(STATE_MOVE);
  return 1;
}

// ---- entry steps ---------------------------------------------------------------------------------

KVO_Sprite* VORSK_Action_Build::variant(KVO_Sprite* g) const {
  return uses_colour_variants(owner, true) ? colour_variant(*this, g) : g;
}

void VORSK_Action_Build::standing_graphic() {
  if (owner && owner->master) owner->set_sprite(owner->master->get_standing_sprite());
}

void VORSK_Action_Build::set_state(uint8_t s) {
  // Runs on every change, even from STATE_WORK2 to itself, so the count is held only while
  // check_site() has accepted the worker.
  uncount();
  // The sub-action that boards the transport is already on the stack when
  // VORSK_STATE_ENTER_TRANSPORT is entered; clearing it would cancel the boarding.
  if (s != VORSK_STATE_ENTER_TRANSPORT && sub_stack) sub_stack->clear();
  state = s;
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
      standing_graphic();
      // STATE_WAIT clears the target, so a stopped action that moves on to STATE_FAILED sends no
      // AI event; a failure with the site still set does.
      if (KVO_Static_Object* t = target) {
        VORSK_Building_Object* b = as_building(t);
        notify_ai_event(owner->owner, 6, -1, 0, t->x, t->y, b ? b->plan_id : -1, owner->id);
      }
      break;
    case STATE_WAIT:
      standing_graphic();
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      break;
    case STATE_SEARCH:
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_BUILD, 0, 0);
      standing_graphic();
      break;
    case STATE_GOTO: {
      KVO_Static_Object* t = target;
      if (t) {
        // Read from the site again, because stepping off leaves the way-off tile in target_x and
        // target_y.
        target_x = t->x;
        target_y = t->y;
        target_z = t->z;
      }
      KVO_Player* p = owner ? owner->owner : nullptr;
      const int16_t sp = prototype_of(t);
      // A computer player's worker waits for a transport when the site's tile lies in another zone
      // and the player has something counted under class 59 or 17. Otherwise, and for other
      // players, the walk is tried and its failure ends in STATE_FAILED.
      if (t && p && p->is_computer_player() && sp != PROTOTYPE_NO_FERRY && sp != PROTOTYPE_NO_DROP_B &&
          (p->class_counts[59] > 0 || p->class_counts[17] > 0) &&
          owner->get_zone(std::floor(t->x), std::floor(t->y)) != owner->get_current_zone()) {
        set_state(VORSK_STATE_GET_TRANSPORT);
        break;
      }
      if (!walk_to_target(*this, task ? task->work_range : 0, variant(task ? task->moving_sprite : nullptr)))
        set_state(STATE_FAILED);
      break;
    }
    case STATE_WORK:
      // A worker of prototype 13 keeps only targets of prototype 199 or 1001. It drops others
      // here, and the missing target then leads to STATE_SEARCH below.
      if (target && prototype_of(owner) == PROTOTYPE_WALKER_13 && prototype_of(target) != PROTOTYPE_NO_DROP_A &&
          prototype_of(target) != PROTOTYPE_NO_DROP_B)
        set_target(nullptr);
      if (task && task->moving_sprite && owner) owner->set_sprite(variant(task->moving_sprite));
      if (!target) set_state(STATE_SEARCH);
      break;
    case STATE_WORK2: check_site(); break;
    case STATE_MOVE:
      if (!walk_to_point(*this, 0, variant(task ? task->moving_sprite : nullptr))) set_state(STATE_FAILED);
      break;
    case VORSK_STATE_WAIT_CLEAR: timer = SITE_CLEAR_WAIT; break;
    case VORSK_STATE_STEP_OFF: step_off_site(); break;
    case VORSK_STATE_FINISHED: hand_over_goods(); break;
    case VORSK_STATE_GET_TRANSPORT: standing_graphic(); break;
    default: break;
  }
}

// Looks for a free tile around the site and walks the worker there; on arrival update() returns to
// STATE_GOTO and the site is approached afresh.
void VORSK_Action_Build::step_off_site() {
  KVO_Static_Object* t = target;
  KVO_Game_World* w = world();
  if (!t || !owner || !owner->master || !t->master || !w || !w->map) {
    set_state(STATE_WAIT);
    return;
  }
  // For a worker of radius 0.2 and a site of radius 1.5 at x 10.5, rx is 2.6 and columns 7 to 13
  // are scanned. Centres 9.5 to 11.5 lie within 1.7 of the site and count as under it.
  const float rx = owner->master->x_radius + t->master->x_radius + STEP_OFF_MARGIN;
  const float ry = owner->master->y_radius + t->master->y_radius + STEP_OFF_MARGIN;
  const int32_t x0 = int32_t(t->x - rx), x1 = int32_t(t->x + rx);
  const int32_t y0 = int32_t(t->y - ry), y1 = int32_t(t->y + ry);
  Placement_Query q;
  q.player = owner->owner;
  q.check_elevation = 1;
  q.check_objects = 1;
  q.ignore = owner;
  // The scan runs row by row from the lowest y and takes the first tile that fits, which need not
  // be the nearest one.
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) {
      const float cx = float(tx) + 0.5f, cy = float(ty) + 0.5f;
      // Tiles under the site itself are no way off it.
      if (std::fabs(cx - t->x) < t->master->x_radius + owner->master->x_radius &&
          std::fabs(cy - t->y) < t->master->y_radius + owner->master->y_radius)
        continue;
      q.x = cx;
      q.y = cy;
      if (tx < 0 || ty < 0 || tx >= w->map->width || ty >= w->map->height) continue;
      if (owner->master->check_placement(q) != 0) continue;
      target_x = cx;
      target_y = cy;
      target_z = owner->z;
      push_sub_action(new KVO_Action_Move(owner, cx, cy, owner->z, 0, variant(task ? task->moving_sprite : nullptr)),
                      0);
      // An empty stack means the walk did not start; without this test update() would wait for the
      // result of a walk that does not exist.
      if (!sub_stack || !sub_stack->has_actions()) set_state(STATE_FAILED);
      // The site is still the target: target_x/y only hold the way off.
      return;
    }
  // No tile around the site is free, so the player is told and the order ends by way of
  // STATE_WAIT.
  raise_game_event(*this, GAME_EVENT_SITE_BLOCKED, prototype_of(t), owner->id);
  set_state(STATE_WAIT);
}

// Decides whether building may begin. Each early return has already chosen another state and
// leaves the worker uncounted.
void VORSK_Action_Build::check_site() {
  KVO_Static_Object* t = target;
  if (!t) {
    set_state(STATE_SEARCH);
    return;
  }
  VORSK_Building_Object* b = as_building(t);
  // Placement and footprint are tested only while the building is still a foundation; later visits
  // skip straight to the corner test.
  if (b && b->is_foundation) {
    Placement_Query q;
    q.player = owner->owner;
    q.x = t->x;
    q.y = t->y;
    q.check_elevation = 1;
    q.ignore = t;
    if (t->master->check_placement(q) != 0) {
      raise_game_event(*this, GAME_EVENT_SITE_BLOCKED, prototype_of(t), owner->id);
      set_state(STATE_WAIT);
      return;
    }
    if (b->has_units_in_footprint(owner)) {
      // Whoever stands on the site is asked to step off; its builders stay.
      if (auto* bm = dynamic_cast<VORSK_Master_Building_Object*>(t->master))
        bm->clear_footprint(owner->owner, t->x, t->y, t, owner, t);
      // A worker whose own centre lies on the site walks off it. One standing outside waits
      // SITE_CLEAR_WAIT and then enters STATE_WORK2 again, which repeats this whole check until
      // the footprint is empty.
      const bool inside = std::fabs(owner->x - t->x) < t->master->x_radius &&
                          std::fabs(owner->y - t->y) < t->master->y_radius;
      set_state(inside ? VORSK_STATE_STEP_OFF : VORSK_STATE_WAIT_CLEAR);
      return;
    }
  }
  // The diagonal squeeze: a worker cannot build through the corner between two foreign walls.
  int32_t wx = int32_t(owner->x), wy = int32_t(owner->y);
  int32_t sx = int32_t(t->x), sy = int32_t(t->y);
  // With whole radii the centre lies on a tile corner and sx, sy name just one of the tiles around
  // it. For a site at 10, 10 with radius 1 and a worker on tile 9, 11, sy becomes 11 and dy 0: the
  // worker stands along the side, not at a corner.
  if (t->master && t->master->x_radius == std::floor(t->master->x_radius) &&
      t->master->y_radius == std::floor(t->master->y_radius)) {
    const bool below_left = wx < sx && wy > sy;
    const bool above_right = wx > sx && wy < sy;
    if (below_left || above_right) sy += (wy > sy) ? 1 : -1;
  }
  const int32_t dx = wx - sx, dy = wy - sy;
  KVO_Game_World* w = world();
  // Only a worker exactly one tile away on both axes can be squeezed. From tile 4, 4 to a site on
  // 5, 5 the tiles looked at are 4, 5 and 5, 4, and both must hold a wall to stop the work.
  if (w && std::abs(dx) == 1 && std::abs(dy) == 1) {
    int32_t n = 0;
    const int32_t pn = owner->owner ? owner->owner->player_number : -1;
    const bool a = w->find_object_on_tile(pn, WALL_CLASS, sx + dx, sy, n, 1) != -1;
    const bool c = w->find_object_on_tile(pn, WALL_CLASS, sx, sy + dy, n, 1) != -1;
    if (a && c) {
      set_state(STATE_WAIT);
      return;
    }
  }
  if (task) {
    KVO_Sprite* g = prototype_of(t) == PROTOTYPE_FIELD ? task->third_sprite : task->working_sprite;
    if (g) owner->set_sprite(variant(g));
    play_task_sound(*this, task->working_sound);
  }
  // Comes last, so that a worker turned away by a check above never lowers the share of those who
  // are building.
  count();
}

// ---- the update ----------------------------------------------------------------------------------

void VORSK_Action_Build::build_step() {
  KVO_Static_Object* t = target;
  VORSK_Building_Object* b = as_building(t);
  if (!t || !b) {
    set_state(STATE_SEARCH);
    return;
  }
  if (timer < 0) {
    if (t->state == KVO_Static_Object::STATE_ALIVE && (t->resource_type == 16 || t->resource_type == 17) &&
        t->resource_amount > 0) {
      KVO_Static_Object* o = owner;
      const float x = t->x, y = t->y;
      o->clear_command_group_ids();
      o->set_command_flag(1);
      set_target(nullptr);
      set_state(STATE_DONE);
      o->act_on_target(t, x, y, 0);
      return;
    }
  }
  float value = INSTANT_WORK;
  if (!instant_work_on())
    value = action_step_seconds(*this) * master_work_rate(owner) * (task ? task->work_value_1 : 0);
  // The bonus and the shared factor below scale INSTANT_WORK too, not just the timed amount.
  value *= bonus_factor(prototype_of(t), owner->owner ? owner->owner->attribute(ATTR_BUILD_BONUS) : 0);
  // Without the count's object the builders are not known: the worker adds its whole share.
  KVO_Game_World* w = world();
  KVO_Static_Object* main = counted_object_of(t);
  if (main && w && w->get_object(main->id) == main) value *= shared_work_factor(worker_count_of(main));
  // Full progress alone is not enough: the building must still have hit points to count as
  // finished.
  if (b->add_construction_progress(value) && t->hit_points > 0) set_state(VORSK_STATE_FINISHED);
}

// Runs on entering VORSK_STATE_FINISHED. The load is emptied at the end, so a second entry pays
// nothing twice; at a building that is not a goods site the worker keeps its load.
void VORSK_Action_Build::hand_over_goods() {
  KVO_Static_Object* t = target;
  if (!t || !owner || !owner->owner || !is_goods_site(prototype_of(t))) return;
  if (owner->resource_amount <= 0 || owner->resource_type < 0) return;
  int16_t kind = owner->resource_type;
  // These three kinds are paid in as attribute 0: a load of 10 of kind 16 adds 10 to attribute 0.
  if (kind == 15 || kind == 16 || kind == 17) kind = 0;
  const float amount = owner->resource_amount;
  owner->owner->add_attribute(kind, amount, 1);
  notify_ai_gathered(owner->owner, owner->id, kind, int32_t(amount));
  owner->set_resource(-1, 0);
}

void VORSK_Action_Build::next_job() {
  KVO_Static_Object* t = target;
  if (!t) {
    set_state(STATE_SEARCH);
    return;
  }
  if (owner->owner && owner->owner->is_computer_player()) {
    set_state(STATE_SEARCH);
    return;
  }
  const int16_t sp = prototype_of(t);
  KVO_Static_Object* o = owner;
  if ((sp == PROTOTYPE_FIELD || sp == PROTOTYPE_NO_DROP_A) && t->hold_count == 1) {
    // Taking the task replaces this action: nothing of it is touched afterwards.
    state = STATE_DONE;
    if (auto* doer = dynamic_cast<KVO_Action_Object*>(o)) doer->do_task(t, t->x, t->y, t->z, 1, 0, -1);
    return;
  }
  if (KVO_Static_Object* next = find_nearest_of_classes(t, o, NEXT_JOB_RANGE)) {
    state = STATE_DONE;
    if (auto* doer = dynamic_cast<KVO_Action_Object*>(o)) doer->do_task(next, next->x, next->y, next->z, 1, 0, -1);
    return;
  }
  set_target(nullptr);
  set_state(STATE_SEARCH);
}

uint8_t VORSK_Action_Build::update() {
  // STATE_WAIT is left out because a stopped action must still go on to STATE_FAILED; sent to
  // STATE_SEARCH it would not end.
  if (action_prologue(*this) && state != STATE_WAIT) set_state(STATE_SEARCH);
  // Catches a building that was finished or destroyed by others meanwhile. STATE_GOTO is exempt,
  // so a worker still completes its walk to a finished building and hands over its goods there.
  if (KVO_Static_Object* t = target; t && t->state != KVO_Static_Object::STATE_BUILDING &&
                                     state != VORSK_STATE_FINISHED && state != STATE_GOTO &&
                                     state != STATE_DONE) {
    const bool dying = t->state > KVO_Static_Object::STATE_ALIVE;
    VORSK_Building_Object* b = as_building(t);
    const bool special = prototype_of(t) == PROTOTYPE_RUIN_SITE || class_of(t) == GATE_CLASS;
    if (special) {
      // A ruin site or gate that is going away still counts as finished if its construction was
      // complete: progress 20 of 20 leads to VORSK_STATE_FINISHED, 12 of 20 drops the target.
      if (dying && b && b->build_progress < construction_time(t)) {
        set_target(nullptr);
        set_state(STATE_GOTO);
      } else {
        set_state(VORSK_STATE_FINISHED);
      }
    } else if (dying) {
      set_target(nullptr);
      set_state(STATE_GOTO);
    } else {
      set_state(VORSK_STATE_FINISHED);
    }
  }
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_WAIT: set_state(STATE_FAILED); return ACTION_RUNNING;
    case STATE_FAILED:
      notify_owner(NOTICE_FAILED, ACTIVITY_BUILD, 0, 0);
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    case STATE_GOTO:
    case VORSK_STATE_STEP_OFF: {
      const uint8_t from = state;
      const uint8_t r = walk_result(*this);
      // The two walks differ only in what follows arrival: the walk to the site leads to the turn,
      // the way off leads back to the site.
      if (r == ACTION_DONE) set_state(from == STATE_GOTO ? STATE_WORK : STATE_GOTO);
      else if (r == ACTION_FAILED) set_state(STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK: {
      auto* mover = dynamic_cast<KVO_Moving_Object*>(owner);
      // An owner that is not a moving object cannot turn and goes on at once. A missing target is
      // passed on too, and check_site() then chooses STATE_SEARCH.
      if (!mover || !target || mover->turn_towards(target)) set_state(STATE_WORK2);
      return ACTION_RUNNING;
    }
    case STATE_WORK2: build_step(); return state == STATE_DONE ? ACTION_DONE : ACTION_RUNNING;
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE || r == ACTION_SUB_TARGET_LOST || r == ACTION_FAILED) set_state(STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case VORSK_STATE_WAIT_CLEAR:
      timer -= action_step_seconds(*this);
      if (timer <= 0) {
        // The subtraction usually leaves the timer below zero, and build_step() tests for a
        // negative timer.
        timer = 0;
        set_state(STATE_WORK2);
      }
      return ACTION_RUNNING;
    // next_job() may have replaced this action, so the result is a constant and no member is read
    // after the call.
    case VORSK_STATE_FINISHED: next_job(); return ACTION_RUNNING;
    case VORSK_STATE_GET_TRANSPORT:
      // Nothing in this class pushes the boarding action; the state waits until one appears on its
      // stack.
      if (sub_stack && sub_stack->has_action_of_type(ACTION_ENTER)) {
        set_state(VORSK_STATE_ENTER_TRANSPORT);
      } else if (KVO_Static_Object* t = target; t && !owner->container &&
                 owner->get_zone(std::floor(t->x), std::floor(t->y)) == owner->get_current_zone()) {
        // Set down on the site's land (the order may have been given again while aboard, so
        // the ride was never followed): walk to it instead of calling for another transport.
        set_state(STATE_GOTO);
      }
      return ACTION_RUNNING;
    case VORSK_STATE_ENTER_TRANSPORT: {
      const uint8_t r = walk_result(*this);
      if (owner->container) set_state(VORSK_STATE_RIDE_TRANSPORT);
      else if (r == ACTION_FAILED || r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST)
        set_state(VORSK_STATE_GET_TRANSPORT);
      return ACTION_RUNNING;
    }
    case VORSK_STATE_RIDE_TRANSPORT:
      // Once set down, the worker enters STATE_GOTO, which compares the zones again and may ask
      // for another transport.
      if (!owner->container) set_state(STATE_GOTO);
      return ACTION_RUNNING;
    default: return ACTION_RUNNING;
  }
}
