// A formation of units: its id, owner, members, position and group speed, and the merge list
// of formations to take in. The least the world's formation ring needs until the unit
// movement code arrives; layout and steering belong there.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class KVO_Formation {
 public:
  KVO_Formation() = default;
  virtual ~KVO_Formation() = default;

  // Moves a unit in (the caller takes it out of its old formation).
  virtual void add_member(int32_t unit_id, int32_t) { members.push_back(unit_id); }
  virtual void remove_member(int32_t unit_id) { members.erase(std::remove(members.begin(), members.end(), unit_id), members.end()); }
  void drop_merge_entry(int32_t formation_id) {
    merge_list.erase(std::remove(merge_list.begin(), merge_list.end(), formation_id), merge_list.end());
  }
  bool is_active() const { return !members.empty(); }
  virtual void refresh_layout() {}

  int32_t id = 0;
  int32_t owner = 0;   // player index
  std::vector<int32_t> merge_list;
  uint8_t merge_state = 0;   // 0 free, 1 being merged
  std::vector<int32_t> members;
  std::array<float, 3> position{};   // x, z, y
  float group_speed = 0;
  // The world's formation ring.
  KVO_Formation* prev = this;
  KVO_Formation* next = this;
};
