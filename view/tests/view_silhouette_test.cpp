// A player's unit behind a building shows through it as its outline in its owner's colour,
// drawn by the view's own frame from the objects' own drawing.
#include <gtest/gtest.h>

#include "view/tests/main_view_fixture.h"
#include "world/kvo_game_world.h"

namespace {

using namespace main_view_fixture;

class Silhouettes : public Main_View {
 protected:
  // The record of an object in the last drawn frame.
  const KVO_Draw_Record* record_of(const KVO_Static_Object* o) {
    for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER; ++l)
      for (const KVO_Draw_Record* d = v->previous_list->layer_head(l); d; d = d->next_in_layer)
        if (d->kind == 0 && d->object_id == o->id) return d;
    return nullptr;
  }
  std::vector<uint8_t> full_frame() {
    v->set_redraw(2);
    v->draw();
    return r.pixels();
  }
};

TEST_F(Silhouettes, a_unit_behind_a_building_shows_its_outline_in_its_owners_colour_only_over_the_building) {
  int16_t house = -1;
  for (auto& m : player(2).masters)
    if (m && m->type_code == 80 && m->standing_sprite && m->available && m->id != 109) house = m->id;
  ASSERT_GE(house, 0);
  // A house of one tile, so that the tiles behind it are free while its picture covers them.
  for (int n = 1; n <= 2; ++n) {
    KVO_Master_Static_Object* hm = player(n).get_master(house);
    hm->x_radius = hm->y_radius = hm->clearance_x = hm->clearance_y = 0.5f;
  }
  // Each player's objects take a colour table of their own.
  const auto& tables = r.review->world->color_tables;
  ASSERT_GE(tables.size(), 2u);
  KVO_Color_Table* own[2] = {player(1).own_color, player(2).own_color};
  player(1).own_color = tables[0].get();
  player(2).own_color = tables[1].get();
  const std::vector<uint8_t> ground = full_frame();
  KVO_Static_Object* h = make(2, house, 24.5f, 24.5f);
  ASSERT_NE(h, nullptr);
  h->add_construction_progress(1e6f);
  const std::vector<uint8_t> with_house = full_frame();
  const KVO_Draw_Record* hr = record_of(h);
  ASSERT_NE(hr, nullptr);
  const int width = r.review->width;
  // Where the house's picture lies: what it changed of the bare ground.
  auto covered = [&](size_t i) { return with_house[i] != ground[i]; };

  struct Case {
    const char* what;
    int owner;
    float x, y;   // straight up the screen from the house, its top above the house's
  } cases[] = {{"player one's unit, half a tile behind", 1, 25.0f, 24.0f},
               {"player two's unit, behind the house's middle", 2, 25.125f, 23.875f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Static_Object* u = make(c.owner, unit_master, c.x, c.y);
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->get_player_color(), 0);
    const int32_t colour = tables[size_t(u->get_player_color())]->colors[4];
    const std::vector<uint8_t> seen = full_frame();
    const KVO_Draw_Record* ur = record_of(u);
    ASSERT_NE(ur, nullptr);
    ASSERT_LT(ur->p[5], hr->p[5]) << "the unit stands behind the house";
    int outline = 0, wrong = 0, shown_plain = 0;   // over the house, and above it
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] == with_house[i]) continue;
      const int x = int(i % size_t(width)), y = int(i / size_t(width));
      ASSERT_TRUE(x >= ur->x && x < ur->x + 200 && y >= ur->y && y < ur->y + 200) << "only the unit's own area changes";
      if (!covered(i)) ++shown_plain;
      else if (seen[i] == colour) ++outline;
      else ++wrong;
    }
    EXPECT_GT(outline, 10) << "the outline shows through the house";
    EXPECT_EQ(wrong, 0) << "over the house only the outline colour shows";
    EXPECT_GT(shown_plain, 0) << "what stands out above the house is drawn as it is";
    // Walking out from behind the house, the outline goes with it: the next frame, drawn
    // only where it changed, shows the house as it was.
    u->set_position(10.5f, 40.5f, 0);
    v->draw();
    const std::vector<uint8_t> after = r.pixels();
    size_t differ = 0;
    for (size_t i = 0; i < after.size(); ++i)
      if (covered(i) && after[i] != with_house[i]) ++differ;
    EXPECT_EQ(differ, 0u);
    u->remove_from_world();
  }
  player(1).own_color = own[0];
  player(2).own_color = own[1];
}

}  // namespace
