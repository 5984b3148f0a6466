// The game layer's scenario records: the header adds whether the scenario has objectives of
// its own and its player count; the information adds each slot's start values, diplomacy,
// era, disabled technologies, buildings and units and victory objectives, the scenario's
// victory settings, the starting view and the map type.
//
// The game part follows the engine part, all int32 little-endian, as written: per slot six
// start values; -99; allied victory and the five victory values; all objectives; victory
// type and its two values; diplomacy 16 x 16; 16 x 12 objective records of 15 values; -99;
// 16 allied-victory flags; technology counts and 16 x 30 lists, building counts and lists,
// unit counts and 16 x 20 lists; three extra values; 16 starting eras; -99; the starting view
// (x, y); the map type.
//
// Per-game state, as the engine information.
#pragma once

#include "scenario/kvo_scenario.h"

class KVO_Player;

class VORSK_Scenario_Header : public KVO_Scenario_Header {
 public:
  explicit VORSK_Scenario_Header(const KVO_Scenario* scenario);
  explicit VORSK_Scenario_Header(int stream);
  int32_t get_size() const override { return KVO_Scenario_Header::get_size() + 8; }
  bool write(int stream) const override;

  int32_t has_custom_objectives = 0;
  int32_t player_count = 0;
};

class VORSK_Scenario : public KVO_Scenario {
 public:
  static constexpr int32_t OBJECTIVES = 12, OBJECTIVE_FIELDS = 15, OBJECTIVE_KIND_FIELD = 8;
  static constexpr int32_t MAX_TECHNOLOGIES = 30, MAX_BUILDINGS = 30, MAX_UNITS = 20;
  using Objective_Record = std::array<int32_t, OBJECTIVE_FIELDS>;

  explicit VORSK_Scenario(KVO_Game_World* w);
  VORSK_Scenario(int stream, KVO_Game_World* w, int keep_map_type);
  // The object of number n (object id n - 1); none for n of 0 or less.
  KVO_Static_Object* get_object_by_number(int32_t n) override;
  void write(int stream) override;

  int32_t get_start_value(int32_t i, int32_t k) const;
  void set_start_value(int32_t i, int32_t k, int32_t v);
  int32_t get_diplomacy(int32_t i, int32_t j) const;
  // Only 0 ally, 1 neutral and 3 enemy are stored.
  void set_diplomacy(int32_t i, int32_t j, int32_t v);
  int add_disabled_technology(int32_t i, int32_t id) { return add_to(technologies, i, id, MAX_TECHNOLOGIES); }
  int add_disabled_building(int32_t i, int32_t id) { return add_to(buildings, i, id, MAX_BUILDINGS); }
  int add_disabled_unit(int32_t i, int32_t id) { return add_to(units, i, id, MAX_UNITS); }
  void clear_disabled_technologies(int32_t i) { clear_list(technologies, i); }
  void clear_disabled_buildings(int32_t i) { clear_list(buildings, i); }
  void clear_disabled_units(int32_t i) { clear_list(units, i); }
  int32_t get_disabled_technology(int32_t i, int32_t n) const { return entry(technologies, i, n); }
  int32_t get_disabled_building(int32_t i, int32_t n) const { return entry(buildings, i, n); }
  int32_t get_disabled_unit(int32_t i, int32_t n) const { return entry(units, i, n); }
  // Any type but 4 (the custom victory) sets the allied-victory byte.
  void set_victory_type(int32_t t);
  int32_t get_victory_type() const { return victory_type; }
  void set_victory_value_a(int32_t v) { victory_value_a = v; }
  int32_t get_victory_value_a() const { return victory_value_a; }
  void set_victory_value_b(int32_t v) { victory_value_b = v; }
  int32_t get_victory_value_b() const { return victory_value_b; }
  void set_all_objectives(int32_t v) { all_objectives = v < 0 ? 0 : v >= 2 ? 1 : v; }
  int32_t get_all_objectives() const { return all_objectives; }
  // Values 1 to 5 (0 outside).
  void set_victory_value(int32_t k, int32_t v) {
    if (k >= 1 && k <= 5) victory_values[size_t(k - 1)] = v;
  }
  int32_t get_victory_value(int32_t k) const { return k >= 1 && k <= 5 ? victory_values[size_t(k - 1)] : 0; }
  int32_t get_allied_victory_copy() const { return allied_victory_copy; }
  void set_allied_victory(int32_t flag);
  void set_player_allied_victory(int32_t i, int32_t v) {
    if (valid(i)) player_allied_victory[size_t(i)] = v;
  }
  int32_t get_player_allied_victory(int32_t i) const { return valid(i) ? player_allied_victory[size_t(i)] : 0; }
  void set_starting_era(int32_t i, int32_t v) {
    if (valid(i)) starting_era[size_t(i)] = v;
  }
  int32_t get_starting_era(int32_t i) const { return valid(i) ? starting_era[size_t(i)] : -1; }
  int32_t get_extra_value(int32_t k) const { return k >= 0 && k < 3 ? extra_values[size_t(k)] : 0; }
  void set_extra_value(int32_t k, int32_t v) {
    if (k >= 0 && k < 3) extra_values[size_t(k)] = v;
  }
  void get_start_view(int32_t& x, int32_t& y) const { x = start_view_x, y = start_view_y; }
  void set_start_view(int32_t x, int32_t y) { start_view_x = x, start_view_y = y; }
  Objective_Record* objective(int32_t i, int32_t n) {
    return valid(i) && n >= 0 && n < OBJECTIVES ? &objectives[size_t(i)][size_t(n)] : nullptr;
  }
  bool has_custom_objectives() const;
  bool has_player_conditions() const override { return has_custom_objectives(); }

  // The world's players take the slots' start values and diplomacy (with start values), and
  // every player its objectives; the world calls it when a scenario or campaign game starts.
  void apply_player_settings(int with_start_values);
  // A player's disabled lists and starting era, while it is set up.
  void apply_start_settings(KVO_Player* player);

  // The victory settings the world's new game sets (for a game that is not a scenario's):
  // the victory mode is all_objectives, the flag the allied victory, the custom values the
  // victory values 1 to 5 (0 none).
  void clear_victory_settings(int32_t flag);

 private:
  using List = std::array<std::vector<int32_t>, SLOTS>;
  static int add_to(List& lists, int32_t i, int32_t id, int32_t capacity);
  static void clear_list(List& lists, int32_t i) {
    if (valid(i)) lists[size_t(i)].clear();
  }
  static int32_t entry(const List& lists, int32_t i, int32_t n) {
    return valid(i) && n >= 0 && n < int32_t(lists[size_t(i)].size()) ? lists[size_t(i)][size_t(n)] : -1;
  }
  void set_game_defaults();
  void read_game(int stream, int keep_map_type);
  void add_objective(KVO_Player& p, const Objective_Record& r);

  std::array<std::array<int32_t, 6>, SLOTS> start_values{};
  int32_t allied_victory_copy = 1;
  std::array<int32_t, 5> victory_values{};
  std::array<std::array<Objective_Record, OBJECTIVES>, SLOTS> objectives{};
  std::array<std::array<int32_t, SLOTS>, SLOTS> diplomacy{};
  std::array<int32_t, SLOTS> player_allied_victory{};
  int32_t all_objectives = 0;
  List technologies, buildings, units;
  std::array<int32_t, 3> extra_values{};
  std::array<int32_t, SLOTS> starting_era{};
  int32_t victory_type = 0;
  int32_t victory_value_a = 900, victory_value_b = 9000;
  int32_t start_view_x = -1, start_view_y = -1;
};
