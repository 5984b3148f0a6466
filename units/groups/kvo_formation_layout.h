// The shape of a formation: one slot per member as an offset in the formation's own frame,
// laid out by formation type (rows, box, phalanx rings, horde and plan offsets, slots given
// from outside), placed on the map every update along the formation's trail, and matched
// to the members. The layout's saved record is part of the formation's.
#pragma once

#include <cstdint>
#include <vector>

#include "units/groups/kvo_group_mover.h"

class KVO_Formation;
struct KVO_Surround_Record;

struct KVO_Formation_Slot {
  int32_t member = -1;
  KVO_Vector3 offset{};   // x along the facing, altitude, y across (the z of the frame)
  KVO_Vector3 placed{};
  KVO_Vector3 map_position{};
  int32_t placement_time = 0;   // world ms
  int32_t state = 0;            // 0 approaching, 1 reached, 2 passed, 3 in place
  int32_t row = 0;
  int32_t assigned = 0;
  int32_t kind = -1;
  int32_t prototype = -1;
  int32_t valid = 0;
  int32_t placed_now = 0;   // placed in this update; not saved
};

struct KVO_Formation_Row {
  int32_t row_number = 0;
  std::vector<int32_t> slots;   // slot indices, -1 free
  float shortest_range = 0;
  float depth = 0;              // tiles behind the front
};

class KVO_Formation_Layout {
 public:
  enum Mode : int32_t { ROWS = 0, TURNED = 1, AT_TARGET = 2, AT_POSITION = 3 };
  // Saved counts beyond these are damaged records: a formation holds 50 members, and a
  // layout never has more slots or rows than that.
  static constexpr int32_t MAX_SLOTS = 50;

  int32_t type = 0;
  std::vector<KVO_Formation_Slot> slots;   // size() is the slot count
  int32_t placed_count = 0;
  int32_t columns = -1, rows = -1;
  int32_t about_face = 0;
  std::vector<KVO_Formation_Row> row_records;   // size() is the row capacity
  int32_t row_count = 0;
  int32_t mode = ROWS;
  KVO_Vector3 facing{1, 0, 0};

  int32_t slot_of_member(int32_t id) const;
  void clear_slots();
  void refresh_row_ranges(KVO_Formation& f);
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);
};

// The shape builders and the placement, as the formation calls them. Each answers 0 when
// it made nothing.
namespace formation_layout {
// The shape a build with -1 chooses.
int32_t choose_type(KVO_Formation& f);
int build_layout(KVO_Formation& f, int32_t type);
int build_rows(KVO_Formation& f, int32_t type);
int build_box(KVO_Formation& f);
int build_phalanx(KVO_Formation& f);
int build_horde(KVO_Formation& f, bool plan);
int build_user_defined(KVO_Formation& f, const std::vector<KVO_Surround_Record>& records);
int place_slots(KVO_Formation& f, bool& reassigned, bool after_column);
void assign_members(KVO_Formation& f);
void assign_from_column(KVO_Formation& f);
void refill_slots(KVO_Formation& f);
}  // namespace formation_layout
