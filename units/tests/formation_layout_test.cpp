// The formation's shapes as tables of rows and offsets, the reassignment after a large
// turn, and slots kept inside the map.
#include <gtest/gtest.h>

#include "formation_world.h"

using namespace formation_test;

namespace {
// Spreads player 1's soldiers in rows of eight, half a tile apart, from x and y on. With n = 10,
// members 8 and 9 start a second row at y + 0.5. The start places need not match the slots, which
// build_layout assigns afterwards.
KVO_Formation* of_size(Formation_World& fw, int n, float x = 20.5f, float y = 20.5f) {
  std::vector<KVO_Static_Object*> members;
  for (int i = 0; i < n; ++i) members.push_back(fw.soldier(1, x + float(i % 8) * 0.5f, y + float(i / 8) * 0.5f));
  return fw.formation(1, members);
}
std::vector<int32_t> row_sizes(const KVO_Formation_Layout& l) {
  std::vector<int32_t> out;
  for (int32_t r = 0; r < l.row_count; ++r) out.push_back(int32_t(l.row_records[size_t(r)].slots.size()));
  return out;
}
}  // namespace

TEST(Formation_Layout, RowsAndBoxShapes) {
  // The expected columns value is not always the longest row: the box of seven has rows of 1, 2, 3
  // and 1 but reports 4 columns.
  struct Case {
    int32_t type, members;
    std::vector<int32_t> rows;
    int32_t columns;
  } cases[] = {
      {KVO_Formation::COLUMN, 10, {2, 2, 2, 2, 2}, 2},
      {KVO_Formation::LINE, 10, {5, 5}, 5},
      {KVO_Formation::LINE, 6, {6}, 6},
      {KVO_Formation::LINE, 20, {7, 7, 6}, 7},
      {KVO_Formation::BOX, 7, {1, 2, 3, 1}, 4},
      {KVO_Formation::COLUMN, 1, {1}, 1},
  };
  for (const Case& c : cases) {
    Formation_World fw(48);
    KVO_Formation* f = of_size(fw, c.members);
    ASSERT_EQ(formation_layout::build_layout(*f, c.type), 1);
    ASSERT_NE(f->layout, nullptr);
    EXPECT_EQ(row_sizes(*f->layout), c.rows) << c.type << " of " << c.members;
    EXPECT_EQ(f->layout->columns, c.columns) << c.type << " of " << c.members;
    // A slot whose member is -1 is empty, so counting the others shows whether every unit got a
    // place.
    int32_t held = 0;
    for (const KVO_Formation_Slot& s : f->layout->slots) held += s.member != -1;
    EXPECT_EQ(held, c.members) << "every member holds a slot";
  }
}

TEST(Formation_Layout, PhalanxCornersAndFlankWings) {
  Formation_World fw(48);
  KVO_Formation* f = of_size(fw, 4);
  const float s = f->spacing;
  ASSERT_FLOAT_EQ(s, 0.4f);
  ASSERT_EQ(formation_layout::build_layout(*f, KVO_Formation::PHALANX), 1);
  std::vector<std::pair<float, float>> offsets;
  for (const KVO_Formation_Slot& sl : f->layout->slots) offsets.push_back({sl.offset.x, sl.offset.y});
  // With a spacing of 0.4 the corners are (0, -0.2), (0, 0.2), (-0.4, -0.2) and (-0.4, 0.2). The
  // vectors are compared exactly, so both the slot order and the float results must match.
  const std::vector<std::pair<float, float>> corners = {{0, -s / 2}, {0, s / 2}, {-s, -s / 2}, {-s, s / 2}};
  EXPECT_EQ(offsets, corners) << "front corners at x = 0";

  Formation_World fw2(48);
  KVO_Formation* g = of_size(fw2, 3);
  ASSERT_EQ(formation_layout::build_layout(*g, KVO_Formation::FLANK), 1);
  ASSERT_EQ(row_sizes(*g->layout), std::vector<int32_t>{3});
  std::vector<float> across;
  for (const KVO_Formation_Slot& sl : g->layout->slots) across.push_back(sl.offset.y);
  ASSERT_EQ(across.size(), 3u);
  // Each wing is pushed 2.5 out from the middle: offsets of -0.4, 0 and 0.4 become -2.9, 2.5 and
  // 2.9.
  EXPECT_FLOAT_EQ(across[0], -s - 2.5f);
  EXPECT_FLOAT_EQ(across[1], 2.5f);
  EXPECT_FLOAT_EQ(across[2], s + 2.5f);
}

TEST(Formation_Layout, QuarterTurnReassignsAndSlotsStayOnTheMap) {
  // A quarter turn is about 1.571 radians, so 1.75 lies just beyond it and 1.4 just short.
  for (auto [angle, reassigns] : {std::pair<float, bool>{1.75f, true}, {1.4f, false}}) {
    Formation_World fw(48);
    KVO_Formation* f = of_size(fw, 6);
    ASSERT_EQ(formation_layout::build_layout(*f, KVO_Formation::LINE), 1);
    f->turn_by(angle);
    f->update_steering(0);   // the turn is committed with the step
    f->commit_movement();
    bool reassigned = false;
    formation_layout::place_slots(*f, reassigned, false);
    EXPECT_EQ(reassigned, reassigns) << angle;
  }
  Formation_World fw(32);
  KVO_Formation* f = of_size(fw, 6, 30.5f, 30.5f);
  // Position and facing are set before build_layout because the map positions are read straight
  // after it, without a call to place_slots.
  f->set_position(31.95f, 31.95f, 0);
  f->set_orientation({0, 0, 1}, {0, 1, 0}, true);
  ASSERT_EQ(formation_layout::build_layout(*f, KVO_Formation::LINE), 1);
  bool at_edge = false;
  for (const KVO_Formation_Slot& sl : f->layout->slots) {
    EXPECT_GE(sl.map_position.x, 0);
    EXPECT_LE(sl.map_position.x, 31.9f);
    EXPECT_LT(sl.map_position.y, 32.0f);
    at_edge = at_edge || sl.map_position.x == 31.9f;
  }
  EXPECT_TRUE(at_edge) << "a slot beyond the edge is clamped to the width less 0.1";
}
