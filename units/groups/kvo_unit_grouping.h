// Unit grouping: how the units of one order are split into groups that move as formations
// and single units that act alone. One program-wide record, filled anew by every split and
// read at once by the caller (the command executors, the computer players).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class KVO_Player;
class KVO_Static_Object;
class KVO_Game_World;

// The computer player's test of a candidate for an explore group (its tactical AI answers).
class KVO_Grouping_Filter {
 public:
  virtual ~KVO_Grouping_Filter() = default;
  virtual bool is_groupable_unit(KVO_Static_Object* unit) = 0;
};

class KVO_Unit_Grouping {
 public:
  static constexpr int32_t MAX = 40;
  static constexpr float SPEED_TOLERANCE = 0.2f;

  void clear();
  void group_units(KVO_Game_World* world, const int32_t* ids, int32_t count, KVO_Static_Object* target, float x,
                   float y, uint8_t keep_near);
  // Groups (of one too) by nearness within one pathing zone until at most count - wanted
  // candidates are left; with filter_on 1 only candidates the filter takes count. The number
  // of candidates left ungrouped.
  int32_t group_units_for_ai(KVO_Game_World* world, const int32_t* ids, int32_t count, int32_t wanted, float radius,
                             int filter_on, KVO_Grouping_Filter* filter);
  int32_t get_single_unit(int32_t n) const { return n >= 0 && n < single_count ? singles[size_t(n)] : -1; }
  int32_t get_group_size(int32_t n) const { return n >= 0 && n < group_count ? group_sizes[size_t(n)] : 0; }
  const int32_t* get_group_units(int32_t n) const { return n >= 0 && n < group_count ? groups[size_t(n)].data() : nullptr; }
  // The command executor records the formations it made from the groups.
  void add_formation(int32_t formation_id);

  // The owner's grouping values, read in this one place.
  static float single_unit_range(const KVO_Player* p);
  static int32_t formation_switch(const KVO_Player* p);
  static float grouping_radius(const KVO_Player* p);
  static int32_t speed_matching(const KVO_Player* p);
  static int32_t column_distance(const KVO_Player* p);
  static int32_t line_distance(const KVO_Player* p);

  int32_t player = -1;
  int32_t single_count = 0;
  std::array<int32_t, MAX> singles{};
  int32_t group_count = 0;
  std::array<int32_t, MAX> group_sizes{};
  std::array<std::array<int32_t, MAX>, MAX> groups{};
  int32_t formation_count = 0;
  std::array<int32_t, MAX> formations{};

 private:
  void add_single(int32_t id);
  void add_group(const int32_t* ids, int32_t n);
};

KVO_Unit_Grouping& unit_grouping();
