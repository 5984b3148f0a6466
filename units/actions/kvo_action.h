// The base of every unit action: its type, owner, state, two held targets, a target point,
// a timer, the task it carries out, a graphic and its own stack of sub-actions; the contract
// between an action and the stack that runs it (states, update results, target holds); and
// the record every saved action begins with.
//
// Saved record, little-endian: type (2), state (1), target id (4), second target id (4),
// target_id (4), target2_id (4), target x, y, z (floats), timer (float), search-again mode
// (1), task index (2, -1 none), sub-action flag (1), the sub-action stack (records top
// first, then a 2-byte 0), graphic id (2, -1 none). The stack reads the type word itself.
#pragma once

#include <cstdint>
#include <memory>

class KVO_Static_Object;
class KVO_Master_Static_Object;
class KVO_Game_World;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Sprite;
class KVO_Action_List;
struct KVO_Task;

// What update answers (one byte).
enum : uint8_t {
  ACTION_RUNNING = 0, ACTION_DONE = 1, ACTION_FAILED = 3, ACTION_TARGET_LOST = 4, ACTION_SUB_TARGET_LOST = 5
};

// Action type codes of the engine.
enum : int16_t {
  ACTION_MOVE = 1, ACTION_ENTER = 3, ACTION_EXPLORE = 4, ACTION_GATHER = 5, ACTION_MISSILE = 8,
  ACTION_ATTACK = 9, ACTION_WANDER = 10, ACTION_UNLOAD = 12, ACTION_ORDER_TARGET = 13,
  ACTION_GENERATE_RESOURCE = 21
};

class KVO_Action {
 public:
  enum : uint8_t {
    STATE_NONE = 0, STATE_DONE = 1, STATE_WAIT = 2, STATE_SEARCH = 3, STATE_GOTO = 4, STATE_GOTO2 = 5,
    STATE_WORK = 6, STATE_WORK2 = 7, STATE_RETURN = 8, STATE_TURN = 9, STATE_DELAY = 10, STATE_MOVE = 11,
    STATE_ATTACK = 12, STATE_FAILED = 13, STATE_INVALIDATED = 14, STATE_MOVE_NO_SEARCH = 15
  };

  explicit KVO_Action(KVO_Static_Object* owner);
  // Reads the base record after its type word.
  KVO_Action(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  KVO_Action(const KVO_Action&) = delete;
  KVO_Action& operator=(const KVO_Action&) = delete;

  // ---- virtual operations, in slot order ----
  virtual ~KVO_Action();
  virtual void setup(KVO_Static_Object* owner);
  virtual void load(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  virtual KVO_Action_List* create_sub_action_list(KVO_Static_Object* owner);
  virtual void resolve_pointers();
  virtual void save(KVO_Byte_Writer& out);
  virtual int16_t get_type() { return type; }
  virtual void first_in_stack(int fresh) { (void)fresh; }
  virtual uint8_t update_inside();
  virtual uint8_t update_in_background();
  virtual uint8_t update();
  virtual int stop() { return 0; }
  virtual int move_to(KVO_Static_Object*, float, float, float) { return 0; }
  virtual int work(KVO_Static_Object*, float, float, float) { return 0; }
  virtual int take_enter_order(KVO_Static_Object*, int) { return 0; }
  virtual bool spare_predicate_1(int32_t) { return false; }
  virtual bool spare_predicate_2(int32_t, int32_t) { return false; }
  virtual void rebind_task(KVO_Master_Static_Object* new_master);
  virtual void on_task_changed(KVO_Master_Static_Object*, KVO_Task*, KVO_Task*) {}
  // Writes the state's name with its terminating zero; the buffer holds at least 16 bytes.
  virtual void get_state_name(char* buffer);
  virtual KVO_Static_Object* get_target();
  virtual KVO_Static_Object* get_target2();
  virtual void set_target(KVO_Static_Object* object);
  virtual void set_target2(KVO_Static_Object* object);
  virtual void set_state(uint8_t s) { state = s; }

  // ---- not virtual ----
  float get_target_x() const { return target_x; }
  float get_target_y() const { return target_y; }
  float get_target_z() const { return target_z; }
  void set_sub_action(uint8_t flag) { is_sub_action = flag; }
  int has_sub_action_of_type(int16_t t) const;
  void push_sub_action(KVO_Action* action, int clear_first);
  static const char* state_name(uint8_t s);
  KVO_Game_World* world() const;
  // A notice to the owner (sender and recipient both the owner's id).
  void notify_owner(int32_t code, int32_t activity, int32_t value1, int32_t value2);

  // ---- fields, in the order of the design ----
  int16_t type = 0;
  KVO_Static_Object* owner = nullptr;
  uint8_t state = STATE_NONE;
  KVO_Static_Object* target = nullptr;    // held, not owned
  KVO_Static_Object* target2 = nullptr;
  int32_t target_id = -1;
  int32_t target2_id = -1;
  float target_x = 0, target_y = 0, target_z = 0;
  float timer = 0;
  KVO_Task* task = nullptr;               // an entry of the owner's prototype's task list
  std::unique_ptr<KVO_Action_List> sub_stack;
  KVO_Sprite* graphic = nullptr;
  uint8_t is_sub_action = 0;
  uint8_t search_again_mode = 0;

 protected:
  // Drops targets whose objects are dead or gone (state 7 or more).
  void drop_dead_targets();
  KVO_Sprite* sprite_by_id(int16_t id) const;
  // Ids read by load, resolved by resolve_pointers.
  int32_t loaded_target = -1, loaded_target2 = -1;

 private:
  void hold(KVO_Static_Object*& slot, int32_t& slot_id, KVO_Static_Object* object);
};

// The owner's prototype's task index of a task (-1 none) and back.
int16_t action_task_index(KVO_Static_Object* owner, const KVO_Task* task);
KVO_Task* action_task_at(KVO_Static_Object* owner, int32_t index);
// A unit of a task group in a game saved before its player had all of its group's prototypes:
// the task indices of its saved actions name a list its prototype no longer has.
bool saved_before_task_groups(const KVO_Static_Object* o);
