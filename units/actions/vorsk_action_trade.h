// Trade (type 111): a trade unit runs between an object of another player (its partner),
// where it takes goods, and one of its own drop sites (its home), where it is paid by the
// distance between the two; then it goes back to the partner.
//
// Saved record, after the base record: reserved byte (1, 0), reserved value (4, 0), last
// income (float), partner x, y (floats; -1 none).
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Trade : public KVO_Action {
 public:
  // States beyond the base ones.
  enum : uint8_t { STATE_TAKE_GOODS = 100, STATE_DELIVER = 101 };
  // The trade unit whose carry graphic comes in player colours.
  static constexpr int16_t COLOURED_TRADER = 931;

  VORSK_Action_Trade(KVO_Static_Object* unit, KVO_Task* task, KVO_Static_Object* object);
  VORSK_Action_Trade(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Trade() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;

  // The gap between the partner's point and the home on one axis: the distance less both
  // footprints (twice each half-size), not below 0.
  static float gap(float partner, float home, float home_radius, float unit_radius);
  // Income for gaps dx, dy on a map of the width: d = max(|(dx, dy)|, 0.1), then
  // d x (d / width + 0.3) x work rate x 2 / speed; nothing for a speed or work rate of 0.
  static float income(float dx, float dy, int32_t map_width, float work_rate, float speed);

  uint8_t reserved_byte = 0;
  int32_t reserved_value = 0;
  float last_income = 0;
  float partner_x = -1.0f, partner_y = -1.0f;

 private:
  bool is_home_kind(KVO_Static_Object* object) const;
  bool partner_foreign() const;
  KVO_Sprite* carry_graphic(int32_t colour_offset) const;
  KVO_Sprite* moving_graphic() const;
  KVO_Sprite* idle_graphic() const;
  void enter_return();
  void deliver();
  // The retry timer of the walking states; true while it still runs.
  bool retrying();
};
