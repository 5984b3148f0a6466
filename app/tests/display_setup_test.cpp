// The application object's display: set-up makes the draw system and takes the game palette
// from the interface archive (error 17 without it); screenshots are numbered and read back
// by an independent reader with the presented pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/basegame.h"
#include "app/core/resource_file.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "testing/app_sandbox.h"
#include "testing/image_oracle.h"

namespace {

class Display_Game : public basegame {
 public:
  Display_Game(program_info* info, const std::string& library) : basegame(info, 0) {
    copy_field(string_library_name, library);
    if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
  // The pointer's shapes are not what these tests are about.
  int setup_mouse() override { return 1; }
};

class Display_Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    close_all_resource_files();
    box.fill(info);
  }
  void TearDown() override { close_all_resource_files(); }
  app_test::Sandbox box;
  program_info info;
};

TEST_F(Display_Setup, GamePaletteComesFromTheInterfaceArchive) {
  ASSERT_TRUE(open_resource_file("interfac.drs", "qmvh", SKARN_GAME_DIR "/data/", false));
  for (int full : {0, 1}) {
    info.full_screen = full;
    Display_Game game(&info, box.library());
    ASSERT_EQ(game.get_error_code(), 0) << "full screen " << full;
    ASSERT_NE(game.draw_system, nullptr);
    ASSERT_NE(game.game_palette, nullptr);
    const auto* pal = static_cast<platform::Gdi_Palette*>(game.game_palette);
    ASSERT_EQ(pal->size(), 256u);
    EXPECT_EQ(pal->entries()[0], (platform::Palette_Entry{0, 0, 0, 0}));
    EXPECT_EQ(pal->entries()[255], (platform::Palette_Entry{255, 255, 255, 0}));
    EXPECT_EQ(game.primary_area, game.draw_system->primary_area);
    // Set-up presents a black picture.
    const platform::Presented_Frame& f = game.draw_system->direct_draw->last_frame();
    ASSERT_GT(f.width, 0);
    for (std::uint8_t v : f.indices) ASSERT_EQ(f.palette[v], (platform::Palette_Entry{0, 0, 0, 0}));
  }
}

TEST_F(Display_Setup, WithoutThePaletteResourceSetUpEndsWithCode17) {
  // An archive is open, but it holds no palette.
  ASSERT_TRUE(open_resource_file("graphics.drs", "qmvh", SKARN_GAME_DIR "/data/", false));
  Display_Game game(&info, box.library());
  EXPECT_EQ(game.get_error_code(), 17);
}

TEST_F(Display_Setup, ScreenshotsTakeTheLowestFreeNumberAndHoldThePresentedPixels) {
  ASSERT_TRUE(open_resource_file("interfac.drs", "qmvh", SKARN_GAME_DIR "/data/", false));
  info.full_screen = 0;
  const std::string old = platform::current_directory();
  ASSERT_TRUE(platform::set_current_directory(box.dir.str()));
  {
    Display_Game game(&info, box.library());
    ASSERT_EQ(game.get_error_code(), 0);
    game.draw_system->set_palette(static_cast<platform::Gdi_Palette*>(game.game_palette));
    KVO_Draw_Area* back = game.draw_system->back_buffer;
    ASSERT_NE(back->lock("test", 1), nullptr);
    for (int y = 0; y < back->height; ++y)
      for (int x = 0; x < back->width; ++x) back->rows[y][x] = static_cast<std::uint8_t>((x / 8 + y / 8 * 13) & 255);
    back->unlock("test");
    game.draw_system->present();

    ASSERT_EQ(game.take_screenshot(), 1);
    EXPECT_TRUE(platform::file_exists("Screenshots\\scr000.BMP"));
    for (const char* n : {"scr001.BMP", "scr002.BMP", "scr004.BMP"}) std::ofstream(box.dir.str() + "/Screenshots/" + n) << "x";
    ASSERT_EQ(game.take_screenshot(), 1);
    EXPECT_TRUE(platform::file_exists("Screenshots\\scr003.BMP"));
    ASSERT_EQ(game.take_screenshot(), 1);
    EXPECT_TRUE(platform::file_exists("Screenshots\\scr005.BMP"));
    // A name whose three characters are no number marks number 0 as used.
    platform::remove_file("Screenshots\\scr000.BMP");
    std::ofstream(box.dir.str() + "/Screenshots/scrabc.BMP") << "x";
    ASSERT_EQ(game.take_screenshot(), 1);
    EXPECT_FALSE(platform::file_exists("Screenshots\\scr000.BMP"));
    EXPECT_TRUE(platform::file_exists("Screenshots\\scr006.BMP"));

    game.application_active = 0;
    EXPECT_EQ(game.take_screenshot(), 0);
    game.application_active = 1;

    // A snapshot that cannot be taken (here a device context holds the back buffer, so it
    // cannot be locked) is no success and leaves no file.
    ASSERT_NE(back->get_dc("test"), nullptr);
    EXPECT_EQ(game.take_screenshot(), 0);
    back->release_dc("test");
    EXPECT_FALSE(platform::file_exists("Screenshots\\scr007.BMP"));

    // The picture read back by an independent reader equals the presented frame.
    const platform::Presented_Frame& f = game.draw_system->direct_draw->last_frame();
    testing_support::Read_Picture pic;
    std::string error;
    ASSERT_TRUE(testing_support::read_picture(box.dir.str() + "/Screenshots/scr003.BMP", pic, &error)) << error;
    EXPECT_EQ(pic.mode, "P");
    ASSERT_EQ(pic.width, f.width);
    ASSERT_EQ(pic.height, f.height);
    for (int i = 0; i < pic.width * pic.height; ++i) {
      const platform::Palette_Entry& e = f.palette[f.indices[i]];
      ASSERT_EQ(pic.rgb(i % pic.width, i / pic.width),
                std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue)) << i;
    }

    // With all 1000 numbers in use there is no name left: no file, and 0.
    for (int n = 0; n < 1000; ++n) {
      char shot[32];
      std::snprintf(shot, sizeof shot, "Screenshots\\scr%03d.BMP", n);
      if (!platform::file_exists(shot)) std::ofstream(box.dir.str() + "/" + std::string(shot).replace(11, 1, "/")) << "x";
    }
    ASSERT_EQ(platform::list_directory("Screenshots\\scr*.BMP").size(), 1001u);  // and scrabc.BMP
    EXPECT_EQ(game.take_screenshot(), 0);
    EXPECT_EQ(platform::list_directory("Screenshots\\scr*.BMP").size(), 1001u);
  }
  platform::set_current_directory(old);
}

}  // namespace
