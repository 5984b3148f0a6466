// What the game's own actions (type codes 101 to 149) share. Each derives directly from
// KVO_Action and keeps its contract (state byte, update results, base record first, its own
// fields after); this file holds their type codes, extended states, unit-AI activities, the
// game events they raise, and the small rules they have in common: the update prologue, the
// standard walk, standing orders, drop sites by carried kind, colour-variant graphics, worker
// counts, work rates and the background-list runner.
#pragma once

#include <cstdint>
#include <functional>

#include "units/actions/kvo_action.h"
#include "units/unit_ai/unit_ai_module.h"

class KVO_Player;
class KVO_Action_List;
class KVO_Sound;

// Type codes of the game's actions.
enum : int16_t {
  VORSK_ACTION_BUILD = 101, VORSK_ACTION_PRODUCE = 102, VORSK_ACTION_RESEARCH = 103, VORSK_ACTION_CONVERT = 104,
  VORSK_ACTION_HEAL = 105, VORSK_ACTION_REPAIR = 106, VORSK_ACTION_ART = 107, VORSK_ACTION_DETECT_PLAYERS = 108,
  VORSK_ACTION_HUNT = 110, VORSK_ACTION_TRADE = 111, VORSK_ACTION_REVEAL_TO_ALL = 120, VORSK_ACTION_UPKEEP = 121,
  VORSK_ACTION_ADD_POPULATION_ROOM = 123, VORSK_ACTION_TRANSFORM = 124, VORSK_ACTION_DEPLOY = 125,
  VORSK_ACTION_EXPEDITION = 131, VORSK_ACTION_CONSUME_AND_CHANGE = 132, VORSK_ACTION_FIRE_ONCE = 133,
  VORSK_ACTION_RETRAIN = 134, VORSK_ACTION_CAPTURE = 135, VORSK_ACTION_LEAVE_AND_CHANGE = 136,
  VORSK_ACTION_HERD = 149
};

// States of the game actions beyond the base ones (named "Unknown").
enum : uint8_t {
  VORSK_STATE_STEP = 100, VORSK_STATE_FOLLOW_UP = 101, VORSK_STATE_EXPIRE = 102, VORSK_STATE_EXPIRE2 = 103,
  VORSK_STATE_CLAIM = 202, VORSK_STATE_WAIT_CLEAR = 222, VORSK_STATE_STEP_OFF = 223, VORSK_STATE_FINISHED = 224,
  VORSK_STATE_GET_TRANSPORT = 244, VORSK_STATE_ENTER_TRANSPORT = 245, VORSK_STATE_RIDE_TRANSPORT = 246,
  VORSK_STATE_GET_RETURN_TRANSPORT = 247, VORSK_STATE_ENTER_RETURN_TRANSPORT = 248,
  VORSK_STATE_RIDE_RETURN_TRANSPORT = 249
};

// The unit-AI activity each game action reports with (the first value of its notices).
enum : int32_t {
  ACTIVITY_BUILD = 602, ACTIVITY_HEAL = 603, ACTIVITY_CONVERT = 604, ACTIVITY_HUNT = 613, ACTIVITY_TRADE = 615,
  ACTIVITY_REPAIR = 618, ACTIVITY_PRODUCE = 619, ACTIVITY_RESEARCH = 620, ACTIVITY_CHANGE = 631,
  ACTIVITY_HERD = 632
};
// Standing orders some actions put on their owner's unit AI.
enum : int32_t { ORDER_PRODUCE = 719, ORDER_CHANGE = 731, ORDER_HERD = 732 };
enum : int32_t { NOTICE_LOOKING_FOR_WORK = 514, NOTICE_NO_DROP_SITE = 515 };

// Game events the actions raise (the game turns them into messages and sounds).
enum : int32_t {
  GAME_EVENT_RESEARCH_DONE = 100, GAME_EVENT_RESEARCH_CANCELLED = 101, GAME_EVENT_TRAINED = 102,
  GAME_EVENT_TRAINING_CANCELLED = 103, GAME_EVENT_NO_ROOM = 104, GAME_EVENT_REPAIR_UNPAID = 107,
  GAME_EVENT_MONUMENT_SHOWN = 108, GAME_EVENT_MONUMENT_COUNTDOWN = 109, GAME_EVENT_MONUMENT_GONE = 110,
  GAME_EVENT_COUNTDOWN_1000 = 130, GAME_EVENT_COUNTDOWN_500 = 131, GAME_EVENT_SITE_BLOCKED = 136,
  GAME_EVENT_CONSUMED = 140, GAME_EVENT_CONVERSION_REFUSED = 152, GAME_EVENT_CONVERTED = 160,
  GAME_EVENT_CONVERSION_STARTED = 161
};

// The prototype ids the family's rules name.
enum : int16_t {
  PROTOTYPE_FOOD_SITE = 68, PROTOTYPE_ORE_SITE = 562, PROTOTYPE_WOOD_SITE = 584, PROTOTYPE_STONE_SITE = 323,
  PROTOTYPE_COMMAND_CENTRE = 109
};

// ---- drop sites by carried kind ----
// The prototype that takes a carried kind (0 to 3), -1 for any other kind.
int16_t drop_site_for_kind(int32_t kind);
// Whether a building of the prototype takes the kind: its own kind's site, or the command
// centre, which takes every kind.
bool takes_carried_kind(int16_t prototype_id, int32_t kind);

// ---- colour-variant graphics ----
// The world's graphic whose id is the given one's plus the owner's colour index (1 to 6);
// the graphic itself when there is none, or for an owner without a colour.
KVO_Sprite* colour_variant(const KVO_Action& action, KVO_Sprite* graphic, int32_t colour_offset = 0);
// Build and Repair use colour variants for workers of unit class 58 and 14, Hunt for 58.
bool uses_colour_variants(const KVO_Static_Object* owner, bool class_14_too);

// ---- worker counts ----
// The object a builder or repairer is counted on: the main building when the target is a part
// of one (a type-80 prototype with a parent building), else the target.
KVO_Static_Object* counted_object_of(KVO_Static_Object* target);
// Adds or removes one builder (or repairer) on an object; healers count in their own byte.
void change_worker_count(KVO_Static_Object* object, int delta);
void change_healer_count(KVO_Static_Object* object, int delta);
uint8_t worker_count_of(const KVO_Static_Object* object);
uint8_t healer_count_of(const KVO_Static_Object* object);

// ---- the shared steps ----
// The world step in seconds (0 without a world).
float action_step_seconds(const KVO_Action& action);
// While the game's instant mode is on work steps take this instead of the timed rate.
inline constexpr float INSTANT_WORK = 1000.0f;
bool instant_work_on();
// A prototype's work rate (0 for a prototype without one).
float master_work_rate(const KVO_Static_Object* object);
// Computer players train and research slower on the easy levels: 0.75 on difficulty 3, 0.5 on 4.
float difficulty_factor(const KVO_Player* player);
// The update prologue of a targeted game action: targets the world no longer resolves are
// dropped (set_target (null)), then those decaying or gone (state above 6). Answers whether the
// first target was lost so, for the class to go to its own state for it.
bool action_prologue(KVO_Action& action);
// The standard walk: a move to the target object (Goto) or the target position (Move) with a
// range and a graphic pushed as a sub-action; false when it cannot be made.
bool walk_to_target(KVO_Action& action, float range, KVO_Sprite* graphic);
bool walk_to_point(KVO_Action& action, float range, KVO_Sprite* graphic);
// The result of the sub-action stack this step: 0 running, 1 reached, 3 failed, 4 or 5 lost.
uint8_t walk_result(KVO_Action& action);
// A game event to the game (event, the owner's player number, three values).
void raise_game_event(const KVO_Action& action, int32_t event, int32_t value1, int32_t value2 = 0,
                      int32_t value3 = 0);
// Sets the owner's unit-AI order (remembered) and activity, when it has a unit AI.
void set_standing_order(KVO_Static_Object* owner, int32_t order, int32_t activity);
// A task's work or drop sound at the owner (pan 0, volume 0). Its variant draw is given back to
// the generator, so the shared sequence does not depend on what this machine hears.
void play_task_sound(const KVO_Action& action, KVO_Sound* sound);
// Whether the world is being torn down (actions then undo nothing).
bool world_torn_down(const KVO_Action& action);

// ---- what the actions tell a player's computer-player AI ----
// Hooks for the computer player's AI (empty until it takes them; tests record through them).
struct Player_AI_Hooks {
  std::function<void(KVO_Player* player, int32_t kind, int32_t value, int32_t extra, float x, float y, int32_t tag,
                     int32_t object_id)>
      event;
  std::function<void(KVO_Player* player, int32_t worker_id, int32_t kind, int32_t amount)> gathered;
  std::function<void(KVO_Player* player, int16_t prototype_id, int32_t building_id, int32_t request_tag,
                     int32_t made_id)>
      trained;
  std::function<void(KVO_Player* player, int16_t research_id, int32_t building_id, int32_t request_tag)>
      research_done;
};
Player_AI_Hooks& player_ai_hooks();
void notify_ai_event(KVO_Player* player, int32_t kind, int32_t value, int32_t extra, float x, float y, int32_t tag,
                     int32_t object_id);
void notify_ai_gathered(KVO_Player* player, int32_t worker_id, int32_t kind, int32_t amount);
void on_object_trained(KVO_Player* player, int16_t prototype_id, int32_t building_id, int32_t request_tag,
                       int32_t made_id);
void on_research_done(KVO_Player* player, int16_t research_id, int32_t building_id, int32_t request_tag);

// Updates every action of a background list once, top first, removes and deletes each one that
// reports 1 or 3, and answers how many are left.
int32_t update_all_and_prune(KVO_Action_List& list);
