// A draw system set up on a headless window, for the display tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/display.h"
#include "platform/window.h"
#include "testing/draw_session.h"

class Draw_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    draw = std::make_unique<testing_support::Headless_Draw_Session>(64, 48, "draw test");
    ASSERT_TRUE(draw->ok());
    window = draw->window;
    system = std::move(draw->system);
  }
  void TearDown() override {
    system.reset();
    draw.reset();
  }
  // A palette whose entry i is (i, 255 - i, i * 7): every entry distinct.
  static platform::Palette_Entries ramp() {
    platform::Palette_Entries p;
    for (int i = 0; i < 256; ++i)
      p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0};
    return p;
  }

  std::unique_ptr<testing_support::Headless_Draw_Session> draw;
  platform::Window window;
  std::unique_ptr<KVO_Draw_System> system;
};
