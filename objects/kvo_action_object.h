// The action object (type code 40): the moving object that carries a stack of unit actions.
// It turns targets into actions through its prototype's task list (or a sibling prototype's
// when the task list is shared), runs the stack each update, reports each new action to its
// unit AI as an order and an activity, and keeps its hotkey-group bits and order counter.
// Saved record: the moving object's, then reserved byte (1), order count (1), group bits
// (2), the action stack's record.
#pragma once

#include <memory>

#include "objects/kvo_moving_object.h"

class KVO_Action;
class KVO_Action_List;

class KVO_Action_Object : public KVO_Moving_Object {
 public:
  KVO_Action_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  KVO_Action_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);
  ~KVO_Action_Object() override;

  // ---- the operation table ----
  void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  void remove_from_world() override;
  int update() override;
  void rebuild_after_load() override;
  void save(KVO_Byte_Writer& out) override;
  void change_owner(KVO_Player* new_owner) override;
  void change_master(KVO_Master_Static_Object* m) override;
  void replace_master(KVO_Master_Static_Object* m) override;
  void kill() override;
  void act_on_target(KVO_Static_Object* target, float x, float y, float z) override;
  int32_t find_task_for_target(KVO_Static_Object* target, float x, float y, float z, float& out_value) override;
  bool move_to(KVO_Static_Object* target, float x, float y, float z) override;
  void queue_act_on_target(KVO_Static_Object* target, float x, float y, float z, int32_t value) override;
  void stop_actions() override;
  void play_select_sound() override;
  void play_move_sound() override;
  // The first unit of an order speaks for it: the task it would use on the target, or its
  // own prototype for a move or a command.
  void order_acknowledge(KVO_Static_Object* target) override;
  void move_acknowledge() override;
  void command_acknowledge() override;
  KVO_Master_Static_Object* get_master_for_target(KVO_Static_Object* target, float x, float y, float z) override;
  KVO_Static_Object* get_action_target() override;
  uint8_t get_action_state() override;
  float get_search_radius() override;
  bool is_idle() override;
  bool has_actions() override;
  int32_t get_action_type() override;
  int32_t get_action_signature() override;
  int32_t get_top_action_type() override;
  int has_action_of_type(int32_t type) override;
  int has_sub_action_of_type(int32_t type) override;
  int32_t next_group_number(int32_t n) override;
  uint32_t get_group_bits() override { return uint32_t(uint16_t(group_bits)); }
  void set_group_bits(uint32_t bits) override { group_bits = int16_t(bits); }
  int32_t get_group_count() override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  void do_task(KVO_Static_Object* target, float x, float y, int flag) override;

  // ---- added operations, in slot order ----
  virtual void do_task(KVO_Static_Object* target, float x, float y, float z, int queue, int32_t value,
                       int32_t task_id);
  virtual void do_task_by_index(int32_t index);
  virtual int do_task_of_type(int16_t type);
  virtual void push_action(KVO_Action* action);
  virtual void set_action(KVO_Action* action);
  virtual void append_action(KVO_Action* action);
  virtual KVO_Task* find_task(KVO_Static_Object* target, float x, float y, float z, int32_t task_id);
  virtual void notify_unit_ai(int32_t action_type, KVO_Static_Object* target, float x, float y, float z);
  virtual KVO_Action_List* make_action_list();

  void pop_action();
  KVO_Action_List* get_actions() const { return actions.get(); }

  // ---- fields, in the order of the design ----
  std::unique_ptr<KVO_Action_List> actions;
  uint8_t reserved_action_byte = 0;
  uint8_t order_count = 0;   // wraps at 256
  int16_t group_bits = 0;

 protected:
  // do_task for an order the unit was given (by its player, a building or its formation).
  void do_ordered_task(KVO_Static_Object* target, float x, float y, float z, int queue, int32_t value);
  KVO_Action_Object() = default;
  // The task for a target from this prototype or, with the shared flag, a sibling's; the
  // sibling found (or null) in out_sibling. With avoid_type >= 0 the sibling's task must be
  // of another action type.
  KVO_Task* sibling_task(KVO_Static_Object* target, float x, float y, float z, int32_t avoid_type,
                         KVO_Master_Static_Object*& out_sibling);
  KVO_Task* own_task(KVO_Static_Object* target, float x, float y, float z, int32_t task_id);
};
