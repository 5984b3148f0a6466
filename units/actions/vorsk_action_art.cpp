// The animal: who it belongs to, the luck it passes on, and the walk home.
#include "units/actions/vorsk_action_art.h"

#include <algorithm>
#include <initializer_list>

#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/vorsk_game.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_notices.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "view/kvo_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
constexpr int32_t ANIMAL_SOUND = 37;
bool ignored_class(int32_t c) {
  return c == 1 || (c >= 6 && c <= 10) || (c >= 18 && c <= 21) || c == 26 || c == 28 || c == 42;
}
}  // namespace

// The -1 in the coordinates means no destination; first_in_stack and the walk code rely on it. The
// target is set through set_target, and a null one leaves the animal to start in STATE_WORK.
VORSK_Action_Art::VORSK_Action_Art(KVO_Static_Object* a, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(a) {
  type = VORSK_ACTION_ART;
  task = t;
  target_x = target_y = target_z = -1.0f;
  set_target(target_object);
}

VORSK_Action_Art::VORSK_Action_Art(KVO_Static_Object* a, KVO_Task* t, float x, float y, float z) : KVO_Action(a) {
  type = VORSK_ACTION_ART;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

VORSK_Action_Art::VORSK_Action_Art(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_ART;
}

// ---- who the animal belongs to ---------------------------------------------------------------------

int32_t VORSK_Action_Art::decide_owner(const std::vector<Near_Unit>& units, int32_t current) {
  constexpr int32_t PLAYERS = 9;
  int32_t count[PLAYERS] = {};
  float nearest[PLAYERS] = {};
  bool owner_present = false, any_priority = false;
  for (const Near_Unit& u : units) {
    if (u.player <= 0 || u.player >= PLAYERS) continue;
    if (u.player == current) {
      // One priority unit of the present owner settles it at once, whatever the others have.
      if (u.priority) return current;
      owner_present = true;
    }
    any_priority = any_priority || u.priority;
    if (count[u.player] == 0 || u.distance < nearest[u.player]) nearest[u.player] = u.distance;
    // The weight lets one priority unit beat up to a hundred plain ones: five plain units of
    // player 1 make 5, a single priority unit of player 3 makes 101, and player 3 wins.
    count[u.player] += u.priority ? 101 : 1;
  }
  if (owner_present && !any_priority) return current;
  int32_t best = -1;
  for (int32_t p = 1; p < PLAYERS; ++p) {
    if (count[p] <= 0) continue;
    // Both comparisons are strict and players are tried in rising order, so a tie goes to the
    // lowest player number.
    if (best == -1) best = p;
    else if (any_priority ? count[p] > count[best] : nearest[p] < nearest[best]) best = p;
  }
  return best;
}

// Gathers the living units that can claim the animal from a square of tiles around it. Neutral
// units and the ignored classes are left out, and so is the animal itself.
std::vector<VORSK_Action_Art::Near_Unit> VORSK_Action_Art::units_near() const {
  std::vector<Near_Unit> out;
  KVO_Game_World* w = world();
  if (!w || !w->map || !owner->master) return out;
  // The fraction of the radius is cut off before 3 is added: a radius of 0.5 gives a reach of 3,
  // and at x = 1 the scan runs from tile 0, the map's edge, to tile 4.
  const int32_t reach = int32_t(owner->master->x_radius) + 3;
  const int32_t cx = int32_t(owner->x), cy = int32_t(owner->y);
  const bool animal = class_of(owner) == ANIMAL_CLASS;
  for (int32_t ty = std::max(0, cy - reach); ty <= std::min(w->map->height - 1, cy + reach); ++ty)
    for (int32_t tx = std::max(0, cx - reach); tx <= std::min(w->map->width - 1, cx + reach); ++tx) {
      KVO_Tile* tile = w->map->get_tile(tx, ty);
      for (int32_t k = 0; tile && k < tile->object_count; ++k) {
        KVO_Static_Object* o = tile->objects[k];
        if (!o || o == owner || o->type_code != 70 || o->state != KVO_Static_Object::STATE_ALIVE) continue;
        if (player_of(o) <= 0 || ignored_class(class_of(o))) continue;
        // Priority exists only when the owner is of the animal class and the unit's player has
        // attribute 97 above 0; for other owners the decision is by distance alone.
        out.push_back({player_of(o), owner->distance_to_object(o), animal && o->owner->attribute(97) > 0});
      }
    }
  return out;
}

namespace {
// The animal stops what it does and changes hands; its new owner's view flashes it when that
// owner is the local player, and an animal given directly plays the sound once. Changing
// hands clears the animal's actions, so nothing here may belong to them.
void hand_over(KVO_Game_World* w, KVO_Static_Object* animal, KVO_Player* p, bool directly) {
  const bool local = w && w->game_object && w->local_player == p->player_number;
  const int32_t id = animal->id;
  // Neighbours that merely come along pass directly as false, so one capture plays the sound once
  // however many animals change hands.
  const bool sound = directly && class_of(animal) == VORSK_Action_Art::ANIMAL_CLASS;
  animal->stop_actions();
  animal->change_owner(p);
  if (!local) return;
  if (KVO_Main_View* v = w->game_object->get_main_view()) v->flash_object(id, 1500, 2, 4);
  if (!sound) return;
  w->game_object->play_sound(ANIMAL_SOUND, 0, 0);
  vorsk_signal_object(animal, 0);
  auto* g = dynamic_cast<VORSK_Game*>(w->game_object);
  if (g && g->message_switch && the_chat_log)
    the_chat_log->add_message(nullptr, g->get_string(prototype_of(animal) == 594 ? 168233 : 168239), -1, 1, false);
}
}  // namespace

// Lists the living neutral animals within 3 tiles that stand on tiles whose visibility for the new
// owner is exactly 15. It changes nothing itself; update hands them over afterwards.
std::vector<KVO_Static_Object*> VORSK_Action_Art::lucky_neighbours(KVO_Player* p) const {
  std::vector<KVO_Static_Object*> given;
  KVO_Game_World* w = world();
  if (!w || !w->map || class_of(owner) != ANIMAL_CLASS) return given;
  const int32_t cx = int32_t(owner->x), cy = int32_t(owner->y);
  for (int32_t ty = std::max(0, cy - 3); ty <= std::min(w->map->height - 1, cy + 3); ++ty)
    for (int32_t tx = std::max(0, cx - 3); tx <= std::min(w->map->width - 1, cx + 3); ++tx) {
      if (object_visibility(p, tx, ty) != 15) continue;
      KVO_Tile* tile = w->map->get_tile(tx, ty);
      for (int32_t k = 0; tile && k < tile->object_count; ++k) {
        KVO_Static_Object* o = tile->objects[k];
        if (o && o != owner && player_of(o) == 0 && class_of(o) == ANIMAL_CLASS &&
            o->state == KVO_Static_Object::STATE_ALIVE)
          given.push_back(o);
      }
    }
  return given;
}

// ---- the walk home ---------------------------------------------------------------------------------

bool VORSK_Action_Art::walking() const { return sub_stack && sub_stack->has_actions(); }

// Sends the animal to the nearest living nursery with room, and only when there is none to a
// building found by the search from the command centre and food site prototypes. If that fails
// too, it stays where it is.
void VORSK_Action_Art::walk_home() {
  KVO_Player* p = owner->owner;
  if (!p || !p->objects) return;
  KVO_Static_Object* nursery = nullptr;
  float best = 0;
  for (KVO_Static_Object* o : p->objects->listed()) {
    if (!o || prototype_of(o) != NURSERY || o->state != KVO_Static_Object::STATE_ALIVE) continue;
    // A full nursery is skipped even when it is the nearest, so the animal is not sent where it
    // would find no place.
    if (o->master && o->get_contained_count() >= o->master->garrison_capacity) continue;
    const float d = owner->distance_to_object(o);
    if (!nursery || d < best) nursery = o, best = d;
  }
  if (nursery) {
    owner->log_event("Act_Art: obj(%d), found nursery(%d)", owner->id, nursery->id);
    owner->log_event("Act_Art: obj(%d), entering nursery(%d)", owner->id, nursery->id);
    owner->command_enter(nursery->id, 1);
    return;
  }
  owner->log_event("Act_Art: obj(%d), unable to find drop_site, checking for comm ctr", owner->id);
  KVO_Static_Object* centre = p->objects->find_nearest_reachable(PROTOTYPE_COMMAND_CENTRE, PROTOTYPE_FOOD_SITE, owner->x,
                                                                 owner->y, 1, 2, owner);
  if (!centre) return;
  owner->log_event("Act_Art: obj(%d), found comm ctr(%d)", owner->id, centre->id);
  owner->log_event("Act_Art: obj(%d), moving to comm ctr(%d=%d,%d,%d)", owner->id, centre->id, int(centre->x),
                   int(centre->y), int(centre->z));
  owner->move_to(centre, centre->x, centre->y, centre->z);
}

// ---- the operations --------------------------------------------------------------------------------

void VORSK_Action_Art::first_in_stack(int fresh) {
  if (fresh != 1) return;
  // A target object takes precedence over coordinates, and x alone tells whether a point was
  // given.
  if (target) set_state(STATE_GOTO2);
  else set_state(target_x == -1.0f ? STATE_WORK : STATE_GOTO);
}

// Stopping ends the walk, not the action: the state goes back to STATE_WORK, so the animal goes on
// checking who is near.
int VORSK_Action_Art::stop() {
  if (walking()) {
    sub_stack->clear();
    target_x = target_y = target_z = -1.0f;
    set_target(nullptr);
  }
  set_state(STATE_WORK);
  return 1;
}

// With an object the coordinates are ignored, since the walk follows the target. With a point any
// earlier target stays set, which is why work clears it first.
int VORSK_Action_Art::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (o) {
    set_target(o);
    set_state(STATE_GOTO2);
    return 1;
  }
  target_x = x;
  target_y = y;
  target_z = z;
  set_state(STATE_GOTO);
  return 1;
}

int VORSK_Action_Art::work(KVO_Static_Object* o, float x, float y, float z) {
  if (!o) set_target(nullptr);
  return move_to(o, x, y, z);
}

void VORSK_Action_Art::set_state(uint8_t s) {
  state = s;
  switch (s) {
    case STATE_GOTO:
    case STATE_GOTO2: {
      // The previous walk is removed before the new one is pushed, so a new order replaces the old
      // one and does not wait behind it.
      if (sub_stack) sub_stack->clear();
      KVO_Sprite* g = task ? task->moving_sprite : nullptr;
      const bool ok = s == STATE_GOTO2 ? push_move_to_target(*this, 0, g, 0) : push_move_to_point(*this, 0, g, 0);
      if (!ok) {
        set_target(nullptr);
        target_x = target_y = target_z = -1.0f;
      }
      // The walk runs as a sub-action while the animal keeps working.
      state = STATE_WORK;
      break;
    }
    // A neutral animal looks around every half second, an owned one every second.
    case STATE_DELAY: timer = player_of(owner) == 0 ? 0.5f : 1.0f; break;
    default: break;
  }
}

uint8_t VORSK_Action_Art::update() {
  if (!owner) return ACTION_FAILED;
  // The answer is not needed here: losing a target does not change the state.
  action_prologue(*this);
  if (walking()) {
    const uint8_t r = sub_stack->update();
    // Reaching the goal and failing to reach it are treated alike: the walk is cleared and its
    // destination forgotten, so the next order starts clean.
    if (r != ACTION_RUNNING) {
      sub_stack->clear();
      set_target(nullptr);
      target_x = target_y = target_z = -1.0f;
    }
  }
  switch (state) {
    case STATE_WORK: {
      const int32_t winner = decide_owner(units_near(), player_of(owner));
      KVO_Game_World* w = world();
      // A winner of -1 means nobody is near, and the animal then keeps its present owner.
      if (winner > 0 && winner != player_of(owner) && w) {
        if (KVO_Player* p = w->get_player(winner)) {
          if (sub_stack) sub_stack->clear();
          // Collected first: the animal's change of hands ends this action.
          const std::vector<KVO_Static_Object*> lucky = lucky_neighbours(p);
          // Copied because owner is a member of this action. After the first hand_over only locals
          // may be used, and the return must follow without touching the state or timer.
          KVO_Static_Object* animal = owner;
          hand_over(w, animal, p, true);
          for (KVO_Static_Object* o : lucky) hand_over(w, o, p, false);
          return ACTION_RUNNING;
        }
      }
      // Only a computer player's animals go home unasked. One that is already walking or is inside
      // something is left alone, so the order is not repeated on each check.
      if (!walking() && owner->owner && owner->owner->is_computer_player() && !is_inside(owner)) walk_home();
      set_state(STATE_DELAY);
      return ACTION_RUNNING;
    }
    case STATE_DELAY:
      timer -= action_step_seconds(*this);
      if (timer <= 0) set_state(STATE_WORK);
      return ACTION_RUNNING;
    case STATE_TO_GAIA: {
      owner->stop_actions();
      KVO_Game_World* w = world();
      if (KVO_Player* gaia = w ? w->get_player(0) : nullptr) owner->change_owner(gaia);
      set_state(STATE_WORK);
      return ACTION_RUNNING;
    }
    case STATE_DONE: return ACTION_DONE;
    default: return ACTION_RUNNING;
  }
}
