// The rules the game's actions share: drop sites by kind, colour variants, worker counts,
// rates, the update prologue, the standard walk, events, standing orders and the runner of
// background lists.
#include "units/actions/vorsk_action.h"

#include <algorithm>

#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/random.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/world_tables.h"

// Gives the game's actions their common rules as free functions that hold no state of their own,
// apart from the single static set of hooks behind player_ai_hooks. For a walk the order matters:
// action_prologue drops lost targets, walk_to_target or walk_to_point pushes a move onto the
// action's sub-stack, and walk_result then steps that stack. Notices about a computer player go to
// a hook when one is set, otherwise to that player's AI through tell. A missing owner, world or
// unit AI mostly leads to a neutral answer or to nothing being done.
int16_t drop_site_for_kind(int32_t kind) {
  switch (kind) {
    case 0: return PROTOTYPE_FOOD_SITE;
    case 1: return PROTOTYPE_ORE_SITE;
    case 2: return PROTOTYPE_WOOD_SITE;
    case 3: return PROTOTYPE_STONE_SITE;
    default: return -1;
  }
}

// The command centre is accepted before the kind is looked at, so it answers true even for a kind
// outside 0 to 3. For other prototypes the test for a non-negative id matters: kind 7 has site -1,
// which a prototype id of -1 would otherwise match.
bool takes_carried_kind(int16_t prototype_id, int32_t kind) {
  if (prototype_id == PROTOTYPE_COMMAND_CENTRE) return true;
  return prototype_id >= 0 && prototype_id == drop_site_for_kind(kind);
}

bool uses_colour_variants(const KVO_Static_Object* owner, bool class_14_too) {
  if (!owner || !owner->master) return false;
  const int16_t c = owner->master->unit_class;
  return c == 58 || (class_14_too && c == 14);
}

// The range test is on the sum, not on the player's colour alone: graphic 300 with colour 2 and
// offset 0 looks up 302, while colour 5 with offset 2 makes 7 and keeps graphic 300. An id with no
// entry in the sprite table also falls back to the given graphic.
KVO_Sprite* colour_variant(const KVO_Action& action, KVO_Sprite* graphic, int32_t colour_offset) {
  if (!graphic || !action.owner) return graphic;
  const int32_t colour = action.owner->get_player_color() + colour_offset;
  KVO_Game_World* w = action.world();
  if (!w || colour < 1 || colour > 6) return graphic;
  KVO_Sprite* v = table_entry(w->sprites, int32_t(graphic->id) + colour);
  return v ? v : graphic;
}

// Workers on different parts of one building thus share a single count. Only one level is climbed,
// and a null target comes back as null.
KVO_Static_Object* counted_object_of(KVO_Static_Object* target) {
  auto* b = dynamic_cast<VORSK_Building_Object*>(target);
  if (b && b->master && b->master->type_code == 80 && b->parent_building) return b->parent_building;
  return target;
}

namespace {
// The sum is made in int before clamping, so 0 - 1 ends at 0 instead of wrapping to 255, and 255 +
// 1 stays at 255.
void change_count(uint8_t& count, int delta) { count = uint8_t(std::clamp(int(count) + delta, 0, 255)); }
}  // namespace

void change_worker_count(KVO_Static_Object* o, int delta) {
  if (auto* c = dynamic_cast<VORSK_Combat_Object*>(o)) change_count(c->worker_count, delta);
}
void change_healer_count(KVO_Static_Object* o, int delta) {
  if (auto* c = dynamic_cast<VORSK_Combat_Object*>(o)) change_count(c->healer_count, delta);
}
uint8_t worker_count_of(const KVO_Static_Object* o) {
  auto* c = dynamic_cast<const VORSK_Combat_Object*>(o);
  return c ? c->worker_count : 0;
}
uint8_t healer_count_of(const KVO_Static_Object* o) {
  auto* c = dynamic_cast<const VORSK_Combat_Object*>(o);
  return c ? c->healer_count : 0;
}

float action_step_seconds(const KVO_Action& action) {
  KVO_Game_World* w = action.world();
  return w ? w->get_step_seconds() : 0;
}

bool instant_work_on() { return kvo_object_host().instant_work != 0; }

float master_work_rate(const KVO_Static_Object* o) {
  auto* am = o ? dynamic_cast<const KVO_Master_Action_Object*>(o->master) : nullptr;
  return am ? am->work_rate : 0;
}

// A null player, a human player and any level other than 3 or 4 give 1.0, so a caller can multiply
// by the result without testing first.
float difficulty_factor(const KVO_Player* p) {
  if (!p || !p->is_computer_player()) return 1.0f;
  KVO_Game_World* w = p->world;
  const int d = p->difficulty_or((w && w->game_object) ? w->game_object->get_difficulty() : 0);
  if (d == 4) return 0.5f;
  if (d == 3) return 0.75f;
  return 1.0f;
}

// The ids are resolved before any state is read, so the later tests look only at targets the world
// still knows. Without a world no id resolves, and both targets are dropped.
bool action_prologue(KVO_Action& a) {
  KVO_Game_World* w = a.world();
  bool lost = false;
  if (a.target_id != -1 && (!w || !w->get_object(a.target_id))) {
    a.set_target(nullptr);
    lost = true;
  }
  // Losing the second target does not change the answer; a caller that depends on it has to look
  // at target2 itself.
  if (a.target2_id != -1 && (!w || !w->get_object(a.target2_id))) a.set_target2(nullptr);
  if (a.target && a.target->state > 6) {
    a.set_target(nullptr);
    lost = true;
  }
  if (a.target2 && a.target2->state > 6) a.set_target2(nullptr);
  return lost;
}

bool walk_to_target(KVO_Action& a, float range, KVO_Sprite* graphic) {
  if (!a.target) return false;
  // The action keeps a copy of where the target stood when the walk began; these fields do not
  // follow it afterwards.
  a.target_x = a.target->x;
  a.target_y = a.target->y;
  a.target_z = a.target->z;
  a.push_sub_action(new KVO_Action_Move(a.owner, a.target, range, graphic), 0);
  return a.sub_stack && a.sub_stack->has_actions();
}

bool walk_to_point(KVO_Action& a, float range, KVO_Sprite* graphic) {
  a.push_sub_action(new KVO_Action_Move(a.owner, a.target_x, a.target_y, a.target_z, range, graphic), 0);
  return a.sub_stack && a.sub_stack->has_actions();
}

// An empty stack counts as arrived, so a failed push must be noticed from the false of
// walk_to_target or walk_to_point; asked here, it would look like a finished walk.
uint8_t walk_result(KVO_Action& a) {
  if (!a.sub_stack || !a.sub_stack->has_actions()) return ACTION_DONE;
  return a.sub_stack->update();
}

void raise_game_event(const KVO_Action& a, int32_t event, int32_t v1, int32_t v2, int32_t v3) {
  KVO_Game_World* w = a.world();
  if (!w || !w->game_object || !a.owner || !a.owner->owner) return;
  w->game_object->notify(event, a.owner->owner->player_number, v1, v2, v3);
}

void set_standing_order(KVO_Static_Object* owner, int32_t order, int32_t activity) {
  UnitAIModule* ai = owner ? owner->get_unit_ai() : nullptr;
  if (!ai) return;
  ai->set_current_order(order, 1);
  ai->set_current_action(activity);
}

void play_task_sound(const KVO_Action& a, KVO_Sound* s) {
  // This draw is made even when there is no sound or owner. Reseeding with it at the end leaves
  // the generator in the same place whether playing the sound drew many numbers or none, which
  // keeps machines in step.
  const int r = skarn_rand();
  if (s && a.owner) {
    KVO_Object_Host& h = kvo_object_host();
    if (h.play_sound) h.play_sound(s, 0, 0, a.owner->get_player_color());
    else s->play(1, 0, 0, a.owner->get_player_color(), -1);
  }
  skarn_srand(uint32_t(r));
}

// Having no world at all also counts as torn down, so cleanup that tests this first never goes on
// to use a null world.
bool world_torn_down(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return !w || w->world_state == KVO_Game_World::STATE_IDLE;
}

int32_t update_all_and_prune(KVO_Action_List& list) {
  int32_t left = 0;
  // This points at the link leading to the current node, so removing the head needs no special
  // case. With A, B, C and B finished, the link is A's next: it is set to C, B and its action are
  // deleted, and the loop goes on at C, ending with 2 left.
  KVO_Action_List::Node** at = &list.head;
  while (*at) {
    KVO_Action_List::Node* n = *at;
    const uint8_t r = n->action->update();
    if (r == ACTION_DONE || r == ACTION_FAILED) {
      *at = n->next;
      delete n->action;
      delete n;
    } else {
      ++left;
      at = &n->next;
    }
  }
  return left;
}

// One instance serves the whole program and is returned by reference, so setting a hook here
// affects every later notice.
Player_AI_Hooks& player_ai_hooks() {
  static Player_AI_Hooks hooks;
  return hooks;
}

// Only computer players have an AI to tell: a hook that a test or a module sets takes the
// call, else the player's AI (when it has one) keeps it.
namespace {
VORSK_Main_Decision_AI* computer_ai(KVO_Player* p) {
  auto* vp = dynamic_cast<VORSK_Player*>(p);
  return vp && vp->is_computer_player() ? vp->ai.get() : nullptr;
}
}  // namespace

// The hook replaces the AI's own notice; the two are never both called. Human players are turned
// away before either, so a hook sees computer players only. The three notices below follow the
// same order.
void notify_ai_event(KVO_Player* p, int32_t kind, int32_t value, int32_t extra, float x, float y, int32_t tag,
                     int32_t object_id) {
  if (!p || !p->is_computer_player()) return;
  if (player_ai_hooks().event) player_ai_hooks().event(p, kind, value, extra, x, y, tag, object_id);
  else if (VORSK_Main_Decision_AI* ai = computer_ai(p))
    ai->tell({VORSK_Main_Decision_AI::EVENT, {kind, value, extra, tag, object_id}, x, y});
}

void notify_ai_gathered(KVO_Player* p, int32_t worker_id, int32_t kind, int32_t amount) {
  if (!p || !p->is_computer_player()) return;
  if (player_ai_hooks().gathered) player_ai_hooks().gathered(p, worker_id, kind, amount);
  else if (VORSK_Main_Decision_AI* ai = computer_ai(p))
    ai->tell({VORSK_Main_Decision_AI::GATHERED, {worker_id, kind, amount, 0, 0}});
}

void on_object_trained(KVO_Player* p, int16_t prototype_id, int32_t building_id, int32_t tag, int32_t made_id) {
  if (!p || !p->is_computer_player()) return;
  if (player_ai_hooks().trained) player_ai_hooks().trained(p, prototype_id, building_id, tag, made_id);
  else if (VORSK_Main_Decision_AI* ai = computer_ai(p))
    ai->tell({VORSK_Main_Decision_AI::TRAINED, {prototype_id, building_id, tag, made_id, 0}});
}

void on_research_done(KVO_Player* p, int16_t research_id, int32_t building_id, int32_t tag) {
  if (!p || !p->is_computer_player()) return;
  if (player_ai_hooks().research_done) player_ai_hooks().research_done(p, research_id, building_id, tag);
  else if (VORSK_Main_Decision_AI* ai = computer_ai(p))
    ai->tell({VORSK_Main_Decision_AI::RESEARCH_DONE, {research_id, building_id, tag, 0, 0}});
}
