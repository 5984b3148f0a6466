// The worker's economic cycle (type 5): walk to a resource object, work it up to the
// unit's capacity, take the load to the nearest drop site of its player, go back; ask the
// unit AI for another resource when this one is used up. And the simpler producer (type 21)
// that adds a resource at the unit's work rate.
//
// Saved records, after the base record: gather: target class (4), spots per load (1),
// spots done (1), spot interval (float), spot clock (float), spot x (1), spot y (1),
// rebuild x, rebuild y (floats); generate resource: quota (float).
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Action_Gather : public KVO_Action {
 public:
  // States of the transport wait and the field rebuild, besides the base ones.
  enum : uint8_t {
    STATE_REBUILD = 242, STATE_WAIT_TARGET = 243, STATE_WAIT_TRANSPORT = 244, STATE_BOARD = 245, STATE_RIDE = 246,
    STATE_WAIT_TRANSPORT_HOME = 247, STATE_BOARD_HOME = 248, STATE_RIDE_HOME = 249
  };

  KVO_Action_Gather(KVO_Static_Object* owner, KVO_Task* task, KVO_Static_Object* target);
  KVO_Action_Gather(KVO_Static_Object* owner, KVO_Task* task, float x, float y, float z);
  KVO_Action_Gather(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update_inside() override { return 0; }
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;

  // One Work2 step's exchange between the target and the worker: g gathered (before the
  // multiplier l), capacity o. Returns what the target loses and the worker gains.
  struct Exchange {
    float taken = 0, gained = 0;
  };
  static Exchange exchange(float g, float l, float capacity, float carried);

  int32_t target_class = -1;
  uint8_t load_moves = 1;
  uint8_t moves_done = 0;
  float move_interval = 0;   // seconds on one spot of a field
  float move_clock = 0;
  uint8_t spot_x = 0, spot_y = 0;
  uint8_t has_worked = 0;
  float rebuild_x = -1.0f, rebuild_y = -1.0f;

 private:
  void take_target(KVO_Static_Object* object);
  bool is_drop_site(KVO_Static_Object* object) const;
  bool carries() const;
  KVO_Static_Object* nearest_drop_site() const;
  float yield_multiplier() const;
  float capacity() const;
  void goto_target();
  bool waits_for_transport_to(KVO_Static_Object* goal) const;
  void walk_to_point();
  void next_target_rule();
  // Fields and farms are worked on when empty; everything else is used up at 0.
  bool may_work_empty() const;
  // A resource that gave its last goes as its prototype says: removed, or its dead form.
  void release_used_up();
  void end_quietly(bool failed);
  void work_step();
  void deliver();
  KVO_Sprite* walk_graphic() const;
};

class KVO_Action_Generate_Resource : public KVO_Action {
 public:
  KVO_Action_Generate_Resource(KVO_Static_Object* owner, KVO_Task* task);
  KVO_Action_Generate_Resource(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;

  float quota = 120.0f;
};
