// Gaia, player 0: owns nature and the neutral objects. A game-layer player that is never a
// computer player, never loses and never places start objects, with a block of values of
// its own that are kept and saved only.
//
// Gaia record (after the whole game-layer player record, no markers): timer (float), value A
// (int32); per group its float and two int32; values B, C, D (int32), E (float); tables F and
// G (9 floats each); value H (int32); table I (10 x int32); values J, K (int32); table L (200
// bytes); value M (int32); table N (40 bytes).
#pragma once

#include <array>
#include <memory>

#include "world/vorsk_player.h"

class VORSK_Gaia : public VORSK_Player {
 public:
  struct Group {
    std::vector<KVO_Static_Object*> objects;   // not saved
    float value = 1.0f;
    int32_t first = 0, second = 100;
  };

  VORSK_Gaia(VORSK_World* w, KVO_Civilization* civ, int16_t number, const char* name, uint8_t civ_id);
  VORSK_Gaia(int handle, VORSK_World* w, int16_t number);

  void update() override;
  void write(int handle) const override;
  void place_start_objects() override;

  float timer = 0;
  int32_t value_a = 59;
  std::array<Group, 5> groups{};
  uint8_t flag = 0;
  int32_t value_b = 0, value_c = 1000, value_d = 0;
  float value_e = 40.0f;
  std::array<float, 9> table_f{}, table_g{};
  int32_t value_h = 0;
  std::array<int32_t, 10> table_i{};
  int32_t value_j = -1, value_k = 0;
  std::array<uint8_t, 200> table_l{};
  int32_t value_m = -1;
  std::array<uint8_t, 40> table_n{};
};
