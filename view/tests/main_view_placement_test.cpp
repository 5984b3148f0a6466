// Placing buildings on the main map view: the ghost of a line of buildings along the dragged
// tiles and the record its release sends, the gate that turns to the walls beside it,
// placement variants drawn from the interface's own numbers (never the world's), objects made
// by hand in the editor with their variants, and the painting mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/core/random.h"
#include "objects/vorsk_building_object.h"
#include "view/tests/main_view_fixture.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_world.h"

namespace {

using namespace main_view_fixture;
using Tile = VORSK_Main_View::Line_Tile;

// A preview's ghosts in the last drawn frame: pictures of no object, see-through (5) or a
// pulsing stipple (c x 16 + 9, c from 36 to 44), mirrored or not.
struct Ghost {
  int32_t x, y, frame;
  bool placeable;
};
uint32_t unmirrored(uint32_t f) { return f & ~SHAPE_DRAW_MIRRORED; }
bool preview_flags(uint32_t f) {
  f = unmirrored(f);
  return f == 5 || ((f & 15) == 9 && (f >> 4) >= 36 && (f >> 4) <= 44 && f < 1024);
}

class Building_Placement : public Main_View {
 protected:
  void SetUp() override {
    Main_View::SetUp();
    if (HasFatalFailure()) return;
    for (auto& m : player().masters)
      if (m && m->type_code == 80 && m->standing_sprite && m->available && m->id != 109) house = m->id;
    ASSERT_GE(house, 0);
    // A picture of eight frames (with its shape at hand) for the prototypes that need frames
    // to choose from.
    for (int32_t s = 0; s < int32_t(r.review->world->sprites.size()) && !frames8; ++s)
      if (KVO_Sprite* sp = r.review->world->sprite(s); sp && sp->frames_per_facet == 8 && sp->parts.empty() && sp->ensure_shape())
        frames8 = sp;
    ASSERT_NE(frames8, nullptr);
    for (auto& m : player().masters)
      if (m && m->unit_class == 58 && m->type_code == 70) worker = make(1, m->id, 10.5f, 10.5f);
    ASSERT_NE(worker, nullptr);
    player().select_object(worker, 0);
  }
  // A copy of the house under another id and class, for player 1.
  KVO_Master_Static_Object* add_master(int16_t id, int16_t unit_class, KVO_Sprite* picture = nullptr) {
    auto& table = player().masters;
    if (table.size() <= size_t(id)) table.resize(size_t(id) + 1);
    table[size_t(id)].reset(table[size_t(house)]->clone());
    KVO_Master_Static_Object* m = table[size_t(id)].get();
    m->id = id, m->unit_class = unit_class;
    // One tile each, as walls and gates are.
    m->x_radius = m->y_radius = m->clearance_x = m->clearance_y = 0.5f;
    if (picture) m->standing_sprite = picture;
    return m;
  }
  std::vector<Ghost> ghosts() {
    v->set_redraw(2);
    v->draw();
    std::vector<Ghost> out;
    for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER; ++l)
      for (const KVO_Draw_Record* d = v->previous_list->layer_head(l); d; d = d->next_in_layer)
        if (d->kind == 0 && d->object_id == -1 && preview_flags(d->flags))
          out.push_back({d->x, d->y, d->shape_frame, unmirrored(d->flags) == 5});
    return out;
  }
  int tile_under(int x, int y, int& c, int& row) {
    View_Pick_Result p;
    if (v->pick(40, 0, x, y, p, nullptr, 0) != MAIN_PICK_GROUND) return 0;
    c = int(p.x), row = int(p.y);
    return 1;
  }

  int16_t house = -1;
  KVO_Sprite* frames8 = nullptr;
  KVO_Static_Object* worker = nullptr;
};

// Worked by hand: the longer axis first from the start, then the shorter one to the end; one
// diagonal run when both are equal.
TEST(Line_Of_Buildings, runs_along_the_longer_axis_then_the_shorter_with_end_and_corner_frames) {
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    std::vector<Tile> tiles;
  } cases[] = {
      {"one tile", 4, 4, 4, 4, {{4, 4, 2}}},
      {"along x", 2, 3, 5, 3, {{2, 3, 2}, {3, 3, 1}, {4, 3, 1}, {5, 3, 2}}},
      {"along x backwards", 5, 3, 3, 3, {{5, 3, 2}, {4, 3, 1}, {3, 3, 2}}},
      {"along y", 1, 1, 1, 4, {{1, 1, 2}, {1, 2, 0}, {1, 3, 0}, {1, 4, 2}}},
      {"x longer: x first, the corner at the end of x", 0, 0, 3, 2,
       {{0, 0, 2}, {1, 0, 1}, {2, 0, 1}, {3, 0, 2}, {3, 1, 0}, {3, 2, 2}}},
      {"y longer: y first, going back", 5, 5, 4, 2, {{5, 5, 2}, {5, 4, 0}, {5, 3, 0}, {5, 2, 2}, {4, 2, 2}}},
      {"a diagonal with equal signs", 0, 0, 2, 2, {{0, 0, 2}, {1, 1, 3}, {2, 2, 2}}},
      {"a diagonal with opposite signs", 0, 3, 3, 0, {{0, 3, 2}, {1, 2, 4}, {2, 1, 4}, {3, 0, 2}}},
      {"two tiles side by side", 7, 7, 8, 7, {{7, 7, 2}, {8, 7, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(VORSK_Main_View::line_path(c.x0, c.y0, c.x1, c.y1), c.tiles) << c.what;
}

TEST_F(Building_Placement, the_line_preview_shows_a_ghost_on_every_tile_and_the_release_sends_its_ends) {
  const int16_t WALL = 72;
  add_master(WALL, 6, frames8);
  View_Game_State& g = view_game_state();
  g.held_master = WALL;
  g.interface_mode = 21;
  // Before the drag the line is the tile under the cursor: one ghost, its end frame.
  v->handle_mouse_move(400, 300, 0, 0);
  const std::vector<Ghost> one = ghosts();
  ASSERT_FALSE(one.empty());
  const size_t per_tile = one.size();
  int32_t end_frame = -1;
  frames8->get_frame_index(0, 2, end_frame);
  for (const Ghost& gh : one) EXPECT_EQ(gh.frame, end_frame);
  // A blocker on the line's second tile turns its ghost into the stipple.
  int c0, r0;
  ASSERT_TRUE(tile_under(400, 300, c0, r0));
  v->handle_mouse_down(1, 400, 300, 0, 0);
  v->handle_mouse_move(560, 300, 0, 0);
  int a, b, c, d;
  ASSERT_TRUE(v->get_marked_area(a, b, c, d, 0));
  EXPECT_EQ(a, c0);
  EXPECT_EQ(b, r0);
  const std::vector<Tile> path = VORSK_Main_View::line_path(a, b, c, d);
  ASSERT_GE(path.size(), 3u);
  KVO_Static_Object* blocker = make(2, unit_master, float(path[1].x) + 0.5f, float(path[1].y) + 0.5f);
  ASSERT_NE(blocker, nullptr);
  const std::vector<Ghost> line = ghosts();
  EXPECT_EQ(line.size(), path.size() * per_tile);
  std::multiset<int32_t> frames, expected;
  for (const Ghost& gh : line) frames.insert(gh.frame);
  for (const Tile& t : path) {
    int32_t f = -1;
    frames8->get_frame_index(0, t.frame, f);
    for (size_t i = 0; i < per_tile; ++i) expected.insert(f);
  }
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(size_t(std::count_if(line.begin(), line.end(), [](const Ghost& gh) { return !gh.placeable; })), per_tile);
  // Each tile's ground is outlined in the colour of its own test (over a black copy).
  std::map<int, size_t> outlines;   // by colour
  for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER; ++l)
    for (const KVO_Draw_Record* d = v->previous_list->layer_head(l); d; d = d->next_in_layer)
      if (d->kind == 1) ++outlines[int(uint8_t(d->flags))];
  EXPECT_EQ(outlines, (std::map<int, size_t>{{0, path.size() * per_tile}, {36, per_tile}, {133, (path.size() - 1) * per_tile}}));
  // The release sends the line's two ends, as dragged, with the prototype.
  v->handle_mouse_up(1, 560, 300, 0, 0);
  ASSERT_EQ(sent().size(), 1u);
  const std::vector<uint8_t>& rec = sent().back();
  ASSERT_GE(rec.size(), 20u);
  EXPECT_EQ(rec[0], 105);
  EXPECT_EQ(rec[1], 1);                     // one builder
  EXPECT_EQ(rec[2], 1);                     // player
  EXPECT_EQ((std::vector<int>{rec[3], rec[4], rec[5], rec[6]}), (std::vector<int>{a, b, c, d}));
  EXPECT_EQ(int16_t(rec[8] | rec[9] << 8), WALL);
  EXPECT_EQ(i32(rec, 16), worker->id);
  EXPECT_EQ(g.interface_mode, 0);
  EXPECT_FALSE(v->get_marked_area(a, b, c, d, 0));
}

// A gate being placed turns to the walls round it (one to the left and two below: the row
// gate), and the click builds the gate the ghost showed.
TEST_F(Building_Placement, a_gate_ghost_turns_to_the_walls_and_the_click_builds_that_gate) {
  const int16_t WALL = 72, GATE_COLUMNS = 487, GATE_ROWS = 490;
  add_master(WALL, 6);
  add_master(GATE_COLUMNS, 8);
  add_master(GATE_ROWS, 8, frames8);
  int c, row;
  ASSERT_TRUE(tile_under(400, 300, c, row));
  for (auto [dx, dy, facing] : {std::tuple{-1, 0, 0}, {0, 1, 1}, {0, 2, 1}}) {
    KVO_Static_Object* w = make(1, WALL, float(c + dx) + 0.5f, float(row + dy) + 0.5f);
    ASSERT_NE(w, nullptr);
    w->facet = uint8_t(facing);
  }
  View_Game_State& g = view_game_state();
  g.held_master = GATE_COLUMNS;
  g.interface_mode = 7;
  v->handle_mouse_move(400, 300, 0, 0);
  const std::vector<Ghost> shown = ghosts();
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(g.held_master, GATE_ROWS);
  click(1, 400, 300);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 102);
  EXPECT_EQ(int16_t(sent().back()[12] | sent().back()[13] << 8), GATE_ROWS);
  // In the editor the prototype stays as chosen.
  g.held_master = GATE_COLUMNS, g.interface_mode = 7, g.game_mode = 7;
  ghosts();
  EXPECT_EQ(g.held_master, GATE_COLUMNS);
  g.game_mode = 4;
}

// Placing more with shift keeps the mode and takes a new variant each time; the numbers come
// from the interface's own generator, so the world's sequence (which every machine of a
// session shares) stays where it was.
TEST_F(Building_Placement, shift_placement_draws_new_variants_and_leaves_the_worlds_numbers_alone) {
  KVO_Master_Static_Object* m = player().get_master(house);
  m->flags |= 4;
  m->standing_sprite = frames8;
  ASSERT_EQ(placement_variant_count(*m), 8);
  View_Game_State& g = view_game_state();
  g.held_master = house, g.held_variant = 0;
  g.interface_mode = 7;
  skarn_srand(12345);
  const uint32_t world_numbers = skarn_rand_state();
  std::set<int> variants;
  int sends = 0;
  for (int i = 0; i < 24; ++i) {
    platform::advance_manual_time(1000);
    click(1, 200 + 20 * (i % 12), 200 + 40 * (i / 12), 0, 1);
    if (int(sent().size()) == sends) continue;
    sends = int(sent().size());
    EXPECT_EQ(g.interface_mode, 7);
    ASSERT_GE(g.held_variant, 0);
    ASSERT_LT(g.held_variant, 8);
    variants.insert(g.held_variant);
  }
  EXPECT_GE(sends, 12);
  EXPECT_GE(variants.size(), 3u);
  EXPECT_EQ(skarn_rand_state(), world_numbers);
  // Without shift the last one ends the mode.
  platform::advance_manual_time(1000);
  click(1, 500, 420);
  EXPECT_EQ(g.interface_mode, 0);
  // A prototype without variants keeps variant 0.
  m->flags &= ~4u;
  g.interface_mode = 7, g.held_variant = 0;
  for (int i = 0; i < 4; ++i) {
    platform::advance_manual_time(1000);
    click(1, 300 + 30 * i, 460, 0, 1);
    EXPECT_EQ(g.held_variant, 0);
  }
}

// The variant the preview shows goes out in the build record (the byte at 20; the
// object-making value at 16 stays -1), and the building the record makes keeps it: once
// finished it shows that frame.
TEST_F(Building_Placement, the_variant_the_preview_shows_is_the_variant_of_the_building_placed) {
  KVO_Master_Static_Object* m = player().get_master(house);
  m->flags |= 4;
  m->standing_sprite = frames8;
  m->x_radius = m->y_radius = m->clearance_x = m->clearance_y = 0.5f;
  View_Game_State& g = view_game_state();
  g.held_master = house;
  int x = 200;
  for (const int16_t variant : {5, 0, 7, 2}) {
    SCOPED_TRACE(variant);
    g.interface_mode = 7, g.held_variant = variant;
    x += 110;
    v->handle_mouse_move(x, 330, 0, 0);
    const std::vector<Ghost> shown = ghosts();
    ASSERT_FALSE(shown.empty());
    int32_t frame = -1;
    frames8->get_frame_index(0, variant, frame);
    for (const Ghost& gh : shown) EXPECT_EQ(gh.frame, frame);
    const size_t before = sent().size();
    platform::advance_manual_time(1000);
    click(1, x, 330);
    ASSERT_EQ(sent().size(), before + 1);
    const std::vector<uint8_t> rec = sent().back();
    ASSERT_EQ(rec.size(), 28u);
    EXPECT_EQ(rec[0], 102);
    EXPECT_EQ(i32(rec, 16), -1);
    EXPECT_EQ(rec[20], variant);
    EXPECT_EQ((std::vector<uint8_t>{rec[21], rec[22], rec[23]}), (std::vector<uint8_t>(3, 0)));
    EXPECT_EQ(i32(rec, 24), worker->id);
    // The record as every machine executes it.
    const size_t made = player().objects->listed().size();
    command->execute(rec.data(), int32_t(rec.size()));
    ASSERT_EQ(player().objects->listed().size(), made + 1);
    auto* b = dynamic_cast<VORSK_Building_Object*>(player().objects->listed().back());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->master->id, house);
    EXPECT_EQ(b->placement_variant, variant);
    b->add_construction_progress(1.0e6f);   // finished
    ASSERT_EQ(b->state, KVO_Static_Object::STATE_ALIVE);
    EXPECT_EQ(b->get_sprite_frame(), variant);
  }
}

// Objects made by hand in the editor (mode 8) take the held variant, a building as its stored
// variant, anything else as its facing, and the next one is drawn.
TEST_F(Building_Placement, objects_made_by_hand_take_the_held_variant_and_draw_the_next) {
  View_Game_State& g = view_game_state();
  g.game_mode = 7;
  g.interface_mode = 8, g.interface_sub_value = 0;
  struct Case {
    const char* what;
    int16_t id;
    bool building;
  } cases[] = {{"a building", house, true}, {"a unit", unit_master, false}};
  int y = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Master_Static_Object* m = player().get_master(c.id);
    m->flags |= 4;
    m->standing_sprite = frames8;
    // Small enough that the row of them stands apart.
    m->x_radius = m->y_radius = m->clearance_x = m->clearance_y = 0.3f;
    g.held_master = c.id;
    std::set<int> seen;
    y += 100;
    for (int i = 0, x = 150; i < 10; ++i, x += 50) {
      const int16_t held = int16_t(i % 8);
      g.held_variant = held;
      const size_t before = player().objects->listed().size();
      frame({});
      click(1, x, y);
      ASSERT_EQ(player().objects->listed().size(), before + 1) << i;
      KVO_Static_Object* made = player().objects->listed().back();
      ASSERT_EQ(made->master->id, c.id);
      if (c.building) {
        auto* b = dynamic_cast<VORSK_Building_Object*>(made);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->placement_variant, held);
      } else {
        EXPECT_EQ(made->facet, held);
      }
      EXPECT_LT(g.held_variant, 8);
      seen.insert(g.held_variant);
    }
    EXPECT_GE(seen.size(), 3u);
  }
  EXPECT_TRUE(sent().empty());
  g.game_mode = 4;
  g.interface_mode = 0;
}

// A unit placed in the editor onto a building that takes it into its garrison goes inside;
// onto one that does not (another player's), nothing is placed.
TEST_F(Building_Placement, a_unit_placed_onto_a_building_that_would_hold_it_goes_into_its_garrison) {
  View_Game_State& g = view_game_state();
  g.game_mode = 7;
  g.interface_mode = 8, g.interface_sub_value = 0;
  const int16_t unit = worker->master->id;
  struct Case {
    const char* what;
    int owner;
    float x, y;
    bool held;
  } cases[] = {{"the player's own centre", 1, 20.5f, 20.5f, true}, {"an enemy's centre", 2, 28.5f, 20.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Static_Object* centre = make(c.owner, 109, c.x, c.y);
    ASSERT_NE(centre, nullptr);
    ASSERT_GT(centre->master->garrison_capacity, 0);
    // The screen point whose ground is the centre's middle tile.
    int sx = -1, sy = -1;
    for (int y = 0; y < 600 && sx < 0; y += 4)
      for (int x = 0; x < 800 && sx < 0; x += 4)
        if (int col = 0, row = 0; tile_under(x, y, col, row) && col == int(c.x) && row == int(c.y)) sx = x, sy = y;
    ASSERT_GE(sx, 0) << "the centre is on the screen";
    g.held_master = unit;
    const size_t before = player().objects->listed().size();
    frame({});
    click(1, sx, sy);
    EXPECT_EQ(centre->get_contained_count(), c.held ? 1 : 0);
    EXPECT_EQ(player().objects->listed().size(), before + (c.held ? 1 : 0));
    if (c.held) {
      EXPECT_EQ(player().objects->listed().back()->container, centre);
    }
  }
  EXPECT_TRUE(sent().empty()) << "the editor places without commands";
  g.game_mode = 4;
  g.interface_mode = 0;
  g.held_master = -1;
}

}  // namespace

namespace {

// Painting alone: the drag paints the rectangle from its first tile to each new one with the
// terrain the mode carries.
TEST_F(Building_Placement, a_paint_drag_fills_the_rectangle_between_its_tiles) {
  View_Game_State& g = view_game_state();
  ASSERT_TRUE(g.single_player);
  KVO_Map& map = *r.review->world->map;
  int ca, ra, cb, rb;
  ASSERT_TRUE(tile_under(400, 300, ca, ra));
  ASSERT_TRUE(tile_under(470, 330, cb, rb));
  ASSERT_TRUE(ca != cb || ra != rb);
  const int x0 = std::min(ca, cb), x1 = std::max(ca, cb), y0 = std::min(ra, rb), y1 = std::max(ra, rb);
  const int other = (map.get_tile(ca, ra)->terrain + 1) % 2;
  ASSERT_TRUE(map.terrains[size_t(other)].loaded);
  std::map<std::pair<int, int>, int> before;
  for (int y = y0 - 2; y <= y1 + 2; ++y)
    for (int x = x0 - 2; x <= x1 + 2; ++x) before[{x, y}] = map.get_tile(x, y)->terrain;
  g.interface_mode = VORSK_Main_View::MODE_PAINT_RECT, g.interface_sub_value = other;
  v->handle_mouse_down(1, 400, 300, 0, 0);
  v->handle_mouse_move(470, 330, 0, 0);
  v->handle_mouse_up(1, 470, 330, 0, 0);
  for (auto& [tile, terrain] : before) {
    const bool inside = tile.first >= x0 && tile.first <= x1 && tile.second >= y0 && tile.second <= y1;
    EXPECT_EQ(int(map.get_tile(tile.first, tile.second)->terrain), inside ? other : terrain)
        << tile.first << "," << tile.second;
  }
  EXPECT_TRUE(sent().empty());
  g.interface_mode = 0, g.interface_sub_value = 0;
}

}  // namespace

namespace {

// In the editor the line is laid at once, one object on the centre of every tile the ghosts
// showed, and nothing is sent.
TEST_F(Building_Placement, the_editor_lays_the_dragged_line_itself) {
  const int16_t WALL = 72;
  add_master(WALL, 6, frames8);
  View_Game_State& g = view_game_state();
  g.game_mode = 7;
  g.held_master = WALL;
  g.interface_mode = 21;
  v->handle_mouse_down(1, 400, 300, 0, 0);
  v->handle_mouse_move(520, 360, 0, 0);
  int a, b, c, d;
  ASSERT_TRUE(v->get_marked_area(a, b, c, d, 0));
  std::set<std::pair<float, float>> expected;
  for (const Tile& t : VORSK_Main_View::line_path(a, b, c, d)) expected.insert({float(t.x) + 0.5f, float(t.y) + 0.5f});
  ASSERT_GE(expected.size(), 3u);
  v->handle_mouse_up(1, 520, 360, 0, 0);
  std::set<std::pair<float, float>> made;
  for (KVO_Static_Object* o : player().objects->listed())
    if (o && o->master && o->master->id == WALL) made.insert({o->x, o->y});
  EXPECT_EQ(made, expected);
  EXPECT_TRUE(sent().empty());
  g.game_mode = 4;
  g.interface_mode = 0;
}

}  // namespace

namespace {

// The ghosts of the last drawn frame with all that their records carry.
std::vector<const KVO_Draw_Record*> ghost_records(VORSK_Main_View& v) {
  v.set_redraw(2);
  v.draw();
  std::vector<const KVO_Draw_Record*> out;
  for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER; ++l)
    for (const KVO_Draw_Record* d = v.previous_list->layer_head(l); d; d = d->next_in_layer)
      if (d->kind == 0 && d->object_id == -1) out.push_back(d);
  return out;
}
bool occludable(VORSK_Main_View& v, const KVO_Draw_Record* d) {
  const auto& o = v.previous_list->occludables();
  return std::find(o.begin(), o.end(), d) != o.end();
}
// The screen point of a tile's middle.
std::pair<int, int> tile_middle(view& v, int c, int r) {
  int x = 0, y = 0;
  EXPECT_TRUE(v.tile_to_screen(c, r, x, y, 0));
  return {x + v.half_width, y + v.half_height};
}

// An object lifted in the editor is carried as itself: its ghost has the object's own colours
// (not the player's, switched here as the stance colours switch them) and its facing, while
// a new object of the same prototype shows in the player's colours facing the default way.
// Every ghost carries the outline colour of its placement test: 133 where it may stand, 36
// where it may not, and its record is one that occluders outline.
TEST_F(Building_Placement, a_carried_object_shows_as_itself_with_the_outline_of_its_placement_test) {
  View_Game_State& g = view_game_state();
  g.game_mode = 7;
  KVO_Master_Static_Object* m = player().get_master(unit_master);
  // The owner's colour, which its objects take when they are made.
  const auto& tables = r.review->world->color_tables;
  ASSERT_GE(tables.size(), 3u);
  KVO_Color_Table* own_color = player().own_color;
  player().own_color = tables[2].get();
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->sprite, m->standing_sprite);
  ASSERT_GE(m->standing_sprite->facet_count, 4);
  u->facet = 3;
  KVO_Static_Object* blocker = make(2, unit_master, 28.5f, 22.5f);
  ASSERT_NE(blocker, nullptr);
  // The object's own record, drawn where it stands: the oracle for its picture and colours.
  v->set_redraw(2);
  v->draw();
  const KVO_Draw_Record* own = nullptr;
  for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER && !own; ++l)
    for (const KVO_Draw_Record* d = v->previous_list->layer_head(l); d && !own; d = d->next_in_layer)
      if (d->kind == 0 && d->object_id == u->id) own = d;
  ASSERT_NE(own, nullptr);
  const uint8_t* own_frame = own->frame;
  const uint32_t own_mirrored = own->flags & SHAPE_DRAW_MIRRORED;
  // The object's colours are the table of its own colour number.
  ASSERT_GE(u->get_player_color(), 0);
  ASSERT_LT(size_t(u->get_player_color()), tables.size());
  const int32_t own_colour = tables[size_t(u->get_player_color())]->colors[0];
  // The player's colours change to another table, as with stance colours; the object keeps its own.
  KVO_Color_Table* own_table = player().display_color;
  KVO_Color_Table* other = nullptr;
  for (auto& t : tables)
    if (t && t->colors[0] != own_colour) other = t.get();
  ASSERT_NE(other, nullptr);
  player().display_color = other;

  // Lift it with the mouse (mode 15) and carry it with the button held.
  const auto [ux, uy] = tile_middle(*v, 24, 24);
  frame({{u, ux - 48, uy - 24}});
  g.interface_mode = 15, g.interface_sub_value = 0;
  v->handle_mouse_down(1, ux, uy, 0, 0);
  ASSERT_EQ(g.interface_mode, 8);
  ASSERT_EQ(g.interface_sub_value, 1);
  ASSERT_EQ(v->carried, u);
  const auto free_at = tile_middle(*v, 21, 27);
  const auto blocked_at = tile_middle(*v, 28, 22);
  struct Case {
    const char* what;
    std::pair<int, int> at;
    bool placeable;
  } cases[] = {{"over free ground", free_at, true}, {"over another unit", blocked_at, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v->handle_mouse_move(c.at.first, c.at.second, 0, 0);
    const std::vector<const KVO_Draw_Record*> shown = ghost_records(*v);
    ASSERT_EQ(shown.size(), 1u) << "the ghost follows the cursor while the button is held";
    const KVO_Draw_Record* d = shown[0];
    EXPECT_EQ(d->frame, own_frame) << "the object's facing";
    EXPECT_EQ(d->flags & SHAPE_DRAW_MIRRORED, own_mirrored);
    EXPECT_EQ(d->player_color, own_colour) << "the object's colours, not the player's";
    EXPECT_EQ(unmirrored(d->flags) == 5, c.placeable);
    EXPECT_EQ(d->outline_color, c.placeable ? 133 : 36);
    EXPECT_TRUE(occludable(*v, d));
    EXPECT_NEAR(d->p[4], c.at.first, 40) << "drawn at the cursor";
  }
  // Put down over free ground: it stands there again, in its own state.
  v->handle_mouse_move(free_at.first, free_at.second, 0, 0);
  v->handle_mouse_up(1, free_at.first, free_at.second, 0, 0);
  EXPECT_EQ(v->carried, nullptr);
  EXPECT_EQ(g.interface_mode, 15);
  EXPECT_EQ(int(u->x), 21);
  EXPECT_EQ(int(u->y), 27);

  // A new object of the prototype (mode 8 without one carried): the player's colours, facet 0.
  g.interface_mode = 8, g.interface_sub_value = 0;
  g.held_master = unit_master;
  v->handle_mouse_move(free_at.first + 64, free_at.second, 0, 0);
  const std::vector<const KVO_Draw_Record*> made = ghost_records(*v);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->player_color, other->colors[0]);
  int32_t facet0 = -1;
  m->standing_sprite->get_frame_index(0, 0, facet0);
  EXPECT_EQ(made[0]->shape_frame, facet0);
  EXPECT_EQ(made[0]->outline_color, unmirrored(made[0]->flags) == 5 ? 133 : 36);
  player().display_color = own_table;
  player().own_color = own_color;
  g.game_mode = 4;
  g.interface_mode = 0;
}

// Where an occluder stands in front of a ghost, the ghost's outline shows through it in the
// colour of its placement test: 133 where the prototype may stand, 36 where it may not, and
// nowhere else. Buildings are occluders; the frame to compare with draws the house as one
// that is not (its prototype taken for a unit's while it draws).
TEST_F(Building_Placement, a_ghost_behind_an_occluder_shows_its_outline_in_the_colour_of_its_test) {
  View_Game_State& g = view_game_state();
  g.game_mode = 7;
  g.interface_mode = 8, g.interface_sub_value = 0;
  g.held_master = unit_master;
  // A house of one tile, so that the tiles behind it are free and its picture covers them.
  KVO_Master_Static_Object* hm = player(2).get_master(house);
  hm->x_radius = hm->y_radius = hm->clearance_x = hm->clearance_y = 0.5f;
  KVO_Static_Object* h = make(2, house, 24.5f, 24.5f);
  ASSERT_NE(h, nullptr);
  h->add_construction_progress(1e6f);   // finished: a site draws no house
  v->set_redraw(2);
  v->draw();
  const KVO_Draw_Record* own = nullptr;
  for (int32_t l = 0; l <= KVO_Draw_List::MAX_LAYER && !own; ++l)
    for (const KVO_Draw_Record* d = v->previous_list->layer_head(l); d && !own; d = d->next_in_layer)
      if (d->kind == 0 && d->object_id == h->id) own = d;
  ASSERT_NE(own, nullptr);
  const int hot_x = own->p[4], hot_y = own->p[5], top = own->y;
  auto pixels = [&](bool occluders) {
    const uint8_t type_code = hm->type_code;
    if (!occluders) hm->type_code = 70;
    v->set_redraw(2);
    v->draw();
    hm->type_code = type_code;
    return r.pixels();
  };
  int outlined[2] = {};   // by placeable
  for (int y = top + 4; y < hot_y; y += 6)
    for (int x = hot_x - 48; x <= hot_x + 48; x += 12) {
      v->handle_mouse_move(x, y, 0, 0);
      const std::vector<const KVO_Draw_Record*> shown = ghost_records(*v);
      ASSERT_EQ(shown.size(), 1u);
      const bool placeable = unmirrored(shown[0]->flags) == 5;
      const uint8_t colour = placeable ? 133 : 36;
      const std::vector<uint8_t> plain = pixels(false), seen = pixels(true);
      int changed = 0, wrong = 0;
      for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != seen[i]) ++changed, wrong += seen[i] != colour;
      EXPECT_EQ(wrong, 0) << "at " << x << ", " << y;
      if (changed) ++outlined[placeable];
    }
  EXPECT_GT(outlined[1], 0) << "a ghost that may stand behind the house";
  EXPECT_GT(outlined[0], 0) << "a ghost that may not";
  g.game_mode = 4;
  g.interface_mode = 0;
}

}  // namespace
