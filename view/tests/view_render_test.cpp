// The view drawing the default world headless: golden checksums at the three screen sizes
// and four detail levels, a frame dump read back by Pillow, incremental frames against full
// redraws, and the renderer's tile cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "media/kvo_draw_area.h"
#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "media/span_renderer.h"
#include "app/core/field_bytes.h"
#include "app/core/resource_file.h"
#include "testing/draw_session.h"
#include "testing/golden_picture.h"
#include "view/tests/review_fixture.h"
#include "testing/image_oracle.h"
#include "testing/temp_dir.h"
#include "view/view.h"
#include "view/view_review.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Review;
using testing_support::SCREENS;
using testing_support::Screen;

// Where the first pixels of two frames differ, for the failure message.
std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return "(" + std::to_string(i % size_t(width)) + ", " + std::to_string(i / size_t(width)) + "): " +
             std::to_string(a[i]) + " against " + std::to_string(b[i]);
  return a.size() == b.size() ? "none" : "sizes differ";
}

// Where a view drawn frame after frame first differs from its twin drawn from nothing, on
// the screen or in the kept terrain; empty when they are the same.
std::string twin_difference(Review& inc, Review& full) {
  const auto a = inc.pixels(), b = full.pixels();
  if (a != b) return "first difference at " + first_difference(a, b, 1024);
  const auto ka = inc.terrain(), kb = full.terrain();
  if (ka != kb) return "terrain, first difference at " + first_difference(ka, kb, 1024);
  return "";
}

TEST(View_Render, default_world_matches_the_golden_checksums_at_every_size_and_detail) {
  std::ostringstream text;
  for (const Screen& s : SCREENS)
    for (int detail = 0; detail <= 3; ++detail) {
      view_game_state().graphics_detail = detail;
      Review r(s.width, s.height);
      ASSERT_TRUE(r.ok()) << (r.review ? r.review->error : "no draw session");
      r.review->draw();
      text << s.width << "x" << s.height << " detail " << detail << " " << std::hex << r.review->checksum() << std::dec
           << "\n";
      EXPECT_GT(view_drawn_tiles, 100u);
    }
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "view/tests/golden/map_view.txt";
  if (testing_support::updating_goldens()) std::ofstream(golden) << text.str();
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(text.str(), expected.str())
      << "the drawn map changed: look at it (skarn-tool world map), then update the golden with SKARN_UPDATE_GOLDEN=1";
}

TEST(View_Render, detail_levels_differ_where_they_should) {
  std::vector<uint64_t> sums;
  for (int detail = 0; detail <= 3; ++detail) {
    view_game_state().graphics_detail = detail;
    Review r(800, 600);
    ASSERT_TRUE(r.ok());
    r.review->draw();
    sums.push_back(r.review->checksum());
  }
  // Details 0 and 1 both project with the quality maps and no pattern masks; 2 takes the
  // first sample, 3 mixes all.
  EXPECT_EQ(sums[0], sums[1]);
  EXPECT_NE(sums[1], sums[2]);
  EXPECT_NE(sums[2], sums[3]);
}

TEST(View_Render, a_frame_dump_reads_back_in_pillow_pixel_for_pixel) {
  Review r(800, 600);
  ASSERT_TRUE(r.ok());
  r.review->draw();
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/frame.bmp";
  ASSERT_TRUE(r.review->write_bmp(path));
  testing_support::Read_Picture pic;
  std::string error;
  ASSERT_TRUE(testing_support::read_picture(path, pic, &error)) << error;
  EXPECT_EQ(pic.mode, "P");
  ASSERT_EQ(pic.width, 800);
  ASSERT_EQ(pic.height, 600);
  const auto px = r.pixels();
  ASSERT_EQ(pic.pixels.size(), px.size());
  for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(pic.pixels[i], px[i]) << "pixel " << i;
  // The map is drawn (many colours), with black beyond what the player explored.
  std::vector<int> seen(256, 0);
  for (uint8_t p : px) seen[p] = 1;
  int colours = 0;
  for (int s : seen) colours += s;
  EXPECT_GT(colours, 40);
}

// Random scrolls (across the ring's wrap), sight changes and marks; every third frame (so
// that the ring wanders between the checks) the incremental picture must equal a full
// redraw at the same origin.
TEST(View_Render, incremental_frames_equal_full_redraws) {
  for (const Screen& s : SCREENS)
    for (int sight : {0, 1}) {
      Review r(s.width, s.height, sight, 64);
      ASSERT_TRUE(r.ok());
      std::mt19937 rng(1234 + unsigned(s.width) + unsigned(sight));
      KVO_Player& p = *r.review->player;
      r.review->draw();
      int crossings = 0;
      for (int step = 0; step < 33; ++step) {
        const int what = int(rng() % 6);
        if (what <= 2) {
          // Small scrolls, and now and then one past the screen.
          const float far = (rng() % 8 == 0) ? 12.0f : 1.0f;
          p.view_x = std::clamp(p.view_x + far * (float(int(rng() % 200)) / 100.0f - 1.0f), 4.0f, 60.0f);
          p.view_y = std::clamp(p.view_y + far * (float(int(rng() % 200)) / 100.0f - 1.0f), 4.0f, 60.0f);
        } else if (what == 3) {
          if (sight) r.review->set_sight(p.view_x + float(int(rng() % 9)) - 4, p.view_y + float(int(rng() % 9)) - 4,
                                         float(4 + rng() % 6), float(10 + rng() % 10));
        } else if (what == 4) {
          const int c = int(p.view_x) + int(rng() % 5) - 2, row = int(p.view_y) + int(rng() % 5) - 2;
          r.v().set_marked_area(c, row, c + 1, row + 1);
        } else {
          r.v().set_marked_area(-1, -1, -1, -1);
        }
        const int ring_before = r.v().terrain_buffer.origin_x();
        r.review->draw();
        const int ring_after = r.v().terrain_buffer.origin_x();
        crossings += std::abs(ring_after - ring_before) > s.width / 2;
        if (step % 3 != 2) continue;
        // The screen, and the kept terrain that later frames copy from.
        const auto incremental = r.pixels(), kept = r.terrain();
        const auto full = r.full_redraw();
        ASSERT_EQ(incremental, full) << s.width << " wide, sight " << sight << ", step " << step
                                     << ", first difference at " << first_difference(incremental, full, s.width);
        const auto redrawn = r.terrain();
        ASSERT_EQ(kept, redrawn) << "terrain buffer, " << s.width << " wide, sight " << sight << ", step " << step
                                 << ", first difference at " << first_difference(kept, redrawn, s.width);
      }
      EXPECT_GT(crossings, 0) << "the ring's origin never wrapped";
    }
}

// Units and buildings drawn through the draw list: moved, removed from sight and scrolled
// past, the incremental frame still equals a full redraw, and an unmoved unit redraws
// nothing.
TEST(View_Render, objects_move_and_frames_still_equal_full_redraws) {
  Review r(1024, 768, 1, 64);
  ASSERT_TRUE(r.ok());
  auto objects = r.review->place_objects(150, 32, 32, 12, 3);
  ASSERT_GT(objects.size(), 100u);
  r.review->draw();
  EXPECT_GT(r.v().previous_list->record_count(), 50);
  // Nothing changed: nothing is drawn again.
  r.review->draw();
  EXPECT_EQ(view_drawn_tiles, 0u);
  std::mt19937 rng(9);
  KVO_Player& p = *r.review->player;
  for (int step = 0; step < 24; ++step) {
    for (int k = 0; k < 20; ++k) {
      KVO_Static_Object* o = objects[rng() % objects.size()];
      o->set_position(std::clamp(o->x + float(int(rng() % 3)) - 1, 1.0f, 62.0f),
                      std::clamp(o->y + float(int(rng() % 3)) - 1, 1.0f, 62.0f), 0);
    }
    if (step % 4 == 1) {
      p.view_x += float(int(rng() % 5)) / 4 - 0.5f;
      p.view_y += float(int(rng() % 5)) / 4 - 0.5f;
    }
    if (step % 6 == 3) r.review->set_sight(p.view_x + 2, p.view_y - 1, 7, 14);
    r.review->draw();
    if (step % 3 != 2) continue;
    const auto incremental = r.pixels();
    const auto full = r.full_redraw();
    ASSERT_EQ(incremental, full) << "step " << step << ", first difference at " << first_difference(incremental, full, 1024);
  }
  EXPECT_EQ(draw_list_globals().unseen_objects, 0u);
}

// Two worlds in one process share the open archives and the pictures in them: one made and
// ended while the other lives leaves the other drawing the same picture, whichever of the
// two goes first, and the archives open before either as they were.
TEST(View_Render, a_second_world_ended_leaves_the_first_drawing_the_same_picture) {
  testing_support::Headless_Draw_Session session(800, 600, "two worlds");
  ASSERT_TRUE(session.ok());
  const int archives = resource_file_count();
  for (bool first_goes_first : {false, true}) {
    SCOPED_TRACE(first_goes_first ? "the first world goes first" : "the second world goes first");
    auto make = [&](uint32_t seed) {
      auto w = std::make_unique<View_Review>(session.system.get(), testing_support::view_data_dir, 800, 600, 64, 1);
      if (w->ok()) w->place_objects(150, 32, 32, 12, seed);
      return w;
    };
    auto first = make(3);
    ASSERT_TRUE(first->ok()) << first->error;
    const int opened = resource_file_count();
    first->draw();
    const uint64_t alone = first->checksum();
    auto second = make(4);
    ASSERT_TRUE(second->ok()) << second->error;
    EXPECT_EQ(resource_file_count(), opened) << "the second world shares the open archives";
    second->draw();
    const uint64_t second_alone = second->checksum();
    std::unique_ptr<View_Review>& stays = first_goes_first ? second : first;
    (first_goes_first ? first : second).reset();
    stays->map_view->set_redraw(2);
    stays->draw();
    EXPECT_EQ(stays->checksum(), first_goes_first ? second_alone : alone);
    stays.reset();
    EXPECT_EQ(resource_file_count(), archives) << "every archive a world opened is closed again";
  }
}

// Where only ground records changed (a building moved), the terrain under them is copied
// back instead of drawn again; in the same frame as a sight change, a scroll or a mark
// next to it, whatever is drawn again wins. Two views see the same world change step by
// step; one draws incrementally, the other again from nothing after each frame, and screen
// and kept terrain must stay equal.
TEST(View_Render, ground_moved_alone_copies_the_terrain_back_and_equals_full_redraws) {
  struct Case {
    const char* name;
    bool sight, scroll, mark;
  };
  const Case cases[] = {{"building alone", false, false, false},
                        {"with a sight change", true, false, false},
                        {"with a scroll", false, true, false},
                        {"with a mark under it", false, false, true},
                        {"all at once", true, true, true}};
  for (const Case& c : cases) {
    Review inc(1024, 768, 1, 64), full(1024, 768, 1, 64);
    ASSERT_TRUE(inc.ok() && full.ok());
    auto objects = inc.review->place_objects(150, 32, 32, 12, 3);
    auto twins = full.review->place_objects(150, 32, 32, 12, 3);
    ASSERT_EQ(objects.size(), twins.size());
    inc.review->draw();
    // The objects that put records on the ground, in placing order.
    std::vector<size_t> grounded;
    for (size_t i = 0; i < objects.size(); ++i)
      for (int l = 0; l <= 5; ++l)
        for (const KVO_Draw_Record* rec = inc.v().previous_list->layer_head(l); rec; rec = rec->next_in_layer)
          if (rec->object_id == objects[i]->id && std::find(grounded.begin(), grounded.end(), i) == grounded.end())
            grounded.push_back(i);
    ASSERT_GE(grounded.size(), 3u) << c.name;
    for (int step = 0; step < 12; ++step) {
      const bool others = step % 3 == 1;
      for (Review* r : {&inc, &full}) {
        auto& placed = r == &inc ? objects : twins;
        for (size_t k = 0; k < 3; ++k) {
          KVO_Static_Object* o = placed[grounded[k]];
          const float d = (step + int(k)) % 2 ? 0.3f : -0.3f;
          o->set_position(o->x + d, o->y - d, 0);
        }
        KVO_Static_Object* first = placed[grounded[0]];
        KVO_Static_Object* second = placed[grounded[1]];
        if (others && c.sight) r->review->set_sight(first->x, first->y, float(3 + step % 5), 12);
        if (others && c.scroll) r->review->player->view_x += 8.0f / 96, r->review->player->view_y += 8.0f / 96;
        if (others && c.mark) r->v().set_marked_area(int(second->x), int(second->y), int(second->x) + 1, int(second->y) + 1);
        r->review->draw();
        if (r == &inc && !(others && (c.sight || c.scroll || c.mark))) {
          EXPECT_EQ(view_drawn_tiles, 0u) << c.name << ", step " << step;
        }
        // At the origin the scroll reached (it lags the asked one by whole steps).
        if (r == &full) full.full_redraw();
      }
      ASSERT_EQ(twin_difference(inc, full), "") << c.name << ", step " << step;
    }
  }
}

// A crowd of units and buildings that creep a few pixels every frame, their ground records
// overlapping one another, now and then with a sight change or a scroll in the same frame:
// the frame drawn from the last one equals one drawn from nothing, screen and kept terrain.
// A twin view of the same world draws each frame from nothing.
TEST(View_Render, a_creeping_crowd_draws_as_from_nothing_every_frame) {
  Review inc(1024, 768, 1, 64), full(1024, 768, 1, 64);
  ASSERT_TRUE(inc.ok() && full.ok());
  auto objects = inc.review->place_objects(300, 32, 32, 9, 11);
  auto twins = full.review->place_objects(300, 32, 32, 9, 11);
  ASSERT_EQ(objects.size(), twins.size());
  ASSERT_GT(objects.size(), 200u);
  inc.review->draw();
  full.review->draw();
  std::mt19937 rng(31);
  int ground_changes = 0;
  for (int step = 0; step < 30; ++step) {
    // Which objects creep and how far: the same for both views.
    std::vector<std::pair<size_t, float>> moves;
    for (int k = 0; k < 60; ++k) moves.push_back({rng() % objects.size(), float(int(rng() % 7) - 3) * 0.03f});
    const bool sight = step % 5 == 3, scroll = step % 7 == 5;
    const float sx = 28.0f + float(rng() % 9), sy = 28.0f + float(rng() % 9);
    for (Review* r : {&inc, &full}) {
      auto& placed = r == &inc ? objects : twins;
      for (auto [i, d] : moves) placed[i]->set_position(placed[i]->x + d, placed[i]->y + d * float(step % 3), 0);
      if (sight) r->review->set_sight(sx, sy, 6, 13);
      if (scroll) r->review->player->view_x += 8.0f / 96, r->review->player->view_y -= 16.0f / 96;
      r->review->draw();
      if (r == &full) full.full_redraw();
    }
    for (int l = 0; l <= 5; ++l)
      for (const KVO_Draw_Record* rec = inc.v().previous_list->layer_head(l); rec; rec = rec->next_in_layer)
        ground_changes += std::any_of(moves.begin(), moves.end(), [&](auto m) { return objects[m.first]->id == rec->object_id && m.second != 0; });
    ASSERT_EQ(twin_difference(inc, full), "") << "step " << step;
  }
  EXPECT_GT(ground_changes, 30) << "too few moved ground records to show anything";
}

// Ground records that move over still ones, leave the screen and come back, sometimes in
// a frame that also scrolls or changes the sight: the still ones under and over a moved one
// are drawn again exactly where the bare terrain came back, and the frame equals one drawn
// from nothing, screen and kept terrain. A twin view of the same world draws each frame
// from nothing.
TEST(View_Render, ground_moved_over_still_ground_and_off_the_screen_draws_as_from_nothing) {
  Review inc(1024, 768, 1, 64), full(1024, 768, 1, 64);
  ASSERT_TRUE(inc.ok() && full.ok());
  auto objects = inc.review->place_objects(150, 32, 32, 12, 3);
  auto twins = full.review->place_objects(150, 32, 32, 12, 3);
  ASSERT_EQ(objects.size(), twins.size());
  inc.review->draw();
  full.review->draw();
  auto ground_box = [&](int32_t id, const KVO_Draw_List& list) {
    for (int l = 0; l <= 5; ++l)
      for (const KVO_Draw_Record* rec = list.layer_head(l); rec; rec = rec->next_in_layer)
        if (rec->object_id == id && rec->kind == 0 && rec->frame)
          return std::array<int32_t, 4>{rec->x, rec->y, rec->x + load_le_i32(rec->frame + 16) - 1,
                                        rec->y + load_le_i32(rec->frame + 20) - 1};
    return std::array<int32_t, 4>{0, 0, -1, -1};
  };
  std::vector<size_t> grounded;
  for (size_t i = 0; i < objects.size(); ++i)
    if (ground_box(objects[i]->id, *inc.v().previous_list)[2] >= 0) grounded.push_back(i);
  ASSERT_GE(grounded.size(), 4u);
  // Two movers sweep across two still buildings; a third walks off the left of the screen
  // and back.
  const size_t still[2] = {grounded[0], grounded[1]}, mover[2] = {grounded[2], grounded[3]};
  const size_t walker = grounded.size() > 4 ? grounded[4] : grounded[3];
  const float walker_x = objects[walker]->x, walker_y = objects[walker]->y;
  int over = 0, crossing_edge = 0, gone = 0;
  for (int step = 0; step < 36; ++step) {
    const float sweep = float(step % 12 - 6) * 0.2f;
    const float walk = -0.45f * float(step < 24 ? step : 48 - step);
    for (Review* r : {&inc, &full}) {
      auto& placed = r == &inc ? objects : twins;
      for (int k = 0; k < 2; ++k)
        placed[mover[k]]->set_position(placed[still[k]]->x + sweep, placed[still[k]]->y - sweep * float(k), 0);
      if (walker != mover[1]) placed[walker]->set_position(std::max(walker_x + walk, 1.0f), std::max(walker_y + walk, 1.0f), 0);
      if (step % 9 == 4) r->review->player->view_x += 8.0f / 96, r->review->player->view_y += 8.0f / 96;
      if (step % 10 == 7) r->review->set_sight(placed[still[0]]->x, placed[still[0]]->y, 4, 12);
      r->review->draw();
      if (r == &full) full.full_redraw();
    }
    const KVO_Draw_List& list = *inc.v().previous_list;
    for (int k = 0; k < 2; ++k) {
      const auto a = ground_box(objects[mover[k]]->id, list), b = ground_box(objects[still[k]]->id, list);
      over += a[2] >= 0 && b[2] >= 0 && a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
    }
    const auto w = ground_box(objects[walker]->id, list);
    crossing_edge += w[2] >= 0 && (w[0] < 0 || w[1] < 0);
    gone += w[2] < 0;
    ASSERT_EQ(twin_difference(inc, full), "") << "step " << step;
  }
  EXPECT_GT(over, 10) << "the movers seldom met the still buildings";
  EXPECT_GT(crossing_edge, 0) << "the walker never stood across the screen's edge";
  EXPECT_GT(gone, 0) << "the walker never left the screen";
}

// The units and buildings of the default world, drawn from their decoded runs, look as
// their frames' commands draw them: both orientations, fogged or not, through split spans.
TEST(View_Render, sprites_drawn_from_runs_match_their_commands) {
  Review r(1024, 768, 1, 64);
  ASSERT_TRUE(r.ok());
  r.review->place_objects(150, 32, 32, 12, 3);
  r.review->draw();
  constexpr int W = 320, H = 320;
  KVO_Span_List spans(W, H);
  for (int y = 0; y < H; ++y) {
    spans.add_span(0, 130, y);
    if (y % 7) spans.add_span(133 + y % 5, W - 1 - y % 11, y);
  }
  std::vector<uint8_t> a(size_t(W) * H), b(a.size());
  std::vector<uint8_t*> rows_a, rows_b;
  for (int y = 0; y < H; ++y) rows_a.push_back(&a[size_t(y) * W]), rows_b.push_back(&b[size_t(y) * W]);
  int checked = 0;
  for (int l = 0; l <= 40; ++l)
    for (const KVO_Draw_Record* rec = r.v().previous_list->layer_head(l); rec; rec = rec->next_in_layer) {
      if (rec->kind != 0 || !rec->shape) continue;
      for (uint32_t flags = 0; flags < 4; ++flags) {
        for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = uint8_t(i * 31 / 7);
        const int32_t w = load_le_i32(rec->frame + 16), h = load_le_i32(rec->frame + 20);
        span_set_player_color(rec->player_color);
        span_set_target(rows_a.data(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, H - 1);
        span_draw_shape_frame(rec->shape_data, 100, 20, w, h, load_le32(rec->frame), load_le32(rec->frame + 4), flags);
        const Span_Frame_Runs* runs = rec->shape->get_frame_runs(rec->shape_frame, flags & SPAN_FLAG_MIRRORED);
        ASSERT_NE(runs, nullptr);
        span_set_target(rows_b.data(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, H - 1);
        ASSERT_TRUE(span_draw_frame_runs(*runs, 100, 20, flags));
        ASSERT_EQ(a, b) << "object " << rec->object_id << ", frame " << rec->shape_frame << ", flags " << flags;
      }
      ++checked;
    }
  EXPECT_GT(checked, 50);
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
}

TEST(View_Render, a_tiles_particles_are_recorded_where_they_are_seen) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  KVO_Tile_Sprite_List& particles = *r.review->world->tile_sprites;
  ASSERT_NE(particles.add_sprite_by_index(0, 24.5f, 24.5f, 0, 0, 0, 0), nullptr);
  // On screen but out of sight (fogged): a particle without its show-unseen flag is not drawn.
  ASSERT_NE(particles.add_sprite_by_index(0, 14.5f, 26.5f, 0, 0, 0, 0), nullptr);
  r.review->draw();
  ASSERT_EQ(r.v().tile_state(14, 26), 128);
  int recorded = 0;
  for (int l = 0; l <= 40; ++l)
    for (const KVO_Draw_Record* rec = r.v().previous_list->layer_head(l); rec; rec = rec->next_in_layer)
      recorded += rec->object_id == -1 && rec->kind == 0;
  EXPECT_EQ(recorded, 1);
  // With the flag it is.
  ASSERT_NE(particles.add_sprite_by_index(0, 14.5f, 26.5f, 0, 0, KVO_Tile_Sprite_List::SHOW_UNSEEN, 0), nullptr);
  r.review->draw();
  recorded = 0;
  for (int l = 0; l <= 40; ++l)
    for (const KVO_Draw_Record* rec = r.v().previous_list->layer_head(l); rec; rec = rec->next_in_layer)
      recorded += rec->object_id == -1 && rec->kind == 0;
  EXPECT_EQ(recorded, 2);
}

// A view placed inside a larger area (as the Game Screen places its map) draws the same
// picture at its corner, scrolls the same way, and leaves the rest of the area alone.
TEST(View_Render, a_view_away_from_the_corner_draws_the_same_picture) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  r.review->draw();
  r.review->player->view_x += 0.7f;
  r.review->draw();
  const auto alone = r.pixels();
  KVO_Draw_Area big("big", 1);
  ASSERT_EQ(big.init(r.session.system.get(), 900, 700, 0, 0), 1);
  ASSERT_TRUE(big.lock("test"));
  for (int y = 0; y < 700; ++y) std::fill(big.rows[y], big.rows[y] + 900, uint8_t(99));
  big.unlock("test");
  {
    view placed;
    placed.table_folder = testing_support::view_data_dir;
    placed.setup_view(&big, nullptr, 40, 30, 800, 600, 0, 0, "placed");
    placed.set_rect(40, 30, 800, 600);
    placed.set_map(r.review->world.get());
    placed.set_player(r.review->player);
    r.review->player->view_x -= 0.7f;
    placed.draw();
    r.review->player->view_x += 0.7f;
    placed.draw();
    ASSERT_TRUE(big.lock("test"));
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        ASSERT_EQ(big.rows[30 + y][40 + x], alone[size_t(y) * 800 + size_t(x)]) << x << ", " << y;
    EXPECT_EQ(big.rows[10][10], 99);
    EXPECT_EQ(big.rows[650][860], 99);
    big.unlock("test");
    // Picks take draw-area points: the same tile under the same pixel of the picture.
    View_Pick_Result a, b;
    ASSERT_EQ(placed.pick(40, 0, 40 + 400, 30 + 300, a), 3);
    ASSERT_EQ(r.v().pick(40, 0, 400, 300, b), 3);
    EXPECT_EQ(a.tile, b.tile);
    EXPECT_FLOAT_EQ(a.x, b.x);
  }
}

// Near the map's edges the walk's rows run off the map: every tile whose box meets the screen
// must still be walked and drawn, and none other, wherever the view stands.
TEST(View_Render, a_view_at_the_maps_edges_draws_every_tile_the_screen_meets) {
  Review r(800, 600, 1, 48);
  ASSERT_TRUE(r.ok());
  KVO_Map& map = r.map();
  view& v = r.v();
  const std::pair<float, float> places[] = {{0, 0},  {47, 0},  {0, 47},  {47, 47}, {24, 47},
                                            {47, 24}, {24, 0}, {0, 24}, {24, 24}, {46.5f, 1.5f}};
  for (const auto& [px, py] : places) {
    r.review->player->view_x = px;
    r.review->player->view_y = py;
    r.review->draw();
    for (int row = 0; row < map.height; ++row)
      for (int c = 0; c < map.width; ++c) map.get_tile(c, row)->drawn_visibility = 204;
    v.set_redraw(2);
    r.review->draw();
    const int w = v.get_width(), h = v.get_height();
    int shown = 0;
    for (int row = 0; row < map.height; ++row)
      for (int c = 0; c < map.width; ++c) {
        const KVO_Tile* t = map.get_tile(c, row);
        const int x = t->screen_x - view_origin_x, y = t->screen_y - view_origin_y;
        const int bottom = y + map.tile_sizes[size_t(std::min<int>(t->shape_type, 18))][1];
        const bool on_screen = x <= w - 1 && x + v.tile_width >= 0 && y <= h - 1 && bottom >= 0;
        shown += on_screen;
        EXPECT_EQ(t->drawn_visibility != 204, on_screen)
            << "tile " << c << ", " << row << " with the view at " << px << ", " << py;
      }
    EXPECT_GT(shown, 50) << "the view at " << px << ", " << py;
  }
}

TEST(View_Render, scrolling_moves_the_ring_and_redraws_only_the_strips) {
  Review r(1024, 768, 0);
  ASSERT_TRUE(r.ok());
  r.review->draw();
  const uint32_t full_tiles = view_drawn_tiles;
  // 40 pixels right: a 40-pixel strip, so far fewer tiles than a whole frame.
  r.review->player->view_x += 40.0f / 96, r.review->player->view_y += 40.0f / 96;
  r.review->draw();
  EXPECT_LT(view_drawn_tiles, full_tiles / 2);
  EXPECT_NE(r.v().terrain_buffer.origin_x(), 0);
  const auto incremental = r.pixels();
  EXPECT_EQ(incremental, r.full_redraw());
}

// ---- the renderer's tile cases -----------------------------------------------------------

TEST(View_Render, fog_and_black_edges_follow_the_neighbours) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  KVO_Map& m = r.map();
  KVO_Player& p = *r.review->player;
  // Inside the seen circle every neighbour is seen: no fog edge; at its rim there is one.
  EXPECT_EQ(r.v().edge_shape(24, 24, m.width, m.height, p.visible_mask, 0), 0);
  int rim = -1;
  for (int c = 24; c < 48; ++c)
    if (r.v().tile_state(c, 24) == 15 && r.v().tile_state(c + 1, 24) != 15) rim = c;
  ASSERT_GE(rim, 0);
  EXPECT_NE(r.v().edge_shape(rim, 24, m.width, m.height, p.visible_mask, 0), 0);
  // Column 0 with everything explored and seen: the black edge of its missing south-west
  // neighbour (off the map counts as unexplored), and no fog edge on that side.
  r.review->set_sight(0, 0, 1e9f, 1e9f);
  const int black = r.v().edge_shape(0, 10, m.width, m.height, p.explored_mask, 1);
  EXPECT_EQ(black, r.v().tables.edge_shapes[0x10]);
  EXPECT_NE(black, 0);
  EXPECT_EQ(r.v().edge_shape(0, 10, m.width, m.height, p.visible_mask, 0), 0);
}

// Both edges from one look at the neighbours equal each edge worked out alone, on every
// tile of a map of random sight words, its borders included.
TEST(View_Render, both_edges_at_once_equal_each_edge_alone) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  KVO_Map& m = r.map();
  KVO_Player& p = *r.review->player;
  std::mt19937 rng(21);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const uint32_t bits = rng();
      m.visibility->word(x, y) = (bits & 1 ? p.visible_mask : 0) | (bits & 6 ? p.explored_mask : 0) | (bits & 0x10000);
    }
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      for (bool fog : {false, true}) {
        uint8_t f = 99, b = 99;
        r.v().edge_shapes(x, y, fog, f, b);
        ASSERT_EQ(f, fog ? r.v().edge_shape(x, y, m.width, m.height, p.visible_mask, 0) : 0) << x << ", " << y;
        ASSERT_EQ(b, r.v().edge_shape(x, y, m.width, m.height, p.explored_mask, 1)) << x << ", " << y;
      }
}

// The view keeps each tile's look while the sight words round it stay the same. One tile's
// word changed (seen, out of sight, unexplored), on the screen or just off it, after steady
// frames: the frame equals a second view's drawn from nothing.
TEST(View_Render, a_changed_sight_word_redraws_the_tiles_round_it) {
  struct Case {
    const char* name;
    int dc, dr;     // from the view's centre tile
    int seen, explored;
  };
  const Case cases[] = {{"seen at the centre", 0, 0, 1, 1},   {"out of sight at the centre", 0, 0, 0, 1},
                        {"unexplored near the centre", 2, -1, 0, 0}, {"seen at the fog's rim", 6, 0, 1, 1},
                        {"unexplored at the fog's rim", 0, 7, 0, 0}, {"off the screen's top", 14, -14, 1, 1},
                        {"off the screen's bottom", -12, 12, 0, 0}};
  Review inc(1024, 768, 1, 64), fresh(1024, 768, 1, 64);
  ASSERT_TRUE(inc.ok() && fresh.ok());
  inc.review->draw();
  for (const Case& c : cases) {
    inc.review->draw();
    inc.review->draw();
    for (Review* r : {&inc, &fresh}) {
      KVO_Player& p = *r->review->player;
      uint32_t& word = r->map().visibility->word(32 + c.dc, 32 + c.dr);
      word = (word & ~(p.visible_mask | p.explored_mask)) | (c.seen ? p.visible_mask : 0) |
             (c.explored ? p.explored_mask : 0);
    }
    inc.review->draw();
    const auto a = inc.pixels(), b = fresh.full_redraw();
    ASSERT_EQ(a, b) << c.name << ", first difference at " << first_difference(a, b, 1024);
  }
}

TEST(View_Render, without_fog_explored_tiles_draw_as_visible) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  // A tile explored but out of sight.
  int c = 24;
  while (r.v().tile_state(c, 24) != 128) ++c;
  r.map().fog = 0;
  EXPECT_EQ(r.v().tile_state(c, 24), 15);
  r.map().fog = 1;
  EXPECT_EQ(r.v().tile_state(c, 24), 128);
  EXPECT_EQ(r.v().tile_state(47, 47), 0);
}

// A flat tile between three terrains: its composed picture, drawn in mask mode.
class Blend_Case : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(r.ok());
    KVO_Map& m = r.map();
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        m.get_tile(x, y)->terrain = 0;
        m.get_tile(x, y)->elevation = 0;
      }
    m.set_elevation_rect(0, 0, m.width - 1, m.height - 1, 0, 0, 1);
    // Grass (priority 5), shore (5) and water (9); blend type 3 with itself is mode 0,
    // which has no alpha data.
    m.terrains[0].blend_priority = 5;
    m.terrains[2].blend_priority = 5;
    m.terrains[1].blend_priority = 9;
    for (int t : {0, 1, 2}) m.terrains[size_t(t)].column_6 = 3;
    r.review->set_sight(0, 0, 1e9f, 1e9f);
  }
  // Sets the neighbours and draws, giving the tile's composed picture.
  KVO_Shape* compose(int c, int row, std::initializer_list<std::pair<std::pair<int, int>, int>> neighbours) {
    KVO_Map& m = r.map();
    for (auto [at, t] : neighbours) m.get_tile(c + at.first, row + at.second)->terrain = uint8_t(t);
    for (int y = row - 2; y <= row + 2; ++y)
      for (int x = c - 2; x <= c + 2; ++x) m.update_blend_flag(x, y);
    r.review->player->view_x = float(c) + 0.5f;
    r.review->player->view_y = float(row) + 0.5f;
    r.v().set_redraw(2);
    r.review->draw();
    return m.get_tile(c, row)->picture;
  }
  // The flat frame's pixel k of diamond row `row` of terrain t at tile (c, r).
  uint8_t flat_pixel(int t, int c, int row_of_tile, int row, int k) {
    KVO_Shape* s = r.map().terrains[size_t(t)].shape;
    const int frame = r.v().tile_frame(t, 0, c, row_of_tile);
    return diamond_pixel(s, frame, row, k);
  }
  static uint8_t diamond_pixel(KVO_Shape* s, int frame, int row, int k) {
    const uint8_t* h = s->frame_header(frame);
    const uint32_t table = uint32_t(h[0] | h[1] << 8 | h[2] << 16 | h[3] << 24);
    const uint8_t* d = s->data();
    const uint32_t at = uint32_t(d[table + 4 * row] | d[table + 4 * row + 1] << 8 | d[table + 4 * row + 2] << 16 |
                                 d[table + 4 * row + 3] << 24);
    const int w = 1 + 4 * std::min(row, 48 - row);
    return d[at + (w < 64 ? 1 : 2) + k];
  }
  Review r{800, 600, 0, 24};
};

TEST_F(Blend_Case, neighbours_blend_in_by_priority_lowest_first) {
  // Shore (5) on the north-west side, water (9) at the north corner: the corner lies in the
  // side's band, so the pass drawn last decides it. Water goes last.
  KVO_Shape* pic = compose(10, 10, {{{0, -1}, 2}, {{+1, -1}, 1}});
  ASSERT_NE(pic, nullptr);
  int water = 0, shore = 0;
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 1 + 4 * row; ++k) {
      const uint8_t p = diamond_pixel(pic, 0, row, k);
      water += p == flat_pixel(1, 10, 10, row, k) && p != flat_pixel(2, 10, 10, row, k);
      shore += p == flat_pixel(2, 10, 10, row, k) && p != flat_pixel(1, 10, 10, row, k);
    }
  EXPECT_GT(water, 0);
  EXPECT_EQ(shore, 0);
}

TEST_F(Blend_Case, the_edge_variant_follows_column_plus_row) {
  // Tile (10, 13): shift (10 + 13) mod 4 = 3, so a north-west side blends with tile 15.
  KVO_Shape* pic = compose(10, 13, {{{0, -1}, 1}});
  ASSERT_NE(pic, nullptr);
  const View_Blend_Mode& mode = r.v().tables.blend_modes[0];
  int a = 0, mismatches = 0, unlike_variant_0 = 0;
  for (int row = 0; row < 49; ++row)
    for (int k = 0; k < 1 + 4 * std::min(row, 48 - row); ++k, ++a) {
      const uint8_t own = flat_pixel(0, 10, 13, row, k), other = flat_pixel(1, 10, 13, row, k);
      if (own == other) continue;
      const uint8_t expect = (mode.tile_sets[size_t(a)] & (1u << 15)) ? other : own;
      const uint8_t variant_0 = (mode.tile_sets[size_t(a)] & (1u << 12)) ? other : own;
      mismatches += diamond_pixel(pic, 0, row, k) != expect;
      unlike_variant_0 += expect != variant_0;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(unlike_variant_0, 0) << "variants 0 and 3 must differ for the case to mean something";
}

TEST(View_Render, marked_tiles_draw_once_with_the_mark_stipple_whatever_the_fog) {
  Review r(800, 600, 1);
  ASSERT_TRUE(r.ok());
  // A fogged tile near the view's centre, marked.
  int c = 24;
  while (r.v().tile_state(c, 24) != 128) ++c;
  r.review->player->view_x = float(c) + 0.5f;
  r.review->player->view_y = 24.5f;
  r.review->draw();
  const auto before = r.pixels();
  r.v().set_marked_area(c, 24, c, 24);
  r.review->draw();
  const auto after = r.pixels();
  int x = 0, y = 0;
  ASSERT_TRUE(r.v().tile_to_screen(c, 24, x, y, 0));
  int changed = 0, mark = 0, black = 0, total = 0;
  // The middle rows of the tile's diamond.
  for (int yy = y + 12; yy < y + 36; ++yy)
    for (int xx = x + 40; xx < x + 56; ++xx) {
      const size_t i = size_t(yy) * 800 + size_t(xx);
      ++total;
      changed += before[i] != after[i];
      mark += after[i] == 0x28;
      black += after[i] == 0;
    }
  EXPECT_GT(changed, total / 4);
  EXPECT_NEAR(mark, total / 2, total / 8) << "every other pixel in the mark's colour";
  EXPECT_EQ(black, 0) << "the fog's stipple is not drawn over a marked tile";
}

TEST(View_Render, honest_play_draws_nothing_where_the_player_cannot_see) {
  Review r(1024, 768, 1, 64);
  ASSERT_TRUE(r.ok());
  draw_list_globals().unseen_objects = draw_list_globals().unseen_terrain = 0;
  std::mt19937 rng(77);
  for (int step = 0; step < 60; ++step) {
    KVO_Player& p = *r.review->player;
    p.view_x = std::clamp(p.view_x + float(int(rng() % 3)) - 1, 6.0f, 58.0f);
    p.view_y = std::clamp(p.view_y + float(int(rng() % 3)) - 1, 6.0f, 58.0f);
    if (step % 5 == 0) r.review->set_sight(p.view_x, p.view_y, 6, 14);
    r.review->draw();
  }
  EXPECT_EQ(draw_list_globals().unseen_objects, 0u);
  EXPECT_EQ(draw_list_globals().unseen_terrain, 0u);
}

}  // namespace
