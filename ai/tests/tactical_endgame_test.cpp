// How a computer player finds the enemies left at the end of a game, in games of the default
// world: an explore group, or an attack group with nothing to attack, on land already explored
// walks on until it sees a unit hidden far away, and the attacks go at an enemy of whom
// something is known rather than at one that has only a hidden unit left.
#include <cmath>
#include <string>
#include <vector>

#include "ai/tests/computer_player_fixture.h"
#include "ai/kvo_diplomacy_ai.h"
#include "ai/vorsk_information_ai.h"
#include "objects/kvo_object_list.h"
#include "units/movement/kvo_passability_tree.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {

constexpr int16_t SOLDIER = 74, WORKER = 83, BARRACKS = 12;

class Tactical_Endgame : public Computer_Player {
 protected:
  KVO_Static_Object* town(int n) { return ai(n).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1); }
};

// Player 2's map is explored from the start; all player 1 has left is a worker out of its
// sight, on the tile of player 2's land farthest from its town or nearest a corner of the map
// (where a last unit hides at the edge). Player 2's soldier, alone in an explore group, or in
// an attack group with nothing to attack, has nothing unexplored to walk to, yet within ten
// minutes of game time it comes into sight of the worker. So too in a game of four where
// player 3 is out and player 4 has only a worker left beside player 1's.
TEST_F(Tactical_Endgame, AGroupOnExploredLandFindsAFarUnit) {
  struct Case {
    int32_t type;
    int corner;  // -1: the farthest tile from the town; else 0 to 3, the corners
    int players = 2;
  };
  std::vector<Case> cases;
  for (const int32_t type : {AI_Unit_Group::LAND_EXPLORE, AI_Unit_Group::LAND_ATTACK})
    for (int corner = -1; corner < 4; ++corner) cases.push_back({type, corner});
  cases.push_back({AI_Unit_Group::LAND_ATTACK, -1, 4});
  for (const Case& cs : cases) {
    const int32_t type = cs.type;
    SCOPED_TRACE(std::string(type == AI_Unit_Group::LAND_EXPLORE ? "explore group" : "attack group") +
                 (cs.corner < 0 ? ", farthest tile" : ", corner " + std::to_string(cs.corner)) + ", " +
                 std::to_string(cs.players) + " players");
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    start(cs.players, {2});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(134, 1), t.set_strategic_number(104, 100000);
    t.attacks_enabled = 0;
    KVO_Static_Object* home = town(2);
    ASSERT_TRUE(home);
    player(2).visible_map->explore_all();
    KVO_Static_Object* scout = make(2, SOLDIER, home->x + 5, home->y + 5);
    ASSERT_TRUE(scout);
    const int32_t zone = scout->get_current_zone();
    const int32_t mw = g->world.map->width, mh = g->world.map->height;
    const float cx = cs.corner % 2 ? float(mw) : 0.0f, cy = cs.corner / 2 ? float(mh) : 0.0f;
    float fx = -1, fy = -1, far = 0, best = 1e9f;
    for (int32_t y = cs.corner < 0 ? 2 : 0; y < (cs.corner < 0 ? mh - 2 : mh); ++y)
      for (int32_t x = cs.corner < 0 ? 2 : 0; x < (cs.corner < 0 ? mw - 2 : mw); ++x) {
        if (scout->get_zone(float(x), float(y)) != zone || scout->can_be_placed_at(float(x), float(y)) != 1) continue;
        const float d = std::hypot(float(x) - home->x, float(y) - home->y);
        const float edge = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
        if (cs.corner < 0 ? d > far : edge < best) fx = float(x), fy = float(y), far = d, best = edge;
      }
    if (cs.corner >= 0 && far <= 30.0f) continue;  // the corner by its own town
    ASSERT_GT(far, 30.0f) << "no far tile on the scout's land";
    KVO_Static_Object* hidden = make(1, WORKER, fx + 0.5f, fy + 0.5f);
    ASSERT_TRUE(hidden);
    // In the game of four, player 4's last worker stands beside it and player 3 is out.
    KVO_Static_Object* other = cs.players == 4 ? make(4, WORKER, fx + 0.5f, fy + 0.5f) : nullptr;
    for (int n = 1; n <= cs.players; ++n) {
      if (n == 2) continue;
      const auto listed = player(n).objects->listed();
      for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
        if (o != hidden && o != other) o->kill();
    }
    g->steps(20);
    ASSERT_EQ(player(1).game_status, 0) << "the worker keeps its player in the game";
    if (cs.players == 4) {
      ASSERT_TRUE(other);
      ASSERT_EQ(player(4).game_status, 0);
      ASSERT_EQ(player(3).game_status, 2) << "player 3 is out";
    }
    ASSERT_NE(hidden->get_visibility_for(&player(2)), 15) << "in sight from the start";
    t.set_strategic_number(36, 0), t.set_strategic_number(16, 0), t.set_strategic_number(26, 0);
    if (type == AI_Unit_Group::LAND_EXPLORE) {
      t.set_strategic_number(42, 1), t.set_strategic_number(43, 1);
    } else {
      t.set_strategic_number(42, 0), t.set_strategic_number(229, 1), t.set_strategic_number(227, 100);
      t.form_attack_groups_now();
      t.attacks_enabled = 1;
    }
    bool grouped = false, seen = false;
    for (int i = 0; i < 6000 && !seen; ++i) {
      g->steps(1);
      const AI_Unit_Group* gr = t.get_unit_group(scout->id);
      grouped = grouped || (gr && gr->type == type);
      seen = hidden->get_visibility_for(&player(2)) == 15;
    }
    EXPECT_TRUE(grouped) << "the scout never formed its group";
    EXPECT_TRUE(seen) << "the far worker was never seen";
  }
}

// As above, player 2's soldiers sweep their explored land for player 1's last worker, here
// those of an attack group with nothing to attack, who walk in a formation. Each point
// of the sweep they are sent to they walk towards (or stand at a while, when they cannot get
// on): the members of a moving formation stand without an order of their own, and a group
// sent on whenever its leader stands so would run through the points of the sweep without
// walking to any.
TEST_F(Tactical_Endgame, ASweepingGroupWalksToEachPointBeforeItIsSentOn) {
  start(2, {2});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(134, 1), t.set_strategic_number(104, 100000);
  t.attacks_enabled = 0;
  KVO_Static_Object* home = town(2);
  ASSERT_TRUE(home);
  player(2).visible_map->explore_all();
  std::vector<KVO_Static_Object*> soldiers;
  for (int i = 0; i < 4; ++i) soldiers.push_back(make(2, SOLDIER, home->x + 5 + float(i), home->y + 5));
  for (KVO_Static_Object* s : soldiers) ASSERT_TRUE(s);
  KVO_Static_Object* scout = soldiers.front();
  const int32_t zone = scout->get_current_zone();
  float fx = -1, fy = -1, far = 0;
  for (int32_t y = 2; y < g->world.map->height - 2; ++y)
    for (int32_t x = 2; x < g->world.map->width - 2; ++x) {
      if (scout->get_zone(float(x), float(y)) != zone || scout->can_be_placed_at(float(x), float(y)) != 1) continue;
      if (const float d = std::hypot(float(x) - home->x, float(y) - home->y); d > far) fx = float(x), fy = float(y), far = d;
    }
  ASSERT_GT(far, 30.0f) << "no far tile on the soldiers' land";
  KVO_Static_Object* hidden = make(1, WORKER, fx + 0.5f, fy + 0.5f);
  ASSERT_TRUE(hidden);
  const auto listed = player(1).objects->listed();
  for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
    if (o != hidden) o->kill();
  g->steps(20);
  ASSERT_EQ(player(1).game_status, 0) << "the worker keeps its player in the game";
  t.set_strategic_number(36, 0), t.set_strategic_number(16, 0), t.set_strategic_number(26, 0);
  t.set_strategic_number(42, 0), t.set_strategic_number(229, 1), t.set_strategic_number(227, 100);
  t.form_attack_groups_now();
  t.attacks_enabled = 1;
  // Each time the group is sent on: when, and where its leader stood.
  struct Sent {
    uint32_t time;
    float x, y;
  };
  std::vector<Sent> sent;
  int32_t cursor = -1;
  for (int i = 0; i < 3000; ++i) {
    g->steps(1);
    const AI_Unit_Group* gr = t.get_unit_group(soldiers.back()->id);
    if (!gr || gr->type != AI_Unit_Group::LAND_ATTACK || gr->action != AI_Unit_Group::EXPLORE) continue;
    KVO_Static_Object* leader = g->world.get_object(gr->unit_ids[0]);
    if (gr->spare_value != cursor && cursor != -1 && leader) sent.push_back({g->world.time, leader->x, leader->y});
    cursor = gr->spare_value;
  }
  ASSERT_GE(sent.size(), 2u) << "the group never swept";
  int32_t hasty = 0;
  for (size_t i = 1; i < sent.size(); ++i)
    hasty += sent[i].time - sent[i - 1].time < 1000u &&
             std::hypot(sent[i].x - sent[i - 1].x, sent[i].y - sent[i - 1].y) < 1.0f;
  EXPECT_EQ(hasty, 0) << "of " << sent.size() << " points, sent on before walking or standing a second";
}

// Three players, player 3 a computer hostile to player 2 above player 1. Player 1's barracks
// stands in sight of player 3's town; of player 2 nothing is in sight. The attacks go at
// player 1; with nothing known of either, at the most hostile as before.
TEST_F(Tactical_Endgame, TheTargetPlayerIsOneOfWhomSomethingIsKnown) {
  struct Case {
    const char* name;
    bool barracks_in_sight;
    int32_t target;
  };
  for (const Case& c : {Case{"player 1 known", true, 1}, Case{"nothing known", false, 2}}) {
    SCOPED_TRACE(c.name);
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    start(3, {3});
    g->steps(1);
    KVO_Diplomacy_AI& d = ai(3).diplomacy_ai;
    d.set_free_range(1, 1), d.set_free_range(2, 1);
    d.set_value(1, KVO_Diplomacy_AI::HOSTILITY, 60), d.set_value(2, KVO_Diplomacy_AI::HOSTILITY, 90);
    KVO_Static_Object* home = town(3);
    ASSERT_TRUE(home);
    if (c.barracks_in_sight) {
      ASSERT_TRUE(make(1, BARRACKS, home->x + 6, home->y + 1));
    }
    for (int i = 0; i < 50; ++i) g->steps(1);
    const KVO_Id_Array& targets = ai(3).tactical_ai.target_players;
    ASSERT_FALSE(targets.ids.empty());
    EXPECT_EQ(targets.ids.front(), c.target);
  }
}

// A game of six on plain land cut by a lake. Player 2's soldier, alone in a launched attack
// group, is to attack player 1, whose only building it knows stands across the lake; player
// 3's barracks stands near it. Round a short lake the group goes at player 1's; round a long
// one (a detour the leader's path search gives up on in a game of five or more) it goes at
// player 3's rather than waiting at home while player 1 stays the chosen enemy.
TEST_F(Tactical_Endgame, AGroupWhoseChosenEnemyIsOutOfReachAttacksAnother) {
  struct Case {
    int16_t lake_end;
    bool across;  // the target is player 1's barracks, else player 3's
  };
  for (const Case& c : {Case{10, true}, Case{22, false}}) {
    SCOPED_TRACE("lake to " + std::to_string(c.lake_end));
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    start(6, {2});
    g->steps(2);
    empty_lake_map(6, c.lake_end);
    KVO_Static_Object* across = make(1, BARRACKS, 50.5f, 8.5f);
    KVO_Static_Object* near = make(3, BARRACKS, 10.5f, 40.5f);
    KVO_Static_Object* soldier = make(2, SOLDIER, 10.5f, 8.5f);
    ASSERT_TRUE(across && near && soldier);
    VORSK_Information_AI& in = ai(2).information_ai;
    in.add_object(across, 0), in.add_object(near, 0);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.attacks_enabled = 1;
    t.target_players.clear();
    t.target_players.add(1);
    AI_Unit_Group* group = t.create_group(1);
    ASSERT_TRUE(group);
    group->type = AI_Unit_Group::LAND_ATTACK, group->launch_size = 1;
    group->add_unit(soldier->id, g->world.time);
    t.launch_group(*group);
    for (int i = 0; i < 20 && group->tasked != 1; ++i) t.advance_group_actions(g->world.ai_time_ms(), 1000000u);
    EXPECT_EQ(group->action, AI_Unit_Group::ATTACK);
    EXPECT_EQ(group->target_id, c.across ? across->id : near->id);
  }
}

}  // namespace
