// The conversion (type 104): a converter walks to an enemy object and, every conversion
// interval while it works on it, rolls against a chance that is nothing before a minimum
// time, certain after a maximum time and the prototype's chance in between, scaled by the
// target's resistance. A success hands the target over (or kills it under one player
// setting) and empties the converter's conversion power (its carried kind 34).
//
// Saved record, after the base record: own target (1), range (float), elapsed (float), two
// flag bytes (1 each, always 0), reserved (4, 0), last seen x, y (floats), lost target id (4).
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Player;

class VORSK_Action_Convert : public KVO_Action {
 public:
  // The converter's conversion power is its load of this kind; a conversion needs this much.
  static constexpr int16_t POWER_KIND = 34;
  static constexpr float POWER_NEEDED = 100.0f;

  VORSK_Action_Convert(KVO_Static_Object* converter, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Convert(KVO_Static_Object* converter, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Convert(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override { return 0; }
  int move_to(KVO_Static_Object*, float, float, float) override { return 0; }
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;

  // ---- the roll, by itself ----
  // The target's resistance: 3 for machines and prototype kinds 2, 10 and 11, 8 more for
  // unit class 47, plus the target player's attribute 77.
  static float resistance(bool machine, uint8_t kind_byte, int32_t unit_class, float attribute_77);
  // A roll of 0..100 scaled by a positive resistance (truncated).
  static int32_t resisted_roll(int32_t roll, float resistance);
  // The chance at a time: -1000 before the lower limit, 1000 from the upper one on.
  static int32_t chance_at(float elapsed, float lower_limit, float upper_limit, int32_t chance);
  // The population a target holds: its storage entries with a kind and mode 1.
  static float population_of(const KVO_Static_Object* target);

  uint8_t own_target = 0;
  float range = 1.0f;
  float elapsed = -1.0f;
  uint8_t flag_a = 0, flag_b = 0;
  int32_t reserved = 0;
  float last_seen_x = 0, last_seen_y = 0;
  int32_t lost_target_id = -1;

 private:
  // The start checks; false when the action was refused (it is then in Move or Failed).
  bool start_checks();
  void refuse(int32_t event, int32_t value = 0);
  bool advanced_converter() const;
  float power() const;
  void keep_track();
  void mark_victim();
  void roll();
  void convert();
  void tell_target();
};
