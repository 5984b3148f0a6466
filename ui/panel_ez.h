// The easy panel, base of every screen and dialog: reads a screen information file for its
// backgrounds, palette, cursors, shading, colours and bevels; draws that background; creates
// the standard controls in a design coordinate space scaled to its real size; switches
// palette and cursors on focus; runs help mode and rollover help; opens and closes the
// standard message popups.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/panel.h"

class KVO_Shape;
class KVO_Color_Table;
class KVO_Draw_Area;
class pnl_btn;
class pnl_txt;
class pnl_lst;
class pnl_scbr;
class pnl_scbr_vertical;
class pnl_scbr_slider;
class pnl_edit;
class pnl_drop;
class pnl_pic;
struct screen_info;

// What the easy panel needs of the application beyond the panel host: its palette, the
// game pointer's cursor shapes, and the help dialog. Every hook may be empty.
struct panel_ez_hooks {
  std::function<void*()> application_palette;                    // a platform::Gdi_Palette*
  std::function<bool(const char* name, int id)> load_cursors;     // game cursor shapes
  std::function<void(int help_mode)> help_cursor;                 // 1 help cursor, 0 arrow
  std::function<void(panel* owner, const char* text, int page, int x, int y)> popup_help;
};
panel_ez_hooks& ez_hooks();

class panel_ez : public panel {
 public:
  static constexpr int MAX_ROLLOVERS = 70;

  explicit panel_ez(const char* name);
  ~panel_ez() override;

  // --- overrides of the panel ---
  void begin_draw(int fill) override;
  void draw() override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int handle_mouse_move(int x, int y, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_focus(int flag) override;

  // --- the easy panel's own operations ---
  virtual int get_design_height() { return design_height; }
  virtual int get_design_width() { return design_width; }
  virtual void draw_background(int shaded);
  virtual void set_design_size(int width, int height);

  using panel::setup;
  int setup(KVO_Draw_Area* render_area, panel* parent, const char* info_name, int info_id, int full_area,
            int x, int y, int width, int height);

  int set_background(const char* name, int id);
  int set_background2(const char* name, int id);
  int set_control_shape(const char* name, int id);
  int set_palette(const char* name, int id);
  void set_shade_level(int level);
  void set_bevel_look(int flag) { bevel_look = flag; }
  void set_own_bevel(int flag) { own_bevel = flag; }
  void set_bevel_colors(const uint8_t c[6]);
  void set_text_colors(ui::Rgb colour, ui::Rgb shadow);
  void set_text_style(int style) { text_style = style; }
  KVO_Shape* get_background() const { return background; }
  void* get_palette() const { return palette; }
  void get_text_colors(ui::Rgb* colour, ui::Rgb* shadow) const;
  int get_text_style() const { return text_style; }
  const char* get_popup_info_name() const { return popup_info_name.c_str(); }
  int get_popup_info_id() const { return popup_info_id; }
  KVO_Shape* get_control_shape() const { return control_shape; }
  const uint8_t* get_bevel_colors() const { return bevel_colours.data(); }
  void setup_shadow_area(int force);
  void apply_text_colors(pnl_txt* text);
  void enter_help_mode();
  void leave_help_mode();
  void popup_help(const char* text, int page, int x, int y);

  void clear_rollovers() { rollover_count = 0; current_rollover = nullptr; }
  void set_rollover_text_panel(pnl_txt* t) { rollover_text = t; }
  void set_rollover_keep_visible(int flag) { rollover_keep_visible = flag; }
  void add_rollover(panel* p, int help_string_id, int sound);
  int get_rollover_count() const { return rollover_count; }
  void position_scaled(panel* p, int x, int y, int width, int height);
  // Design coordinates to this panel's pixels (truncating, as every create operation does).
  int scale_x(int v) const;
  int scale_y(int v) const;

  // --- create operations: rectangles in design coordinates; 1, or 0 with the error flag ---
  int create_button(panel* parent, pnl_btn** out, const char* text, const char* text2, int x, int y, int w,
                    int h, int font, int sound, int value);
  int create_button_by_id(panel* parent, pnl_btn** out, int text_id, int text2_id, int x, int y, int w, int h,
                          int font, int sound, int value);
  int create_check_box(panel* parent, pnl_btn** out, int x, int y, int w, int h, int sound, int value);
  int create_radio_button(panel* parent, pnl_btn** out, int x, int y, int w, int h, int sound, int value);
  int create_text(panel* parent, pnl_txt** out, const char* text, int x, int y, int w, int h, const int fonts[4],
                  int centre_h, int centre_v, int word_wrap, int help_object, int help_page);
  int create_text_by_id(panel* parent, pnl_txt** out, int text_id, int x, int y, int w, int h, const int fonts[4],
                        int centre_h, int centre_v, int word_wrap, int help_object, int help_page);
  int create_label(panel* parent, pnl_txt** out, const char* text, int x, int y, int w, int h, int font,
                   int centre_h, int centre_v, int word_wrap);
  int create_label_by_id(panel* parent, pnl_txt** out, int text_id, int x, int y, int w, int h, int font,
                         int centre_h, int centre_v, int word_wrap);
  int create_label_lines(panel* parent, pnl_txt** out, const char* const* lines, int count, int x, int y, int w,
                         int h, int font, int centre_h, int centre_v);
  int create_edit(panel* parent, pnl_edit** out, const char* text, int max_length, int input_kind, int x, int y,
                  int w, int h, int font, int ime_enabled, int ime_open, int keep_ime_open);
  int create_drop_down(panel* parent, pnl_drop** out, int x, int y, int w, int h, int list_height, int font);
  int create_list(panel* parent, pnl_lst** out, int x, int y, int w, int h, int font);
  int create_scroll_bar(panel* parent, pnl_scbr** out, pnl_txt* list, int x, int y, int width, int h,
                        int range);
  int attach_scroll_bar(panel* parent, pnl_scbr** out, pnl_txt* list, int width);
  int create_vertical_scroll_bar(panel* parent, pnl_scbr_vertical** out, int x, int y, int width, int h,
                                 int range, int line_step, int page_step);
  int create_slider(panel* parent, pnl_scbr_slider** out, int x, int y, int w, int h, int range, int line_step,
                    int page_step);
  int create_picture(panel* parent, pnl_pic** out, const char* name, int id, int x, int y, int w, int h,
                     int first_frame, int last_frame, int interval, int flag1, int flag2);

  // --- message popups (closed again by action) ---
  int popup_ok_dialog(const char* text, const char* name, int width, int height, int centred);
  int popup_ok_dialog_by_id(int string_id, const char* name, int width, int height, int centred);
  int popup_yes_no_dialog(const char* text, const char* name, int width, int height);
  int popup_yes_no_dialog_by_id(int string_id, const char* name, int width, int height);
  int popup_yes_no_dialog2(const char* text, int ignored, const char* name, int width, int height);
  int popup_yes_no_cancel_dialog(const char* text, const char* name, int width, int height);
  int popup_yes_no_cancel_dialog_by_id(int string_id, const char* name, int width, int height);

  // Applies a parsed screen information record (setup's step 8).
  void apply_screen_info(const screen_info& info);

  // --- fields ---
  int32_t design_width = 640, design_height = 480;
  std::string info_name;
  int32_t info_id = -1;
  KVO_Shape* background = nullptr;
  KVO_Shape* background2 = nullptr;
  void* palette = nullptr;   // a reference in the panel system's palette cache
  std::string cursor_name;
  int32_t cursor_id = -1;
  int32_t placement = 0;
  int32_t bevel_look = 0;
  int32_t own_bevel = 0;
  std::array<uint8_t, 6> bevel_colours{};
  ui::Rgb text_colour = ui::make_rgb(255, 255, 255), text_shadow_colour = 0;
  ui::Rgb highlight_colour = ui::make_rgb(255, 255, 0), highlight_shadow_colour = 0;
  ui::Rgb selected_colour = ui::make_rgb(255, 255, 255), selected_shadow_colour = 0;
  ui::Rgb text_panel_colour = ui::make_rgb(255, 255, 255), text_panel_shadow_colour = 0;
  int32_t text_style = 2;
  std::string popup_info_name;
  int32_t popup_info_id = -1;
  int32_t popup_colours = 1;   // message dialogs take this panel's text colours
  KVO_Shape* control_shape = nullptr;
  KVO_Color_Table* shade_table = nullptr;
  int32_t shade_level = 0;
  uint8_t fill_colour = 0, fill_colour2 = 0;
  uint8_t help_mode = 0;
  KVO_Draw_Area* shadow_area = nullptr;
  int32_t saved_game_cursor = 0;
  int32_t rollover_keep_visible = 0;
  pnl_txt* rollover_text = nullptr;
  int32_t rollover_count = 0;
  std::array<panel*, MAX_ROLLOVERS> rollover_panels{};
  std::array<int32_t, MAX_ROLLOVERS> rollover_string_ids{};
  std::array<int32_t, MAX_ROLLOVERS> rollover_sounds{};
  panel* current_rollover = nullptr;

 protected:
  void release_resources();
  bool create_failed();   // sets the error flag; always false
  void button_look(pnl_btn* b);
  int create_two_state_button(panel* parent, pnl_btn** out, int x, int y, int w, int h, int sound, int value,
                              int frame_off, int frame_on);
};

namespace ui {

// Screens and dialogs are destroyed by name from inside their own notification chains (a
// dialog's button reports to the dialog, which reports to its owner, which destroys the
// dialog). While a message is being dispatched, destroy_panel takes the panel out of the
// panel system at once (its name is free again) and hides it, and deletes it when the
// outermost dispatch ends; outside a dispatch it deletes at once. Returns 1 when a panel
// of that name existed.
int destroy_panel(const char* name);

// A screen or dialog built by its constructor, which registers it by name: null (the panel
// deleted again) when its set-up failed, so a caller falls back as it would without it.
template <class Panel, class... Args>
Panel* build_panel(Args&&... args) {
  auto* p = new Panel(static_cast<Args&&>(args)...);
  if (!p->error) return p;
  delete p;
  return nullptr;
}

// Marks a dispatch: message handling, idle and paint of the current panel run inside one.
class Dispatch_Guard {
 public:
  Dispatch_Guard();
  ~Dispatch_Guard();
  Dispatch_Guard(const Dispatch_Guard&) = delete;
  Dispatch_Guard& operator=(const Dispatch_Guard&) = delete;
};

// Deletes every panel whose deletion is waiting (tests and shut-down).
void flush_deferred_destroys();

}  // namespace ui
