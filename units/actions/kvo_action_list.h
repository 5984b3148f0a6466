// The stack of actions of one unit (or of one action's sub-actions): the top action is the
// one carried out now. The stack starts an action when it comes to the top, updates the top
// action each world step and the others in the background, forwards orders to the top
// action, saves and loads its actions, and is the factory that makes actions from a saved
// type code or from a task of the unit's prototype.
//
// Saved record: each action's record from the top down (each beginning with its 2-byte
// type), then a 2-byte 0.
#pragma once

#include <cstdint>

class KVO_Action;
class KVO_Static_Object;
class KVO_Master_Static_Object;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
struct KVO_Task;

class KVO_Action_List {
 public:
  // Sub-action stacks nest; a saved game nesting deeper than this is damaged.
  static constexpr int MAX_LOAD_DEPTH = 16;

  explicit KVO_Action_List(KVO_Static_Object* owner) : owner(owner) {}
  KVO_Action_List(const KVO_Action_List&) = delete;
  KVO_Action_List& operator=(const KVO_Action_List&) = delete;

  // ---- virtual operations, in slot order ----
  virtual ~KVO_Action_List();
  // The action of a saved type code, reading its record; none for a type this layer lacks.
  virtual KVO_Action* create_action_for_load(KVO_Byte_Reader& in, int16_t type);
  // The action a task of the owner's prototype calls for; none for a type this layer lacks.
  virtual KVO_Action* create_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y, float z,
                                             int32_t flag);
  virtual uint8_t update_inside();
  virtual uint8_t update();
  virtual void get_name(char* buffer);
  virtual void rebind_tasks(KVO_Master_Static_Object* new_master);
  virtual void on_task_changed(KVO_Master_Static_Object* new_master, KVO_Task* old_task, KVO_Task* new_task);

  void push_action(KVO_Action* action);
  void append_action(KVO_Action* action);
  void push_without_start(KVO_Action* action);
  void pop_action();
  KVO_Action* take_top();
  void clear();
  int has_actions() const { return head != nullptr; }
  int has_action_of_type(int16_t type) const;
  int has_sub_action_of_type(int16_t type) const;
  KVO_Action* find_action_of_type(int16_t type) const;
  KVO_Action* get_current_action() const { return head ? head->action : nullptr; }
  KVO_Task* get_current_task() const;
  int stop();
  int move_to(KVO_Static_Object* object, float x, float y, float z);
  int work(KVO_Static_Object* object, float x, float y, float z);
  void save(KVO_Byte_Writer& out) const;
  // False when the record is damaged or names a type no action has (a record without its
  // length cannot be skipped); the stack is then left empty.
  bool load(KVO_Byte_Reader& in);
  void resolve_pointers();
  int32_t count() const;

  struct Node {
    KVO_Action* action = nullptr;   // owned
    Node* next = nullptr;
  };
  KVO_Static_Object* owner = nullptr;
  Node* head = nullptr;

 protected:
  bool owner_alive() const;
  // Whether a new action may join: a dying or dead owner takes none (the action is deleted).
  bool admit(KVO_Action* action);
  uint8_t run(bool inside);
  // The engine's factories, which the game layer's hand the types it does not know to.
  KVO_Action* engine_action_for_load(KVO_Byte_Reader& in, int16_t type);
  KVO_Action* engine_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y, float z);
};
