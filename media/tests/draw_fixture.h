// A draw system set up on a headless window, for the display tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/display.h"
#include "platform/window.h"

class Draw_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::display_simulation::reset();
    platform::reset_windows_for_tests();
    platform::Window_Desc desc;
    desc.class_name = "draw test";
    desc.title = "draw test";
    desc.rect = platform::Rect{0, 0, 64, 48};
    window = platform::create_window(desc);
    ASSERT_TRUE(window);
    system = std::make_unique<KVO_Draw_System>();
    system->enumerate_modes(0);
    ASSERT_EQ(system->setup(0, window, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED,
                            64, 48, 0),
              1);
  }
  void TearDown() override {
    system.reset();
    platform::reset_windows_for_tests();
    platform::display_simulation::reset();
  }
  // A palette whose entry i is (i, 255 - i, i * 7): every entry distinct.
  static platform::Palette_Entries ramp() {
    platform::Palette_Entries p;
    for (int i = 0; i < 256; ++i)
      p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0};
    return p;
  }

  platform::Window window;
  std::unique_ptr<KVO_Draw_System> system;
};
