// The banner a class-18 building shows on its owner's ground, around an upgrade of its
// prototype: the old prototype's banner goes and the new one's takes its place.
#include <gtest/gtest.h>

#include "game_world.h"
#include "media/kvo_object_sprite_list.h"

using namespace game_test;

namespace {

bool shows(KVO_Static_Object* o, KVO_Sprite* s) { return o->attached_sprites && o->attached_sprites->has_sprite(s); }

// Two of the default world's buildings made into class-18 posts with banners of their own,
// the first upgraded to the second.
TEST(GarrisonBanner, AnUpgradeSwapsTheBannerOfABuildingOnItsOwnersGround) {
  constexpr int16_t POST = GRANARY, BETTER_POST = 562;
  for (const bool covered : {true, false}) {
    SCOPED_TRACE(covered ? "on its owner's ground" : "elsewhere");
    Game_World w;
    kvo_object_host().owner_mark_mask = [covered](int32_t, int32_t) { return covered ? 0xFFu : 0u; };
    KVO_Sprite* old_banner = w.world->sprite(51);
    KVO_Sprite* new_banner = w.world->sprite(53);
    ASSERT_NE(old_banner, nullptr);
    ASSERT_NE(new_banner, nullptr);
    for (auto [id, banner] : {std::pair{POST, old_banner}, std::pair{BETTER_POST, new_banner}}) {
      auto* m = w.master<VORSK_Master_Building_Object>(1, id);
      ASSERT_NE(m, nullptr);
      m->unit_class = 18;
      m->extra_sprite = banner;
    }
    KVO_Static_Object* post = w.make(1, POST, 10.5f, 10.5f);
    ASSERT_NE(post, nullptr);
    post->add_construction_progress(1e6f);
    w.step();
    ASSERT_EQ(post->state, KVO_Static_Object::STATE_ALIVE);
    EXPECT_EQ(shows(post, old_banner), covered);
    w.player(1).upgrade_master(POST, BETTER_POST);
    EXPECT_FALSE(shows(post, old_banner)) << "the old banner went with the upgrade";
    EXPECT_EQ(shows(post, new_banner), covered) << "the new one is there at once";
    w.step();
    EXPECT_FALSE(shows(post, old_banner));
    EXPECT_EQ(shows(post, new_banner), covered);
  }
}

}  // namespace
