// The animated object, the operation table's answers, damage, healing, killing, the changes
// of owner and prototype, and the random discipline of logic sounds.
#include <cmath>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sound.h"
#include "object_world.h"

using namespace object_test;

namespace {

class Object_Rules : public Object_World {};

// An animal has hit points like a house, yet it starts in the active list. With no dying sprite to
// play, the update that finds it at 0 hit points carries it through state 3 straight to 5.
TEST_F(Object_Rules, AnimatedObjectsNeverRestAndDieWithoutADyingSpriteAtOnce) {
  KVO_Static_Object* a = make(1, ANIMAL, 3.5f, 3.5f);
  ASSERT_EQ(a->type_code, 20);
  EXPECT_EQ(a->asleep, 0);
  EXPECT_EQ(player(1).objects->get_count(), 1);
  EXPECT_NE(a->attached_sprites, nullptr);
  a->hit_points = 0;
  a->update();
  EXPECT_EQ(a->state, 5) << "3 then 5 in the same update";
}

TEST_F(Object_Rules, AnimatedObjectsPlayTheirDyingAnimation) {
  // Set on the prototype before the deer dies, since this sprite decides whether state 4 is
  // entered. With it, death takes two updates instead of the single one above.
  master(1, DEER).dying_sprite = world->sprites[2].get();
  KVO_Static_Object* d = make(1, DEER, 3.5f, 3.5f);
  d->hit_points = 0;
  d->update();
  EXPECT_EQ(d->state, 4) << "the dying animation starts";
  d->update();
  EXPECT_EQ(d->state, 5) << "a sprite that is not animated has played at once";
  EXPECT_EQ(d->sprite, world->sprites[2].get());
}

TEST_F(Object_Rules, ATreeAnswersTheRootDefaults) {
  KVO_Static_Object* tree = make(0, TREE, 3.5f, 3.5f);
  // For an object that cannot act, -1 stands for no action and no target.
  EXPECT_EQ(tree->get_action_type(), -1);
  EXPECT_EQ(tree->get_action_target_id(), -1);
  EXPECT_FLOAT_EQ(tree->get_max_range(), 0.0f);
  EXPECT_FLOAT_EQ(tree->get_damage_factor(nullptr), 1.0f);
  EXPECT_EQ(tree->command_attack(-1, 0), 0);
  // This is the largest 32-bit integer and not the id field, so code that needs a static object's
  // id has to read the field.
  EXPECT_EQ(tree->get_id(), 2147483647);
  // The largest finite float compares as farther than any real distance, so an object without a
  // path never looks close to its goal.
  EXPECT_FLOAT_EQ(tree->path_distance_to_goal(), 3.4028235e38f);
  EXPECT_TRUE(tree->is_military_class()) << "class 15";
  EXPECT_FALSE(tree->is_worker_class());
}

TEST_F(Object_Rules, ShownToEveryoneInTheEditor) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  // Adds the bit and keeps the others; the prototype is shared, so this affects every house of
  // player 1.
  master(1, HOUSE).flags |= 1u << 7;
  EXPECT_FALSE(h->is_shown_to(2));
  EXPECT_FALSE(h->is_shown_to(1)) << "bit 7 hides it from its owner too outside the editor";
  kvo_object_host().game_mode = 7;
  EXPECT_TRUE(h->is_shown_to(2));
  // The mode must go back first, or the next check for player 2 would pass because of the editor
  // and not because of the flags.
  kvo_object_host().game_mode = 0;
  // Assigned, not or-ed: bit 7 has to go, or the owner would still be refused. With bit 2 alone,
  // only other players are.
  master(1, HOUSE).flags = 1u << 2;   // concealed
  EXPECT_FALSE(h->is_shown_to(2));
  EXPECT_TRUE(h->is_shown_to(1));
}

TEST_F(Object_Rules, MarkedKindsFollowTheSpriteNameOfWorkers) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  master(1, HOUSE).unit_class = 58;
  master(1, HOUSE).standing_sprite = world->sprites[0].get();
  // The name is read when the question is asked, so renaming the sprite changes the answer for a
  // house that already stands.
  world->sprites[0]->name = "worker_6";
  EXPECT_TRUE(h->is_marked_kind_b()) << "whatever the flag word says";
  world->sprites[0]->name = "worker_3";
  EXPECT_FALSE(h->is_marked_kind_b());
  EXPECT_TRUE(h->is_marked_kind_a());
}

TEST_F(Object_Rules, OrientationPicksTheFacet) {
  KVO_Static_Object* a = make(1, ANIMAL, 3.5f, 3.5f);
  struct Case {
    float x, y;
    int facet;
  };
  // Facet 0 faces (1, 1), facet n / 2 the opposite way; the sign of the cross product's
  // middle component picks the side.
  const Case cases[] = {{1, 1, 0}, {-1, -1, 4}, {1, 0, 7}, {0, 1, 1}, {-1, 1, 2}, {1, -1, 6}};
  for (const Case& c : cases) {
    // The middle component is the up axis, so the map's y goes in third.
    a->set_orientation({c.x, 0, c.y}, {0, 1, 0});
    EXPECT_EQ(a->facet, c.facet) << c.x << ", " << c.y;
  }
}

TEST_F(Object_Rules, DamageGoesThroughTheShieldFirst) {
  struct Case {
    float damage, shield_after, hp_after, flash;
  };
  // With a shield of 20, 30 damage uses it up and passes 10 on, leaving 90 of 100. 10 leaves half
  // the shield, and exactly 20 empties it without touching the hit points. The flash is set in
  // each case.
  const Case cases[] = {{30, 0, 90, 0.5f}, {10, 10, 100, 0.5f}, {20, 0, 100, 0.5f}};
  for (const Case& c : cases) {
    // A new house for each case, so that hit points lost in one do not carry into the next.
    KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
    h->shield = 20;
    const KVO_Attack_Entry attack{3, int16_t(c.damage)};
    h->take_damage(1, &attack, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(h->shield, c.shield_after) << c.damage;
    EXPECT_FLOAT_EQ(h->hit_points, c.hp_after) << c.damage;
    EXPECT_FLOAT_EQ(h->shield_flash, c.flash) << c.damage;
  }
}

TEST_F(Object_Rules, AFatalHitWakesAResterAndANearMissDoesNot) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  const KVO_Attack_Entry a99{0, 99};
  // Leaves exactly 1, the lowest value that still counts as alive, so the house goes on resting.
  h->take_damage(1, &a99, 1.0f, nullptr);
  EXPECT_FLOAT_EQ(h->hit_points, 1);
  EXPECT_EQ(h->asleep, 1);
  const KVO_Attack_Entry half{0, 1};
  // The factor scales the damage: 1 x 0.5 takes 1 down to 0.5. Anything below 1 is as good as
  // dead, so it is set to 0 and the house is woken to die.
  h->take_damage(1, &half, 0.5f, nullptr);
  EXPECT_FLOAT_EQ(h->hit_points, 0) << "0.5 left becomes 0";
  EXPECT_EQ(h->asleep, 0);
}

TEST_F(Object_Rules, HealingStopsAtOneAndAtTheMaximum) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  h->hit_points = 30;
  // 30 - 50 would be -20 but stops at 1: a negative amount wears an object down without killing
  // it.
  EXPECT_FALSE(h->add_hit_points(-50));
  EXPECT_FLOAT_EQ(h->hit_points, 1);
  EXPECT_TRUE(h->add_hit_points(1000));
  EXPECT_FLOAT_EQ(h->hit_points, 100);
}

TEST_F(Object_Rules, KillSkipsTheRemains) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  // Counts both lists together, because dying moves the house from the resting list to the active
  // one and only a new object should change the sum.
  const int32_t before = player(1).sleeping_objects->get_count() + player(1).objects->get_count();
  // Goes straight to state 7, past the dying and remains states, so the step that would make a
  // corpse is never reached.
  h->kill();
  EXPECT_EQ(h->state, 7);
  EXPECT_FLOAT_EQ(h->hit_points, 0);
  h->update();
  EXPECT_EQ(h->state, 8);
  // The answer 1 only asks for removal; the caller has to carry it out. Nobody does so here, which
  // is why the count still includes the house.
  EXPECT_EQ(h->update(), 1);
  EXPECT_EQ(player(1).sleeping_objects->get_count() + player(1).objects->get_count(), before) << "no corpse";
}

struct Noticed : KVO_Static_Object {
  using KVO_Static_Object::KVO_Static_Object;
  void notify(int32_t s, int32_t r, int32_t code, int32_t v1, int32_t, int32_t) override {
    // The last two values are dropped. In a stored entry, index 2 is the code and index 3 the
    // first value.
    codes.push_back({s, r, code, v1});
  }
  std::vector<std::array<int32_t, 4>> codes;
};

TEST_F(Object_Rules, ConversionKeepsTheShareOfHitPoints) {
  master(2, HOUSE).hit_points = 200;
  // Built directly and not through make, because only this subclass records its notices.
  auto* h = new Noticed(&master(1, HOUSE), &player(1), 3.5f, 3.5f, 0, 1);
  h->hit_points = 50;
  h->change_owner(&player(2));
  EXPECT_EQ(h->owner, &player(2));
  EXPECT_EQ(h->master, &master(2, HOUSE));
  // Half of 100 becomes half of the new prototype's 200.
  EXPECT_FLOAT_EQ(h->hit_points, 100);
  ASSERT_EQ(h->codes.size(), 1u);
  EXPECT_EQ(h->codes[0][2], 523);
  EXPECT_EQ(h->codes[0][3], 2);
  EXPECT_EQ(player(1).sleeping_objects->get_count(), 0);
  EXPECT_EQ(player(2).sleeping_objects->get_count(), 1);
  // A player without the prototype cannot take it.
  player(3).masters[HOUSE].reset();
  h->change_owner(&player(3));
  EXPECT_EQ(h->owner, &player(2));
}

TEST_F(Object_Rules, AConversionWhileARestIsPendingLeavesNoStaleEntry) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  h->set_asleep(0);
  // Waking moves the house at once, but going to rest only marks it until its next update. The
  // flag and the list disagree in between, so change_owner has to take it out of the list that
  // really holds it; going by the flag would leave a pointer in player 1's active list.
  h->set_asleep(1);   // asleep says 1, but the active list still holds it
  ASSERT_EQ(player(1).objects->get_count(), 1);
  h->change_owner(&player(2));
  EXPECT_EQ(player(1).objects->get_count() + player(1).sleeping_objects->get_count(), 0);
  EXPECT_EQ(player(2).objects->get_count(), 1);
  h->update();
  EXPECT_EQ(player(2).objects->get_count(), 0);
  EXPECT_EQ(player(2).sleeping_objects->get_count(), 1) << "the rest is taken in the new owner's lists";
}

TEST_F(Object_Rules, PrototypeChangesKeepHitPointsWhenAMaximumIsZero) {
  KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
  h->hit_points = 40;
  KVO_Master_Static_Object broken(master(1, HOUSE));
  broken.hit_points = 300;
  master(1, HOUSE).hit_points = 0;   // a damaged data file
  // The share would be 40 / 0, so the hit points are carried over as they are and not scaled to
  // the new 300.
  h->change_master(&broken);
  EXPECT_FLOAT_EQ(h->hit_points, 40) << "no division by a zero maximum";
  EXPECT_TRUE(std::isfinite(h->hit_points));
  master(1, HOUSE).hit_points = 100;
  KVO_Master_Static_Object upgraded(master(1, HOUSE));
  upgraded.hit_points = 200;
  // The next call measures against the prototype the house stands on, so it has to be the one with
  // a maximum of 100 again. 50 of 100 then becomes 100 of 200.
  h->master = &master(1, HOUSE);
  h->hit_points = 50;
  h->replace_master(&upgraded);
  EXPECT_FLOAT_EQ(h->hit_points, 100);
  EXPECT_EQ(h->master, &master(1, HOUSE)) << "the caller exchanges the prototype";
  // Scaled by new over old maximum: 100 x 300 / 100 = 300.
  h->set_attribute(300, 0);
  EXPECT_FLOAT_EQ(h->hit_points, 300);
  master(1, HOUSE).hit_points = 0;
  h->set_attribute(500, 0);
  EXPECT_FLOAT_EQ(h->hit_points, 300) << "kept";
}

TEST_F(Object_Rules, DamageSpritesFollowTheDamage) {
  KVO_Master_Static_Object& m = master(1, ANIMAL);
  m.hit_points = 100;
  // Each entry takes over from its percentage of damage on: 25 to 49 shows the first sprite, 50
  // and above the second.
  m.damage_sprites = {{world->sprites[1].get(), 25, 0}, {world->sprites[2].get(), 50, 0}};
  KVO_Static_Object* a = make(1, ANIMAL, 3.5f, 3.5f);
  a->hit_points = 60;   // 40 percent damage: the first entry
  a->update_damage_sprites();
  EXPECT_EQ(a->damage_percent, 40);
  EXPECT_TRUE(a->attached_sprites->has_sprite(world->sprites[1].get()));
  // The percentage has not changed, so this pass must leave the attached sprite in place.
  a->update_damage_sprites();
  EXPECT_TRUE(a->attached_sprites->has_sprite(world->sprites[1].get())) << "unchanged the second time";
  // 70 percent damage passes the second threshold; the first sprite has to be taken off and not
  // just joined by the second.
  a->hit_points = 30;
  a->update_damage_sprites();
  EXPECT_FALSE(a->attached_sprites->has_sprite(world->sprites[1].get()));
  EXPECT_TRUE(a->attached_sprites->has_sprite(world->sprites[2].get()));
}

// The shared generator as written down: seed x 214013 + 2531011, bits 16 to 30.
int reference_next(uint32_t& seed) {
  // Unsigned arithmetic wraps at 32 bits, which the generator relies on; signed overflow would be
  // undefined.
  seed = seed * 214013u + 2531011u;
  return int((seed >> 16) & 0x7FFF);
}

TEST_F(Object_Rules, LogicSoundsGiveTheirNumberBack) {
  KVO_Sound sound(static_cast<std::FILE*>(nullptr), 0);
  master(1, HOUSE).damage_sound = &sound;
  int played = 0;
  kvo_object_host().play_sound = [&](KVO_Sound*, int32_t, int32_t, int32_t) { ++played; };
  set_cell(3, 3, sees(1));
  // The audible round has to come first, because local_player is not set back after the silent
  // one.
  for (bool audible : {true, false}) {
    KVO_Static_Object* h = make(1, HOUSE, 3.5f, 3.5f);
    if (!audible) world->local_player = 9;   // no local player: nothing is heard
    // Seeded after the house is made, so that only numbers drawn by the hit itself count.
    skarn_srand(777);
    uint32_t seed = 777;
    const int r = reference_next(seed);
    const KVO_Attack_Entry attack{0, 5};
    h->take_damage(1, &attack, 1.0f, nullptr);
    // The sound draws one number and seeds the generator with it, heard or not. If only heard
    // sounds did so, two machines with the same seed but different local players would draw
    // different numbers from then on.
    EXPECT_EQ(skarn_rand_state(), uint32_t(r)) << "reseeded with the number drawn, audible " << audible;
  }
  EXPECT_EQ(played, 1);
}

}  // namespace
