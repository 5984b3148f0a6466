// The drop-down list: a text panel, an arrow button and, when open, a list with a scroll
// bar below or above the text; modal while open.
#pragma once

#include <array>

#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"

// Holds the state of a drop-down list and passes most line calls straight to its `list` panel. The
// four child panels are plain pointers that start null, so the inline forwarders test `list` first
// and answer with a fixed value when there is none. The fixed value differs by method: 0 for
// counts, ids and edits, -1 for the selected line and the line help, and a null pointer for the
// text. Setters without a list do nothing and store nothing for later.
class pnl_drop;

class pnl_drop_arrow : public pnl_btn {
 public:
  // The owner is kept as a plain pointer and the arrow declares no destructor that would delete
  // it, so the drop-down must outlive its arrow.
  explicit pnl_drop_arrow(pnl_drop* owner) : drop(owner) {}
  int handle_mouse_move(int x, int y, int control, int shift) override;
  pnl_drop* drop;
};

class pnl_drop : public panel {
 public:
  pnl_drop();
  ~pnl_drop() override;

  using panel::setup;
  // A new `setup` in this class would hide the ones of `panel`; the using declaration above keeps
  // them callable.
  int setup(KVO_Draw_Area* area, panel* parent, ui::Font_Ref font, int average_width, int line_height,
            int background_mode, uint8_t background_colour, int bevel_type, uint8_t bevel_colour, int x,
            int y, int width, int height, int max_line_length, int chosen, int arrow_width, int arrow_height,
            int list_width, int list_height, const char* const* lines, int count, int scroll_bar_width,
            int thumb_length);

  void set_rect(int x, int y, int width, int height) override;
  int handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_tab_neighbours(panel* previous, panel* next) override;

  void set_mode(int mode);
  int get_mode() const { return mode; }
  void set_text_color(ui::Rgb colour, ui::Rgb shadow);
  void set_text_style(int style);
  void set_bevel_type(int type);
  void set_arrow_on_left(int flag);
  void set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6);
  void set_control_shape(KVO_Shape* shape, int arrow_frame, int background_frame, int first_arrow_frame,
                         int second_arrow_frame, int thumb_frame);
  void set_locked(int flag);
  // Only stores the limit: there is no range check, and an open list is neither resized nor
  // redrawn by this call.
  void set_max_list_height(int h) { max_list_height = h; }
  // While the list is open, the help of the line under the pointer shows in `panel`.
  void set_rollover_text_panel(pnl_txt* panel) {
    if (list) list->set_description_panel(panel);
  }
  // The help id is stored as the line's data inside the list, so it is lost if there is no list
  // yet. Call it after the list exists.
  void set_line_help(int line, int help_id) {
    if (list) list->set_line_data(line, help_id);
  }
  int get_line_help(int line) const { return list ? list->get_line_data(line) : -1; }

  int get_line_count() const { return list ? list->get_line_count() : 0; }
  // Without a list this gives 0, while get_selected_line gives -1. A caller that must tell "no
  // list" from a real 0 has to test `list`.
  int get_current_line() const { return list ? list->get_current_line() : 0; }
  const char* get_current_text() { return list ? list->get_current_text() : nullptr; }
  int get_selected_line() const { return list ? list->get_selected_line() : -1; }
  int get_line_id(int i) const { return list ? list->get_line_id(i) : 0; }
  int get_current_line_id() const { return list ? list->get_current_line_id() : 0; }
  int find_line_by_id(int id) const { return list ? list->find_line_by_id(id) : 0; }
  int find_line_by_text(const char* t) const { return list ? list->find_line_by_text(t) : 0; }
  int append_line(const char* t, int id) { return list ? list->append_line(t, id) : 0; }
  int append_line_by_id(int sid, int id) { return list ? list->append_line_by_id(sid, id) : 0; }
  int insert_line(int i, const char* t, int id) { return list ? list->insert_line_at(i, t, id) : 0; }
  int insert_line_by_id(int i, int sid, int id) { return list ? list->insert_line_by_id(i, sid, id) : 0; }
  int delete_line(int i) { return list ? list->delete_line(i) : 0; }
  void set_sorted(int flag) {
    if (list) list->set_sorted(flag);
  }
  void set_current_line(int index);
  void select_line_by_text(const char* text);
  int select_by_id(int id);
  bool set_selection_by_id(int id);
  void clear_lines();
  void draw_parts();

  pnl_txt* text_panel = nullptr;
  pnl_drop_arrow* arrow = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  int32_t mode = 0;
  // Separate from the list's own current line: get_current_line asks the list and does not read
  // this field.
  int16_t chosen_line = 0;
  int32_t text_width = 0;
  int32_t closed_height = 0;
  int32_t arrow_width = 0, arrow_height = 0;
  int32_t list_width = 0;
  int32_t list_height = 0;
  int32_t max_list_height = 0;
  int32_t scroll_bar_width = 0;
  int32_t thumb_length = 0;
  uint8_t opened_upwards = 0;
  int32_t line_height = 0;
  uint8_t text_bevel_colour = 0;
  int32_t arrow_on_left = 0;
  int32_t text_bevel_type = 1;
  int32_t locked = 0;
  int32_t bevel_style = 0;
  std::array<uint8_t, 6> bevel_colours{};
  ui::Rgb text_colour = ui::make_rgb(255, 255, 255), shadow_colour = 0;
  // The locked colours start equal to the normal ones, as do the two text styles, so these fields
  // give a locked box no different look until one pair is changed.
  ui::Rgb locked_colour = ui::make_rgb(255, 255, 255), locked_shadow_colour = 0;
  int32_t text_style = 2;
  int32_t locked_text_style = 2;

 private:
  void show_chosen_text();
  void layout_text_row(int row_mode);
  int text_bevel_style() const;
};
