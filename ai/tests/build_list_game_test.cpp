// A computer player building from its build list in a game of the default data: the default
// script's house goes out as a build command (record 102) naming one of its own workers, and
// the foundation it makes is the list's item from then on; a command whose place was taken
// before it ran gives the item back to the walk, which sends it again elsewhere; a foundation
// razed before it stands leaves the rules free to ask for that building again.
#include "ai/tests/computer_player_fixture.h"

#include "units/unit_ai/unit_ai_module.h"

namespace {

class Build_List_Game : public Computer_Player {
 protected:
  // Player 2's build commands sent so far.
  std::vector<std::vector<uint8_t>> builds() const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& r : sent_of(102))
      if (r.size() >= 28 && r[2] == 2) out.push_back(r);
    return out;
  }
  // Steps until player 2 has sent n build commands (at most 600 steps).
  void run_until_builds(size_t n) {
    for (int s = 0; s < 600 && builds().size() < n; ++s) g->steps(1);
  }
  static int16_t master_of(const std::vector<uint8_t>& r) { return int16_t(uint16_t(r[12] | r[13] << 8)); }
  KVO_Static_Object* foundation_at(int16_t master, float x, float y) {
    for (int32_t id : ai(2).own_objects.ids)
      if (KVO_Static_Object* o = g->world.get_object(id);
          o && o->master && o->master->id == master && o->x == x && o->y == y)
        return o;
    return nullptr;
  }
};

TEST_F(Build_List_Game, TheHouseGoesOutAsABuildCommandAndItsFoundationIsTheListsItem) {
  start(2, {2});
  VORSK_Main_Decision_AI& m = ai(2);
  run_until_builds(1);
  ASSERT_EQ(builds().size(), 1u);
  const std::vector<uint8_t> first = builds()[0];
  EXPECT_EQ(master_of(first), 70);
  ASSERT_EQ(first[1], 1) << "one builder";
  const int32_t builder = i32_at(first, 24);
  EXPECT_TRUE(m.tactical_ai.civilians.has(builder)) << "one of its own workers";
  const float x1 = f32_at(first, 4), y1 = f32_at(first, 8);
  ASSERT_FALSE(m.build_ai.items.empty());
  EXPECT_EQ(m.build_ai.items[0].in_progress, 1) << "the walk passes over a house whose command is out";

  // Another player's house takes the place before the command runs: the command fails.
  KVO_Static_Object* taken = make(1, 70, x1, y1);
  ASSERT_NE(taken, nullptr);
  g->steps(1);
  EXPECT_EQ(foundation_at(70, x1, y1), nullptr) << "no house of its own there";
  // The house went back to the walk: the next try places it elsewhere, and its foundation
  // stands as the item.
  run_until_builds(2);
  ASSERT_GE(builds().size(), 2u);
  const std::vector<uint8_t> second = builds()[1];
  EXPECT_EQ(master_of(second), 70);
  const float x2 = f32_at(second, 4), y2 = f32_at(second, 8);
  EXPECT_FALSE(x2 == x1 && y2 == y1) << "another place";
  g->steps(1);
  KVO_Static_Object* house = foundation_at(70, x2, y2);
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->owner, &player(2));
  EXPECT_EQ(house->state, 0) << "a foundation";
  ASSERT_FALSE(m.build_ai.items.empty()) << "the placed house stays on the list until it is finished";
  const KVO_Build_List_Item& item = m.build_ai.items[0];
  EXPECT_EQ(item.type, 70);
  EXPECT_EQ(item.built, 1);
  EXPECT_EQ(item.object_id, house->id) << "the item follows its foundation, also across its list moves";
  EXPECT_EQ(item.built_count, 1);
  KVO_Static_Object* worker = g->world.get_object(i32_at(second, 24));
  ASSERT_TRUE(worker && worker->get_unit_ai());
  g->steps(5);
  EXPECT_EQ(worker->get_unit_ai()->get_target_id(), house->id) << "its builder goes to build it";
}

TEST_F(Build_List_Game, AFoundationRazedBeforeItStandsIsAskedForAgain) {
  start(2, {2});
  run_until_builds(1);
  ASSERT_EQ(builds().size(), 1u);
  ASSERT_EQ(master_of(builds()[0]), 70);
  g->steps(1);
  KVO_Static_Object* house = foundation_at(70, f32_at(builds()[0], 4), f32_at(builds()[0], 8));
  ASSERT_NE(house, nullptr);
  ASSERT_EQ(house->state, 0) << "a foundation";
  house->clear_hit_points();
  for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 1000.0f);
  // The town has no house now: the first-house rule asks for one again.
  bool again = false;
  for (int s = 0; s < 1200 && !again; ++s) {
    g->steps(1);
    const auto sent = builds();
    again = std::any_of(sent.begin() + 1, sent.end(), [](const std::vector<uint8_t>& r) { return master_of(r) == 70; });
  }
  ASSERT_TRUE(again);
  EXPECT_EQ(ai(2).build_ai.requested_count(70), 1) << "the new request alone";
}

// The place a search offers is the place the command takes: over the opening of games on
// each map type, with the town's trees, stones and walking units about, every build command
// of the computer player leaves its foundation exactly where it was sent (a building whose
// footprint is even stands on a tile corner, and a search that tested it half a tile off kept
// offering spots the command refused).
TEST_F(Build_List_Game, EveryBuildCommandLeavesItsFoundationWhereItWasSent) {
  int checked = 0;
  for (const int type : {14, 11, 10}) {
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g.reset();
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    g->game->set_map_type(type);
    KVO_New_Game_Settings s = g->settings(2, 96, 3 + type);
    s.computer[1] = 1, s.computer[2] = 1;
    ASSERT_TRUE(g->world.new_game(s, 1));
    handler = std::make_unique<Capture_Handler>(8, g->game.get());
    g->world.command->set_comm_handler(handler.get());
    size_t seen = 0;
    for (int step = 0; step < 4000; ++step) {
      // The commands sent before this step run in it.
      const size_t ran = sent_of(102).size();
      g->steps(1);
      const auto sent = sent_of(102);
      for (; seen < ran; ++seen) {
        const std::vector<uint8_t>& r = sent[seen];
        if (r.size() < 28) continue;
        const int16_t master = int16_t(uint16_t(r[12] | r[13] << 8));
        const float x = f32_at(r, 4), y = f32_at(r, 8);
        KVO_Static_Object* builder = g->world.get_object(i32_at(r, 24));
        if (!builder || builder->state > KVO_Static_Object::STATE_ALIVE) continue;
        bool stands = false;
        for (int32_t id : ai(r[2]).own_objects.ids)
          if (KVO_Static_Object* o = g->world.get_object(id); o && o->master && o->master->id == master && o->x == x && o->y == y)
            stands = true;
        EXPECT_TRUE(stands) << "map type " << type << ", player " << int(r[2]) << ", prototype " << master << " at "
                            << x << ", " << y << ", step " << step;
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 20) << "the openings place houses, stores and barracks";
}

}  // namespace
