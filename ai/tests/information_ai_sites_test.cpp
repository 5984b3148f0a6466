// What a computer player answers its tactical AI, on real default-world games: exploration
// targets, resource sites and their limits, the town threat list, attack targets over many
// candidates, wall lines (with test wall prototypes) and danger points in the saved record.
#include "ai/tests/computer_player_fixture.h"
#include "ai/vorsk_information_ai.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {

using Info = VORSK_Information_AI;
constexpr int16_t BUSH = 59, BARRACKS = 12, SOLDIER = 74;

class Information_Sites : public Computer_Player {
 protected:
  Info& info() { return ai(2).information_ai; }
  KVO_Static_Object* town(int n) {
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == 109) return o;
    return nullptr;
  }
  KVO_Static_Object* worker(int n) { return g->world.get_object(ai(n).tactical_ai.civilians.ids.at(0)); }
};

// A worker in a zone it has seen whole finds nothing to explore; the zone's cells out of
// sight are then to be looked at again, those in view stay seen.
TEST_F(Information_Sites, AFullyExploredZoneGivesNoTarget) {
  start(2, {2});
  g->steps(2);
  Info& in = info();
  const KVO_Map& map = *g->world.map;
  for (int32_t y = 0; y < map.height; ++y)
    for (int32_t x = 0; x < map.width; ++x) in.exploration.set_value(x, y, 0);
  KVO_Static_Object* w = worker(2);
  ASSERT_TRUE(w);
  int32_t tx = -1, ty = -1;
  EXPECT_EQ(in.find_explore_target(w->id, int32_t(w->x), int32_t(w->y), tx, ty), 0);
  const int32_t zone = w->get_current_zone();
  int32_t again = 0, kept = 0;
  for (int32_t y = 0; y < map.height; ++y)
    for (int32_t x = 0; x < map.width; ++x) {
      if (w->get_zone(float(x) + 0.5f, float(y) + 0.5f) != zone) continue;
      const bool in_view = player(2).visible_map->get_visibility(x, y) == 15;
      EXPECT_EQ(in.exploration.get_value(x, y), in_view ? 0 : 2) << x << "," << y;
      (in_view ? kept : again) += 1;
    }
  EXPECT_GT(again, 0);
  EXPECT_GT(kept, 0);
  // With never-seen land left, the spiral finds a tile of it and takes it as seen.
  in.exploration.set_value(int32_t(w->x) + 12, int32_t(w->y), 255);
  ASSERT_EQ(in.find_explore_target(w->id, int32_t(w->x), int32_t(w->y), tx, ty), 1);
  EXPECT_EQ(in.exploration.get_value(tx, ty), 0);
}

// A bush near the town becomes a food site with its drop distance; an attack near it keeps
// gatherers away for a minute; the food drop limit (sn 234) at -1 limits nothing.
TEST_F(Information_Sites, FoodSitesWaitAfterAnAttackAndFollowTheirLimit) {
  start(2, {2});
  g->steps(2);
  Info& in = info();
  KVO_Static_Object* home = town(2);
  ASSERT_TRUE(home);
  KVO_Static_Object* bush = make(0, BUSH, home->x + 14, home->y);
  ASSERT_TRUE(bush);
  player(2).notify_tile_seen(int32_t(bush->x), int32_t(bush->y));
  const Info::Site_Record* site = nullptr;
  std::vector<int32_t> others;
  for (const Info::Site_Record& s : in.sites[0]) {
    if (s.id == bush->id) site = &s;
    else if (s.id != -1) others.push_back(s.id);
  }
  ASSERT_TRUE(site) << "seen food becomes a site";
  EXPECT_EQ(site->drop_site, home->id);
  EXPECT_NEAR(site->drop_distance, 14, 1);
  KVO_Static_Object* w = worker(2);
  auto pick = [&] {
    // The bush alone, whatever food the workers have come across since.
    others.clear();
    for (const Info::Site_Record& s : in.sites[0])
      if (s.id != -1 && s.id != bush->id) others.push_back(s.id);
    int32_t x = 0, y = 0, drop = 0;
    return in.find_resource_site(0, w->id, x, y, drop, others.data(), int32_t(others.size()));
  };
  ai(2).tactical_ai.set_strategic_number(234, -1);
  EXPECT_EQ(pick(), bush->id);
  ai(2).tactical_ai.set_strategic_number(234, 5);
  EXPECT_EQ(pick(), -1) << "beyond the drop limit";
  ai(2).tactical_ai.set_strategic_number(234, -1);
  // One of player 2's units hit beside the bush by player 1's soldier, through the notice.
  KVO_Static_Object* victim = make(2, SOLDIER, bush->x + 1, bush->y);
  KVO_Static_Object* attacker = make(1, SOLDIER, bush->x + 2, bush->y);
  ASSERT_TRUE(victim && attacker);
  const uint32_t hit = g->world.time;
  player(2).pass_notice_to_ai(victim->id, 0, 521, attacker->id, 0, 0);
  ASSERT_FALSE(in.danger_points.empty());
  EXPECT_EQ(in.danger_points.back().attacker, attacker->id);
  run_until(hit + 30000);
  EXPECT_EQ(pick(), -1) << "attacked 30 s ago";
  run_until(hit + 60500);
  EXPECT_EQ(pick(), bush->id) << "after a minute it is used again";
}

// An enemy building in the town is a target until it is destroyed.
TEST_F(Information_Sites, ADestroyedTownBuildingDropsOut) {
  start(2, {2});
  g->steps(2);
  Info& in = info();
  KVO_Static_Object* home = town(2);
  ASSERT_TRUE(home);
  ai(2).tactical_ai.set_strategic_number(74, 20);
  KVO_Static_Object* camp = make(1, BARRACKS, home->x + 8, home->y + 6);
  ASSERT_TRUE(camp);
  player(2).notify_tile_seen(int32_t(camp->x), int32_t(camp->y));
  EXPECT_TRUE(in.town_buildings.has(camp->id));
  KVO_Static_Object* defender = make(2, SOLDIER, home->x + 4, home->y);
  ASSERT_TRUE(defender);
  EXPECT_EQ(in.choose_town_target(defender->id), camp->id);
  EXPECT_EQ(in.is_under_town_threat(defender->id), 0) << "a barracks does not shoot";
  camp->hit_points = 0;
  EXPECT_EQ(in.choose_town_target(defender->id), -1);
  EXPECT_FALSE(in.town_buildings.has(camp->id));
}

// Three hundred enemy objects in sight: every one is a candidate, all are ranked, and the
// result is the first reachable in rank order; a search sliced to no time resumes.
TEST_F(Information_Sites, ThreeHundredCandidatesRankCompletely) {
  start(2, {2}, {}, 0);
  g->steps(2);
  Info& in = info();
  player(2).visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
  int made = 0;
  for (int i = 0; made < 300 && i < 2000; ++i) {
    KVO_Static_Object* o = make(1, SOLDIER, float(4 + i % 56) + 0.5f, float(4 + (i / 56) % 56) + 0.5f);
    if (!o) continue;
    in.add_object(o, 0);
    ++made;
  }
  ASSERT_EQ(made, 300);
  AI_Unit_Group* group = ai(2).tactical_ai.create_group(1);
  ASSERT_TRUE(group);
  group->type = AI_Unit_Group::LAND_ATTACK;
  group->add_unit(make(2, SOLDIER, town(2)->x + 4, town(2)->y)->id, g->world.time);
  Info::Attack_Search search;
  int32_t found = -1;
  const Info::Seen_Record* r = in.find_attack_target(1, *group, g->world.ai_time_ms(), found, 0, 0, search);
  ASSERT_TRUE(r) << search.candidates.size() << " candidates, " << search.order.size() << " ranked, seen " << in.tracked_units.count();
  EXPECT_EQ(r->owner, 1);
  EXPECT_EQ(r->extra_value, 1) << "the chosen record is counted";
  EXPECT_FALSE(search.active);
  // Every candidate ranked once, by rank group and then by descending score.
  EXPECT_GE(search.candidates.size(), 300u);
  EXPECT_EQ(search.order.size(), search.candidates.size());
  std::vector<size_t> sorted = search.order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (size_t i = 1; i < search.order.size(); ++i) {
    const auto &a = search.candidates[search.order[i - 1]], &b = search.candidates[search.order[i]];
    if (a.same_zone == b.same_zone && a.building68 == b.building68 && a.attackable == b.attackable &&
        (a.score >= 100) == (b.score >= 100)) {
      EXPECT_GE(a.score, b.score) << i;
    }
  }
  // The first in rank order that the leader can reach.
  KVO_Static_Object* leader = g->world.get_object(group->get_unit(0));
  const Info::Seen_Record* first = nullptr;
  for (size_t i : search.order) {
    const Info::Seen_Record& s = in.seen[size_t(search.candidates[i].record)];
    KVO_Static_Object* o = g->world.get_object(s.id);
    if (o && leader->canPath(KVO_Object_Vector{o->x, o->z, o->y}, leader->get_max_range(), o->id, nullptr, -1, -1, 1)) {
      first = &s;
      break;
    }
  }
  EXPECT_EQ(first, r);
}

// An enemy barracks forty tiles off with a lake between, open land round its end. Round a
// short lake the way is found; round a long one, which takes the search more than fifteen
// cells a tile of the straight line, a game of six passes the barracks over, while a game of
// two, with few towns to choose from, still takes it, and so does a game of six in which its
// owner is the last enemy left.
TEST_F(Information_Sites, ATargetFarRoundALakeIsPassedOverInABigGame) {
  struct Scene {
    int players;
    int16_t lake_end;
    bool chosen;
    bool last_enemy = false;  // every other enemy is out of the game
  };
  for (const Scene& c : {Scene{6, 10, true}, Scene{6, 22, false}, Scene{2, 22, true}, Scene{6, 22, true, true}}) {
    SCOPED_TRACE(c.last_enemy ? "its owner the last enemy" : "other enemies in the game");
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    KVO_New_Game_Settings st = g->settings(c.players);
    st.computer[2] = 1;
    g->game->set_game_type(0);
    ASSERT_TRUE(g->world.new_game(st, 1));
    g->steps(2);
    Info& in = info();
    // Nothing on the map but the two the test makes, on plain land cut by the lake.
    empty_lake_map(c.players, c.lake_end);
    KVO_Static_Object* camp = make(1, BARRACKS, 50.5f, 8.5f);
    KVO_Static_Object* soldier = make(2, SOLDIER, 10.5f, 8.5f);
    ASSERT_TRUE(camp && soldier) << c.players << " players, lake to " << c.lake_end;
    // Both ways are open to the soldier's own moves.
    ASSERT_TRUE(soldier->canPath(KVO_Object_Vector{camp->x, camp->z, camp->y}, soldier->get_max_range(), camp->id,
                                 nullptr, -1, -1, 1)) << c.players << " players, lake to " << c.lake_end;
    in.add_object(camp, 0);
    if (c.last_enemy)
      for (int n = 3; n <= c.players; ++n) player(n).game_status = STATUS_LOST;
    AI_Unit_Group* group = ai(2).tactical_ai.create_group(1);
    ASSERT_TRUE(group);
    group->type = AI_Unit_Group::LAND_ATTACK;
    group->add_unit(soldier->id, g->world.time);
    Info::Attack_Search search;
    int32_t found = -1;
    const Info::Seen_Record* r = in.find_attack_target(1, *group, g->world.ai_time_ms(), found, 0, 0, search);
    EXPECT_FALSE(search.active) << c.players << " players, lake to " << c.lake_end;
    EXPECT_EQ(r ? r->id : -1, c.chosen ? camp->id : -1) << c.players << " players, lake to " << c.lake_end;
  }
}

// Wall lines: the default world has no wall prototype and plans none; with one (a test
// prototype under the wall's id) a line needs a marked run of 4 cells; gates need a wall
// ordered on the segment, and a 3-cell segment takes one only among few gate-able ones.
TEST_F(Information_Sites, WallLinesAndGates) {
  start(2, {2});
  g->steps(1);
  Info& in = info();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(in.wall_lines[size_t(i)].segments.empty()) << "no wall prototype, no line";
    EXPECT_EQ(in.get_gate_count(i), 0);
    EXPECT_EQ(in.get_wall_completed_percent(i), 100);
    EXPECT_EQ(in.get_wall_invisible_percent(i), 0);
  }
  auto& masters = player(2).masters;
  masters[72].reset(masters[70]->clone());
  masters[72]->id = 72;
  Info::plan_wall_lines(g->world);
  if (!in.wall_lines[0].segments.empty()) {
    const Info::Wall_Line& l = in.wall_lines[0];
    int32_t length = 0;
    for (const auto& s : l.segments) {
      length += s.length;
      EXPECT_LE(s.x1, s.x2);
    }
    EXPECT_EQ(l.words[Info::Wall_Line::LENGTH], length);
    EXPECT_EQ(l.words[Info::Wall_Line::UNSEEN], length);
    EXPECT_EQ(l.words[Info::Wall_Line::PERCENT], 0);
  }
  using Run = Info::Wall_Run;
  EXPECT_FALSE(in.take_wall_line(1, {Run{false, 3, 1, 1, 3, 1}, Run{true, 9, 1, 2, 9, 2}})) << "no marked run of 4";
  const std::vector<Run> runs = {Run{false, 3, 10, 5, 12, 5}, Run{false, 5, 20, 1, 20, 5}, Run{false, 5, 30, 5, 26, 9},
                                 Run{false, 6, 40, 9, 45, 4}};
  ASSERT_TRUE(in.take_wall_line(1, runs));
  in.enable_wall_line(1);
  Info::Wall_Line& l = in.wall_lines[1];
  EXPECT_EQ(l.gateable, 3);
  int32_t seg = -1;
  float x = 0, y = 0;
  EXPECT_EQ(in.find_gate_position(1, seg, x, y, true), -1) << "no wall ordered yet";
  l.segments[0].wall_master = 72;
  EXPECT_EQ(in.find_gate_position(1, seg, x, y, true), 487) << "a row: among three gate-able segments";
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(x, 11.0f);
  EXPECT_EQ(y, 5.5f);
  EXPECT_EQ(in.get_gate_count(1), 1);
  l.segments[1].wall_master = l.segments[2].wall_master = l.segments[3].wall_master = 72;
  EXPECT_EQ(in.find_gate_position(1, seg, x, y, false), 490);
  EXPECT_EQ(seg, 1);
  l.segments[2].x1 = 26, l.segments[2].y1 = 9, l.segments[2].x2 = 30, l.segments[2].y2 = 5;
  l.segments[1].gates = 1;
  EXPECT_EQ(in.find_gate_position(1, seg, x, y, false), 673) << "rising diagonal, odd length";
  EXPECT_EQ(x, 29.0f);
  // Four gate-able segments: the 3-cell one is passed over.
  ASSERT_TRUE(in.take_wall_line(1, {Run{false, 3, 10, 5, 12, 5}, Run{false, 4, 1, 1, 1, 4}, Run{false, 4, 2, 1, 2, 4},
                                    Run{false, 4, 3, 1, 3, 4}, Run{false, 4, 4, 1, 4, 4}}));
  for (auto& s : l.segments) s.wall_master = 72;
  EXPECT_EQ(in.find_gate_position(1, seg, x, y, false), 490);
  EXPECT_EQ(seg, 1);
  // A refresh step: a segment now seen and missing two tiles loses its gate.
  l.segments[0].gates = 1;
  in.wall_cursor = 1;
  l.words[Info::Wall_Line::CURSOR] = 0;
  l.words[Info::Wall_Line::GATES] = 1;
  in.update_wall_lines([](const Info::Wall_Segment&, int32_t& unseen, int32_t& missing) { unseen = 0, missing = 2; });
  EXPECT_EQ(l.segments[0].gates, 0);
  EXPECT_EQ(l.words[Info::Wall_Line::GATES], 0);
  EXPECT_EQ(l.words[Info::Wall_Line::UNSEEN], 16);
  EXPECT_EQ(l.words[Info::Wall_Line::MISSING], 2);
  EXPECT_EQ(in.get_wall_completed_percent(1), 100 - 18 * 100 / 19);
  EXPECT_EQ(l.words[Info::Wall_Line::CURSOR], 1);

  // Saved with the danger points and loaded: the same bytes, the line's sums once.
  in.add_danger_point(worker(2)->id, -1);
  KVO_Memory_Writer first;
  in.save(first);
  Info copy(2);
  copy.main_ai = &ai(2);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  ASSERT_TRUE(copy.load(r));
  EXPECT_EQ(copy.wall_lines[1].words[Info::Wall_Line::LENGTH], 19) << "sums not doubled";
  EXPECT_EQ(copy.wall_lines[1].gateable, 4);
  ASSERT_EQ(copy.danger_points.size(), 1u);
  EXPECT_EQ(copy.danger_points[0].range, 5.0f);
  KVO_Memory_Writer second;
  copy.save(second);
  EXPECT_EQ(first.bytes, second.bytes);
  // Damage refuses the record: a segment of no length, more unseen tiles than it has, a
  // segment count beyond any ring, more danger points than are kept.
  const size_t end = first.bytes.size();
  const size_t danger_count = end - 4 - 44;
  ASSERT_EQ(i32_at(first.bytes, danger_count), 1);
  // Line 2's first segment: after line 1 (9 words and its segments) and line 2's 9 words.
  size_t walls = 0;
  for (size_t at = 0; at + 8 <= end && !walls; ++at)
    if (i32_at(first.bytes, at) == 1 && i32_at(first.bytes, at + 4) == 5 && i32_at(first.bytes, at + 16) == 19) walls = at;
  ASSERT_NE(walls, 0u) << "line 2's words";
  const size_t segment = walls + 36;
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  const Damage damages[] = {{"a segment of length 0", segment + 12, 0},
                            {"more unseen tiles than the segment has", segment + 16, 99},
                            {"a segment count beyond any ring", walls + 4, 5000},
                            {"more danger points than are kept", danger_count, 1001}};
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = first.bytes;
    for (int k = 0; k < 4; ++k) bad[d.at + size_t(k)] = uint8_t(uint32_t(d.value) >> (8 * k));
    KVO_Memory_Reader rb(bad.data(), bad.size());
    Info broken(2);
    EXPECT_FALSE(broken.load(rb) && rb.ok()) << d.what;
  }
}

// The rule scripts' questions: the building that trains a unit or researches, lines of
// equivalent types (a test line, the default world has none), and an ally's message 0
// that has the whole map looked at.
TEST_F(Information_Sites, TrainersLinesAndTheWholeMapScan) {
  start(2, {2});
  // The player's script would keep the command centre busy training, and a busy one trains nothing more.
  g->world.rule_system->clear_rule_set(ai(2).strategy_ai.rule_set);
  g->steps(2);
  Info& in = info();
  KVO_Static_Object* home = town(2);
  ASSERT_TRUE(home);
  EXPECT_EQ(in.get_trainer_id(83), home->id) << "workers come from the command centre";
  EXPECT_EQ(in.get_trainer_id(74), -1) << "no barracks yet";
  EXPECT_EQ(in.get_trainer_id(9999), -1);
  EXPECT_EQ(in.get_researcher_id(-1), -1);
  EXPECT_EQ(in.get_type_line(74), -1);
  g->world.master_groups.push_back({7, "soldiers", {74, 75, 100}});
  EXPECT_EQ(in.get_type_line(75), -7);
  EXPECT_EQ(in.first_of_line(-7), 74);
  EXPECT_EQ(in.next_in_line(75), 100);
  EXPECT_EQ(in.next_in_line(100), -1);
  EXPECT_EQ(in.first_of_line(-1), -1);
  EXPECT_EQ(in.first_of_line(-8), -1);
  EXPECT_EQ(in.set_flag_a(3, 1), 3);
  EXPECT_EQ(in.flags_a[3], 1);
  EXPECT_EQ(in.set_flag_b(9, 1), 9);
  // Message 0 from an ally: every tile taken as seen and what stands there tracked.
  const int32_t tracked = in.tracked.count();
  player(2).notify_ai(1, 0, 0, 0, 0);
  for (int32_t y = 0; y < g->world.map->height; ++y)
    for (int32_t x = 0; x < g->world.map->width; ++x) ASSERT_EQ(in.exploration.get_value(x, y), 0) << x << "," << y;
  EXPECT_GT(in.tracked.count(), tracked);
  EXPECT_GT(in.sites_used[0], 0) << "bushes all over the map";
}

}  // namespace
