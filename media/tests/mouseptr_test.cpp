// The game pointer on a headless draw system: set-up rules, save-behind drawing into the
// back buffer (no trail, clipped at the edges), polling onto the primary surface with its
// time limits, hide and show, and the system cursor when the game pointer is off.
#include "media/mouseptr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"
#include "media/tests/draw_fixture.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "testing/temp_dir.h"

namespace {

Indexed_Picture solid(int w, int h, uint8_t c) {
  Indexed_Picture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(static_cast<size_t>(w) * h, c);
  return p;
}

int comm_services = 0;
void count_service() { ++comm_services; }

class Mouse_Pointer : public Draw_Fixture {
 protected:
  void SetUp() override {
    Draw_Fixture::SetUp();
    platform::use_manual_clock(1000);
    comm_services = 0;
    mouse_pointer_comm_service = count_service;
    // Frame 0: 4 x 3 of colour 200, hot spot (1, 1); frame 1: 2 x 2 of colour 201, hot (0, 0).
    write_shape("cur", {{solid(4, 3, 200), 1, 1}, {solid(2, 2, 201), 0, 0}});
    fill_back(7);
  }
  void TearDown() override {
    mouse_pointer_comm_service = nullptr;
    Draw_Fixture::TearDown();
  }
  struct Frame_Spec {
    Indexed_Picture pic;
    int hx, hy;
  };
  std::string write_shape(const std::string& name, const std::vector<Frame_Spec>& frames) {
    std::vector<Shape_Frame_Input> in;
    for (const auto& f : frames) in.push_back({f.pic, std::nullopt, f.hx, f.hy});
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encode_shape(in, Shape_Index_Options{}, bytes, error)) << error;
    std::ofstream(dir.str() + "/" + name + ".slp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir.str() + "/" + name;
  }
  void fill_back(uint8_t c) {
    KVO_Draw_Area* b = system->back_buffer;
    ASSERT_TRUE(b->lock("test"));
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x) b->rows[y][x] = c;
    b->unlock("test");
  }
  int back(int x, int y) {
    KVO_Draw_Area* b = system->back_buffer;
    b->lock("test");
    const int v = b->rows[y][x];
    b->unlock("test");
    return v;
  }
  int count_back(int c) {
    int n = 0;
    for (int y = 0; y < system->back_buffer->height; ++y)
      for (int x = 0; x < system->back_buffer->width; ++x) n += back(x, y) == c;
    return n;
  }
  int count_primary(int c) {
    platform::Surface_Desc d;
    system->primary->lock(d, platform::LOCK_WAIT);
    int n = 0;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) n += d.pixels[y * d.pitch + x] == c;
    system->primary->unlock();
    return n;
  }
  std::unique_ptr<mouseptr> make(int enabled = 1, int direct = 0, const char* name = nullptr, int cells = 19) {
    auto m = std::make_unique<mouseptr>(direct);
    const std::string n = name ? dir.str() + "/" + name : dir.str() + "/cur";
    result = m->setup(enabled, system->back_buffer, n.c_str(), -1, cells);
    return m;
  }
  testing_support::Temp_Dir dir;
  int result = 0;
};

TEST_F(Mouse_Pointer, set_up_rules) {
  auto ok = make();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(mouse_pointer, ok.get());
  EXPECT_EQ(ok->frame_count, 2);
  EXPECT_EQ(ok->ready, 1);
  EXPECT_EQ(platform::get_cursor(), platform::Cursor::none);
  ok.reset();
  EXPECT_EQ(mouse_pointer, nullptr);

  make(1, 0, "missing");
  EXPECT_EQ(result, 0);
  make(1, 0, nullptr, 0);
  EXPECT_EQ(result, 0);
  make(1, 0, nullptr, 20);
  EXPECT_EQ(result, 0);
  make(1, 0, nullptr, 1);  // two frames, one cell
  EXPECT_EQ(result, 0);
  make(0, 0, "missing");  // not enabled: nothing is loaded and nothing fails
  EXPECT_EQ(result, 1);

  std::vector<Frame_Spec> twenty(20, Frame_Spec{solid(2, 2, 9), 0, 0});
  write_shape("twenty", twenty);
  make(1, 0, "twenty");
  EXPECT_EQ(result, 0);
  write_shape("big", {{solid(65, 10, 9), 0, 0}});
  make(1, 0, "big");
  EXPECT_EQ(result, 0);
  make(1, 1, "big");  // drawn directly: any size
  EXPECT_EQ(result, 1);
}

TEST_F(Mouse_Pointer, draws_with_save_behind_and_leaves_no_trail) {
  auto m = make();
  ASSERT_EQ(result, 1);
  m->show();
  platform::set_cursor_pos(10, 10);
  m->draw(1);
  EXPECT_EQ(m->drawn, 1);
  // Hot spot (1, 1) on the pointer: the frame covers 9..12 x 9..11.
  EXPECT_EQ(back(9, 9), 200);
  EXPECT_EQ(back(12, 11), 200);
  EXPECT_EQ(back(13, 11), 7);
  EXPECT_EQ(count_back(200), 12);
  platform::set_cursor_pos(30, 20);
  m->draw(0);
  EXPECT_EQ(count_back(200), 12);
  EXPECT_EQ(back(9, 9), 7);
  EXPECT_EQ(back(29, 19), 200);
  // The same pixel again: nothing is drawn (a mark under the pointer stays).
  KVO_Draw_Area* b = system->back_buffer;
  b->lock("t");
  b->rows[19][29] = 99;
  b->unlock("t");
  m->draw(0);
  EXPECT_EQ(back(29, 19), 99);
  // A new frame at the same place is drawn.
  m->set_cursor_frame(1);
  m->draw(0);
  EXPECT_EQ(count_back(201), 4);
  EXPECT_EQ(count_back(200), 0);
  m->set_cursor_frame(5);  // outside the frames: ignored
  EXPECT_EQ(m->normal_frame, 1);
  m->erase();
  EXPECT_EQ(count_back(201), 0);
  EXPECT_EQ(m->drawn, 0);
}

TEST_F(Mouse_Pointer, partly_off_the_left_edge) {
  auto m = make();
  m->show();
  platform::set_cursor_pos(0, 5);  // frame columns -1..2: the first is cut
  m->draw(1);
  EXPECT_EQ(m->rect.left, 0);
  EXPECT_EQ(m->rect.right, 3);
  EXPECT_EQ(m->source.left, 1);
  EXPECT_EQ(m->save.right, 3);
  EXPECT_EQ(count_back(200), 9);
  EXPECT_EQ(back(0, 4), 200);
  EXPECT_EQ(back(2, 6), 200);
  platform::set_cursor_pos(-20, 5);  // wholly off: not visible, the backdrop comes back
  m->draw(0);
  EXPECT_EQ(m->visible, 0);
  EXPECT_EQ(count_back(200), 0);
  // Bottom-right corner, cut on two sides.
  platform::set_cursor_pos(63, 47);
  m->draw(0);
  EXPECT_EQ(count_back(200), 4);
}

TEST_F(Mouse_Pointer, polls_onto_the_primary_within_its_time_limits) {
  auto m = make();
  m->show();
  m->set_game_area(0, 0, 64, 48);
  m->set_game_area_valid(1);
  m->set_game_cursor(1);
  m->set_game_area_frame(1);
  EXPECT_EQ(m->is_game_cursor_shown(), 1);
  platform::set_cursor_pos(10, 10);
  platform::advance_manual_time(100);
  EXPECT_EQ(m->poll(), 1);
  EXPECT_EQ(count_primary(201), 4);
  EXPECT_EQ(count_back(201), 0);
  platform::set_cursor_pos(20, 10);
  platform::advance_manual_time(20);
  EXPECT_EQ(m->poll(), 0);  // 20 ms later: not yet
  EXPECT_EQ(count_primary(201), 4);
  platform::advance_manual_time(20);
  EXPECT_EQ(m->poll(), 1);
  EXPECT_EQ(count_primary(201), 4);  // moved, no trail
  // draw with force draws regardless of time.
  platform::set_cursor_pos(30, 30);
  m->draw(1);
  EXPECT_EQ(count_back(201), 4);
  // The communications handler is serviced at most every 50 ms.
  const int before = comm_services;
  platform::advance_manual_time(51);
  m->poll();
  m->poll();
  EXPECT_EQ(comm_services, before + 1);
}

TEST_F(Mouse_Pointer, hide_then_show_leaves_nothing_behind) {
  auto m = make();
  m->show();
  platform::set_cursor_pos(10, 10);
  m->draw(1);
  system->present();
  EXPECT_EQ(count_primary(200), 12);
  m->hide();
  EXPECT_EQ(count_primary(200), 0);
  EXPECT_EQ(count_back(200), 0);
  m->show();
  EXPECT_EQ(count_primary(200), 0);
  m->draw(1);
  system->present();
  EXPECT_EQ(count_primary(200), 12);
}

TEST_F(Mouse_Pointer, with_the_game_pointer_off_the_system_arrow_shows) {
  auto m = make(0);
  m->show();
  EXPECT_EQ(platform::get_cursor(), platform::Cursor::arrow);
  platform::set_cursor_pos(10, 10);
  m->draw(1);
  m->set_game_area_valid(1);
  m->set_game_cursor(1);
  platform::advance_manual_time(100);
  EXPECT_EQ(m->poll(), 0);
  EXPECT_EQ(count_back(200), 0);
  EXPECT_EQ(comm_services, 1);  // the poll still services the communications handler
}

TEST_F(Mouse_Pointer, direct_mode_and_surface_release) {
  auto m = make(1, 1);
  ASSERT_EQ(result, 1);
  m->show();
  platform::set_cursor_pos(0, 0);  // partly off two edges: the frame keeps its place
  m->draw(1);
  EXPECT_EQ(count_back(200), 6);
  EXPECT_EQ(back(0, 0), 200);
  EXPECT_EQ(back(2, 1), 200);
  EXPECT_EQ(m->release_surfaces(), 1);
  EXPECT_EQ(m->release_surfaces(), 0);
  m->draw(1);  // suspended: nothing
  EXPECT_EQ(m->acquire_surfaces(system->back_buffer), 1);
  EXPECT_EQ(m->suspended, 0);
}

TEST_F(Mouse_Pointer, follows_the_back_buffer_when_its_surface_is_replaced) {
  auto m = make();
  m->show();
  platform::set_cursor_pos(10, 10);
  m->draw(1);
  ASSERT_EQ(m->drawn, 1);
  // A new size gives the back buffer a new surface; the old one (and the saved backdrop's
  // place on it) is gone.
  system->back_buffer->create_surface(80, 60, 0);
  fill_back(7);
  platform::set_cursor_pos(40, 30);
  m->draw(0);
  EXPECT_EQ(m->target_surface, system->back_buffer->get_surface());
  EXPECT_EQ(count_back(200), 12);
  EXPECT_EQ(back(39, 29), 200);
}

}  // namespace
