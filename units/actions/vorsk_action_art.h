// An animal's own action (type 107): the animal belongs to whichever player's units stand
// nearest it (a player whose attribute 97 is set takes priority), and a computer player's
// animal walks itself into its owner's nursery or to a command centre. An animal that changes
// hands gives its luck on to the visible Gaia animals around it.
//
// Saved record: the base record only.
#pragma once

#include <vector>

#include "units/actions/kvo_action.h"

class KVO_Player;

class VORSK_Action_Art : public KVO_Action {
 public:
  enum : uint8_t { STATE_TO_GAIA = 100 };
  static constexpr int32_t ANIMAL_CLASS = 1;
  static constexpr int16_t NURSERY = 319;

  VORSK_Action_Art(KVO_Static_Object* animal, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Art(KVO_Static_Object* animal, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Art(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;

  // A unit standing near the animal, as the owner decision reads it.
  struct Near_Unit {
    int32_t player = 0;
    float distance = 0;   // between footprints
    bool priority = false;
  };
  // The player the animal belongs to now: the current owner keeps it when one of its units
  // has priority, or when it is present and nobody has; otherwise the only player near, the
  // highest count (priority units count 101) when priority is present, else the nearest unit;
  // ties go to the lower player number. -1: nobody near, nothing changes.
  static int32_t decide_owner(const std::vector<Near_Unit>& units, int32_t current_owner);

 private:
  std::vector<Near_Unit> units_near() const;
  // The visible Gaia animals within 3 tiles of the animal, which its new owner gets too.
  std::vector<KVO_Static_Object*> lucky_neighbours(KVO_Player* player) const;
  void walk_home();
  bool walking() const;
};
