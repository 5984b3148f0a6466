// Picking: the terrain pick and the screen to tile search, object picks from the last
// drawn frame's records, and the click that falls back to the best object near the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "media/kvo_shape.h"
#include "objects/kvo_static_object.h"
#include "testing/map_world.h"
#include "view/tests/review_fixture.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

using testing_support::Review;

// The middle of tile (c, r)'s diamond on the view's area.
void tile_centre(view& v, int c, int r, int& x, int& y) {
  ASSERT_TRUE(v.tile_to_screen(c, r, x, y, 0));
  x += v.half_width;
  y += v.half_height;
}

TEST(View_Pick, a_point_off_the_map_gives_a_whole_position_and_no_tile) {
  Review r(800, 600, 0);
  ASSERT_TRUE(r.ok());
  r.review->player->view_x = r.review->player->view_y = 1.0f;
  r.review->draw();
  View_Pick_Result pick;
  // The top left corner of the screen lies beyond the map's first column.
  ASSERT_EQ(r.v().pick(40, 0, 5, 5, pick), 3);
  EXPECT_EQ(pick.tile, nullptr);
  EXPECT_EQ(pick.x, std::floor(pick.x));
  EXPECT_EQ(pick.y, std::floor(pick.y));
  EXPECT_TRUE(pick.x < 0 || pick.y < 0 || pick.x >= 48 || pick.y >= 48);
}

TEST(View_Pick, the_tile_under_its_middle_is_found_and_a_raised_tile_in_front_wins) {
  Review r(800, 600, 0, 24);
  ASSERT_TRUE(r.ok());
  KVO_Map& m = r.map();
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) m.get_tile(x, y)->terrain = 0;
  m.set_elevation_rect(0, 0, m.width - 1, m.height - 1, 0, 0, 1);
  r.review->player->view_x = r.review->player->view_y = 12.0f;
  r.v().set_redraw(2);
  r.review->draw();
  for (auto [c, row] : std::vector<std::pair<int, int>>{{12, 12}, {10, 13}, {14, 9}}) {
    int x, y;
    tile_centre(r.v(), c, row, x, y);
    View_Pick_Result pick;
    ASSERT_EQ(r.v().pick(40, 0, x, y, pick), 3);
    EXPECT_EQ(pick.tile, m.get_tile(c, row));
    EXPECT_EQ(int(pick.x), c);
    EXPECT_EQ(int(pick.y), row);
    int sc = -1, sr = -1;
    ASSERT_TRUE(r.v().screen_to_tile(x, y, sc, sr));
    EXPECT_EQ(sc, c);
    EXPECT_EQ(sr, row);
  }
  // The tile right below it (one column back, one row on) raised two steps (48 pixels) now
  // covers the middle of (12, 12), and it lies later in walk order.
  int x, y;
  tile_centre(r.v(), 12, 12, x, y);
  m.set_elevation_rect(11, 13, 11, 13, 2, 0, 1);
  r.v().set_redraw(2);
  r.review->draw();
  View_Pick_Result pick;
  ASSERT_EQ(r.v().pick(40, 0, x, y, pick), 3);
  EXPECT_EQ(pick.tile, m.get_tile(11, 13));
}

// Every pixel of the view against a brute-force reference: the tiles whose drawn diamond
// (the whole-tile pixel spans of their slope) covers it. The diamonds repeat over the
// screen, so a wrong estimate shows as whole bands of pixels given no tile or a neighbour.
TEST(View_Pick, screen_to_tile_names_the_tile_whose_diamond_holds_every_point) {
  const struct Case {
    const char* name;
    float view_x, view_y;
    int elevation;
  } cases[] = {
      {"the map's top corner, points above the first row", 2.0f, 2.0f, 0},
      {"the middle of the map", 12.0f, 12.0f, 0},
      {"the map's right corner", 22.0f, 2.0f, 0},
      {"the map's bottom corner", 22.0f, 22.0f, 0},
      {"the whole map one step up", 12.0f, 12.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Review r(800, 600, 0, 24);
    ASSERT_TRUE(r.ok());
    KVO_Map& m = r.map();
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) m.get_tile(x, y)->terrain = 0;
    m.set_elevation_rect(0, 0, m.width - 1, m.height - 1, c.elevation, 0, 1);
    r.review->player->view_x = c.view_x, r.review->player->view_y = c.view_y;
    r.v().set_redraw(2);
    r.review->draw();
    view& v = r.v();
    const int w = v.get_width(), h = v.get_height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Up to four owners per pixel: where diamonds meet they may share a rim pixel.
    std::vector<std::array<int, 4>> owners(size_t(w) * size_t(h), {-1, -1, -1, -1});
    for (int row = 0; row < m.height; ++row)
      for (int col = 0; col < m.width; ++col) {
        int bx, by;
        ASSERT_TRUE(v.tile_to_screen(col, row, bx, by, 0));
        const uint8_t* region = v.tables.fog_region(m.get_tile(col, row)->shape_type, 0, 0);
        ASSERT_NE(region, nullptr);
        for (const uint8_t* p = region; p[0] != 255; p += 3)
          for (int px = bx + p[1]; px <= bx + p[2]; ++px) {
            const int py = by + p[0];
            if (px < 0 || py < 0 || px >= w || py >= h) continue;
            for (int& owner : owners[size_t(py) * size_t(w) + size_t(px)])
              if (owner < 0 || owner == row * m.width + col) {
                owner = row * m.width + col;
                break;
              }
          }
      }
    int wrong = 0, covered = 0;
    std::string first;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const auto& o = owners[size_t(py) * size_t(w) + size_t(px)];
        int col = 7, row = 7;
        const bool found = v.screen_to_tile(px, py, col, row);
        const int got = found ? row * m.width + col : -1;
        covered += o[0] >= 0;
        const bool right = o[0] < 0 ? !found && col == -1 && row == -1
                                    : found && std::find(o.begin(), o.end(), got) != o.end();
        if (right) continue;
        if (++wrong == 1)
          first = "(" + std::to_string(px) + ", " + std::to_string(py) + ") gave " +
                  (found ? std::to_string(col) + ", " + std::to_string(row) : std::string("nothing")) + ", drawn " +
                  (o[0] < 0 ? std::string("nothing") : std::to_string(o[0] % m.width) + ", " + std::to_string(o[0] / m.width));
      }
    EXPECT_GT(covered, w * h / 4) << "the view shows the map";
    EXPECT_EQ(wrong, 0) << "first: " << first;
  }
}

class Object_Picks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(r.ok());
    r.review->player->view_x = r.review->player->view_y = 24.0f;
    r.review->draw();
    grass = r.map().terrains[0].shape;
    ASSERT_NE(grass, nullptr);
  }
  // A flat grass frame (opaque in its diamond) recorded for an object with its top-left at
  // (x, y) of the view.
  void record(int id, int x, int y, int layer = 20) {
    r.v().previous_list->add_shape(grass->data(), grass->frame_header(0), y + 48, x, y, 0, nullptr, 0, layer, id, nullptr, 0);
  }
  void finish() { r.v().previous_list->make_layer_lists(); }
  Review r{800, 600, 0};
  KVO_Shape* grass = nullptr;
};

TEST_F(Object_Picks, keep_one_entry_per_object_with_its_best_quality) {
  r.v().previous_list->reset();
  record(7, 300, 200);        // the point (348, 224) is its diamond's middle: opaque
  record(7, 250, 200);        // the same object's other record: only its box
  record(8, 330, 230, 12);    // another object, hit inside its box
  finish();
  const int n = r.v().pick_objects_at(348, 224, 10, 31, 5, 4, 0);
  ASSERT_GE(n, 1);
  int sevens = 0;
  for (int i = 0; i < n; ++i)
    if (view_pick_table[size_t(i)].object_id == 7) {
      ++sevens;
      EXPECT_EQ(view_pick_table[size_t(i)].quality, 1);
    }
  EXPECT_EQ(sevens, 1);
  EXPECT_EQ(view_pick_table[0].object_id, 7);   // quality 1 comes first
}

TEST_F(Object_Picks, more_than_64_candidates_give_64) {
  r.v().previous_list->reset();
  for (int id = 1; id <= 100; ++id) record(id, 300, 200);
  finish();
  EXPECT_EQ(r.v().pick_objects_at(348, 224, 10, 31, 0, 4, 0), 64);
  EXPECT_EQ(r.v().pick_objects_at(348, 224, 41, 50, 0, 4, 0), 0);
  EXPECT_EQ(r.v().pick_objects_at(348, 224, 10, 31, -1, 4, 0), 0);
  EXPECT_EQ(r.v().pick_objects_at(900, 224, 10, 31, 0, 4, 0), 0);
}

TEST_F(Object_Picks, a_click_falls_back_to_the_best_object_near_it_and_own_objects_win_ties) {
  auto own = r.review->place_objects(1, 24, 24, 0.1f, 5);
  ASSERT_EQ(own.size(), 1u);
  KVO_Player& gaia = *r.review->world->players[0];
  KVO_Static_Object* other = nullptr;
  for (auto& m : gaia.masters)
    if (m && m.get()->standing_sprite && m->type_code == own[0]->master->type_code) {
      other = m->make_object(&gaia, own[0]->x, own[0]->y, 0);
      break;
    }
  ASSERT_NE(other, nullptr);
  // Both selectable alike (level 2), so only ownership tells them apart.
  own[0]->master->selection_level = other->master->selection_level = 2;
  r.v().previous_list->reset();
  // At the same place; Gaia's is recorded last, so it comes first among equals.
  record(own[0]->id, 300, 200);
  record(other->id, 300, 200);
  finish();
  // No object reaches selection level 99, so the click takes the best one near it.
  ASSERT_TRUE(r.v().select_in_rect(99, 347, 223, 349, 225));
  EXPECT_NE(own[0]->selected & 1, 0);
  EXPECT_EQ(other->selected & 1, 0);
}

TEST(View_Pick, hover_tracking_names_the_object_under_the_cursor) {
  Review r(800, 600, 0);
  ASSERT_TRUE(r.ok());
  auto objects = r.review->place_objects(12, 24, 24, 3, 8);
  ASSERT_FALSE(objects.empty());
  r.review->draw();
  // A point where an object's own pixels are drawn.
  int px = -1, py = -1;
  int32_t id = -1;
  for (int y = 100; y < 500 && px < 0; y += 3)
    for (int x = 100; x < 700 && px < 0; x += 3)
      if (r.v().object_at(x, y, 10, 40, id)) px = x, py = y;
  ASSERT_GE(px, 0);
  View_Game_State& g = view_game_state();
  g.game_cursor = g.mouse_known = true;
  g.mouse_x = px, g.mouse_y = py;
  r.v().set_focus(1);
  r.review->draw();
  EXPECT_EQ(r.v().hover_valid, 1);
  EXPECT_EQ(r.v().hover_object_id, id);
  // Over bare ground there is none.
  g.mouse_x = 5, g.mouse_y = 5;
  r.review->draw();
  EXPECT_EQ(r.v().hover_valid, 0);
  EXPECT_EQ(r.v().hover_object_id, int32_t(0x80000000));
}

TEST(View_Pick, pick_scores_follow_the_selection_level_and_the_hover) {
  // Level 2: 3 3 2 0, level 3: 3 0 0 0, level 4: 4 4 3 2, others 1; hovered 5 (others 1).
  Review r(800, 600, 0);
  ASSERT_TRUE(r.ok());
  auto objects = r.review->place_objects(1, 24, 24, 0.1f, 6);
  ASSERT_EQ(objects.size(), 1u);
  KVO_Master_Static_Object* m = objects[0]->master;
  bool hovered = false;
  const int expected[5][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {3, 3, 2, 0}, {3, 0, 0, 0}, {4, 4, 3, 2}};
  for (int level = 0; level <= 4; ++level)
    for (int q = 1; q <= 4; ++q) {
      m->selection_level = uint8_t(level);
      EXPECT_EQ(r.v().pick_score(objects[0], q, hovered), expected[level][q - 1]) << level << " " << q;
    }
  r.v().hover_object_id = objects[0]->id;
  m->selection_level = 4;
  EXPECT_EQ(r.v().pick_score(objects[0], 4, hovered), 5);
  EXPECT_TRUE(hovered);
}


// The gate preview turns to the direction along which walls stand nearest: walls count by
// their orientation (0 along the columns, 1 along the rows, 4 diagonal, 2 a post), gates
// always.
TEST(View_Pick, the_gate_preview_takes_the_variant_the_walls_round_it_ask_for) {
  constexpr int16_t WALL = 72, GATE_COLUMNS = 487, GATE_ROWS = 490, GATE_DIAGONAL = 665, GATE_OTHER_DIAGONAL = 673;
  constexpr int32_t C = 10, R = 10;
  struct Piece {
    int32_t dx, dy;
    uint8_t orientation;
    int16_t id = WALL;
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;  // offsets from the tile
    int16_t held, unit_class, expected;
  } cases[] = {
      {"one wall to the left and two below", {{-1, 0, 0}, {0, 1, 1}, {0, 2, 1}}, GATE_COLUMNS, 8, GATE_ROWS},
      {"the same as posts: a tie with the diagonal keeps it", {{-1, 0, 2}, {0, 1, 2}, {0, 2, 2}}, GATE_COLUMNS, 8,
       GATE_COLUMNS},
      {"walls left and right", {{-1, 0, 0}, {2, 0, 0}}, GATE_ROWS, 8, GATE_COLUMNS},
      {"walls a row above, left and right", {{-2, -1, 0}, {1, -1, 0}}, GATE_ROWS, 8, GATE_COLUMNS},
      {"walls across the rows do not count along the columns", {{-1, 0, 1}, {1, 0, 1}, {0, 1, 1}}, GATE_COLUMNS, 8,
       GATE_ROWS},
      {"down the first diagonal", {{-1, -1, 4}, {1, 1, 4}}, GATE_COLUMNS, 8, GATE_DIAGONAL},
      {"up the second diagonal", {{-1, 1, 4}, {1, -1, 4}}, GATE_COLUMNS, 8, GATE_OTHER_DIAGONAL},
      {"gates count whatever their facing", {{0, -1, 3, GATE_COLUMNS}, {0, 1, 3, GATE_COLUMNS}}, GATE_COLUMNS, 8,
       GATE_ROWS},
      {"one left and one below: a tie keeps it", {{-1, 0, 0}, {0, 1, 1}}, GATE_DIAGONAL, 8, GATE_DIAGONAL},
      {"no walls near", {{5, 5, 2}}, GATE_ROWS, 8, GATE_ROWS},
      {"a wall is not a gate", {{0, 1, 1}, {0, 2, 1}}, WALL, 6, WALL},
      {"another class keeps its id", {{0, 1, 1}, {0, 2, 1}}, GATE_COLUMNS, 3, GATE_COLUMNS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::Map_World w(24, 24);
    w.add_master(WALL, 80, 0.5f, testing_support::Map_World::LAND)->unit_class = 6;
    w.player->get_master(WALL)->unit_class = 6;
    w.add_master(GATE_COLUMNS, 80, 0.5f, testing_support::Map_World::LAND)->unit_class = 8;
    w.player->get_master(GATE_COLUMNS)->unit_class = 8;
    for (const Piece& p : c.pieces) {
      KVO_Static_Object* o = w.make(w.player, p.id, float(C + p.dx) + 0.5f, float(R + p.dy) + 0.5f);
      ASSERT_NE(o, nullptr);
      o->facet = p.orientation;
    }
    EXPECT_EQ(wall_variant_at(*w.map, c.held, c.unit_class, C, R), c.expected);
  }
}


// Drags: the drag-scroll and the offset drag move by the pointer and put it back where the
// drag began; moving an object or marking tiles scrolls only at the view's edge, moving out.
TEST(View_Pick, drags_scroll_move_the_selection_and_set_the_view_offsets) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  view& v = r.v();
  KVO_Player& p = *r.review->player;
  p.view_x = p.view_y = 24.0f;
  r.review->draw();
  const int px = 400, py = 300;

  // Kind 1: 16 pixels down is a tile back along x and on along y; the pointer goes back.
  v.mouse_drag_start(1, px, py, 0, 0);
  EXPECT_EQ(v.mouse_drag_move(px, py + 16), 1);
  EXPECT_FLOAT_EQ(p.view_x, 23.0f);
  EXPECT_FLOAT_EQ(p.view_y, 25.0f);
  EXPECT_EQ(v.last_drag_x, px);
  EXPECT_EQ(v.last_drag_y, py);
  EXPECT_EQ(v.mouse_drag_move(px + 4, py), 1);  // near the press point: the pointer stays
  EXPECT_FLOAT_EQ(p.view_x, 23.25f);
  EXPECT_EQ(v.last_drag_x, px + 4);
  v.mouse_drag_end();
  EXPECT_EQ(v.drag_kind, 0);

  // Kind 7: half the movement goes to the offsets, the view stays.
  p.view_x = p.view_y = 24.0f;
  v.mouse_drag_start(7, px, py, 0, 0);
  EXPECT_EQ(v.mouse_drag_move(px + 4, py + 10), 0);
  EXPECT_EQ(p.view_offset[0], -5 + 2);
  EXPECT_EQ(p.view_offset[1], 5 + 2);
  EXPECT_EQ(v.last_drag_x, px);  // 10 pixels from the press point: put back
  EXPECT_EQ(v.mouse_drag_move(px - 6, py), 0);
  EXPECT_EQ(p.view_offset[0], -3 - 3);
  EXPECT_EQ(p.view_offset[1], 7 - 3);
  EXPECT_EQ(v.last_drag_x, px - 6);
  EXPECT_EQ(v.mouse_drag_move(px + 150, py), 0);  // a jump of 100 or more changes nothing
  EXPECT_EQ(p.view_offset[0], -6);
  v.mouse_drag_end();
  EXPECT_FLOAT_EQ(p.view_x, 24.0f);

  // Kind 4: the selected object follows the pointer over the ground without scrolling...
  std::vector<KVO_Static_Object*> placed = r.review->place_objects(1, 24.5f, 24.5f, 0.0f, 1);
  ASSERT_EQ(placed.size(), 1u);
  p.clear_selection();
  p.select_object(placed[0], 0);
  r.review->draw();
  v.mouse_drag_start(4, px, py, 0, 0);
  View_Pick_Result ground;
  ASSERT_EQ(v.pick(40, 0, px + 40, py + 20, ground), 3);
  EXPECT_EQ(v.mouse_drag_move(px + 40, py + 20), 0);
  EXPECT_FLOAT_EQ(placed[0]->x, ground.x);
  EXPECT_FLOAT_EQ(placed[0]->y, ground.y);
  EXPECT_FLOAT_EQ(p.view_x, 24.0f);
  EXPECT_EQ(v.press_x, px + 40);  // the press point follows while nothing scrolls
  // ... and scrolls at the right edge when moving outward.
  const ui::Rect& clip = v.get_clip_rect();
  const int inside = clip.right - v.tile_width - 50;
  EXPECT_EQ(v.mouse_drag_move(inside, py + 20), 0);  // a tile and more from the edge
  EXPECT_FLOAT_EQ(p.view_x, 24.0f);
  EXPECT_EQ(v.mouse_drag_move(clip.right - 8, py + 20), 1);
  EXPECT_FLOAT_EQ(p.view_x, 24.0f + float(clip.right - 8 - inside) / 16);
  EXPECT_EQ(v.last_drag_x, inside);  // put back to the press point
  v.mouse_drag_end();
}

// The engine's default preview draws the held master's ghost, tinted by the placement test;
// a master 12 shows as master 1232 when the player has one, and as itself when it has none
// (this world's 12 is a barracks with no 1232), while 12 stays the master placed.
TEST(View_Pick, the_engine_preview_shows_master_12_as_1232_only_when_there_is_one) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  KVO_Player& p = *r.review->player;
  constexpr int16_t TWELVE = 12, SHOWN = 1232;
  KVO_Master_Static_Object* twelve = p.get_master(TWELVE);
  ASSERT_NE(twelve, nullptr);
  ASSERT_NE(twelve->standing_sprite, nullptr);
  ASSERT_EQ(p.get_master(SHOWN), nullptr);
  // A 1232 of another picture: the command centre's.
  KVO_Master_Static_Object* centre = p.get_master(109);
  ASSERT_TRUE(centre && centre->standing_sprite && centre->standing_sprite != twelve->standing_sprite);
  View_Game_State& g = view_game_state();
  g.game_mode = 4;
  g.interface_mode = 7;
  // Each ghost drawn in the frame at the pointer: its shape and draw flags.
  auto ghosts_at = [&](int x, int y) {
    g.mouse_known = true, g.mouse_x = x, g.mouse_y = y;
    r.v().set_redraw(2);
    r.review->draw();
    std::vector<std::pair<const KVO_Shape*, uint32_t>> out;
    for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER; ++l)
      for (const KVO_Draw_Record* d = r.v().previous_list->layer_head(l); d; d = d->next_in_layer)
        if (d->kind == 0 && d->object_id == -1) out.emplace_back(d->shape, d->flags & ~SHAPE_DRAW_MIRRORED);
    return out;
  };
  auto stippled = [](uint32_t f) { return (f & 15) == 9 && (f >> 4) >= 34 && (f >> 4) <= 42; };
  struct Case {
    const char* what;
    bool with_1232;
    const KVO_Sprite* shown;
  } cases[] = {{"without a 1232: the barracks itself", false, twelve->standing_sprite},
               {"with a 1232: its picture", true, centre->standing_sprite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.with_1232) {
      auto& table = p.masters;
      if (table.size() <= size_t(SHOWN)) table.resize(size_t(SHOWN) + 1);
      table[size_t(SHOWN)].reset(centre->clone());
      table[size_t(SHOWN)]->id = SHOWN;
    }
    ASSERT_TRUE(c.shown->shape || const_cast<KVO_Sprite*>(c.shown)->ensure_shape());
    int placeable = 0, refused = 0;
    for (int y = 120; y <= 480; y += 60)
      for (int x = 100; x <= 700; x += 100) {
        g.held_master = TWELVE;
        const auto shown = ghosts_at(x, y);
        EXPECT_EQ(g.held_master, TWELVE) << "the barracks is still what is placed";
        if (shown.empty()) continue;
        for (const auto& [shape, flags] : shown) {
          EXPECT_EQ(shape, c.shown->shape);
          EXPECT_TRUE(flags == 5 || stippled(flags)) << flags;
          (flags == 5 ? placeable : refused) += 1;
        }
      }
    EXPECT_GT(placeable, 0);
    EXPECT_GT(refused, 0) << "some of the points are not free";
  }
  // Outside the placing modes nothing is drawn.
  g.interface_mode = 0;
  EXPECT_TRUE(ghosts_at(400, 300).empty());
  g = View_Game_State{};
}

}  // namespace
