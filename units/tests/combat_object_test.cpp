// The combat object's own rules on a real world: capture on sight, the unit visibility list,
// and a missile that keeps its dead launcher's attacks in a private prototype across a save.
#include <gtest/gtest.h>

#include "fight_world.h"
#include "media/kvo_tile_sprite_list.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_missile.h"

using namespace fight_test;

namespace {

// The missile an archer of player 1 fires at the target, as the player's list holds it.
KVO_Missile_Object* fire_at(Fight_World& fw, KVO_Combat_Object* archer, KVO_Combat_Object* target) {
  archer->fire_missile_at_object(target, archer);
  KVO_Missile_Object* missile = nullptr;
  for (KVO_Static_Object* o : fw.world.players[1]->objects->listed())
    if (auto* m = dynamic_cast<KVO_Missile_Object*>(o)) missile = m;
  return missile;
}

// The players' object lists into another world, as a saved game reads them; false when one fails.
bool load_lists(Fight_World& into, const KVO_Memory_Writer (&lists)[4]) {
  for (size_t n = 0; n < 4; ++n) {
    KVO_Player* q = into.world.players[n].get();
    q->objects->delete_all();
    kvo_loading_player = q;
    KVO_Memory_Reader in(lists[n].bytes.data(), lists[n].bytes.size());
    const bool ok = q->objects->load(in, &into.world);
    kvo_loading_player = nullptr;
    if (!ok) return false;
  }
  return true;
}

struct Visibility_Cells {
  std::vector<uint32_t> cells;
  explicit Visibility_Cells(int32_t side) : cells(size_t(side * side), 0) {
    kvo_object_host().visibility_cell = [this, side](int32_t x, int32_t y) -> uint32_t* {
      return (x >= 0 && y >= 0 && x < side && y < side) ? &cells[size_t(y * side + x)] : nullptr;
    };
  }
  uint32_t& at(int32_t x, int32_t y) { return cells[size_t(y * 24 + x)]; }
};

TEST(Combat_Object, ACaptureOnSightUnitGoesToTheFirstHumanPlayerThatSeesIt) {
  Fight_World fw;
  Visibility_Cells v(24);
  fw.world.players[2]->computer_player = 1;
  KVO_Combat_Object* stray = fw.make(0, TARGET, 8.5f, 8.5f, false);
  stray->capture_on_sight = 1;
  v.at(8, 8) = 1u << 2;   // a computer player sees it first
  fw.step();
  EXPECT_EQ(stray->owner->player_number, 0);
  EXPECT_EQ(stray->visibility_word, 1u << 2);
  v.at(8, 8) = (1u << 2) | (1u << 1);
  fw.step();
  EXPECT_EQ(stray->owner->player_number, 1) << "the human player takes it";
  EXPECT_EQ(stray->capture_on_sight, 0) << "a flag of 1 clears";
  v.at(8, 8) = 1u << 3;
  fw.step();
  EXPECT_EQ(stray->owner->player_number, 1) << "once";
}

TEST(Combat_Object, TheUnitVisibilityListFollowsTheCellsOfItsEntries) {
  Fight_World fw;
  Visibility_Cells v(24);
  KVO_Combat_Object* small = fw.make(1, TARGET, 5.5f, 5.5f, false);
  KVO_Player& p = *fw.world.players[1];
  auto big_master = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(p.masters[TARGET].get()));
  big_master->x_radius = big_master->y_radius = 1.0f;
  big_master->id = big_master->base_id = WORKER;
  p.masters[WORKER] = std::move(big_master);
  KVO_Combat_Object* big = fw.make(1, WORKER, 10.0f, 10.0f, false);
  KVO_Unit_Visibility_List list;
  list.add(small);
  list.add(big);
  EXPECT_EQ(list.capacity(), 256);
  v.at(5, 5) = 2;
  v.at(9, 9) = 4;   // the block ending at the big one's tile
  v.at(10, 9) = 8;
  v.at(11, 11) = 16;   // outside it
  list.update();
  EXPECT_EQ(small->visibility_word, 2u);
  EXPECT_EQ(big->visibility_word, 12u);
  list.remove(small);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.entries[0].object, big) << "the last entry took the removed one's place";
}

// The visible-object lists as a saved game reads them name units for players their words do
// not (the words are worked out at the next step), as the sight refresh here does: a unit
// that goes leaves every list that holds it all the same, so none keeps its slots.
TEST(Combat_Object, AUnitThatGoesLeavesEveryVisibleObjectListThatHoldsIt) {
  Fight_World fw;
  KVO_Combat_Object* a = fw.make(1, TARGET, 5.5f, 5.5f, false);
  KVO_Combat_Object* b = fw.make(2, TARGET, 6.5f, 6.5f, false);
  KVO_Combat_Object* c = fw.make(3, TARGET, 7.5f, 7.5f, false);
  ASSERT_TRUE(a && b && c);
  refresh_sight(fw);
  const KVO_Visible_Object_Lists& lists = *fw.world.map->visible_objects;
  const int32_t unit_class = c->master->unit_class;
  for (KVO_Combat_Object* o : {a, b, c}) ASSERT_EQ(o->visibility_word, 0u);
  ASSERT_EQ(lists.get_entries(1, unit_class).size(), 3u);
  const int32_t kept = c->id;
  fw.world.players[1]->objects->delete_all();
  fw.world.players[2]->objects->delete_all();
  for (int32_t p = 0; p < 4; ++p) {
    const auto entries = lists.get_entries(p, unit_class);
    ASSERT_EQ(entries.size(), 1u) << "player " << p;
    EXPECT_EQ(entries[0].id, kept) << "player " << p;
    EXPECT_EQ(c->visible_slots.index[size_t(p)], 0) << "player " << p;
  }
  // The one left goes as well, and the lists are empty.
  fw.world.players[3]->objects->delete_all();
  for (int32_t p = 0; p < 4; ++p) EXPECT_TRUE(lists.get_entries(p, unit_class).empty()) << "player " << p;
}

// A melee blow {4: 6} against base armour 1 does 5; the defender's terrain-damage table, a
// row of the world's terrain tables, scales it by its value for the terrain the defender
// stands on, never below 1.
TEST(Combat_Object, TheDefendersTerrainDamageTableScalesABlowByItsTerrain) {
  constexpr uint8_t GROUND = 5, OTHER = 6;
  struct Case {
    const char* name;
    int16_t table;     // the defender's terrain-damage table
    float on_ground;   // the table's value for the defender's terrain
    float on_other;    // its value for another terrain
    float blow;
  };
  const Case cases[] = {
      {"a value of 2 doubles the blow", 1, 2.0f, 1.0f, 10},
      {"a value below 1 counts 1", 1, 0.5f, 1.0f, 5},
      {"another terrain's value does not count", 1, 1.0f, 3.0f, 5},
      {"no table", -1, 2.0f, 2.0f, 5},
      {"a table the world does not have", 7, 2.0f, 2.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight_World fw;
    std::vector<float> row(KVO_Terrain_Entry::TABLE_SIZE, 1.0f);
    row[GROUND] = c.on_ground;
    row[OTHER] = c.on_other;
    fw.world.restriction_factors.push_back(row);
    static_cast<KVO_Master_Combat_Object*>(fw.world.players[2]->masters[TARGET].get())->terrain_damage_table = c.table;
    fw.world.map->get_tile(10, 10)->terrain = GROUND;
    fw.world.map->get_tile(9, 10)->terrain = OTHER;
    fw.world.map->ground_index->fill_terrain_classes();
    KVO_Combat_Object* target = fw.make(2, TARGET, 10.5f, 10.5f, false);
    KVO_Combat_Object* melee = fw.make(1, MELEE, 8.5f, 10.5f);
    melee->unit_ai->set_stance(STANCE_AGGRESSIVE);
    skarn_srand(3);
    ASSERT_TRUE(melee->command_attack(target->id, 0));
    const float full = target->hit_points;
    for (int i = 0; i < 300 && target->hit_points == full; ++i) fw.step();
    EXPECT_FLOAT_EQ(full - target->hit_points, c.blow);
  }
}

TEST(Combat_Object, AMissileKeepsItsDeadLaunchersAttacksAcrossASave) {
  Fight_World fw;
  KVO_Combat_Object* archer = fw.make(1, ARCHER, 5.5f, 5.5f);
  KVO_Combat_Object* target = fw.make(2, TARGET, 12.5f, 5.5f, false);
  KVO_Missile_Object* missile = fire_at(fw, archer, target);
  ASSERT_NE(missile, nullptr);
  KVO_Master_Static_Object* shared = missile->master;
  archer->state = KVO_Static_Object::STATE_DYING;
  missile->get_actions()->update();
  ASSERT_EQ(missile->owns_master, 1);
  auto* own = dynamic_cast<KVO_Master_Combat_Object*>(missile->master);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(missile->master, shared);
  EXPECT_EQ(own->attacks, (Amount_List{{3, 5}})) << "the archer's attacks, not the arrow's";

  KVO_Memory_Writer record, lists[4];
  missile->save(record);
  for (size_t n = 0; n < 4; ++n) fw.world.players[n]->objects->save(lists[n]);

  // The lists into a new world, as a saved game reads them.
  Fight_World fw2;
  ASSERT_TRUE(load_lists(fw2, lists));
  KVO_Player* p = fw2.world.players[1].get();
  for (auto& q : fw2.world.players) q->objects->rebuild_after_load();
  auto* back = dynamic_cast<KVO_Missile_Object*>(fw2.world.get_object(missile->id));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->owns_master, 1);
  KVO_Master_Static_Object* shared2 = p->masters[ARROW].get();
  auto* copy = dynamic_cast<KVO_Master_Combat_Object*>(back->master);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(back->master, shared2) << "its own copy";
  EXPECT_EQ(copy->attacks, own->attacks);
  KVO_Memory_Writer again;
  back->save(again);
  EXPECT_EQ(again.bytes, record.bytes);
  // Removal gives the object the owner's prototype of the same id back before it goes.
  back->remove_from_world();
  EXPECT_EQ(static_cast<KVO_Master_Combat_Object*>(shared2)->attacks, (Amount_List{{3, 1}}));
  EXPECT_EQ(fw2.world.get_object(missile->id), nullptr);
}

}  // namespace

namespace {

// The ground flag a placed unit's record carries must be the one a loaded unit finds again.
TEST(Combat_Object, AUnitThatNeverMovedSavesTheSameBytesAfterALoad) {
  Fight_World fw;
  KVO_Combat_Object* post = fw.make(2, TARGET, 9.5f, 9.5f, false);
  EXPECT_EQ(post->on_ground, 1);
  KVO_Memory_Writer first, list;
  post->save(first);
  fw.world.players[2]->objects->save(list);
  Fight_World fw2;
  KVO_Player* p = fw2.world.players[2].get();
  p->objects->delete_all();
  kvo_loading_player = p;
  KVO_Memory_Reader in(list.bytes.data(), list.bytes.size());
  ASSERT_TRUE(p->objects->load(in, &fw2.world));
  kvo_loading_player = nullptr;
  p->objects->rebuild_after_load();
  KVO_Static_Object* back = fw2.world.get_object(post->id);
  ASSERT_NE(back, nullptr);
  KVO_Memory_Writer again;
  back->save(again);
  EXPECT_EQ(again.bytes, first.bytes);
}

}  // namespace

// An arrow that goes on after a hit leaves its hit mark on the map.
TEST(Combat_Object, APassThroughMissileLeavesItsHitMarkOnTheMap) {
  Fight_World fw;
  auto* arrow = dynamic_cast<KVO_Master_Missile_Object*>(fw.world.players[1]->masters[ARROW].get());
  ASSERT_NE(arrow, nullptr);
  arrow->missile_values[2] = 1;   // the target and hostiles on the way
  arrow->missile_values[3] = 1;   // goes on after a hit
  arrow->dying_sprite = fw.sprite(FLYING);
  ASSERT_NE(fw.world.tile_sprites, nullptr);
  const int32_t marks = fw.world.tile_sprites->active_count();
  KVO_Combat_Object* archer = fw.make(1, ARCHER, 5.5f, 5.5f);
  KVO_Combat_Object* target = fw.make(2, TARGET, 9.5f, 5.5f, false);
  const float full = target->hit_points;
  archer->fire_missile_at_object(target, archer);
  for (int i = 0; i < 200 && target->hit_points == full; ++i) fw.step();
  ASSERT_LT(target->hit_points, full) << "the arrow struck";
  EXPECT_EQ(fw.world.tile_sprites->active_count(), marks + 1);
}

// Whether a missile flies free is not saved: a load must find it again, or a missile come down
// at the end of its flight leaves the ground and the loaded game goes another way.
TEST(Combat_Object, AMissileLoadsInTheFlightItWasSavedIn) {
  struct Case {
    const char* name;
    bool landed;   // stepped until it stands on the ground, else one step into its flight
  };
  for (const Case& c : {Case{"in flight", false}, Case{"come down", true}}) {
    Fight_World fw;
    KVO_Combat_Object* archer = fw.make(1, ARCHER, 5.5f, 5.5f);
    KVO_Combat_Object* target = fw.make(2, TARGET, 12.5f, 5.5f, false);
    KVO_Missile_Object* missile = fire_at(fw, archer, target);
    ASSERT_NE(missile, nullptr) << c.name;
    const int32_t id = missile->id;
    fw.step();
    for (int i = 0; c.landed && i < 200 && fw.world.get_object(id) && !missile->on_ground; ++i) fw.step();
    ASSERT_EQ(fw.world.get_object(id), missile) << c.name;
    ASSERT_EQ(missile->on_ground, c.landed ? 1 : 0) << c.name;

    KVO_Memory_Writer lists[4];
    for (size_t n = 0; n < 4; ++n) fw.world.players[n]->objects->save(lists[n]);
    Fight_World fw2;
    ASSERT_TRUE(load_lists(fw2, lists)) << c.name;
    for (auto& q : fw2.world.players) q->objects->rebuild_after_load();
    auto* back = dynamic_cast<KVO_Missile_Object*>(fw2.world.get_object(id));
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(back->free_flight, missile->free_flight) << c.name;
    EXPECT_EQ(back->on_ground, missile->on_ground) << c.name;
    EXPECT_FLOAT_EQ(back->z, missile->z) << c.name;
    KVO_Memory_Writer again;
    fw2.world.players[1]->objects->save(again);
    EXPECT_EQ(again.bytes, lists[1].bytes) << c.name << ": save, load, save";
  }
}
