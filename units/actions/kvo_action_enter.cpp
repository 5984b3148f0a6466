// The enter and unload actions.
#include "units/actions/kvo_action_enter.h"

#include <algorithm>
#include <cmath>

#include "app/basegame.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_unloading.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {

// Brings a unit into a building or carrier, and lets a carrier set down what it holds. In both
// actions set_state() drops the running sub-action and starts the move a travelling state needs,
// while update() runs that move and picks the next state from its result. Entering leads from a
// meeting point through STATE_GOTO to try_entry(), and falls back to a plain walk when the target
// is gone or full. Unloading rests in STATE_WAIT between orders; arriving in STATE_GOTO unloads,
// arriving in STATE_MOVE does not. The point travels between the calls in target_x, target_y and
// target_z.
constexpr uint8_t BUILDING_TYPE = 80;
constexpr uint32_t WATER_FLAG = 2;
KVO_Sprite* standing_of(const KVO_Static_Object* o) { return o && o->master ? o->master->get_standing_sprite() : nullptr; }
// Without a world the step is 0, so a running timer stands still.
float step_seconds(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w ? w->get_step_seconds() : 0;
}
void show_message(KVO_Static_Object* o, int string_id) {
  KVO_Game_World* w = o ? o->world() : nullptr;
  if (w && w->game_object && o->owner) w->game_object->show_player_message(string_id, o->owner->player_number);
}
// Gives -1 when there is no map, which matches none of the terrain numbers tested below.
int32_t terrain_at(KVO_Game_World* w, int32_t x, int32_t y) { return w && w->map ? w->map->get_terrain(x, y) : -1; }

}  // namespace

// ---- enter ---------------------------------------------------------------------------------------

KVO_Action_Enter::KVO_Action_Enter(KVO_Static_Object* o, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(o) {
  type = ACTION_ENTER;
  task = t;
  // The target must be set first, because meeting_point() reads it.
  set_target(target_object);
  set_target_must_come(meeting_point());
}

KVO_Action_Enter::KVO_Action_Enter(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_ENTER;
  // Read after the base record, in the order save() writes it. The flag that the target must come
  // is already back by then, as it lives in a base field.
  retry_left = in.i32();
}

void KVO_Action_Enter::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(retry_left);
}

// Begins with the target's own position and then refines it. A target that is full or cannot move
// keeps that position, so the unit does all the walking. With no target or owner the point is left
// as it was.
bool KVO_Action_Enter::meeting_point() {
  if (!target || !owner) return false;
  target_x = target->x;
  target_y = target->y;
  target_z = target->z;
  if (!target->has_room_for(owner) || target->get_max_speed() <= 0) return false;
  const uint8_t ts = target->get_action_state();
  if (ts == STATE_NONE || ts == STATE_WAIT) {
    // A land target that stands idle comes to the unit: the point is the centre of the unit's own
    // tile, so a unit at 12.3, 7.9 is met at 12.5, 7.5.
    if (!(target->master->flags & WATER_FLAG)) {
      target_x = std::floor(owner->x) + 0.5f;
      target_y = std::floor(owner->y) + 0.5f;
      return true;
    }
    // A boat meets the unit on the first shore tile along the line from the unit to it where
    // the unit can stand, else on the first such tile of the other landing terrain.
    KVO_Game_World* w = world();
    const int32_t ox = int32_t(owner->x), oy = int32_t(owner->y), bx = int32_t(target->x), by = int32_t(target->y);
    int32_t mx = -1, my = -1;
    if (owner->firstTileAlongLine(ox, oy, bx, by, mx, my, 2, 2, 1) ||
        owner->firstTileAlongLine(ox, oy, bx, by, mx, my, 37, 37, 1)) {
      target_x = float(mx) + 0.5f;
      target_y = float(my) + 0.5f;
      return true;
    }
    // With no tile found along the line, a unit already on terrain 2 or 37 is itself the meeting
    // place. Otherwise the point stays at the boat and the boat is not called.
    const int32_t t = terrain_at(w, ox, oy);
    if ((t == 2 || t == 37) && ts != STATE_MOVE && ts != STATE_GOTO && ts != STATE_SEARCH) {
      target_x = std::floor(owner->x) + 0.5f;
      target_y = std::floor(owner->y) + 0.5f;
      return true;
    }
    return false;
  }
  // A target already under way is met at its destination rather than where it is now, and is not
  // called, so its own order is left alone.
  if (ts == STATE_MOVE || ts == STATE_GOTO || ts == STATE_SEARCH) {
    target_x = target->get_action_target_x();
    target_y = target->get_action_target_y();
    target_z = target->get_action_target_z();
  }
  return false;
}

void KVO_Action_Enter::refused_messages() {
  if (!target) return;
  if (target->type_code == BUILDING_TYPE) show_message(owner, 3065);
  else if (target->master && target->master->unit_class == 53) show_message(owner, 3069);
  else show_message(owner, 3066);
}

void KVO_Action_Enter::first_in_stack(int) {
  // A unit that is already inside something cannot enter from there, so the action fails before
  // any move is made.
  if (owner && owner->container) {
    set_state(STATE_FAILED);
    return;
  }
  // A missing target also goes to STATE_GOTO, where set_state() turns it into a failure. A full
  // target gets the refusal message and the unit merely walks to the point.
  if (!target || target->has_room_for(owner)) {
    set_state(STATE_GOTO);
    return;
  }
  refused_messages();
  set_state(STATE_MOVE);
}

// Returns true only when the unit really ended up inside. By then the state is already STATE_DONE,
// or STATE_FAILED after a refusal, so callers must look at the state before they set another.
bool KVO_Action_Enter::try_entry() {
  if (!target || !owner) return false;
  KVO_Player* p = owner->owner;
  const bool building = target->type_code == BUILDING_TYPE;
  const int32_t tc = target->master ? target->master->unit_class : -1;
  // A unit of class 58 carrying a load hands it to its player before it goes in, except at
  // buildings of class 9 or 10 or with id 82.
  if (owner->master && owner->master->unit_class == 58 && owner->resource_amount > 0 && building && tc != 9 &&
      tc != 10 && target->master->id != 82 && p) {
    int16_t kind = owner->resource_type;
    // Kinds 15, 16 and 17 are credited as kind 0. A kind outside 0 to 3 after that is not credited
    // and the unit keeps its load. The amount is rounded, so 9.6 adds 10.
    if (kind == 15 || kind == 16 || kind == 17) kind = 0;
    if (kind >= 0 && kind <= 3) {
      p->add_attribute(kind, std::round(owner->resource_amount), 1);
      owner->resource_amount = 0;
    }
  }
  // A building at a fifth of its full hit points or less takes nobody in: with a maximum of 2400,
  // 480 refuses and 481 accepts.
  if (building && target->master && target->hit_points <= 0.2f * float(target->master->hit_points)) {
    show_message(owner, 3051);
    if (!is_sub_action) notify_owner(505, ACTIVITY_ENTER, 0, 0);
    set_state(STATE_FAILED);
    return false;
  }
  // Kept in a local because the code below still needs the object after the states have changed.
  KVO_Static_Object* into = target;
  // Heard where the unit stood, and the selection it leaves goes to what took it.
  int32_t pan = 0, volume = 0;
  const bool audible = owner->get_sound_pan_volume(pan, volume);
  const bool was_selected = owner->selected & 1;
  owner->enter_object(into, 0);
  // The unit's container tells whether the entry worked; a refusal leaves it different from the
  // target.
  if (owner->container == into) {
    KVO_Game_World* w = world();
    if (building && w) owner->play_logic_sound(w->table_sound(KVO_Game_World::GARRISON_SOUND), pan, volume, audible);
    // An object of player 0 passes to the player of the unit that entered it.
    if (into->owner && into->owner->player_number == 0 && p) into->change_owner(p);
    if (!is_sub_action) notify_owner(506, ACTIVITY_ENTER, 0, 0);
    set_state(STATE_DONE);
    if (was_selected && p) p->select_object(into, 0);
    return true;
  }
  // The message is chosen from the target's type, so it must be shown before the target is
  // dropped.
  refused_messages();
  set_target(nullptr);
  set_state(STATE_FAILED);
  return false;
}

void KVO_Action_Enter::set_state(uint8_t s) {
  // The old move must go before a new one is pushed, or both would be on the sub-stack.
  if (sub_stack) sub_stack->clear();
  state = s;
  KVO_Sprite* move_graphic = task ? task->moving_sprite : nullptr;
  switch (s) {
    case STATE_DONE: case STATE_FAILED: case STATE_INVALIDATED:
      if (KVO_Sprite* g = standing_of(owner)) owner->set_sprite(g);
      if (!is_sub_action) notify_owner(505, ACTIVITY_ENTER, 0, 0);
      break;
    case STATE_WAIT:
      // One second passes before update() tries STATE_GOTO again.
      timer = 1.0f;
      if (KVO_Sprite* g = standing_of(owner)) owner->set_sprite(g);
      break;
    case STATE_GOTO: {
      if (!target) {
        set_state(STATE_FAILED);
        return;
      }
      if (!target->has_room_for(owner)) {
        refused_messages();
        set_state(STATE_MOVE);
        return;
      }
      const float range = task ? task->work_range : 0;
      // Within range the entry is tried at once, without a move. try_entry() calls set_state()
      // itself, so after it succeeds or fails this call must return and not push a move over the
      // new state.
      if (owner->distance_to_object(target) <= range) {
        if (try_entry()) return;
        if (state == STATE_FAILED) return;
      }
      KVO_Action_Move* move = nullptr;
      // A building is approached to within the task's range. Any other target is followed directly
      // when there is no valid point, or else met at the point with range 0.
      if (target->type_code == BUILDING_TYPE) move = new KVO_Action_Move(owner, target, range, move_graphic);
      else if (target_x < 0 || target_y < 0) move = new KVO_Action_Move(owner, target, 0, move_graphic);
      else move = new KVO_Action_Move(owner, target_x, target_y, target_z, 0, move_graphic);
      // This is the field of the move; the enter action's own field of that name holds whether the
      // target must come.
      move->search_again_mode = 2;
      push_sub_action(move, 0);
      // The target is called again on every pass that gets here, retries included, and to the same
      // point, since this state does not work it out anew.
      if (target_must_come()) target->command_move(target_x, target_y, target_z, 0, 1, 0);
      break;
    }
    case STATE_MOVE: {
      // With the target dropped, meeting_point() writes nothing, so the unit walks to the last
      // point known.
      set_target_must_come(meeting_point());
      auto* move = new KVO_Action_Move(owner, target_x, target_y, target_z, 0, move_graphic);
      move->search_again_mode = 2;
      push_sub_action(move, 0);
      break;
    }
    default: break;
  }
}

uint8_t KVO_Action_Enter::update() {
  if (!owner) return ACTION_FAILED;
  // The target is checked again on each update, as it may vanish, change sides or fill up while
  // the unit walks. STATE_MOVE is left out because it is the fallback itself and would otherwise
  // restart its walk each time.
  if (target && state != STATE_DONE && state != STATE_FAILED && state != STATE_MOVE) {
    KVO_Static_Object* still = world() ? world()->get_object(target_id) : nullptr;
    const bool friendly = target->owner && owner->owner &&
                          (target->owner->player_number == 0 || owner->owner->is_ally(target->owner->player_number));
    if (!still || target->state > 2 || !friendly || !target->has_room_for(owner)) {
      set_target(nullptr);
      set_state(STATE_MOVE);
    }
  }
  auto run_sub = [this]() -> uint8_t {
    // An empty sub-stack counts as arrived, so the state goes on to its distance check instead of
    // hanging.
    return sub_stack && sub_stack->has_actions() ? sub_stack->update() : uint8_t(ACTION_DONE);
  };
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_WAIT:
      timer -= step_seconds(*this);
      if (!(timer > 0)) set_state(STATE_GOTO);
      break;
    case STATE_GOTO: {
      const uint8_t r = run_sub();
      if (r == ACTION_DONE) {
        // The end of the move does not prove contact, since the target may have moved on. If it is
        // out of range the unit waits and approaches again.
        if (!target || owner->distance_to_object(target) > (task ? task->work_range : 0)) set_state(STATE_WAIT);
        else if (!try_entry() && state != STATE_FAILED) set_state(STATE_WAIT);
      } else if (r == ACTION_FAILED) {
        // The first failed path is retried at once and uses up the single retry; later failures
        // wait a second first.
        if (retry_left == 1) {
          retry_left = 0;
          set_state(STATE_GOTO);
        } else {
          set_state(STATE_WAIT);
        }
      } else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      break;
    }
    case STATE_MOVE: {
      const uint8_t r = run_sub();
      // The fallback walk ends as done even when the path fails, since there is nothing left to
      // enter.
      if (r == ACTION_DONE || r == ACTION_FAILED) set_state(STATE_DONE);
      break;
    }
    case STATE_FAILED: return ACTION_FAILED;
    default: break;
  }
  return ACTION_RUNNING;
}

// ---- unload --------------------------------------------------------------------------------------

KVO_Action_Unload::KVO_Action_Unload(KVO_Static_Object* o, KVO_Task* t, float x, float y, float z) : KVO_Action(o) {
  type = ACTION_UNLOAD;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

KVO_Action_Unload::KVO_Action_Unload(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_UNLOAD;
}

void KVO_Action_Unload::first_in_stack(int fresh) {
  // Without a fresh order and a valid point the carrier just stands until it is given work.
  set_state(fresh && target_x >= 0 && target_y >= 0 ? uint8_t(STATE_MOVE) : uint8_t(STATE_WAIT));
}

// Stopping drops the move but keeps the action, which can take a new order from STATE_WAIT.
int KVO_Action_Unload::stop() {
  set_state(STATE_WAIT);
  return 1;
}

// Only travels: arriving in STATE_MOVE leads to STATE_WAIT, and the contents stay inside.
int KVO_Action_Unload::move_to(KVO_Static_Object*, float x, float y, float z) {
  target_x = x;
  target_y = y;
  target_z = z;
  set_state(STATE_MOVE);
  return 1;
}

bool KVO_Action_Unload::contained_can_stand_near() const {
  if (!owner || !owner->contents || owner->contents->count == 0 || target_x < 0 || target_y < 0) return true;
  KVO_Static_Object* first = owner->contents->items[0];
  const int32_t zone = first->get_zone(target_x, target_y);
  const int32_t cx = int32_t(owner->x), cy = int32_t(owner->y);
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx)
      if (first->get_zone(float(cx + dx) + 0.5f, float(cy + dy) + 0.5f) == zone) return true;
  return false;
}

int KVO_Action_Unload::work(KVO_Static_Object* o, float x, float y, float z) {
  // The limit matches the range of the move pushed in set_state(), so a carrier that reached the
  // point unloads without moving again.
  if (owner && owner->distance_to_point(x, y) <= 0.3f) {
    target_x = x;
    target_y = y;
    target_z = z;
    if (contained_can_stand_near()) {
      set_state(STATE_WORK);
      return 1;
    }
  }
  if (x >= 0 && y >= 0) {
    target_x = x;
    target_y = y;
    target_z = z;
    // Passing the carrier itself as the object asks for unloading on arrival; anything else asks
    // for the trip alone.
    set_state(o == owner ? uint8_t(STATE_GOTO) : uint8_t(STATE_MOVE));
  }
  return 1;
}

bool KVO_Action_Unload::has_unload_tile() {
  if (task && task->value_1 == -1) return true;
  KVO_Game_World* w = world();
  if (!w || !w->map || !owner || !owner->master) return false;
  // The search covers the carrier's footprint and two tiles more on each side, cut to the map. At
  // x 10.5 with radius 1 it runs from column 7 to 13.
  const int32_t x0 = std::max(int32_t(owner->x - owner->master->x_radius) - 2, 0);
  const int32_t x1 = std::min(int32_t(owner->x + owner->master->x_radius) + 2, w->map->width - 1);
  const int32_t y0 = std::max(int32_t(owner->y - owner->master->y_radius) - 2, 0);
  const int32_t y1 = std::min(int32_t(owner->y + owner->master->y_radius) + 2, w->map->height - 1);
  const bool boat = (owner->master->flags & WATER_FLAG) != 0;
  KVO_Static_Object* first = owner->contents && owner->contents->count > 0 ? owner->contents->items[0] : nullptr;
  const bool point = target_x >= 0 && target_y >= 0 && first;
  const int32_t zone = point ? first->get_zone(target_x, target_y) : -1;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      // With a point and someone inside, only the zone decides. Otherwise a boat needs terrain 2
      // or 4 nearby, while a land carrier accepts the first tile.
      if (point) {
        if (first->get_zone(float(x) + 0.5f, float(y) + 0.5f) == zone) return true;
      } else {
        const int32_t t = w->map->get_terrain(x, y);
        if (!boat || t == 2 || t == 4) return true;
      }
    }
  return false;
}

void KVO_Action_Unload::tell_player(int32_t code) {
  if (owner && owner->owner) owner->owner->notify(owner->id, owner->id, code, ACTIVITY_UNLOAD, 0, 0);
}

void KVO_Action_Unload::set_state(uint8_t s) {
  if (sub_stack) sub_stack->clear();
  state = s;
  if (s == STATE_WAIT) {
    if (KVO_Sprite* g = standing_of(owner)) owner->set_sprite(g);
  } else if (s == STATE_GOTO || s == STATE_MOVE) {
    // The carrier goes as near as it can reach, but the point itself stays: its zone is where
    // the units are set down, and a boat's nearest reach is always out on the water.
    float mx = target_x, my = target_y;
    KVO_Game_World* w = world();
    const int16_t row = owner && owner->master ? owner->master->terrain_restriction : -1;
    // Without a cache, a valid restriction row or a reachable point, the move aims at the ordered
    // point itself.
    if (w && w->passability_cache && row >= 0 && size_t(row) < w->restriction_factors.size())
      if (KVO_Passability_Tree* tree = w->passability_cache->find_tree(w->restriction_factors[size_t(row)])) {
        float rx = 0, ry = 0;
        if (tree->find_reachable_point(owner->x, owner->y, target_x, target_y, rx, ry)) {
          mx = rx;
          my = ry;
        }
      }
    KVO_Sprite* g = task && task->moving_sprite ? task->moving_sprite : nullptr;
    if (auto* mm = dynamic_cast<KVO_Master_Moving_Object*>(owner->master); !g && mm) g = mm->walking_sprite;
    if (!g) g = standing_of(owner);
    push_sub_action(new KVO_Action_Move(owner, mx, my, target_z, 0.3f, g), 0);
  }
}

uint8_t KVO_Action_Unload::update() {
  if (!owner) return ACTION_FAILED;
  auto run_sub = [this]() -> uint8_t {
    return sub_stack && sub_stack->has_actions() ? sub_stack->update() : uint8_t(ACTION_DONE);
  };
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_GOTO:
    case STATE_MOVE: {
      const uint8_t r = run_sub();
      // In STATE_GOTO even a failed move leads to the unloading attempt, because the carrier may
      // have stopped close enough.
      if (r == ACTION_DONE || r == ACTION_FAILED || r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST)
        set_state(state == STATE_GOTO ? uint8_t(STATE_WORK) : uint8_t(STATE_WAIT));
      break;
    }
    case STATE_WORK: {
      if (contained_can_stand_near()) {
        if (owner->get_contained_count() > 0 && has_unload_tile()) {
          KVO_Static_Object* first = owner->contents->items[0];
          // A zone of -1 stands for no ordered point.
          const int32_t zone = target_x >= 0 && target_y >= 0 ? first->get_zone(target_x, target_y) : -1;
          const int32_t placed = unload_contents(owner, zone);
          // Code 519 reports that nobody could be set down, and 518 that some are still inside.
          if (placed == 0) tell_player(519);
          else if (owner->get_contained_count() > 0) tell_player(518);
        }
      } else {
        KVO_Game_World* w = world();
        const int32_t t = terrain_at(w, int32_t(target_x), int32_t(target_y));
        if (t != 1 && t != 22 && t != 23) tell_player(519);
      }
      // The action does not end after unloading; it waits for the next order.
      set_state(STATE_WAIT);
      break;
    }
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_UNLOAD, 0, 0);
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    default: break;
  }
  return ACTION_RUNNING;
}
