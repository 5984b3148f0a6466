// Task lists: records, can_do_task and the task search of both layers.
#include "world/kvo_task_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"

namespace {

// A task line: id, default, action type, target class, target prototype, target terrain,
// resource type and the rest at plain values.
std::string task(int id, int action, int target_class, int target_master, int resource = -1, int relation = 0,
                 int terrain = -1) {
  std::ostringstream s;
  // The six -1 at the end include the sprite numbers; with the line break they make 18 characters,
  // which RecordsRoundTrip replaces as one piece.
  s << "1 " << id << " 0 " << action << ' ' << target_class << ' ' << target_master << ' ' << terrain << ' '
    << resource << " -1 -1 -1 0.5 0.25 1.5 0 0.0 0 0 0 0 " << relation << " 0 0 -1 -1 -1 -1 -1 -1\n";
  return s.str();
}

// The fixture for task searches: actor belongs to player 1 and works from the prototype villager,
// while the tests supply the target. They are linked by plain pointers to members of the same
// fixture, so changing villager or me in a test reaches actor at once. load() fills the list, and
// find() then asks it for a fitting task, with nullptr when there is none.
struct Task_Fixture : ::testing::Test {
  Sprite_Table sprites;
  Sound_Table sounds;
  VORSK_Task_List list;
  KVO_Player me{nullptr, 1}, other{nullptr, 2}, gaia{nullptr, 0};
  VORSK_Master_Combat_Object villager;
  KVO_Static_Object actor;
  void SetUp() override {
    villager.unit_class = 4;
    actor.master = &villager;
    actor.owner = &me;
  }
  void load(const std::string& lines, int count) {
    // Kept in a named variable so that the text outlives the scanner reading it. A failed
    // ASSERT_TRUE leaves load() alone; the test that called it goes on.
    const std::string text = std::to_string(count) + "\n" + lines;
    KVO_Text_Scanner in(text);
    ASSERT_TRUE(list.read_text(in, sprites, sounds));
  }
  KVO_Task* find(KVO_Static_Object* target, int wanted = -1) {
    // The two -1 stand where a position would go, because a target is given. A wanted type of -1
    // asks for no particular action.
    return list.find_task_for_target(&actor, &villager, target, -1, -1, 0, wanted, 0);
  }
};

TEST_F(Task_Fixture, RecordsRoundTrip) {
  for (int i = 0; i < 4; ++i) sprites.push_back(std::make_unique<KVO_Sprite>(int16_t(i)));
  std::string with_sprite = task(7, 5, 15, -1, 1);
  with_sprite.replace(with_sprite.find("-1 -1 -1 -1 -1 -1\n"), 18, "3 -1 2 -1 -1 -1\n");
  load(task(1, 7, 6, -1) + with_sprite, 2);
  ASSERT_EQ(list.task_count(), 2);
  EXPECT_EQ(list.tasks[1]->working_sprite, nullptr);
  // The first of the six columns is the moving sprite: 3 becomes sprites[3], while a column of -1
  // becomes a null pointer.
  EXPECT_EQ(list.tasks[1]->moving_sprite, sprites[3].get());
  KVO_Memory_Writer w;
  list.write(w);
  EXPECT_EQ(w.bytes.size(), 2u + 2 * 59) << "59 bytes a task";
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  VORSK_Task_List back;
  ASSERT_TRUE(back.read(r, sprites, sounds));
  KVO_Memory_Writer again;
  back.write(again);
  EXPECT_EQ(again.bytes, w.bytes);
  // A kind other than 1, a short record and a sprite outside the table are refused.
  std::vector<uint8_t> bad = w.bytes;
  // Byte 2 is the kind of the first record, since the list opens with a two-byte count. The 40
  // bytes used further down end inside that record, which needs 2 + 59 = 61, and sprite 9 does not
  // exist among four.
  bad[2] = 2;
  KVO_Memory_Reader r2(bad.data(), bad.size());
  EXPECT_FALSE(back.read(r2, sprites, sounds));
  KVO_Memory_Reader r3(w.bytes.data(), 40);
  EXPECT_FALSE(back.read(r3, sprites, sounds));
  std::string outside = task(7, 5, 15, -1);
  outside.replace(outside.find("-1 -1 -1 -1 -1 -1\n"), 18, "9 -1 -1 -1 -1 -1\n");
  const std::string text = "1\n" + outside;
  KVO_Text_Scanner in(text);
  EXPECT_FALSE(back.read_text(in, sprites, sounds));
}

TEST_F(Task_Fixture, CanDoTask) {
  KVO_Task t;
  t.owner_relation = 4;
  EXPECT_TRUE(list.can_do_task(&t, &actor, &actor)) << "relation 4 passes for the unit itself";
  t.owner_relation = 1;
  EXPECT_FALSE(list.can_do_task(&t, &actor, &actor));
  KVO_Static_Object enemy;
  enemy.owner = &other;
  t.owner_relation = 2;
  EXPECT_TRUE(list.can_do_task(&t, &actor, &enemy));
  me.stances[2] = 0;
  EXPECT_FALSE(list.can_do_task(&t, &actor, &enemy)) << "an ally";
  // Relation 0 does not refuse the ally, so the resource decides: a target without one fails, and
  // type 2 with an amount of 5 passes.
  t.owner_relation = 0;
  t.needs_resource = 1;
  EXPECT_FALSE(list.can_do_task(&t, &actor, &enemy));
  enemy.resource_type = 2;
  enemy.resource_amount = 5;
  EXPECT_TRUE(list.can_do_task(&t, &actor, &enemy));
  t.action_type = 106;
  EXPECT_FALSE(list.can_do_task(&t, &actor, &enemy));
}

TEST_F(Task_Fixture, StoredFirstWinsAndTheEngineIgnoresTheWantedType) {
  load(task(1, 7, 6, -1) + task(2, 8, 6, -1) + task(3, 5, -1, 77), 3);
  KVO_Master_Static_Object soldier;
  soldier.unit_class = 6;
  KVO_Static_Object target;
  target.master = &soldier;
  target.owner = &other;
  EXPECT_EQ(find(&target)->id, 1);
  EXPECT_EQ(find(&target, 8)->id, 1) << "the fallback searches with -1";
  soldier.id = 77;
  EXPECT_EQ(find(&target)->id, 3) << "the target prototype is tried before the class";
}

TEST_F(Task_Fixture, DropOff) {
  load(task(1, 5, -1, -1, 0) + task(2, 5, -1, -1, 1) + task(3, 7, 80, -1), 3);
  actor.resource_type = 1;
  actor.resource_amount = 10;
  KVO_Master_Static_Object mill, mine_camp;
  mill.id = 562;
  mill.unit_class = 80;
  mine_camp.id = 584;
  mine_camp.unit_class = 80;
  KVO_Static_Object site;
  site.master = &mill;
  site.owner = &me;
  // Tasks 1 and 2 share an action and differ in resource; actor carries resource 1, so task 2 is
  // chosen. Both prototypes have class 80, so the different answer for mine_camp comes from its
  // id, 584.
  EXPECT_EQ(find(&site)->id, 2);
  site.master = &mine_camp;
  EXPECT_EQ(find(&site)->id, 3) << "not a drop-off of resource 1: the search goes on";
}

TEST_F(Task_Fixture, GarrisonAndFriendlyTargets) {
  load(task(1, 13, -1, -1) + task(2, 7, 6, -1), 2);
  KVO_Master_Static_Object friend_unit;
  friend_unit.unit_class = 6;
  KVO_Static_Object target;
  target.master = &friend_unit;
  target.owner = &me;
  // Task 2 would fit class 6, but the friendly target stops the default search; asking for action
  // 13 outright gets its task.
  EXPECT_EQ(find(&target), nullptr) << "a friendly living target with an action-13 task";
  EXPECT_EQ(find(&target, 13)->id, 1);
  EXPECT_EQ(find(&target, 3), nullptr) << "not enterable";
  VORSK_Master_Building_Object tower;
  tower.garrison_capacity = 5;
  tower.garrison_mask = 2;   // classes 44, 46, 49, 50, 52, 55
  KVO_Static_Object building;
  building.master = &tower;
  building.owner = &me;
  load(task(1, 3, 18, -1), 1);
  villager.unit_class = 44;
  EXPECT_EQ(find(&building, 3)->id, 1);
  villager.unit_class = 47;
  EXPECT_EQ(find(&building, 3), nullptr) << "class 47 is not in the mask";
}

TEST_F(Task_Fixture, PositionsByTerrain) {
  KVO_Game_World world;
  KVO_Map map(&world);
  map.new_map(4, 4);
  map.get_tile(2, 3)->terrain = 9;
  list.map = &map;
  load(task(1, 5, -1, -1, -1, 0, 9), 1);
  // Position (2.5, 3.5) falls in tile (2, 3), the one with terrain 9. An x of 1.5 is the tile next
  // to it, and 9.5 lies outside the 4 x 4 map and finds nothing.
  EXPECT_EQ(list.find_task_for_target(&actor, &villager, nullptr, 2.5f, 3.5f, 0, -1, 0)->id, 1);
  EXPECT_EQ(list.find_task_for_target(&actor, &villager, nullptr, 1.5f, 3.5f, 0, -1, 0), nullptr);
  EXPECT_EQ(list.find_task_for_target(&actor, &villager, nullptr, 9.5f, 3.5f, 0, -1, 0), nullptr);
  EXPECT_EQ(list.find_task_for_target(&actor, &villager, nullptr, 2.5f, 3.5f, 0, -1, 2), nullptr) << "mode 2";
}

}  // namespace
