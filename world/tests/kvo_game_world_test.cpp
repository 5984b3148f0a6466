// The world's object table and ids, reuse pools, path and formation registries, the AI token
// and the seams the application object reaches it through.
#include "world/kvo_game_world.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/setup_seams.h"
#include "media/kvo_sound.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Owns the objects a test enters, because the world's table stores plain pointers and a reset
// forgets them without deleting them. The vector may move its unique_ptrs as it grows, but the
// objects stay where they are, so pointers returned earlier by make remain valid.
struct Owned_Objects {
  std::vector<std::unique_ptr<KVO_Static_Object>> all;
  KVO_Static_Object* make(int32_t id, KVO_Master_Static_Object* m = nullptr) {
    all.push_back(std::make_unique<KVO_Static_Object>());
    all.back()->id = id;
    all.back()->master = m;
    return all.back().get();
  }
};

TEST(Game_World, ConstructionValues) {
  KVO_Game_World w;
  EXPECT_EQ(w.object_capacity, 10000);
  EXPECT_EQ(w.negative_capacity, 1000);
  EXPECT_EQ(w.random_value, 14);
  EXPECT_EQ(w.local_player, 1);
  EXPECT_EQ(w.world_state, 2);
  EXPECT_EQ(w.negative_id_cursor, -2);
  EXPECT_EQ(w.ai_allowance, 2);
  EXPECT_EQ(w.ai_token, -1);
  EXPECT_EQ(w.next_path_id, 1);
  EXPECT_EQ(w.next_formation_id, 1);
  EXPECT_EQ(w.difficulty, -1);
  // The global object_table mirrors the storage of objects; whatever resizes that vector has to
  // point it there again.
  EXPECT_EQ(object_table, w.objects.data());
}

TEST(Game_World, IdsComeUpwardAndAreNotReused) {
  KVO_Game_World w;
  Owned_Objects o;
  for (int32_t expected : {0, 1, 2}) {
    const int32_t id = w.next_object_id();
    EXPECT_EQ(id, expected);
    ASSERT_EQ(w.add_object(o.make(id)), 1);
  }
  // Removing 1 leaves a hole between 0 and 2, yet the next id is 3: the cursor moves on instead of
  // searching for free slots, so an old id does not come to name a new object.
  EXPECT_EQ(w.remove_object(1), 1);
  EXPECT_EQ(w.get_object(1), nullptr);
  EXPECT_EQ(w.next_object_id(), 3);
  // Both ids lie one past the end of their tables: slots run 0 to 9999 upward and, by absolute
  // value, 0 to 999 downward.
  EXPECT_EQ(w.remove_object(10000), 0);
  EXPECT_EQ(w.remove_object(-1000), 0);
  // Negative ids count down from -2; -1 is never an object.
  EXPECT_EQ(w.next_negative_object_id(), -2);
  KVO_Static_Object* n = o.make(-2);
  w.add_object(n);
  EXPECT_EQ(w.get_object(-2), n);
  EXPECT_EQ(w.get_object(-1), nullptr);
  EXPECT_EQ(w.next_negative_object_id(), -3);
}

// Entering an id past the end grows the table of its sign. The expected sizes fit the larger of
// twice the first size and the id plus a tenth: 10000 gives max(20000, 11000) = 20000, 30000 gives
// max(20000, 33000) = 33000, and -5000 gives max(2000, 5500) = 5500. The ids 9999 and -999 still
// fit and change nothing.
TEST(Game_World, TablesGrow) {
  struct Case {
    int32_t id;
    int32_t capacity;
  };
  for (const Case& c : {Case{9999, 10000}, Case{10000, 20000}, Case{30000, 33000}, Case{-999, 1000},
                        Case{-1000, 2000}, Case{-5000, 5500}}) {
    KVO_Game_World w;
    Owned_Objects o;
    // The first lookup of 10000 or -5000 reaches beyond the table, so get_object has to check the
    // range before it indexes.
    EXPECT_EQ(w.get_object(c.id), nullptr);
    ASSERT_EQ(w.add_object(o.make(c.id)), 1);
    EXPECT_EQ(c.id < 0 ? w.negative_capacity : w.object_capacity, c.capacity) << "id " << c.id;
    EXPECT_EQ(w.get_object(c.id), o.all.back().get());
    EXPECT_EQ(object_table, w.objects.data());
  }
}

// A reset forgets every entry and takes grown tables back to their first sizes, so the next
// game or load does not clear the last one's far ids again.
TEST(Game_World, AResetTakesGrownTablesBackToTheirFirstSizes) {
  KVO_Game_World w;
  Owned_Objects o;
  ASSERT_EQ(w.add_object(o.make(9000)), 1);
  ASSERT_EQ(w.add_object(o.make(3000000)), 1);
  ASSERT_EQ(w.add_object(o.make(-40000)), 1);
  ASSERT_GT(w.object_capacity, 3000000);
  w.reset();
  EXPECT_EQ(w.object_capacity, 10000);
  EXPECT_EQ(w.negative_capacity, 1000);
  // The vectors are checked beside the capacity fields, since the two are kept separately and have
  // to agree.
  EXPECT_EQ(w.objects.size(), 10000u);
  EXPECT_EQ(w.negative_objects.size(), 1000u);
  for (int32_t id : {9000, 3000000, -40000}) EXPECT_EQ(w.get_object(id), nullptr) << "id " << id;
  EXPECT_EQ(object_table, w.objects.data());
  // The tables grow again as they did.
  ASSERT_EQ(w.add_object(o.make(30000)), 1);
  EXPECT_EQ(w.object_capacity, 33000);
  EXPECT_EQ(w.get_object(30000), o.all.back().get());
}

// add_object answers 0 and leaves the table alone when an id is out of reach. Growing for
// 2000000000 plus a tenth would need 2200000000 slots, more than an int32_t can count
// (2147483647).
TEST(Game_World, AnIdBeyondAnyGameIsRefused) {
  KVO_Game_World w;
  Owned_Objects o;
  EXPECT_EQ(w.add_object(o.make(2000000000)), 0);
  EXPECT_EQ(w.add_object(o.make(-2000000000)), 0);
  EXPECT_EQ(w.object_capacity, 10000) << "nothing is entered and the table keeps its size";
  EXPECT_EQ(w.get_object(2000000000), nullptr);
}

TEST(Game_World, ForcedIdMovesTheOccupant) {
  KVO_Game_World w;
  Owned_Objects o;
  KVO_Static_Object* first = o.make(w.next_object_id());
  w.add_object(first);
  w.add_object(o.make(w.next_object_id()));
  // Id 0 is still held by first. next_object_id hands out the forced id regardless; add_object
  // then moves the occupant to the next upward id, 2 because 0 and 1 are in use, and drops the
  // flag so that later ids are ordinary again.
  w.force_next_id(0);
  KVO_Static_Object* stored = o.make(w.next_object_id());
  EXPECT_EQ(stored->id, 0);
  ASSERT_EQ(w.add_object(stored), 1);
  EXPECT_EQ(w.forced_id_flag, 0);
  EXPECT_EQ(w.get_object(0), stored);
  EXPECT_EQ(first->id, 2);
  EXPECT_EQ(w.get_object(2), first);
  // A recycled prototype's object moves to a negative id.
  KVO_Master_Static_Object recycled;
  recycled.recycle_flag = 1;
  KVO_Static_Object* pooled = o.make(5, &recycled);
  w.add_object(pooled);
  // Here the occupant's prototype has recycle_flag set, so it leaves slot 5 for the first negative
  // id, -2, instead of an upward one.
  w.force_next_id(5);
  w.add_object(o.make(w.next_object_id()));
  EXPECT_EQ(pooled->id, -2);
  EXPECT_EQ(w.get_object(-2), pooled);
  // A forced negative id below the cursor moves the cursor past it.
  w.force_next_id(-40);
  EXPECT_EQ(w.next_negative_object_id(), -40);
  // No add_object follows to consume the forced id, so the flag is cleared by hand before the
  // cursor is asked again.
  w.forced_id_flag = 0;
  EXPECT_EQ(w.next_negative_object_id(), -41);
  // Locals are destroyed in reverse order, recycled before o, and pooled would still point to it
  // while o destroys the object.
  pooled->master = nullptr;   // the prototype goes first
}

TEST(Game_World, ReusePoolsByTypeCode) {
  KVO_Game_World w;
  for (int code : {10, 20, 25, 30, 40, 50, 60}) {
    // Made with plain new because the pool takes the objects over; whoever takes one out owns it
    // again. The last one in comes out first, so b is returned and a stays behind.
    auto* a = new KVO_Static_Object();
    auto* b = new KVO_Static_Object();
    ASSERT_TRUE(w.pool_object(code, a));
    ASSERT_TRUE(w.pool_object(code, b));
    std::unique_ptr<KVO_Static_Object> taken(w.take_pooled_object(code));   // the caller owns it
    EXPECT_EQ(taken.get(), b) << "head first";
    EXPECT_EQ(w.pooled_count(code), 1u);
  }
  // A refused object stays with the caller, which is why one on the stack can be offered for codes
  // without a pool.
  KVO_Static_Object other;
  EXPECT_FALSE(w.pool_object(70, &other));
  EXPECT_FALSE(w.pool_object(80, &other));
  EXPECT_EQ(w.take_pooled_object(80), nullptr);
  // The objects left in the pools go with reset (the sanitizer build sees any leak).
  w.reset();
  for (int code : {10, 20, 25, 30, 40, 50, 60}) EXPECT_EQ(w.pooled_count(code), 0u);
}

TEST(Game_World, PathRegistry) {
  KVO_Game_World w;
  w.time = 1234;
  // Paths are numbered from 1 and stamped with the world's time. The list's head is not counted,
  // so two paths make path_count 2.
  KVO_Path* a = w.new_path();
  KVO_Path* b = w.new_path();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(b->id, 2);
  EXPECT_EQ(a->created, 1234);
  EXPECT_EQ(w.path_count, 2);
  EXPECT_EQ(w.get_path(2), b);
  EXPECT_EQ(w.get_path(-1), nullptr);
  EXPECT_EQ(w.delete_path_by_id(0), 0) << "the head has id 0 and is never deleted";
  EXPECT_EQ(w.delete_path_by_id(7), 0);
  EXPECT_EQ(w.delete_path_by_id(1), 1);
  EXPECT_EQ(w.get_path(1), nullptr);
  EXPECT_EQ(w.path_count, 1);
  EXPECT_EQ(w.delete_path(nullptr), 0);
  EXPECT_EQ(w.delete_path(b), 1);
  EXPECT_EQ(w.path_count, 0);
}

TEST(Game_World, FormationsAndCommonFormation) {
  KVO_Game_World w;
  Owned_Objects o;
  KVO_Formation* f = w.new_formation(1);
  // Argument 0 leaves out the numbering and the counting: formation_count stays 1 although two
  // formations exist.
  KVO_Formation* loose = w.new_formation(0);
  EXPECT_EQ(f->id, 1);
  EXPECT_EQ(loose->id, -1) << "unnumbered until the world gives it an id";
  EXPECT_EQ(w.formation_count, 1);
  int32_t ids[3];
  for (int i = 0; i < 3; ++i) {
    KVO_Static_Object* u = o.make(w.next_object_id());
    // No formation 7 is ever registered; get_common_formation compares the objects' formation_id
    // fields and does not need the formation to exist.
    u->formation_id = 7;
    w.add_object(u);
    ids[i] = u->id;
  }
  EXPECT_EQ(w.get_common_formation(ids, 3), 7);
  EXPECT_EQ(w.get_common_formation(nullptr, 3), -1);
  EXPECT_EQ(w.get_common_formation(ids, 0), -1);
  const int32_t with_missing[] = {ids[0], 999, ids[1]};
  EXPECT_EQ(w.get_common_formation(with_missing, 3), 7) << "ids without objects are skipped";
  w.get_object(ids[2])->formation_id = -1;
  EXPECT_EQ(w.get_common_formation(ids, 3), -1);
  EXPECT_EQ(w.delete_formation(1), 1);
  EXPECT_EQ(w.delete_formation(1), 0);
  EXPECT_EQ(w.get_formation(-1), nullptr);
}

// f absorbs g when g stands closer than 3.0, is not formed and, if the owner's speed rule is 1,
// has nearly the same speed. The distance limit is strict: 2.9 merges and 3.0 does not. A speed
// gap of 0.5 blocks the merge under rule 1 but not under rule 0, while 0.1 passes under rule 1.
TEST(Game_World, MergeFormations) {
  struct Case {
    float gx;              // the second formation's x; both stand at y 0
    float speed_gap;
    int32_t speed_rule;    // the owner's seventh player value
    int32_t g_formed;
    bool merged;
  };
  for (const Case& c : {Case{2.9f, 0, 0, 0, true}, Case{3.0f, 0, 0, 0, false}, Case{1.0f, 0.5f, 0, 0, true},
                        Case{1.0f, 0.5f, 1, 0, false}, Case{1.0f, 0.1f, 1, 0, true}, Case{1.0f, 0, 0, 1, false}}) {
    KVO_Game_World w;
    w.players.push_back(std::make_unique<KVO_Player>(&w, 0));
    w.players[0]->player_value_7 = c.speed_rule;
    KVO_Master_Static_Object soldier;
    soldier.unit_class = 32;
    // Declared after soldier so that the units are destroyed before the prototype they point to.
    Owned_Objects o;
    KVO_Formation* f = w.new_formation(1);
    KVO_Formation* g = w.new_formation(1);
    f->player = g->player = 0;
    for (KVO_Formation* into : {f, g})
      for (int i = 0; i < 2; ++i) {
        KVO_Static_Object* u = o.make(w.next_object_id(), &soldier);
        w.add_object(u);
        ASSERT_EQ(into->add_member(u->id, -1), 1);
      }
    // With x 1 and altitude 5 the full distance would be about 5.1, over the limit; the pair
    // merges because the measure leaves the altitude out.
    g->set_position(c.gx, 0.0f, 5.0f);   // the altitude does not count
    g->max_speed = c.speed_gap;
    g->formed = c.g_formed;
    const int32_t list[] = {-1, f->id, 99, g->id};
    f->set_merge_list(list, 4);
    w.merge_formations();
    EXPECT_EQ(f->merge_list[2], -1) << "the missing formation 99 is struck out";
    EXPECT_EQ(f->merge_list[3] == -1, c.g_formed == 1) << "so is a formed one";
    EXPECT_EQ(g->member_count == 0, c.merged) << c.gx << " " << c.speed_gap;
    EXPECT_EQ(f->member_count, c.merged ? 4 : 2);
  }
}

TEST(Game_World, AiTokenAndAllowance) {
  KVO_Game_World w;
  w.pass_ai_token(3);
  EXPECT_EQ(w.ai_token, -1) << "no computer player";
  for (int16_t n = 0; n < 4; ++n) w.players.push_back(std::make_unique<KVO_Player>(&w, n));
  w.players[2]->player_type = 3;
  w.pass_ai_token(3);
  EXPECT_EQ(w.ai_token, 2);
  // The search walks on from the holder and wraps at the end of players. From 2 it visits 3, 0, 1
  // and then 2 itself, so a lone computer player gets the token back; once player 1 has type 3 the
  // walk stops there.
  w.pass_ai_token(3);
  EXPECT_EQ(w.ai_token, 2) << "a single computer player keeps the token";
  w.players[1]->player_type = 3;
  w.pass_ai_token(3);
  EXPECT_EQ(w.ai_token, 1) << "wraps around";
  w.ai_allowance = 5;
  w.consume_ai_allowance(3);
  EXPECT_EQ(w.ai_allowance, 2);
  w.consume_ai_allowance(9);
  EXPECT_EQ(w.ai_allowance, 0);
}

TEST(Game_World, ResetAndClock) {
  KVO_Game_World w;
  Owned_Objects o;
  w.add_object(o.make(w.next_object_id()));
  w.time = 500;
  w.world_state = 0;
  w.rule_file_checksum = 9;
  w.campaign_position = {1, 2, 3};
  w.players.push_back(std::make_unique<KVO_Player>(&w, 0));
  w.reset();
  EXPECT_EQ(w.get_object(0), nullptr);
  EXPECT_EQ(w.next_object_id(), 0);
  EXPECT_EQ(w.time, 0u);
  EXPECT_EQ(w.world_state, 2);
  EXPECT_EQ(w.rule_file_checksum, 0);
  EXPECT_EQ(w.campaign_position[0], -1);
  EXPECT_TRUE(w.players.empty());
  w.id_cursor = 40;
  w.player_time[3] = 7;
  w.clear_clock();
  EXPECT_EQ(w.id_cursor, 0);
  EXPECT_EQ(w.get_player_time(3), 0);
  EXPECT_EQ(w.get_player_time(9), 0);
}

TEST(Game_World, MapSettingsWithAndWithoutMap) {
  KVO_Game_World w;
  // Without a map the getters answer fixed defaults, visible 1 and fog 0, instead of reaching
  // through a null pointer.
  EXPECT_EQ(w.get_map_visible(), 1);
  EXPECT_EQ(w.get_map_fog(), 0);
  w.map = std::make_unique<KVO_Map>(&w);
  w.set_map_visible(1);
  w.set_map_fog(0);
  EXPECT_EQ(w.map->all_visible, 1);
  EXPECT_EQ(w.map->fog, 0);
  w.map->new_map(3, 2);
  EXPECT_EQ(w.map_width(), 3);
  EXPECT_EQ(w.tile(2, 1), w.map->get_tile(2, 1));
  EXPECT_EQ(w.tile(3, 0), nullptr);
}

TEST(Game_World, FindObjectOnTile) {
  KVO_Game_World w;
  w.map = std::make_unique<KVO_Map>(&w);
  w.map->new_map(4, 4);
  KVO_Player p1(&w, 1), p2(&w, 2);
  KVO_Master_Static_Object tree, soldier;
  tree.unit_class = 15;
  soldier.unit_class = 6;
  Owned_Objects o;
  KVO_Static_Object* a = o.make(1, &tree);
  a->owner = &p1;
  KVO_Static_Object* b = o.make(2, &soldier);
  b->owner = &p2;
  KVO_Tile* t = w.map->get_tile(1, 2);
  w.map->add_tile_object(t, a);
  w.map->add_tile_object(t, b);
  int32_t count = -5;
  // The first argument is an owner number, -1 for any, the second a unit class, and the last
  // reverses the owner test. The result is the object's id, or -1. count receives the number of
  // objects on the tile before filtering: 2 here, although one soldier matches.
  EXPECT_EQ(w.find_object_on_tile(-1, 6, 1, 2, count, 0), 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(w.find_object_on_tile(1, 6, 1, 2, count, 0), -1);
  EXPECT_EQ(w.find_object_on_tile(1, 6, 1, 2, count, 1), 2) << "not owned by player 1";
  EXPECT_EQ(w.find_object_on_tile(1, 15, 1, 2, count, 0), 1);
  // Column 4 is past a map 4 wide: nothing is found, and count is still written, as 0.
  EXPECT_EQ(w.find_object_on_tile(1, 15, 4, 2, count, 0), -1);
  EXPECT_EQ(count, 0);
}

TEST(World_Seams, ApplicationObjectMakesAndDrivesTheWorld) {
  program_info info{};
  basegame g(&info, 0);
  KVO_Game_World* w = g.create_world();
  ASSERT_NE(w, nullptr);
  g.world = w;
  w->time = 4321;
  EXPECT_EQ(seam::world_time(g), 4321u);
  seam::world_mark_changed(g);
  EXPECT_EQ(w->hold_clock, 1);
  w->map = std::make_unique<KVO_Map>(w);
  seam::world_set_map_visible(g, 1);
  seam::world_set_map_fog(g, 0);
  EXPECT_EQ(w->get_map_visible(), 1);
  EXPECT_EQ(w->get_map_fog(), 0);
  seam::world_stop_sounds(g);
  seam::world_stop_sounds_if(g, 1);
  // Closing the sound driver walks the world's sound table, empty slots included: every
  // variant is left without a wave buffer and idle.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("2\n50300 a 60 -1 -1\n50301 b 40 -1 -1\n", f);
  std::rewind(f);
  w->sounds.push_back(std::make_unique<KVO_Sound>(f, 0));
  std::fclose(f);
  w->sounds.push_back(nullptr);
  ASSERT_EQ(w->sounds[0]->variants.size(), 2u);
  for (const auto& v : w->sounds[0]->variants) ASSERT_EQ(v.state, 0);
  seam::world_reset_sound_buffers(g, nullptr);
  for (const auto& v : w->sounds[0]->variants) {
    EXPECT_EQ(v.state, 2);
    EXPECT_EQ(v.wave, nullptr);
  }
  // The world is destroyed and g.world cleared, so w dangles from here on and world_time falls
  // back to 0.
  seam::delete_world(g);
  EXPECT_EQ(g.world, nullptr);
  EXPECT_EQ(seam::world_time(g), 0u);
}

}  // namespace
