// The game unit: the factory by type code, the one-point rule and kill statistics,
// regeneration, volleys, a transport's releases, the private prototype and the saved record.
#include <cmath>

#include "game_objects_world.h"
#include "objects/kvo_missile_object.h"
#include "objects/kvo_object_list.h"

using namespace game_objects_test;

namespace {

std::vector<uint8_t> record_of(KVO_Static_Object* o) {
  KVO_Memory_Writer out;
  o->save(out);
  return out.bytes;
}

// Counts the listed objects of one player by prototype id. Objects without a prototype are passed
// over, and the comparison adds 0 or 1.
int32_t count_of(KVO_Player& p, int16_t id) {
  int32_t n = 0;
  for (KVO_Static_Object* o : p.objects->listed()) n += o->master && o->master->id == id;
  return n;
}

TEST_F(Game_Objects, ThePrototypesOfTheGameMakeItsUnitsAndBuildings) {
  KVO_Static_Object* u = make(1, SOLDIER, 5, 5);
  KVO_Static_Object* b = make(1, BARRACKS, 20, 20);
  ASSERT_NE(dynamic_cast<VORSK_Combat_Object*>(u), nullptr);
  ASSERT_NE(dynamic_cast<VORSK_Building_Object*>(b), nullptr);
  EXPECT_EQ(u->type_code, 70);
  EXPECT_EQ(b->type_code, 80);
  EXPECT_NE(u->get_unit_ai(), nullptr) << "a class-6 unit has a mind";
  EXPECT_EQ(b->get_unit_ai(), nullptr) << "class-3 buildings have none";
  // The 50 is the soldier's price. The barracks is still a site and adds its own only when
  // complete() runs.
  EXPECT_FLOAT_EQ(player(1).attributes[98], 50) << "units count their cost when made, buildings when finished";
}

TEST_F(Game_Objects, EveryHitCostsAtLeastOneHitPointAndAKillIsCounted) {
  VORSK_Combat_Object* a = unit(1, SOLDIER, 5, 5);
  VORSK_Combat_Object* d = unit(2, SOLDIER, 6, 5);
  d->hit_points = 10;
  // Without attack entries the computed loss is 0 and is raised to 1, so 10 becomes 9. The next
  // hit has an attack of 100 but a multiplier of 0, and again costs exactly one point.
  d->take_damage(0, nullptr, 1.0f, a);   // a loss of 0
  EXPECT_FLOAT_EQ(d->hit_points, 9);
  const KVO_Attack_Entry hard{4, 100};
  d->take_damage(1, &hard, 0.0f, a);     // no factor, no loss
  EXPECT_FLOAT_EQ(d->hit_points, 8);
  d->hit_points = 1;
  // From 1 hit point the minimum loss is enough to kill, and that sets off the statistics checked
  // below.
  d->take_damage(0, nullptr, 1.0f, a);
  EXPECT_LT(d->hit_points, 1);
  EXPECT_FLOAT_EQ(player(1).attributes[20], 1) << "kills";
  EXPECT_FLOAT_EQ(player(2).attributes[154], 1) << "losses";
  // The per-opponent counters are a base plus a player number: 68 + 2 for the killer's record
  // against player 2, and 135 + 1 for the victim's record against player 1.
  EXPECT_FLOAT_EQ(player(1).attributes[68 + 2], 1);
  EXPECT_FLOAT_EQ(player(2).attributes[135 + 1], 1);
  EXPECT_FLOAT_EQ(player(1).attributes[170], 50);
  EXPECT_FLOAT_EQ(player(2).attributes[152], 50);
  const float hp = d->hit_points;
  // Without this stop a corpse could be killed and counted again.
  d->take_damage(1, &hard, 1.0f, a);
  EXPECT_FLOAT_EQ(d->hit_points, hp) << "nothing below 1 is hit again";
}

TEST_F(Game_Objects, RegenerationNeedsDamageAndALivingUnit) {
  const struct {
    const char* name;
    float hit_points;
    float after_three_seconds;
  } cases[] = {{"at its maximum", 20, 20}, {"below one", 0.9f, 0.9f}, {"damaged", 10, 11}};
  for (const auto& c : cases) {
    VORSK_Combat_Object* r = unit(1, RIDER, 5, 5);
    r->hit_points = c.hit_points;
    // Starting at 0.5, three seconds make 3.5. One hit point uses up 2 of them, which takes 10 to
    // 11 and leaves 1.5. At full health the clock stands still, so time does not build up for a
    // later wound.
    r->regen_elapsed = 0.5f;
    for (int i = 0; i < 3; ++i) r->regenerate();
    EXPECT_FLOAT_EQ(r->hit_points, c.after_three_seconds) << c.name;
    if (c.hit_points == 20) {
      EXPECT_FLOAT_EQ(r->regen_elapsed, 0.5f) << "the time waits";
    }
    if (c.hit_points == 10) {
      EXPECT_FLOAT_EQ(r->regen_elapsed, 1.5f) << "the remainder stays";
    }
  }
}

TEST_F(Game_Objects, AVolleyOfThreeOfFiveFliesInThreeShotsAFiftiethApart) {
  VORSK_Combat_Object* t = unit(1, TOWER, 10, 10);
  VORSK_Combat_Object* target = unit(2, SOLDIER, 14, 10);
  ASSERT_NE(t, nullptr);
  const int32_t before = count_of(player(1), ARROW);
  std::vector<float> reloads;
  for (int shot = 0; shot < 3; ++shot) {
    // While the volley is incomplete, firing replaces the 2 just set with the short gap of 0.05.
    // The third shot leaves the 2 in place and sets volley_fired back to 0.
    t->reload_time_left = 2;   // the attack action starts the reload before it fires
    t->fire_missile_at_object(target, t);
    reloads.push_back(t->reload_time_left);
    EXPECT_EQ(count_of(player(1), ARROW) - before, shot + 1) << "shot " << shot;
  }
  EXPECT_FLOAT_EQ(reloads[0], 0.05f);
  EXPECT_FLOAT_EQ(reloads[1], 0.05f);
  EXPECT_FLOAT_EQ(reloads[2], 2) << "then the normal reload";
  EXPECT_EQ(t->volley_fired, 0);
  // One projectile per volley: only the main one.
  t->projectile_count = 1;
  // The earlier three arrows are still listed, so a single new one makes four.
  t->fire_missile_at_object(target, t);
  EXPECT_EQ(count_of(player(1), ARROW) - before, 4);
  EXPECT_EQ(t->volley_fired, 0);
}

TEST_F(Game_Objects, ADyingTransportSetsTenOfTwelveDownAtItsFixedSpots) {
  VORSK_Combat_Object* boat = unit(1, TRANSPORT, 20, 20);
  std::vector<VORSK_Combat_Object*> inside;
  // The units go in one after another, and their order of entry decides which spot each of the
  // first ten gets.
  for (int i = 0; i < 12; ++i) {
    inside.push_back(unit(1, SOLDIER, 20, 22));
    ASSERT_TRUE(inside.back()->enter_object(boat, 1)) << i;
  }
  // The change of state alone empties the transport; no step has to run in between.
  boat->set_state(KVO_Static_Object::STATE_DYING);
  const float W = 1.0f, L = 0.5f, x = 20, y = 20;
  // The spots lie half a unit outside the half-sizes 1 and 0.5: the first is (20, 19), the fourth
  // (21.5, 20). The last two repeat the sides a further half unit out, at x = 18 and x = 22.
  const float spots[10][2] = {{x, y - L - 0.5f},         {x, y + L + 0.5f},         {x - W - 0.5f, y},
                              {x + W + 0.5f, y},         {x - W - 0.5f, y - L - 0.5f}, {x + W + 0.5f, y - L - 0.5f},
                              {x + W + 0.5f, y + L + 0.5f}, {x - W - 0.5f, y + L + 0.5f}, {x - W - 1, y},
                              {x + W + 1, y}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(inside[size_t(i)]->container, nullptr) << i;
    EXPECT_FLOAT_EQ(inside[size_t(i)]->x, spots[i][0]) << i;
    EXPECT_FLOAT_EQ(inside[size_t(i)]->y, spots[i][1]) << i;
  }
  for (int i = 10; i < 12; ++i) {
    const VORSK_Combat_Object* u = inside[size_t(i)];
    if (u->container) continue;   // the search may find no spot; the unit then stays in
    EXPECT_GT(std::fabs(u->x - x) + std::fabs(u->y - y), 0.5f) << "beside it";
  }
}

TEST_F(Game_Objects, AChangeOfOwnerToAPlayerWithoutThePrototypeChangesNothing) {
  VORSK_Combat_Object* u = unit(1, SOLDIER, 5, 5);
  // Player 2 loses the soldier prototype, so the unit would have nothing to point to after the
  // change. The refusal has to come before any statistic moves or a private copy is made.
  player(2).masters[SOLDIER].reset();
  const float military = player(1).attributes[40];
  u->change_owner(&player(2));
  EXPECT_EQ(u->owner, &player(1));
  EXPECT_FALSE(u->get_has_private_master());
  EXPECT_FLOAT_EQ(player(1).attributes[40], military);
}

TEST_F(Game_Objects, AUnitWithItsPrivatePrototypeAndMindSavesLoadsAndSavesTheSameBytes) {
  VORSK_Combat_Object* u = unit(1, SOLDIER, 5.5f, 6.25f);
  // The private copy belongs to this unit, so the 77 must travel inside its record; the player's
  // shared soldier does not change.
  ASSERT_EQ(u->make_private_master(), 1);
  u->master->hit_points = 77;   // changed for this unit alone
  u->salvage = {1, 2, 3, 4, 5, 6};
  u->release_countdown = 3;
  u->increment_freeze();
  u->remembered_level = 2;
  u->remembered_target_id = 99;
  u->remembered_x = 1.5f;
  u->regen_elapsed = 0.75f;
  u->worker_count = 2;
  u->healer_count = 1;
  u->volley_fired = 1;
  EXPECT_FLOAT_EQ(u->get_max_speed(), 0) << "frozen";
  const std::vector<uint8_t> first = record_of(u);
  delete u;

  KVO_Memory_Reader in(first.data() + 1, first.size() - 1);
  auto* again = dynamic_cast<VORSK_Combat_Object*>(vorsk_load_object(first[0], in, world.get()));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in.position(), first.size() - 1);
  EXPECT_TRUE(again->get_has_private_master());
  EXPECT_EQ(again->master->hit_points, 77);
  // The loaded unit must point to a prototype of its own again. If it shared the player's, a later
  // change would reach the other soldiers.
  EXPECT_NE(again->master, player(1).get_master(SOLDIER));
  EXPECT_NE(again->get_unit_ai(), nullptr);
  EXPECT_EQ(again->get_freeze_count(), 1);
  EXPECT_EQ(record_of(again), first);
  // Dropping the copy puts the unit back on its owner's shared prototype.
  again->drop_private_master();
  EXPECT_EQ(again->master, player(1).get_master(SOLDIER));
}

TEST_F(Game_Objects, DamagedUnitRecordsFailTheLoad) {
  VORSK_Combat_Object* u = unit(1, SOLDIER, 5.5f, 6.25f);
  const std::vector<uint8_t> good = record_of(u);
  delete u;
  // From the end: worker and healer counts (2), regeneration time (4), six 4-byte remembered
  // fields and the level (25), then the unit-AI record, its flag, and so on.
  const struct {
    const char* name;
    size_t from_end;   // 0: cut the record
    uint8_t value;
  } cases[] = {{"a short record", 0, 0}, {"a negative regeneration time", 3, 0xff}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = good;
    // Five bytes take away both counts and three of the four bytes of the regeneration time.
    if (c.from_end == 0) bad.resize(bad.size() - 5);
    else bad[bad.size() - c.from_end] = c.value;
    KVO_Memory_Reader in(bad.data() + 1, bad.size() - 1);
    std::unique_ptr<KVO_Static_Object> o(vorsk_load_object(bad[0], in, world.get()));
    EXPECT_FALSE(in.ok()) << c.name;
  }
}

}  // namespace
