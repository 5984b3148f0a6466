// The percent bar and the clock and countdown lines.
#include "screens/tpnl_tim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/vorsk_game.h"
#include "screens/vorsk_screen_game.h"
#include "screens/player_text_color.h"
#include "screens/text_format.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using namespace ui;

// ---- tpnl_per -------------------------------------------------------------------------------

tpnl_per::tpnl_per(KVO_Draw_Area* area, panel* par, int px, int py, int w, int h, uint8_t c) {
  if (!panel::setup(area, par, px, py, w, h, c)) error = 1;
  full_width = w;
}

tpnl_per::~tpnl_per() = default;

// Zero percent restores the full width instead of collapsing the bar, and draw() then paints
// nothing. Other values are cut to whole pixels: a full width of 150 at 33 percent gives 49.5, so
// 49.
void tpnl_per::set_percent(int p) {
  percent = std::clamp(p, 0, 100);
  // Scales from full_width, which stays as constructed, because width already holds the last
  // shortened result; scaling that again would shrink the bar with every call.
  const int w = percent == 0 ? full_width : int(float(full_width) * float(percent) * 0.01f);
  set_rect(x, y, w, height);
  set_redraw(2);
}

void tpnl_per::draw() {
  if (render_area && active && clip_non_empty && percent != 0 && area_lock(render_area, "tpnl_per::draw")) {
    // The backing covers the full width, two pixels right and down, and must come first. The bar
    // painted over it leaves it showing as a shadow and as the part not yet reached.
    area_fill(render_area, {x + 2, y + 2, x + full_width - 1, y + height - 1}, 0);
    area_fill(render_area, {x, y, x + width - 3, y + height - 3}, colour);
    area_unlock(render_area);
  }
  // Cleared even when nothing was painted, so a hidden bar or a failed lock leaves no redraw
  // pending.
  redraw_level = 0;
}

// ---- tpnl_tim -------------------------------------------------------------------------------

namespace {

std::string text_of(int id) {
  char buffer[256] = {};
  host::copy_string(id, buffer, sizeof buffer);
  return buffer;
}

// Gives null for a null player or one of another type, so callers test the result.
VORSK_Player* vorsk(KVO_Player* p) { return dynamic_cast<VORSK_Player*>(p); }

}  // namespace

tpnl_tim::tpnl_tim(KVO_Draw_Area* area, panel* par) : font(host::get_font(11, nullptr, nullptr)) {
  if (!panel::setup(area, par, 0, 0, 0, 0, 0)) error = 1;
  set_active(0);
}

tpnl_tim::~tpnl_tim() = default;

// Sets the zero point for mode 1. Until the world is stored here, the other methods ask
// game_services for it on each use.
void tpnl_tim::start() {
  world = game_services::world();
  start_time = host::now_ms();
}

int tpnl_tim::get_player_number() const { return shown_player ? shown_player->player_number : 0; }

void tpnl_tim::set_mode(int m, int number) {
  if (number < 1) number = 0;
  // Compares with the player actually found, not the number last asked for. If player 3 could not
  // be looked up, the stored number reads as 0, so asking for 3 again retries the lookup.
  if (m == mode && number == get_player_number()) return;
  mode = m;
  KVO_Game_World* w = world ? world : game_services::world();
  shown_player = w && number > 0 ? w->get_player(number) : nullptr;
  text_colour = 0xffffff;
  shadow_colour = 0;
  if (shown_player) player_text_color(unsigned(shown_player->get_color_id()), &text_colour, &shadow_colour);
  kind = mode == 1 || mode == 2 ? KIND_CLOCK : KIND_COUNTDOWN;
  set_active(mode != 0);
  set_redraw(1);
  if (parent) parent->set_redraw(1);
  // Polls at once so that the new mode does not show the old mode's value until the next idle
  // pass.
  handle_idle();
}

int tpnl_tim::current_value() const {
  KVO_Game_World* w = world ? world : game_services::world();
  switch (mode) {
    case 1: return int((host::now_ms() - start_time) / 1000);
    case 2: return w ? int(w->world_time() / 1000) : 0;
    case 3: {
      auto* vw = dynamic_cast<VORSK_World*>(w);
      return vw ? int(vw->time_left) : 0;
    }
    case 4: {
      int v = 0;
      if (the_vorsk_game()) the_vorsk_game()->get_player_countdown(get_player_number(), &v);
      return v;
    }
    case 5:
    case 6: {
      VORSK_Player* p = vorsk(shown_player);
      if (!p) return 0;
      const float v = mode == 5 ? p->monument_countdown : p->lumicore_countdown;
      // Exactly -1 shows as 0; other values lose their fraction.
      return v == -1.0f ? 0 : int(v);
    }
    default: return 0;
  }
}

// Splits whole seconds into hours, minutes and seconds: 3725 gives h = 1, m = 62 - 60 = 2 and s =
// 5, shown as 01:02:05. Only a single-player clock adds the difficulty name.
std::string tpnl_tim::clock_text(int v, float speed, bool single, int difficulty) {
  const long h = v / 3600, m = v / 60 - 60 * h, s = v % 60;
  std::string speed_text;
  if (speed == 1.0f) speed_text = text_of(13101);
  else if (speed == 1.5f) speed_text = text_of(13102);
  else if (speed == 2.0f) speed_text = text_of(13103);
  else {
    // A speed without a name of its own shows its number.
    char number[16];
    std::snprintf(number, sizeof number, "%3.1f", double(speed));
    speed_text = number;
  }
  char text[160];
  if (single)
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld (%s) (%s)", h, m, s, speed_text.c_str(),
                  text_of(11216 + difficulty).c_str());
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld (%s)", h, m, s, speed_text.c_str());
  return text;
}

std::string tpnl_tim::countdown_text(int m, int shown) {
  // Indexed by mode; the zeros only fill the places of modes 0 to 2, which the range check below
  // turns away before the lookup.
  static constexpr int STRINGS[7] = {0, 0, 0, 11300, 11301, 11302, 11303};
  if (m < 3 || m > 6) return {};
  // Integer division drops the last digit, so 457 is shown as 45.
  return format_number(text_of(STRINGS[m]).c_str(), shown / 10);
}

std::string tpnl_tim::text() const {
  const int shown = shown_value(kind, value);
  if (kind == KIND_CLOCK) {
    KVO_Game_World* w = world ? world : game_services::world();
    const int difficulty = the_vorsk_game() ? the_vorsk_game()->get_difficulty() : 0;
    return clock_text(shown, w ? w->game_speed : 1.0f, game_services::single_player(), difficulty);
  }
  return countdown_text(mode, shown);
}

void tpnl_tim::set_rect(int px, int py, int w, int h) {
  panel::set_rect(px, py, w, h);
  // Forgets the value last painted, since the text has to be drawn again at the new place.
  rendered_value = -1;
  set_redraw(1);
}

int tpnl_tim::handle_idle() {
  panel::handle_idle();
  if (mode == 0) return 0;
  value = current_value();
  // Repaints only on a change of value, so idle passes within the same clock second cost no
  // drawing.
  if (value != last_value) {
    last_value = value;
    set_redraw(1);
    if (parent) parent->set_redraw(1);
  }
  return 0;
}

void tpnl_tim::draw() {
  if (!render_area || !clip_non_empty || !active) {
    redraw_level = 0;
    return;
  }
  ++draw_count;
  rendered_value = shown_value(kind, value);
  rendered_mode = mode;
  rendered_kind = kind;
  begin_draw(0);
  {
    // The inner block ends the text context's life before end_draw() runs.
    Text_Context dc(render_area, "tpnl_tim::draw");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(font);
      const std::string t = text();
      const unsigned align = Text_Context::DT_SINGLELINE | (kind == KIND_COUNTDOWN ? Text_Context::DT_RIGHT : 0);
      // The margins leave room for the shadows: the right edge, at width - 4, moves by at most 2
      // and stays inside the panel.
      const Rect box{x + 3, y + 3, x + width - 4, y + height - 4};
      // Four shadows round the text, then the text one pixel in.
      for (auto [dx, dy] : {std::pair{0, 0}, std::pair{0, 2}, std::pair{2, 0}, std::pair{2, 2}})
        dc.draw_text(t, {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy}, align, shadow_colour);
      dc.draw_text(t, {box.left + 1, box.top + 1, box.right + 1, box.bottom + 1}, align, text_colour);
    }
  }
  end_draw();
}
