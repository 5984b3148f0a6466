// The font table: 36 entries made from the string table's face, size and style triples,
// metrics read through the primary area's device context, and lookups outside the table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/basegame.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "testing/app_sandbox.h"
#include "ui/panel_host.h"

namespace {

class Font_Game : public basegame {
 public:
  Font_Game(program_info* info, const std::string& library) : basegame(info, 0) {
    copy_field(string_library_name, library);
    if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
};

TEST(Fonts, TableFromTheStringTriples) {
  platform::use_manual_clock(1000);
  app_test::Sandbox box;
  // Set-up writes the player file into the current folder: keep it in the sandbox.
  struct Back_Home {
    std::string dir = platform::current_directory();
    ~Back_Home() { platform::set_current_directory(dir); }
  } home;
  ASSERT_TRUE(platform::set_current_directory(box.dir.str()));
  std::string strings = "2001\tTest Caption\n2002\tStart failed.\n2003\tNo display.\n2011\tFew colours.\n"
                        "2017\tLittle memory.\n9542\tThe Lobby\n101\t0\n";
  // Font 0 bold italic at 12 points, font 1 regular ("x" names no style), font 11 and its
  // struck-out twin 8 share their texts, font 4's face is empty.
  strings += "110\tDejaVu Sans\n111\t12\n112\tbI\n";
  strings += "113\tDejaVu Sans\n114\t10\n115\tx\n";
  strings += "128\tDejaVu Serif\n129\t9\n130\t\n";
  strings += "116\t\n117\t10\n118\t\n";
  box.write_strings(strings);
  program_info info;
  box.fill(info);
  info.full_screen = 0;
  auto owned = std::make_unique<Font_Game>(&info, box.library());
  Font_Game& game = *owned;
  ASSERT_EQ(game.get_error_code(), 0);
  ASSERT_EQ(game.font_count, 36);

  font_entry* bold_italic = game.get_font(0);
  ASSERT_TRUE(bold_italic && bold_italic->font);
  auto* f0 = static_cast<platform::Font*>(bold_italic->font);
  EXPECT_EQ(f0->spec().weight, platform::FONT_WEIGHT_BOLD);
  EXPECT_TRUE(f0->spec().italic);
  EXPECT_EQ(f0->spec().height, -16);  // 12 points at 96 dots an inch
  EXPECT_EQ(bold_italic->average_width, f0->metrics().ave_char_width);
  const int lead = f0->metrics().external_leading;
  EXPECT_EQ(bold_italic->line_height, f0->metrics().height + (lead ? lead : 1));

  auto* f1 = static_cast<platform::Font*>(game.get_font(1)->font);
  ASSERT_TRUE(f1);
  EXPECT_EQ(f1->spec().weight, platform::FONT_WEIGHT_NORMAL);
  EXPECT_FALSE(f1->spec().italic);
  EXPECT_EQ(f1->spec().height, -13);  // 10 points: 13.33 rounds to 13

  auto* f8 = static_cast<platform::Font*>(game.get_font(8)->font);
  auto* f11 = static_cast<platform::Font*>(game.get_font(11)->font);
  ASSERT_TRUE(f8 && f11);
  EXPECT_TRUE(f8->spec().strike_out);
  EXPECT_FALSE(f11->spec().strike_out);
  EXPECT_EQ(f11->spec().face, "DejaVu Serif");

  int w = 0, h = 0;
  EXPECT_EQ(ui::host::get_font(0, &w, &h), bold_italic->font);
  EXPECT_EQ(w, bold_italic->average_width);
  EXPECT_EQ(h, bold_italic->line_height);
  EXPECT_EQ(ui::host::get_font(40, &w, &h), nullptr);
  EXPECT_EQ(game.get_font(4)->font, nullptr);  // empty face: no font
  EXPECT_EQ(game.get_font(5)->font, nullptr);  // index 5 has none
  EXPECT_EQ(game.get_font(2)->font, nullptr);  // no texts at all
  EXPECT_EQ(game.get_font(36), nullptr);
  EXPECT_EQ(game.get_font(-1), nullptr);
  EXPECT_EQ(game.get_shape(3), nullptr);
  EXPECT_EQ(game.get_shape(-1), nullptr);
  EXPECT_EQ(game.shape_count, 3);
  owned.reset();  // shut-down saves the player file, still in the sandbox
}

}  // namespace
