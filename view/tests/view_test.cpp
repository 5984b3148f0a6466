// The view's origin, scrolling in whole 8-pixel steps, flashes and the marked area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/kvo_shape.h"
#include "objects/kvo_static_object.h"
#include "view/kvo_draw_list.h"
#include "platform/clock.h"
#include "view/tests/review_fixture.h"
#include "world/kvo_player.h"

namespace {

using testing_support::Review;

// The centre tile is 20, 20 in both calls, so only the fraction moves the origin: 0.5 on both axes
// gives dx = 96 x 0.25 + 96 x 0.25 = 48, half a tile's width.
TEST(View, a_half_tile_fraction_puts_the_centre_tile_half_a_tile_further_left) {
  Review r(800, 600);
  ASSERT_TRUE(r.ok());
  KVO_Player& p = *r.review->player;
  p.view_x = p.view_y = 20.0f;
  r.v().update_origin();
  const int x0 = r.v().origin_x, y0 = r.v().origin_y;
  p.view_x = p.view_y = 20.5f;
  r.v().update_origin();
  EXPECT_EQ(r.v().origin_x - x0, r.v().half_width);
  // Equal fractions cancel in the vertical offset, which leaves half_height, the same as on a
  // whole tile.
  EXPECT_EQ(r.v().origin_y, y0);
  EXPECT_EQ(view_origin_x, r.v().origin_x);
  EXPECT_EQ(r.v().centre_column, 20);
  EXPECT_EQ(r.v().centre_row, 20);
}

// Each direction starts from a fresh view, so the rest left over by one cannot reach the other.
TEST(View, scrolls_move_whole_8_pixel_steps_and_lag_the_rest) {
  for (int sign : {+1, -1}) {
    Review r(800, 600);
    ASSERT_TRUE(r.ok());
    KVO_Player& p = *r.review->player;
    p.view_x = p.view_y = 20.0f;
    r.review->draw();
    const int before = r.v().origin_x, ring = r.v().terrain_buffer.origin_x();
    // 13.5 / 96 of a tile on both axes: 13 pixels to the side.
    p.view_x += sign * 13.5f / 96;
    p.view_y += sign * 13.5f / 96;
    r.review->draw();
    EXPECT_EQ(r.v().origin_x - before, sign * 8);
    // The ring's column wraps at the view's width: eight pixels back from column 0 is column 792,
    // so both sides are brought into 0 to 799 before they are compared.
    EXPECT_EQ((r.v().terrain_buffer.origin_x() - ring + 800) % 800, (sign * 8 + 800) % 800);
    // The origin stays behind by the rest (5 pixels) until the view moves again.
    const int kept = r.v().origin_x;
    // update_origin returns early while the view position is unchanged. The impossible old
    // position makes it compute again, and calling it directly leaves out the rounding that
    // scroll_reuse does in a frame.
    r.v().last_view_x = -9999.0f;
    r.v().update_origin();
    // The other direction gives -14, not -13: 19.859375 lies in tile 19, so the origin goes back
    // 96 and then forward by trunc(82.5) = 82.
    if (sign > 0) {
      EXPECT_EQ(r.v().origin_x - before, 13);
    }
    EXPECT_EQ(std::abs(r.v().origin_x - kept), std::abs(r.v().origin_x - before) - 8);
  }
}

TEST(View, a_scroll_of_the_whole_width_redraws_every_tile) {
  Review r(800, 600, 0);
  ASSERT_TRUE(r.ok());
  KVO_Player& p = *r.review->player;
  p.view_x = p.view_y = 14.0f;
  r.review->draw();
  p.view_x += 9, p.view_y += 9;   // 9 x 96 = 864 pixels
  r.review->draw();
  // Each draw sets the counter to zero first, so the count is saved before the full redraw it is
  // compared with.
  const uint32_t after_scroll = view_drawn_tiles;
  r.v().set_redraw(2);
  r.review->draw();
  EXPECT_EQ(after_scroll, view_drawn_tiles);
  // Keeps the comparison from passing on two frames that drew next to nothing.
  EXPECT_GT(after_scroll, 100u);
}

TEST(View, flashes_blink_every_512_ms_and_an_eighth_fills_the_slots) {
  Review r(800, 600);
  ASSERT_TRUE(r.ok());
  auto objects = r.review->place_objects(10, 24, 24, 4, 1);
  ASSERT_GE(objects.size(), 9u);
  platform::use_manual_clock(1000);
  // Eight flashes take every slot the view has; the ninth finds none free and is dropped, leaving
  // the others as they were.
  for (int i = 0; i < 8; ++i) r.v().flash_object(objects[size_t(i)]->id, 3000, 2, 0);
  EXPECT_EQ(r.v().active_flashes, 8);
  r.v().flash_object(objects[8]->id, 3000, 2, 0);
  EXPECT_EQ(r.v().active_flashes, 8);
  for (const View_Flash& f : r.v().flashes) EXPECT_NE(f.object_id, objects[8]->id);
  KVO_Static_Object* o = objects[0];
  // On for 256 ms, off for 256 ms.
  for (auto [t, on] : std::vector<std::pair<int, bool>>{{1000, true}, {1255, true}, {1256, false}, {1511, false}, {1512, true}}) {
    // All flashes started at 1000, so 1255 is 255 ms in and still on, 1256 is 256 ms in and off,
    // and 1512 begins the second blink.
    platform::set_manual_time(platform::Millis(t));
    r.v().update_flashes();
    EXPECT_EQ((o->marks & 2) != 0, on) << t;
  }
  // Past its duration the flash ends and leaves the bit clear.
  platform::set_manual_time(4100);
  // 3100 ms have passed, more than the 3000 asked for, so this one update ends all eight.
  r.v().update_flashes();
  EXPECT_EQ(o->marks & 2, 0);
  EXPECT_EQ(r.v().active_flashes, 0);
}

TEST(View, a_flash_replacing_its_bits_ends_the_older_one_at_the_next_update) {
  Review r(800, 600);
  ASSERT_TRUE(r.ok());
  auto objects = r.review->place_objects(3, 24, 24, 4, 2);
  ASSERT_GE(objects.size(), 2u);
  platform::use_manual_clock(5000);
  r.v().flash_object(objects[0]->id, 3000, 4, 0);
  // The last argument names the bits to replace: the first flash has its start set back by 3001 ms
  // but keeps its slot until update_flashes runs.
  r.v().flash_object(objects[1]->id, 3000, 4, 4);
  r.v().update_flashes();
  EXPECT_EQ(r.v().active_flashes, 1);
  EXPECT_EQ(objects[0]->marks & 4, 0);
  EXPECT_NE(objects[1]->marks & 4, 0);
}

TEST(View, the_marked_area_follows_the_cursor_and_snaps_to_3x3_blocks_in_mode_19) {
  Review r(800, 600, 0);
  ASSERT_TRUE(r.ok());
  KVO_Player& p = *r.review->player;
  p.view_x = 7.6f, p.view_y = 10.2f;
  r.review->draw();
  View_Game_State& g = view_game_state();
  g.interface_mode = 19;
  g.mouse_known = true;
  g.mouse_x = 400, g.mouse_y = 300;
  View_Pick_Result pick;
  // A result of 3 means a tile was found, which is what mark_area_at_cursor asks for before it
  // marks anything.
  ASSERT_EQ(r.v().pick(40, 0, 400, 300, pick), 3);
  ASSERT_EQ(int(pick.x), 7) << "the cursor lies on column 7 (x = " << pick.x << ")";
  r.v().mark_area_at_cursor();
  int c0, r0, c1, r1;
  ASSERT_EQ(r.v().get_marked_area(c0, r0, c1, r1, 1), 1);
  // Column 7 lies in block trunc(7 / 3) = 2, whose middle is 2 x 3 + 1 = 7, so the area runs from
  // 6 to 8.
  EXPECT_EQ(c0, 6);
  EXPECT_EQ(c1, 8);
  EXPECT_EQ(r1 - r0, 2);
  EXPECT_EQ((r0 + 1) % 3, 1);   // the middle row is 3 k + 1
  // The marked tiles carry the mark flag; none does once the area is removed.
  EXPECT_NE(r.map().get_tile(7, r0 + 1)->view_flags & 16, 0);
  // Four times -1 stands for no area; the flags of the old area must be taken off its tiles before
  // the corners are forgotten.
  r.v().set_marked_area(-1, -1, -1, -1);
  EXPECT_EQ(r.v().get_marked_area(c0, r0, c1, r1, 1), 0);
  EXPECT_EQ(r.map().get_tile(7, r0 + 1)->view_flags & 16, 0);
}

TEST(View, without_a_world_only_the_background_is_drawn) {
  testing_support::Headless_Draw_Session session(320, 200, "no world");
  ASSERT_TRUE(session.ok());
  KVO_Draw_Area area("bare", 1);
  ASSERT_EQ(area.init(session.system.get(), 320, 200, 0, 0), 1);
  view v;
  v.table_folder = testing_support::view_data_dir;
  v.setup_view(&area, nullptr, 0, 0, 320, 200, 77, 0, "bare");
  v.set_rect(0, 0, 320, 200);
  // With no world, draw takes its early way out and lets the panel fill the background with colour
  // 77.
  v.draw();
  ASSERT_TRUE(area.lock("test"));
  EXPECT_EQ(area.rows[100][160], 77);
  area.unlock("test");
}


// The scroll's bands, copied one after another in place, move the picture exactly as a copy
// from an untouched picture would, in as few bands as either axis allows.
TEST(View, strip_copies_move_the_kept_picture_without_reading_what_they_overwrote) {
  // The last number is the kept length divided by the step, rounded up, on the axis that needs
  // fewer bands. For 24, 8 the kept part is 40 x 40: two bands of columns against five of rows.
  struct Case {
    int32_t w, h, dx, dy;
    size_t bands;
  } cases[] = {
      {64, 48, 8, 0, 7},    {64, 48, -8, 0, 7},  {64, 48, 0, 16, 2},  {64, 48, 0, -8, 5},
      {64, 48, 24, 8, 2},   {64, 48, -8, -24, 1}, {64, 48, 16, -16, 2}, {40, 40, 8, 8, 4},
  };
  uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.dx << "," << c.dy);
    std::vector<uint8_t> pixels(size_t(c.w) * size_t(c.h));
    // Pseudo-random bytes from a fixed seed make a misplaced row or column show, and every run
    // sees the same picture.
    for (uint8_t& p : pixels) p = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    const std::vector<uint8_t> before = pixels;
    // The source is the part that stays visible: a move by 8 keeps columns 8 to 63, a move by -8
    // keeps 0 to 55.
    const int32_t x0 = std::max(c.dx, 0), y0 = std::max(c.dy, 0);
    const int32_t x1 = c.w - 1 + std::min(c.dx, 0), y1 = c.h - 1 + std::min(c.dy, 0);
    std::vector<View_Strip> bands;
    plan_strips(x0, y0, x1, y1, c.dx, c.dy, bands);
    EXPECT_EQ(bands.size(), c.bands);
    // The bands must be copied in the order they were planned, since a later one may write over
    // the source of an earlier one.
    for (const View_Strip& b : bands)
      for (int32_t r = 0; r <= b.sy1 - b.sy0; ++r)
        std::memmove(&pixels[size_t(b.dy0 + r) * size_t(c.w) + size_t(b.dx0)],
                     &pixels[size_t(b.sy0 + r) * size_t(c.w) + size_t(b.sx0)], size_t(b.sx1 - b.sx0 + 1));
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        ASSERT_EQ(pixels[size_t(y - c.dy) * size_t(c.w) + size_t(x - c.dx)], before[size_t(y) * size_t(c.w) + size_t(x)])
            << x << "," << y;
  }
  // Rectangles that do not overlap their destination move as one band.
  std::vector<View_Strip> bands;
  // Ten columns moved by 20 cannot overlap themselves. The destination is not clipped, so it
  // starts at -20.
  plan_strips(0, 0, 9, 9, 20, 0, bands);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].dx0, -20);
  plan_strips(0, 0, 9, 9, 0, 0, bands);
  EXPECT_TRUE(bands.empty());
}


// Overlays are recorded above the terrain with no object, one frame further per frame time;
// the end of one played once clears them all after that frame.
TEST(View, animated_overlays_step_their_frames_and_one_played_once_ends_them_all) {
  Review r(800, 600);
  ASSERT_TRUE(r.ok());
  KVO_Shape* shape = r.map().terrains[0].shape;
  ASSERT_TRUE(shape && shape->frame_count() >= 2);
  const int n = shape->frame_count();
  constexpr int LAYER = 30;
  // Finds the overlay's frame among the records of the frame just drawn, or -1 when it was not
  // drawn; object id -1 tells it from an object's record.
  auto drawn_frame = [&]() {
    for (const KVO_Draw_Record* d = r.v().previous_list->layer_head(LAYER); d; d = d->next_in_layer)
      if (d->shape == shape && d->object_id == -1) return d->shape_frame;
    return -1;
  };
  platform::use_manual_clock(1000);
  r.review->draw();
  view::Overlay o;
  o.shape = shape;
  o.map_x = r.v().origin_x + 400, o.map_y = r.v().origin_y + 300;
  o.layer = LAYER, o.mode = 1, o.frame_ms = 100;
  r.v().add_overlay(o);
  // The last time is n whole frame times and a half after the start, so the expected frame has
  // wrapped to 0.
  for (int t : {1000, 1099, 1100, 1350, 1000 + 100 * n + 50}) {
    platform::set_manual_time(platform::Millis(t));
    r.review->draw();
    EXPECT_EQ(drawn_frame(), ((t - 1000) / 100) % n) << t;
  }
  // Once through: the frame that wraps is still drawn, then the list is empty.
  r.v().clear_markers();
  o.mode = 2;
  r.v().add_overlay(o);
  // The expected frames count from 5000, the first draw, although the overlay was added at an
  // earlier clock time.
  platform::set_manual_time(5000);
  r.review->draw();
  EXPECT_EQ(drawn_frame(), 0);
  platform::set_manual_time(platform::Millis(5000 + 100 * (n - 1)));
  r.review->draw();
  EXPECT_EQ(drawn_frame(), n - 1);
  EXPECT_EQ(r.v().overlays.size(), 1u);
  platform::set_manual_time(platform::Millis(5000 + 100 * n));
  r.review->draw();
  EXPECT_EQ(drawn_frame(), 0);
  EXPECT_TRUE(r.v().overlays.empty());
  // The clock has not moved; this draw shows that nothing of the overlay is left once the list is
  // empty.
  r.review->draw();
  EXPECT_EQ(drawn_frame(), -1);
}

}  // namespace
