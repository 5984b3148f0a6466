// A game-layer player's history: samples of two attributes at a fixed rhythm of game time,
// and timeline events (ages, buildings, battles, defeat) stamped with the sample index and
// the world time. Battles are found from the changes of combat statistics between samples;
// at most three are kept, the strongest of the recent ones.
//
// Record (little-endian): marker 11; sample count S, a further value, capacity (int32 each);
// marker 22; S samples (2 x int16); event count E (int32); E events newest first: kind (8),
// sample index, first value, second value (int32 each), third value (float), world time
// (int32); fourteen int32 (the eight baselines, five further values, the in-battle flag);
// tick counter; baselines of attributes 164 and 165; eight int16; category baselines A (8 x
// int32); eight int16; category baselines B (8 x int32); intensity (float), two int32 sums,
// two int16 sums; marker 33.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <algorithm>

class KVO_Player;

// Battle events carry their category and intensity as the bits of floats in their two 32-bit
// values.
int32_t history_float_bits(float v);
float history_bits_float(int32_t bits);

struct VORSK_History_Event {
  uint8_t kind = 0;
  int32_t sample_index = 0;
  uint32_t world_time = 0;
  int32_t first = 0, second = 0;
  float third = 0;
};

class VORSK_Player_History {
 public:
  static constexpr int32_t GROWTH = 60;
  // With a stream (0 or more) the record is read after the defaults are set.
  VORSK_Player_History(KVO_Player* player, int handle);
  void write(int handle) const;

  void tick();
  void add_sample(int flag, float first, float second);
  int32_t get_sample_count() const { return int32_t(samples.size()); }
  bool get_sample(int flag, int32_t index, float& first, float& second) const;
  void add_event(uint8_t kind, int32_t first, int32_t second, uint8_t third);
  const VORSK_History_Event* find_event(uint8_t kind) const;
  const VORSK_History_Event* get_event(int32_t n) const;
  const VORSK_History_Event* find_event_at(int32_t sample_index) const;
  bool find_events_at(int32_t sample_index, int32_t& position, int32_t& count) const;
  // Keeps at most three battles after a kind-11 event was put at the head; false when the
  // new event itself was dropped.
  bool trim_battles();

  struct Sample {
    int16_t first = 0, second = 0;
  };
  std::vector<Sample> samples;
  int32_t capacity = 0;
  std::vector<VORSK_History_Event> events;   // newest first
  KVO_Player* player;
  int32_t further_value = 0;
  int32_t tick_counter = 0;
  // Attributes 43, 172, 155, 153, 20, 170, 154, 152 at the last sample.
  std::array<int32_t, 8> baselines{};
  std::array<int32_t, 5> further{};
  int32_t in_battle = 0;
  std::array<int32_t, 2> loss_baselines{};   // attributes 164 and 165
  std::array<int16_t, 8> values_a{};
  std::array<int32_t, 8> category_a{};       // attributes 110..117
  std::array<int16_t, 8> values_b{};
  std::array<int32_t, 8> category_b{};       // attributes 126..133
  float intensity = 0;
  std::array<int32_t, 2> sums32{};
  std::array<int16_t, 2> sums16{};

 private:
  void take_baselines();
  int32_t interval() const;
  uint32_t world_time() const;
};
