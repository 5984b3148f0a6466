// The game layer's button: face, inset picture, count, and the pointer's face frames.
#include "screens/tpnl_btn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "app/vorsk_game.h"
#include "media/span_renderer.h"
#include "ui/render_area.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/mix_table_file.h"
#include "world/kvo_player.h"

using namespace ui;

// Shared by all buttons; while it is null, yields_to_mini_map has no effect.
tpnl_btn::Mini_Map_Finder tpnl_btn::mini_map_finder = nullptr;

tpnl_btn::tpnl_btn(KVO_Draw_Area* area, panel* par, int sound, int font_number, int font_w, int font_h,
                   KVO_Shape* face)
    : face_shape(face) {
  // After a failed setup the sound index and font stay unset, so callers must look at error before
  // using the button.
  if (!pnl_btn::setup(area, par, 0, 0, 0, 0, 1, host::get_sound(sound), 1, -1)) {
    error = 1;
    return;
  }
  sound_index = sound;
  set_font(host::get_font(font_number, nullptr, nullptr), font_w, font_h);
}

tpnl_btn::~tpnl_btn() = default;

// Exactly the button alone, also when a full redraw was pending.
void tpnl_btn::redraw() {
  redraw_level = 0;
  panel::set_redraw(1);
}

// While the parent is drawing its children this does nothing, as it would start the parent's
// drawing again from inside it.
void tpnl_btn::draw_behind() {
  if (parent && !parent->drawing_children) parent->draw_rect(clip_rect);
}

// Changes both the resting face and the one shown, whereas show_frame leaves normal_frame alone as
// the face to return to.
void tpnl_btn::set_frame(int frame) {
  if (normal_frame == frame && face_frame == frame) return;
  normal_frame = face_frame = frame;
  redraw();
}

void tpnl_btn::show_frame(int frame) {
  if (face_frame == frame) return;
  face_frame = frame;
  redraw();
}

// A negative frame takes the normal frame as it is now; a later set_frame does not carry over.
void tpnl_btn::set_pressed_frame(int frame) { pressed_frame = frame < 0 ? normal_frame : frame; }

// Also fixes which face is_inside returns to when the pointer leaves. It asks for no redraw
// itself.
void tpnl_btn::set_down(int on) {
  rest_down = on;
  face_frame = on ? pressed_frame : normal_frame;
}

void tpnl_btn::set_style(int s) {
  if (style == s) return;
  style = s;
  redraw();
}

// The new values are stored in any case, but a redraw is asked for only when the style is
// affected: a count matters to each style but 0, a trend to style 3 alone.
void tpnl_btn::set_count(int c, int t) {
  bool again = false;
  if (count != c) {
    count = c;
    again = style != 0;
  }
  if (trend != t) {
    trend = t;
    again = again || style == 3;
  }
  if (again) redraw();
}

void tpnl_btn::set_rollover_text_by_id(int id) {
  rollover_text.clear();
  // Both 0 and -1 mean no text, and the old one is already cleared by then.
  if (id == 0 || id == -1) return;
  char buffer[256] = {};
  host::copy_string(id, buffer, sizeof buffer);
  buffer[255] = 0;
  rollover_text = buffer;
}

void tpnl_btn::set_rollover_text(const char* text) { rollover_text = text ? std::string(text).substr(0, 255) : ""; }

void tpnl_btn::set_second_text(const char* text) { second_text = text ? std::string(text).substr(0, 511) : ""; }

const KVO_Color_Table* player_colour_table(const KVO_Player* player) {
  if (!player) return nullptr;
  return player->display_color ? player->display_color : player->own_color;
}

// With a null table the scope stays inactive: it changes nothing and its destructor restores
// nothing.
Player_Colour_Scope::Player_Colour_Scope(const KVO_Color_Table* colours) {
  if (!colours) return;
  set = true;
  before = span_get_player_color1();
  span_set_player_color(colours->colors[0]);
}

// The old colour is read in the initialiser list, before the body overwrites it.
Player_Colour_Scope::Player_Colour_Scope(int base) : set(true), before(span_get_player_color1()) {
  span_set_player_color(base);
}

Player_Colour_Scope::~Player_Colour_Scope() {
  if (set) span_set_player_color(before);
}

namespace {

// Each palette entry's nearest grey of the same brightness.
std::array<uint8_t, 256> grey_translation(const KVO_Draw_Area* area) {
  platform::Palette_Entries palette{};
  for (int i = 0; i < 256; ++i) {
    const Rgb c = area_palette_colour(area, uint8_t(i));
    palette[size_t(i)] = {uint8_t(rgb_red(c)), uint8_t(rgb_green(c)), uint8_t(rgb_blue(c)), 0};
  }
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const auto& e = palette[size_t(i)];
    // The weights add up to 100, so the result stays within 0 to 255: pure red (255, 0, 0) gives
    // 76.
    const int grey = (30 * e.red + 59 * e.green + 11 * e.blue) / 100;
    table[size_t(i)] = nearest_palette_entry(palette, grey, grey, grey);
  }
  return table;
}

// The pixels of a rectangle (inclusive, clipped to the area) turned to their greys: a face
// picture drawn over shows its button out of use. The area is locked.
void grey_rect(KVO_Draw_Area* area, const Rect& r) {
  if (!area || !area->rows) return;
  // The table is built anew on each call from the area's palette, so it follows palette changes at
  // the cost of 256 nearest-colour searches.
  const std::array<uint8_t, 256> grey = grey_translation(area);
  const int x0 = std::max(0, r.left), x1 = std::min(area->width - 1, r.right);
  for (int y = std::max(0, r.top); y <= std::min(area->height - 1, r.bottom); ++y)
    for (int x = x0; x <= x1; ++x) area->rows[y][x] = grey[area->rows[y][x]];
}

}  // namespace

// Paints from back to front: background, face, then either the picture or the text, and the count
// on top. The early returns come before begin_draw, so end_draw is reached whenever drawing has
// begun.
void tpnl_btn::draw() {
  if (look == STANDARD_LOOK) {
    pnl_btn::draw();
    return;
  }
  if (!render_area || !clip_non_empty || !active) {
    redraw_level = 0;
    return;
  }
  // A pressed button uses the next face frame and moves its picture, text and count by one pixel
  // right and down.
  const int p = shows_pressed() ? 1 : 0;
  if (draw_type != 7) draw_behind();
  begin_draw(0);
  if (face_shape && face_frame != -1 && area_lock(render_area, "tpnl_btn::draw")) {
    shape_draw(render_area, face_shape, face_frame + p, x, y);
    // Must come before the picture is drawn, since it greys what is already in the rectangle; the
    // picture gets its own grey flag in shape_draw.
    if (disabled || greyed) grey_rect(render_area, clip_rect);
    area_unlock(render_area);
  } else {
    draw_behind();
  }
  int state = current_state;
  // A state without a frame of its own falls back to state 0. The shape is that of state 0 either
  // way; only the frame number varies.
  if (state < 1 || state_frames[size_t(state)] < 0) state = 0;
  KVO_Shape* picture = state_pictures[0];
  const int frame = state_frames[size_t(state)];
  if (picture && frame >= 0) {
    if (area_lock(render_area, "tpnl_btn::draw3")) {
      const Rect inset = p ? Rect{rect.left + 3, rect.top + 3, rect.right - 2, rect.bottom - 3}
                           : Rect{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
      // Keeps the picture off the button's border. The clip is set back to clip_rect afterwards,
      // or later drawing in this area would be cut to the inset.
      area_set_clip(render_area, inset);
      // The local player's pictures show in his colour, through the button's table.
      VORSK_Game* g = the_vorsk_game();
      // Must live until shape_draw has run, as its end puts the former colour back. Without a
      // player or a colour table it is inactive and the picture is drawn untranslated.
      const Player_Colour_Scope colours(player_colour_table(g ? g->get_player() : nullptr));
      shape_draw(render_area, picture, frame, x + 2 + p, y + 2 + p, false, disabled || greyed,
                 colours.active() ? translation_table : nullptr);
      area_set_clip(render_area, clip_rect);
      area_unlock(render_area);
    }
  } else if (!text1[0].empty()) {
    Text_Context dc(render_area, "tpnl_btn::draw");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(font);
      if (!text2[0].empty()) {
        dc.text_out(x + 4 + p, y + 3 + p, text1[0], text_colours[0]);
        dc.text_out(x + 4 + p, y + 19 + p, text2[0], text_colours[0]);
      } else {
        dc.text_out(x + 4 + p, y + 12 + p, text1[0], text_colours[0]);
      }
    }
  }
  // Style 2 hides a count of zero or less; the other non-zero styles show it too.
  if (style != 0 && (count > 0 || style != 2)) {
    Text_Context dc(render_area, "tpnl_btn::draw2");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(font);
      char text[16];
      std::snprintf(text, sizeof text, "%d", count);
      // A black ring around a white number keeps it readable on any face.
      for (auto [dx, dy] : {std::pair{2, 1}, std::pair{2, 3}, std::pair{4, 1}, std::pair{4, 3}})
        dc.text_out(x + dx + p, y + dy + p, text, 0);
      dc.text_out(x + 3 + p, y + 2 + p, text, 0xffffff);
    }
  }
  end_draw();
}

// More than a hit test: with pressed_frame_on it also switches the face as the pointer comes and
// goes. A point over the mini map is refused first and leaves the face as it was.
bool tpnl_btn::is_inside(int px, int py) {
  const bool inside = panel::is_inside(px, py);
  if (inside && yields_to_mini_map && mini_map_finder) {
    if (panel* map = mini_map_finder(parent); map && map->is_inside(px, py)) return false;
  }
  if (!pressed_frame_on) return inside;
  // With normal frame 2 and pressed frame 6, a point inside shows 7; outside it is 6 if the button
  // rests down, else 2.
  const int wanted = inside ? pressed_frame + 1 : rest_down ? pressed_frame : normal_frame;
  if (wanted != face_frame) {
    face_frame = wanted;
    redraw();
  }
  return inside;
}

// Outside the standard look the whole button counts as picture, and the call can change the face
// just as is_inside does.
bool tpnl_btn::is_inside_picture(int px, int py) {
  return look == STANDARD_LOOK ? pnl_btn::is_inside_picture(px, py) : is_inside(px, py);
}

void tpnl_btn::set_focus(int flag) {
  panel::set_focus(flag);
  // Reads focus as the base class left it rather than the flag passed in. This overwrites what
  // set_down stored, so the last of the two calls decides the resting face.
  rest_down = focus;
  face_frame = focus ? pressed_frame : normal_frame;
}
