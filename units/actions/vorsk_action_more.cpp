// The further game actions' shared steps.
#include "units/actions/vorsk_action_more.h"

#include "objects/kvo_action_object.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_attack.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/actions/vorsk_action.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

// Gives the further actions null-tolerant lookups on objects and owners, and the shared steps of
// walking, turning, attacking and carrying a load home. The lookups answer a neutral value (0, -1,
// false or null) when a link in the chain is missing, so callers need not test each pointer. The
// push functions put a move on the action's sub stack; the action then polls walk_result in later
// updates to learn how the walk ended, as return_walk_step does.
float player_attribute(const KVO_Player* p, int32_t n) { return p ? p->attribute(n) : 0.0f; }
float owner_attribute(const KVO_Action& a, int32_t n) { return player_attribute(a.owner ? a.owner->owner : nullptr, n); }
bool owner_is_computer(const KVO_Action& a) { return a.owner && a.owner->owner && a.owner->owner->is_computer_player(); }
bool owner_allied_with(const KVO_Action& a, const KVO_Static_Object* o) {
  return a.owner && a.owner->owner && o && o->owner && a.owner->owner->is_ally(o->owner->player_number);
}
int32_t player_of(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t prototype_of(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }
KVO_Sprite* standing_graphic_of(const KVO_Static_Object* o) {
  return o && o->master ? o->master->get_standing_sprite() : nullptr;
}
KVO_Sprite* walking_graphic_of(const KVO_Static_Object* o) {
  auto* m = o ? dynamic_cast<const KVO_Master_Moving_Object*>(o->master) : nullptr;
  // Falls back to the standing graphic both for a prototype that cannot move and for one without a
  // walking sprite. The attack graphic below has no such fallback and can be null.
  return m && m->walking_sprite ? m->walking_sprite : standing_graphic_of(o);
}
KVO_Sprite* attack_graphic_of(const KVO_Static_Object* o) {
  auto* m = o ? dynamic_cast<const KVO_Master_Combat_Object*>(o->master) : nullptr;
  return m ? m->attack_sprite : nullptr;
}
bool is_inside(const KVO_Static_Object* o) { return o && o->container; }

namespace {
bool push_move(KVO_Action& a, KVO_Action_Move* move, uint8_t search_again) {
  move->search_again_mode = search_again;
  a.push_sub_action(move, 0);
  // Success is judged by the sub stack after the push: without a stack, or with an empty one, the
  // caller learns that no walk is under way.
  return a.sub_stack && a.sub_stack->has_actions();
}
}  // namespace

bool push_move_to_object(KVO_Action& a, KVO_Static_Object* o, float range, KVO_Sprite* graphic, uint8_t mode) {
  if (!o || !a.owner) return false;
  return push_move(a, new KVO_Action_Move(a.owner, o, range, graphic), mode);
}

bool push_move_to_target(KVO_Action& a, float range, KVO_Sprite* graphic, uint8_t mode) {
  if (!a.target || !a.owner) return false;
  // The copied position also serves as a record of where the target stood; repair compares it with
  // the target's current position to notice that it has moved.
  a.target_x = a.target->x;
  a.target_y = a.target->y;
  a.target_z = a.target->z;
  return push_move_to_object(a, a.target, range, graphic, mode);
}

bool push_move_to_point(KVO_Action& a, float range, KVO_Sprite* graphic, uint8_t mode) {
  if (!a.owner) return false;
  // Walks to the stored point even if the action has a target, so target_x, target_y and target_z
  // must be set before the call.
  return push_move(a, new KVO_Action_Move(a.owner, a.target_x, a.target_y, a.target_z, range, graphic), mode);
}

bool owner_turns_to(KVO_Action& a, KVO_Static_Object* o) {
  auto* mover = dynamic_cast<KVO_Moving_Object*>(a.owner);
  // Answers true when there is nothing to turn or nothing to face, so an action that waits for
  // this result cannot hang on a building or a lost object.
  return !mover || !o || mover->turn_towards(o);
}

void owner_stops_motion(KVO_Action& a) {
  if (auto* mover = dynamic_cast<KVO_Moving_Object*>(a.owner)) mover->stop_motion();
}

KVO_Static_Object* nearest_own_of(KVO_Action& a, int32_t first, int32_t second, bool reachable) {
  KVO_Player* p = a.owner ? a.owner->owner : nullptr;
  if (!p || !p->objects || first < 0) return nullptr;
  // A missing second prototype repeats the first: 5 and -1 search for 5 and 5. A negative first
  // one has already ended the search above.
  if (second < 0) second = first;
  return p->objects->find_nearest_reachable(first, second, a.owner->x, a.owner->y, 1, 2, reachable ? a.owner : nullptr);
}

float owner_load(const KVO_Action& a) { return a.owner ? a.owner->resource_amount : 0.0f; }

int32_t map_width(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w && w->map ? w->map->width : 0;
}
int32_t map_height(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w && w->map ? w->map->height : 0;
}

KVO_Action* make_attack_on(KVO_Action& a, KVO_Static_Object* o, KVO_Sprite* move_graphic) {
  auto* cm = a.owner ? dynamic_cast<KVO_Master_Combat_Object*>(a.owner->master) : nullptr;
  // Needs a combat prototype for the ranges, missile and graphic. The new attack is only returned,
  // not pushed, so the caller has to put it on a stack.
  if (!cm || !o) return nullptr;
  return new KVO_Action_Attack(a.owner, o, move_graphic, cm->attack_sprite, nullptr, cm->max_range, cm->min_range,
                               cm->missile_id, cm->value_r);
}

Return_Step return_walk_step(KVO_Action& action, float& timer, KVO_Static_Object* site) {
  // A negative timer means a pause after a failed walk and is counted up towards zero. With steps
  // of 0.7 s it goes from -3 to -2.3, -1.6, -0.9 and -0.2; the fifth step passes zero, clears the
  // timer and answers retry, upon which the caller starts a new walk.
  if (timer < 0) {
    timer += action_step_seconds(action);
    if (timer <= 0) return Return_Step::busy;
    timer = 0;
    return Return_Step::retry;
  }
  const uint8_t r = walk_result(action);
  if (r == ACTION_RUNNING) return Return_Step::busy;
  if (r == ACTION_DONE && !site) return Return_Step::no_site;
  // The order of the tests matters: a null site reaches this line only with an unfinished walk,
  // and then the first half already decides, so the distance is never measured to null. A finished
  // walk that ends more than 1 tile from the site counts as failed.
  if (r != ACTION_DONE || action.owner->distance_to_object(site) > 1.0f) {
    timer = -3.0f;
    owner_stops_motion(action);
    return Return_Step::busy;
  }
  return Return_Step::arrived;
}

bool animal_is_idle(KVO_Static_Object* o) {
  auto* ao = dynamic_cast<KVO_Action_Object*>(o);
  KVO_Action* a = ao && ao->actions ? ao->actions->get_current_action() : nullptr;
  // Both coordinates must be -1 for the point to count as unset. An object that cannot hold
  // actions has no current action and is therefore idle.
  return !a || (!a->target && a->target_x == -1.0f && a->target_y == -1.0f);
}
