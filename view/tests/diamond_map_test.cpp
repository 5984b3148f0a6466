// The mini-map: its diagonal table and tile geometry over masks written here, and, on the
// default mask of the 800 x 600 Game Screen over the review world, its drawing, alert blips,
// the view drag, the orders it sends and its command modes, checked as the exact records the
// command object is handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/bitmap_file.h"
#include "media/kvo_color_table.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/vorsk_building_object.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "units/groups/kvo_formation.h"
#include "view/tests/main_view_fixture.h"
#include "view/vorsk_diamond_map_view.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_world.h"

namespace {

using namespace main_view_fixture;
namespace fs = std::filesystem;

// An 8-bit mask w pixels wide with one run of 255 per listed row (first x, width).
std::string write_mask(const std::string& name, int w, const std::vector<std::pair<int, int>>& rows) {
  const int h = int(rows.size());
  std::vector<uint8_t> px(size_t(w * h), 0);
  for (int r = 0; r < h; ++r)
    for (int x = rows[size_t(r)].first; x < rows[size_t(r)].first + rows[size_t(r)].second; ++x)
      px[size_t(r * w + x)] = 255;
  platform::Palette_Entries grey{};
  const fs::path path = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".bmp");
  EXPECT_EQ(write_bmp8(path.string(), w, h, px.data(), w, grey), 1);
  return path.string();
}

// A mini-map over a review world of the given size, loaded with a mask file.
struct Geometry {
  explicit Geometry(int map_size) : r(320, 240, 0, map_size) {}
  bool load(const std::string& mask, int w, int h) {
    m.setup(r.review->area.get(), nullptr, 0, 0, w, h, 0, nullptr);
    m.set_rect(0, 0, w, h);
    m.set_world(r.review->world.get());
    m.set_player(r.review->player);
    const int ok = m.load_mask(mask.c_str(), -1, 0);
    fs::remove(mask);
    return ok == 1;
  }
  testing_support::Review r;
  VORSK_Diamond_Map_View m;
};

TEST(Diamond_Map, a_hundred_tile_map_in_a_hundred_row_diamond_shows_every_second_diagonal) {
  Geometry g(100);
  ASSERT_TRUE(g.r.ok());
  std::vector<std::pair<int, int>> rows;
  for (int r = 0; r < 100; ++r) rows.push_back({100 - 2 * std::min(r, 99 - r) - 2, 4 * std::min(r, 99 - r) + 4});
  ASSERT_TRUE(g.load(write_mask("mask100", 200, rows), 200, 100));
  ASSERT_EQ(g.m.spans().size(), 100u);
  EXPECT_EQ(g.m.diagonal_count, 199);
  EXPECT_FLOAT_EQ(g.m.diagonals_per_row, 1.99f);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(g.m.spans()[size_t(row)].diagonal, 2 * row) << row;
  // An odd diagonal takes the values of the even one before it and is drawn on its row.
  for (int d : {1, 3}) {
    const Diam_Map_Diagonal& odd = g.m.diagonals()[size_t(d)];
    const Diam_Map_Diagonal& even = g.m.diagonals()[size_t(d - 1)];
    EXPECT_EQ(odd.row, even.row) << d;
    EXPECT_EQ(odd.tiles, even.tiles) << d;
    EXPECT_EQ(odd.first_x, even.first_x) << d;
  }
  EXPECT_EQ(g.m.rows_per_tile, 1);
  // The first diagonal holds one tile, (99, 0); the middle one, never sampled, takes the 99
  // tiles of the one before it.
  EXPECT_EQ(g.m.diagonals()[0].first_x, 99);
  EXPECT_EQ(g.m.diagonals()[0].tiles, 1);
  EXPECT_EQ(g.m.diagonals()[98].tiles, 99);
  EXPECT_EQ(g.m.diagonals()[99].tiles, 99);
  EXPECT_EQ(g.m.diagonals()[99].row, g.m.diagonals()[98].row);
}

TEST(Diamond_Map, wide_tiles_cover_three_pixels_and_narrow_ones_share_their_pixel) {
  Geometry g(10);
  ASSERT_TRUE(g.r.ok());
  // 19 rows for 19 diagonals: row i shows diagonal i. Row 9 (ten tiles) is 25 pixels wide,
  // t / v = 2.5; row 4 (five tiles) is 2 wide, t / v = 0.4.
  std::vector<std::pair<int, int>> rows;
  for (int r = 0; r < 19; ++r) rows.push_back({2, r == 9 ? 25 : r == 4 ? 2 : 10});
  ASSERT_TRUE(g.load(write_mask("mask10", 40, rows), 40, 19));
  for (int r = 0; r < 19; ++r) ASSERT_EQ(g.m.spans()[size_t(r)].diagonal, r);
  int px = 0, py = 0, w = 0;
  // Diagonal 9 holds the tiles (k, k).
  ASSERT_TRUE(g.m.tile_to_pixel(1, 1, px, py, w));
  EXPECT_EQ(px, 2 + 2);
  EXPECT_EQ(py, 9);
  EXPECT_EQ(w, 3);
  // Diagonal 4 holds (5 + k, k): only the first tile falling into a pixel is drawn.
  std::vector<int> drawn;
  for (int k = 0; k < 5; ++k)
    if (g.m.tile_to_pixel(5 + k, k, px, py, w)) drawn.push_back(k);
  EXPECT_EQ(drawn, (std::vector<int>{0, 3}));
  // And back: 2.5 tiles a pixel with a start offset of 1.25 tiles, so the narrow row's first
  // pixel names k = 1 and its second k = 3.
  int tx = -1, ty = -1;
  ASSERT_EQ(g.m.point_to_tile(2, 4, &tx, &ty, nullptr), 1);
  EXPECT_EQ(std::make_pair(tx, ty), std::make_pair(6, 1));
  ASSERT_EQ(g.m.point_to_tile(3, 4, &tx, &ty, nullptr), 1);
  EXPECT_EQ(std::make_pair(tx, ty), std::make_pair(8, 3));
  EXPECT_EQ(g.m.point_to_tile(1, 4, &tx, &ty, nullptr), 0);
  EXPECT_EQ(g.m.point_to_tile(4, 4, &tx, &ty, nullptr), 0);
}

TEST(Diamond_Map, a_mask_without_pixels_loads_nothing_and_draws_the_background) {
  Geometry g(10);
  ASSERT_TRUE(g.r.ok());
  EXPECT_EQ(g.m.load_mask("no such mask.bmp", -1, 0), 0);
  EXPECT_TRUE(g.m.spans().empty());
  EXPECT_EQ(g.m.point_to_tile(5, 5, nullptr, nullptr, nullptr), 0);
  g.m.draw();   // falls back to the panel colour; nothing to crash on
}

TEST(Diamond_Map, the_default_masks_read_back_with_pillow_as_diamonds_the_size_of_their_place) {
  testing_support::Temp_Dir dir;
  std::string output;
  const int rc = testing_support::run_python_oracle(
      "view/tests/minimap_masks_oracle.py",
      SKARN_BINARY_DIR "/drs-src/interfac " SKARN_SOURCE_DIR "/data-src/screens/screen_coords.txt", dir.str(), output);
  EXPECT_EQ(rc, 0) << output;
}

// The mini-map of the 800 x 600 Game Screen beside the main view.
class Mini_Map : public Main_View {
 protected:
  void SetUp() override {
    Main_View::SetUp();
    if (HasFatalFailure()) return;
    View_Review& rv = *r.review;
    mini.setup(rv.area.get(), nullptr, 604, 432, 192, 164, 0, nullptr);
    mini.set_rect(604, 432, 192, 164);
    const std::string staged = SKARN_BINARY_DIR "/drs-src/interfac/bina_50411.bmp";
    ASSERT_EQ(mini.load_mask(staged.c_str(), 50411, 0), 1);
    mini.set_world(rv.world.get());
    mini.set_player(rv.player);
    mini.set_main_view(v);
    for (auto& p : rv.world->players)
      if (p && !p->display_color && !rv.world->color_tables.empty()) p->display_color = rv.world->color_tables[0].get();
  }
  // The screen point at the middle of a tile's pixel block.
  std::pair<int, int> point_of(int tx, int ty) {
    int px = 0, py = 0, w = 0;
    EXPECT_TRUE(mini.tile_to_pixel(tx, ty, px, py, w)) << tx << "," << ty;
    return {px + w / 2, py};
  }
  void mini_click(int button, int tx, int ty, int shift = 0) {
    auto [x, y] = point_of(tx, ty);
    mini.handle_mouse_down(button, x, y, 0, shift);
    mini.handle_mouse_up(button, x, y, 0, shift);
  }
  uint8_t screen(int x, int y) const { return r.review->area->rows[y][x]; }
  VORSK_Diamond_Map_View mini;
};

TEST_F(Mini_Map, the_default_mask_holds_one_run_a_row_and_points_off_it_are_outside) {
  EXPECT_EQ(mini.spans().size(), 96u);
  EXPECT_EQ(mini.first_mask_row(), 34);
  EXPECT_EQ(mini.widest_span, 192);
  EXPECT_FALSE(mini.is_inside(604, 432));     // the panel's corner lies off the diamond
  EXPECT_FALSE(mini.is_inside(604 + 96, 432 + 33));
  EXPECT_TRUE(mini.is_inside(604 + 96, 432 + 34 + 48));
  // Every tile of a sampled diagonal is found again at the middle of its pixels.
  for (const Diam_Map_Span& s : mini.spans()) {
    const Diam_Map_Diagonal& d = mini.diagonals()[size_t(s.diagonal)];
    for (int k = 0; k < d.tiles; ++k) {
      const int tx = d.first_x + k, ty = d.first_y + k;
      auto [x, y] = point_of(tx, ty);
      int fx = -1, fy = -1;
      ASSERT_EQ(mini.point_to_tile(x, y, &fx, &fy, nullptr), 1) << tx << "," << ty;
      EXPECT_EQ(std::make_pair(fx, fy), std::make_pair(tx, ty));
    }
  }
}

TEST_F(Mini_Map, a_right_click_orders_the_selection_to_the_tile_centre_without_a_marker) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  player().select_object(u, 0);
  mini_click(2, 30, 12);
  ASSERT_EQ(sent().size(), 1u);
  const std::vector<uint8_t>& rec = sent().back();
  EXPECT_EQ(rec[0], 0);                 // the order of the selection
  EXPECT_EQ(i32(rec, 4), -1);           // no target
  EXPECT_EQ(f32(rec, 12), 30.5f);
  EXPECT_EQ(f32(rec, 16), 12.5f);
  EXPECT_EQ(v->live_markers(), 0);
  // Shift adds a waypoint there instead.
  platform::advance_manual_time(1000);
  mini_click(2, 20, 40, 1);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent().back()[0], 16);
  EXPECT_EQ(v->live_markers(), 0);
  // Mouse style 1: the left button orders; the right one moves the view there.
  view_game_state().mouse_style = 1;
  platform::advance_manual_time(1000);
  mini_click(1, 10, 10);
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(sent().back()[0], 0);
  EXPECT_EQ(f32(sent().back(), 12), 10.5f);
  mini_click(2, 40, 8);
  EXPECT_EQ(sent().size(), 3u);
  EXPECT_EQ(player().view_x, 40.5f);
  EXPECT_EQ(player().selection_count, 1);
}

TEST_F(Mini_Map, a_left_drag_moves_the_view_and_sends_nothing) {
  auto [x0, y0] = point_of(10, 30);
  auto [x1, y1] = point_of(35, 20);
  mini.handle_mouse_down(1, x0, y0, 0, 0);
  EXPECT_EQ(player().view_x, 10.5f);
  EXPECT_EQ(player().view_y, 30.5f);
  mini.handle_mouse_move(x1, y1, 0, 0);
  EXPECT_EQ(player().view_x, 35.5f);
  EXPECT_EQ(player().view_y, 20.5f);
  mini.handle_mouse_up(1, x1, y1, 0, 0);
  EXPECT_EQ(mini.view_dragging, 0);
  EXPECT_TRUE(sent().empty());
  // Off the diamond a press does nothing.
  player().view_x = player().view_y = 5.0f;
  mini.handle_mouse_down(1, 605, 433, 0, 0);
  EXPECT_EQ(player().view_x, 5.0f);
}

TEST_F(Mini_Map, the_command_modes_send_their_records_at_the_tile) {
  View_Game_State& g = view_game_state();
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite) house = m->id;
  ASSERT_GE(house, 0);
  KVO_Static_Object* b = make(1, house, 20.5f, 20.5f);
  ASSERT_NE(b, nullptr);
  b->add_construction_progress(1e6f);   // only finished buildings take a gather point
  player().select_object(b, 0);
  // The gather point: the tile itself, not its centre; the flag is hidden.
  g.interface_mode = 111;
  mini_click(1, 30, 12);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 120);
  EXPECT_EQ(i32(sent().back(), 4), -1);
  EXPECT_EQ(f32(sent().back(), 12), 30.0f);
  EXPECT_EQ(f32(sent().back(), 16), 12.0f);
  EXPECT_EQ(g.interface_mode, 0);
  EXPECT_EQ(g.confirm_sounds, 1);
  // The signal flare.
  platform::advance_manual_time(1000);
  g.interface_mode = 136;
  mini_click(1, 14, 40);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent().back()[0], 115);
  EXPECT_EQ(g.interface_mode, 0);
  // Patrol: two shift points on the mini-map and a last one give three points.
  player().clear_selection();
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  player().select_object(u, 0);
  platform::advance_manual_time(1000);
  g.interface_mode = 109;
  mini_click(1, 10, 10, 1);
  mini_click(1, 12, 10, 1);
  EXPECT_EQ(v->patrol_count, 2);
  EXPECT_EQ(g.interface_mode, 109);
  mini_click(1, 14, 10);
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(sent().back()[0], 21);
  EXPECT_EQ(sent().back()[2], 3);
  EXPECT_EQ(g.interface_mode, 0);
  // Off the diamond the patrol is given up with the error sound.
  g.interface_mode = 109;
  const int errors = g.error_sounds;
  mini.handle_mouse_down(1, 700, 470, 0, 0);
  mini.capture_mouse();
  mini.handle_mouse_up(1, 605, 433, 0, 0);
  EXPECT_EQ(g.error_sounds, errors + 1);
  EXPECT_EQ(g.interface_mode, 0);
  EXPECT_EQ(sent().size(), 3u);
}

// The gather-point flag: a gather point set on the map view moves the flag there and shows
// it; one set from the mini-map hides it (the mini-map's point is only a tile).
TEST_F(Mini_Map, the_gather_point_flag_follows_the_map_view_and_hides_for_the_mini_map) {
  View_Review& rv = *r.review;
  ASSERT_NE(rv.world->tile_sprites, nullptr);
  KVO_Tile_Sprite* flag = rv.world->tile_sprites->add_sprite_by_index(
      marker, 0, 0, 0, 0, KVO_Tile_Sprite_List::LOOP | KVO_Tile_Sprite_List::HIDDEN, 0);
  ASSERT_NE(flag, nullptr);
  View_Game_State& g = view_game_state();
  g.gather_flag = flag;
  // The command centre: it trains workers, so it keeps a gather point.
  const int16_t house = 109;
  KVO_Static_Object* b = make(1, house, 20.5f, 20.5f);
  ASSERT_NE(b, nullptr);
  b->add_construction_progress(1e6f);   // only finished buildings take a gather point
  player().select_object(b, 0);
  frame({});
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  click(2, 600, 450);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 120);
  EXPECT_FALSE(flag->flags & KVO_Tile_Sprite_List::HIDDEN);
  EXPECT_EQ(flag->x, ground.x);
  EXPECT_EQ(flag->y, ground.y);
  platform::advance_manual_time(1000);
  g.interface_mode = 111;
  mini_click(1, 30, 12);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_TRUE(flag->flags & KVO_Tile_Sprite_List::HIDDEN);
  g.gather_flag = nullptr;
  rv.world->tile_sprites->remove_sprite(flag);
}

TEST_F(Mini_Map, alerts_renew_fill_a_ring_of_five_shrink_away_and_are_jumped_to_newest_first) {
  std::vector<KVO_Static_Object*> o;
  for (int i = 0; i < 6; ++i) o.push_back(make(1, unit_master, 5.5f + 6.0f * float(i), 10.5f));
  mini.signal_object(o[0], 0);
  platform::advance_manual_time(500);
  mini.signal_object(o[0], 0);   // renewed, not a new slot
  EXPECT_EQ(mini.alert_write, 1);
  EXPECT_EQ(mini.alerts[0].time, uint32_t(platform::time_ms()));
  for (int i = 1; i < 6; ++i) mini.signal_object(o[size_t(i)], 0);
  EXPECT_EQ(mini.alerts[0].object_id, o[5]->id);   // the sixth took the oldest slot
  EXPECT_EQ(mini.alert_wrapped, 1);
  // Newest first: 5 (slot 0), then 4, 3 ...
  std::vector<float> visited;
  for (int i = 0; i < 3; ++i) {
    mini.go_to_alert();
    visited.push_back(player().view_x);
  }
  EXPECT_EQ(visited, (std::vector<float>{o[5]->x, o[4]->x, o[3]->x}));
  // Drawn until 2.4 s: the smallest square (half size 2, colour 66) at 2,399 ms, none at 2,400.
  int px = 0, py = 0;
  ASSERT_TRUE(mini.tile_point(int(o[5]->x), int(o[5]->y), px, py));
  mini.alerts = {};
  mini.alert_write = 0, mini.last_alert = -1;
  mini.signal_object(o[5], 0);
  platform::advance_manual_time(2399);
  mini.set_redraw(2);
  mini.draw();
  EXPECT_EQ(screen(px, py - 2), 66);
  platform::advance_manual_time(1);
  mini.draw();
  EXPECT_NE(screen(px, py - 2), 66);
  // An old alert can still be jumped to.
  player().view_x = 0;
  mini.go_to_alert();
  EXPECT_EQ(player().view_x, o[5]->x);
}

TEST_F(Mini_Map, the_terrain_image_holds_explored_tiles_only_and_follows_changed_tiles) {
  KVO_Map& map = *r.review->world->map;
  map.all_visible = 0;
  map.fog = 1;
  ASSERT_NE(map.visibility, nullptr);
  VORSK_Player& p = player();
  p.visible_mask = 1u << 1, p.explored_mask = 1u << 17;
  // Nothing explored but tile (20, 20).
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) map.visibility->word(x, y) = 0;
  map.visibility->word(20, 20) = p.visible_mask | p.explored_mask;
  mini.set_redraw(2);
  mini.draw();
  auto image_at = [&](int tx, int ty) {
    int px = 0, py = 0, w = 0;
    EXPECT_TRUE(mini.tile_to_pixel(tx, ty, px, py, w));
    return mini.image()->rows[py - 432][px - 604];
  };
  // The game's colours by slope: flat, the third colour for the listed shapes, else sloped.
  auto expected = [&](int tx, int ty) {
    const KVO_Tile& t = *map.get_tile(tx, ty);
    const auto& terrain = map.terrains[t.terrain];
    switch (t.shape_type) {
      case 0: return terrain.flat_colour;
      case 2: case 3: case 6: case 10: case 11: case 14: case 16: return terrain.slope_colour;
      default: return terrain.other_slope_colour;
    }
  };
  EXPECT_EQ(image_at(20, 20), expected(20, 20));
  EXPECT_EQ(image_at(30, 30), 0);   // unexplored: the panel colour
  // A tile explored later is drawn from the changed-tile list alone.
  map.visibility->word(30, 30) = p.explored_mask;
  p.changed_tiles->add(30, 30);
  mini.draw();
  EXPECT_EQ(image_at(30, 30), expected(30, 30));
  EXPECT_EQ(p.changed_tiles->get_count(), 0);
}

// The main view's frame stays a whole rectangle (cut to the panel) wherever the view is,
// also at the map's corners where most of it lies beside the diamond.
TEST_F(Mini_Map, the_view_frame_is_a_whole_rectangle_at_every_corner) {
  KVO_Map& map = *r.review->world->map;
  VORSK_Player& p = player();
  const float w = float(map.width), h = float(map.height);
  const struct { float x, y; const char* where; } cases[] = {
      {w / 2, h / 2, "middle"}, {w - 1, 0, "top"}, {0, h - 1, "bottom"}, {0, 0, "left"}, {w - 1, h - 1, "right"}};
  const int x0 = 604, y0 = 432, x1 = 604 + 192 - 2, y1 = 432 + 164 - 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    p.set_view_position(c.x, c.y, 1);
    mini.set_redraw(2);
    mini.draw();
    const int left = mini.frame_left, right = mini.frame_right, top = mini.frame_top, bottom = mini.frame_bottom;
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    int sides = 0, missing = 0;
    auto side = [&](bool shown, int a0, int a1, auto pixel) {
      if (!shown) return;
      ++sides;
      for (int a = std::max(a0, 0); a <= a1; ++a)
        if (pixel(a) != mini.frame_colour) ++missing;
    };
    const int cy0 = std::max(top, y0), cy1 = std::min(bottom, y1), cx0 = std::max(left, x0), cx1 = std::min(right, x1);
    side(left >= x0 && left <= x1, cy0, cy1, [&](int y) { return screen(left, y); });
    side(right >= x0 && right <= x1, cy0, cy1, [&](int y) { return screen(right, y); });
    side(top >= y0 && top <= y1, cx0, cx1, [&](int x) { return screen(x, top); });
    side(bottom >= y0 && bottom <= y1, cx0, cx1, [&](int x) { return screen(x, bottom); });
    EXPECT_GE(sides, 2) << "a frame of at least two sides shows";
    EXPECT_EQ(missing, 0) << "every pixel of its sides inside the panel is drawn";
  }
}

TEST_F(Mini_Map, an_idle_worker_blinks_every_332_ms_in_the_economic_mode) {
  // The game's units are plain animated objects until their classes come: an action object
  // of the unit prototype stands in as the worker that has nothing to do.
  KVO_Static_Object* w = kvo_make_object(40, player().get_master(unit_master), &player(), 24.5f, 24.5f, 0);
  ASSERT_NE(w, nullptr);
  w->master->unit_class = 58;
  w->master->minimap_mode = 2;
  ASSERT_TRUE(w->is_idle());
  mini.set_display_mode(VORSK_Diamond_Map_View::DISPLAY_ECONOMIC);
  int px = 0, py = 0;
  ASSERT_TRUE(mini.tile_point(24, 24, px, py));
  ASSERT_NE(player().display_color, nullptr);
  const uint8_t colour = uint8_t(player().display_color->colors[4]);
  mini.draw();
  ASSERT_NE(mini.image(), nullptr);
  ASSERT_NE(colour, mini.image()->rows[py - 432][px - 604]);
  std::vector<bool> shown;
  for (int i = 0; i < 4; ++i) {
    platform::advance_manual_time(333);
    mini.set_redraw(2);
    mini.draw();
    shown.push_back(screen(px, py) == colour);
  }
  EXPECT_EQ(shown[0], !shown[1]);
  EXPECT_EQ(shown[1], !shown[2]);
  EXPECT_EQ(shown[2], !shown[3]);
  // The normal mode shows it all the time.
  mini.set_display_mode(VORSK_Diamond_Map_View::DISPLAY_NORMAL);
  for (int i = 0; i < 2; ++i) {
    platform::advance_manual_time(333);
    mini.draw();
    EXPECT_EQ(screen(px, py), colour) << i;
  }
}

// The military mode: the player's class-50 objects without an AI of their own follow their
// formation: in one of type 9 they flash with the blink, in one of another type they are
// not shown, and outside a formation they show in the player's colour.
TEST_F(Mini_Map, military_mode_shows_formation_members_by_the_formation_type) {
  KVO_Static_Object* o = kvo_make_object(40, player().get_master(unit_master), &player(), 24.5f, 24.5f, 0);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->get_unit_ai(), nullptr);
  o->master->unit_class = 50;
  o->master->minimap_mode = 2;
  mini.set_display_mode(VORSK_Diamond_Map_View::DISPLAY_MILITARY);
  ASSERT_NE(player().display_color, nullptr);
  // A map colour whose flash colour differs: 242 flashes as 17.
  const int32_t saved_colour = player().display_color->colors[4];
  player().display_color->colors[4] = 242;
  const uint8_t colour = 242;
  int px = 0, py = 0;
  ASSERT_TRUE(mini.tile_point(24, 24, px, py));
  KVO_Formation* f = r.review->world->new_formation(1);
  ASSERT_NE(f, nullptr);
  struct Case {
    int formation_type;   // -1: no formation
    bool shown, blinks;
  } cases[] = {{-1, true, false}, {9, true, true}, {3, false, false}};
  for (const Case& c : cases) {
    o->formation_id = c.formation_type < 0 ? -1 : f->id;
    if (c.formation_type >= 0) f->formation_type = c.formation_type;
    std::set<uint8_t> seen;
    for (int i = 0; i < 4; ++i) {
      platform::advance_manual_time(333);
      mini.set_redraw(2);
      mini.draw();
      seen.insert(screen(px, py));
    }
    if (!c.shown) {
      EXPECT_EQ(seen.count(colour), 0u) << c.formation_type;
    } else if (c.blinks) {
      EXPECT_EQ(seen, (std::set<uint8_t>{colour, 17})) << c.formation_type;
    } else {
      EXPECT_EQ(seen, std::set<uint8_t>{colour}) << c.formation_type;
    }
  }
  o->formation_id = -1;
  player().display_color->colors[4] = saved_colour;
}

}  // namespace

// While a team's hold of every lumicore counts down, the buildings that hold lumicores stand
// out on the mini-map (the white-ringed blip); a building without any, or no countdown, shows
// the plain blip.
TEST_F(Mini_Map, buildings_holding_lumicores_stand_out_while_the_countdown_runs) {
  constexpr int16_t HOLDER = 104;
  auto& table = player().masters;
  int16_t house = -1;
  for (auto& m : table)
    if (m && m->type_code == 80 && m->standing_sprite) house = m->id;
  ASSERT_GE(house, 0);
  if (table.size() <= size_t(HOLDER)) table.resize(size_t(HOLDER) + 1);
  table[size_t(HOLDER)].reset(table[size_t(house)]->clone());
  table[size_t(HOLDER)]->id = HOLDER;
  table[size_t(HOLDER)]->minimap_mode = 3;
  VORSK_World& w = *r.review->world;
  const int tx = w.map->width - 8, ty = 6;
  auto* b = dynamic_cast<VORSK_Building_Object*>(make(1, HOLDER, float(tx) + 0.5f, float(ty) + 0.5f));
  ASSERT_NE(b, nullptr);
  int px = 0, py = 0;
  ASSERT_TRUE(mini.tile_point(tx, ty, px, py));
  struct Case {
    int32_t held;
    uint8_t countdown;
    bool ringed;
  } cases[] = {{0, 0, false}, {2, 0, false}, {0, 1, false}, {2, 1, true}, {1, 1, true}};
  for (const Case& c : cases) {
    b->held_class28_count = c.held;
    w.lumicore_flags[3] = c.countdown;
    mini.set_redraw(2);
    mini.draw();
    EXPECT_EQ(screen(px - 2, py - 2) == 255, c.ringed) << c.held << " " << int(c.countdown);
    EXPECT_EQ(screen(px + 3, py + 3) == 0, c.ringed) << c.held << " " << int(c.countdown);
  }
  w.lumicore_flags[3] = 0;
}

namespace {

// The mini-map's remaining modes, one click each on a tile, as the exact records: setting
// units down (130 to 135), the pending move (4) and order (5) to the tile's centre (with
// mouse style 1: with style 2 a left press on the mini-map moves the view), and the right
// button setting the gather point of a selected building of class 18 at the tile.
TEST_F(Mini_Map, its_other_modes_send_their_records_at_the_tile) {
  View_Game_State& g = view_game_state();
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite && m->id != 109) house = m->id;
  ASSERT_GE(house, 0);
  KVO_Master_Static_Object* hm = player().get_master(house);
  const int16_t house_class = hm->unit_class;
  hm->unit_class = 18;
  KVO_Static_Object* b = make(1, house, 20.5f, 20.5f);
  ASSERT_NE(b, nullptr);
  b->add_construction_progress(1e6f);
  struct Case {
    const char* what;
    int mode, sub, button;
    KVO_Static_Object* selected;
    int code;
    std::function<void(const std::vector<uint8_t>&)> check;
    int style = 2;
  };
  auto ungarrison = [](uint8_t mode, int32_t value) {
    return [=](const std::vector<uint8_t>& r) {
      EXPECT_EQ(f32(r, 4), 30.5f);
      EXPECT_EQ(f32(r, 8), 12.5f);
      EXPECT_EQ(r[12], mode);
      EXPECT_EQ(i32(r, 16), value);
    };
  };
  auto centre_at = [](size_t x_at) {
    return [=](const std::vector<uint8_t>& r) {
      EXPECT_EQ(i32(r, 4), -1);
      EXPECT_EQ(f32(r, x_at), 30.5f);
      EXPECT_EQ(f32(r, x_at + 4), 12.5f);
    };
  };
  const std::vector<Case> cases = {
      {"130", 130, 0, 1, u, 111, ungarrison(0, -1)},
      {"131", 131, 7, 1, u, 111, ungarrison(1, 7)},
      {"132", 132, 4, 1, u, 111, ungarrison(3, 4)},
      {"133", 133, 4, 1, u, 111, ungarrison(4, 4)},
      {"134", 134, 4, 1, u, 111, ungarrison(5, 4)},
      {"135", 135, 4, 1, u, 111, ungarrison(6, 4)},
      {"4, the pending move", 4, 0, 1, u, 3, centre_at(12), 1},
      {"5, the pending order", 5, 0, 1, u, 2, centre_at(12), 1},
      {"the right button on a building of class 18", 0, 0, 2, b, 120,
       [](const std::vector<uint8_t>& r) {
         EXPECT_EQ(i32(r, 4), -1);
         EXPECT_EQ(f32(r, 12), 30.0f);   // the tile itself
         EXPECT_EQ(f32(r, 16), 12.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent().clear();
    platform::advance_manual_time(1000);
    player().clear_selection();
    player().select_object(c.selected, 0);
    g.interface_mode = c.mode, g.interface_sub_value = c.sub;
    g.mouse_style = c.style;
    const int sounds = g.confirm_sounds;
    mini_click(c.button, 30, 12);
    std::erase_if(sent(), [](const std::vector<uint8_t>& r) { return r[0] == 10; });
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(int(sent().back()[0]), c.code);
    c.check(sent().back());
    EXPECT_EQ(g.interface_mode, 0);
    EXPECT_EQ(g.confirm_sounds, sounds + (c.code == 120 ? 1 : 0));
    EXPECT_EQ(v->live_markers(), 0) << "no markers from the mini-map";
  }
  hm->unit_class = house_class;
  g.mouse_style = 2;
}

}  // namespace
