// The arithmetic of a fight: attack and armour classes with the minimum damage, the shield,
// and the accuracy rolls.
#include <gtest/gtest.h>

#include "objects/kvo_combat_rules.h"
#include "objects/kvo_static_object.h"

namespace {

// Runs the combat helpers on tables of inputs with answers worked out by hand. Damage is attack
// minus armour summed over the attack classes, with the base used for a class that has no armour
// entry: (8 - 5) + (2 - 1) = 4 in the second case. With no attacks the answer is 0, so the minimum
// of 1 needs at least one attack.
TEST(Combat_Rules, DamageOfAttacksAgainstArmours) {
  const struct {
    const char* what;
    std::vector<KVO_Attack_Entry> attacks;
    int16_t base;
    Combat_Amounts armours;
    float terrain, factor, damage;
  } cases[] = {
      {"5 against armour 7 still does the minimum of 1", {{4, 5}}, 7, {}, 1, 1, 1},
      {"{3: 8, 4: 2} against base 1 and {3: 5}", {{3, 8}, {4, 2}}, 1, {{3, 5}}, 1, 1, 4},
      {"the last armour entry of a class counts", {{3, 8}}, 0, {{3, 1}, {3, 6}}, 1, 1, 2},
      {"terrain and factor multiply", {{4, 6}}, 1, {}, 2, 0.5f, 5},
      {"no attacks do nothing", {}, 0, {}, 1, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(combat_damage(c.attacks.data(), int32_t(c.attacks.size()), c.base, c.armours, c.terrain, c.factor),
                    c.damage)
        << c.what;
}

TEST(Combat_Rules, TheShieldTakesAHitFirst) {
  const struct {
    float shield, hit, shield_after, hit_points_after, flash;
  } cases[] = {{5, 8, 0, 97, 0.5f}, {5, 3, 2, 100, 0.5f}, {0, 3, 0, 97, 0}, {5, 0, 5, 100, 0}};
  for (const auto& c : cases) {
    float shield = c.shield, hp = 100, flash = 0;
    // The call changes all three variables in place, so each case starts from fresh copies. A hit
    // of 8 on a shield of 5 takes 3 hit points; without a shield or with a hit of 0 there is no
    // flash.
    combat_absorb_hit(c.hit, shield, hp, flash);
    EXPECT_FLOAT_EQ(shield, c.shield_after) << c.shield << " " << c.hit;
    EXPECT_FLOAT_EQ(hp, c.hit_points_after) << c.shield << " " << c.hit;
    EXPECT_FLOAT_EQ(flash, c.flash) << c.shield << " " << c.hit;
  }
}

TEST(Combat_Rules, AccuracyRolls) {
  EXPECT_EQ(combat_roll(0), 0);
  EXPECT_EQ(combat_roll(327), 0);
  // The step from 0 to 1 fits r * 100 / 32767 cut to a whole number: 327 gives 0.998, 328 gives
  // 1.001.
  EXPECT_EQ(combat_roll(328), 1);
  EXPECT_EQ(combat_roll(32767), 100);
  for (int32_t r = 0; r <= 32767; r += 97) {
    // Starting at r = 0 matters: the roll is then 0, which equals accuracy 0 and must still miss,
    // although 50 against 50 hits.
    EXPECT_FALSE(combat_direct_hit(0, combat_roll(r), false)) << "accuracy 0 never hits in melee";
    EXPECT_FALSE(combat_direct_hit(0, combat_roll(r), true));
    EXPECT_TRUE(combat_direct_hit(100, combat_roll(r), false));
  }
  EXPECT_TRUE(combat_direct_hit(50, 50, false));
  EXPECT_FALSE(combat_direct_hit(50, 51, false));
  EXPECT_TRUE(combat_direct_hit(50, 51, true)) << "a unit with a missile leaves the roll to its missile";
}

}  // namespace
