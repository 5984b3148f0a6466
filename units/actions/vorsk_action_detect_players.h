// A detector's action (type 108): every 3 seconds the object looks at the tiles around its
// footprint and gives each other player whose object it finds there, once, an object of
// prototype 162 where that object stood.
//
// Saved record, after the base record: one byte per player of the world (1 once told).
#pragma once

#include <vector>

#include "units/actions/kvo_action.h"

class VORSK_Action_Detect_Players : public KVO_Action {
 public:
  static constexpr int16_t MARKER = 162;
  static constexpr float INTERVAL = 3.0f;

  VORSK_Action_Detect_Players(KVO_Static_Object* detector, KVO_Task* task);
  VORSK_Action_Detect_Players(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;

  std::vector<uint8_t> told;

 private:
  void scan();
};
