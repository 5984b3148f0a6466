// Small steps the game's further actions (conversion, healing, hunting, trade, animals,
// transformations, monuments) share beyond the family's rules: the owner's player and its
// attributes, walks with a search-again mode, facing, task sounds and the nearest own object.
#pragma once

#include <cstdint>

#include "units/actions/kvo_action.h"

class KVO_Player;

// The owner's player's attribute n (0 without a player).
float owner_attribute(const KVO_Action& action, int32_t n);
float player_attribute(const KVO_Player* player, int32_t n);
bool owner_is_computer(const KVO_Action& action);
// Whether the owner's player counts the object's player as an ally (itself included).
bool owner_allied_with(const KVO_Action& action, const KVO_Static_Object* object);
// The player number of an object's owner, -1 without one.
int32_t player_of(const KVO_Static_Object* object);
int32_t class_of(const KVO_Static_Object* object);
int32_t prototype_of(const KVO_Static_Object* object);
KVO_Sprite* standing_graphic_of(const KVO_Static_Object* object);
KVO_Sprite* walking_graphic_of(const KVO_Static_Object* object);
KVO_Sprite* attack_graphic_of(const KVO_Static_Object* object);

// A move sub-action to the target object (copying its position first) or to the target
// point, with a range, a graphic and a search-again mode; false when none could be made.
bool push_move_to_target(KVO_Action& action, float range, KVO_Sprite* graphic, uint8_t search_again);
bool push_move_to_point(KVO_Action& action, float range, KVO_Sprite* graphic, uint8_t search_again);
bool push_move_to_object(KVO_Action& action, KVO_Static_Object* object, float range, KVO_Sprite* graphic,
                         uint8_t search_again);
// Turns the owner a step towards the object; true once it faces it (objects that cannot
// turn always face).
bool owner_turns_to(KVO_Action& action, KVO_Static_Object* object);
void owner_stops_motion(KVO_Action& action);
// The nearest living object of the owner's player of either prototype (b may be -1),
// reachable by the owner when asked; none when there is none.
KVO_Static_Object* nearest_own_of(KVO_Action& action, int32_t a, int32_t b, bool reachable);
// What the owner carries (its load), 0 for nothing.
float owner_load(const KVO_Action& action);
// The world's map width in tiles (0 without a map).
int32_t map_width(const KVO_Action& action);
int32_t map_height(const KVO_Action& action);
// Whether an object sits inside another.
bool is_inside(const KVO_Static_Object* o);
// An attack on the object with the owner's prototype's attack values (range, missile,
// release frame, attack graphic) and the given walking graphic; none without a combat
// prototype.
KVO_Action* make_attack_on(KVO_Action& action, KVO_Static_Object* object, KVO_Sprite* move_graphic);
// One step of carrying a load back to the drop site: a walk that fails or stops short waits
// 3 s (on the timer) before the action tries again.
enum class Return_Step { busy, retry, no_site, arrived };
Return_Step return_walk_step(KVO_Action& action, float& timer, KVO_Static_Object* site);
// Whether an animal has nothing to do: no action, or one without a target or a point.
bool animal_is_idle(KVO_Static_Object* animal);
