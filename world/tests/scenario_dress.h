// The scenario records shared by the scenario tests and the Python reader's file
// (scenario_file_reader.py expects the same values).
#pragma once

#include <string>
#include <vector>

#include "app/core/bitmap_file.h"
#include "platform/display.h"
#include "scenario/vorsk_scenario.h"

namespace scenario_dress {

inline std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The records the tests and the Python reader expect (scenario_file_reader.py holds the same).
inline void dress(VORSK_Scenario& s) {
  for (int32_t k = 0; k < 6; ++k) {
    s.set_message(k, ("message " + std::to_string(k)).c_str());
    s.set_message_id(k, 990000 + k);   // no such text: the message stays
  }
  s.set_embedded_text(KVO_Scenario::RULES, 0, bytes_of("(defrule (true) => (do-nothing))\n"));
  s.set_embedded_text(KVO_Scenario::CITY_PLAN, 1, bytes_of("plan of two\n"));
  s.set_rules_name(0, "missing_rules.per", 1);
  s.set_file_kind_name(KVO_Scenario::CITY_PLAN, 1, "missing_plan");
  s.set_bitmap_name("pic");
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t k = 0; k < 6; ++k) s.set_start_value(i, k, 100 * (i + 1) + k);
    s.set_player_allied_victory(i, 1);
  }
  s.set_diplomacy(0, 1, 0);
  s.set_diplomacy(1, 0, 1);
  s.set_victory_type(2);
  s.set_victory_value_a(1234);
  s.add_disabled_technology(0, 7);
  s.add_disabled_building(1, 12);
  s.set_start_view(10, 11);
  // A creation objective of kind 2 for player 1: five of prototype 83.
  VORSK_Scenario::Objective_Record& r = *s.objective(0, 0);
  r[8] = 2, r[0] = 83, r[9] = 5;
  auto& events = s.timed_script->events;
  events.clear();
  for (int k = 0; k < 3; ++k) {
    KVO_Timed_Event e;
    e.time = 1.5f * float(k + 1);
    e.kind = uint8_t(k == 0 ? KVO_Timed_Event::MAKE : KVO_Timed_Event::MOVE);
    e.prototype = 83;
    e.player = 1;
    e.x = 5.0f + float(k), e.y = 6.0f, e.z = 0;
    e.value = int16_t(70 + k);
    e.subject_key = 4000;
    events.push_back(e);
  }
  // As the editor saves: the players take the slots' values, which the world writes back.
  s.apply_player_settings(1);
}

// A 5 x 3 picture "pic.bmp" in the current folder (the bitmap name's file).
inline bool write_picture() {
  std::vector<uint8_t> pixels(5 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
  platform::Palette_Entries palette{};
  return write_bmp8("pic.bmp", 5, 3, pixels.data(), 5, palette) == 1;
}

}  // namespace scenario_dress
