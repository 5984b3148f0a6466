// Drop-down lists: the closed and open layouts, opening up or down by fit, modality and
// choosing a line.
#include "ui/pnl_drop.h"

#include "ui/panel_system.h"
#include "ui/render_area.h"

using namespace ui;

// Builds a drop-down from four child panels, a text row, an arrow button, a list and a scroll bar,
// and switches it between closed (mode 1) and open (mode 2). set_mode does the switching: it lays
// out the children, resizes the panel, takes or gives back modality and reports code 1 for opened
// or 2 for closed. Clicks and keys from the children arrive in action() and handle_key_down, which
// store the pick in chosen_line, close, and then report code 0. setup must have created all four
// children before a mode change has any visible effect.
pnl_drop::pnl_drop() { kind = PANEL_DROP_DOWN; }

// Modality is given up first, so the panel system doesn't keep a pointer to a dead panel.
pnl_drop::~pnl_drop() {
  if (the_panel_system.get_modal_panel() == this) the_panel_system.set_modal_panel(nullptr);
  delete arrow;
  delete list;
  delete scroll_bar;
  delete text_panel;
}

int pnl_drop::setup(KVO_Draw_Area* area, panel* parent_panel, Font_Ref font, int avg, int lh, int bg_mode,
                    uint8_t bg_colour, int bevel_type, uint8_t bevel_c, int px, int py, int w, int h,
                    int max_len, int chosen, int aw, int ah, int lw, int lht, const char* const* text_lines,
                    int count, int sbw, int thumb) {
  // One pixel stays free between text and arrow: a width of 120 with an arrow of 16 leaves 103 for
  // the text, and 103 + 16 + 1 is 120 again.
  text_width = w - aw - 1;
  closed_height = h;
  text_bevel_colour = bevel_c;
  text_bevel_type = bevel_type;
  arrow_width = aw;
  arrow_height = ah;
  list_width = lw;
  list_height = lht;
  scroll_bar_width = sbw;
  thumb_length = thumb;
  line_height = lh;
  chosen_line = int16_t(chosen);
  if (!panel::setup(area, parent_panel, px, py, w, h, 0)) return 0;
  const char* chosen_text = (chosen >= 0 && chosen < count && text_lines) ? text_lines[chosen] : "";
  text_panel = new pnl_txt;
  // The children start at 0, 0; their real places come from set_mode(1) at the end. If one of
  // these steps fails, the children made so far stay in their members and the destructor deletes
  // them.
  if (!text_panel->setup_one_font(area, this, 0, 0, text_width, closed_height, font, avg, lh, nullptr, bg_mode,
                                  bg_colour, bevel_type, bevel_c, max_len, chosen_text))
    return 0;
  text_panel->set_alignment(0, 1);
  arrow = new pnl_drop_arrow(this);
  if (!arrow->setup(area, this, 0, 0, aw, ah, 6, nullptr, 1, 0)) return 0;
  list = new pnl_lst;
  if (!list->setup_lines_one_font(area, this, 0, 0, lw, lht, font, avg, lh, nullptr, bg_mode, bg_colour,
                                  bevel_type, bevel_c, max_len, text_lines, count))
    return 0;
  list->set_hover_select(1);
  list->set_active(0);
  list->set_current_line(chosen);
  scroll_bar = new pnl_scbr;
  if (!scroll_bar->setup(area, this, 0, 0, sbw, lht, thumb, list, count, 0)) return 0;
  list->set_scroll_bar(scroll_bar, 0);
  scroll_bar->set_active(0);
  set_mode(1);
  return 1;
}

void pnl_drop::layout_text_row(int row_mode) {
  // Locked, the arrow is hidden and the text takes its width and the gap as well.
  if (locked) {
    text_panel->set_positioning(row_mode, 0, 0, 0, 0, text_width + arrow_width + 1, text_width + arrow_width + 1,
                                closed_height, closed_height, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  // The panel at the left edge is placed first and the other is placed against it, so swapping
  // sides also swaps the order.
  if (!arrow_on_left) {
    text_panel->set_positioning(row_mode, 0, 0, 1, 0, text_width, text_width, closed_height, closed_height,
                                nullptr, nullptr, nullptr, nullptr);
    arrow->set_positioning(row_mode, 1, 0, 0, 0, arrow_width, arrow_width, arrow_height, arrow_height,
                           text_panel, nullptr, nullptr, nullptr);
  } else {
    arrow->set_positioning(row_mode, 0, 0, 1, 0, arrow_width, arrow_width, arrow_height, arrow_height, nullptr,
                           nullptr, nullptr, nullptr);
    text_panel->set_positioning(row_mode, 1, 0, 0, 0, text_width, text_width, closed_height, closed_height,
                                arrow, nullptr, nullptr, nullptr);
  }
}

void pnl_drop::set_mode(int new_mode) {
  // While text_panel is null the mode is just recorded. After that, a repeated mode is ignored,
  // which is why callers that want a fresh layout pass through another mode first.
  if (new_mode == mode || !text_panel || !list || !scroll_bar || !arrow) {
    if (!text_panel) mode = new_mode;
    return;
  }
  const int old = mode;
  int Px = 0, Py = 0;
  int A = render_area ? area_height(render_area) : 0;
  if (parent) {
    Px = parent->rect.left;
    Py = parent->rect.top;
  }
  // Mode 0 covers the time of the layout: set_rect re-enters set_mode in modes 1 and 2 alone, so a
  // resize caused from here goes no further than the base class.
  mode = 0;
  if (new_mode == 1) {
    if (old == 2 && parent && parent->parent) {
      const Rect& pr = parent->rect;
      // An open list may have covered pixels outside the parent, which the parent can't repaint,
      // so its own parent is asked.
      if (clip_rect.left < pr.left || clip_rect.top < pr.top || clip_rect.right > pr.right ||
          clip_rect.bottom > pr.bottom)
        parent->parent->set_redraw(2);
    }
    list->set_active(0);
    scroll_bar->set_active(0);
    layout_text_row(7);
    clip_to_parent = 1;
    int ny = y - Py;
    if (opened_upwards) {
      // Opened upwards, y is the top of the list and the text row is at the bottom. With y 100,
      // height 121 and a closed height of 20, the row goes back to 201.
      ny = y + height - closed_height - Py;
      opened_upwards = 0;
    }
    set_fixed_position(x - Px, ny, text_width + arrow_width + 1, closed_height);
    if (parent) parent->set_redraw(1);
    else set_redraw(1);
    set_focused_child(text_panel);
    mode = 1;
    // Coming from mode 0 there was no open list, so no modality is given back and no code 2 is
    // sent.
    if (old == 2) {
      if (!the_panel_system.restore_previous_modal_panel()) the_panel_system.set_modal_panel(nullptr);
      panel::action(this, 2, 0, 0);
      set_z_order(2, 0);
    }
    return;
  }
  if (new_mode != 2) {
    mode = new_mode;
    return;
  }
  const int x0 = x, y0 = y;
  list->set_active(1);
  const int bm = list->bevel_margin, lm = list->line_margin;
  const int count = list->get_line_count();
  // Each line takes its height plus 2, or plus twice the margin and 1. Five lines of 12 without
  // line margin and with a bevel margin of 2 need 5 * 14 + 4 = 74.
  list_height = lm == 0 ? count * (line_height + 2) + 2 * bm : count * (line_height + 2 * lm + 1) + 2 * bm;
  if (max_list_height && list_height > max_list_height) list_height = max_list_height;
  const int pitch = lm == 0 ? line_height + 2 : line_height + 2 * lm + 1;
  list->set_fixed_position(0, 0, list_width, list_height);
  auto show_bar_when_needed = [&] {
    scroll_bar->set_active(list->get_line_count() > list->get_visible_line_count() ? 1 : 0);
  };
  auto layout_down = [&] {
    layout_text_row(7);
    scroll_bar->set_positioning(10, 1, 1, 0, 0, scroll_bar_width, scroll_bar_width, 0, 0, nullptr, text_panel,
                                nullptr, nullptr);
    list->set_positioning(8, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, text_panel, scroll_bar, nullptr);
  };
  // Cuts a height down to whole lines, but never below one. With a pitch of 14 and a bevel margin
  // of 2, 60 holds four lines and stays 60, while 59 holds three and becomes 46.
  auto whole_lines = [&](int h) {
    int visible = pitch > 0 ? (h - 2 * bm) / pitch : 0;
    if (visible < 1) visible = 1;
    return visible * pitch + 2 * bm;
  };
  show_bar_when_needed();
  layout_down();
  // Lifted before the panel grows, so that the list can reach beyond the parent.
  clip_to_parent = 0;
  set_fixed_position(x0 - Px, y0 - Py, list_width, list_height + closed_height + 1);
  const int list_y = list->y;
  // The downward layout above is a trial. D is how far the list runs past the bottom, with 4
  // pixels kept free, and U how far it would run past the top. With area height 480, list_y 421,
  // list height 74 and y0 400, D is 19 and U is -322, so it opens upwards in full height.
  if (list_y + list_height > A - 4) {
    const int D = list_y + list_height - (A - 4);
    const int U = list_height + 4 - y0;
    if (U < D) {
      if (U > 0) {
        list_height = whole_lines(list_height - U);
        list->set_fixed_position(0, 0, list_width, list_height);
        // A shortened list may now need the bar it could do without before, and the list is
        // positioned against the bar, so this comes before the layout.
        if (!scroll_bar->get_active()) show_bar_when_needed();
      }
      layout_text_row(8);
      scroll_bar->set_positioning(9, 1, 1, 0, 0, scroll_bar_width, scroll_bar_width, 0, 0, nullptr, nullptr,
                                  nullptr, text_panel);
      list->set_positioning(7, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, scroll_bar, text_panel);
      const int M = list_height + closed_height + 1;
      // Keeps the text row where it was: with y0 400, closed height 20 and M 95, the top goes to
      // 325 and the bottom edge stays at 420.
      set_fixed_position(x0 - Px, y0 + closed_height - M - Py, list_width, M);
      opened_upwards = 1;
    } else {
      list_height = whole_lines(list_height - D);
      list->set_fixed_position(0, 0, list_width, list_height);
      if (!scroll_bar->get_active()) show_bar_when_needed();
      layout_down();
      set_fixed_position(x0 - Px, y0 - Py, list_width, list_height + closed_height + 1);
    }
  }
  // Set before focus, modality and the report, so whatever they call back into finds the list
  // open.
  mode = 2;
  list->set_selection(1, list->get_selected_line(), 1);
  set_redraw(1);
  set_z_order(1, 0);
  set_focused_child(list);
  the_panel_system.set_modal_panel(this);
  panel::action(this, 1, 0, 0);
}

void pnl_drop::set_rect(int px, int py, int w, int h) {
  panel::set_rect(px, py, w, h);
  if (mode == 1) {
    // The arrow keeps its width, and the text takes up the change.
    text_width = w - arrow_width - 1;
    closed_height = h;
    // Going to 0 changes nothing but the mode. It lets set_mode(1) run again, and without
    // reporting a close, since the old mode is then not 2.
    set_mode(0);
    set_mode(1);
  } else if (mode == 2) {
    list_width = w;
    list_height = h - closed_height - 1;
    // This is a real close and reopen, so codes 2 and 1 are reported.
    set_mode(1);
    set_mode(2);
  }
}

void pnl_drop::show_chosen_text() {
  if (text_panel && list) text_panel->set_text(list->get_line_text(chosen_line));
}

int pnl_drop::handle_mouse_down(int button, int px, int py, int control, int shift) {
  // Only a click on the drop-down (or anywhere while it is open and modal) takes the focus:
  // clicks elsewhere are offered to it too, on their way through its parent's children.
  if (tab_stop && parent && (mode == 2 || is_inside(px, py))) parent->set_focused_child(this);
  // A click outside the list and bar cancels. Browsing may have moved the list's current line, so
  // it is set back to chosen_line. The click is used up here; a click on the arrow would otherwise
  // reach the arrow and open the list again.
  if (mode == 2 && !list->is_inside(px, py) && !scroll_bar->is_inside(px, py)) {
    set_mode(1);
    list->set_current_line(chosen_line);
    show_chosen_text();
    return 1;
  }
  return panel::handle_mouse_down(button, px, py, control, shift);
}

int pnl_drop::handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) {
  if (focus) {
    if ((key == VK_DOWN || key == VK_UP) && mode == 1 && !locked) {
      set_mode(2);
      return 1;
    }
    if (key == VK_ESCAPE && mode == 2) {
      set_mode(1);
      return 1;
    }
  }
  int r = panel::handle_key_down(key, lparam, alt, control, shift);
  // The key has moved the focus away from an open list: the line browsed to is taken as the
  // choice, whereas Escape leaves chosen_line alone.
  if (mode == 2 && !focus) {
    chosen_line = int16_t(list->get_current_line());
    show_chosen_text();
    set_mode(1);
    panel::action(this, 0, 0, 0);
  }
  return r;
}

intptr_t pnl_drop::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // Code 2 is the arrow's press, so the list opens before the button is released. The arrow sends
  // it again when the pointer is dragged back in, which the mode test ignores.
  if (from == arrow && code == 2 && mode == 1 && !locked) {
    set_mode(2);
  } else if (from == list && (code == 3 || (code == 2 && v2 == 1))) {
    chosen_line = int16_t(v1);
    show_chosen_text();
    set_mode(1);
    // Calls the base directly with this as the sender. The close has already sent code 2, so a
    // listener hears of the close first and of the choice second.
    panel::action(this, 0, 0, 0);
  }
  return panel::action(from, code, v1, v2);
}

void pnl_drop::set_tab_neighbours(panel* previous, panel* next) {
  panel::set_tab_neighbours(previous, next);
  // The drop-down itself is the tab stop; its text row is taken out of the order so that Tab
  // doesn't halt twice.
  if (text_panel) {
    text_panel->tab_previous = text_panel->tab_next = nullptr;
    text_panel->tab_stop = 0;
  }
}

void pnl_drop::set_text_color(Rgb c, Rgb s) {
  text_colour = c;
  shadow_colour = s;
  // While locked the colours are just stored, and set_locked(0) applies them.
  if (text_panel && !locked) text_panel->set_text_color(c, s);
}

void pnl_drop::set_text_style(int style) {
  text_style = style;
  if (text_panel && !locked) text_panel->set_text_style(style);
}

void pnl_drop::set_bevel_type(int type) {
  text_bevel_type = type;
  if (text_panel) text_panel->set_bevel_type(type, text_bevel_colour);
  set_redraw(1);
}

void pnl_drop::set_arrow_on_left(int flag) {
  arrow_on_left = flag;
  if (mode == 1) {
    set_mode(0);
    set_mode(1);
  } else if (mode == 2) {
    set_mode(1);
    set_mode(2);
  }
}

// The text panel numbers its bevels differently: 2, 3 and 4 become 5, 6 and 7, 1 stays 1, and the
// rest become 0.
int pnl_drop::text_bevel_style() const {
  return (bevel_style >= 2 && bevel_style <= 4) ? bevel_style + 3 : bevel_style == 1 ? 1 : 0;
}

void pnl_drop::set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6) {
  bevel_colours = {c1, c2, c3, c4, c5, c6};
  // Must be stored before text_bevel_style() is called below, as that reads it.
  bevel_style = (style >= 1 && style <= 4) ? style : 0;
  if (text_panel) text_panel->set_bevel(text_bevel_style(), c1, c2, c3, c4, c5, c6);
  if (list) list->set_bevel(bevel_style, c1, c2, c3, c4, c5, c6);
  if (scroll_bar) scroll_bar->set_bevel_info(bevel_style, c1, c2, c3, c4, c5, c6);
  if (arrow) arrow->set_bevel_info(bevel_style, c1, c2, c3, c4, c5, c6);
}

void pnl_drop::set_control_shape(KVO_Shape* shape, int arrow_frame, int bg, int first, int second, int thumb) {
  // Without a shape the frame is -1, which the button treats as having no picture.
  if (arrow) arrow->set_picture(shape, shape ? arrow_frame : -1, 0, 0, 1, 1);
  if (scroll_bar) scroll_bar->set_shape(shape, bg, first, second, thumb);
}

void pnl_drop::set_locked(int flag) {
  flag = flag ? 1 : 0;
  if (flag == locked || !text_panel) return;
  locked = flag;
  if (locked) {
    arrow->set_active(0);
    text_panel->set_bevel_type(1, bevel_colours[5]);
    text_panel->set_draw_bevel(1);
    text_panel->set_text_color(locked_colour, locked_shadow_colour);
    text_panel->set_text_style(locked_text_style);
  } else {
    // Unlocking rebuilds the look from the stored style and colours, so changes made while locked
    // show now.
    arrow->set_active(1);
    text_panel->set_draw_bevel(text_bevel_style());
    text_panel->set_text_color(text_colour, shadow_colour);
    text_panel->set_text_style(text_style);
  }
  if (mode == 1) layout_text_row(7);
  set_redraw(1);
}

void pnl_drop::set_current_line(int index) {
  chosen_line = int16_t(index);
  if (list) list->set_current_line(index);
  show_chosen_text();
}

void pnl_drop::select_line_by_text(const char* text) {
  if (!list) return;
  list->select_line_by_text(text);
  if (text_panel) text_panel->set_text(list->get_current_text());
}

int pnl_drop::select_by_id(int id) {
  if (!list || list->find_line_by_id(id) < 0) return 0;
  // The qualified name runs pnl_txt's own version, even if pnl_lst overrides it.
  list->pnl_txt::select_line_by_id(id);
  chosen_line = int16_t(list->get_selected_line());
  show_chosen_text();
  return 1;
}

// True tells that the panel has been set up, not that the id was found.
bool pnl_drop::set_selection_by_id(int id) {
  if (!text_panel) return false;
  select_by_id(id);
  return true;
}

void pnl_drop::clear_lines() {
  if (!list) return;
  list->clear_lines();
  chosen_line = 0;
  list->set_current_line(0);
  show_chosen_text();
}

void pnl_drop::draw_parts() {
  if (!render_area || !clip_non_empty || !active || !list) return;
  scroll_bar->set_active(list->get_line_count() > list->get_visible_line_count() ? 1 : 0);
  text_panel->redraw_level = arrow->redraw_level = list->redraw_level = scroll_bar->redraw_level = 1;
  text_panel->draw();
  // draw_alone, because an ordinary draw of the arrow can ask its parent, this drop-down, to paint
  // behind it.
  arrow->draw_alone();
  list->draw();
  scroll_bar->draw_no_background();
}

// Lets one drag go from the arrow into the opened list. The arrow's press is ended first, since
// the arrow captured the mouse, and then a press is started in the list at the same point.
int pnl_drop_arrow::handle_mouse_move(int px, int py, int control, int shift) {
  if (pressed && drop && drop->list) {
    if (drop->list->is_inside(px, py)) {
      handle_mouse_up(1, px, py, control, shift);
      drop->list->handle_mouse_down(1, px, py, control, shift);
      return 1;
    }
    if (drop->scroll_bar && drop->scroll_bar->is_inside(px, py)) {
      handle_mouse_up(1, px, py, control, shift);
      // Over the scroll bar the press goes to the list's last column at the same height: with x 10
      // and width 100, that is 109.
      drop->list->handle_mouse_down(1, drop->list->x + drop->list->width - 1, py, control, shift);
      return 1;
    }
  }
  return panel::handle_mouse_move(px, py, control, shift);
}
