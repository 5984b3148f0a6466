// The full-map print over a fake map and view: sizes, the file's headers and palette, every
// fourth pixel of every fourth row in its place (read back by an independent reader), the
// numbering, and a cancelled print leaving no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>

#include "app/map_print.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/files.h"
#include "platform/window.h"
#include "testing/image_oracle.h"
#include "testing/temp_dir.h"

namespace {

using namespace platform;

// The colour the fake map shows at full-size pixel (x, y).
std::uint8_t map_color(std::int32_t x, std::int32_t y) { return static_cast<std::uint8_t>((x / 4 + 3 * (y / 4)) & 255); }

// Stands in for the game on the other side of Map_Print: it answers the size questions with plain
// fields, paints the view from map_color, and records the calls so the tests can check them. A
// test changes the map by setting the size fields before the first run.
class Fake_Host : public Map_Print_Host {
 public:
  // The view must be the 100 x 80 that view_size reports. It is initialised on the fixture's draw
  // system, which outlives any host made in a test body.
  explicit Fake_Host(KVO_Draw_System& ds) : view("view", 0) {
    view.init(&ds, 100, 80, 0, 0);
    // The first and third values run in opposite directions, so entry 0 is 0, 7, 255 and a swapped
    // colour order in the file would read 255, 7, 0.
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i), 0};
  }
  bool map_size(std::int32_t& tw, std::int32_t& th, std::int32_t& mw, std::int32_t& mh) override {
    tw = tile_width, th = tile_height, mw = map_width, mh = map_height;
    return true;
  }
  bool view_size(std::int32_t& w, std::int32_t& h) override {
    w = 100, h = 80;
    return true;
  }
  void save_view_position() override { ++saved; }
  void restore_view_position() override { ++restored; }
  // Each view pixel gets the colour of its full-size map position, so a piece drawn for the wrong
  // x or y shows up in the finished picture. A failed lock returns null and is not counted in
  // draws.
  KVO_Draw_Area* draw_view_at(std::int32_t x, std::int32_t y) override {
    if (!view.lock("fake", 1)) return nullptr;
    for (int j = 0; j < view.height; ++j)
      for (int i = 0; i < view.width; ++i) view.rows[j][i] = map_color(x + i, y + j);
    view.unlock("fake");
    ++draws;
    return &view;
  }
  void show_text_id(std::int32_t id) override { last_text = id; }
  void show_text(const std::string& t) override { shown = t; }
  void show_progress(std::int32_t p) override { progress = p; }
  void set_windows_cursor(int on) override { cursor = on; }
  void finished(bool deleted) override { finished_deleted = deleted ? 1 : 0; }
  const Palette_Entries& screen_palette() override { return palette; }

  std::int32_t tile_width = 64, tile_height = 32, map_width = 10, map_height = 10;
  KVO_Draw_Area view;
  Palette_Entries palette;
  // The fields starting at -1 tell "never called" apart from a reported 0, which is what the whole
  // print expects for cursor and finished_deleted.
  int saved = 0, restored = 0, draws = 0, last_text = 0, progress = -1, cursor = -1, finished_deleted = -1;
  std::string shown;
};

// Runs each print in a temporary current directory, since the print names its file relative to it,
// with a windowed 64 x 48 draw system for the fake view.
class Map_Print_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    old = current_directory();
    ASSERT_TRUE(set_current_directory(dir.str()));
    reset_windows_for_tests();
    Window_Desc d;
    d.rect = Rect{0, 0, 64, 48};
    w = create_window(d);
    ds.enumerate_modes(0);
    ASSERT_EQ(ds.setup(0, w, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 64, 48, 0), 1);
  }
  // Runs even when an ASSERT in SetUp fails, which is why old is stored first there. It also comes
  // before the members are destroyed, so the process has left dir by then.
  void TearDown() override {
    set_current_directory(old);
    reset_windows_for_tests();
  }
  testing_support::Temp_Dir dir;
  std::string old;
  Window w;
  KVO_Draw_System ds;
};

TEST_F(Map_Print_Test, WholePrintInItsPlaces) {
  Fake_Host host(ds);
  create_directory("Screenshots");
  for (const char* n : {"MAP000.BMP", "MAPxyz.BMP"}) std::ofstream(dir.str() + "/Screenshots/" + n) << "x";
  Map_Print print;
  print.step = Map_Print::STARTING;
  // The print advances a step per run. The limit of 1000 turns a print that never ends into a
  // failed assertion instead of a hang.
  for (int i = 0; i < 1000 && print.step != Map_Print::IDLE && print.step != Map_Print::FAILED; ++i) print.run(host);
  ASSERT_EQ(print.step, Map_Print::IDLE) << "text " << host.last_text;
  EXPECT_EQ(host.last_text, Map_Print::TEXT_STARTING);
  EXPECT_EQ(print.file_name, "Screenshots\\MAP001.BMP") << "only digit names count, so 000 is the only one taken";
  // X = 32 * 10 + 1 = 321; Y = 320; top margin 456.
  EXPECT_EQ(print.width, 212);
  // Height is (456 + 640 + 3) / 4 + 64 = 274 + 64 = 338, and width (321 + 3) / 4 + 131 = 81 + 131
  // = 212.
  EXPECT_EQ(print.height, 338);
  EXPECT_EQ(host.draws, print.pieces);
  EXPECT_EQ(host.saved, 1);
  EXPECT_EQ(host.restored, 1);
  EXPECT_EQ(host.cursor, 0);
  EXPECT_EQ(host.finished_deleted, 0);
  EXPECT_EQ(host.progress, 100);

  testing_support::Read_Picture pic;
  std::string error;
  ASSERT_TRUE(testing_support::read_picture(dir.str() + "/Screenshots/MAP001.BMP", pic, &error)) << error;
  EXPECT_EQ(pic.mode, "P");
  ASSERT_EQ(pic.width, 212);
  ASSERT_EQ(pic.height, 338);
  for (int v = 0; v < pic.height; ++v)
    for (int u = 0; u < pic.width; ++u) {
      // Maps a picture pixel back to the full-size one it was taken from, behind margins of 64
      // columns and 32 rows. Column 144 gives 320, the last inside 321; column 145 gives 324 and
      // must be 0. The colour changes by 1 per column and 3 per row, so a shift by one pixel is
      // caught.
      const int fx = (u - 64) * 4, fy = (v - 32) * 4;
      // The tests on u and v are needed because fx and fy are negative in the left and top margins
      // and would pass the upper limits.
      const bool inside = u >= 64 && v >= 32 && fx < 321 && fy < 456 + 640;
      ASSERT_EQ(pic.pixels[v * pic.width + u], inside ? map_color(fx, fy) : 0) << u << "," << v;
    }
  ASSERT_GE(pic.palette.size(), 3u);
  EXPECT_EQ(pic.palette[0], 0);
  EXPECT_EQ(pic.palette[1], 7);
  EXPECT_EQ(pic.palette[2], 255);
}

// No Screenshots folder is made here, so the file found after two runs also shows that the print
// creates the folder itself.
TEST_F(Map_Print_Test, CancelledPrintLeavesNoFile) {
  Fake_Host host(ds);
  Map_Print print;
  print.step = Map_Print::STARTING;
  print.run(host);
  print.run(host);
  ASSERT_EQ(print.step, Map_Print::CLEAR);
  EXPECT_TRUE(file_exists("Screenshots\\MAP000.BMP"));
  print.run(host);
  // Setting the flag does nothing by itself; the next run acts on it, deletes the file, clears the
  // flag and reports finished(true).
  print.cancel_requested = 1;
  print.run(host);
  EXPECT_EQ(print.step, Map_Print::IDLE);
  EXPECT_EQ(print.cancel_requested, 0);
  EXPECT_FALSE(file_exists("Screenshots\\MAP000.BMP"));
  EXPECT_EQ(host.finished_deleted, 1);
  EXPECT_EQ(print.cancel(host), 0) << "nothing runs any more";
}

// The picture's width is rounded down to whole groups of 4 pixels, so its rows need no
// padding; the file holds exactly width x height pixels behind its headers.
TEST_F(Map_Print_Test, PictureSizesAndTheirFiles) {
  struct Case {
    std::int32_t tile_width, tile_height, map_width, map_height;
    std::int32_t width, height;
  } cases[] = {
      {2, 1, 3472, 1, 1000, 117},  // (3473 + 3) / 4 + 131 = 1000, already whole groups
      {2, 1, 3476, 1, 1000, 117},  // (3477 + 3) / 4 + 131 = 1001, rounded down
      {64, 32, 10, 10, 212, 338},
      {64, 32, 11, 7, 220, 290},   // (353 + 3) / 4 + 131 = 220; (456 + 448 + 3) / 4 + 64 = 290
  };
  for (const Case& c : cases) {
    Fake_Host host(ds);
    host.tile_width = c.tile_width, host.tile_height = c.tile_height;
    host.map_width = c.map_width, host.map_height = c.map_height;
    Map_Print print;
    print.step = Map_Print::STARTING;
    for (int i = 0; i < 5000 && print.step != Map_Print::IDLE && print.step != Map_Print::FAILED; ++i) print.run(host);
    ASSERT_EQ(print.step, Map_Print::IDLE) << "text " << host.last_text;
    EXPECT_EQ(print.width, c.width) << c.map_width;
    EXPECT_EQ(print.height, c.height) << c.map_width;
    EXPECT_EQ(print.width % 4, 0);
    const auto info = file_info(print.file_name);
    ASSERT_TRUE(info);
    // 1078 is the 14-byte file header, the 40-byte info header and 256 palette entries of 4 bytes.
    // For 212 x 338 the file has 71656 + 1078 = 72734 bytes.
    EXPECT_EQ(info->size, std::uint64_t(c.width) * c.height + 1078) << c.map_width;
    EXPECT_TRUE(remove_file(print.file_name));
  }
}

// With 000 to 999 all present there is no three-digit name left: the search returns -1, and the
// second run ends in FAILED.
TEST_F(Map_Print_Test, AllNumbersTakenFailsWithTheWriteText) {
  create_directory("Screenshots");
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/Screenshots/MAP%03d.BMP", n);
    std::ofstream(dir.str() + name) << "x";
  }
  Fake_Host host(ds);
  Map_Print print;
  print.step = Map_Print::STARTING;
  print.run(host);
  print.run(host);
  EXPECT_EQ(print.step, Map_Print::FAILED);
  EXPECT_EQ(host.last_text, Map_Print::TEXT_CANNOT_WRITE);
  EXPECT_EQ(lowest_free_picture_number("Screenshots", "MAP", true), -1);
}

// Uses no fixture, so it changes and restores the current directory itself.
TEST(Picture_Numbers, LowestFreeNumber) {
  testing_support::Temp_Dir dir;
  const std::string old = current_directory();
  ASSERT_TRUE(set_current_directory(dir.str()));
  create_directory("Shots");
  EXPECT_EQ(lowest_free_picture_number("Shots", "scr", false), 0);
  // The mixed upper and lower case shows that prefix and extension match in either case: 0, 1 and
  // 2 count as taken, and the gap at 3 is found before 4.
  for (const char* n : {"scr000.BMP", "scr001.bmp", "SCR002.BMP", "scr004.BMP"}) std::ofstream(dir.str() + "/Shots/" + n) << "x";
  EXPECT_EQ(lowest_free_picture_number("Shots", "scr", false), 3);
  std::remove((dir.str() + "/Shots/scr000.BMP").c_str());
  std::ofstream(dir.str() + "/Shots/scrabc.BMP") << "x";
  // The last argument chooses whether only digit names count. With scr000 gone, scrabc still
  // occupies 0 when it is false, so 3 is the lowest free; when it is true, 0 is free again.
  EXPECT_EQ(lowest_free_picture_number("Shots", "scr", false), 3) << "a name without a number marks 0";
  EXPECT_EQ(lowest_free_picture_number("Shots", "scr", true), 0);
  set_current_directory(old);
}

}  // namespace
