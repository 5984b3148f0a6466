// New games on the default world: players, colours, team alliances, the game's starting
// resources by setting and game type, allied game types, and the seeded start.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/setup_seams.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "scenario/kvo_scenario.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_map.h"
#include "world/kvo_civilization.h"
#include "world/kvo_player.h"
#include "world/vorsk_map.h"
#include "world/vorsk_player.h"

namespace {

class New_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.path().string());
    ASSERT_TRUE(g->loaded);
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

TEST_F(New_Game, ColoursTakenInOrderAndEmptySlotsCount) {
  KVO_New_Game_Settings s = g->settings(3);
  s.color[1] = 3, s.color[2] = 3, s.color[3] = -1;
  ASSERT_TRUE(g->world.new_game(s, 1));
  ASSERT_EQ(g->world.players.size(), 4u);
  EXPECT_EQ(g->world.players[1]->get_color_id(), 3);
  EXPECT_EQ(g->world.players[2]->get_color_id(), 0);
  EXPECT_EQ(g->world.players[3]->get_color_id(), 1);
  EXPECT_EQ(g->world.players[0]->get_color_id(), 6) << "Gaia";
  EXPECT_EQ(g->world.world_state, KVO_Game_World::STATE_RUNNING);
  // A slot without a player stays empty but still counts.
  s.presence[2] = -1;
  ASSERT_TRUE(g->world.new_game(s, 1));
  ASSERT_EQ(g->world.players.size(), 4u);
  EXPECT_EQ(g->world.players[2], nullptr);
  EXPECT_NE(g->world.players[3], nullptr);
}

TEST_F(New_Game, HumanSlotsOfOneTeamBecomeAllies) {
  KVO_New_Game_Settings s = g->settings(3);
  g->game->set_team(0, 2);
  g->game->set_team(1, 2);
  g->game->set_team(2, 1);
  ASSERT_TRUE(g->world.new_game(s, 1));
  KVO_Player* p1 = g->world.players[1].get();
  KVO_Player* p2 = g->world.players[2].get();
  KVO_Player* p3 = g->world.players[3].get();
  EXPECT_EQ(p1->get_diplomacy(2), STANCE_ALLY);
  EXPECT_EQ(p2->get_diplomacy(1), STANCE_ALLY);
  EXPECT_TRUE(p1->get_allied_victory() && p2->get_allied_victory());
  EXPECT_NE(p1->get_diplomacy(3), STANCE_ALLY) << "team 1 is no team";
  EXPECT_FALSE(p3->get_allied_victory());
  g->world.assign_teams();
  EXPECT_EQ(g->world.get_team(1), g->world.get_team(2));
  EXPECT_GE(g->world.get_team(1), 2);
  EXPECT_EQ(g->world.get_team(3), 1);
  EXPECT_EQ(g->world.get_team(9), -1);
}

TEST_F(New_Game, StartingResourcesByTheSettingAndTheGameType) {
  struct Case {
    int resources, game_type;
    float add[4];
  } cases[] = {{2, 0, {500, 500, 400, 300}}, {1, 0, {200, 200, 200, 100}}, {3, 0, {1000, 1000, 800, 700}},
               {2, 2, {20000, 20000, 5000, 10000}}, {0, 1, {500, 500, 150, 0}}};
  for (const Case& c : cases) {
    g->game->game_settings.set_starting_resources(c.resources);
    g->game->game_settings.set_game_type(c.game_type);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    for (int i = 1; i <= 2; ++i) {
      KVO_Player* p = g->world.players[size_t(i)].get();
      for (int r = 0; r < 4; ++r)
        EXPECT_FLOAT_EQ(p->attribute(r), p->attribute(91 + r) + c.add[r])
            << "setting " << c.resources << " type " << c.game_type << " player " << i << " resource " << r;
    }
  }
}

TEST_F(New_Game, MonumentRaceAlliesEveryoneAndLocksTeams) {
  g->game->game_settings.set_game_type(6);
  ASSERT_TRUE(g->world.new_game(g->settings(3), 1));
  for (int a = 1; a <= 3; ++a)
    for (int b = 0; b <= 3; ++b) EXPECT_EQ(g->world.players[size_t(a)]->get_diplomacy(b), STANCE_ALLY) << a << " " << b;
  EXPECT_TRUE(g->game->get_teams_locked());
  EXPECT_EQ(g->world.victory_kind, 0);
}

TEST_F(New_Game, OneSeedOneStartAnotherSeedAnother) {
  auto start = [&](int seed) {
    EXPECT_TRUE(g->world.new_game(g->settings(2, 64, seed), 1));
    std::string where = std::to_string(g->world.random_value);
    for (int i = 1; i <= 2; ++i) {
      KVO_Player* p = g->world.players[size_t(i)].get();
      where += " " + std::to_string(p->view_x) + "," + std::to_string(p->view_y) + " " +
               std::to_string(p->objects ? p->objects->listed().size() : 0);
    }
    return where;
  };
  const std::string a = start(11);
  EXPECT_EQ(start(11), a);
  EXPECT_NE(start(12), a);
  // Each player has its start: the home building and its workers, and the score records.
  for (int i = 1; i <= 2; ++i) {
    auto* p = dynamic_cast<VORSK_Player*>(g->world.players[size_t(i)].get());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->objects->find_nearest(109, 0, 0, false, 0, nullptr, -1), nullptr);
    EXPECT_FLOAT_EQ(p->attribute(30), 500.0f);
  }
  // The settings summary becomes the game's instructions.
  ASSERT_NE(g->world.scenario_info, nullptr);
  const std::string& text = g->world.scenario_info->instructions;
  EXPECT_NE(text.find("Map Size: "), std::string::npos) << text;
  EXPECT_NE(text.find("Population Limit: 75"), std::string::npos) << text;
  EXPECT_NE(text.find("Conquest"), std::string::npos) << "the victory of the settings: " << text;
  EXPECT_FALSE(g->world.autosave_name.empty());
  EXPECT_EQ(g->world.autosave_name.rfind("Auto-save ", 0), 0u);
}

// A land map's cliff walks leave real cliff pieces: Gaia's prototypes 264-273 showing the
// frame of their rule, each found again by its cell with the sides it was placed for; the
// units' corpses have ids of their own. Its forests are of the forest floor terrain.
TEST_F(New_Game, LandMapsGetCliffPiecesAndForestFloor) {
  const Master_Table& gaia_table = g->world.civilizations.at(0)->prototypes;
  for (int id = VORSK_Map::FIRST_CLIFF; id <= VORSK_Map::LAST_CLIFF; ++id) {
    ASSERT_TRUE(size_t(id) < gaia_table.size() && gaia_table[size_t(id)]) << id;
    EXPECT_GT(gaia_table[size_t(id)]->x_radius, 0.0f) << "a cliff blocks its cell";
  }
  for (const auto& civ : g->world.civilizations)
    for (size_t i = 0; civ && i < civ->prototypes.size(); ++i) {
      const KVO_Master_Static_Object* m = civ->prototypes[i].get();
      if (!m || m->dead_id < 0) continue;
      EXPECT_FALSE(m->dead_id >= VORSK_Map::FIRST_CLIFF && m->dead_id <= VORSK_Map::LAST_CLIFF)
          << m->id << " leaves a cliff piece as its corpse";
    }
  int pieces = 0, forest = 0;
  for (int seed = 1; seed <= 4 && pieces == 0; ++seed) {
    ASSERT_TRUE(g->world.new_game(g->settings(2, 120, seed), 1));
    auto* map = dynamic_cast<VORSK_Map*>(g->world.map.get());
    ASSERT_NE(map, nullptr);
    for (int32_t y = 0; y < map->height; ++y)
      for (int32_t x = 0; x < map->width; ++x) {
        KVO_Tile* t = map->get_tile(x, y);
        if (t->terrain == 10) ++forest;
        for (int i = 0; i < t->object_count; ++i) {
          KVO_Static_Object* o = t->objects[i];
          if (!o || !o->master) continue;
          if (o->master->id < VORSK_Map::FIRST_CLIFF || o->master->id > VORSK_Map::LAST_CLIFF) continue;
          ++pieces;
          EXPECT_EQ(o->owner, g->world.players[0].get()) << "pieces are Gaia's";
          ASSERT_NE(o->sprite, nullptr);
          EXPECT_LT(int(o->frame), o->sprite->frames_per_facet) << "the piece's picture is in its sprite";
          std::array<int32_t, 4> sides;
          EXPECT_EQ(map->find_cliff_object(int32_t(o->x) / 3, int32_t(o->y) / 3, sides), o);
          EXPECT_NE(sides, (std::array<int32_t, 4>{0, 0, 0, 0})) << "frame " << int(o->frame) << " has a rule";
        }
      }
  }
  EXPECT_GT(pieces, 0) << "no cliff on four land maps";
  EXPECT_GT(forest, 0);
}

}  // namespace
