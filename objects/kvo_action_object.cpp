// The action object: tasks into actions, the reports to the unit AI, the per-update step of
// the action stack, the idle test, the group bits and the saved record.
#include "objects/kvo_action_object.h"

#include "app/core/record_io.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/groups/kvo_formation.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
// Gives null for a null prototype as well as for one of another kind, so callers need a single
// test.
KVO_Master_Action_Object* action_master(KVO_Master_Static_Object* m) {
  return dynamic_cast<KVO_Master_Action_Object*>(m);
}
// The prototype is passed apart from the actor, so a sibling's task list can be searched on behalf
// of this object before it changes prototype.
KVO_Task* task_for(KVO_Master_Static_Object* m, KVO_Static_Object* actor, KVO_Static_Object* target, float x,
                   float y, float z, int32_t task_id) {
  KVO_Master_Action_Object* am = action_master(m);
  if (!am || !am->task_list) return nullptr;
  return am->task_list->find_task_for_target(actor, m, target, x, y, z, task_id, 0);
}
}  // namespace

// The base gets flag 0 and the whole setup chain runs once from here. During construction
// make_action_list resolves to this class's version, so a derived class with its own kind of list
// must pass flag 0 and call its own setup.
KVO_Action_Object::KVO_Action_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                     int flag)
    : KVO_Moving_Object(m, p, x, y, z, 0) {
  if (flag) KVO_Action_Object::setup(m, p, x, y, z);
}

KVO_Action_Object::KVO_Action_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Moving_Object(in, w, 0) {
  if (flag) KVO_Action_Object::load(in, w);
}

KVO_Action_Object::~KVO_Action_Object() { actions.reset(); }

KVO_Action_List* KVO_Action_Object::make_action_list() { return new KVO_Action_List(this); }

int KVO_Action_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  KVO_Moving_Object::setup(m, p, x, y, z);
  // Set after the base call, so that 40 stands whatever the base setup stored.
  type_code = 40;
  reserved_action_byte = 0;
  actions.reset(make_action_list());
  order_count = 0;
  group_bits = 0;
  return 1;
}

// Unlike setup, this keeps an existing action list and leaves order_count and group_bits as they
// were.
void KVO_Action_Object::reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  KVO_Moving_Object::reinitialize(m, p, x, y, z);
  type_code = 40;
  reserved_action_byte = 0;
  if (!actions) actions.reset(make_action_list());
}

void KVO_Action_Object::remove_from_world() {
  // The actions end before the base takes the object out of the world, not after.
  if (actions) actions->clear();
  KVO_Moving_Object::remove_from_world();
}

void KVO_Action_Object::kill() {
  if (actions) actions->clear();
  KVO_Moving_Object::kill();
}

// Work is stopped under the old owner and the stack is emptied again once the base has made the
// change, so neither an action that stop left in place nor one begun during the change carries on
// for the new owner.
void KVO_Action_Object::change_owner(KVO_Player* new_owner) {
  stop_actions();
  KVO_Moving_Object::change_owner(new_owner);
  set_action(nullptr);
}

// The stack is emptied because its actions were made from the former prototype's tasks. Callers
// that hold a pointer to the current action must fetch it again afterwards.
void KVO_Action_Object::change_master(KVO_Master_Static_Object* m) {
  KVO_Moving_Object::change_master(m);
  if (actions) actions->clear();
}

// Here, unlike in change_master, the running actions survive: their tasks are rebound to the new
// prototype before the base replaces it.
void KVO_Action_Object::replace_master(KVO_Master_Static_Object* m) {
  if (actions) actions->rebind_tasks(m);
  KVO_Moving_Object::replace_master(m);
}

void KVO_Action_Object::rebuild_after_load() {
  KVO_Moving_Object::rebuild_after_load();
  if (actions) actions->resolve_pointers();
}

// ---- the saved record ----------------------------------------------------------------------------

void KVO_Action_Object::save(KVO_Byte_Writer& out) {
  // load reads these fields back in the same order and widths, so a change here needs the same
  // change there, or everything after it in the record shifts.
  KVO_Moving_Object::save(out);
  out.u8(reserved_action_byte);
  out.u8(order_count);
  out.i16(group_bits);
  actions->save(out);
}

void KVO_Action_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  KVO_Moving_Object::load(in, w);
  type_code = 40;
  reserved_action_byte = in.u8();
  order_count = in.u8();
  group_bits = in.i16();
  actions.reset(make_action_list());
  // A stack that cannot be read marks the reader itself as failed, since load has no result of its
  // own to return.
  if (!actions->load(in)) in.fail();
  // Its saved work may name tasks of its prototype's former list: it stands idle instead, and
  // its next order or its player's AI gives it work.
  if (in.ok() && saved_before_task_groups(this)) actions->clear();
}

// ---- the stack -------------------------------------------------------------------------------------

void KVO_Action_Object::push_action(KVO_Action* a) {
  if (a) actions->push_action(a);
}

// Replaces the whole stack. Null is allowed and just empties it, which change_owner relies on.
void KVO_Action_Object::set_action(KVO_Action* a) {
  actions->clear();
  if (a) actions->push_action(a);
}

void KVO_Action_Object::append_action(KVO_Action* a) {
  if (a) actions->append_action(a);
}

void KVO_Action_Object::pop_action() { actions->pop_action(); }

void KVO_Action_Object::stop_actions() {
  if (!actions) return;
  // A nonzero result from stop leaves the stack in place; with 0 the actions are dropped at once.
  if (!actions->has_actions() || actions->stop() == 0) actions->clear();
}

// Steps the base first, then the stack. The base step may change the state, so the state is read
// only after it. The result is the base's; how the actions fared is not reported.
int KVO_Action_Object::update() {
  const int result = KVO_Moving_Object::update();
  // Past state 2 the object does no more work: leftover actions are dropped and no default task is
  // started.
  if (state > 2) {
    if (actions->has_actions()) actions->clear();
    return result;
  }
  if (!actions->has_actions()) {
    KVO_Master_Action_Object* am = action_master(master);
    // An idle living unit falls back on its prototype's default task, -1 meaning none. The new
    // action gets its first stack update on the next call, since this branch does not run one.
    if (state == STATE_ALIVE && am && am->default_task != -1) do_task_by_index(am->default_task);
  } else {
    const uint8_t r = container ? actions->update_inside() : actions->update();
    // The stack has removed a done action already; one more goes.
    if (r == ACTION_DONE || r == ACTION_FAILED) actions->pop_action();
  }
  return result;
}

// ---- tasks -----------------------------------------------------------------------------------------

KVO_Task* KVO_Action_Object::own_task(KVO_Static_Object* target, float x, float y, float z, int32_t task_id) {
  return task_for(master, this, target, x, y, z, task_id);
}

KVO_Task* KVO_Action_Object::sibling_task(KVO_Static_Object* target, float x, float y, float z, int32_t avoid_type,
                                          KVO_Master_Static_Object*& out_sibling) {
  out_sibling = nullptr;
  KVO_Master_Action_Object* am = action_master(master);
  // A task_swap_group of 0 means the prototype shares no tasks, and without an owner there are no
  // siblings to look through.
  if (!am || !am->task_swap_group || !owner) return nullptr;
  for (const auto& m : owner->masters) {
    KVO_Master_Action_Object* s = action_master(m.get());
    // A sibling must agree in unit class, type code and swap group; the unit's present prototype
    // is passed over because own_task covers it.
    if (!s || s == am || s->unit_class != am->unit_class || s->type_code != am->type_code ||
        s->task_swap_group != am->task_swap_group)
      continue;
    KVO_Task* t = task_for(s, this, target, x, y, z, -1);
    // The first fitting sibling in the owner's order wins. With avoid_type 7, a sibling offering
    // only a type 7 task is skipped and the search goes on.
    if (t && (avoid_type < 0 || t->action_type != avoid_type)) {
      out_sibling = s;
      return t;
    }
  }
  return nullptr;
}

// This is more than a lookup: when only a sibling has the task, the object changes to that
// prototype, which also empties its stack. The unit's own task is preferred.
KVO_Task* KVO_Action_Object::find_task(KVO_Static_Object* target, float x, float y, float z, int32_t task_id) {
  if (KVO_Task* t = own_task(target, x, y, z, task_id)) return t;
  KVO_Master_Static_Object* sibling = nullptr;
  KVO_Task* t = sibling_task(target, x, y, z, -1, sibling);
  if (t && sibling) change_master(sibling);
  return t;
}

void KVO_Action_Object::do_task(KVO_Static_Object* target, float x, float y, int) {
  do_task(target, x, y, 0, 0, 0, -1);
}

// Picks a task, then takes the first course that works: redirect the running action, start a new
// one from the task, or simply move. Nothing happens when the target is the unit itself.
void KVO_Action_Object::do_task(KVO_Static_Object* target, float x, float y, float z, int, int32_t value,
                                int32_t task_id) {
  if (target == this) return;
  KVO_Task* t = own_task(target, x, y, z, task_id);
  // A type 7 task is only a fallback: a sibling's task of another type is preferred, and the unit
  // keeps its own if there is none.
  if (!t || t->action_type == 7) {
    KVO_Master_Static_Object* sibling = nullptr;
    KVO_Task* t2 = sibling_task(target, x, y, z, t ? t->action_type : -1, sibling);
    if (t2 && sibling) {
      change_master(sibling);
      t = t2;
    }
  }
  // A caller that named a task gets that one or nothing; only an open request may go on to the
  // plain move below.
  if (!t && task_id != -1) return;
  // Must come after the possible change_master, which empties the stack and would leave an earlier
  // pointer stale.
  KVO_Action* top = actions->get_current_action();
  UnitAIModule* ai = get_unit_ai();
  // Repeating the same task lets the running action take the new target or point, so it is not
  // torn down and started afresh. If work refuses, a new action is made below.
  if (top && t && top->task == t && top->get_type() == t->action_type && actions->work(target, x, y, z)) {
    notify_unit_ai(top->get_type(), target, x, y, z);
    return;
  }
  // An attack already aimed at this target carries on even if the lookup returned a different
  // task.
  if (top && top->target == target && target && top->get_type() == ACTION_ATTACK && actions->work(target, x, y, z)) {
    notify_unit_ai(top->get_type(), target, x, y, z);
    if (ai) ai->engaged_from_idle = 0;
    return;
  }
  KVO_Action* made = t ? actions->create_action_for_task(t, target, x, y, z, value) : nullptr;
  if (made) {
    // While a class 1 unit has a type 107 action in its stack, the new action goes beneath the
    // current one as a sub-action. set_action would clear the stack and lose the 107 action.
    if (master && master->unit_class == 1 && actions->has_action_of_type(107) && top) {
      top->push_sub_action(made, 1);
      return;
    }
    notify_unit_ai(made->get_type(), target, x, y, z);
    set_action(made);
    // The unit AI is fetched again, so the pointer taken before the stack changed is not relied
    // on.
    if ((ai = get_unit_ai())) ai->engaged_from_idle = 0;
    return;
  }
  // Reached without a task, or when the task yielded no action. The report is made here because
  // move_to sends none when the running action accepts the new goal.
  if (master && master->get_speed() > 0) {
    notify_unit_ai(ACTION_MOVE, target, x, y, z);
    move_to(target, x, y, z);
  }
}

void KVO_Action_Object::do_task_by_index(int32_t index) {
  KVO_Master_Action_Object* am = action_master(master);
  KVO_Task* t = am ? am->get_task(index) : nullptr;
  // Leaves the stack alone when an action of this type is anywhere in it, so a repeated request
  // does not restart the work.
  if (!t || actions->has_action_of_type(t->action_type)) return;
  set_action(actions->create_action_for_task(t, nullptr, -1, -1, -1, 0));
}

// Returns 1 when the work is started or already under way, and 0 when the prototype has no task of
// this type or no action could be made. The first task of the type in the list is used.
int KVO_Action_Object::do_task_of_type(int16_t type) {
  KVO_Master_Action_Object* am = action_master(master);
  KVO_Task* t = nullptr;
  if (am && am->task_list)
    for (const auto& task : am->task_list->tasks)
      if (task->action_type == type) {
        t = task.get();
        break;
      }
  if (!t) return 0;
  if (actions->has_action_of_type(type)) return 1;
  KVO_Action* a = actions->create_action_for_task(t, nullptr, -1, -1, -1, 0);
  if (!a) return 0;
  set_action(a);
  return 1;
}

void KVO_Action_Object::do_ordered_task(KVO_Static_Object* target, float x, float y, float z, int queue,
                                        int32_t value) {
  // An attack the unit is ordered to outranks its own choices (a defender chases it); the
  // rank is in place before the new action first measures its range.
  UnitAIModule* ai = get_unit_ai();
  const int32_t before = ai ? ai->current_priority : -1;
  if (ai) ai->current_priority = PLAYER_ORDER_PRIORITY;
  do_task(target, x, y, z, queue, value, -1);
  // The raised rank stays only if the unit ended up with an attack order; otherwise the earlier
  // one is put back.
  if ((ai = get_unit_ai()) && ai->current_order != ORDER_ATTACK) ai->current_priority = before;
}

void KVO_Action_Object::act_on_target(KVO_Static_Object* target, float x, float y, float z) {
  if (target == this) return;
  do_ordered_task(target, x, y, z, 0, 0);
  // An order that ends in a new move action is also counted in move_to, so the counter shows that
  // something changed, not how many orders came.
  ++order_count;
}

void KVO_Action_Object::queue_act_on_target(KVO_Static_Object* target, float x, float y, float z, int32_t value) {
  if (target == this) return;
  do_ordered_task(target, x, y, z, 1, value);
  ++order_count;
}

// Answers what do_task would choose, by the same preference for a sibling over a type 7 task, but
// leaves the prototype and the stack unchanged. Returns the action type, or -1 with out_value 0
// when there is no task.
int32_t KVO_Action_Object::find_task_for_target(KVO_Static_Object* target, float x, float y, float z,
                                                float& out_value) {
  out_value = 0;
  if (target == this) return -1;
  KVO_Task* t = own_task(target, x, y, z, -1);
  if (!t || t->action_type == 7) {
    KVO_Master_Static_Object* sibling = nullptr;
    if (KVO_Task* t2 = sibling_task(target, x, y, z, t ? t->action_type : -1, sibling)) t = t2;
  }
  if (!t) return -1;
  if (t->action_type == 104) {
    KVO_Player* p = target ? target->owner : nullptr;
    const int32_t c = (target && target->master) ? target->master->unit_class : -1;
    // For type 104 the value comes from the target's owner, not from the task: classes 9, 10 and
    // 18 get attribute 5 only if attribute 28 is above 0, otherwise 0.5. Without an owner it is 0.
    if ((c == 9 || c == 10 || c == 18) && p) out_value = p->attribute(28) > 0 ? p->attribute(5) : 0.5f;
    else out_value = p ? p->attribute(5) : 0;
  } else {
    out_value = t->work_range;
  }
  return t->action_type;
}

// True means the running action took the new goal. False also covers success by another way: a
// fresh move action has replaced the stack, and only then are the AI told and the order counted.
bool KVO_Action_Object::move_to(KVO_Static_Object* target, float x, float y, float z) {
  if (target == this) return false;
  if (actions->move_to(target, x, y, z)) return true;
  KVO_Action_Move* m = target ? new KVO_Action_Move(this, target, 0, nullptr)
                              : new KVO_Action_Move(this, x, y, z, 0, nullptr);
  notify_unit_ai(m->get_type(), target, x, y, z);
  set_action(m);
  ++order_count;
  return false;
}

KVO_Master_Static_Object* KVO_Action_Object::get_master_for_target(KVO_Static_Object* target, float x, float y,
                                                                   float z) {
  KVO_Master_Action_Object* am = action_master(master);
  // A sibling is considered only when the unit has no task of its own for the target. The answer
  // is a prototype to consult; the unit does not change to it.
  if (target == this || !am || !am->task_swap_group || own_task(target, x, y, z, -1)) return master;
  KVO_Master_Static_Object* sibling = nullptr;
  sibling_task(target, x, y, z, -1, sibling);
  return sibling ? sibling : master;
}

void KVO_Action_Object::notify_unit_ai(int32_t type, KVO_Static_Object* target, float x, float y, float z) {
  UnitAIModule* ai = get_unit_ai();
  if (!ai) return;
  // Types missing from the switch are still reported, with -1 for both codes. Type 1, for
  // instance, gives order 710 and activity 610.
  int32_t order = -1, activity = -1;
  switch (type) {
    case 1: order = 710, activity = 610; break;
    case 3: order = 717, activity = 617; break;
    case 4: order = 705, activity = 605; break;
    case 5: order = 709, activity = 609; break;
    case 9: order = 600, activity = 600; break;
    case 12: order = 714, activity = 614; break;
    case 101: order = 702, activity = 602; break;
    case 104: order = 704, activity = 604; break;
    case 105: order = 703, activity = 603; break;
    case 106: order = 718, activity = 618; break;
    case 110: order = 713, activity = 613; break;
    case 111: order = 715, activity = 615; break;
    default: break;
  }
  ai->set_current_order(order, 1);
  ai->set_current_action(activity);
  if (target) ai->set_target(target->id, target->master ? target->master->unit_class : -1, target->x, target->y,
                             target->z);
  else ai->set_target(-1, -1, x, y, z);
  ai->add_task_record(order, activity, this->x, this->z, this->y, target ? target->id : -1,
                      target ? target->x : x, target ? target->y : y, target ? target->z : z);
  ai->flush_notices();
}

// ---- questions -------------------------------------------------------------------------------------

void KVO_Action_Object::play_select_sound() {
  if (master && master->selection_sound) play_logic_sound(master->selection_sound, 0, 0, true);
}

void KVO_Action_Object::play_move_sound() {
  KVO_Master_Action_Object* am = action_master(master);
  if (am) am->play_first_action_sound(this);
}

void KVO_Action_Object::order_acknowledge(KVO_Static_Object* target) {
  KVO_Master_Static_Object* m = target ? get_master_for_target(target, target->x, target->y, target->z) : master;
  if (m) m->play_first_action_sound(this);
}

void KVO_Action_Object::move_acknowledge() { play_move_sound(); }

void KVO_Action_Object::command_acknowledge() {
  if (master) master->play_first_action_sound(this);
}

KVO_Static_Object* KVO_Action_Object::get_action_target() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->target : nullptr;
}

uint8_t KVO_Action_Object::get_action_state() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->state : 0;
}

float KVO_Action_Object::get_search_radius() {
  KVO_Master_Action_Object* am = action_master(master);
  return am ? am->search_radius : 0;
}

bool KVO_Action_Object::is_idle() {
  // A member is as idle as its formation: busy while the formation has an order.
  if (is_in_formation()) {
    KVO_Formation* f = world()->get_formation(formation_id);
    return f->order == KVO_Formation::NO_ORDER;
  }
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  if (!a) return true;
  switch (a->state) {
    case 0: case 1: case 2: case 3: case 13: case 14: return true;
    // In other states only a type 107 action with no target counts as idle, and its timer must be
    // exactly -1, a mark that is compared, not a time that runs down to it.
    default: return a->get_type() == 107 && !a->target && a->timer == -1.0f;
  }
}

bool KVO_Action_Object::has_actions() { return actions && actions->has_actions(); }

int32_t KVO_Action_Object::get_action_type() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->get_type() : -1;
}

int32_t KVO_Action_Object::get_action_signature() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  // Type 9 in state 3 gives 12. Different pairs can share a sum, so it cannot be split back into
  // its parts.
  return a ? a->state + a->get_type() : 0;
}

int32_t KVO_Action_Object::get_top_action_type() { return get_action_type(); }

int KVO_Action_Object::has_action_of_type(int32_t t) { return actions ? actions->has_action_of_type(int16_t(t)) : 0; }

int KVO_Action_Object::has_sub_action_of_type(int32_t t) {
  return actions ? actions->has_sub_action_of_type(int16_t(t)) : 0;
}

int32_t KVO_Action_Object::next_group_number(int32_t n) {
  // Widened through uint16_t so that bit 15 does not spread into the upper bits.
  const uint32_t bits = uint16_t(group_bits);
  // With bits 1 and 4 set, n = 1 gives 4 and n = 4 gives 0, as nothing is left above it. Passing
  // -1 starts the search at bit 0.
  for (int32_t b = n + 1; b < 16; ++b)
    if (b >= 0 && ((bits >> b) & 1)) return b;
  return 0;
}

int32_t KVO_Action_Object::get_group_count() {
  if (group_bits <= 0) return 0;
  int32_t c = 0;
  for (uint32_t bits = uint32_t(group_bits); bits; bits >>= 1) c += int32_t(bits & 1);
  return c;
}
