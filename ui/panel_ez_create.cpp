// The easy panel's create operations (controls placed in design coordinates and given this
// panel's look) and the standard message popups.
#include <cstring>
#include <string>

#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_pic.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

// Builds the standard controls for an easy panel and opens its message popups. A create operation
// clears the caller's pointer, makes the control, sets it up at a rectangle scaled from design
// coordinates, gives it the panel's colours and bevels, and hands it out only once all that has
// succeeded. A control that fails its set-up is deleted, and the panel's error flag is raised
// through create_failed. Variants taking a string id load the text into a local buffer and pass it
// to the variant taking text. The popups share one helper that builds a MessageDialog by name and
// differ in type, standard name and centring.
struct Font_Info {
  ui::Font_Ref font = nullptr;
  int average = 0;
  int line_height = 0;
};

// A negative index selects the fallback, so a control created with font -1 gets font 10. The
// average width and line height are filled in by the same host call, which keeps them matched to
// the font.
Font_Info font_of(int index, int fallback = 10) {
  Font_Info f;
  f.font = ui::host::get_font(index < 0 ? fallback : index, &f.average, &f.line_height);
  return f;
}

// A negative index means a silent control: the host is not asked and the sound is null.
ui::Sound_Ref sound_of(int index) { return index < 0 ? nullptr : ui::host::get_sound(index); }

}  // namespace

// The flag stays set on the panel, so one failed control is enough for ui::build_panel to delete a
// screen that creates its controls in its constructor. The false result becomes the 0 that the
// create operations return.
bool panel_ez::create_failed() {
  error = 1;
  return false;
}

// Bevel colours are passed on only when bevel_look is set; otherwise the button keeps the bevel it
// had after set-up. The text colours go to all nine states, 0 to 8, so a colour meant for one
// state must be set after this call.
void panel_ez::button_look(pnl_btn* b) {
  if (bevel_look) {
    const auto& c = bevel_colours;
    b->set_bevel_info(4, c[0], c[1], c[2], c[3], c[4], c[5]);
  }
  for (int s = 0; s < 9; ++s) {
    b->set_text_color(s, text_colour, text_shadow_colour);
    b->set_text_color2(s, highlight_colour, highlight_shadow_colour);
  }
}

int panel_ez::create_button(panel* par, pnl_btn** out, const char* text, const char* text2, int px, int py,
                            int w, int h, int font, int sound, int value) {
  // Cleared before anything can fail, so the caller holds null rather than a stale pointer when 0
  // comes back.
  if (out) *out = nullptr;
  auto* b = new pnl_btn();
  // The constructor's error is tested first, so setup never runs on a half-built button. Scaling
  // truncates: with the default design width of 640 in a panel 800 pixels wide, a design x of 18
  // gives 22, not 22.5.
  if (b->error || !b->setup(render_area, par, scale_x(px), scale_y(py), scale_x(w), scale_y(h), 3,
                            sound_of(sound), 1, value)) {
    delete b;
    return create_failed();
  }
  Font_Info f = font_of(font);
  b->set_text_info(text ? text : "", f.font, f.average, f.line_height, -1, -1);
  // State 1 gets its own text only when there is one; a null or empty text2 leaves that state's
  // text untouched here.
  if (text2 && *text2) b->set_text(1, text2);
  button_look(b);
  // Must follow button_look, which has just written the ordinary text colour into state 1 as well.
  b->set_text_color(1, selected_colour, selected_shadow_colour);
  if (out) *out = b;
  return 1;
}

int panel_ez::create_button_by_id(panel* par, pnl_btn** out, int id, int id2, int px, int py, int w, int h,
                                  int font, int sound, int value) {
  // The zeroed buffers make a negative id an empty string. For the second text, create_button then
  // treats it as absent.
  char t1[121] = {}, t2[121] = {};
  if (id >= 0) copy_string(id, t1, sizeof t1);
  if (id2 >= 0) copy_string(id2, t2, sizeof t2);
  return create_button(par, out, t1, t2, px, py, w, h, font, sound, value);
}

namespace {

// With a control shape the two states show its frames; without one they fall back to text, a blank
// for off and an X for on, so the control still works before any shape is loaded. The font is set
// in both cases.
void two_state(pnl_btn* b, KVO_Shape* shape, int frame_off, int frame_on, int value) {
  Font_Info f = font_of(0);
  b->set_font(f.font, f.average, f.line_height);
  if (shape) {
    b->set_draw_type(6);
    b->set_state_picture(0, shape, frame_off);
    b->set_state_picture(1, shape, frame_on);
  } else {
    b->set_text(0, " ");
    b->set_text(1, "X");
  }
  // Both states carry the same value, so that value identifies the control and does not tell on
  // from off.
  b->set_state_value(0, value, 0);
  b->set_state_value(1, value, 0);
}

}  // namespace

// Check boxes and radio buttons differ only in the frames of the control shape they show.
int panel_ez::create_two_state_button(panel* par, pnl_btn** out, int px, int py, int w, int h, int sound,
                                      int value, int frame_off, int frame_on) {
  // Unlike create_button, no selected colour is applied afterwards, so the on state keeps the
  // ordinary text colour from button_look.
  if (out) *out = nullptr;
  auto* b = new pnl_btn();
  if (b->error || !b->setup(render_area, par, scale_x(px), scale_y(py), scale_x(w), scale_y(h), 3,
                            sound_of(sound), 1, value)) {
    delete b;
    return create_failed();
  }
  b->set_state_count(2);
  two_state(b, control_shape, frame_off, frame_on, value);
  button_look(b);
  if (out) *out = b;
  return 1;
}

int panel_ez::create_check_box(panel* par, pnl_btn** out, int px, int py, int w, int h, int sound, int value) {
  // Frame 0 of the control shape is the box switched off and frame 2 the box switched on; radio
  // buttons use frames 4 and 6 of the same shape.
  return create_two_state_button(par, out, px, py, w, h, sound, value, 0, 2);
}

int panel_ez::create_radio_button(panel* par, pnl_btn** out, int px, int py, int w, int h, int sound,
                                  int value) {
  return create_two_state_button(par, out, px, py, w, h, sound, value, 4, 6);
}

int panel_ez::create_text(panel* par, pnl_txt** out, const char* text, int px, int py, int w, int h,
                          const int fonts_in[4], int centre_h, int centre_v, int wrap, int help_object,
                          int help_page) {
  (void)help_page;
  if (out) *out = nullptr;
  ui::Font_Ref fonts[4];
  // The panel takes one set of metrics for its four fonts, those of the first. A null font array
  // gives the fallback font in all four places.
  Font_Info first = font_of(fonts_in ? fonts_in[0] : -1);
  for (int i = 0; i < 4; ++i) fonts[i] = font_of(fonts_in ? fonts_in[i] : -1).font;
  auto* t = new pnl_txt();
  if (t->error || !t->setup(render_area, par, scale_x(px), scale_y(py), scale_x(w), scale_y(h), fonts,
                            first.average, first.line_height, nullptr, 0, 0, 0, 0, 0, "")) {
    delete t;
    return create_failed();
  }
  t->set_alignment(centre_v ? 0 : 3, centre_h ? 0 : 1);
  t->set_word_wrap(wrap);
  // A help object of 0 or more sends the text through the tagged path together with that object; a
  // negative one, as labels pass, shows it as plain text.
  if (help_object >= 0) t->set_tagged_text(text ? text : "", help_object, 0);
  else t->set_text(text ? text : "");
  t->set_text_color(text_panel_colour, text_panel_shadow_colour);
  t->set_text_style(text_style);
  t->set_highlight_text_color(highlight_colour, highlight_shadow_colour);
  if (out) *out = t;
  return 1;
}

int panel_ez::create_text_by_id(panel* par, pnl_txt** out, int id, int px, int py, int w, int h,
                                const int fonts[4], int centre_h, int centre_v, int wrap, int help_object,
                                int help_page) {
  char text[512] = {};
  copy_string(id, text, sizeof text);
  return create_text(par, out, text, px, py, w, h, fonts, centre_h, centre_v, wrap, help_object, help_page);
}

int panel_ez::create_label(panel* par, pnl_txt** out, const char* text, int px, int py, int w, int h, int font,
                           int centre_h, int centre_v, int wrap) {
  // A label is a text panel whose four fonts are the same, so switching font inside the text
  // changes nothing.
  const int fonts[4] = {font, font, font, font};
  return create_text(par, out, text, px, py, w, h, fonts, centre_h, centre_v, wrap, -1, -1);
}

int panel_ez::create_label_by_id(panel* par, pnl_txt** out, int id, int px, int py, int w, int h, int font,
                                 int centre_h, int centre_v, int wrap) {
  char text[512] = {};
  copy_string(id, text, sizeof text);
  return create_label(par, out, text, px, py, w, h, font, centre_h, centre_v, wrap);
}

int panel_ez::create_label_lines(panel* par, pnl_txt** out, const char* const* lines, int count, int px, int py,
                                 int w, int h, int font, int centre_h, int centre_v) {
  // The label starts empty and without word wrap, since the caller has already divided the text
  // into lines. The lines are set through out, so this operation needs a real pointer there.
  if (!create_label(par, out, "", px, py, w, h, font, centre_h, centre_v, 0)) return 0;
  (*out)->set_text_lines(lines, count);
  return 1;
}

int panel_ez::create_edit(panel* par, pnl_edit** out, const char* text, int max_length, int input_kind, int px,
                          int py, int w, int h, int font, int ime_enabled, int ime_open, int keep_ime_open) {
  if (out) *out = nullptr;
  Font_Info f = font_of(font);
  auto* e = new pnl_edit();
  // The edit box keeps its height: it is the height of one line of its font.
  if (e->error || !e->setup(render_area, par, scale_x(px), scale_y(py), scale_x(w), h, f.font, max_length,
                            text ? text : "", input_kind, 0)) {
    delete e;
    return create_failed();
  }
  const auto& c = bevel_colours;
  e->set_bevel_info(3, c[0], c[1], c[2], c[3], c[4], c[5]);
  e->set_text_color(text_colour, text_shadow_colour);
  char flag[8] = {};
  // String 100 acts as a switch: the caller's input method settings apply only when it begins with
  // the character 1. The buffer starts zeroed, so an empty string turns them off.
  copy_string(100, flag, sizeof flag);
  if (flag[0] == '1') e->set_ime_settings(ime_enabled, ime_open, keep_ime_open);
  else e->set_ime_settings(0, 0, 0);
  if (out) *out = e;
  return 1;
}

int panel_ez::create_drop_down(panel* par, pnl_drop** out, int px, int py, int w, int h, int list_height,
                               int font) {
  if (out) *out = nullptr;
  Font_Info f = font_of(font);
  auto* d = new pnl_drop();
  // One blank line serves as the initial content until the caller supplies entries. The array is
  // static, so its address stays valid after this function returns.
  static const char* const blank[] = {" "};
  if (d->error || !d->setup(render_area, par, f.font, f.average, f.line_height, 1, fill_colour, 0, 0,
                            scale_x(px), scale_y(py), scale_x(w), scale_y(h), 0, 0, scale_x(18), scale_y(h),
                            scale_x(w), scale_y(list_height), blank, 1, scale_x(18), 0)) {
    delete d;
    return create_failed();
  }
  d->set_control_shape(control_shape, 14, -1, 8, 10, 12);
  const auto& c = bevel_colours;
  d->set_bevel_info(3, c[0], c[1], c[2], c[3], c[4], c[5]);
  d->set_text_color(text_colour, text_shadow_colour);
  d->set_z_order(1, 0);
  if (out) *out = d;
  return 1;
}

int panel_ez::create_list(panel* par, pnl_lst** out, int px, int py, int w, int h, int font) {
  if (out) *out = nullptr;
  Font_Info f = font_of(font);
  auto* l = new pnl_lst();
  static const char* const blank[] = {" "};
  if (l->error || !l->setup_lines_one_font(render_area, par, scale_x(px), scale_y(py), scale_x(w), scale_y(h),
                                           f.font, f.average, f.line_height, nullptr, 0, 0, 0, 0, 0, blank,
                                           1)) {
    delete l;
    return create_failed();
  }
  l->set_text_color(text_panel_colour, text_panel_shadow_colour);
  l->set_highlight_text_color(highlight_colour, highlight_shadow_colour);
  l->set_current_line(0);
  if (out) *out = l;
  return 1;
}

int panel_ez::create_scroll_bar(panel* par, pnl_scbr** out, pnl_txt* list, int px, int py, int bar_width, int h,
                                int range) {
  if (out) *out = nullptr;
  auto* s = new pnl_scbr();
  // The bar's width is passed in real pixels, while its position and height are in design
  // coordinates and scaled. create_vertical_scroll_bar differs here and scales the width too.
  if (s->error || !s->setup(render_area, par, scale_x(px), scale_y(py), bar_width, scale_y(h), 0, list, range,
                            0)) {
    delete s;
    return create_failed();
  }
  if (control_shape) s->set_shape(control_shape, -1, 8, 10, 12);
  const auto& c = bevel_colours;
  s->set_bevel_info(bevel_look ? 3 : 1, c[0], c[1], c[2], c[3], c[4], c[5]);
  if (out) *out = s;
  return 1;
}

int panel_ez::attach_scroll_bar(panel* par, pnl_scbr** out, pnl_txt* list, int bar_width) {
  if (out) *out = nullptr;
  if (!list) return create_failed();
  auto* s = new pnl_scbr();
  panel* host = par ? par : this;
  // Puts the bar flush against the list's right edge, relative to the host. A list at x 140 and
  // 200 wide in a host at x 100 gives 240. These are real pixels already, so scaling them again
  // would misplace the bar.
  const int lx = list->get_x() - host->get_x() + list->get_width();
  const int ly = list->get_y() - host->get_y();
  if (s->error || !s->setup(render_area, host, lx, ly, bar_width, list->get_height(), 0, list, 0, 0)) {
    delete s;
    return create_failed();
  }
  if (control_shape) s->set_shape(control_shape, -1, 8, 10, 12);
  const auto& c = bevel_colours;
  s->set_bevel_info(bevel_look ? 3 : 1, c[0], c[1], c[2], c[3], c[4], c[5]);
  // The bar was given the list in its set-up; this gives the list the bar, so each knows the
  // other.
  list->set_scroll_bar(s, 1);
  if (out) *out = s;
  return 1;
}

// This bar is not tied to a text panel, so the caller supplies the range and both step sizes.
int panel_ez::create_vertical_scroll_bar(panel* par, pnl_scbr_vertical** out, int px, int py, int bar_width,
                                         int h, int range, int line_step, int page_step) {
  if (out) *out = nullptr;
  auto* s = new pnl_scbr_vertical();
  if (s->error || !s->setup(render_area, par, scale_x(px), scale_y(py), scale_x(bar_width), scale_y(h), 0,
                            range, line_step, page_step)) {
    delete s;
    return create_failed();
  }
  if (control_shape) s->set_shape(control_shape, -1, 8, 10, 12);
  const auto& c = bevel_colours;
  s->set_bevel_info(bevel_look ? 3 : 1, c[0], c[1], c[2], c[3], c[4], c[5]);
  if (out) *out = s;
  return 1;
}

int panel_ez::create_slider(panel* par, pnl_scbr_slider** out, int px, int py, int w, int h, int range,
                            int line_step, int page_step) {
  if (out) *out = nullptr;
  auto* s = new pnl_scbr_slider();
  if (s->error || !s->setup(render_area, par, scale_x(px), scale_y(py), scale_x(w), scale_y(h), 0, range,
                            line_step, page_step)) {
    delete s;
    return create_failed();
  }
  if (control_shape) s->set_shape(control_shape, -1, 8, 10, 12);
  if (out) *out = s;
  return 1;
}

int panel_ez::create_picture(panel* par, pnl_pic** out, const char* pic_name, int id, int px, int py, int w,
                             int h, int first_frame, int last_frame, int interval, int flag1, int flag2) {
  (void)flag1;
  (void)flag2;
  if (out) *out = nullptr;
  auto* p = new pnl_pic();
  if (p->error || !p->setup(render_area, par, scale_x(px), scale_y(py), scale_x(w), scale_y(h), pic_name, id, 0, 0)) {
    delete p;
    return create_failed();
  }
  // Animation needs at least two frames in rising order; equal or reversed frame numbers, such as
  // 0 and 0, leave a still picture.
  if (first_frame < last_frame) p->animate(first_frame, last_frame, interval);
  if (out) *out = p;
  return 1;
}

// ---- message popups -----------------------------------------------------------------------

namespace {

// A failed dialog is deleted and 0 returned, but the owner's error flag stays as it was, so a
// popup that cannot open does not mark the screen as broken. On success the dialog is not handed
// back; it is reached by its name.
int open_message(panel_ez* owner, const char* name, int width, int height, int type, const char* text,
                 int centred) {
  auto* d = new MessageDialog(name);
  if (d->error ||
      !d->setup(owner, owner->get_popup_info_name(), owner->get_popup_info_id(), width, height, type, text, 120,
                30, centred, owner->popup_colours)) {
    delete d;
    return 0;
  }
  return 1;
}

// Null and empty names both select the standard one.
const char* or_standard(const char* name, const char* standard) {
  return name && *name ? name : standard;
}

}  // namespace

int panel_ez::popup_ok_dialog(const char* text, const char* n, int w, int h, int centred) {
  const char* dialog_name = or_standard(n, "OKDialog");
  // An earlier dialog of this name goes first. destroy_panel frees the name at once even during a
  // dispatch, so a button handler of the old dialog can open its replacement.
  if (the_panel_system.find_panel(dialog_name)) ui::destroy_panel(dialog_name);
  return open_message(this, dialog_name, w, h, 0, text, centred);
}

int panel_ez::popup_ok_dialog_by_id(int id, const char* n, int w, int h, int centred) {
  char text[512] = {};
  copy_string(id, text, sizeof text);
  return popup_ok_dialog(text, n, w, h, centred);
}

int panel_ez::popup_yes_no_dialog(const char* text, const char* n, int w, int h) {
  return open_message(this, or_standard(n, "YesNoDialog"), w, h, 2, text, 1);
}

int panel_ez::popup_yes_no_dialog_by_id(int id, const char* n, int w, int h) {
  char text[512] = {};
  copy_string(id, text, sizeof text);
  return popup_yes_no_dialog(text, n, w, h);
}

// The second argument has no effect; the result is that of popup_yes_no_dialog.
int panel_ez::popup_yes_no_dialog2(const char* text, int, const char* n, int w, int h) {
  return popup_yes_no_dialog(text, n, w, h);
}

int panel_ez::popup_yes_no_cancel_dialog(const char* text, const char* n, int w, int h) {
  return open_message(this, or_standard(n, "YesNoCancelDialog"), w, h, 4, text, 1);
}

int panel_ez::popup_yes_no_cancel_dialog_by_id(int id, const char* n, int w, int h) {
  char text[512] = {};
  copy_string(id, text, sizeof text);
  return popup_yes_no_cancel_dialog(text, n, w, h);
}
