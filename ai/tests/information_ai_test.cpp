// What a computer player knows, in a real game on the default world: the byte grids' cap
// rules, objects taken in through the tiles the player sees, ally sharing, the seen-object
// table and its counts, the take-over of a human player's place, the attack memory, the
// learning files and the information AI's part of the saved record.
#include <cstdlib>

#include "ai/kvo_influence_map.h"
#include "ai/tests/computer_player_fixture.h"
#include "ai/vorsk_information_ai.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"

namespace {

using Info = VORSK_Information_AI;
// Prototypes of the default world: a food bush (class 27), the town centre (18, kind 23)
// and a barracks (18, kind 1).
constexpr int16_t GAIA_PROTOTYPE = 59, TOWN = 109, BARRACKS = 12;

// ---- the byte grid ---------------------------------------------------------------------------

TEST(Influence_Map, CapsBlockedCellsRectanglesAndOrigin) {
  struct Case {
    const char* what;
    uint8_t cap, start;
    bool add;
    uint8_t amount, want;
  };
  const Case cases[] = {{"the sum stops below the cap", 255, 250, true, 10, 254},
                        {"a blocked cell stays", 255, 255, true, 10, 255},
                        {"a difference stops at 0", 255, 3, false, 10, 0},
                        {"a blocked cell is not lowered", 200, 220, false, 10, 220},
                        {"cap 0 blocks every addition", 0, 7, true, 1, 7},
                        {"cap 0 blocks every subtraction", 0, 7, false, 1, 7}};
  for (const Case& c : cases) {
    KVO_Influence_Map m(4, 4, c.start);
    m.set_cap(c.cap);
    EXPECT_EQ(c.add ? m.add_rect(-5, -5, 10, 10, c.amount) : m.subtract_rect(-5, -5, 10, 10, c.amount), 1) << c.what;
    for (uint8_t v : m.cells) EXPECT_EQ(v, c.want) << c.what;
  }
  KVO_Influence_Map m(10, 10, 0);
  m.set_cap(255);
  m.set_cap(0);
  EXPECT_EQ(m.get_cap(), 255) << "0 leaves the cap";
  EXPECT_EQ(m.set_rect(8, 8, 10, 9, 5), 0);
  EXPECT_EQ(m.get_max_value(), 0) << "a corner outside writes nothing";
  EXPECT_EQ(m.add_rect(8, 8, 10, 9, 5), 1);
  int changed = 0;
  for (uint8_t v : m.cells) changed += v == 5;
  EXPECT_EQ(changed, 4) << "the part inside is added to";
  EXPECT_EQ(m.set_value(10, 0, 1), 0);
  m.set_origin(100, 40);
  m.set_value(100, 40, 77);
  EXPECT_EQ(m.cells[0], 77);
  EXPECT_EQ(m.get_value(100, 40), 77);
  EXPECT_EQ(m.get_value(99, 40), 0) << "outside reads 0";
  // A stored grid larger than this one is refused and writes nothing.
  KVO_Influence_Map big(11, 10, 9);
  KVO_Memory_Writer w;
  big.save(w);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  EXPECT_FALSE(m.load(r));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(m.get_value(100, 40), 77);
}

// ---- objects ---------------------------------------------------------------------------------

class Information_AI : public Computer_Player {
 protected:
  Info& info(int n) { return ai(n).information_ai; }
  // An object of the prototype put on an empty tile the computer player n then sees; with a
  // class given, the prototype is first made one of that class (the default world has no
  // prototype of several classes).
  KVO_Static_Object* seen_object(int n, int owner, int16_t master, float x, float y, int32_t c = -1) {
    KVO_Master_Static_Object* m = player(owner).masters[size_t(master)].get();
    if (!m) return nullptr;
    if (c >= 0) m->unit_class = int16_t(c);
    KVO_Static_Object* o = make(owner, master, x, y);
    if (o) player(n).notify_tile_seen(int32_t(x), int32_t(y));
    return o;
  }
};

// What a tile seen by the player brings in, by the object's class and the strategic numbers.
TEST_F(Information_AI, SeenTilesTrackObjectsByClass) {
  start(2, {2});
  g->steps(2);
  Info& in = info(2);
  in.set_goal(-1, 5);
  EXPECT_EQ(in.get_goal(75), -1);
  EXPECT_EQ(in.get_goal(0), -1);
  struct Case {
    int32_t unit_class;
    int32_t sn52;
    bool tracked, special, defend, seen;
  };
  const Case cases[] = {{2, 0, false, false, false, false},  {19, 0, false, false, false, false},
                        {26, 0, true, true, false, false},   {27, 0, true, false, false, false},
                        {27, 1, true, false, true, true},    {28, 0, true, true, true, true}};
  float x = 10;
  for (const Case& c : cases) {
    ai(2).tactical_ai.set_strategic_number(52, c.sn52);
    KVO_Static_Object* o = seen_object(2, 0, GAIA_PROTOTYPE, x, 60, c.unit_class);
    x += 3;
    ASSERT_TRUE(o) << c.unit_class;
    EXPECT_EQ(in.tracked.has(o->id), c.tracked) << c.unit_class;
    EXPECT_EQ(in.specials.has(o->id), c.special) << c.unit_class;
    EXPECT_EQ(in.defend_targets.has(o->id), c.defend) << c.unit_class << " sn52 " << c.sn52;
    EXPECT_EQ(in.find_seen_record(o->id) != nullptr, c.seen) << c.unit_class;
    EXPECT_FALSE(in.tracked_units.has(o->id));
  }
  EXPECT_EQ(Info::get_kind_index(109, 3), 23);
  EXPECT_EQ(Info::get_kind_index(500, 58), 101);
  EXPECT_EQ(Info::get_kind_index(487, 1), 10);
  EXPECT_EQ(Info::get_kind_index(584, 1), 17);
  EXPECT_EQ(Info::get_kind_index(500, 1), -1);
}

// A unit of another player seen is counted under its kind; a change of its master moves
// one count; the 501st record doubles the table and keeps the others.
TEST_F(Information_AI, SeenRecordsCountKindsAndGrow) {
  start(2, {2});
  g->steps(2);
  Info& in = info(2);
  KVO_Static_Object* o = seen_object(2, 1, BARRACKS, 30, 30);
  ASSERT_TRUE(o);
  const int32_t k = Info::get_kind_index(o->master->id, o->master->unit_class);
  ASSERT_GE(k, 0) << "a building prototype with a kind";
  const int32_t before = in.kind_counts[0][size_t(k)], towns = in.kind_counts[0][23];
  EXPECT_GE(before, 1);
  EXPECT_GE(in.get_all_building_count(1), 1);
  in.store_seen_record(o->id, TOWN, 18, 30, 30, 0, 1, 100, 0, 0, 0, 0, 0, o);
  EXPECT_EQ(in.kind_counts[0][size_t(k)], before - 1);
  EXPECT_EQ(in.kind_counts[0][23], towns + 1);
  EXPECT_EQ(in.get_kind_count(1, 109), towns + 1);
  EXPECT_EQ(in.get_kind_count(9, 109), -1);

  const size_t used = size_t(std::count_if(in.seen.begin(), in.seen.end(), [](auto& s) { return s.id != -1; }));
  ASSERT_EQ(in.seen.size(), 500u);
  for (int32_t id = 900000; in.seen.size() == 500; ++id) in.store_seen_record(id, 4, 6, 1, 1, 0, 1, 5, 0, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(in.seen.size(), 1000u);
  EXPECT_EQ(size_t(std::count_if(in.seen.begin(), in.seen.end(), [](auto& s) { return s.id != -1; })), 501u);
  EXPECT_TRUE(in.find_seen_record(o->id));
  EXPECT_TRUE(in.find_seen_record(900000 + int32_t(500 - used)));
  EXPECT_EQ(in.seen[999].time_seen, -1) << "the new half is free";
}

// With four or more slots and sn 194, an enemy object seen by a computer player reaches the
// computer players allied with it both ways, and goes no further.
TEST_F(Information_AI, AlliesShareEnemySightingsOnce) {
  start(4, {2, 3, 4});
  g->steps(2);
  auto ally = [&](int a, int b) {
    g->world.get_player(a)->set_diplomacy(b, STANCE_ALLY);
    g->world.get_player(b)->set_diplomacy(a, STANCE_ALLY);
  };
  ally(2, 3), ally(3, 4);
  for (int n : {2, 3, 4}) ai(n).tactical_ai.set_strategic_number(194, 1);
  KVO_Static_Object* o = seen_object(2, 1, BARRACKS, 40, 12);
  ASSERT_TRUE(o);
  EXPECT_TRUE(info(2).find_seen_record(o->id));
  EXPECT_TRUE(info(3).find_seen_record(o->id)) << "the ally of both ways";
  EXPECT_FALSE(info(4).find_seen_record(o->id)) << "never passed on";
  ai(2).tactical_ai.set_strategic_number(194, 0);
  KVO_Static_Object* p = seen_object(2, 1, BARRACKS, 44, 12);
  ASSERT_TRUE(p);
  EXPECT_FALSE(info(3).find_seen_record(p->id)) << "sn 194 off";
}

// A human player's place taken over by the AI: the AI knows the tiles the visible map shows
// and what stands on them, trees and fish only within reach of its town centre.
TEST_F(Information_AI, ATakeOverRecordsWhatTheVisibleMapShows) {
  start(2, {});
  g->steps(10);
  VORSK_Player& p = player(1);
  ASSERT_FALSE(p.ai);
  VORSK_Main_Decision_AI* m = p.get_ai();
  ASSERT_TRUE(m);
  Info& in = m->information_ai;
  KVO_Map& map = *g->world.map;
  int64_t explored = 0;
  for (int32_t y = 0; y < map.height; ++y)
    for (int32_t x = 0; x < map.width; ++x) {
      const bool known = p.visible_map->get_visibility(x, y) != 0;
      explored += known;
      ASSERT_EQ(in.exploration.get_value(x, y), known ? 0 : 255) << x << "," << y;
    }
  int64_t sectors = 0;
  for (const auto& s : in.sectors) sectors += s.explored;
  EXPECT_EQ(sectors, explored);
  EXPECT_GT(explored, 0);
  const KVO_Static_Object* home = nullptr;
  for (const KVO_Static_Object* o : p.objects->listed())
    if (o->master && o->master->id == 109) home = o;
  ASSERT_TRUE(home);
  for (int32_t id : in.tracked.ids) {
    KVO_Static_Object* o = g->world.get_object(id);
    ASSERT_TRUE(o && o->master);
    if (o->owner == &p) continue;   // own objects come from the player's list
    EXPECT_NE(p.visible_map->get_visibility(int32_t(o->x), int32_t(o->y)), 0) << "seen only where known";
    if (o->master->unit_class == 31) {
      EXPECT_LE(std::abs(int32_t(o->x) - int32_t(home->x)), 30);
      EXPECT_LE(std::abs(int32_t(o->y) - int32_t(home->y)), 30);
    }
  }
  EXPECT_TRUE(in.own_ids.has(home->id));
  EXPECT_GE(in.own_counts[109], 1);
}

// ---- attack memory ---------------------------------------------------------------------------

TEST_F(Information_AI, AttackMemoryKeepsTwentyFiveAndCountsSectors) {
  start(2, {2});
  g->steps(2);
  Info& in = info(2);
  const int32_t w = in.get_map_width(), h = in.get_map_height();
  ASSERT_GT(w, 0);
  // One of the player's units hit by player 1's (the attack notice): suffered in the unit's sector.
  KVO_Static_Object* victim = g->world.get_object(ai(2).tactical_ai.civilians.ids[0]);
  KVO_Static_Object* attacker = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->get_unit_ai()) attacker = o;
  ASSERT_TRUE(victim && attacker);
  player(2).pass_notice_to_ai(victim->id, 0, 513, attacker->id, 0, 0);
  const size_t vs = size_t(int32_t(victim->x) * 4 / w * 4 + int32_t(victim->y) * 4 / h);
  EXPECT_EQ(in.sectors[vs].suffered, 1);
  EXPECT_EQ(in.attacks[0].attacker, 1);
  EXPECT_EQ(in.attacks[0].victim, 2);
  // Made by this player, and between two others (stored, no count).
  in.record_attack(0, 0, 0, 2, 2, 2, 1, 0, 0, 5000, -1);
  EXPECT_EQ(in.sectors[0].made, 1);
  const auto before = in.sectors;
  in.record_attack(0, 0, 0, 2, 2, 3, 1, 0, 0, 6000, -1);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(in.sectors[i].made + in.sectors[i].suffered, before[i].made + before[i].suffered);
  EXPECT_EQ(in.attacks[2].attacker, 3);
  for (int32_t i = 3; i < 25; ++i) EXPECT_EQ(in.record_attack(0, 1, 1, 1, 1, 1, 2, 0, 0, i == 9 ? 99999 : i, -1), i);
  EXPECT_EQ(in.record_attack(0, 1, 1, 1, 1, 1, 2, 0, 0, 7, -1), 9) << "the 26th overwrites the newest";
  EXPECT_EQ(in.attacks[9].used, 25);
  EXPECT_EQ(in.attacks[9].time, 7);
}

// ---- learning files --------------------------------------------------------------------------

TEST_F(Information_AI, LearningFilesRoundTripAndRefuseDamage) {
  start(2, {2});
  g->steps(20);
  Info& in = info(2);
  for (int32_t i = 0; i < 3; ++i) in.record_attack_at(0, uint8_t(10 + 40 * i), 5, 1, 2, 0, 0, 1000 * i, -1);
  ASSERT_TRUE(seen_object(2, 1, BARRACKS, 40, 40));
  in.sites[1][0] = {77, 3, 4, 0, 10, 0, 0, 5, 1, 12, -1};
  in.sites_used[1] = 1;
  ASSERT_GT(std::count_if(in.seen.begin(), in.seen.end(), [](auto& s) { return s.id != -1; }), 0);
  ai(2).tactical_ai.set_strategic_number(105, 1);
  in.learning_file.clear();
  EXPECT_FALSE(in.read_learning_file("maps\\..\\Island Wars.scx", "Ann/../x"));
  EXPECT_EQ(in.learning_file, "learn\\Island Wars.scxAnn_.._x.2");
  ASSERT_TRUE(in.write_learning_file());
  const auto written = platform::read_whole_file(in.learning_file);
  ASSERT_TRUE(written);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "learn" / "Island Wars.scxAnn_.._x.2"));

  // A new player of the same scenario learns it: three attacks add three to its sectors.
  start(2, {2});
  g->steps(2);
  Info& fresh = info(2);
  int32_t suffered = 0;
  ASSERT_TRUE(fresh.read_learning_file("Island Wars.scx", "Ann/../x"));
  for (const auto& s : fresh.sectors) suffered += s.suffered;
  EXPECT_EQ(suffered, 3);
  EXPECT_EQ(fresh.sites[1].size(), size_t(Info::SITES_START));
  EXPECT_EQ(fresh.sites[1][0].id, 77);
  // The file is a raw deflate stream (zlib reads it).
  const std::vector<uint8_t> plain = testing_support::zlib_inflate_raw(written->data(), written->size());
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(fresh.learning_bytes().size(), plain.size());
  // Write, read, write: the same bytes (the seen records' times become the reading time).
  Info again(2);
  again.main_ai = &ai(2);
  ASSERT_TRUE(again.apply_learning(plain));
  std::vector<uint8_t> second = again.learning_bytes(), first = plain;
  ASSERT_EQ(second.size(), plain.size());
  const size_t seen_at = 12 + 24 * size_t(i32_at(plain, 8));
  for (size_t i = 0; i < size_t(i32_at(plain, seen_at)); ++i)
    for (auto* b : {&first, &second}) std::fill_n(b->begin() + std::ptrdiff_t(seen_at + 4 + 39 * i + 31), 4, 0);
  EXPECT_EQ(first, second);

  // Damage teaches nothing: the module is as it was.
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  const size_t attacks_end = 12 + 3 * 24;
  const Damage damages[] = {{"map width 0", 0, 0},           {"map width 256", 0, 256},
                            {"map height -1", 4, -1},        {"more attacks than bytes", 8, 1000},
                            {"a negative seen count", attacks_end, -1},
                            {"seen records past the end", attacks_end, 1 << 24}};
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = plain;
    for (int k = 0; k < 4; ++k) bad[d.at + size_t(k)] = uint8_t(uint32_t(d.value) >> (8 * k));
    Info victim(2);
    victim.main_ai = &ai(2);
    EXPECT_FALSE(victim.apply_learning(bad)) << d.what;
    EXPECT_EQ(victim.attacks[0].used, -1) << d.what;
    EXPECT_EQ(victim.map_w, -1) << d.what;
  }
  for (size_t cut : {size_t(3), plain.size() / 2, plain.size() - 1}) {
    Info victim(2);
    victim.main_ai = &ai(2);
    EXPECT_FALSE(victim.apply_learning(std::vector<uint8_t>(plain.begin(), plain.begin() + std::ptrdiff_t(cut))));
    EXPECT_EQ(victim.attacks[0].used, -1);
  }

  // Learning 2 writes nothing; a failed write keeps the old file.
  fresh.set_learning(2);
  EXPECT_FALSE(fresh.write_learning_file());
  fresh.set_learning(1);
  std::filesystem::permissions(dir.path() / "learn", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool can_refuse = !fresh.write_learning_file();
  std::filesystem::permissions(dir.path() / "learn", std::filesystem::perms::owner_all);
  if (can_refuse) {
    EXPECT_EQ(*platform::read_whole_file(fresh.learning_file), *written);
  }
  fresh.set_learning(0);
}

// Hostile scenario and profile names stay one file inside "learn\".
TEST(Learning_File, NamesStayInTheLearningFolder) {
  struct Case {
    const char *scenario, *profile, *want;
  };
  const Case cases[] = {{"../x", "", "learn\\x.3"},
                        {"a\\b", "", "learn\\b.3"},
                        {"c:\\games\\Rift.scn", "Bo b", "learn\\Rift.scnBo b.3"},
                        {"ok", "..\\..\\etc", "learn\\ok.._.._etc.3"},
                        {"", "", "learn\\default.3"},
                        {"x*?|<>\"y", "p\xc3\xa9", "learn\\x______yp__.3"}};
  for (const Case& c : cases) EXPECT_EQ(Info::learning_path(c.scenario, c.profile, 3), c.want) << c.scenario;
}

// Writes a learning file for the Python walker.
TEST_F(Information_AI, WriteLearningFileForPythonReader) {
  const char* out = std::getenv("SKARN_LEARNING_OUT");
  if (!out) GTEST_SKIP() << "only for the Python reader";
  start(2, {2});
  g->steps(20);
  Info& in = info(2);
  for (int32_t i = 0; i < 3; ++i) in.record_attack_at(0, uint8_t(7 * i), 9, 1, 2, 0, 0, 100 * i, -1);
  // One food site alone, whatever the workers have come across by now.
  std::fill(in.sites[0].begin(), in.sites[0].end(), Info::Site_Record{});
  in.sites[0][0] = {55, 1, 2, 0, 8, 0, 0, 4, 0, 9, -1};
  in.sites_used[0] = 1;
  in.specials.add(4242);
  in.learning_file = "learn\\py.2";
  in.set_learning(1);
  ASSERT_TRUE(in.write_learning_file());
  std::filesystem::copy_file(dir.path() / "learn" / "py.2", std::filesystem::path(out) / "learning.bin",
                             std::filesystem::copy_options::overwrite_existing);
  in.set_learning(0);
}

// ---- the saved record ------------------------------------------------------------------------

TEST_F(Information_AI, TheSavedRecordRoundTripsAndRefusesDamage) {
  start(2, {2});
  g->steps(20);
  Info& in = info(2);
  in.record_attack_at(0, 4, 4, 1, 2, 0, 0, 300, -1);
  in.sites[2][0] = {61, 7, 8, 0, 6, 0, 0, 3, 2, 11, -1};
  in.sites_used[2] = 1;
  in.history[3] = 9;
  in.learning_file = "learn\\z.2";
  KVO_Memory_Writer first;
  in.save(first);
  Info copy(2);
  copy.main_ai = &ai(2);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  ASSERT_TRUE(copy.load(r));
  EXPECT_EQ(r.position(), first.bytes.size());
  KVO_Memory_Writer second;
  copy.save(second);
  EXPECT_EQ(first.bytes, second.bytes);
  EXPECT_EQ(copy.history, (std::array<int32_t, Info::HISTORY>{})) << "history counters are not kept";
  EXPECT_EQ(copy.wall_lines[0].words[3], 100) << "a line without segments is complete, once";
  EXPECT_EQ(copy.learning_file, "learn\\z.2");
  in.learning_file.clear();

  // Offsets of counts in the record.
  const size_t presets = 8 + 300 + 256;
  size_t at = presets;
  for (int l = 0; l < 4; ++l) at += 4 + 4 * size_t(i32_at(first.bytes, at));
  const size_t seen_count = at + 12;
  const size_t hints_count = seen_count + 4 + 39 * size_t(i32_at(first.bytes, seen_count));
  const size_t walls = hints_count + 4 + 8 * size_t(i32_at(first.bytes, hints_count));
  const size_t attack_count = walls + 72;
  at = attack_count + 4 + 25 * 24;
  for (int l = 0; l < 6; ++l) at += 4 + 4 * size_t(i32_at(first.bytes, at));
  const size_t grid = at + 6000 + 4;
  ASSERT_EQ(i32_at(first.bytes, grid), 255);
  const size_t name = grid + 17 + 255 * 255 + 16 + 4;
  ASSERT_EQ(i32_at(first.bytes, name), 9);
  const size_t caps = name + 4 + 9 + 16 * 12;
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  const Damage damages[] = {{"a negative preset count", presets, -1},
                            {"a huge seen table", seen_count, 1 << 30},
                            {"a wall line with segments", walls + 4, 3},
                            {"26 attack records", attack_count, 26},
                            {"a grid of 256 columns", grid, 256},
                            {"a name of 300 characters", name, 300},
                            {"a name outside the learning folder", name + 4, int32_t(0x2e2e2f78)},
                            {"more sites used than held", caps + 16 + 8, Info::SITES_START + 1},
                            {"a negative site capacity", caps, -1}};
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = first.bytes;
    for (int k = 0; k < 4; ++k) bad[d.at + size_t(k)] = uint8_t(uint32_t(d.value) >> (8 * k));
    KVO_Memory_Reader rb(bad.data(), bad.size());
    Info broken(2);
    EXPECT_FALSE(broken.load(rb) && rb.ok()) << d.what;
    EXPECT_EQ(broken.learning_on, 0) << d.what << ": a refused record writes no learning file";
  }
}

}  // namespace
