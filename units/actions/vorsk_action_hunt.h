// Hunting (type 110): the food gatherer kills living prey, takes food from the carcass up to
// its carrying capacity, carries it to its nearest drop site, delivers it and asks its unit AI
// for the next prey. Its own player's livestock (unit class 1) is first herded towards the
// drop site with up to fifteen idle animals near it, and killed once close to the drop site.
// A computer player's hunter waits for a transport when its prey or drop site lies in another
// pathing zone (the transport itself is the computer player's).
//
// Saved record, after the base record: prey class (4), herding (4), herd step (2), prey last
// x, y (floats), herd drop site id (4).
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Hunt : public KVO_Action {
 public:
  // A herd walks to the drop site with at most this many animals.
  static constexpr int32_t HERD_LIMIT = 16;

  VORSK_Action_Hunt(KVO_Static_Object* hunter, KVO_Task* task, KVO_Static_Object* prey);
  VORSK_Action_Hunt(KVO_Static_Object* hunter, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Hunt(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update_inside() override { return 0; }
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_target(KVO_Static_Object* object) override;
  void set_state(uint8_t s) override;
  void get_state_name(char* buffer) override;

  // One step of taking food: a the step's amount (already at most the prey's), m the gain
  // factor, the whole carrying capacity, the load and what the prey holds. The prey loses
  // taken; the hunter gains gained; a prey left with less than 0.1 gives its rest and 0.01
  // more; a load within 0.1 of full is topped up from the prey.
  struct Take {
    float taken = 0, gained = 0, prey_left = 0, load = 0;
    bool full = false;
  };
  static Take take_food(float a, float m, float capacity, float load, float prey_amount);
  static const char* name_of(uint8_t s);

  int32_t prey_class = -1;
  int32_t herding = 0;
  int16_t herd_step = 0;
  float prey_last_x = -1.0f, prey_last_y = -1.0f;
  int32_t herd_drop_site_id = -1;

 private:
  void change(uint8_t s, const char* why = nullptr);
  void end_or_wait();
  bool is_own_drop_site(KVO_Static_Object* object, bool main_building_counts) const;
  bool carries() const;
  bool own_livestock(const KVO_Static_Object* prey) const;
  bool needs_transport(float x, float y) const;
  KVO_Sprite* carry_graphic() const;
  KVO_Sprite* move_graphic() const;
  KVO_Sprite* idle_graphic() const;
  KVO_Static_Object* nearest_drop_site(bool reachable_only);
  int32_t search_drop_site_id();
  void enter_goto();
  void enter_work();
  void herd();
  void gather_herd(KVO_Static_Object* first, KVO_Static_Object* site);
  void enter_return();
  void take_step();
  void update_return();
  void deliver();
  void next_prey();
  // The dead prey's remains (the object its prototype leaves where it died), none yet.
  KVO_Static_Object* remains_of(KVO_Static_Object* prey) const;
  void follow_remains();
};
