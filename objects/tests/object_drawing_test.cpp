// Drawing into a headless draw area: what is drawn in which state, the hit-point and shield
// bars of the selection frame, hidden ghosts; and the sound position.
#include <set>

#include "world/kvo_player.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_doppleganger_object.h"
#include "object_world.h"
#include "testing/draw_session.h"

using namespace object_test;

namespace {


class Object_Drawing : public Object_World {
 protected:
  void SetUp() override {
    Object_World::SetUp();
    session = std::make_unique<testing_support::Headless_Draw_Session>(320, 240, "objects");
    ASSERT_TRUE(session->ok());
    area = std::make_unique<KVO_Draw_Area>("objects", 0);
    ASSERT_EQ(area->init(session->system.get(), 320, 240, 0, 0), 1);
  }
  void TearDown() override {
    area.reset();
    session.reset();
    Object_World::TearDown();
  }
  // Clears the area, draws the object at the area's middle and counts pixels of a colour
  // (-1: every pixel that is not the background).
  int32_t draw_and_count(KVO_Static_Object* o, int colour) {
    area->clear(nullptr, 9);
    o->draw(area.get(), 160, 120, 0);
    int32_t n = 0;
    uint8_t* p = area->lock("count");
    if (!p) return -1;
    for (int y = 0; y < area->height; ++y)
      for (int x = 0; x < area->width; ++x) {
        const uint8_t v = area->rows[y][x];
        n += colour < 0 ? v != 9 : v == colour;
      }
    area->unlock("count");
    return n;
  }
  std::unique_ptr<testing_support::Headless_Draw_Session> session;
  std::unique_ptr<KVO_Draw_Area> area;
};

TEST_F(Object_Drawing, TheSelectedFrameShowsTheHitPointsBar) {
  master(1, HOUSE).outline_x = master(1, HOUSE).outline_y = 0.5f;
  master(1, HOUSE).outline_height = 1;
  KVO_Static_Object* h = make(1, HOUSE, 5.5f, 5.5f);
  EXPECT_EQ(draw_and_count(h, -1), 0) << "not selected, no sprite shape: nothing";
  ASSERT_NE(h->owner, nullptr);
  ASSERT_EQ(h->owner->select_object(h, 0), 1);
  const int32_t full = draw_and_count(h, 2);
  EXPECT_EQ(full, 24 * 3) << "24 pixels wide, three rows";
  h->hit_points = 50;
  EXPECT_EQ(draw_and_count(h, 2), 12 * 3) << "half health fills 12 of 24";
  EXPECT_EQ(draw_and_count(h, 4), 0) << "no shield bar without a shield";
  h->shield = 25;
  EXPECT_EQ(draw_and_count(h, 4), 6 * 3);
  kvo_object_host().frame_style = 0;
  h->hit_points = 100;
  EXPECT_EQ(draw_and_count(h, 2), 0) << "the simple frame needs a sprite box";
}

// An object without attached sprites draws one frame of its sprite: the frame byte (a cliff
// piece's picture), or, for a sprite of pictures to pick from (trees), one its id picks.
TEST_F(Object_Drawing, AnObjectWithoutAttachedSpritesDrawsTheFrameItsKindPicks) {
  KVO_Sprite& pictures = *world->sprites[1];
  master(0, TREE).standing_sprite = &pictures;
  pictures.frames_per_facet = 4;
  struct Case {
    const char* what;
    uint8_t flags;
    int16_t frames;
    uint8_t frame_byte;
    int32_t drawn;
  };
  const Case cases[] = {
      {"the frame byte", 0, 24, 17, 17},
      {"a frame byte past the sprite's frames", 0, 4, 9, 0},
      {"a sprite of one frame", 0, 1, 3, 0},
  };
  KVO_Static_Object* piece = make(0, TREE, 2.5f, 2.5f);
  ASSERT_EQ(piece->sprite, &pictures);
  for (const Case& c : cases) {
    pictures.flags = c.flags;
    pictures.frames_per_facet = c.frames;
    piece->reserved = c.frame_byte;
    EXPECT_EQ(piece->drawn_frame(), c.drawn) << c.what;
  }
  // Trees: every picture shows up among a few dozen, and each tree keeps its own.
  pictures.flags = KVO_Sprite::FLAG_RANDOM_FRAME;
  pictures.frames_per_facet = 4;
  std::set<int32_t> seen;
  for (int i = 0; i < 32; ++i) {
    KVO_Static_Object* t = make(0, TREE, 1.5f + float(i % 12), 8.5f + float(i / 12));
    const int32_t f = t->drawn_frame();
    EXPECT_GE(f, 0);
    EXPECT_LT(f, 4);
    EXPECT_EQ(t->drawn_frame(), f);
    seen.insert(f);
  }
  EXPECT_EQ(seen.size(), 4u) << "trees alike";
}

TEST_F(Object_Drawing, DeadAndGoneObjectsDrawNothing) {
  KVO_Static_Object* h = make(1, HOUSE, 5.5f, 5.5f);
  ASSERT_NE(h->owner, nullptr);
  ASSERT_EQ(h->owner->select_object(h, 0), 1);
  kvo_object_host().frame_style = 3;
  EXPECT_GT(draw_and_count(h, -1), 0);
  h->state = 7;
  EXPECT_EQ(draw_and_count(h, -1), 0);
  h->state = 8;
  EXPECT_EQ(draw_and_count(h, -1), 0);
  h->state = 2;
  h->remove_from_map();
  EXPECT_EQ(draw_and_count(h, -1), 0) << "off the map";
}

TEST_F(Object_Drawing, AGhostHiddenFromTheLocalPlayerIsNotDrawn) {
  kvo_object_host().frame_style = 3;
  KVO_Static_Object* wall = make(2, WALL, 6.5f, 6.5f);
  auto* gm = static_cast<KVO_Master_Doppleganger_Object*>(&master(1, GHOST));
  auto* g = static_cast<KVO_Doppleganger_Object*>(gm->make_ghost(&player(1), 6.5f, 6.5f, 0, wall));
  ASSERT_NE(g, nullptr);
  EXPECT_GT(draw_and_count(g, -1), 0);
  g->hidden_from |= 1u << 1;   // the local player
  EXPECT_EQ(draw_and_count(g, -1), 0);
}

TEST_F(Object_Drawing, SoundPositions) {
  KVO_Static_Object* h = make(1, HOUSE, 5.5f, 5.5f);
  set_cell(5, 5, sees(1));
  world->local_view_x = 5.5f;
  world->local_view_y = 5.5f;
  world->view_scale = 100;
  int32_t pan = 7, volume = 7;
  EXPECT_TRUE(h->get_sound_pan_volume(pan, volume));
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(volume, 0) << "at the view point";
  world->local_view_x = 2.5f;
  EXPECT_TRUE(h->get_sound_pan_volume(pan, volume));
  EXPECT_EQ(pan, 300) << "(dx + dy) x scale";
  set_cell(5, 5, explored(1));
  world->map->fog = 1;
  EXPECT_FALSE(h->get_sound_pan_volume(pan, volume)) << "fogged";
  EXPECT_EQ(volume, -5000);
  h->remove_from_map();
  pan = volume = 7;
  EXPECT_FALSE(h->get_sound_pan_volume(pan, volume));
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(volume, -5000);
}

}  // namespace
