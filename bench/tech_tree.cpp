// The technology tree screen at 1024 x 768 over a running game on the default data: the
// screen's own drawing after a 32-pixel arrow-key step (the picture moved, only the uncovered
// strip drawn) against its whole redraw, in the same run; the idle work that makes the step
// (the game's included) and the window's present of the frame are left out of both. Goal:
// the step costs at most a quarter of the whole redraw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/core/program_info.h"
#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "app/vorsk_game_start.h"
#include "screens/vorsk_tech_help_screen.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/screen_panel.h"

namespace {

void take_input() {
  platform::Message m;
  for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
    platform::translate_message(m);
    platform::dispatch_message(m);
  }
}

struct Scene {
  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<VORSK_Game> game;
  VorskTechHelpScreen* screen = nullptr;
  int held = 0;

  Scene() {
    // No window to present to: what is measured is the screen's own drawing.
    platform::select_backend(platform::Backend::null);
    const std::filesystem::path folder = box.dir.path() / "game";
    if (!testing_support::link_default_game(SKARN_GAME_DIR, folder,
                                            {"data", "language.str", "sound", "campaign", "savegame", "scenario"}))
      fail("the default data is built with the game");
    std::filesystem::current_path(folder);
    set_screen_fade_hook([](KVO_Draw_Area*, int, const void*) {});
    platform::clear_script();
    box.fill(info);
    info.screen_width = info.menu_width = 1024;
    info.screen_height = info.menu_height = 768;
    info.full_screen = 0;
    game = std::make_unique<VORSK_Game>(&info, 1);
    if (game->get_error_code() != 0) fail("the program does not start");
    game->set_game_size(1024, 768);
    platform::use_manual_clock(100000);
    game->set_single_player(1);
    game->set_multiplayer(0);
    game->set_game_type(0);
    game->set_map_type(14);
    game->set_map_dimensions(64, 64, 8);
    game->set_number_players(2);
    game->random_map_seed = 3;
    Game_Start_Services& s = game_start_services();
    for (int p = 1; p <= 8; ++p)
      s.set_player_state(p, p == 1 ? game_start::SLOT_HUMAN : p == 2 ? game_start::SLOT_COMPUTER : 0);
    for (int i = 0; i < 2; ++i) game->settings().set_slot_color(i, i + 1);
    if (s.start_game(*game) != Game_Start_Services::STARTED) fail("the game does not start");
    ui::flush_deferred_destroys();
    panel* game_screen = the_panel_system.find_panel("Game Screen");
    if (!game_screen || !open_tech_tree_screen(game_screen)) fail("the tree does not open");
    screen = dynamic_cast<VorskTechHelpScreen*>(the_panel_system.find_panel(VorskTechHelpScreen::NAME));
    if (!screen || screen->layout.width - screen->view_width < 4 * VorskTechHelpScreen::SCROLL_PIXELS)
      fail("the tree is no wider than the screen");
    platform::script_mouse_move(screen->get_x() + 400, screen->get_y() + 300);
    take_input();
    paint();
  }
  [[noreturn]] static void fail(const char* why) {
    std::fprintf(stderr, "bench: %s\n", why);
    std::exit(1);
  }
  void paint() {
    platform::update_window(game->main_window);
    take_input();
  }
  void hold(int vk) {
    if (held == vk) return;
    if (held) platform::script_key(held, false);
    if (vk) platform::script_key(vk, true);
    held = vk;
    take_input();
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// One key step of 32 pixels each time: the right arrow held to the right end, then the left.
void BM_KeyStep(benchmark::State& state) {
  Scene& s = scene();
  VorskTechHelpScreen* t = s.screen;
  const int low = t->view_width - t->layout.width;
  int dir = platform::VK_RIGHT;
  s.hold(0);
  s.paint();
  for (auto _ : state) {
    if (t->scroll_x - VorskTechHelpScreen::SCROLL_PIXELS < low) dir = platform::VK_LEFT;
    if (t->scroll_x + VorskTechHelpScreen::SCROLL_PIXELS > 0) dir = platform::VK_RIGHT;
    state.PauseTiming();
    s.hold(dir);
    platform::advance_manual_time(VorskTechHelpScreen::SCROLL_STEP_MS);
    t->handle_idle();
    state.ResumeTiming();
    t->draw();
  }
  s.hold(0);
}

// The whole screen drawn again at each position the steps pass: what a redraw costs depends
// on what is in view, so one position alone would measure another picture than the steps'.
void BM_FullRedraw(benchmark::State& state) {
  Scene& s = scene();
  VorskTechHelpScreen* t = s.screen;
  const int low = t->view_width - t->layout.width;
  int dir = platform::VK_RIGHT;
  s.hold(0);
  s.paint();
  for (auto _ : state) {
    if (t->scroll_x - VorskTechHelpScreen::SCROLL_PIXELS < low) dir = platform::VK_LEFT;
    if (t->scroll_x + VorskTechHelpScreen::SCROLL_PIXELS > 0) dir = platform::VK_RIGHT;
    state.PauseTiming();
    s.hold(dir);
    // Asked for before the step, the whole redraw stays one: the step only moves the view.
    t->set_redraw(2);
    platform::advance_manual_time(VorskTechHelpScreen::SCROLL_STEP_MS);
    t->handle_idle();
    state.ResumeTiming();
    t->draw();
  }
  s.hold(0);
}

BENCHMARK(BM_KeyStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// Prints the step's cost as a share of the whole redraw.
class Ratio_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_name.function_name == "BM_KeyStep") step_ = r.GetAdjustedRealTime();
      if (r.run_name.function_name == "BM_FullRedraw") full_ = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (step_ > 0 && full_ > 0)
      std::printf("key step / full redraw: %.3f (goal: at most 0.25)\n", step_ / full_);
  }

 private:
  double step_ = 0, full_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
