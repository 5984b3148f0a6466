// Selection, groups, the view and the engine senders.
#include <gtest/gtest.h>

#include "world/tests/player_test_world.h"

namespace {

using player_test::World;

// Drives a player's selection and the senders that work on it, in a world with two players.
// Objects come from units(), go into the selection through select_object(), and a sender turns the
// selection into entries of command->submitted, which the tests read back. The group calls and
// find_selected_objects() use the same selection, and update() takes dead objects out of it.
// SetUp() runs World::SetUp() before make_players(), on a new fixture for every test.
struct Selection : World {
  void SetUp() override {
    World::SetUp();
    make_players(2);
  }
  std::vector<KVO_Static_Object*> units(int n, int owner = 1, int16_t id = 83) {
    std::vector<KVO_Static_Object*> out;
    // Both terms are worked out in integers before the cast, so a row holds 40 objects: i = 39
    // stands at (39, 0) and i = 40 at (0, 1).
    for (int i = 0; i < n; ++i) out.push_back(make(owner, id, float(i % 40), float(i / 40)));
    return out;
  }
};

TEST_F(Selection, NothingSelectedHandsNothingOn) {
  KVO_Player& p = player(1);
  EXPECT_FALSE(p.send_move_command(nullptr, 5, 5));
  EXPECT_FALSE(p.send_stop_command());
  EXPECT_FALSE(p.send_order_units_command(nullptr, 5, 5));
  EXPECT_FALSE(p.send_stance_command(1));
  EXPECT_FALSE(p.send_waypoint_command(1, 1));
  EXPECT_TRUE(command->submitted.empty());
}

TEST_F(Selection, OnlyOwnUnitsAreHandedOn) {
  KVO_Player& p = player(1);
  auto mine = units(2);
  auto theirs = units(1, 2);
  for (auto* o : mine) p.select_object(o, 0);
  p.select_object(theirs[0], 0);
  ASSERT_TRUE(p.send_move_command(nullptr, 3, 4));
  ASSERT_EQ(command->submitted.size(), 1u);
  const KVO_Command_Order& o = command->submitted[0];
  EXPECT_EQ(o.code, KVO_CMD_MOVE);
  EXPECT_EQ(o.player, 1);
  EXPECT_EQ(o.units, (std::vector<int32_t>{mine[0]->id, mine[1]->id}));
  EXPECT_EQ(o.values, (std::vector<float>{3, 4}));
}

TEST_F(Selection, StanceOnlyForKindFourAndOrdersWithATarget) {
  KVO_Player& p = player(1);
  auto a = units(1);
  auto b = units(1, 1, 4);
  p.get_master(83)->kind_byte = 3;
  p.select_object(a[0], 0);
  EXPECT_FALSE(p.send_stance_command(2));
  p.select_object(b[0], 0);
  ASSERT_TRUE(p.send_stance_command(2));
  EXPECT_EQ(command->submitted.back().units, (std::vector<int32_t>{b[0]->id}));

  auto target = units(1, 2)[0];
  // Drops the stance order from above, so that the count is 1 order + 2 units = 3 and index 0 is
  // the new order.
  command->submitted.clear();
  ASSERT_TRUE(p.send_order_units_command(target, 1, 1));
  ASSERT_EQ(command->submitted.size(), 3u) << "the order and one unit-AI order per unit";
  EXPECT_EQ(command->submitted[1].code, KVO_CMD_UNIT_AI_ORDER);
  EXPECT_EQ(command->submitted[1].values[0], 701);
  EXPECT_EQ(command->submitted[1].values[1], 2) << "the target's owner";
}

TEST_F(Selection, TributeResignAndPlaceChecks) {
  KVO_Player& p = player(1);
  // The stock of 100 sets the edge: 101 is refused and exactly 100 passes, while an amount of 0 or
  // a second argument of -1 fails too.
  p.attributes[2] = 100;
  EXPECT_FALSE(p.send_tribute_command(2, 2, 101));
  EXPECT_FALSE(p.send_tribute_command(2, 2, 0));
  EXPECT_FALSE(p.send_tribute_command(2, -1, 5));
  EXPECT_TRUE(p.send_tribute_command(2, 2, 100));
  EXPECT_EQ(command->submitted.back().code, KVO_CMD_TRIBUTE) << "the engine's tribute, without a fee";
  EXPECT_FALSE(p.send_place_object_command(998, 1, 1, 0));
  EXPECT_TRUE(p.send_place_object_command(83, 1, 1, 0));
  p.set_game_status(STATUS_WON);
  EXPECT_FALSE(p.send_resign_command(0, 0));
}

TEST_F(Selection, AFortyFirstSelectionFails) {
  KVO_Player& p = player(1);
  auto all = units(41);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p.select_object(all[size_t(i)], 0), 1);
  EXPECT_EQ(p.select_object(all[40], 0), 0);
  EXPECT_EQ(p.selection_count, 40);
  // Succeeds although the selection is full, so the duplicate has to be found before the limit of
  // 40 is applied.
  EXPECT_EQ(p.select_object(all[3], 0), 1) << "already selected";
  EXPECT_EQ(p.selection_count, 40);
}

TEST_F(Selection, AFormationMemberSelectsItsMates) {
  KVO_Player& p = player(1);
  auto squad = units(12);
  for (auto* o : squad) o->formation_id = 7;
  p.select_object(squad[5], 0);
  EXPECT_EQ(p.selection_count, 12);
  EXPECT_EQ(p.last_selected, squad[5]);

  p.clear_selection();
  auto others = units(35);
  for (auto* o : others) p.select_object(o, 0);
  p.select_object(squad[0], 0);
  EXPECT_EQ(p.selection_count, 40) << "only 5 more";
}

TEST_F(Selection, UnselectingShiftsTheSlotsAndMovesTheLastSelected) {
  KVO_Player& p = player(1);
  auto three = units(3);
  p.select_object(three[1], 0);
  p.select_object(three[2], 0);
  p.select_object(three[0], 0);
  // The slots hold three[1], three[2], three[0]. With last_selected pointing at slot 0, the
  // removal hits it, and it has to move to the object that shifts into that slot.
  p.last_selected = three[1];
  p.unselect_slot(0);
  EXPECT_EQ(p.selection[0], three[2]);
  EXPECT_EQ(p.selection[1], three[0]);
  EXPECT_EQ(p.last_selected, three[2]);
  EXPECT_EQ(three[1]->selected, 0);
}

TEST_F(Selection, GroupsLeaveOtherPlayersObjectsAlone) {
  KVO_Player& p = player(1);
  auto mine = units(2);
  auto theirs = units(1, 2);
  theirs[0]->group_word = 1 << 5;
  p.select_object(mine[0], 0);
  p.select_object(theirs[0], 0);
  ASSERT_EQ(p.assign_selection_group(3), 1);
  EXPECT_EQ(mine[0]->group_word, 1 << 3);
  EXPECT_EQ(theirs[0]->group_word, 1 << 5);
  p.clear_selection();
  // With nothing selected the call returns 0 and leaves group 3 as it was: select_group(3) still
  // finds mine[0].
  EXPECT_EQ(p.assign_selection_group(3), 0);
  ASSERT_EQ(p.select_group(3), 1);
  EXPECT_EQ(p.selection_count, 1);
  EXPECT_EQ(p.selection[0], mine[0]);
  EXPECT_EQ(group_number_to_mask(10), 0);
}

TEST_F(Selection, KindTwoFindsKindsTwoTenAndEleven) {
  KVO_Player& p = player(1);
  auto a = units(1, 1, 83), b = units(1, 1, 293), c = units(1, 1, 4);
  p.get_master(83)->kind_byte = 2;
  p.get_master(293)->kind_byte = 10;
  p.get_master(4)->kind_byte = 11;
  for (auto* o : {a[0], b[0], c[0]}) p.select_object(o, 0);
  KVO_Static_Object** list;
  int16_t n;
  ASSERT_TRUE(p.find_selected_objects(list, n, -1, -1, -1, 2, false, 0, 0));
  EXPECT_EQ(n, 3);
  // Passes when the search fails or finds a number other than 3; && runs the call first, so n
  // belongs to this search.
  ASSERT_FALSE(p.find_selected_objects(list, n, -1, -1, -1, 10, false, 0, 0) && n == 3);
}

TEST_F(Selection, ViewHistoryAndScroll) {
  KVO_Player& p = player(1);
  // The count climbs by one with a move of more than 3 tiles, and recording begins once it has
  // reached 0: (30, 30) gives -1, (5, 5) gives 0, (20, 20) gives 1.
  p.view_history_count = -2;
  p.set_view_position(30, 30);
  p.set_view_position(5, 5);
  EXPECT_EQ(p.view_history_count, 0) << "the first two large moves are not recorded";
  p.set_view_position(20, 20);
  EXPECT_EQ(p.view_history_count, 1);
  p.set_view_position(23, 20);
  EXPECT_EQ(p.view_history_count, 1) << "exactly 3 tiles";
  p.set_view_position(26.01f, 20);
  EXPECT_EQ(p.view_history_count, 2);
  ASSERT_TRUE(p.restore_previous_view());
  EXPECT_EQ(p.view_x, 23.0f);

  p.set_view_scroll_target(-5, 43);
  // The cap of 20 steps ends the loop even if scroll[6] never reaches 0, and the last check then
  // fails. The target lies outside on both axes and is held to 0 and 39.95.
  for (int i = 0; i < 20 && p.scroll[6] > 0; ++i) p.update_view_scroll();
  EXPECT_EQ(p.view_x, 0.0f);
  EXPECT_FLOAT_EQ(p.view_y, 40 - 0.05f);
  EXPECT_EQ(p.scroll[6], 0.0f);
}

TEST_F(Selection, UpdateDropsDeadAndHeldObjectsFromTheSelection) {
  KVO_Player& p = player(1);
  auto two = units(2);
  p.select_object(two[0], 0);
  p.select_object(two[1], 0);
  two[0]->state = 7;
  p.update();
  EXPECT_EQ(p.selection_count, 1);
  EXPECT_EQ(p.selection[0], two[1]);
}

}  // namespace
