// Saved games of the default world: the file's frame by type (checked with zlib), the older
// twin, the fields a reader restores (paths, campaign position, chat log, slot names), the
// bytes of save, load, save, and the files refused: another tag, a damaged stream, counts
// out of bounds. A failed save keeps the file it would have replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "app/core/chat_log.h"
#include "app/core/random.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "testing/default_game.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_world_sync.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void write_bytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Offsets in the inflated stream: the tag, the version, the rule-engine flag, then the
// engine's state.
constexpr size_t PLAYER_COUNT_AT = 63, CAMPAIGN_AT = 68;

class Saved_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    // The game objects own the chat log: the first to go deletes it.
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    g->steps(10);
  }
  // A second world that reads what the first wrote.
  std::unique_ptr<testing_support::Default_Game> reader() {
    auto r = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    EXPECT_TRUE(r->loaded);
    return r;
  }
  std::vector<uint8_t> inflated(const std::string& name, size_t prefix = 0) {
    const std::vector<uint8_t> b = read_bytes(dir.path() / name);
    EXPECT_GT(b.size(), prefix);
    return testing_support::zlib_inflate_raw(b.data() + prefix, b.size() - prefix);
  }
  void expect_refused(const std::vector<uint8_t>& file) {
    write_bytes(dir.path() / "bad.gax", file);
    auto r = reader();
    ASSERT_TRUE(r->world.new_game(r->settings(2), 1));
    EXPECT_EQ(r->world.load_game("bad.gax", 0), 0);
    EXPECT_TRUE(r->world.players.empty()) << "a refused file leaves the world reset and empty";
    EXPECT_EQ(r->world.world_state, KVO_Game_World::STATE_IDLE);
  }
  // Player 1's archer, sent by a command at a House of player 2 beside it, once it has shot
  // at it twice; none when it did not.
  KVO_Combat_Object* archer_at_a_house() {
    KVO_Player* p1 = g->world.get_player(1);
    KVO_Player* p2 = g->world.get_player(2);
    if (!p1 || !p2) return nullptr;
    KVO_Static_Object* worker = nullptr;
    for (KVO_Static_Object* o : p1->objects->listed())
      if (KVO_Command::is_movable(o)) {
        worker = o;
        break;
      }
    if (!worker) return nullptr;
    const float x = worker->x < 32 ? worker->x + 2 : worker->x - 2, y = worker->y;
    auto* archer = dynamic_cast<KVO_Combat_Object*>(p1->make_object(4, x, y, 0));
    KVO_Static_Object* house = p2->make_object(74, x < 32 ? x + 4 : x - 4, y, 0);
    KVO_Static_Object* sent[] = {archer};
    if (!archer || !house || !g->world.command->send_order(sent, 1, house, house->x, house->y)) return nullptr;
    for (int i = 0; i < 600 && archer->shots_fired < 2; ++i) g->steps(1);
    EXPECT_GE(archer->shots_fired, 2) << "the archer did not shoot at the House";
    return archer->shots_fired >= 2 ? archer : nullptr;
  }
  chat_log& chat() { return *the_chat_log; }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

TEST_F(Saved_Game, APlainSaveIsTheStreamAndRemovesItsTwin) {
  write_bytes(dir.path() / "one.gam", {1, 2, 3});
  ASSERT_TRUE(g->world.save_game("one.gax", 0));
  EXPECT_FALSE(fs::exists(dir.path() / "one.gam"));
  EXPECT_FALSE(fs::exists(dir.path() / "one.gax.part"));
  const std::vector<uint8_t> s = inflated("one.gax");
  ASSERT_GT(s.size(), 12u);
  EXPECT_EQ(std::memcmp(s.data(), "KPW 9.4\0", 8), 0);
  float version;
  std::memcpy(&version, s.data() + 8, 4);
  EXPECT_EQ(version, 1.0f);
}

TEST_F(Saved_Game, SaveLoadSaveGivesTheSameBytes) {
  ASSERT_TRUE(g->world.save_game("a.gax", 0));
  // A second save in a row draws the next value of the generator the first one seeded.
  ASSERT_TRUE(g->world.save_game("b.gax", 0));
  auto r = reader();
  // The reader's clock stands where the writer's stood: the last real time is the clock.
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(r->world.load_game("a.gax", 0));
  ASSERT_TRUE(r->world.save_game("c.gax", 0));
  EXPECT_EQ(inflated("c.gax"), inflated("b.gax"));
  // Both go on alike.
  g->steps(20);
  r->steps(20);
  EXPECT_EQ(r->world.random_value, g->world.random_value);
  EXPECT_EQ(r->world.time, g->world.time);
}

// An order given just before saving, still waiting for the next step, is carried out before
// the file is written: the game that goes on and the one loaded from the file both walk the
// unit, and step alike.
TEST_F(Saved_Game, AnOrderWaitingAtTheSaveIsInTheSavedGame) {
  KVO_Player* p1 = g->world.get_player(1);
  ASSERT_NE(p1, nullptr);
  KVO_Static_Object* unit = nullptr;
  for (KVO_Static_Object* o : p1->objects->listed())
    if (KVO_Command::is_movable(o)) {
      unit = o;
      break;
    }
  ASSERT_NE(unit, nullptr);
  const int32_t id = unit->id;
  const float x0 = unit->x, y0 = unit->y;
  const float tx = x0 < 32 ? x0 + 6 : x0 - 6, ty = y0;
  ASSERT_TRUE(g->world.command->send_move(&unit, 1, nullptr, tx, ty));
  ASSERT_TRUE(g->world.save_game("order.gax", 0));
  auto r = reader();
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(r->world.load_game("order.gax", 0));
  g->steps(30);
  r->steps(30);
  KVO_Static_Object* kept = g->world.get_object(id);
  KVO_Static_Object* loaded = r->world.get_object(id);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_LT(std::fabs(kept->x - tx), std::fabs(x0 - tx) - 2) << "the order was carried out";
  EXPECT_EQ(loaded->x, kept->x) << "the loaded game walked the unit too";
  EXPECT_EQ(loaded->y, kept->y);
  EXPECT_EQ(world_sync_digest(world_sync_values(r->world)), world_sync_digest(world_sync_values(g->world)));
}

// An archer shooting at a House when the game is saved: its count of shots at the target
// comes back with the game, so the arrows it fires after the load carry the same count and
// the saves a while later are byte for byte alike.
TEST_F(Saved_Game, AnArchersShotCountComesBackWithTheGame) {
  KVO_Combat_Object* archer = archer_at_a_house();
  ASSERT_NE(archer, nullptr);
  const int32_t id = archer->id, shots = archer->shots_fired;
  const uint32_t saved_at = g->world.last_real_time;
  ASSERT_TRUE(g->world.save_game("shots.gax", 0));
  // On to the next arrow, and a little beyond so that it is in flight when saved.
  int n = 0;
  while (archer->shots_fired == shots && n < 600) g->steps(1), ++n;
  ASSERT_GT(archer->shots_fired, shots) << "the archer shot no more";
  g->steps(2);
  ASSERT_TRUE(g->world.save_game("kept.gax", 0));
  // The loaded game plays the same steps from the same clock (the clock and the generator
  // are the machine's, so the two games take their turns one after the other).
  auto r = reader();
  platform::set_manual_time(saved_at);
  ASSERT_TRUE(r->world.load_game("shots.gax", 0));
  auto* loaded = dynamic_cast<KVO_Combat_Object*>(r->world.get_object(id));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->shots_fired, shots);
  r->steps(n + 2);
  EXPECT_EQ(loaded->shots_fired, archer->shots_fired);
  ASSERT_TRUE(r->world.save_game("loaded.gax", 0));
  EXPECT_TRUE(inflated("kept.gax") == inflated("loaded.gax")) << "the saves of the kept and the loaded game differ";
}

// A worker that walks onto a tile another already stands on comes after it in the tile's
// list, though it was made first (and is read first): the loaded tile lists the two as the
// game that was saved did, and the two games go on to the same bytes.
TEST_F(Saved_Game, ATilesObjectsComeBackInTheirOrder) {
  KVO_Player* p1 = g->world.get_player(1);
  ASSERT_NE(p1, nullptr);
  std::vector<KVO_Static_Object*> units;
  for (KVO_Static_Object* o : p1->objects->listed())
    if (KVO_Command::is_movable(o)) units.push_back(o);
  ASSERT_GE(units.size(), 2u);
  KVO_Static_Object *first = units[0], *second = units[1];
  const int32_t x = int32_t(second->x), y = int32_t(second->y);
  // A point of the other's tile clear of the other itself, which stands in the way of its own spot.
  const float mx = float(x) + (second->x - float(x) < 0.5f ? 0.85f : 0.15f);
  const float my = float(y) + (second->y - float(y) < 0.5f ? 0.85f : 0.15f);
  ASSERT_TRUE(g->world.command->send_move(&first, 1, nullptr, mx, my));
  auto order = [](VORSK_World& w, int32_t tx, int32_t ty) {
    std::vector<int32_t> ids;
    const KVO_Tile* t = w.map->get_tile(tx, ty);
    for (int32_t i = 0; t && i < t->object_count; ++i) ids.push_back(t->objects[i]->id);
    return ids;
  };
  auto place = [&](int32_t id) {
    const std::vector<int32_t> ids = order(g->world, x, y);
    return std::find(ids.begin(), ids.end(), id) - ids.begin();
  };
  const auto on_tile = [&] { return first->tile == g->world.map->get_tile(x, y) && second->tile == first->tile; };
  for (int i = 0; i < 300 && !on_tile(); ++i) g->steps(1);
  ASSERT_TRUE(on_tile()) << "the worker did not walk onto the other's tile";
  ASSERT_LT(place(second->id), place(first->id)) << "the worker that came stands after the one there";
  const std::vector<int32_t> saved = order(g->world, x, y);
  const uint32_t saved_at = g->world.last_real_time;
  ASSERT_TRUE(g->world.save_game("tile.gax", 0));
  g->steps(20);
  ASSERT_TRUE(g->world.save_game("kept.gax", 0));
  auto r = reader();
  platform::set_manual_time(saved_at);
  ASSERT_TRUE(r->world.load_game("tile.gax", 0));
  EXPECT_EQ(order(r->world, x, y), saved);
  r->steps(20);
  ASSERT_TRUE(r->world.save_game("loaded.gax", 0));
  EXPECT_TRUE(inflated("kept.gax") == inflated("loaded.gax")) << "the saves of the kept and the loaded game differ";
}

// The block a saved game ends with, walked as a reader of the layout would: from its tag
// ("KVXB", version 1) through the shot counts and the tiles' object order to the stream's
// end. A file without it, as older games wrote, loads whole, its archer counting its shots
// from 1 again; a damaged block refuses the file.
TEST_F(Saved_Game, TheLastBlockIsOptionalAndCheckedWhenThere) {
  KVO_Combat_Object* archer = archer_at_a_house();
  ASSERT_NE(archer, nullptr);
  ASSERT_TRUE(g->world.save_game("new.gax", 0));
  const std::vector<uint8_t> s = inflated("new.gax");
  size_t block = std::string::npos, counts_at = 0;
  for (size_t at = s.size() - 16; at > 0 && block == std::string::npos; --at) {
    if (std::memcmp(s.data() + at, "KVXB", 4) != 0 || i32_at(s, at + 4) != 1) continue;
    size_t p = at + 8;
    const int32_t shooters = i32_at(s, p);
    p += 4;
    bool has_archer = false;
    for (int32_t i = 0; i < shooters && p + 8 <= s.size(); ++i, p += 8)
      has_archer = has_archer || (i32_at(s, p) == archer->id && i32_at(s, p + 4) == archer->shots_fired);
    if (p + 4 > s.size()) continue;
    const int32_t tiles = i32_at(s, p);
    p += 4;
    for (int32_t i = 0; i < tiles && p + 8 <= s.size(); ++i) p += 8 + 4 * size_t(std::max(0, i32_at(s, p + 4)));
    if (p == s.size() && has_archer) block = at, counts_at = at + 8;
  }
  ASSERT_NE(block, std::string::npos) << "no block of shot counts and tile order ends the stream";
  const std::vector<uint8_t> older(s.begin(), s.begin() + std::ptrdiff_t(block));
  write_bytes(dir.path() / "old.gax", testing_support::zlib_deflate_raw(older));
  {
    auto r = reader();
    ASSERT_TRUE(r->world.load_game("old.gax", 0)) << "an older game's file loads";
    auto* loaded = dynamic_cast<KVO_Combat_Object*>(r->world.get_object(archer->id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->shots_fired, 0);
    EXPECT_EQ(world_sync_digest(world_sync_values(r->world)), world_sync_digest(world_sync_values(g->world)));
  }
  struct Damage {
    const char* what;
    std::vector<uint8_t> stream;
  };
  std::vector<Damage> damaged = {{"another tag", s}, {"version 0", s}, {"more shooters than objects", s},
                                 {"cut inside the block", std::vector<uint8_t>(s.begin(), s.end() - 3)}};
  damaged[0].stream[block + 3] = 'Y';
  damaged[1].stream[block + 4] = 0;
  damaged[2].stream[counts_at + 3] = 0x7f;
  for (const Damage& d : damaged) {
    SCOPED_TRACE(d.what);
    expect_refused(testing_support::zlib_deflate_raw(d.stream));
  }
  // The world's record whole but the stream's end mark missing, as when a file is cut where
  // an older game's would end: damaged, not older.
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> unfinished(deflateBound(&z, uLong(older.size())) + 16);
  z.next_in = const_cast<Bytef*>(older.data());
  z.avail_in = uInt(older.size());
  z.next_out = unfinished.data();
  z.avail_out = uInt(unfinished.size());
  ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  unfinished.resize(z.total_out);
  deflateEnd(&z);
  // zlib gives the whole record back from it, without reaching the stream's end.
  std::vector<uint8_t> back(older.size() + 64);
  z = z_stream{};
  ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = unfinished.data();
  z.avail_in = uInt(unfinished.size());
  z.next_out = back.data();
  z.avail_out = uInt(back.size());
  EXPECT_EQ(inflate(&z, Z_SYNC_FLUSH), Z_OK);
  back.resize(z.total_out);
  inflateEnd(&z);
  ASSERT_EQ(back, older);
  expect_refused(unfinished);
}

// What each player's buildings watch for the others' ghosts of them: by building id, the
// word last seen, and whether the entry watches the building's own cell of the world's map.
std::map<int32_t, std::pair<uint32_t, bool>> ghost_watch(VORSK_World& w) {
  std::map<int32_t, std::pair<uint32_t, bool>> found;
  for (auto& p : w.players)
    if (p->ghost_watch_list)
      for (int32_t i = 0; i < p->ghost_watch_list->count; ++i) {
        const KVO_Doppleganger_Visibility_List::Entry& e = p->ghost_watch_list->entries[size_t(i)];
        const KVO_Static_Object* o = e.object;
        const bool own = o && o->tile && e.watched == &w.map->visibility->word(int32_t(o->x), int32_t(o->y));
        found[e.id] = {e.seen, own};
      }
  return found;
}

// A loaded building watches its cell as the saved one did: a building that watched no cell
// never left a ghost with the players who lost sight of it, and the game went on otherwise.
TEST_F(Saved_Game, LoadedBuildingsWatchTheirCellsForGhosts) {
  const auto before = ghost_watch(g->world);
  ASSERT_GE(before.size(), 2u) << "both players' homes are watched";
  for (const auto& [id, e] : before) EXPECT_TRUE(e.second) << "building " << id;
  ASSERT_TRUE(g->world.save_game("watch.gax", 0));
  auto r = reader();
  ASSERT_TRUE(r->world.load_game("watch.gax", 0));
  EXPECT_EQ(ghost_watch(r->world), before);
}

// A unit whose prototype keeps ghosts of its remains (ghost mode 2) watches its cell from its
// death on. A game saved while it lies dying loads with that watch: without it, a player who
// loses sight of the remains would never keep their ghost.
TEST_F(Saved_Game, ADyingUnitWithGhostsOfItsRemainsStillWatchesAfterALoad) {
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : g->world.players[1]->objects->listed())
    if (o->master && o->master->type_code == 70 && o->state == KVO_Static_Object::STATE_ALIVE) worker = o;
  ASSERT_NE(worker, nullptr);
  const int32_t id = worker->id;
  // The data asks for it: a player's saved prototype takes the mode from its civilisation's.
  const int16_t prototype = worker->master->id;
  auto ask_for_ghosts = [prototype](VORSK_World& w) {
    for (auto& c : w.civilizations)
      if (c && size_t(prototype) < c->prototypes.size() && c->prototypes[size_t(prototype)])
        c->prototypes[size_t(prototype)]->ghost_mode = 2;
    for (auto& p : w.players)
      if (KVO_Master_Static_Object* m = p ? p->get_master(prototype) : nullptr) m->ghost_mode = 2;
  };
  ask_for_ghosts(g->world);
  worker->hit_points = 0;
  g->steps(1);
  ASSERT_EQ(g->world.get_object(id), worker);
  ASSERT_GT(worker->state, KVO_Static_Object::STATE_ALIVE);
  ASSERT_LT(worker->state, KVO_Static_Object::STATE_DEAD) << "still lying there when saved";
  const auto before = ghost_watch(g->world);
  ASSERT_TRUE(before.count(id)) << "the dying unit joined its owner's watch list";
  EXPECT_TRUE(before.at(id).second);
  ASSERT_TRUE(g->world.save_game("dying.gax", 0));
  auto r = reader();
  ask_for_ghosts(r->world);
  ASSERT_TRUE(r->world.load_game("dying.gax", 0));
  EXPECT_EQ(ghost_watch(r->world), before);
  // A living unit of that prototype watches nothing: only its death adds it.
  for (const auto& [watched, e] : ghost_watch(r->world)) {
    const KVO_Static_Object* o = r->world.get_object(watched);
    ASSERT_NE(o, nullptr);
    if (o->master->type_code == 70) {
      EXPECT_GT(o->state, KVO_Static_Object::STATE_ALIVE) << watched;
    }
  }
}

// A game with a computer player keeps its rule engine and rule-script state: a loaded game
// has the engine's capacities and rule sets and the state's timers, goals, signals, events and
// taunts, and saves again to the same bytes. A game without one saves and builds none.
TEST_F(Saved_Game, TheRuleEngineAndItsStateComeBackWithTheGame) {
  KVO_New_Game_Settings s = g->settings(2);
  s.computer[2] = 1;
  ASSERT_TRUE(g->world.new_game(s, 1));
  g->steps(10);
  ASSERT_NE(g->world.rule_system, nullptr);
  KVO_Rule_Script_State& state = *g->world.rule_context;
  ASSERT_EQ(g->world.player_rule_sets[2], 0) << "the computer player took the first rule set";
  ASSERT_EQ(g->world.rule_system->add_rule_set(1000), 1);
  state.timers->enable_timer(2, 3, 60);
  state.shared_goals[4] = 12;
  state.signals[7] = 1;
  state.set_event(9);
  state.record_taunt(1, 2, 31);
  state.feature_version = 0.27f;
  ASSERT_TRUE(g->world.save_game("rules.gax", 0));
  const std::vector<uint8_t> saved = inflated("rules.gax");
  ASSERT_GT(saved.size(), 16u);
  EXPECT_EQ(i32_at(saved, 12), 1) << "the rule engine flag";
  EXPECT_EQ(int16_t(saved[16] | saved[17] << 8), 2500) << "the engine's record follows it";

  auto r = reader();
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(r->world.load_game("rules.gax", 0));
  ASSERT_NE(r->world.rule_system, nullptr);
  ASSERT_NE(r->world.rule_context, nullptr);
  const KVO_Rule_Reader& engine = *r->world.rule_system;
  EXPECT_EQ(engine.string_capacity(), 2500);
  EXPECT_EQ(engine.fact_capacity(), 120);
  EXPECT_EQ(engine.action_capacity(), 100);
  EXPECT_EQ(engine.rule_set_count(), 8);
  for (int32_t slot = 0; slot < 8; ++slot) {
    ASSERT_EQ(engine.rule_set(slot) != nullptr, slot < 2) << slot;
    if (slot < 2) {
      EXPECT_EQ(engine.rule_set(slot)->capacity, 1000);
    }
  }
  EXPECT_EQ(r->world.player_rule_sets[2], 0) << "the computer player has its set again";
  EXPECT_NE(engine.global_symbols().find("sn-blot-size", KVO_Symbol_Table::CONSTANT), nullptr)
      << "the shared words are registered again";
  const KVO_Rule_Script_State& loaded = *r->world.rule_context;
  EXPECT_EQ(loaded.world, &r->world);
  EXPECT_EQ(loaded.reader, r->world.rule_system);
  EXPECT_EQ(loaded.feature_version, 0.27f);
  EXPECT_EQ(loaded.timers->deadlines, state.timers->deadlines);
  EXPECT_EQ(loaded.shared_goals, state.shared_goals);
  EXPECT_EQ(loaded.signals, state.signals);
  EXPECT_EQ(loaded.events, state.events);
  EXPECT_EQ(loaded.taunts, state.taunts);
  EXPECT_EQ(loaded.game_settings, state.game_settings);
  ASSERT_TRUE(g->world.save_game("rules-b.gax", 0));
  ASSERT_TRUE(r->world.save_game("rules-c.gax", 0));
  // The engine's part (flag, engine record, state) saves again to the same bytes. The rest of
  // a game with a computer player does not yet: a load draws the generator once more.
  // The default scripts gave the computer player rules: 592 bytes each in its set.
  const size_t rules = g->world.rule_system->rule_set(0)->rules.size();
  ASSERT_GT(rules, 0u);
  const size_t engine_part = 4 + 14 + 8 * 16 + rules * 592 + 8 * 8 + 5800;
  const std::vector<uint8_t> b = inflated("rules-b.gax"), c = inflated("rules-c.gax");
  ASSERT_GT(b.size(), 12 + engine_part);
  ASSERT_GT(c.size(), 12 + engine_part);
  EXPECT_TRUE(std::equal(b.begin() + 12, b.begin() + 12 + engine_part, c.begin() + 12));

  // A reader written from the record's layout walks the engine of the saved game to the
  // state behind it.
  std::string walked;
  ASSERT_EQ(testing_support::run_python_oracle("ai/tests/rule_record_reader.py",
                                               "saved " + (dir.path() / "rules-c.gax").string(), dir.str(), walked),
            0)
      << walked;
  const std::string head = "strings 0/2500\nfacts 120 actions 100 slots 8\nslot 0 capacity 1000 rules " +
                           std::to_string(rules) + "\n";
  const std::string tail = "slot 1 capacity 1000 rules 0\ngroups 0 0/100: \ngroups 1 0/100: \n"
                           "state at " + std::to_string(12 + engine_part - 5800) + ": versions 0.14 0.27\n";
  ASSERT_GT(walked.size(), head.size() + tail.size());
  EXPECT_EQ(walked.substr(0, head.size()), head);
  EXPECT_EQ(walked.substr(walked.size() - tail.size()), tail);
  const std::string listed = walked.substr(head.size(), walked.size() - head.size() - tail.size());
  EXPECT_EQ(size_t(std::count(listed.begin(), listed.end(), '\n')), rules) << "one line per rule";

  // Without computer players: flag 0, and a loaded game has no engine.
  ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
  ASSERT_EQ(g->world.rule_system, nullptr);
  ASSERT_TRUE(g->world.save_game("none.gax", 0));
  EXPECT_EQ(i32_at(inflated("none.gax"), 12), 0);
  ASSERT_TRUE(r->world.load_game("none.gax", 0));
  EXPECT_EQ(r->world.rule_system, nullptr);
  EXPECT_EQ(r->world.rule_context, nullptr);
}

// A started game and a loaded one have the land and water trees of Gaia's worker and boat
// before any unit moves: the searches that only look a tree up find them.
TEST_F(Saved_Game, StartedAndLoadedGamesHaveGaiasPassabilityTrees) {
  auto trees_of = [](VORSK_World& w) {
    std::vector<KVO_Passability_Tree*> found;
    for (int16_t id : {83, 13}) {
      const KVO_Master_Static_Object* m = w.players[0]->get_master(id);
      EXPECT_NE(m, nullptr) << id;
      if (!m || !w.passability_cache) return std::vector<KVO_Passability_Tree*>{};
      found.push_back(w.passability_cache->find_tree(w.restriction_factors[size_t(m->terrain_restriction)]));
      EXPECT_NE(found.back(), nullptr) << "prototype " << id;
    }
    return found;
  };
  const std::vector<KVO_Passability_Tree*> started = trees_of(g->world);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_NE(started[0], started[1]) << "land and water differ";
  ASSERT_TRUE(g->world.save_game("trees.gax", 0));
  auto r = reader();
  ASSERT_TRUE(r->world.load_game("trees.gax", 0));
  EXPECT_EQ(trees_of(r->world).size(), 2u);
  // The trees know the map: some tiles only the boat passes (water), some only the worker.
  if (started.size() == 2 && started[0] && started[1]) {
    int water_only = 0, land_only = 0;
    for (int32_t y = 0; y < g->world.map->height; ++y)
      for (int32_t x = 0; x < g->world.map->width; ++x) {
        const bool land = started[0]->tile_passable(x, y), water = started[1]->tile_passable(x, y);
        water_only += water && !land;
        land_only += land && !water;
      }
    EXPECT_GT(water_only, 0);
    EXPECT_GT(land_only, 0);
  }
}

TEST_F(Saved_Game, PathsAndTheCampaignPositionComeBack) {
  for (int32_t id : {3, 7}) g->world.new_path()->id = id;
  // A counter below a path's id (ids set by hand) gives way to the highest id loaded.
  g->world.next_path_id = 4;
  g->game->game_settings.set_game_type(4);
  g->world.campaign_position[0] = 2;
  ASSERT_TRUE(g->world.save_game("paths.gax", 0));
  EXPECT_EQ(i32_at(inflated("paths.gax"), CAMPAIGN_AT), 3) << "campaign scenario 2 is stored as 3";
  auto r = reader();
  ASSERT_TRUE(r->world.load_game("paths.gax", 0));
  EXPECT_EQ(r->world.next_path_id, 8);
  EXPECT_EQ(r->world.path_count, 2);
  EXPECT_EQ(r->world.campaign_position[0], 2);
  EXPECT_EQ(r->game->get_game_type(), 4);
  // Without paths the ids go on from the last one made: the game that saved numbers its next
  // path 40 too.
  g->world.empty_registries();
  g->world.next_path_id = 40;
  g->game->game_settings.set_game_type(0);
  g->world.campaign_position[0] = -1;
  ASSERT_TRUE(g->world.save_game("none.gax", 0));
  ASSERT_TRUE(r->world.load_game("none.gax", 0));
  EXPECT_EQ(r->world.path_count, 0);
  EXPECT_EQ(r->world.next_path_id, 40);
  EXPECT_EQ(r->game->get_game_type(), 0);
}

TEST_F(Saved_Game, ChatLinesAndSlotNamesAreBounded) {
  chat().add_message(nullptr, std::string(1500, 'a').c_str(), -1, 2, true);
  chat().add_message(nullptr, "a short line", -1, 2, true);
  g->world.command->comm_handler()->name[3] = std::string(300, 'n');
  ASSERT_TRUE(g->world.save_game("chat.gax", 0));
  chat().clear();
  auto r = reader();
  ASSERT_TRUE(r->world.load_game("chat.gax", 0));
  int long_lines = 0, short_lines = 0;
  for (int i = 0; i < chat_log::LINES; ++i)
    if (const char* l = chat().get_line(i)) {
      long_lines += std::strstr(l, "aaaa") != nullptr;
      short_lines += std::strstr(l, "a short line") != nullptr;
    }
  EXPECT_EQ(long_lines, 0) << "a line over 1,023 characters is skipped";
  EXPECT_EQ(short_lines, 1);
  EXPECT_EQ(r->world.command->comm_handler()->name[3], std::string(127, 'n'));
}

TEST_F(Saved_Game, ASessionSaveHasItsHeaderAndNoChat) {
  chat().add_message(nullptr, "@#1 hello", -1, 2, true);
  ASSERT_TRUE(g->world.save_game("s.gam", 2));
  const std::vector<uint8_t> b = read_bytes(dir.path() / "s.gam");
  ASSERT_GT(b.size(), 3656u);
  EXPECT_EQ(i32_at(b, 16), 17) << "the header's version, after the game's GUID";
  const std::vector<uint8_t> s = inflated("s.gam", 3656);
  EXPECT_EQ(i32_at(s, s.size() - 4), 0) << "the chat log is one int32 0";
  EXPECT_EQ(std::search(s.begin(), s.end(), std::begin("hello"), std::end("hello") - 1), s.end());
  auto r = reader();
  EXPECT_TRUE(r->world.load_game("s.gam", 5));
  EXPECT_EQ(r->world.random_value, g->world.random_value);
  // A recorded game's prefix is eight zero bytes.
  ASSERT_TRUE(g->world.save_game("p.gax", 7));
  const std::vector<uint8_t> p = read_bytes(dir.path() / "p.gax");
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 8), std::vector<uint8_t>(8, 0));
  EXPECT_TRUE(r->world.load_game("p.gax", 4));
}

// A recorded game is written to the saved-game folder, a multiplayer game's to the
// multiplayer saved-game folder.
TEST_F(Saved_Game, AMultiplayerGamesRecordingGoesToTheMultiplayerFolder) {
  const fs::path single = dir.path() / "savegame", multi = dir.path() / "savegame" / "multi";
  fs::create_directories(multi);
  std::snprintf(g->info.folders[program_info::SAVEGAME_FOLDER], sizeof g->info.folders[0], "%s/", single.c_str());
  std::snprintf(g->info.folders[program_info::SAVEGAME_MULTI_FOLDER], sizeof g->info.folders[0], "%s/", multi.c_str());
  struct Case {
    bool multiplayer;
    fs::path folder, other;
  };
  for (const Case& c : {Case{false, single, multi}, Case{true, multi, single}}) {
    SCOPED_TRACE(c.multiplayer ? "multiplayer" : "alone");
    g->game->options.set_byte(game_options_block::MULTIPLAYER, c.multiplayer ? 1 : 0);
    const std::string name = c.multiplayer ? "session.mgx" : "alone.mgx";
    ASSERT_TRUE(g->world.save_game(name.c_str(), 1, 0));
    if (the_comm_recorder) the_comm_recorder->close();
    EXPECT_TRUE(fs::exists(c.folder / name));
    EXPECT_FALSE(fs::exists(c.other / name));
    // Ordinary saves stay in the saved-game folder.
    ASSERT_TRUE(g->world.save_game("plain.gam", 0, 0));
    EXPECT_TRUE(fs::exists(single / "plain.gam"));
  }
  g->game->options.set_byte(game_options_block::MULTIPLAYER, 0);
}

TEST_F(Saved_Game, DamagedFilesAreRefused) {
  ASSERT_TRUE(g->world.save_game("good.gax", 0));
  const std::vector<uint8_t> good = read_bytes(dir.path() / "good.gax");
  std::vector<uint8_t> s = testing_support::zlib_inflate_raw(good.data(), good.size());
  // Another tag.
  std::vector<uint8_t> tag = s;
  tag[6] = '5';
  expect_refused(testing_support::zlib_deflate_raw(tag));
  // A cut stream.
  expect_refused(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  // More players than a game has.
  std::vector<uint8_t> count = s;
  count[PLAYER_COUNT_AT] = 200;
  expect_refused(testing_support::zlib_deflate_raw(count));
  // A rule engine flag that is neither 0 nor 1, and a flag 1 with no engine after it.
  for (uint8_t flag : {2, 1}) {
    std::vector<uint8_t> rules = s;
    rules[12] = flag;
    expect_refused(testing_support::zlib_deflate_raw(rules));
  }
  // The stream as written reads back.
  auto r = reader();
  EXPECT_TRUE(r->world.load_game("good.gax", 0));
}

// The saved-game list reads only a file's head (the rule records, whose length varies, the
// world's head and the map's size) and makes no world: what it finds agrees with a full load
// of the same file, and the running game is left as it was. The map type is held before the
// players only in the computer players' rule state.
TEST_F(Saved_Game, ThePeekAtASavedGamesHeadAgreesWithAFullLoad) {
  ASSERT_EQ(g->game->get_map_type(), 14);
  ASSERT_TRUE(g->world.save_scenario((dir.path() / "peek.scx").string().c_str()));
  const struct {
    const char* name;
    int map_type, size, steps;
    bool computer, scenario;
  } cases[] = {{"alone", 9, 64, 12, false, false},
               {"computer", 21, 72, 37, true, false},
               {"scenario", 14, 64, 5, false, true},
               {"scenario_computer", 16, 64, 8, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g->game->game_settings.set_map_type(c.map_type);
    KVO_New_Game_Settings s = g->settings(2, c.size);
    s.computer[2] = c.computer ? 1 : 0;
    if (c.scenario) s.scenario_name = (dir.path() / "peek.scx").string();
    ASSERT_TRUE(g->world.new_game(s, 1));
    ASSERT_EQ(g->world.rule_system != nullptr, c.computer);
    g->steps(c.steps);
    const std::string file = std::string(c.name) + ".gax";
    ASSERT_TRUE(g->world.save_game(file.c_str(), 0));
    const uint32_t generator = skarn_rand_state(), time = g->world.time;
    const auto peek = VORSK_World::peek_saved_game((dir.path() / file).string());
    EXPECT_EQ(skarn_rand_state(), generator) << "the game goes on as if nothing was read";
    ASSERT_TRUE(peek.has_value());
    auto r = reader();
    platform::set_manual_time(g->world.last_real_time);
    ASSERT_TRUE(r->world.load_game(file.c_str(), 0));
    EXPECT_EQ(peek->time, r->world.time);
    EXPECT_EQ(peek->time, time);
    EXPECT_GE(peek->time, uint32_t(c.steps - 1) * 100u);
    EXPECT_EQ(peek->map_width, r->world.map->width);
    EXPECT_EQ(peek->map_height, r->world.map->height);
    EXPECT_EQ(peek->map_type, c.computer ? r->game->get_map_type() : -1);
    // A scenario brings the map type it was written with (that of the first game).
    if (c.computer) {
      EXPECT_EQ(peek->map_type, c.scenario ? 14 : c.map_type);
    }
  }
  // A file the loader refuses in its head, or whose data stops short, is damaged to the list.
  ASSERT_TRUE(g->world.save_game("good.gax", 0));
  const std::vector<uint8_t> good = read_bytes(dir.path() / "good.gax");
  const std::vector<uint8_t> plain = testing_support::zlib_inflate_raw(good.data(), good.size());
  auto changed = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = plain;
    b[at] = v;
    return testing_support::zlib_deflate_raw(b);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } damaged[] = {{"another tag", changed(6, '5')},
                 {"a rule flag of 2", changed(12, 2)},
                 {"200 players", changed(PLAYER_COUNT_AT, 200)},
                 {"cut in its head", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
                 {"cut after its head", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) - 16)},
                 {"empty", {}}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    write_bytes(dir.path() / "bad.gax", d.bytes);
    EXPECT_FALSE(VORSK_World::peek_saved_game((dir.path() / "bad.gax").string()).has_value());
    expect_refused(d.bytes);
  }
  EXPECT_FALSE(VORSK_World::peek_saved_game((dir.path() / "gone.gax").string()).has_value());
}

// A saved game's rule engine is checked, not trusted: counts above their capacities, and a
// stored rule naming a fact the restored engine did not register again, refuse the file
// and leave the world reset.
TEST_F(Saved_Game, ADamagedRuleEngineRefusesTheSavedGame) {
  KVO_New_Game_Settings settings = g->settings(2);
  settings.computer[2] = 1;
  ASSERT_TRUE(g->world.new_game(settings, 1));
  ASSERT_TRUE(g->world.save_game("rules.gax", 0));
  const std::vector<uint8_t> good = inflated("rules.gax");
  ASSERT_EQ(i32_at(good, 12), 1);
  constexpr size_t ENGINE = 16, SLOT0 = ENGINE + 14, RULES = SLOT0 + 8 * 16;
  ASSERT_EQ(good[SLOT0], 1) << "the computer player's set is in use";
  std::vector<uint8_t> strings = good;
  strings[ENGINE + 2] = 0xc5;   // 2,501 strings of 2,500
  strings[ENGINE + 3] = 0x09;
  expect_refused(testing_support::zlib_deflate_raw(strings));
  // One more rule in the set: fact 200 => action 200, neither registered by the game.
  std::vector<uint8_t> rule(592, 0);
  rule[0] = 1;
  rule[4] = 1;
  rule[10] = rule[11] = 0xff;
  rule[12] = 1;
  rule[13] = 2;
  for (size_t e = 0; e < 24; ++e) rule[16 + 24 * e + 4] = rule[16 + 24 * e + 5] = 0xff;
  rule[16] = 3;
  rule[20] = 200, rule[21] = 0;
  rule[40] = 1;
  rule[44] = 200, rule[45] = 0;
  std::vector<uint8_t> unknown = good;
  unknown[SLOT0 + 10] = uint8_t(good[SLOT0 + 10] + 1);
  unknown.insert(unknown.begin() + RULES, rule.begin(), rule.end());
  expect_refused(testing_support::zlib_deflate_raw(unknown));
}

TEST_F(Saved_Game, AFailedSaveKeepsThePreviousFile) {
  ASSERT_TRUE(g->world.save_game("keep.gax", 0));
  const std::vector<uint8_t> before = read_bytes(dir.path() / "keep.gax");
  fs::create_directory(dir.path() / "keep.gax.part");   // the file cannot be written
  g->steps(5);
  EXPECT_FALSE(g->world.save_game("keep.gax", 0));
  EXPECT_EQ(read_bytes(dir.path() / "keep.gax"), before);
}

// Writes saves of types 0, 1, 2 and 7 for the Python reader of the file frame.
TEST_F(Saved_Game, WriteFilesForPythonReader) {
  const char* out = std::getenv("SKARN_SAVED_GAMES_OUT");
  if (!out) GTEST_SKIP() << "only for the Python reader";
  for (int type : {0, 1, 2, 7}) {
    const std::string name = "type" + std::to_string(type) + ".gax";
    g->world.save_game(name.c_str(), type);
    fs::copy_file(dir.path() / name, fs::path(out) / name, fs::copy_options::overwrite_existing);
  }
}

}  // namespace
