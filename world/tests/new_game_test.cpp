// New games on the default world: players, colours, team alliances, the game's starting
// resources by setting and game type, allied game types, and the seeded start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/setup_seams.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "scenario/kvo_scenario.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_terrain_table.h"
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
  const std::string text = g->world.scenario_info->get_message(0);
  EXPECT_NE(text.find("Map Size: "), std::string::npos) << text;
  EXPECT_NE(text.find("Population Limit: 75"), std::string::npos) << text;
  EXPECT_NE(text.find("Conquest"), std::string::npos) << "the victory of the settings: " << text;
  EXPECT_FALSE(g->world.autosave_name.empty());
  EXPECT_EQ(g->world.autosave_name.rfind("Auto-save ", 0), 0u);
}

// The map script's rings round each home, measured on the square round the home's tile: its
// clumps of trees stand 7 to 11 tiles out and its mines 6 to 11, so nothing of nature stands
// where the town's first buildings go.
TEST_F(New_Game, TreesAndMinesRoundEachHomeStandInTheirRings) {
  for (int seed : {1, 4, 5, 6, 14}) {
    SCOPED_TRACE(seed);
    ASSERT_TRUE(g->world.new_game(g->settings(2, 120, seed), 1));
    KVO_Map& map = *g->world.map;
    KVO_Player& gaia = *g->world.players[0];
    for (int i = 1; i <= 2; ++i) {
      const KVO_Static_Object* home = g->world.players[size_t(i)]->objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
      ASSERT_NE(home, nullptr);
      const int32_t hx = int32_t(home->x), hy = int32_t(home->y);
      int32_t trees = 0, mines = 0;
      for (const KVO_Object_List* list : {gaia.objects.get(), gaia.sleeping_objects.get()})
        for (const KVO_Static_Object* o : list->listed()) {
          const int32_t tx = int32_t(o->x), ty = int32_t(o->y);
          const int32_t d = std::max(std::abs(tx - hx), std::abs(ty - hy));
          const int32_t terrain = map.get_tile(tx, ty)->terrain;
          // The script's trees stand at tile centres; the terrains' own (the forest floor's,
          // grass's lone trees) anywhere in their tiles.
          const bool centred = o->x - float(tx) == 0.5f && o->y - float(ty) == 0.5f;
          if (o->master->id == 349 && centred && terrain != 10 && terrain != 5 && d <= 12) {
            EXPECT_GE(d, 7) << "player " << i << ": a tree at " << o->x << "," << o->y;
            trees += d >= 7 && d <= 11;
          }
          if ((o->master->id == 102 || o->master->id == 103) && d <= 12) {
            EXPECT_GE(d, 6) << "player " << i << ": a mine at " << o->x << "," << o->y;
            ++mines;
          }
        }
      // Five clumps of five; a clump finds fewer where its few tiles are taken.
      EXPECT_LE(trees, 25) << "player " << i;
      EXPECT_GE(trees, 20) << "player " << i;
      EXPECT_EQ(mines, 14) << "player " << i << ": seven of ore and seven of nova";
    }
  }
}

// A land map's forests are painted with the forest floor, none with the older forest terrain.
TEST_F(New_Game, LandMapForestsAreOfTheForestFloor) {
  ASSERT_TRUE(g->world.new_game(g->settings(2, 120, 1), 1));
  KVO_Map& map = *g->world.map;
  int forest = 0, old_forest = 0;
  for (int32_t y = 0; y < map.height; ++y)
    for (int32_t x = 0; x < map.width; ++x) {
      forest += map.get_tile(x, y)->terrain == 10;
      old_forest += map.get_tile(x, y)->terrain == 5;
    }
  EXPECT_GT(forest, 100);
  EXPECT_EQ(old_forest, 0);
}

// The terrain pictures are art, which the tools and headless games do not open: a map and its
// objects come out the same either way, and its forest floor holds its trees.
TEST_F(New_Game, AGameIsTheSameWhetherOrNotTheTerrainPicturesLoaded) {
  const Terrain_Shape_Loader saved = terrain_shape_loader();
  terrain_shape_loader() = [](const std::string&, int32_t, KVO_Shape*& shape) {
    shape = nullptr;   // "loaded", as the program's terrain art is
    return true;
  };
  testing_support::Temp_Dir other_dir;
  auto art = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, other_dir.path().string());
  terrain_shape_loader() = saved;
  ASSERT_TRUE(art->loaded);
  struct Placed {
    int32_t id, player, master;
    float x, y;
    bool operator==(const Placed&) const = default;
  };
  auto placed = [](KVO_Game_World& w) {
    std::vector<Placed> all;
    for (auto& p : w.players)
      if (p && p->objects)
        for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get()})
          for (KVO_Static_Object* o : l->listed())
            all.push_back({o->id, p->player_number, o->master ? o->master->id : -1, o->x, o->y});
    std::sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.id < b.id; });
    return all;
  };
  ASSERT_TRUE(g->world.new_game(g->settings(2, 120, 1), 1));
  ASSERT_TRUE(art->world.new_game(art->settings(2, 120, 1), 1));
  const std::vector<Placed> headless = placed(g->world), drawn = placed(art->world);
  EXPECT_EQ(headless.size(), drawn.size());
  EXPECT_TRUE(headless == drawn) << "the objects differ";
  KVO_Map& map = *g->world.map;
  int forest = 0, trees = 0;
  for (int32_t y = 0; y < map.height; ++y)
    for (int32_t x = 0; x < map.width; ++x) {
      const KVO_Tile* t = map.get_tile(x, y);
      if (t->terrain != 10) continue;
      ++forest;
      for (int i = 0; i < t->object_count; ++i) trees += t->objects[i] && t->objects[i]->master->id == 349;
    }
  ASSERT_GT(forest, 100);
  // 400 trees to a thousand tiles of forest floor, less what the map clears after.
  EXPECT_GT(trees * 10, forest * 2) << trees << " trees on " << forest << " forest tiles";
}

// Nothing the map places stands inside a cliff piece: the pieces block their cells.
TEST_F(New_Game, NothingStandsInsideACliffPiece) {
  int pieces = 0;
  for (int seed = 1; seed <= 6; ++seed) {
    ASSERT_TRUE(g->world.new_game(g->settings(2, 120, seed), 1));
    std::vector<KVO_Static_Object*> cliffs, others;
    for (auto& p : g->world.players)
      for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get()})
        for (KVO_Static_Object* o : l->listed()) {
          if (!o->master || !o->tile || o->state > KVO_Static_Object::STATE_ALIVE) continue;
          const bool cliff = o->master->id >= VORSK_Map::FIRST_CLIFF && o->master->id <= VORSK_Map::LAST_CLIFF;
          (cliff ? cliffs : others).push_back(o);
        }
    pieces += int(cliffs.size());
    for (KVO_Static_Object* c : cliffs)
      for (KVO_Static_Object* o : others) {
        const KVO_Master_Static_Object& m = *o->master;
        if (m.x_radius <= 0 || m.y_radius <= 0 || m.height <= 0 || m.movement_layer == 1) continue;
        EXPECT_FALSE(std::fabs(o->x - c->x) < c->master->x_radius + m.x_radius &&
                     std::fabs(o->y - c->y) < c->master->y_radius + m.y_radius)
            << "seed " << seed << ": " << m.id << " at " << o->x << "," << o->y << " in the cliff at " << c->x << ","
            << c->y;
      }
  }
  EXPECT_GT(pieces, 0);
}

// A land map's cliff walks leave real cliff pieces: Gaia's prototypes 264-273 showing the
// frame of their rule, each found again by its cell with the sides it was placed for; the
// units' corpses have ids of their own.
TEST_F(New_Game, LandMapsGetCliffPieces) {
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
  struct Piece {
    int32_t id;
    uint8_t frame;
    std::array<int32_t, 4> sides;
  };
  std::vector<Piece> placed;
  int pieces = 0;
  for (int seed = 1; seed <= 4 && pieces == 0; ++seed) {
    ASSERT_TRUE(g->world.new_game(g->settings(2, 120, seed), 1));
    auto* map = dynamic_cast<VORSK_Map*>(g->world.map.get());
    ASSERT_NE(map, nullptr);
    for (int32_t y = 0; y < map->height; ++y)
      for (int32_t x = 0; x < map->width; ++x) {
        KVO_Tile* t = map->get_tile(x, y);
        for (int i = 0; i < t->object_count; ++i) {
          KVO_Static_Object* o = t->objects[i];
          if (!o || !o->master) continue;
          if (o->master->id < VORSK_Map::FIRST_CLIFF || o->master->id > VORSK_Map::LAST_CLIFF) continue;
          ++pieces;
          EXPECT_EQ(o->owner, g->world.players[0].get()) << "pieces are Gaia's";
          ASSERT_NE(o->sprite, nullptr);
          EXPECT_LT(int(o->reserved), o->sprite->frames_per_facet) << "the piece's picture is in its sprite";
          std::array<int32_t, 4> sides;
          EXPECT_EQ(map->find_cliff_object(int32_t(o->x) / 3, int32_t(o->y) / 3, sides), o);
          EXPECT_NE(sides, (std::array<int32_t, 4>{0, 0, 0, 0})) << "frame " << int(o->reserved) << " has a rule";
          placed.push_back({o->id, o->reserved, sides});
        }
      }
  }
  EXPECT_GT(pieces, 0) << "no cliff on four land maps";

  // A saved game keeps each piece's picture, and with it the sides its cell joins.
  ASSERT_TRUE(g->world.save_game("cliffs.gax", 0));
  testing_support::Default_Game other(SKARN_GAME_DIR, dir.path().string());
  ASSERT_TRUE(other.loaded);
  ASSERT_TRUE(other.world.load_game("cliffs.gax", 0));
  auto* map = dynamic_cast<VORSK_Map*>(other.world.map.get());
  ASSERT_NE(map, nullptr);
  for (const Piece& p : placed) {
    KVO_Static_Object* o = other.world.get_object(p.id);
    ASSERT_NE(o, nullptr) << p.id;
    EXPECT_EQ(o->reserved, p.frame) << p.id;
    std::array<int32_t, 4> sides;
    EXPECT_EQ(map->find_cliff_object(int32_t(o->x) / 3, int32_t(o->y) / 3, sides), o);
    EXPECT_EQ(sides, p.sides) << p.id;
  }
}

}  // namespace

namespace {

class Game_Types : public New_Game {
 protected:
  static int count(KVO_Player& p, int16_t id) {
    int n = 0;
    for (KVO_Static_Object* o : p.objects->listed()) n += o->master && o->master->id == id;
    return n;
  }
  static std::vector<KVO_Static_Object*> of(KVO_Player& p, int16_t id) {
    std::vector<KVO_Static_Object*> found;
    for (KVO_Static_Object* o : p.objects->listed())
      if (o->master && o->master->id == id) found.push_back(o);
    return found;
  }
  static float distance(const KVO_Static_Object* a, const KVO_Static_Object* b) {
    return std::hypot(a->x - b->x, a->y - b->y);
  }
  // The default world has no ruin: civilisation 1 gets one made from its house, of the class
  // that changes hands to the player whose units stand by it, counting as a held ruin.
  void add_ruin_to_civilisation_1() {
    KVO_Civilization& civ = *g->world.civilizations[1];
    if (civ.prototypes.size() <= 826u) civ.prototypes.resize(827);
    ASSERT_NE(civ.prototypes[70], nullptr);
    std::unique_ptr<KVO_Master_Static_Object> ruin(civ.prototypes[70]->clone());
    ruin->id = ruin->base_id = ruin->enable_key = 826;
    ruin->unit_class = 21;
    ruin->storage = {};
    ruin->storage[0] = {14, 1.0f, 2};
    civ.prototypes[826] = std::move(ruin);
  }
};

TEST_F(Game_Types, TheRuinGameSetsOneRuinAtTheCentreForEveryoneToSeeAndHold) {
  add_ruin_to_civilisation_1();
  g->game->game_settings.set_game_type(5);
  ASSERT_TRUE(g->world.new_game(g->settings(2, 64, 21), 1));
  KVO_Player& gaia = *g->world.players[0];
  const std::vector<KVO_Static_Object*> ruins = of(gaia, 826);
  ASSERT_EQ(ruins.size(), 1u);
  KVO_Static_Object* ruin = ruins[0];
  const float cx = gaia.start_x != -1 && gaia.start_y != -1 ? float(gaia.start_x) : 32.0f;
  const float cy = gaia.start_x != -1 && gaia.start_y != -1 ? float(gaia.start_y) : 32.0f;
  EXPECT_NEAR(ruin->x, cx, 0.51f);
  EXPECT_NEAR(ruin->y, cy, 0.51f);
  auto* c = dynamic_cast<VORSK_Combat_Object*>(ruin);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->has_private_master) << "the ruin keeps a prototype of its own";
  EXPECT_NE(ruin->master, gaia.get_master(826));
  for (int i = 1; i <= 2; ++i)
    EXPECT_NE(ruin->get_visibility_for(g->world.players[size_t(i)].get()), 0) << "player " << i << " sees it";
  EXPECT_EQ(g->world.ruin_count, 1);
  EXPECT_EQ(g->world.victory_kind, 0);
  EXPECT_EQ(g->world.lumicore_count, 0);
  // Nothing but the ruin stands on its paving: the start's trees and mines were cleared.
  for (KVO_Static_Object* o : gaia.objects->listed())
    if (o != ruin && o->state == KVO_Static_Object::STATE_ALIVE && o->master->type_code == 15) {
      EXPECT_FALSE(std::fabs(o->x - ruin->x) < 4.0f && std::fabs(o->y - ruin->y) < 4.0f)
          << o->master->id << " at " << o->x << "," << o->y;
    }

  // Player 1 takes the ruin: it holds it, its countdown runs and it wins the game by it.
  KVO_Player& p1 = *g->world.players[1];
  ruin->change_owner(&p1);
  EXPECT_FLOAT_EQ(p1.attribute(14), 1.0f);
  EXPECT_FLOAT_EQ(gaia.attribute(14), 0.0f);
  g->world.check_game_over();
  EXPECT_FLOAT_EQ(p1.attribute(54), 1.0f) << "the holding team is marked";
  g->world.step_seconds = 2.0f;   // 5,500 units of ruin time at 4 a check
  for (int i = 0; i < 3000 && g->world.world_state == KVO_Game_World::STATE_RUNNING; ++i) g->world.check_game_over();
  EXPECT_EQ(g->world.game_over_reason, 102) << "won by holding the ruin";
  EXPECT_EQ(p1.game_status, 1) << "player 1 won";
}

TEST_F(Game_Types, TheDefendedMonumentGameGivesTheDefenderAndItsEnemiesTheirStarts) {
  auto start = [&](int type) {
    g->game->game_settings.set_game_type(type);
    EXPECT_TRUE(g->world.new_game(g->settings(2, 96, 23), 1));
  };
  start(0);
  const int homes = count(*g->world.players[1], 109), workers1 = count(*g->world.players[1], 83) +
                                                                  count(*g->world.players[1], 293);
  const int workers2 = count(*g->world.players[2], 83) + count(*g->world.players[2], 293);
  start(7);
  // Colours 0 and 1: player 1 has the lowest and defends.
  ASSERT_LT(g->world.players[1]->get_color_id(), g->world.players[2]->get_color_id());
  auto* defender = dynamic_cast<VORSK_Player*>(g->world.players[1].get());
  auto* enemy = dynamic_cast<VORSK_Player*>(g->world.players[2].get());
  ASSERT_TRUE(defender && enemy);
  EXPECT_EQ(g->world.victory_kind, 0);
  const std::vector<KVO_Static_Object*> centres = of(*defender, 109);
  ASSERT_EQ(int(centres.size()), homes + 1) << "a second home for the defender";
  // Placed 6 to 10 tiles out on the square round the first home's tile (positions within a
  // tile of their tiles).
  const float square = std::max(std::fabs(centres[0]->x - centres.back()->x), std::fabs(centres[0]->y - centres.back()->y));
  EXPECT_GE(square, 5.0f);
  EXPECT_LE(square, 11.0f);
  const std::vector<KVO_Static_Object*> new_workers = of(*defender, 83);
  EXPECT_EQ(int(new_workers.size()) + count(*defender, 293), workers1 + 7) << "seven more workers";
  EXPECT_EQ(count(*enemy, 83) + count(*enemy, 293), workers2 + 7) << "seven more for the enemy too";
  const float base_d[4] = {700, 700, 700, 800}, base_e[4] = {1000, 700, 400, 1100};
  for (int r = 0; r < 4; ++r) {
    EXPECT_FLOAT_EQ(defender->attribute(91 + r), base_d[r]) << r;
    EXPECT_FLOAT_EQ(enemy->attribute(91 + r), base_e[r]) << r;
    // The starting resources build on those amounts.
    EXPECT_GT(defender->attribute(r), base_d[r]) << r;
    EXPECT_GT(enemy->attribute(r), base_e[r]) << r;
  }
  // Both start past the last age.
  for (VORSK_Player* p : {defender, enemy})
    for (int a : {60, 61, 63}) {
      const int research = int(p->attribute(a));
      EXPECT_EQ(p->research_state_of(research), 3) << "age research " << research << " done";
    }
  // The default world has no monument: the defender's home stays where it would stand.
  EXPECT_EQ(centres[0]->state, KVO_Static_Object::STATE_ALIVE);
  EXPECT_EQ(count(*defender, 276), 0);
}

// Every object the defended-monument start adds goes through the object placer round its
// player's home, in the ring of tiles its entry names; the monument takes the home's place.
TEST_F(Game_Types, TheDefendedMonumentPlacesEachEntryInItsRingRoundTheHome) {
  // Prototypes the default world lacks, made from its own: a far building, a building near
  // the enemies' homes, and the monument.
  for (size_t c = 1; c <= 2; ++c) {
    Master_Table& table = g->world.civilizations.at(c)->prototypes;
    for (auto [id, from] : {std::pair<int16_t, int16_t>{117, 70}, {82, 68}, {276, 109}}) {
      ASSERT_NE(table.at(size_t(from)), nullptr) << from;
      std::unique_ptr<KVO_Master_Static_Object> m(table[size_t(from)]->clone());
      m->id = m->base_id = m->enable_key = id;
      table[size_t(id)] = std::move(m);
    }
  }
  auto start = [&](int type) {
    g->game->game_settings.set_game_type(type);
    ASSERT_TRUE(g->world.new_game(g->settings(2, 96, 23), 1));
  };
  // The same seed without the special start: the objects the placer adds are the ones
  // whose ids this game does not have.
  start(0);
  std::set<int32_t> before;
  KVO_Static_Object* home[3] = {};
  for (int n = 1; n <= 2; ++n)
    for (KVO_Static_Object* o : g->world.players[size_t(n)]->objects->listed()) {
      before.insert(o->id);
      if (!home[n] && o->master->id == 109) home[n] = o;
    }
  ASSERT_TRUE(home[1] && home[2]);
  const int32_t home_id[3] = {-1, home[1]->id, home[2]->id};
  const float site_x = home[1]->x, site_y = home[1]->y;
  int32_t anchor_x[3], anchor_y[3];
  for (int n = 1; n <= 2; ++n) anchor_x[n] = int32_t(home[n]->x), anchor_y[n] = int32_t(home[n]->y);
  start(7);

  struct Ring {
    int player;
    int16_t id;
    int count, near, far;
  };
  const Ring rings[] = {
      {1, 117, 1, 20, 28}, {1, 109, 1, 6, 10}, {1, 83, 7, 3, 7},
      {2, 117, 1, 15, 20}, {2, 82, 1, 3, 12},  {2, 83, 7, 3, 7},
  };
  int found[std::size(rings)] = {};
  for (int n = 1; n <= 2; ++n)
    for (KVO_Static_Object* o : g->world.players[size_t(n)]->objects->listed()) {
      if (before.count(o->id) || o->master->id == 276) continue;
      const int16_t id = o->master->id == 293 ? 83 : o->master->id;
      size_t r = 0;
      while (r < std::size(rings) && (rings[r].player != n || rings[r].id != id)) ++r;
      ASSERT_LT(r, std::size(rings)) << "player " << n << " got an object of " << o->master->id;
      ++found[r];
      // Tiles in the square ring round the home's tile.
      const int32_t d = std::max(std::abs(int32_t(std::floor(o->x)) - anchor_x[n]),
                                 std::abs(int32_t(std::floor(o->y)) - anchor_y[n]));
      EXPECT_GE(d, rings[r].near) << "player " << n << ", " << id << " at " << o->x << "," << o->y;
      EXPECT_LE(d, rings[r].far) << "player " << n << ", " << id << " at " << o->x << "," << o->y;
      EXPECT_NE(o->tile, nullptr);
    }
  for (size_t r = 0; r < std::size(rings); ++r)
    EXPECT_EQ(found[r], rings[r].count) << "player " << rings[r].player << ", prototype " << rings[r].id;

  // The monument stands where the defender's home stood, and nobody can build another.
  KVO_Player& defender = *g->world.players[1];
  KVO_Static_Object* site = g->world.get_object(home_id[1]);
  EXPECT_TRUE(!site || site->state > KVO_Static_Object::STATE_ALIVE) << "the home is gone";
  const std::vector<KVO_Static_Object*> monuments = of(defender, 276);
  ASSERT_EQ(monuments.size(), 1u);
  EXPECT_FLOAT_EQ(monuments[0]->x, site_x);
  EXPECT_FLOAT_EQ(monuments[0]->y, site_y);
  EXPECT_EQ(defender.get_master(276)->availability_lock, 1);
  EXPECT_EQ(g->world.players[2]->get_master(276)->availability_lock, 1);
  EXPECT_EQ(count(*g->world.players[2], 276), 0);
  KVO_Static_Object* enemy_home = g->world.get_object(home_id[2]);
  ASSERT_NE(enemy_home, nullptr);
  EXPECT_EQ(enemy_home->state, KVO_Static_Object::STATE_ALIVE);
}

}  // namespace
