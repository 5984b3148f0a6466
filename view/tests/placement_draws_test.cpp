// The placement variants the interface draws between two world steps leave the game as it
// was: a fight that draws from the world's generator gives the same per-step sums with and
// without such draws, while drawing from the world's generator itself would set it apart.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/core/random.h"
#include "units/tests/fight_world.h"
#include "view/kvo_main_view.h"

namespace {

using namespace fight_test;

// The per-step sums of a fight of 300 steps; between steps `between` runs.
std::vector<double> fight_sums(const std::function<void(Fight_World&)>& between) {
  Fight_World fw;
  // Blows that miss half the time: every blow's roll comes from the world's generator.
  for (auto& p : fw.world.players)
    for (int16_t id : {MELEE, ARCHER})
      if (auto* m = p ? dynamic_cast<KVO_Master_Combat_Object*>(p->get_master(id)) : nullptr) m->accuracy = 50;
  skarn_srand(7);
  KVO_Combat_Object* melee = fw.make(1, MELEE, 4.5f, 8.5f);
  KVO_Combat_Object* archer = fw.make(1, ARCHER, 4.5f, 12.5f);
  KVO_Combat_Object* target = fw.make(2, TARGET, 12.5f, 10.5f, false);
  melee->unit_ai->set_stance(STANCE_AGGRESSIVE);
  archer->unit_ai->set_stance(STANCE_AGGRESSIVE);
  EXPECT_TRUE(melee->command_attack(target->id, 0));
  EXPECT_TRUE(archer->command_attack(target->id, 0));
  std::vector<double> sums;
  for (int i = 0; i < 300; ++i) {
    fw.step();
    sums.push_back(fw.checksum());
    between(fw);
  }
  return sums;
}

TEST(Placement_Draws, variants_drawn_between_steps_leave_the_fight_as_it_was) {
  const std::vector<double> plain = fight_sums([](Fight_World&) {});
  // A player placing buildings with shift held: several variants drawn between steps.
  const std::vector<double> placing = fight_sums([](Fight_World& fw) {
    for (int k = 0; k < 5; ++k) next_placement_variant(*fw.world.players[1]->get_master(MELEE));
  });
  ASSERT_EQ(placing.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_DOUBLE_EQ(placing[i], plain[i]) << "step " << i;
  // The fight does draw from the world's generator: numbers taken from it between steps
  // change the fight, so the equality above is no accident.
  const std::vector<double> stealing = fight_sums([](Fight_World&) {
    for (int k = 0; k < 5; ++k) skarn_rand();
  });
  size_t first_apart = plain.size();
  for (size_t i = 0; i < plain.size() && first_apart == plain.size(); ++i)
    if (stealing[i] != plain[i]) first_apart = i;
  EXPECT_LT(first_apart, plain.size()) << "the fight never drew from the world's generator";
}

}  // namespace
