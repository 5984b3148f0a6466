// The resource panel: drawing, polling and help.
#include "screens/tpnl_inv.h"

#include <algorithm>
#include <cstdio>

#include "screens/vorsk_screen_game.h"
#include "ui/render_area.h"
#include "world/kvo_player.h"

using namespace ui;

// Set by the constructor before setup runs, and cleared by the destructor when it still points at
// the dying panel. A panel built before the old one is destroyed therefore keeps its place here.
tpnl_inv* the_resource_panel = nullptr;

namespace {

// The attributes behind the slots: Carbon, Food, Nova, Ore, then the population.
constexpr int SLOT_VALUE[4] = {1, 0, 3, 2};
// The order is fixed by slot_text, which reads the population at index 4 and the housing room at
// index 5.
constexpr int CACHED_ATTRIBUTE[6] = {0, 1, 2, 3, tpnl_inv::POPULATION, tpnl_inv::HOUSING};
// The slot an indicator is drawn at (-1: never). Indicators 2 and 3 mark the slots that show
// their own resources, as 4 and 5 do.
constexpr int INDICATOR_SLOT[tpnl_inv::INDICATORS] = {4, 4, 1, 0, 3, 2, -1};

}  // namespace

// When setup fails, error is 1 and the panel keeps a null player and null shapes.
tpnl_inv::tpnl_inv(KVO_Draw_Area* area, panel* par, int font_number, KVO_Player* p)
    : font(host::get_font(font_number, nullptr, nullptr)) {
  the_resource_panel = this;
  if (!panel::setup(area, par, 0, 0, 0, 0, 0)) {
    error = 1;
    return;
  }
  player = p;
  copy_values();
  set_redraw(1);
  resource_icons = shape_load("resico.shp", 50760);
  warning_icon = shape_load("pocap.shp", 53002);
}

tpnl_inv::~tpnl_inv() {
  if (the_resource_panel == this) the_resource_panel = nullptr;
  shape_free(resource_icons);
  shape_free(warning_icon);
}

// Without a player the old values stay; draw returns before using them in that case.
void tpnl_inv::copy_values() {
  if (!player) return;
  for (size_t i = 0; i < cached.size(); ++i) cached[i] = player->attribute(CACHED_ATTRIBUTE[i]);
}

void tpnl_inv::repaint() { set_redraw(1); }

void tpnl_inv::set_text_colors(Rgb colour, Rgb shadow) {
  text_colour = colour;
  shadow_colour = shadow;
  repaint();
}

void tpnl_inv::set_player(KVO_Player* p) {
  player = p;
  copy_values();
  repaint();
}

// An unchanged flag returns early, so repeated calls cost no repaint. Clearing a flag needs a scan
// of the others to know whether any is left, while setting one settles any_indicator at once.
void tpnl_inv::set_indicator(int index, int on) {
  if (index < 0 || index >= INDICATORS) return;
  const uint8_t flag = on ? 1 : 0;
  if (indicators[size_t(index)] == flag) return;
  indicators[size_t(index)] = flag;
  if (!flag) any_indicator = std::any_of(indicators.begin(), indicators.end(), [](uint8_t f) { return f != 0; });
  else any_indicator = 1;
  repaint();
}

// Widths other than 1024 and 1280 use the first row, and the slot is clamped. Slot 4 ends at 352,
// 394 or 490.
int tpnl_inv::slot_column(int parent_width, int slot) {
  static constexpr int COLUMNS[3][SLOTS] = {{68, 139, 210, 281, 352}, {79, 157, 237, 315, 394}, {99, 198, 297, 394, 490}};
  const int row = parent_width == 1024 ? 1 : parent_width == 1280 ? 2 : 0;
  return COLUMNS[row][std::clamp(slot, 0, SLOTS - 1)];
}

int tpnl_inv::y_offset(int parent_width) { return parent_width == 1280 ? -2 : 0; }

std::string tpnl_inv::slot_text(int slot, const std::array<float, 6>& v, float cap) {
  char text[20];
  if (slot < 4) {
    std::snprintf(text, sizeof text, "%ld", long(v[size_t(SLOT_VALUE[slot])]));
  } else {
    // The housing limit shows when it is below the cap; the sum is truncated once.
    const float room = v[5] + v[4];
    // With a population of 25, room for 10 and a cap of 200 this gives 25/35; with a cap of 30 it
    // gives 25/30.
    std::snprintf(text, sizeof text, "%ld/%d", long(v[4]), int(std::min(cap, room)));
  }
  return text;
}

void tpnl_inv::draw() {
  if (!render_area || !clip_non_empty || !active) {
    redraw_level = 0;
    return;
  }
  // The parent repaints its backdrop first, so the old digits are gone before new ones are drawn
  // over it.
  if (parent) parent->draw_rect(clip_rect);
  if (!player) {
    redraw_level = 0;
    return;
  }
  begin_draw(0);
  const int parent_width = parent ? parent->get_width() : area_width(render_area);
  const int X = x, Y = y + y_offset(parent_width) + 4;
  {
    Text_Context dc(render_area, "tpnl_inv::draw");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(font);
      const float cap = player->attribute(CAP);
      for (int slot : {1, 0, 2, 3, 4}) {
        const std::string text = slot_text(slot, cached, cap);
        const int right = X + slot_column(parent_width, slot);
        const int left = right - dc.width(text);
        dc.text_out(left - 1, Y + 1, text, shadow_colour);
        dc.text_out(left, Y, text, text_colour);
        // Help looks the pointer up in these rectangles, so they follow the last draw. Slot 0 in a
        // 1024 wide parent has its right edge at X + 79 and covers X + 12 to X + 81.
        hit_rects[size_t(slot)] = {right - 67, Y, right + 2, Y + 15};
      }
    }
  }
  if (area_lock(render_area, "tpnl_inv::draw2")) {
    if (any_indicator && blink_phase && warning_icon)
      for (int i = 0; i < INDICATORS; ++i)
        if (indicators[size_t(i)] && INDICATOR_SLOT[i] >= 0)
          shape_draw(render_area, warning_icon, 0, X + slot_column(parent_width, INDICATOR_SLOT[i]) - 61, Y);
    area_unlock(render_area);
  }
  end_draw();
}

// Blinking and polling run on separate clocks. The unsigned differences stay right when the
// millisecond counter wraps.
int tpnl_inv::handle_idle() {
  panel::handle_idle();
  const int mode = game_services::game_mode();
  if (mode < 4 || mode > 7 || !player) return 0;
  const uint32_t now = host::now_ms();
  if (any_indicator && now - blink_time >= 750) {
    blink_phase = !blink_phase;
    blink_time = now;
    repaint();
  }
  if (now - last_poll >= poll_interval) {
    if (game_services::single_player()) {
      const uint32_t average = game_services::average_update_ms();
      // In single player a slow game is polled less often: an average of 90 ms gives 1000, 60
      // gives 750 and 30 gives 500.
      poll_interval = average > 80 ? 1000 : average > 40 ? 750 : 500;
    }
    bool changed = false;
    for (size_t i = 0; i < cached.size(); ++i) changed = changed || cached[i] != player->attribute(CACHED_ATTRIBUTE[i]);
    if (changed) {
      copy_values();
      repaint();
    }
    last_poll = now;
  }
  return 0;
}

// Each output pointer may be null. Over slot 2 the id is 42203, or 43203 with rollover text;
// inside the panel but off the numbers it is 0 and the result is still true.
bool tpnl_inv::get_help_info(int px, int py, int* number1, int* number2, int* flag, int* string_id, char* text,
                             int text_size) {
  if (!is_inside(px, py)) return false;
  const int rollover = game_services::rollover_text_setting();
  if (flag) *flag = rollover;
  int id = 0;
  for (int slot = 0; slot < SLOTS; ++slot) {
    const Rect& r = hit_rects[size_t(slot)];
    if (px >= r.left && px <= r.right && py >= r.top && py <= r.bottom) {
      id = (rollover ? 43201 : 42201) + slot;
      break;
    }
  }
  if (string_id) *string_id = id;
  if (number1) *number1 = id;
  if (number2) *number2 = 0;
  if (text && text_size > 0) text[0] = 0;
  return true;
}
