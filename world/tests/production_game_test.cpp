// Production on the default world, through the real command senders and executors: a train
// command queues and pays in the building, a research command starts the research, both
// clear the building's waiting flag; a game saved mid-production goes on as the one that
// never stopped, and an order given again just after a save is not dropped as a repeat; a
// site saved before it is finished finishes on the variant it was placed with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/kvo_visible_map.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Production_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    g->steps(10);
  }
  VORSK_Command& cmd() { return *dynamic_cast<VORSK_Command*>(g->world.command); }
  VORSK_Player& player(int n) { return *dynamic_cast<VORSK_Player*>(g->world.get_player(n)); }
  VORSK_Building_Object* home(int n) {
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == 109) return dynamic_cast<VORSK_Building_Object*>(o);
    return nullptr;
  }
  int count_of(int n, int16_t proto) {
    int c = 0;
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == proto && o->state == KVO_Static_Object::STATE_ALIVE) ++c;
    return c;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

TEST_F(Production_Game, TrainAndResearchCommandsStartTheirWorkInTheBuilding) {
  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  const float food = player(1).attribute(0);
  const int workers = count_of(1, 83) + count_of(1, 293);
  ASSERT_TRUE(cmd().send_train(1, cc->id, 83, -1));
  EXPECT_EQ(cc->command_pending, 1) << "the sender marks the building";
  g->steps(1);
  EXPECT_EQ(cc->command_pending, 0) << "the executor clears the mark";
  EXPECT_EQ(cc->queue_total, 1);
  EXPECT_FLOAT_EQ(player(1).attribute(0), food - 50) << "the queue pays the worker";
  g->steps(300);
  EXPECT_EQ(count_of(1, 83) + count_of(1, 293), workers + 1) << "the worker comes out";
  EXPECT_EQ(cc->queue_total, 0);

  ASSERT_EQ(player(1).research_state_of(4), RESEARCH_AVAILABLE);
  ASSERT_TRUE(cmd().send_research(1, cc->id, 4, -1));
  g->steps(1);
  EXPECT_EQ(player(1).research_state_of(4), RESEARCH_IN_PROGRESS);
  EXPECT_EQ(cc->command_pending, 0);
  g->steps(320);
  EXPECT_EQ(player(1).research_state_of(4), RESEARCH_DONE);
  // A unit the building does not make is refused and costs nothing.
  const float carbon = player(1).attribute(1);
  ASSERT_TRUE(cmd().send_train(1, cc->id, 74, -1));
  g->steps(1);
  EXPECT_EQ(cc->queue_total, 0);
  EXPECT_FLOAT_EQ(player(1).attribute(1), carbon);
}

TEST_F(Production_Game, AGameSavedMidProductionGoesOnAlike) {
  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cmd().send_train(1, cc->id, 83, -1));
  g->steps(100);
  ASSERT_EQ(cc->queue_total, 3) << "the first unit is still being made";
  ASSERT_TRUE(g->world.save_game("mid.gax", 0));
  testing_support::Default_Game other(SKARN_GAME_DIR, dir.str());
  ASSERT_TRUE(other.loaded);
  // The reader's clock stands where the writer's stood: the last real time is the clock.
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(other.world.load_game("mid.gax", 0));
  for (int n = 0; n < 900; n += 100) {
    g->steps(100);
    other.steps(100);
    ASSERT_EQ(g->world.random_value, other.world.random_value) << "after " << n + 100 << " steps";
  }
  EXPECT_EQ(count_of(1, 83) + count_of(1, 293), 6) << "all three came out";
  // The two games share this process's clock and generator: their last real times differ
  // by a step, and the generator value each save draws (at byte 53 of the stream) by the
  // other's save. Everything else is the same.
  other.world.last_real_time = g->world.last_real_time;
  ASSERT_TRUE(g->world.save_game("a.gax", 0));
  ASSERT_TRUE(other.world.save_game("b.gax", 0));
  const auto a = read_bytes(dir.path() / "a.gax"), b = read_bytes(dir.path() / "b.gax");
  auto ia = testing_support::zlib_inflate_raw(a.data(), a.size()), ib = testing_support::zlib_inflate_raw(b.data(), b.size());
  ASSERT_EQ(ia.size(), ib.size());
  ASSERT_GT(ia.size(), 57u);
  std::fill(ia.begin() + 53, ia.begin() + 57, 0);
  std::fill(ib.begin() + 53, ib.begin() + 57, 0);
  size_t at = 0;
  while (at < ia.size() && ia[at] == ib[at]) ++at;
  EXPECT_EQ(at, ia.size()) << "the saves differ first at byte " << at << " of the stream";
}

// A save forgets the previous command as a load does: an order given again just after the
// save is carried out, as it is in the loaded game, not dropped as a double click.
TEST_F(Production_Game, AnOrderGivenAgainJustAfterASaveIsHandedOn) {
  int32_t worker = -1;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && (o->master->id == 83 || o->master->id == 293)) worker = o->id;
  ASSERT_GE(worker, 0);
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(cmd().send_order_units(1, &worker, 1, -1, 20.5f, 20.5f, 0));
  EXPECT_FALSE(cmd().send_order_units(1, &worker, 1, -1, 20.5f, 20.5f, 0)) << "the repeat is dropped";
  ASSERT_TRUE(g->world.save_game("order.gax", 0));
  EXPECT_TRUE(cmd().send_order_units(1, &worker, 1, -1, 20.5f, 20.5f, 0)) << "after the save it is an order again";
}

// The variant is the frame of the standing picture the finished building shows; a site saved
// before it is finished must come back with it, or the loaded game finishes it on frame 0.
TEST_F(Production_Game, ASiteSavedBeforeItIsFinishedFinishesOnItsPlacedVariant) {
  int32_t eight = -1;
  for (int32_t s = 0; s < int32_t(g->world.sprites.size()) && eight < 0; ++s)
    if (KVO_Sprite* sp = g->world.sprite(s); sp && sp->frames_per_facet == 8 && sp->parts.empty()) eight = s;
  ASSERT_GE(eight, 0) << "the default world has a picture of eight frames";
  int16_t house = -1;
  for (auto& m : player(1).masters) {
    auto* gm = dynamic_cast<VORSK_Master_Combat_Object*>(m.get());
    if (gm && gm->type_code == 80 && gm->standing_sprite && gm->available && gm->id != 109 && gm->work_time > 2) house = gm->id;
  }
  ASSERT_GE(house, 0);
  auto give_frames = [&](VORSK_World& w) {
    w.get_player(1)->get_master(house)->standing_sprite = w.sprite(eight);
  };
  give_frames(g->world);
  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  struct Site {
    int32_t id;
    uint8_t variant;
  };
  std::vector<Site> sites;
  for (const uint8_t variant : {uint8_t(5), uint8_t(0), uint8_t(7)}) {
    auto* b = dynamic_cast<VORSK_Building_Object*>(
        player(1).make_object(house, cc->x + 6.5f + 4.0f * float(sites.size()), cc->y + 6.5f, 0, 0));
    ASSERT_NE(b, nullptr);
    b->placement_variant = variant;   // as the build command stores it
    EXPECT_FALSE(b->add_construction_progress(1.0f)) << "still being built";
    sites.push_back({b->id, variant});
  }
  ASSERT_TRUE(g->world.save_game("site.gax", 0));
  testing_support::Default_Game other(SKARN_GAME_DIR, dir.str());
  ASSERT_TRUE(other.loaded);
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(other.world.load_game("site.gax", 0));
  give_frames(other.world);
  for (const Site& s : sites) {
    SCOPED_TRACE(int(s.variant));
    auto* b = dynamic_cast<VORSK_Building_Object*>(other.world.get_object(s.id));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->state, KVO_Static_Object::STATE_BUILDING);
    EXPECT_EQ(b->placement_variant, s.variant);
    EXPECT_TRUE(b->add_construction_progress(1.0e6f));
    ASSERT_EQ(b->state, KVO_Static_Object::STATE_ALIVE);
    EXPECT_EQ(b->get_sprite_frame(), s.variant);
  }
}

}  // namespace

// Every living unit counts once in its player's population and takes one place of housing,
// so training stops when the houses are full and the resource panel's "3/10" is true.
TEST_F(Production_Game, UnitsFillThePopulationAndTrainingStopsAtTheHousingLimit) {
  auto units = [&] {
    int c = 0;
    for (KVO_Static_Object* o : player(1).objects->listed())
      if (o->master && o->master->type_code == 70 && o->state == KVO_Static_Object::STATE_ALIVE) ++c;
    return c;
  };
  const int start = units();
  ASSERT_GT(start, 0);
  EXPECT_FLOAT_EQ(player(1).attribute(11), float(start)) << "the population counts the units";
  const float housing = player(1).attribute(4) + player(1).attribute(11);
  EXPECT_FLOAT_EQ(player(1).attribute(4), housing - float(start)) << "each unit takes a place";
  ASSERT_GT(housing, float(start));

  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  player(1).set_attribute(0, 100000);
  const int wanted = int(housing) - start + 3;
  for (int i = 0; i < wanted; ++i) ASSERT_TRUE(cmd().send_train(1, cc->id, 83, -1));
  g->steps(400 * wanted);
  EXPECT_EQ(units(), int(housing)) << "no unit beyond the housing";
  EXPECT_FLOAT_EQ(player(1).attribute(11), housing);
  EXPECT_FLOAT_EQ(player(1).attribute(4), 0.0f);
}

// A site placed by the build command reveals its footprint only; neither placing it nor
// building on it may take sight from the Command Centre beside it.
TEST_F(Production_Game, PlacingASiteKeepsTheCommandCentresSight) {
  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && (o->master->id == 83 || o->master->id == 118) && o->state == KVO_Static_Object::STATE_ALIVE) worker = o;
  ASSERT_NE(worker, nullptr);
  const int32_t r = int32_t(cc->master->line_of_sight) - 1;
  ASSERT_GT(r, 2);
  auto unseen_round_centre = [&] {
    int n = 0;
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx) {
        const int32_t x = int32_t(cc->x) + dx, y = int32_t(cc->y) + dy;
        if (dx * dx + dy * dy > r * r || x < 0 || y < 0 || x >= player(1).visible_map->get_width() ||
            y >= player(1).visible_map->get_height())
          continue;
        if (player(1).visible_map->get_visibility(x, y) != 15) ++n;
      }
    return n;
  };
  ASSERT_EQ(unseen_round_centre(), 0);
  player(1).set_attribute(1, 1000);
  ASSERT_TRUE(cmd().send_build(&worker, 1, 70, cc->x + 5.0f, cc->y + 1.0f, 0));
  for (int i = 0; i < 40; ++i) {
    g->steps(10);
    ASSERT_EQ(unseen_round_centre(), 0) << "after " << (i + 1) * 10 << " steps";
  }
}

// An object that dies or is deleted leaves its player's selection at once, so no panel or
// order goes on naming it: a worker killed by an enemy soldier, a house deleted by its owner.
TEST_F(Production_Game, ADeadOrDeletedObjectLeavesTheSelection) {
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->type_code == 70 && o->state == KVO_Static_Object::STATE_ALIVE) worker = o;
  ASSERT_NE(worker, nullptr);
  // The killer is a computer player's soldier, which this machine (the host) may order.
  player(2).computer_player = 1;
  KVO_Static_Object* soldier = player(2).make_object(74, worker->x + 1.0f, worker->y, 0, 0);
  ASSERT_NE(soldier, nullptr);
  ASSERT_EQ(player(1).select_object(worker, 0), 1);
  ASSERT_TRUE(cmd().send_order_units(2, &soldier->id, 1, worker->id, worker->x, worker->y, 0));
  for (int i = 0; i < 600 && worker->state == KVO_Static_Object::STATE_ALIVE; ++i) g->steps(1);
  ASSERT_NE(worker->state, KVO_Static_Object::STATE_ALIVE) << "the soldier killed the worker";
  EXPECT_EQ(player(1).selection_count, 0) << "the dying worker left the selection";
  EXPECT_EQ(worker->selected & 1, 0);

  KVO_Static_Object* house = player(1).make_object(70, home(1)->x + 6.5f, home(1)->y + 6.5f, 0, 0);
  ASSERT_NE(house, nullptr);
  ASSERT_EQ(player(1).select_object(house, 0), 1);
  ASSERT_TRUE(cmd().send_delete(house));
  g->steps(1);
  EXPECT_EQ(player(1).selection_count, 0);
  EXPECT_EQ(house->selected & 1, 0);
}
