// The game-layer world as its players see it until the whole game-layer world is built:
// the research list and technology tree it owns, the tuning value the histories tick by,
// the shared market prices of Food, Carbon and Ore, and the computer-player turn. It is the
// tree's view of the world too.
//
// Market block (reset by every new game): per resource 0..2 a price, a net trade count
// (purchases minus sales since the price last stood at its base) and an activity value.
#pragma once

#include <array>
#include <cstdint>

#include "world/kvo_game_world.h"
#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"

class VORSK_World : public KVO_Game_World, public Tech_Tree_World {
 public:
  static constexpr float LOWEST_PRICE = 0.2f, HIGHEST_PRICE = 99.99f;
  static constexpr std::array<float, 3> BASE_PRICES{{1.0f, 1.0f, 1.3f}};

  VORSK_World();

  // The price per unit of resource 0, 1 or 2; -1 for any other.
  float get_market_price(int32_t r) const { return r >= 0 && r < 3 ? market_price[size_t(r)] : -1.0f; }
  void raise_market_price(int32_t r);
  void lower_market_price(int32_t r);
  int32_t get_market_base(int32_t r) const { return r >= 0 && r < 3 ? 2000 : 0; }
  void reset_market();
  // Clears the ground around a newly made object (its trees and terrain objects); the map
  // editing of the game layer gives it a body.
  virtual void clear_ground(KVO_Static_Object*) {}

  // What the technology tree reads of the world.
  int civilization_count() override { return int(civilizations.size()); }
  bool civilization_tree_effect(int civ, std::vector<Tech_Effect_Command>& out) override;
  bool effect_commands(int effect, std::vector<Tech_Effect_Command>& out) override;
  const VORSK_Research_List* research_list() override { return &research; }
  int prototype_style(int id) override;

  VORSK_Research_List research;
  VORSK_Tech_Tree tech_tree;
  // The seven tuning values of the world data file; the first is the history interval.
  std::array<int32_t, 7> tuning{{25, 3, 6, 300, 600, 3, 6}};
  int32_t history_interval() const { return tuning[0]; }
  std::array<float, 3> market_price = BASE_PRICES;
  std::array<int32_t, 3> market_count{};
  std::array<float, 3> market_activity{};
  // The coordinating computer player (255 none); the one whose AI runs this step is the
  // engine world's AI token.
  int32_t coordinating_computer_player = 255;

 private:
  void market_step(int32_t r, int32_t direction);
};
