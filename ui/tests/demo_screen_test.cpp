// The screen with every control, painted on the headless backend and compared with its
// golden picture (regenerate deliberately with SKARN_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/core/bitmap_file.h"
#include "media/kvo_shape.h"
#include "media/palette_file.h"
#include "testing/golden_picture.h"
#include "testing/temp_dir.h"
#include "ui/tests/demo_screen.h"
#include "ui/tests/panel_fixture.h"

namespace {
// Builds the demo screen on a headless fixture, then checks its pixels and its answers to input.
// SetUp loads the palette and shapes from data_dir, builds the screen and paints it once, so every
// test starts with finished pixels in area. Notifications reach the fixture's log through the
// screen's callback. The click test calls the screen's handler directly, while the typing test
// queues scripted input and has to pump before it looks at results.
const std::string data_dir = std::string(SKARN_BINARY_DIR) + "/drs-src/interfac";
}  // namespace

class Demo_Screen_Test : public Panel_Fixture {
 protected:
  void SetUp() override {
    Panel_Fixture::SetUp();
    auto palette = read_palette_file((data_dir + "/bina_50500.pal").c_str(), -1, 0);
    ASSERT_TRUE(palette) << "the default palette is built with the data";
    // The screen names its colours by palette index, so these 256 entries must be in place before
    // it is painted.
    system->set_palette_entries(0, 256, palette->entries().data());
    controls = std::make_unique<KVO_Shape>((data_dir + "/slp_50770.slp").c_str(), -1);
    buttons = std::make_unique<KVO_Shape>((data_dir + "/slp_50761.slp").c_str(), -1);
    ASSERT_TRUE(controls->is_loaded());
    // build uses the even frames from 0 to 14, so a shape file with another layout stops here
    // instead of showing up as a puzzling picture difference.
    ASSERT_EQ(controls->frame_count(), 16);
    ASSERT_TRUE(buttons->is_loaded());
    demo = new Demo_Screen("Panel Demo");
    demo->log = [this](const std::string& line) { log.push_back(line); };
    ASSERT_TRUE(demo->build(area, font.get(), bold.get(), font->metrics().ave_char_width, font->metrics().height,
                            controls.get(), buttons.get()));
    // The screen is looked up by name, so this must match the string given to the constructor
    // above.
    ASSERT_EQ(the_panel_system.set_current_panel("Panel Demo", 0), 1);
    demo->set_redraw(2);
    paint();
  }
  std::string snapshot(const testing_support::Temp_Dir& dir) {
    const std::string path = dir.str() + "/demo.bmp";
    // The pixel rows are read only between lock and unlock. The writer gets the pitch as well as
    // the width, since a row in memory may be longer than its visible part.
    area->lock("test");
    write_bmp8(path, area->width, area->height, area->rows[0], area->pitch, system->palette);
    area->unlock("test");
    return path;
  }
  std::unique_ptr<KVO_Shape> controls, buttons;
  Demo_Screen* demo = nullptr;
  std::vector<std::string> log;
};

TEST_F(Demo_Screen_Test, matches_its_golden_picture) {
  testing_support::Temp_Dir dir;
  const std::string shot = snapshot(dir);
  const std::filesystem::path golden = std::filesystem::path(SKARN_SOURCE_DIR) / "ui/tests/golden/demo_screen.bmp";
  // In update mode the new picture replaces the golden one and the test ends as skipped, not
  // passed, because nothing was compared.
  if (testing_support::updating_goldens()) {
    std::filesystem::create_directories(golden.parent_path());
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden picture written";
  }
  ASSERT_TRUE(std::filesystem::exists(golden));
  const std::string difference = testing_support::compare_bmp8(shot, golden.string(), "demo_screen");
  EXPECT_EQ(difference, "");
}

TEST_F(Demo_Screen_Test, its_controls_answer_clicks) {
  // Calls the handler without the message queue, so the effects can be checked on return with no
  // pump.
  auto send_demo = [&](unsigned m, int x, int y, uintptr_t flags) {
    demo->handle_message(window, m, flags, ui::make_lparam(x, y));
  };
  auto click = [&](int x, int y) {
    send_demo(ui::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    send_demo(ui::WM_LBUTTONUP, x, y, 0);
  };
  auto* ok = demo->find<pnl_btn>("ok");
  click(ok->x + 5, ok->y + 5);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.back(), "action ok 1 1 0");
  auto* check = demo->find<pnl_btn>("check");
  click(check->x + 5, check->y + 5);
  EXPECT_EQ(log.back(), "action check 1 1 0");
  auto* drop = demo->find<pnl_drop>("drop");
  click(drop->arrow->x + 3, drop->arrow->y + 3);
  EXPECT_EQ(drop->get_mode(), 2);
}

TEST_F(Demo_Screen_Test, the_input_field_takes_typed_keys_after_a_click) {
  // The middle of the input field, which starts at (280, 220) and measures 200 by 22.
  platform::script_click(1, 380, 231);
  pump();
  auto* input = demo->find<pnl_inp>("input");
  EXPECT_TRUE(demo->has_focus());
  EXPECT_EQ(demo->get_focused_child(), input);
  EXPECT_TRUE(input->has_focus());
  platform::script_type("x");
  platform::script_key_press(platform::VK_RETURN);
  pump();
  EXPECT_STREQ(input->get_input_text(), "typedx");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "action input 0 0 0");
}

TEST_F(Demo_Screen_Test, a_disabled_picture_button_is_drawn_through_the_checkerboard) {
  auto* plate = demo->find<pnl_btn>("plate");
  auto zeros_inside = [&] {
    int n = 0;
    for (int y = plate->y + 4; y < plate->y + plate->height - 4; ++y)
      for (int x = plate->x + 16; x < plate->x + 32; ++x) n += pixel(x, y) == 0;
    return n;
  };
  // The baseline for the count below: with no pixel of index 0 beforehand, each one found later
  // comes from the disabled drawing.
  EXPECT_EQ(zeros_inside(), 0);
  plate->set_disabled(1);
  paint();
  // The strip is 16 columns by 22 rows (30 less 4 at top and bottom), so 352 cells, of which 176
  // must be 0.
  const int cells = (plate->height - 8) * 16;
  EXPECT_EQ(zeros_inside(), cells / 2) << "every other pixel, alternating by row";
  const int x = plate->x + 16, y = plate->y + 6;
  // Stripes would also give half, so the pattern itself is checked: diagonal neighbours agree and
  // side neighbours differ.
  EXPECT_EQ(pixel(x, y) == 0, pixel(x + 1, y + 1) == 0);
  EXPECT_NE(pixel(x, y) == 0, pixel(x + 1, y) == 0);
}

TEST_F(Demo_Screen_Test, a_picture_sized_to_its_frames_follows_each_frame) {
  pnl_pic pic;
  // The 5 by 5 size must give way to the frame's own, 16 wide for frame 0 and 14 for frame 8,
  // while the position stays put.
  pic.setup(area, demo, 500, 300, 5, 5, "", -1, 1, 1);
  pic.set_shape(controls.get(), -1);
  pic.set_frame(0);
  EXPECT_EQ(pic.width, 16);
  pic.set_frame(8);
  EXPECT_EQ(pic.width, 14);
  EXPECT_EQ(pic.x, 500);
  EXPECT_EQ(pic.y, 300);
}

TEST_F(Demo_Screen_Test, a_bitmap_not_kept_loaded_is_read_at_every_draw) {
  testing_support::Temp_Dir dir;
  std::vector<uint8_t> px(8 * 4, 7);
  ASSERT_EQ(write_bmp8(dir.str() + "/tiny.bmp", 8, 4, px.data(), 8, system->palette), 1);
  pnl_pic pic;
  // The path is passed without the .bmp ending that the file on disk has.
  pic.setup(area, demo, 500, 300, 8, 4, (dir.str() + "/tiny").c_str(), -1, 0, 0);
  // Read after setup, so a load made there is not counted and the two paints must add exactly two.
  const int loads = pic.loads;
  pic.set_redraw(1);
  paint();
  pic.set_redraw(1);
  paint();
  EXPECT_EQ(pic.loads, loads + 2);
  EXPECT_EQ(pixel(503, 301), 7);
}
