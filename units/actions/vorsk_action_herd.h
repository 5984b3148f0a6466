// Herding (type 149): a herder takes food from its own player's animals, claims the unguarded
// animals around it for its player, and carries the food to the drop site of its kind.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Herd : public KVO_Action {
 public:
  enum : uint8_t { STATE_CLAIM = 202 };
  // Graphics a carrying herder of unit class 58 shows: this one for prototype 592, the other
  // for the rest.
  static constexpr int16_t CARRY_GRAPHIC_592 = 1601, CARRY_GRAPHIC = 1958;
  static constexpr int16_t CAPTIVE_KIND = 57, SALVAGE_KIND = 12;

  VORSK_Action_Herd(KVO_Static_Object* herder, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Herd(KVO_Static_Object* herder, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Herd(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Herd() override;

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;

  // One step of taking food: a (already at most what the animal holds), gain factor m,
  // capacity K = m x carrying capacity; the animal loses taken, the herder gains gained.
  struct Exchange {
    float taken = 0, gained = 0;
  };
  static Exchange exchange(float a, float m, float capacity, float load);

 private:
  void load_rule(bool leaving);
  bool carries() const;
  bool is_own_drop_site(KVO_Static_Object* object) const;
  bool endless(const KVO_Static_Object* object) const;
  KVO_Sprite* carry_graphic() const;
  KVO_Sprite* moving_graphic() const;
  KVO_Sprite* idle_graphic() const;
  KVO_Static_Object* nearest_drop_site();
  void end_or_wait();
  void claim_animals();
  bool guarded(KVO_Static_Object* animal) const;
  void take_food();
  void update_return();
};
