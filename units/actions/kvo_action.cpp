// The action base: construction, target holds, the base updates, task rebinding and the
// base record.
#include "units/actions/kvo_action.h"

#include <cstring>

#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
// Carries what unit actions share: counted holds on two targets, the saved record, and the move to
// another prototype's task. Each target is kept as a pointer and an id, and hold changes the two
// together with the count on the object. Loading takes two steps: load stores raw ids and rebuilds
// the sub-action stack, and resolve_pointers later turns the ids into objects. While the
// sub-action stack has actions, update hands control to it.
KVO_Task_List* task_list_of(KVO_Master_Static_Object* m) {
  auto* am = dynamic_cast<KVO_Master_Action_Object*>(m);
  return am ? am->task_list : nullptr;
}
}  // namespace

int16_t action_task_index(KVO_Static_Object* owner, const KVO_Task* task) {
  KVO_Task_List* list = task && owner ? task_list_of(owner->master) : nullptr;
  if (!list) return -1;
  for (size_t i = 0; i < list->tasks.size(); ++i)
    if (list->tasks[i].get() == task) return int16_t(i);
  return -1;
}

bool saved_before_task_groups(const KVO_Static_Object* o) {
  const auto* am = o ? dynamic_cast<const KVO_Master_Action_Object*>(o->master) : nullptr;
  return am && am->task_swap_group && o->owner && o->owner->masters_filled_on_load;
}

KVO_Task* action_task_at(KVO_Static_Object* owner, int32_t index) {
  KVO_Task_List* list = owner ? task_list_of(owner->master) : nullptr;
  return list ? list->get_task(index) : nullptr;
}

KVO_Action::KVO_Action(KVO_Static_Object* o) : owner(o) { sub_stack.reset(create_sub_action_list(o)); }

KVO_Action::KVO_Action(KVO_Byte_Reader& in, KVO_Static_Object* o) : owner(o) {
  // The base's own reader, so the sub-action stack is always an engine stack.
  KVO_Action::load(in, o);
}

KVO_Action::~KVO_Action() {
  // Releasing a hold reads the owner and its world, so both must still exist when an action that
  // holds a target is destroyed. A derived set_target is not reached from here.
  set_target(nullptr);
  set_target2(nullptr);
  sub_stack.reset();
}

void KVO_Action::setup(KVO_Static_Object* o) {
  type = 0;
  owner = o;
  state = STATE_NONE;
  target = target2 = nullptr;
  target_x = target_y = target_z = 0;
  timer = 0;
  task = nullptr;
  sub_stack.reset(create_sub_action_list(o));
  graphic = nullptr;
  is_sub_action = 0;
  search_again_mode = 0;
}

KVO_Action_List* KVO_Action::create_sub_action_list(KVO_Static_Object* o) { return new KVO_Action_List(o); }

KVO_Game_World* KVO_Action::world() const { return owner ? owner->world() : nullptr; }

KVO_Sprite* KVO_Action::sprite_by_id(int16_t id) const {
  KVO_Game_World* w = world();
  return (w && id >= 0) ? table_entry(w->sprites, id) : nullptr;
}

void KVO_Action::load(KVO_Byte_Reader& in, KVO_Static_Object* o) {
  owner = o;
  state = in.u8();
  loaded_target = in.i32();
  loaded_target2 = in.i32();
  target_id = in.i32();
  target2_id = in.i32();
  target_x = in.f32();
  target_y = in.f32();
  target_z = in.f32();
  timer = in.f32();
  search_again_mode = in.u8();
  const int16_t task_index = in.i16();
  // Looked up through the owner's prototype, which must therefore be set before its actions are
  // loaded.
  task = action_task_at(o, task_index);
  // A task index the prototype does not have is a damaged record, except for a worker of a
  // game saved before workers took a prototype per resource: its index is into the list its
  // prototype had then, and the worker drops that work once loaded.
  if (task_index != -1 && !task && !saved_before_task_groups(o)) in.fail();
  is_sub_action = in.u8();
  sub_stack.reset(KVO_Action::create_sub_action_list(o));
  if (!sub_stack->load(in)) in.fail();
  const int16_t graphic_id = in.i16();
  graphic = sprite_by_id(graphic_id);
  if (graphic_id != -1 && !graphic) in.fail();
}

void KVO_Action::save(KVO_Byte_Writer& out) {
  out.i16(type);
  out.u8(state);
  out.i32(target ? target->id : -1);
  out.i32(target2 ? target2->id : -1);
  out.i32(target_id);
  out.i32(target2_id);
  out.f32(target_x);
  out.f32(target_y);
  out.f32(target_z);
  out.f32(timer);
  out.u8(search_again_mode);
  out.i16(action_task_index(owner, task));
  out.u8(is_sub_action);
  sub_stack->save(out);
  out.i16(graphic ? graphic->id : int16_t(-1));
}

// Has to run once the objects named by the ids are in the world; sub-actions resolve theirs in the
// same pass.
void KVO_Action::resolve_pointers() {
  KVO_Game_World* w = world();
  // Holds are not taken again: the targets saved their hold counts.
  target = (w && loaded_target != -1) ? w->get_object(loaded_target) : nullptr;
  target2 = (w && loaded_target2 != -1) ? w->get_object(loaded_target2) : nullptr;
  if (sub_stack) sub_stack->resolve_pointers();
}

void KVO_Action::drop_dead_targets() {
  // Goes through the virtual set_target, so a derived action that overrides it also takes part in
  // the loss.
  if (target && target->state >= 7) set_target(nullptr);
  if (target2 && target2->state >= 7) set_target2(nullptr);
}

uint8_t KVO_Action::update_inside() {
  drop_dead_targets();
  return ACTION_DONE;
}

uint8_t KVO_Action::update_in_background() { return update_inside(); }

uint8_t KVO_Action::update() {
  drop_dead_targets();
  // Sub-actions run first and their result is passed up unchanged; the action's own state counts
  // only when the stack is empty.
  if (sub_stack && sub_stack->has_actions()) return sub_stack->update();
  return state == STATE_DONE ? ACTION_DONE : ACTION_RUNNING;
}

void KVO_Action::hold(KVO_Static_Object*& slot, int32_t& slot_id, KVO_Static_Object* object) {
  if (slot == object) return;
  if (slot) {
    // A target that vanished from the world is released without a decrement.
    KVO_Game_World* w = world();
    // The id is looked up before the pointer is used, because the object may be gone. The
    // comparison also rejects a different object found under that id.
    KVO_Static_Object* still = w ? w->get_object(slot_id) : nullptr;
    if (still && still == slot) still->decrement_hold_count_by(owner);
  }
  slot = object;
  if (object) {
    slot_id = object->id;
    // The hold is counted under type, so derived constructors have to set type before they take
    // their first target.
    object->increment_hold_count_by(owner, type);
  } else {
    slot_id = -1;
  }
}

void KVO_Action::set_target(KVO_Static_Object* o) { hold(target, target_id, o); }
void KVO_Action::set_target2(KVO_Static_Object* o) { hold(target2, target2_id, o); }

// Asks the world by id and not through the pointer, so a target that has left the world is not
// handed out.
KVO_Static_Object* KVO_Action::get_target() {
  KVO_Game_World* w = world();
  return (w && target_id >= 0) ? w->get_object(target_id) : nullptr;
}

KVO_Static_Object* KVO_Action::get_target2() {
  KVO_Game_World* w = world();
  return (w && target2_id >= 0) ? w->get_object(target2_id) : nullptr;
}

void KVO_Action::rebind_task(KVO_Master_Static_Object* new_master) {
  KVO_Task_List* list = task_list_of(new_master);
  if (!task || !list) {
    on_task_changed(new_master, nullptr, nullptr);
    if (sub_stack) sub_stack->on_task_changed(new_master, nullptr, nullptr);
    return;
  }
  KVO_Task* match = nullptr;
  // Searches from the end, so the last entry of the type wins: with matches at 1 and 4, entry 4 is
  // taken.
  for (size_t i = list->tasks.size(); i-- > 0;)
    if (list->tasks[i]->action_type == task->action_type) {
      match = list->tasks[i].get();
      break;
    }
  // Without a counterpart the old task, sprite and sub-actions stay as they are and no hook is
  // called.
  if (!match) return;
  if (owner && owner->sprite) {
    KVO_Sprite* const olds[] = {task->moving_sprite, task->working_sprite, task->third_sprite,
                                task->carrying_sprite};
    KVO_Sprite* const news[] = {match->moving_sprite, match->working_sprite, match->third_sprite,
                                match->carrying_sprite};
    // The sprite changes by role: a unit showing the old working sprite gets the new working one.
    // Stopping at the first match keeps the new sprite from being compared with the remaining old
    // ones.
    for (int i = 0; i < 4; ++i)
      if (olds[i] && owner->sprite == olds[i]) {
        owner->set_sprite(news[i]);
        break;
      }
  }
  // The hooks run while task still names the old entry; it is replaced last.
  on_task_changed(new_master, task, match);
  if (sub_stack) sub_stack->on_task_changed(new_master, task, match);
  task = match;
}

const char* KVO_Action::state_name(uint8_t s) {
  static const char* const names[] = {"None",   "Done", "Wait", "Search", "Goto",   "Goto2",
                                      "Work",   "Work2", "Return", "Turn", "Delay", "Move",
                                      "Attack", "Failed", "Invalidated", "MoveNoSearch"};
  return s < 16 ? names[s] : "Unknown";
}

void KVO_Action::get_state_name(char* buffer) {
  const char* n = state_name(state);
  // The longest name, MoveNoSearch, takes 13 bytes with its zero and so fits the 16 the caller
  // must provide.
  std::memcpy(buffer, n, std::strlen(n) + 1);
}

int KVO_Action::has_sub_action_of_type(int16_t t) const { return sub_stack ? sub_stack->has_action_of_type(t) : 0; }

void KVO_Action::push_sub_action(KVO_Action* action, int clear_first) {
  if (!sub_stack) sub_stack.reset(create_sub_action_list(owner));
  if (clear_first) sub_stack->clear();
  // With clear_first set, a null action simply empties the stack.
  if (!action) return;
  action->is_sub_action = 1;
  sub_stack->push_action(action);
}

void KVO_Action::notify_owner(int32_t code, int32_t activity, int32_t value1, int32_t value2) {
  if (owner) owner->notify(owner->id, owner->id, code, activity, value1, value2);
}
