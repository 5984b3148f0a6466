// What the game's unit AIs share: small questions about objects and their owners, the
// prototype values they read, and the reactions several classes have in common (the start of
// the attack reaction, stepping back after a shot, dodging missiles, the home leash).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "units/unit_ai/unit_ai_module.h"

class KVO_Static_Object;

namespace vorsk_ai {

int32_t class_of(const KVO_Static_Object* o);
int32_t master_id_of(const KVO_Static_Object* o);
int32_t player_of(const KVO_Static_Object* o);
bool is_computer(const KVO_Static_Object* o);
bool is_gaia(const KVO_Static_Object* o);
bool allied(const KVO_Static_Object* a, const KVO_Static_Object* b);
bool one_of(int32_t v, std::initializer_list<int32_t> list);
// The top action's type, -1 for an empty stack.
int32_t top_action_type(KVO_Static_Object* o);
// Transforming or deploying (the top action is of type 124 or 125).
bool is_changing_form(KVO_Static_Object* o);
// A building's unstarted foundation.
bool is_foundation(KVO_Static_Object* o);
// The game prototype's values (the values of a non-game prototype read as none).
int32_t secondary_projectile_id(const KVO_Static_Object* o);
bool regenerates(const KVO_Static_Object* o);
// Class 47 units that still have their prototype's values: the master is its own copy and
// neither attack nor armour was raised above what the prototype shows.
bool is_unchanged_class_47(KVO_Static_Object* o);
// The owner's missile-dodging and distance-keeping percentages; 0 for a player without them.
int32_t dodge_percent(const KVO_Static_Object* o);
int32_t distance_keeping_percent(const KVO_Static_Object* o);
// A percentage roll: rand() x 100 / 32767.
int32_t percent_roll();
// The distinct players whose objects the last sight scan saw (the scanning unit left out).
int32_t players_seen(const KVO_Static_Object* self);

// Ending: the target cleared and the order ended (keep-if-foreign 1).
void end_task(UnitAIModule& ai);
// The present order put at the end of the queue (nothing without one).
void queue_present_order(UnitAIModule& ai);
// The start of a game class's attack reaction (500, and 527 when not ignored): -1 to go on,
// else the pass's answer (4 when the unit is dead, the player told 521). The player is told
// 513 when `tell` is set.
int begin_attack_reaction(UnitAIModule& ai, const Unit_Notice_Record& n, uint32_t elapsed, bool tell);
// The call for help and the attacker's mark, as the shared attack reaction gives them.
void note_attacker(UnitAIModule& ai, int32_t attacker, bool call_for_help);
// Stepping back after a shot or when too close (510, 512): the pass's answer, or -1 for the
// base handler.
int step_back(UnitAIModule& ai, const Unit_Notice_Record& n);
// Dodging (527): 3 when the unit stepped aside, else -1 for the base handler.
int dodge(UnitAIModule& ai, const Unit_Notice_Record& n);
// The home leash of the targeting rules: false when the target lies too far from home.
bool within_leash(UnitAIModule& ai, KVO_Static_Object* target);
// The converters' targeting rule before the leash (and before the base rule); false refuses.
bool converter_may_target(UnitAIModule& ai, KVO_Static_Object* target);
// Converters, fighters and the general AI never choose neutral objects of these classes.
bool plain_target_class(int32_t c);
// The nearest seen enemy that shoots (a reload time other than 0); -1 none.
int32_t nearest_armed_enemy(UnitAIModule& ai);
// The game unit's heal lock (the heal actions working on it); 0 for other objects.
int32_t heal_lock(KVO_Static_Object* o);
// The game unit's herding command; 0 for other objects.
int herd_command(KVO_Static_Object* unit, int32_t target, int force);
// The move away from an object by `factor` times the unit's speed; false when nothing moved.
bool move_away_from(UnitAIModule& ai, KVO_Static_Object* from, float factor);

}  // namespace vorsk_ai
