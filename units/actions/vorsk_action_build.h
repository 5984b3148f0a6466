// The build action (type 101): a worker walks to a construction site of its player, checks
// that the site is clear, adds construction time at its work rate (shared with the other
// builders with diminishing returns), and when the building is finished hands over what it
// carries at a suitable building and looks for the next job.
//
// Saved record, after the base record: counted (4).
#pragma once

#include "units/actions/vorsk_action.h"

class VORSK_Action_Build : public KVO_Action {
 public:
  // The site is taken, with its position, only when it belongs to the owner's player.
  VORSK_Action_Build(KVO_Static_Object* owner, KVO_Task* task, KVO_Static_Object* site);
  VORSK_Action_Build(KVO_Static_Object* owner, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Build(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Build() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update_inside() override { return 0; }
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object*, float, float, float) override { return 0; }
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_target(KVO_Static_Object* object) override;
  void set_state(uint8_t s) override;

  // The share of one builder's work when n builders are counted: ((n - 1) x 0.33 + 1) / n.
  static float shared_work_factor(uint8_t n);
  // The player bonus (attribute 195) on a site's work value; capped at 1.2 for prototype 276.
  static float bonus_factor(int16_t site_prototype, float bonus);

  int32_t counted = 0;   // 1 while counted in the main building's builder count

 private:
  KVO_Static_Object* site() const;
  void uncount();
  void count();
  void check_site();
  void build_step();
  void hand_over_goods();
  void next_job();
  void step_off_site();
  void standing_graphic();
  KVO_Sprite* variant(KVO_Sprite* graphic) const;
  KVO_Static_Object* counted_on = nullptr;   // the main building the count lives on
  int32_t counted_on_id = -1;
};
