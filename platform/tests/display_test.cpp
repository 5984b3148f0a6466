// The 8-bit display: pitch, blits with colour keys and clipping, fills, loss and restore,
// presented frames.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace platform;

// The simulated desktop mode, foreign mode and planned failures are set through free functions,
// not through the display object, so they are reset before and after each test to keep one test
// from affecting the next.
class Display_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    display_simulation::reset();
    display = create_display();
    ASSERT_TRUE(display);
    ASSERT_EQ(display->set_cooperative_level(Window{}, COOP_NORMAL), DISPLAY_OK);
  }
  void TearDown() override { display_simulation::reset(); }

  std::unique_ptr<Display_Surface> surface(int w, int h) {
    std::unique_ptr<Display_Surface> s;
    // EXPECT and not ASSERT, because the function returns a value; after a failure the test may
    // get a null surface.
    EXPECT_EQ(display->create_surface(SURF_OFFSCREEN_PLAIN | SURF_SYSTEM_MEMORY, w, h, s), DISPLAY_OK);
    return s;
  }
  // Rows are pitch bytes apart, not width: on a surface 5 wide, pixel (0, 1) is at byte 8.
  static std::uint8_t at(Display_Surface& s, int x, int y) { return s.pixel_memory()[y * s.pitch() + x]; }
  static void put(Display_Surface& s, int x, int y, std::uint8_t v) { s.pixel_memory()[y * s.pitch() + x] = v; }

  std::unique_ptr<Display> display;
};

TEST_F(Display_Test, PitchIsWidthRoundedUpToFour) {
  // Each multiple of four stays as it is and anything between goes up: 640 stays 640, 641 becomes
  // 644.
  const int cases[][2] = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {7, 8}, {8, 8}, {639, 640}, {640, 640}, {641, 644}};
  for (auto [w, pitch] : cases) {
    auto s = surface(w, 3);
    Surface_Desc d;
    ASSERT_EQ(s->lock(d, LOCK_WAIT), DISPLAY_OK);
    EXPECT_EQ(d.pitch, pitch) << "width " << w;
    EXPECT_EQ(d.width, w);
    EXPECT_NE(d.pixels, nullptr);
    EXPECT_TRUE(d.caps & SURF_SYSTEM_MEMORY);
    EXPECT_EQ(s->unlock(), DISPLAY_OK);
  }
}

TEST_F(Display_Test, KeyedBlitSkipsKeyPixelsAndClipsToTheClipList) {
  auto src = surface(8, 8), dst = surface(16, 16);
  // The pixels that are not 7 run from 10 to 73, so none can be mistaken for the key or for the
  // fill value 200.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) put(*src, x, y, (x + y) % 3 == 0 ? 7 : static_cast<std::uint8_t>(10 + x + 8 * y));
  ASSERT_EQ(src->set_color_key(COLOR_KEY_SRC_BLT, 7, 7), DISPLAY_OK);
  ASSERT_EQ(dst->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 200), DISPLAY_OK);
  std::unique_ptr<Display_Clipper> clipper;
  ASSERT_EQ(display->create_clipper(clipper), DISPLAY_OK);
  // Two separate pieces. Of the target, columns 3 to 10 and rows 5 to 12, they let through columns
  // 3 to 5 in every row and column 10 in rows 10 and 11 only.
  clipper->set_clip_list({{0, 0, 6, 16}, {10, 10, 16, 12}});
  dst->set_clipper(clipper.get());
  const Display_Rect to{3, 5, 11, 13};
  ASSERT_EQ(dst->blt(&to, src.get(), nullptr, BLT_WAIT | BLT_KEY_SRC), DISPLAY_OK);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool in_dest = x >= 3 && x < 11 && y >= 5 && y < 13;
      const bool in_clip = x < 6 || (x >= 10 && y >= 10 && y < 12);
      // The fill must remain outside the target, outside the clip list and under key pixels.
      std::uint8_t want = 200;
      if (in_dest && in_clip) {
        // Target (3, 5) is source (0, 0). So (10, 11) reads (7, 6), which is 10 + 7 + 48 = 65,
        // while (10, 10) reads (7, 5), a key pixel, and stays 200.
        const std::uint8_t v = at(*src, x - 3, y - 5);
        if (v != 7) want = v;
      }
      ASSERT_EQ(at(*dst, x, y), want) << x << "," << y;
    }
}

TEST_F(Display_Test, BlitOutsideAnUnclippedSurfaceFails) {
  auto src = surface(8, 8), dst = surface(8, 8);
  // With no clipper a rectangle that reaches outside is refused, not cut, whether it is the target
  // or the source. blt_fast at x = 1 fails too, as 8 columns from there end at 9.
  const Display_Rect past{4, 4, 12, 12}, inside{0, 0, 8, 8};
  EXPECT_EQ(dst->blt(&past, src.get(), nullptr, BLT_WAIT), DISPLAY_ERR_INVALID_RECT);
  EXPECT_EQ(dst->blt(&inside, src.get(), &past, BLT_WAIT), DISPLAY_ERR_INVALID_RECT);
  EXPECT_EQ(dst->blt_fast(1, 0, src.get(), nullptr, BLTFAST_WAIT), DISPLAY_ERR_INVALID_RECT);
}

TEST_F(Display_Test, FastBlitWithSourceKeyAndWithout) {
  auto src = surface(4, 2), dst = surface(8, 4);
  const std::uint8_t pattern[2][4] = {{1, 0, 2, 0}, {0, 3, 0, 4}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) put(*src, x, y, pattern[y][x]);
  src->set_color_key(COLOR_KEY_SRC_BLT, 0, 0);
  dst->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL, 9);
  // Takes columns 1 to 3, so the rows copied are 0 2 0 and 3 0 4. Placed at (5, 2), the first 0 is
  // the key and leaves the 9 there.
  const Display_Rect part{1, 0, 4, 2};
  ASSERT_EQ(dst->blt_fast(5, 2, src.get(), &part, BLTFAST_SRC_COLOR_KEY | BLTFAST_WAIT), DISPLAY_OK);
  EXPECT_EQ(at(*dst, 5, 2), 9);
  EXPECT_EQ(at(*dst, 6, 2), 2);
  EXPECT_EQ(at(*dst, 5, 3), 3);
  EXPECT_EQ(at(*dst, 7, 3), 4);
  // The key is still set on the source, but this flag ignores it, so the 0 at (1, 0) overwrites
  // the 9.
  ASSERT_EQ(dst->blt_fast(0, 0, src.get(), nullptr, BLTFAST_NO_COLOR_KEY), DISPLAY_OK);
  EXPECT_EQ(at(*dst, 1, 0), 0);
}

TEST_F(Display_Test, ColorFillOfARectangleOnly) {
  auto s = surface(10, 10);
  // Right and bottom are not included: columns 2 to 4 of row 3, three pixels.
  const Display_Rect r{2, 3, 5, 4};
  ASSERT_EQ(s->blt(&r, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 42), DISPLAY_OK);
  int count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) count += at(*s, x, y) == 42;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(at(*s, 4, 3), 42);
}

TEST_F(Display_Test, LockedSurfaceRefusesBlitsAndDeviceContexts) {
  auto s = surface(4, 4), t = surface(4, 4);
  Surface_Desc d;
  ASSERT_EQ(s->lock(d, 0), DISPLAY_OK);
  // A locked surface is refused even as the source of a blit.
  EXPECT_EQ(t->blt(nullptr, s.get(), nullptr, BLT_WAIT), DISPLAY_ERR_SURFACE_BUSY);
  Device_Context* dc = nullptr;
  EXPECT_EQ(s->get_dc(dc), DISPLAY_ERR_SURFACE_BUSY);
  s->unlock();
  EXPECT_EQ(s->unlock(), DISPLAY_ERR_NOT_LOCKED);
  ASSERT_EQ(s->get_dc(dc), DISPLAY_OK);
  // The exclusion works both ways: while a device context is out, the surface cannot be locked.
  EXPECT_EQ(s->lock(d, 0), DISPLAY_ERR_SURFACE_BUSY);
  EXPECT_EQ(s->release_dc(dc), DISPLAY_OK);
}

TEST_F(Display_Test, LostSurfacesFailUntilRestored) {
  auto s = surface(4, 4), t = surface(4, 4);
  // A mark to look for after the restore.
  put(*s, 0, 0, 33);
  display_simulation::lose_surfaces();
  EXPECT_TRUE(s->is_lost());
  Surface_Desc d;
  EXPECT_EQ(s->lock(d, LOCK_WAIT), DISPLAY_ERR_SURFACE_LOST);
  EXPECT_EQ(t->blt(nullptr, s.get(), nullptr, BLT_WAIT), DISPLAY_ERR_SURFACE_LOST);

  const Display_Mode other{640, 480, 16};
  // Acts as if another program had changed the screen mode: get_display_mode reports it, and
  // surfaces cannot be restored until it is gone.
  display_simulation::set_foreign_mode(&other);
  Display_Mode m;
  display->get_display_mode(m);
  EXPECT_EQ(m, other);
  EXPECT_EQ(s->restore(), DISPLAY_ERR_WRONG_MODE);
  display_simulation::set_foreign_mode(nullptr);

  // One planned failure: the first restore uses it up and the second succeeds, so a caller can try
  // again.
  display_simulation::fail_next_restores(DISPLAY_ERR_OUT_OF_MEMORY, 1);
  EXPECT_EQ(s->restore(), DISPLAY_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(s->restore(), DISPLAY_OK);
  EXPECT_FALSE(s->is_lost());
  EXPECT_NE(at(*s, 0, 0), 33) << "contents do not survive a loss";
  EXPECT_EQ(s->lock(d, LOCK_WAIT), DISPLAY_OK);
  s->unlock();
}

TEST_F(Display_Test, DesktopModeAndFullScreenModes) {
  display_simulation::set_desktop_mode({1280, 1024, 16});
  Display_Mode m;
  display->get_display_mode(m);
  EXPECT_EQ(m, (Display_Mode{1280, 1024, 16}));
  // SetUp asked for COOP_NORMAL only, so the mode change is refused until the exclusive level
  // below is set.
  EXPECT_NE(display->set_display_mode(800, 600, 8), DISPLAY_OK) << "needs exclusive mode";
  ASSERT_EQ(display->set_cooperative_level(Window{1}, COOP_EXCLUSIVE | COOP_FULLSCREEN | COOP_ALLOW_REBOOT), DISPLAY_OK);
  EXPECT_EQ(display->set_display_mode(800, 600, 8), DISPLAY_OK);
  EXPECT_EQ(display->set_display_mode(801, 600, 8), DISPLAY_ERR_UNSUPPORTED);
  display->get_display_mode(m);
  EXPECT_EQ(m, (Display_Mode{800, 600, 8}));
  std::unique_ptr<Display_Surface> primary;
  // The primary surface takes its size from the mode now in force, 800 by 600.
  ASSERT_EQ(display->create_primary_surface(primary), DISPLAY_OK);
  EXPECT_EQ(primary->width(), 800);
  EXPECT_EQ(primary->height(), 600);
  EXPECT_TRUE(primary->is_primary());
  display->restore_display_mode();
  display->get_display_mode(m);
  // Back to the 16-bit desktop mode set at the start, not the 8-bit full-screen one.
  EXPECT_EQ(m.bits_per_pixel, 16);
}

TEST_F(Display_Test, PresentedGridKeepsThePalette) {
  // The same size as the back surface, so the blit without rectangles copies pixel for pixel.
  display_simulation::set_desktop_mode({64, 32, 8});
  std::unique_ptr<Display_Surface> primary, back;
  ASSERT_EQ(display->create_primary_surface(primary), DISPLAY_OK);
  ASSERT_EQ(primary->width(), 64);
  Palette_Entries pal;
  // Red equals the index, so every entry is different and a swapped or shifted one shows.
  for (int i = 0; i < 256; ++i)
    pal[i] = Palette_Entry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>((i * 7) & 255), 0};
  std::unique_ptr<Display_Palette> palette;
  ASSERT_EQ(display->create_palette(PALETTE_8BIT | PALETTE_ALLOW_256, pal.data(), palette), DISPLAY_OK);
  primary->set_palette(palette.get());
  back = surface(64, 32);
  // 16 by 16 blocks, each 4 wide and 2 high, use every index once: (0, 0) is 0 and (63, 31) is 15
  // * 16 + 15 = 255.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) put(*back, x, y, static_cast<std::uint8_t>((y / 2) * 16 + x / 4));
  // Copied before the blit, since the check needs the old count; it asks only for a rise, not for
  // exactly one new frame.
  const std::uint32_t before = display->last_frame().count;
  ASSERT_EQ(primary->blt(nullptr, back.get(), nullptr, BLT_WAIT), DISPLAY_OK);
  const Presented_Frame& f = display->last_frame();
  EXPECT_GT(f.count, before);
  ASSERT_EQ(f.width, 64);
  ASSERT_EQ(f.height, 32);
  EXPECT_EQ(f.palette, pal);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(f.indices[y * 64 + x], (y / 2) * 16 + x / 4);
}

TEST_F(Display_Test, PaletteChangeOfThePrimaryIsPresented) {
  display_simulation::set_desktop_mode({8, 8, 8});
  std::unique_ptr<Display_Surface> primary;
  ASSERT_EQ(display->create_primary_surface(primary), DISPLAY_OK);
  Palette_Entries black{};
  std::unique_ptr<Display_Palette> palette;
  display->create_palette(PALETTE_8BIT, black.data(), palette);
  primary->set_palette(palette.get());
  const Palette_Entry red{255, 0, 0, 0};
  // No blit follows: changing the palette attached to the primary must by itself reach the
  // presented frame.
  ASSERT_EQ(palette->set_entries(5, 1, &red), DISPLAY_OK);
  EXPECT_EQ(display->last_frame().palette[5], red);
  // Two entries from 255 would reach index 256, past the last one, so the call is refused.
  EXPECT_EQ(palette->set_entries(255, 2, &red), DISPLAY_ERR_INVALID_PARAMS);
}

}  // namespace
