// On a real (virtual) X display: a draw system on an SDL window presents the 256-index grid
// and the screen holds exactly the palette's colours. Runs only from its own test entry,
// which starts a virtual display and the sdl backend; elsewhere it skips.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "testing/temp_dir.h"

using namespace platform;

namespace {

// Draws all 256 palette indices into a small window and compares every pixel of the real screen
// with the palette. The order matters: the window is shown and its messages handled, the draw
// system is set up on it, the palette and back buffer are filled, and the picture is presented
// before outside tools capture the root window. pump handles waiting messages and then sleeps, so
// that the window and the display server can keep up between these steps.
void pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    Message m;
    while (peek_message(m)) dispatch_message(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(Xvfb_Display, GridOnScreenHasExactlyThePaletteColours) {
  if (!std::getenv("SKARN_XVFB_DISPLAY_TEST") || current_backend() != Backend::sdl)
    GTEST_SKIP() << "needs the sdl backend on a virtual display";
  Window_Desc desc;
  desc.class_name = "display check";
  desc.title = "skarn display check";
  desc.rect = Rect{0, 0, 64, 48};
  desc.visible = true;
  const Window w = create_window(desc);
  ASSERT_TRUE(w);
  show_window(w, Show::show);
  pump(10);
  KVO_Draw_System ds;
  ds.enumerate_modes(0);
  ASSERT_EQ(ds.setup(0, w, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 64, 48, 0), 1);
  Palette_Entries p;
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i * 37) & 255), static_cast<std::uint8_t>(255 - i), 0};
  ds.set_palette_entries(0, 256, p.data());
  KVO_Draw_Area* back = ds.back_buffer;
  // The rows are written only between lock and unlock, and a null result would mean there is no
  // memory to write to.
  ASSERT_NE(back->lock("test", 1), nullptr);
  // Each index fills a block 4 wide and 3 high, 16 by 16 blocks in all. Pixel (9, 7) gets (7 / 3)
  // * 16 + 9 / 4 = 34, and the last corner gets 255.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) back->rows[y][x] = static_cast<std::uint8_t>((y / 3) * 16 + x / 4);
  back->unlock("test");
  // Presents several times with about 100 ms of message handling after each, so the picture is on
  // the screen before the capture.
  for (int i = 0; i < 5; ++i) {
    ds.present();
    pump(5);
  }
  testing_support::Temp_Dir dir;
  const std::string out = dir.str() + "/screen.txt";
  const std::string py = std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
  // The window is found by its title, which must match the one set above, and its place on the
  // root window gives the area to cut out. In a pipeline only the last command's status counts,
  // but if the window is not found the script lacks its two arguments and fails, so the assertion
  // still notices.
  const std::string cmd =
      "id=$(xdotool search --name 'skarn display check' | head -1) && "
      "x=$(xwininfo -id $id | sed -n 's/.*Absolute upper-left X: *//p') && "
      "y=$(xwininfo -id $id | sed -n 's/.*Absolute upper-left Y: *//p') && "
      "xwd -root -silent | xwdtopnm 2>/dev/null | " + py +
      " -c \"import sys; from PIL import Image; x, y = int(sys.argv[1]), int(sys.argv[2]); "
      "im=Image.open(sys.stdin.buffer).convert('RGB').crop((x, y, x + 64, y + 48)); "
      "print(im.size[0], im.size[1]); print(' '.join('%d,%d,%d' % px for px in im.getdata()))\" $x $y > " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  int sw = 0, sh = 0;
  in >> sw >> sh;
  ASSERT_EQ(sw, 64);
  ASSERT_EQ(sh, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // Each pixel is printed as red,green,blue without spaces, so one read takes exactly one
      // pixel, in row order like the loops.
      std::string rgb;
      in >> rgb;
      const Palette_Entry& e = p[(y / 3) * 16 + x / 4];
      ASSERT_EQ(rgb, std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue)) << x << "," << y;
    }
  // The draw system works on the window, so it is shut down before the window is destroyed.
  ds.shutdown();
  destroy_window(w);
}

}  // namespace
