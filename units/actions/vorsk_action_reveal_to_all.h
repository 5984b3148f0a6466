// A monument's action (type 120): while the monument stands every player sees it; once it is
// complete it runs its player's victory countdown (two countdown units a second), warns below
// 1000 and 500, takes the player's countdown bonus once, and wins the game at 0.
//
// Saved record, after the base record: countdown (float), bonus applied (1). The two warning
// flags are not saved (0 after loading).
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Reveal_To_All : public KVO_Action {
 public:
  // Countdown units per second of game time.
  static constexpr float RATE = 2.0f;
  // Game types the monument reads: held-object games end its work at once, a monument race
  // starts at 1, and in defend-the-monument games its loss decides the game.
  enum : int32_t { GAME_HELD_OBJECT = 5, GAME_MONUMENT_RACE = 6, GAME_DEFEND_MONUMENT = 7 };

  explicit VORSK_Action_Reveal_To_All(KVO_Static_Object* monument);
  VORSK_Action_Reveal_To_All(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Reveal_To_All() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;

  // The countdown a monument starts with: by map size (0 to 2: 2000, 4: 3500, 5: 4000, else
  // 3000), the bonus (attribute 196) when above 0, 500 more in defend-the-monument games, 1 in
  // a monument race.
  static float starting_countdown(int32_t map_size, float bonus, int32_t game_type, uint8_t& bonus_applied);

  float countdown = 0;
  uint8_t bonus_applied = 0;
  uint8_t warned_1000 = 0, warned_500 = 0;   // not saved

 private:
  bool no_countdown() const;
  int32_t game_type() const;
  void show_to_others(bool hide_first, int flag);
  void hide_from_others(int flag);
  void lower_display(float value);
  void clear_display();
  void count_down();
};
