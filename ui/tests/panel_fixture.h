// A test screen on the headless backend: a window whose procedure hands messages to the
// current panel and paints it, a draw system whose back buffer is the render area, real
// fonts, and the application hooks (strings from a table, beeps and sounds counted).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "testing/draw_session.h"
#include "testing/scripted_input.h"
#include "ui/panel.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"

struct Recorded_Action {
  panel* from;
  int code;
  intptr_t v1, v2;
  bool operator==(const Recorded_Action&) const = default;
};

// A screen that records every notification its children send.
class Test_Screen : public panel {
 public:
  explicit Test_Screen(const char* name) : panel(name) {}
  intptr_t action(panel* from, int code, intptr_t v1, intptr_t v2) override {
    actions.push_back({from, code, v1, v2});
    return answer;
  }
  int mouse_left_down_action(int, int, int, int) override {
    ++own_presses;
    return 1;
  }
  int handle_command(uintptr_t w, intptr_t l) override {
    commands.push_back({uint32_t(w), l});
    return 1;
  }
  std::vector<int> codes_from(panel* p) const {
    std::vector<int> out;
    for (const auto& a : actions)
      if (a.from == p) out.push_back(a.code);
    return out;
  }
  std::vector<Recorded_Action> actions;
  std::vector<std::pair<uint32_t, intptr_t>> commands;
  intptr_t answer = 0;
  int own_presses = 0;
};

class Panel_Fixture : public ::testing::Test {
 protected:
  static constexpr int W = 640, H = 480;

  void SetUp() override {
    draw = std::make_unique<testing_support::Headless_Draw_Session>(
        W, H, "panel test",
        [this](platform::Window w, uint32_t m, platform::Wparam wp, platform::Lparam lp) {
          return window_proc(w, m, wp, lp);
        },
        true, 1000);
    ASSERT_TRUE(draw->window);
    ASSERT_TRUE(draw->ok());
    window = draw->window;
    system = std::move(draw->system);
    area = system->back_buffer;
    auto& h = ui::host::app_hooks();
    h = ui::host::App_Hooks{};
    h.game_window = window;
    h.copy_string = [this](int id, char* buf, int size) {
      auto it = strings.find(id);
      if (it == strings.end()) return;
      std::snprintf(buf, size_t(size), "%s", it->second.c_str());
    };
    h.message_beep = [this] { ++beeps; };
    h.play_sound = [this](ui::Sound_Ref) { ++sounds_played; };
    h.get_sound = [](int index) { return reinterpret_cast<ui::Sound_Ref>(uintptr_t(index + 1)); };
    h.get_font = [this](int, int* w, int* hh) {
      if (w) *w = 7;
      if (hh) *hh = font->metrics().height;
      return static_cast<ui::Font_Ref>(font.get());
    };
    platform::Font_Spec face_desc;
    face_desc.face = "Arial";
    face_desc.height = 14;
    font = platform::create_font(face_desc);
    ASSERT_TRUE(font);
    face_desc.weight = platform::FONT_WEIGHT_BOLD;
    bold = platform::create_font(face_desc);
    screen = new Test_Screen("Test Screen");
    ASSERT_EQ(screen->setup(area, nullptr, 0, 0, W, H, 0), 1);
    ASSERT_EQ(the_panel_system.set_current_panel("Test Screen", 0), 1);
  }

  void TearDown() override {
    while (!owned.empty()) owned.pop_back();   // children before the screen they sit on
    the_panel_system.shutdown();
    ui::host::app_hooks() = ui::host::App_Hooks{};
    system.reset();
    draw.reset();
  }

  platform::Lresult window_proc(platform::Window w, uint32_t m, platform::Wparam wp, platform::Lparam lp) {
    panel* cur = the_panel_system.get_current_panel();
    if (m == platform::WM_PAINT) {
      platform::Paint_Info pi = platform::begin_paint(w);
      if (cur) {
        ++paints;
        cur->handle_paint();
      }
      platform::end_paint(w, pi);
      return 0;
    }
    if (cur) {
      intptr_t r = cur->handle_message(w, m, wp, lp);
      if (r && m != platform::WM_MOUSEMOVE && m != platform::WM_TIMER) return r;
    }
    return platform::def_window_proc(w, m, wp, lp);
  }

  // Delivers every waiting message, as the program's loop does.
  void pump() {
    platform::Message m;
    for (int n = 0; n < 10000 && platform::peek_message(m); ++n) {
      if (m.message == platform::WM_QUIT) break;
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
  }
  // Lets time pass in 1 ms steps with an idle pass after each (idle runs on every loop pass).
  void idle_for(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      platform::advance_manual_time(1);
      pump();
      if (panel* cur = the_panel_system.get_current_panel()) cur->handle_idle();
    }
  }
  void idle() {
    if (panel* cur = the_panel_system.get_current_panel()) cur->handle_idle();
  }
  // A synthetic message handed to the screen as the window procedure would.
  intptr_t send(unsigned m, uintptr_t wp = 0, intptr_t lp = 0) { return screen->handle_message(window, m, wp, lp); }
  intptr_t mouse(unsigned m, int x, int y, uintptr_t flags = 0) { return send(m, flags, ui::make_lparam(x, y)); }
  void click(int x, int y) {
    mouse(ui::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    mouse(ui::WM_LBUTTONUP, x, y);
  }
  // Paints what is invalid now, as the loop's WM_PAINT would.
  void paint() {
    platform::update_window(window);
  }
  uint8_t pixel(int x, int y) {
    uint8_t* rows = area->lock("test");
    uint8_t v = rows ? area->rows[y][x] : 0;
    area->unlock("test");
    return v;
  }

  // Panels a test makes on the heap; deleted (newest first) before the screen.
  template <class T>
  T* own(T* p) {
    owned.emplace_back(p);
    return p;
  }
  std::vector<std::unique_ptr<panel>> owned;

  std::unique_ptr<testing_support::Headless_Draw_Session> draw;
  platform::Window window;
  std::unique_ptr<KVO_Draw_System> system;
  KVO_Draw_Area* area = nullptr;
  std::shared_ptr<platform::Font> font, bold;
  Test_Screen* screen = nullptr;
  std::map<int, std::string> strings;
  int beeps = 0;
  int sounds_played = 0;
  int paints = 0;
};
