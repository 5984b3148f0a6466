// What a building is entered in besides its owner's object lists, on the default data: the
// owner's ghost visibility list, the owner's unit visibility list while it rests, the world's
// list of prototype-276 buildings, the map's tile links under its footprint, and the
// completion research that goes with the last building that granted it; and what the owner's
// computer player is told of its construction plan.
#include <gtest/gtest.h>

#include <memory>

#include "ai/vorsk_main_decision_ai.h"
#include "game_world.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "world/kvo_map.h"
#include "world/vorsk_research.h"

using namespace game_test;

namespace {

constexpr int16_t MONUMENT = 276;

struct Building_Lists : ::testing::Test {
  void SetUp() override {
    gw = std::make_unique<Game_World>();
    ASSERT_TRUE(gw->loaded) << "the default data is not built";
  }
  VORSK_Building_Object* building(int n, int16_t id, float x, float y, bool finished = true) {
    auto* b = dynamic_cast<VORSK_Building_Object*>(gw->make(n, id, x, y));
    if (b && finished) b->add_construction_progress(1e6f);
    return b;
  }
  // The house's prototype under another id, for every player.
  void copy_house_as(int16_t id) {
    for (int n = 1; n <= 2; ++n) {
      auto& masters = gw->player(n).masters;
      ASSERT_GT(masters.size(), size_t(id));
      masters[size_t(id)].reset(gw->player(n).get_master(HOUSE)->clone());
      masters[size_t(id)]->id = id;
    }
  }
  static bool ghost_listed(KVO_Player& p, const KVO_Static_Object* o) {
    if (!p.ghost_watch_list) return false;
    for (int32_t i = 0; i < p.ghost_watch_list->count; ++i)
      if (p.ghost_watch_list->entries[size_t(i)].object == o) return true;
    return false;
  }
  static int resting_listed(KVO_Player& p, const KVO_Static_Object* o) {
    int n = 0;
    if (p.unit_visibility_list)
      for (const auto& e : p.unit_visibility_list->entries) n += e.object == o;
    return n;
  }
  std::unique_ptr<Game_World> gw;
};

TEST_F(Building_Lists, TheGhostListHoldsWhatOthersMayRememberOfABuilding) {
  VORSK_Building_Object* house = building(1, HOUSE, 10, 10);
  ASSERT_NE(house, nullptr);
  EXPECT_TRUE(ghost_listed(gw->player(1), house));
  EXPECT_FALSE(ghost_listed(gw->player(2), house));

  VORSK_Building_Object* site = building(1, HOUSE, 20, 10, false);
  ASSERT_NE(site, nullptr);
  ASSERT_EQ(site->is_foundation, 1);
  EXPECT_FALSE(ghost_listed(gw->player(1), site)) << "a foundation shows to its owner's allies only";
  site->add_construction_progress(1);
  EXPECT_TRUE(ghost_listed(gw->player(1), site)) << "work started";

  // A concealed prototype leaves nothing to remember.
  gw->player(1).get_master(BARRACKS)->flags |= 1u << 2;
  VORSK_Building_Object* hidden = building(1, BARRACKS, 10, 20);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(ghost_listed(gw->player(1), hidden));

  house->change_owner(&gw->player(2));
  ASSERT_EQ(house->owner, &gw->player(2));
  EXPECT_FALSE(ghost_listed(gw->player(1), house));
  EXPECT_TRUE(ghost_listed(gw->player(2), house)) << "the new owner's list";

  site->kill();
  EXPECT_FALSE(ghost_listed(gw->player(1), site));
}

TEST_F(Building_Lists, ARestingBuildingIsFollowedByItsOwnersUnitVisibilityList) {
  VORSK_Building_Object* b = building(1, HOUSE, 10, 10);
  ASSERT_NE(b, nullptr);
  b->set_dormant(1);
  EXPECT_EQ(resting_listed(gw->player(1), b), 1);
  b->set_dormant(1);
  EXPECT_EQ(resting_listed(gw->player(1), b), 1) << "listed once";
  b->change_owner(&gw->player(2));
  EXPECT_EQ(resting_listed(gw->player(1), b), 0);
  EXPECT_EQ(resting_listed(gw->player(2), b), 1);
  // A hit wakes it, and a waking building is no longer followed.
  b->set_dormant(0);
  EXPECT_EQ(resting_listed(gw->player(2), b), 0);
  b->set_dormant(1);
  b->kill();
  EXPECT_EQ(resting_listed(gw->player(2), b), 0);
  // A resting building that goes with its player leaves nothing behind in the list.
  VORSK_Building_Object* other = building(1, HOUSE, 20, 20);
  ASSERT_NE(other, nullptr);
  other->set_dormant(1);
  gw.reset();
}

TEST_F(Building_Lists, TheWorldListsItsPrototype276Buildings) {
  copy_house_as(MONUMENT);
  KVO_Object_Linked_List* list = gw->world->building_list;
  ASSERT_NE(list, nullptr);
  VORSK_Building_Object* a = building(1, MONUMENT, 10, 10);
  VORSK_Building_Object* b = building(2, MONUMENT, 30, 30);
  VORSK_Building_Object* house = building(1, HOUSE, 20, 10);
  ASSERT_TRUE(a && b && house);
  EXPECT_EQ(list->count, 2);
  EXPECT_EQ(list->find_by_id(a->id), a);
  EXPECT_EQ(list->find_by_id(b->id), b);
  EXPECT_EQ(list->find_by_id(house->id), nullptr);
  // Taken off the map, the object is parked for reuse: only its id is kept here.
  const int32_t a_id = a->id;
  a->remove_from_world();
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(list->find_by_id(a_id), nullptr);
  EXPECT_EQ(list->find_by_id(b->id), b);
}

TEST_F(Building_Lists, AFootprintLinksItsTilesToTheBuildingsTileWhereverItStands) {
  VORSK_Building_Object* b = building(1, BARRACKS, 10, 10);
  ASSERT_NE(b, nullptr);
  KVO_Map& map = *gw->world->map;
  const float W = b->master->x_radius, L = b->master->y_radius;
  ASSERT_GE(W, 1.0f) << "a footprint of more than one tile";
  // Tiles (x0..x1, y0..y1) around (ax, ay): linked or not.
  auto check = [&](float cx, float cy, bool linked) {
    const int32_t ax = int32_t(cx), ay = int32_t(cy);
    for (int32_t ty = int32_t(cy - L); ty <= int32_t(cy + L - 0.001f); ++ty)
      for (int32_t tx = int32_t(cx - W); tx <= int32_t(cx + W - 0.001f); ++tx) {
        int32_t ox = -1, oy = -1;
        const int32_t steps = map.follow_tile_links(tx, ty, ox, oy);
        SCOPED_TRACE(testing::Message() << "tile " << tx << ", " << ty);
        if (linked) {
          EXPECT_EQ(ox, ax);
          EXPECT_EQ(oy, ay);
          EXPECT_EQ(steps, tx == ax && ty == ay ? 0 : 1);
        } else {
          EXPECT_EQ(steps, 0);
          EXPECT_EQ(ox, tx);
        }
      }
    int32_t x0, y0, x1, y1;
    EXPECT_EQ(map.get_link_rect(ax, ay, x0, y0, x1, y1), linked);
  };
  check(10, 10, true);
  b->set_position(20, 22, 0);
  check(10, 10, false);
  check(20, 22, true);
  b->set_state(KVO_Static_Object::STATE_DYING);
  check(20, 22, false);
}

TEST_F(Building_Lists, TheCompletionResearchGoesWithTheLastBuildingThatGrantedIt) {
  VORSK_Player& p = gw->player(1);
  ASSERT_TRUE(p.research_state);
  // A research that no age needs: the last of the list.
  const int16_t r = int16_t(p.research_state->count() - 1);
  ASSERT_GT(r, 3);
  auto* bm = gw->master<VORSK_Master_Building_Object>(1, BARRACKS);
  ASSERT_NE(bm, nullptr);
  bm->completion_research = r;
  VORSK_Building_Object* first = building(1, BARRACKS, 10, 10);
  VORSK_Building_Object* second = building(1, BARRACKS, 20, 20);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(p.research_state->get_state(r), RESEARCH_DONE);
  first->set_state(KVO_Static_Object::STATE_DYING);
  EXPECT_EQ(p.research_state->get_state(r), RESEARCH_DONE) << "another barracks still stands";
  second->set_state(KVO_Static_Object::STATE_DYING);
  EXPECT_NE(p.research_state->get_state(r), RESEARCH_DONE) << "the last one went";
}

TEST_F(Building_Lists, TheComputerPlayerHearsOfItsPlanEntriesFinishedAndLost) {
  VORSK_Main_Decision_AI* ai = gw->player(2).get_ai();
  ASSERT_NE(ai, nullptr);
  KVO_Master_Static_Object* house = gw->player(2).get_master(HOUSE);
  auto* done = new VORSK_Building_Object(house, &gw->player(2), 10, 10, 0, 1, 41);
  auto* lost = new VORSK_Building_Object(house, &gw->player(2), 20.5f, 14.5f, 0, 1, 42);
  ASSERT_EQ(done->owner, &gw->player(2)) << "the owner's list holds them";
  done->add_construction_progress(1e6f);
  lost->add_construction_progress(1);
  lost->delete_by_owner();
  using Told = VORSK_Main_Decision_AI;
  ASSERT_EQ(ai->told.size(), 2u);
  EXPECT_EQ(ai->told[0].kind, Told::PLAN_FINISHED);
  EXPECT_EQ(ai->told[0].values[0], 41);
  EXPECT_EQ(ai->told[0].values[1], done->id);
  EXPECT_EQ(ai->told[1].kind, Told::PLAN_LOST);
  EXPECT_EQ(ai->told[1].values[0], 42);
  EXPECT_EQ(ai->told[1].values[1], 6) << "notice 6";
  EXPECT_FLOAT_EQ(ai->told[1].x, 20.5f);
  EXPECT_FLOAT_EQ(ai->told[1].y, 14.5f);
  // A human player has no computer player to tell, and is not made one.
  VORSK_Building_Object* mine = building(1, HOUSE, 30, 30);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(gw->player(1).ai, nullptr);
  EXPECT_FALSE(gw->player(1).is_computer_player());
}

}  // namespace
