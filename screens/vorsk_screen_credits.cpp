// The Credits Screen, its rising text and its timed palette fade.
#include "screens/vorsk_screen_credits.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/core/registry_key.h"
#include "app/vorsk_game.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "media/kvo_stream_manager.h"
#include "platform/files.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/render_area.h"

namespace {

// The ten seconds count from the moment a backdrop is fully shown. With fades, the half second out
// and the half second in come on top, so a backdrop changes roughly every eleven seconds.
constexpr uint32_t SHOW_MS = 10000;
constexpr uint32_t END_AFTER_LAST_LINE_MS = 12000;
constexpr float FADE_SECONDS = 0.5f;
// The credits text is read whole, but never more than this, and shows at most this many
// rows (a text panel counts its rows in 16 bits).
constexpr long TEXT_LIMIT = 1 << 20;
constexpr int ROW_LIMIT = 30000;

// `found` tells a missing file from an empty one, since both return an empty string; the
// constructor then hands the text panel a null pointer for the missing one.
std::string read_credits_text(bool* found) {
  *found = false;
  std::FILE* f = platform::open_file("data\\list.crx", "rb");
  if (!f) return {};
  *found = true;
  std::string text;
  char buffer[4096];
  size_t n;
  // The last block is cut so that the text stops at exactly TEXT_LIMIT bytes, and the size test
  // then ends the loop before another read.
  while (text.size() < size_t(TEXT_LIMIT) && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, std::min(n, size_t(TEXT_LIMIT) - text.size()));
  std::fclose(f);
  return text;
}

// The state of the one running fade. `source` stays as it was at the start and `output` is worked
// out afresh from it at each step, so rounding does not add up over a fade.
struct Fade {
  KVO_Draw_Area* area = nullptr;
  int mode = 0;
  platform::Color_Ref colour = 0;
  float seconds = 0;
  int keep1 = -1, keep2 = -1;
  platform::Palette_Entries source{}, output{};
  uint32_t start = 0;
  int level = 0;
};

Fade& fade() {
  static Fade f;
  return f;
}

}  // namespace

// ---- the timed fade -------------------------------------------------------------------------

void palette_fade_start(KVO_Draw_Area* area, int mode, platform::Color_Ref colour, float seconds,
                        const platform::Palette_Entry* palette, int keep1, int keep2) {
  Fade& f = fade();
  f.area = area;
  f.mode = mode;
  f.colour = colour;
  f.seconds = seconds;
  f.keep1 = keep1;
  f.keep2 = keep2;
  // A palette given by the caller wins over the area's own. The fade-in depends on this, because
  // by then the area holds the blacked-out palette.
  if (palette) std::copy(palette, palette + 256, f.source.begin());
  else if (area) area->get_palette(f.source.data());
  f.start = ui::host::now_ms();
  f.level = mode == 1 ? 0 : 100;
}

// The level follows the square of the time. With T = 0.5 s, a fade-out is at 25 after 0.25 s. A
// fade-in runs the same curve backwards: after 0.1 s, t is 0.4 and the level about 64, and it
// reaches 0 at the end.
bool palette_fade_step() {
  Fade& f = fade();
  const double elapsed = double(ui::host::now_ms() - f.start) * 0.001;
  const double T = f.seconds;
  const double t = f.mode == 1 ? elapsed : T - elapsed;
  bool ended = true;
  // A step that comes after the end leaves t outside 0 to T, so `ended` stays true and the level
  // is forced to its final value. A duration of zero or less ends on its first step in the same
  // way.
  if (T > 0 && t >= 0 && t <= T) {
    f.level = int(t * t / (T * T) * 100.0);
    ended = f.mode == 1 ? f.level >= 100 : f.level <= 0;
  }
  if (ended) f.level = f.mode == 1 ? 100 : 0;
  tint_palette(f.source.data(), f.output.data(), f.colour, f.level, f.keep1, f.keep2);
  if (f.area) f.area->set_palette(f.output.data());
  return ended;
}

int palette_fade_level() { return fade().level; }

// ---- the rising text ------------------------------------------------------------------------

credits_scroll_panel::credits_scroll_panel(panel* parent, KVO_Draw_Area* area, int x, int y, int width, int height,
                                           int interval_ms, int step_pixels, ui::Font_Ref font, int char_width,
                                           int line_h, const char* text)
    : interval(interval_ms), step(step_pixels) {
  // A constructor cannot return a failure, so `error` carries it and scr_cred tests it right after
  // the construction.
  if (!setup_one_font(area, parent, x, y, width, height, font, char_width, line_h, nullptr, 0, 0, 0, 0, 0, "")) {
    error = 1;
    return;
  }
  set_alignment(3, 0);
  set_word_wrap(1);
  // Each line of the file is broken at word boundaries to the panel's width; an empty line
  // stays an empty row.
  clear_lines();
  std::string all = text ? text : "";
  size_t at = 0;
  // `at` may equal the size, which gives the empty row after a final line end. "A\nB\n" yields
  // "A", "B" and "", and the last one is deleted below the loop.
  while (!all.empty() && at <= all.size() && line_count < ROW_LIMIT) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    // The file is read in binary mode, so the carriage return of a Windows line end is still there
    // and must go before the test for an empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) append_line("");
    else word_wrap_append(line.c_str(), nullptr, 0);
    if (end == all.size()) break;
    at = end + 1;
  }
  // A text that ends with a line end has no row after it.
  if (!all.empty() && all.back() == '\n' && line_count > 0 && lines.back()->text.empty()) delete_line(line_count - 1);
  set_text_color(0, 0);
}

// The first call just starts the timer. Later calls move the text by one step at most, however
// late they come, so a stall delays the text instead of making it jump. `finished` is set in
// draw() and reported to the parent from here.
int credits_scroll_panel::handle_idle() {
  const uint32_t now = ui::host::now_ms();
  if (step_timer == 0) {
    step_timer = now;
  } else {
    if (now - step_timer < uint32_t(interval)) return 0;
    offset += step;
    set_redraw(1);
    step_timer = now;
  }
  if (finished && parent) parent->action(this, 1, 0, 0);
  return panel::handle_idle();
}

void credits_scroll_panel::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  // The parent repaints the backdrop under the window first; without it the rows of the previous
  // step would stay visible beneath the new ones.
  if (parent) parent->draw_rect(rect);
  begin_draw(0);
  {
    ui::Text_Context dc(render_area, "scr_cred::draw");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(fonts[0]);
      const uint32_t now = ui::host::now_ms();
      for (int i = 0; i < line_count; ++i) {
        ui::Rect r{};
        get_line_rect(dc, i, i, &r, nullptr, false);
        // At offset 0 the first row lies a whole window height below its normal place, just under
        // the lower edge. In a window 310 pixels high, steps of 2 pixels bring it to the top after
        // 155 steps, about 7.3 s at 47 ms each.
        const int top = r.top + height - offset;
        // The test stands before the visibility check, so it still works once the last row has
        // left the window. With no rows at all the loop does not run, and the screen stays until a
        // key or a press.
        if (last_line_seen && now - last_line_time > END_AFTER_LAST_LINE_MS) finished = 1;
        if (top < y || top + line_height > y + height - 1) continue;
        dc.text_out(r.left, top, lines[size_t(i)]->text, text_colour);
        if (i == line_count - 1 && !last_line_seen) {
          last_line_seen = 1;
          last_line_time = now;
        }
      }
    }
  }
  end_draw();
}

// ---- the screen -----------------------------------------------------------------------------

void scr_cred::pace(int processor_speed, int* step_pixels, int* interval_ms) {
  // Each pair gives the same speed, about 42.6 pixels a second (2 in 47 ms, 4 in 94, 6 in 141). A
  // slower processor just gets fewer and larger steps.
  if (processor_speed == -1 || processor_speed >= 310) {
    *step_pixels = 2;
    *interval_ms = 47;
  } else if (processor_speed >= 210) {
    *step_pixels = 4;
    *interval_ms = 94;
  } else {
    *step_pixels = 6;
    *interval_ms = 141;
  }
}

scr_cred::scr_cred() : screen_panel(NAME) {
  VORSK_Game* g = the_vorsk_game();
  // Remembered before anything else, because close() lifts the pause of a single-player game when
  // it was not paused on entry.
  was_paused = g && g->auto_paused_state != 0;
  if (!g || !setup(g->main_render_area(), "xcredits", 50088)) {
    error = 1;
    return;
  }
  set_design_size(800, 600);
  bool found = false;
  const std::string credits_text = read_credits_text(&found);
  font_entry* font = g->get_font(31);
  int step_pixels = 2, interval_ms = 47;
  pace(g->registry ? g->registry->read_int(0, "Processor Speed") : -1, &step_pixels, &interval_ms);
  text = new credits_scroll_panel(this, render_area, scale_x(300), scale_y(131), scale_x(500), scale_y(310),
                                  interval_ms, step_pixels, font ? font->font : nullptr,
                                  font ? font->average_width : 8, font ? font->line_height : 16,
                                  found ? credits_text.c_str() : nullptr);
  if (text->error) {
    delete text;
    text = nullptr;
    error = 1;
    return;
  }
  if (g->stream_manager) music_stream = g->stream_manager->open_stream("stream\\credits.mp3", 1, 0, 0);
}

scr_cred::~scr_cred() { delete text; }

bool scr_cred::uses_fades() const {
  VORSK_Game* g = the_vorsk_game();
  const KVO_Draw_System* d = g ? g->draw_system : nullptr;
  return d && (d->screen_mode == KVO_Draw_System::SCREEN_FULL || d->drawing_mode == KVO_Draw_System::DRAWING_GDI);
}

// Runs the backdrop's cycle: SHOWING, FADING_OUT, SWITCHING, FADING_IN and back, without the two
// fades where uses_fades() is false. It also keeps the music going and closes the screen once the
// text is done.
int scr_cred::handle_idle() {
  VORSK_Game* g = the_vorsk_game();
  if (g && !g->wait_cursor_state) g->set_arrow_cursor();
  const uint32_t now = ui::host::now_ms();
  const bool fades = uses_fades();
  // Paints and presents at once instead of waiting for the next regular paint, so that the picture
  // is on the display before the palette changes again.
  auto repaint = [this, g] {
    set_redraw(1);
    handle_paint();
    if (g && g->draw_system) g->draw_system->present();
  };
  switch (backdrop_state) {
    case SHOWING:
      if (show_timer == 0) {
        show_timer = now;
      } else if (now - show_timer >= SHOW_MS) {
        if (fades) {
          backdrop_state = FADING_OUT;
          // The palette is saved before the first step overwrites it; the fade-in needs it as its
          // source.
          if (render_area) render_area->get_palette(saved_palette.data());
          palette_fade_start(render_area, 1, 0, FADE_SECONDS, nullptr, 255, -1);
        } else {
          backdrop_state = SWITCHING;
        }
      }
      break;
    case FADING_OUT:
      if (palette_fade_step()) {
        backdrop_state = SWITCHING;
        switch_timer = 0;
        repaint();
      }
      break;
    case SWITCHING:
      if (switch_timer == 0) {
        switch_timer = now;
      } else {
        backdrop_frame = (backdrop_frame + 1) % FRAMES;
        // The state must change before the repaint, because draw() fills the screen with black
        // while it is SWITCHING with fades.
        backdrop_state = FADING_IN;
        repaint();
        if (fades) {
          palette_fade_start(render_area, 2, 0, FADE_SECONDS, saved_palette.data(), 255, -1);
        } else {
          backdrop_state = SHOWING;
          show_timer = now;
        }
      }
      break;
    case FADING_IN:
      if (palette_fade_step()) {
        backdrop_state = SHOWING;
        show_timer = now;
      }
      break;
    default:
      break;
  }
  // A stream that has come to its end is played again, so the music repeats. This also starts it
  // the first time, as the constructor just opens it.
  if (g && g->stream_manager && music_stream >= 0 && !g->stream_manager->is_playing(music_stream))
    g->stream_manager->play(music_stream);
  // Returns at once after close(), which has asked for the destruction of this very panel.
  if (close_flag || (text && text->finished)) {
    close();
    return 1;
  }
  return panel::handle_idle();
}

void scr_cred::draw() {
  // Between a fade-out and the next fade-in the screen is black.
  if (backdrop_state == SWITCHING && uses_fades()) {
    redraw_level = 0;
    if (render_area && ui::area_lock(render_area, "scr_cred::draw")) {
      ui::area_fill(render_area, rect, 0);
      ui::area_unlock(render_area);
    }
    return;
  }
  screen_panel::draw();
}

void scr_cred::draw_background(int) {
  KVO_Shape* shape = get_background();
  if (!render_area || !shape) return;
  begin_draw(0);
  if (ui::area_lock(render_area, "scr_cred::draw_background")) {
    ui::shape_draw(render_area, shape, backdrop_frame, x, y);
    ui::area_unlock(render_area);
  }
  end_draw();
}

int scr_cred::key_down_action(int key, intptr_t, int, int, int) {
  if (key != ui::VK_RETURN && key != ui::VK_ESCAPE) return 0;
  close();
  return 1;
}

int scr_cred::handle_mouse_down(int, int, int, int, int) {
  close();
  return 1;
}

// This call comes from inside the text panel's handle_idle(), so it just sets a flag; the screen's
// own idle pass does the closing, which deletes that panel.
intptr_t scr_cred::action(panel* from, int code, intptr_t value1, intptr_t value2) {
  if (from && from == text && code == 1) {
    close_flag = 1;
    return 1;
  }
  return panel_ez::action(from, code, value1, value2);
}

// A key, a press and the idle pass can each get here, and `closed` lets the work be done once. The
// next screen is made current before this one is destroyed.
void scr_cred::close() {
  if (closed) return;
  closed = true;
  VORSK_Game* g = the_vorsk_game();
  if (g && g->stream_manager && music_stream >= 0) g->stream_manager->close_stream(music_stream);
  music_stream = -1;
  if (g && the_panel_system.find_panel("Game Screen")) {
    g->set_wait_cursor();
    if (g->music_player) g->music_player->resume();
    if (g->is_single_player() == 1 && !was_paused) g->set_pause(0, 0);
    the_panel_system.set_current_panel("Blank Screen", 0);
    g->set_game_window_size();
    the_panel_system.set_current_panel("Game Screen", 0);
  } else {
    auto* menu = new VORSK_Screen_Main_Menu();
    if (menu->error) delete menu;
    else the_panel_system.set_current_panel("Main Menu", 0);
  }
  ui::destroy_panel(NAME);
}
