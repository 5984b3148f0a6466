// Test switch SKARN_TEST_LAND_GAME: the real program plays the game alone its headless tests
// play, holds it still and says what its screen shows, so that a test on a real display
// can compare the picture the player sees with the headless one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/core/bitmap_file.h"
#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_wave_buffer.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "app/vorsk_game_start.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/pnl_txt.h"

namespace {

// "WxH" or "WxH:picture.bmp"; a width of 0 leaves the switch off.
struct Land_Game_Request {
  int width = 0, height = 0;
  std::string picture;
};

Land_Game_Request land_game_request() {
  Land_Game_Request r;
  const char* e = std::getenv("SKARN_TEST_LAND_GAME");
  if (!e || std::sscanf(e, "%dx%d", &r.width, &r.height) != 2 || r.width < 640 || r.height < 480) return {};
  if (const char* colon = std::strchr(e, ':')) r.picture = colon + 1;
  return r;
}

// The same digest the headless tests keep: FNV-1a over the palette indices, row by row.
std::uint64_t area_digest(KVO_Draw_Area& area) {
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) hash = (hash ^ area.rows[y][x]) * 1099511628211ull;
  return hash;
}

}  // namespace

// Once the Main Menu shows: a two-player game alone on a 64 x 64 random land map of seed 5 at
// the size asked, started through the setup's own start on the manual clock at 100,000 ms,
// its first two seconds played in 100 ms idles with the pointer resting mid-map. The whole
// screen is painted without the pointer, its digest printed (and the picture written when
// asked), and the game is held: no idle work, so nothing on the screen changes, until the
// player's first key, click or close request hands it back to the real clock. (Not for use
// with SKARN_CLOSE_AFTER_MS, whose timer reads the same clock and would see it jump.)
bool VORSK_Game::test_land_game_step() {
  static const Land_Game_Request request = land_game_request();
  if (request.width == 0) return false;
  if (test_picture_held) {
    // Nothing to do while held: the loop that polls for messages need not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  static bool started = false;
  if (started) {
    test_land_game_watch();
    return false;
  }
  if (!window_created || !main_window) return false;
  panel* current = the_panel_system.get_current_panel();
  if (!current || std::strcmp(current->get_name(), "Main Menu") != 0) return false;
  started = true;

  platform::use_manual_clock(100000);
  set_game_size(request.width, request.height);
  set_single_player(1);
  set_multiplayer(0);
  set_game_type(0);
  set_map_type(14);
  set_map_dimensions(64, 64, 8);
  set_number_players(2);
  random_map_seed = 5;
  Game_Start_Services& s = game_start_services();
  for (int p = 1; p <= 8; ++p)
    s.set_player_state(p, p == 1 ? game_start::SLOT_HUMAN : p == 2 ? game_start::SLOT_COMPUTER : 0);
  for (int i = 0; i < 2; ++i) settings().set_slot_color(i, i + 1);
  auto gave_up = [](const char* why) {
    std::printf("the land game %s\n", why);
    std::fflush(stdout);
    platform::use_real_clock();
    return false;
  };
  if (s.start_game(*this) != Game_Start_Services::STARTED) return gave_up("did not start");
  ui::flush_deferred_destroys();
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  if (!screen) return gave_up("has no Game Screen");

  // The pointer mid-map (at the window's edge it would scroll). A real display reports the
  // move a moment later: waited for on the real clock, which the game does not read.
  const int px = request.width / 2, py = request.height / 3;
  platform::set_cursor_pos(px, py);
  for (int i = 0; i < 100; ++i) {
    const platform::Point at = platform::get_cursor_pos();
    if (at.x == px && at.y == py) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int i = 0; i < 20; ++i) {
    platform::advance_manual_time(100);
    handle_idle();
  }
  screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  KVO_Draw_Area* area = main_render_area();
  if (!screen || !area) return gave_up("left its Game Screen");
  // The game's own pointer is drawn into the frame only once the window has had the focus,
  // which a headless window never gets: the picture is the screen's alone.
  test_pointer_was_shown = cursor_visible != 0;
  hide_cursor();
  screen->set_redraw(2);
  screen->handle_paint();
  platform::update_window(main_window);
  if (area->lock("test picture")) {
    const std::uint64_t digest = area_digest(*area);
    if (!request.picture.empty() && draw_system)
      write_bmp8(request.picture, area->width, area->height, area->rows[0], area->pitch, draw_system->palette);
    area->unlock("test picture");
    std::printf("game screen picture %dx%d %016llx\n", area->width, area->height,
                static_cast<unsigned long long>(digest));
    std::fflush(stdout);
  }
  test_picture_held = true;
  return true;
}

void VORSK_Game::test_land_game_release(unsigned message) {
  if (!test_picture_held) return;
  if (message != platform::WM_KEYDOWN && message != platform::WM_LBUTTONDOWN && message != platform::WM_RBUTTONDOWN &&
      message != platform::WM_CLOSE)
    return;
  test_picture_held = false;
  platform::use_real_clock();
  if (test_pointer_was_shown) show_cursor();
  std::printf("the land game goes on\n");
  std::fflush(stdout);
}

// Once the game goes on: what the end of the game shows and plays, and where it leads.
void VORSK_Game::test_land_game_watch() {
  static int phase = 0;
  static std::uint32_t ended_at = 0;
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  if (phase == 0 && screen && screen->game_over && screen->status_message && screen->status_message->get_active()) {
    phase = 1;
    // The screen's own time of the end, which its wait of 5 s counts from.
    ended_at = screen->game_over_time;
    const char* text = screen->status_message->get_line_text(0);
    const KVO_Wave_Buffer* sound = screen->won_lost_sound;
    std::printf("the game ended with \"%s\" and sound %d (loaded %d, playing %d)\n", text ? text : "",
                sound ? int(sound->resource_id) : -1, sound ? int(sound->loaded) : 0,
                sound && sound->is_playing() ? 1 : 0);
    std::fflush(stdout);
  } else if (phase == 1) {
    // Left once another screen than the game's (or the blank one between) is current.
    panel* current = the_panel_system.get_current_panel();
    const char* name = current ? current->get_name() : nullptr;
    if (!name || std::strcmp(name, "Game Screen") == 0 || std::strcmp(name, "Blank Screen") == 0) return;
    phase = 2;
    std::printf("the game was left for the %s %u ms after its end\n", name, unsigned(platform::time_ms() - ended_at));
    std::fflush(stdout);
  }
}
