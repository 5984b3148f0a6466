// The action stack: starting, updating and removing actions, forwarding orders, the saved
// record and the engine's two factories.
#include "units/actions/kvo_action_list.h"

#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"

namespace {
// How deep the sub-action stacks being read nest now (loading runs on the one game thread).
int load_depth = 0;
}  // namespace

KVO_Action_List::~KVO_Action_List() {
  // Emptied as clear does, but without restarts: a stack going away starts nothing.
  while (head) {
    Node* n = head;
    head = n->next;
    delete n->action;
    delete n;
  }
}

// A missing owner counts as not alive, so a stack without one accepts no actions.
bool KVO_Action_List::owner_alive() const { return owner && owner->state < 3; }

// The stack owns the action from this call on. After a false answer the pointer is null or already
// deleted, so the caller must not touch it again.
bool KVO_Action_List::admit(KVO_Action* action) {
  if (!action) return false;
  if (owner_alive()) return true;
  delete action;
  return false;
}

// The action is not told that it is at the top, so its state stays as the caller left it.
void KVO_Action_List::push_without_start(KVO_Action* action) {
  if (admit(action)) head = new Node{action, head};
}

void KVO_Action_List::push_action(KVO_Action* action) {
  if (!admit(action)) return;
  head = new Node{action, head};
  // The node is linked before the call, so the action already finds itself on the stack. The 1
  // marks a new action; one that resurfaces gets 0.
  action->first_in_stack(1);
}

// Walking the links rather than the nodes lets an empty stack take the same path. The action gets
// its fresh call even when others stand above it, and a call with 0 later when they are popped.
void KVO_Action_List::append_action(KVO_Action* action) {
  if (!admit(action)) return;
  Node** at = &head;
  while (*at) at = &(*at)->next;
  *at = new Node{action, nullptr};
  action->first_in_stack(1);
}

// Ownership of the action passes to the caller; only the node is freed here. The action below
// resumes at once.
KVO_Action* KVO_Action_List::take_top() {
  if (!head) return nullptr;
  Node* n = head;
  head = n->next;
  KVO_Action* a = n->action;
  delete n;
  if (head && owner && owner->state <= 2) head->action->first_in_stack(0);
  return a;
}

void KVO_Action_List::pop_action() {
  if (!head) return;
  Node* n = head;
  head = n->next;
  // Deleted before the next action resumes: a move action's destructor resets the owner's
  // movement, which would otherwise undo what the next one had begun.
  delete n->action;
  delete n;
  if (head && owner && owner->state <= 2) head->action->first_in_stack(0);
}

// Each pop resumes the action below before that one is removed in turn. With A, B and C stacked, B
// and C both get first_in_stack(0) while the owner's state is below 3.
void KVO_Action_List::clear() {
  while (head) pop_action();
}

int KVO_Action_List::has_action_of_type(int16_t t) const {
  for (Node* n = head; n; n = n->next)
    if (n->action->get_type() == t) return 1;
  return 0;
}

// Asks each action about its own sub-actions, whereas has_action_of_type compares only the types
// of the actions on this stack.
int KVO_Action_List::has_sub_action_of_type(int16_t t) const {
  for (Node* n = head; n; n = n->next)
    if (n->action->has_sub_action_of_type(t)) return 1;
  return 0;
}

KVO_Action* KVO_Action_List::find_action_of_type(int16_t t) const {
  for (Node* n = head; n; n = n->next)
    if (n->action->get_type() == t) return n->action;
  return nullptr;
}

KVO_Task* KVO_Action_List::get_current_task() const { return head ? head->action->task : nullptr; }
// An empty stack answers 0 to an order, as the forwarding calls below do.
int KVO_Action_List::stop() { return head ? head->action->stop() : 0; }
int KVO_Action_List::move_to(KVO_Static_Object* o, float x, float y, float z) {
  return head ? head->action->move_to(o, x, y, z) : 0;
}
int KVO_Action_List::work(KVO_Static_Object* o, float x, float y, float z) {
  return head ? head->action->work(o, x, y, z) : 0;
}

int32_t KVO_Action_List::count() const {
  int32_t n = 0;
  for (Node* p = head; p; p = p->next) ++n;
  return n;
}

uint8_t KVO_Action_List::run(bool inside) {
  if (!head) return ACTION_DONE;
  KVO_Action* top = head->action;
  const uint8_t result = inside ? top->update_inside() : top->update();
  // The update may have emptied the stack, as a landing missile does by killing its owner, so top
  // must not be dereferenced from here on.
  if (!head) return result;
  for (Node* n = head->next; n; n = n->next) n->action->update_in_background();
  // Only ACTION_DONE removes the action; other results leave it for the caller to deal with. The
  // pointer comparison protects an action that the update pushed on top.
  if (result == ACTION_DONE && head && head->action == top) {
    Node* n = head;
    head = n->next;
    delete n->action;
    delete n;
    if (head && owner && owner->state < 3) head->action->first_in_stack(0);
  }
  return result;
}

uint8_t KVO_Action_List::update() { return run(false); }
uint8_t KVO_Action_List::update_inside() { return run(true); }

void KVO_Action_List::get_name(char* buffer) { buffer[0] = 0; }

void KVO_Action_List::rebind_tasks(KVO_Master_Static_Object* m) {
  for (Node* n = head; n; n = n->next) n->action->rebind_task(m);
}

void KVO_Action_List::on_task_changed(KVO_Master_Static_Object* m, KVO_Task* old_task, KVO_Task* new_task) {
  for (Node* n = head; n; n = n->next) n->action->on_task_changed(m, old_task, new_task);
}

void KVO_Action_List::save(KVO_Byte_Writer& out) const {
  for (Node* n = head; n; n = n->next) n->action->save(out);
  // The ending 0 is read back as a type code, so no action may use type 0.
  out.i16(0);
}

bool KVO_Action_List::load(KVO_Byte_Reader& in) {
  clear();
  // Sixteen nested loads pass, at depths 0 to 15; the seventeenth fails the reader.
  if (load_depth >= MAX_LOAD_DEPTH) {
    in.fail();
    return false;
  }
  ++load_depth;
  Node** tail = &head;
  bool ok = true;
  for (;;) {
    const int16_t t = in.i16();
    // Checked before the value is used, so a failed read is never taken for the ending 0.
    if (!in.ok()) {
      ok = false;
      break;
    }
    if (t == 0) break;
    KVO_Action* a = create_action_for_load(in, t);
    if (!a) {
      // No record length is stored, so nothing after an unknown action can be read.
      in.fail();
      ok = false;
      break;
    }
    *tail = new Node{a, nullptr};
    tail = &(*tail)->next;
    // The action is linked before this check, so the cleanup below also frees one whose record
    // broke off halfway.
    if (!in.ok()) {
      ok = false;
      break;
    }
  }
  // Failures inside the loop leave by break, not return, so the depth count always comes back
  // down.
  --load_depth;
  if (!ok) {
    // Freed by hand because pop_action would start actions whose pointers have not been resolved
    // yet.
    while (head) {
      Node* n = head;
      head = n->next;
      delete n->action;
      delete n;
    }
  }
  return ok;
}

void KVO_Action_List::resolve_pointers() {
  for (Node* n = head; n; n = n->next) n->action->resolve_pointers();
}

