// The game layer's error texts, class groups and screenshot throttle (see the header), and
// the application object's small overrides.
#include "app/vorsk_game_errors.h"

#include <cstdio>
#include <string>

#include "app/vorsk_game.h"
#include "app/vorsk_game_events.h"
#include "app/core/app_time.h"
#include "view/view.h"
#include "world/kvo_player.h"
#include "platform/clock.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"

namespace game_errors {

namespace {

// Both ends are inclusive, and id is the text for first; later codes in the range count up from
// it.
struct Range {
  int first, last, id;   // codes first..last give id + (code - first)
};

// The first range that holds the code wins, and a code in none of them yields 0. With {33, 39,
// 4133}, code 35 gives 4133 + 2 = 4135.
int from_ranges(const Range* ranges, size_t n, int code) {
  for (size_t i = 0; i < n; ++i)
    if (code >= ranges[i].first && code <= ranges[i].last) return ranges[i].id + (code - ranges[i].first);
  return 0;
}

}  // namespace

// The id has three outcomes for get_error_text: negative hands the request to the engine, 0 leaves
// the buffer empty, and a positive value names a string. A category that sets id to 0 for an
// unknown code therefore suppresses the engine's text as well.
Text_Ref text_of(int category, int code, int extra, int civilization_count) {
  Text_Ref r;
  switch (category) {
    case 1:
      if (code >= 100 && code <= 102) r.id = 2401;
      else if (code >= 103 && code <= 106) r.id = 2402 + (code - 103);
      return r;   // unlisted codes: the engine's
    case 100: {
      static const Range R[] = {{0, 0, 4301}, {1, 1, 4302}, {2, 2, 4303}, {3, 3, 4304}, {4, 4, 4318}, {9, 9, 4315}};
      // Codes 15 to 17 reuse the text of code 0. The gaps, 5 to 8 and 10 to 14, give 0.
      r.id = code >= 15 && code <= 17 ? 4301 : from_ranges(R, std::size(R), code);
      return r;
    }
    case 101:
      r.id = code >= 1 && code <= 4 ? 4200 + code : 0;
      return r;
    case 102: {
      // These texts take a number: formats_extra tells the caller to format extra into the string
      // after loading it. Code 130 gives 40075.
      if (code >= 127 && code <= 134) {
        r.id = 40072 + (code - 127);
        r.formats_extra = true;
        return r;
      }
      // No two rows overlap, so their order does not affect the result. Some distant codes share a
      // text on purpose of the table, such as 47 and 168 with 4145. The row for 77 and 78 would
      // count up to 40015 for 78, which is the text of 171, so 78 is handled separately below.
      static const Range R[] = {
          {1, 16, 4101},      {20, 20, 4120},     {21, 21, 40109},    {22, 23, 4122},     {24, 24, 4132},
          {28, 31, 4124},     {33, 39, 4133},     {40, 43, 40050},    {44, 44, 40049},    {47, 47, 4145},
          {168, 168, 4145},   {48, 48, 4147},     {49, 49, 4141},     {50, 50, 4140},     {51, 51, 4144},
          {52, 52, 4146},     {173, 173, 4146},   {53, 60, 40000},    {71, 76, 40008},    {77, 78, 40014},
          {79, 79, 4143},     {80, 88, 40016},    {100, 100, 40063},  {110, 112, 40055},  {114, 116, 40060},
          {119, 119, 40065},  {121, 126, 40066},  {137, 137, 4111},   {149, 149, 40101},  {150, 150, 4148},
          {152, 152, 4149},   {153, 153, 4150},   {172, 172, 4150},   {155, 161, 40102},  {162, 164, 40110},
          {166, 166, 4128},   {167, 167, 4130},   {169, 169, 4129},   {171, 171, 40015}};
      // Codes 77 and 78 share one text.
      if (code == 78) r.id = 40014;
      else r.id = from_ranges(R, std::size(R), code);
      return r;
    }
    case 103:
      // Only code 1 looks at extra, which then selects the text; an extra not listed here gives an
      // empty one.
      if (code == 1) {
        switch (extra) {
          case 0: r.id = 3001; break;
          case 1: r.id = 3002; break;
          case 2: r.id = 3003; break;
          case 3: r.id = 3004; break;
          case 4: r.id = 3005; break;
          case 32: r.id = 3046; break;
          default: r.id = 0; break;
        }
        return r;
      }
      switch (code) {
        case 101: r.id = 3006; break;
        case 102: r.id = 3007; break;
        case 103: r.id = 3008; break;
        case 104: r.id = 3009; break;
        case 105: r.id = 3011; break;
        case 106: r.id = 3018; break;
        case 110: r.id = 3094; break;
        case 1000: r.id = 3010; break;
        default: r.id = 0; break;
      }
      return r;
    case 104: {
      // Indexed directly by code, with slot 0 as filler. The ids are not in step with the codes (1
      // gives 4308, 2 gives 4305), so a range would not do.
      static const int IDS[12] = {0, 4308, 4305, 4306, 4307, 4309, 4310, 4311, 4312, 4313, 4314, 4316};
      r.id = code >= 1 && code <= 11 ? IDS[code] : 0;
      return r;
    }
    case 105:
      // Unlike the other categories, an out-of-range code still gets a text: it falls back to
      // 10231, the same as code 1.
      r.id = code >= 1 && code <= civilization_count ? 10230 + code : 10231;
      return r;
    default:
      return r;
  }
}

// Classes not listed fall into group 0.
int class_group(int c) {
  switch (c) {
    case 6: case 8: case 9: case 10: return 10;
    case 7: case 18: return 9;
    case 11: case 12: case 13: case 14: case 15: case 16: case 17:
    case 37: case 38: case 39: case 40: return 5;
    case 32: case 33: case 35: return 4;
    case 34: case 36: case 44: case 57: return 7;
    case 43: case 48: case 59: return 6;
    case 45: case 46: case 54: case 58: return 8;
    case 47: case 53: return 3;
    case 49: case 52: case 55: case 56: return 2;
    case 50: return 1;
    default: return 0;
  }
}

// Only multiplayer is throttled, and last is ignored until a first shot has been taken. The
// unsigned subtraction stays right when the clock wraps: last 0xFFFFFF00 and now 0x100 give 512
// ms.
bool screenshot_allowed(bool multiplayer, std::uint32_t now, std::uint32_t last, bool taken_before) {
  return !multiplayer || !taken_before || now - last >= SCREENSHOT_GAP_MS;
}

}  // namespace game_errors

// ---- the application object's overrides --------------------------------------------------------

char* VORSK_Game::get_error_text(int category, int code, int extra, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = 0;
  const game_errors::Text_Ref r = game_errors::text_of(category, code, extra, civilization_count_minus_one);
  if (r.id < 0) return basegame::get_error_text(category, code, extra, buffer, size);
  if (r.id == 0) return buffer;
  copy_string(r.id, buffer, size);
  // The loaded string serves as the template for format_number, whose result is complete before
  // snprintf overwrites the buffer. Passing it through "%s" keeps a percent sign in the text from
  // being read as a conversion.
  if (r.formats_extra) std::snprintf(buffer, size_t(size), "%s", format_number(buffer, extra).c_str());
  // Guarantees termination however much was copied; size is at least 1 here.
  buffer[size - 1] = 0;
  return buffer;
}

// With extra fixed at 0, category 103 code 1 always gives 3001, and texts that take a number are
// formatted with 0.
char* VORSK_Game::get_error_message(int category, int code, char* buffer, int size) {
  return get_error_text(category, code, 0, buffer, size);
}

int VORSK_Game::take_screenshot() {
  const std::uint32_t now = platform::time_ms();
  if (!game_errors::screenshot_allowed(is_multiplayer() != 0, now, last_mp_screenshot, screenshot_taken)) {
    // A refused attempt leaves last_mp_screenshot alone, so repeated tries do not lengthen the
    // wait.
    notify(151, 0, 0, 0, 0);
    return 0;
  }
  // Recorded in single player too, and before the engine's call, so the gap counts from the
  // attempt whatever that call returns.
  last_mp_screenshot = now;
  screenshot_taken = true;
  return basegame::take_screenshot();
}

void VORSK_Game::set_player(int n) {
  if (!world || n < 0 || n >= int(world->players.size())) return;
  // Must be read before the engine's call, since the screen needs both the old and the new player.
  const int old = world->local_player;
  basegame::set_player(n);
  recount_game_indicators(*this);
  if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen)) screen->set_player_interface(world->local_player, old);
}

void VORSK_Game::resize_window(int width, int height) {
  // The sizes are compared before and after the engine's call, not with the arguments, so a
  // request that changes nothing stops here.
  const int before_w = prog_info->screen_width, before_h = prog_info->screen_height;
  basegame::resize_window(width, height);
  if (prog_info->screen_width == before_w && prog_info->screen_height == before_h) return;
  // The current screen has had its size handler already.
  if (game_screen && the_panel_system.get_current_panel() != game_screen)
    game_screen->handle_size(prog_info->screen_width, prog_info->screen_height);
}

// ---- frame statistics -------------------------------------------------------------------------

namespace {

// The buckets of the timing line after the elapsed time and the rate, in the line's order:
// the drawing of the map view, the mini-map and the rest, presenting, the game update, the
// session poll, shape loading, sound, the sound driver, the stream manager, the rest of the
// work, time not accounted for and the game pointer.
constexpr int STATS_BUCKETS[13] = {6, 7, 9, 3, 1, 14, 11, 10, 15, 16, 13, 4, 8};

}  // namespace

void VORSK_Game::format_frame_stats() {
  const std::uint32_t now = app_time_ms();
  // Time since the previous call, as last_frame_stats is moved on each time.
  const std::uint32_t elapsed = now - last_frame_stats;
  last_frame_stats = now;
  // Avoids a division by zero when no frame was counted.
  const std::uint32_t f = frame_counters[0] ? frame_counters[0] : 1;
  unsigned long v[13];
  for (int i = 0; i < 13; ++i) {
    const timing_bucket& b = timing[STATS_BUCKETS[i]];
    // Averages drop the fraction: a total of 250 over 60 frames shows as 4.
    v[i] = frame_stats_maximum ? b.previous_maximum : b.previous_total / f;
  }
  // Both formats must keep the same fifteen %lu fields, because they share one argument list:
  // elapsed, the rate, then v in STATS_BUCKETS order.
  const char* format = frame_stats_maximum
                           ? "t%lu,f%lu,max,r(v%lu,m%lu,o%lu),s%lu,u%lu,c%lu,lg%lu,sp%lu,ss%lu,sm%lu,m%lu,o%lu,p%lu"
                           : "t%lu,fps:%lu,avg,r(v%lu,m%lu,o%lu),s%lu,u%lu,c%lu,lg%lu,sp%lu,ss%lu,sm%lu,m%lu,o%lu,p%lu";
  std::snprintf(status_text, sizeof status_text, format, (unsigned long)elapsed, (unsigned long)frame_counters[6],
                v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
  // This text shows the average even when the line above shows maximums.
  std::snprintf(frame_stats_text, sizeof frame_stats_text, "avg view time=%lu, count=%lu",
                (unsigned long)(timing[6].previous_total / f), (unsigned long)f);
}

void VORSK_Game::show_frame_stats() {
  if (game_mode == 0) return;
  // Sends the texts as format_frame_stats last left them. The cast gives null for no screen or
  // another kind of screen, and nothing is shown.
  if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen)) screen->show_frame_stats(status_text, frame_stats_text);
}

// ---- stance colours and the interface mode -----------------------------------------------------

int VORSK_Game::set_stance_colors(int flag) {
  // The former value is returned so that a caller can put it back.
  const int before = stance_colours;
  stance_colours = flag;
  // The flag is stored even without a world. Player 0 is skipped, as are empty slots.
  if (world)
    for (size_t i = 1; i < world->players.size(); ++i)
      if (KVO_Player* p = world->players[i].get()) p->refresh_colors();
  return before;
}

void VORSK_Game::set_interface_mode(int mode, int sub_value) {
  // Taken before the engine's call so that the change test below compares against the former mode.
  const int old = interface_mode;
  basegame::set_interface_mode(mode, sub_value);
  // The views read the mode from their own state.
  view_game_state().interface_mode = mode;
  // Copied before the early return, so a new sub-value reaches the views even when the mode stays
  // the same.
  view_game_state().interface_sub_value = sub_value;
  // The screen hears of changes only: a second placement in the same mode keeps its page.
  if (old == mode) return;
  if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen)) screen->on_interface_mode_changed(old, mode);
}
