// A screen holding one of every control, used by the screenshot test and by the demo
// program that the virtual-display input test drives. Every notification is written to
// the log as "action NAME CODE VALUE1 VALUE2".
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/panel.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_inp.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_pic.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

// Lays out a fixed 640 by 480 panel of controls and turns what they report into lines of text.
// build makes every control through add, which puts the owning pointer in parts and an
// address-to-name entry in names. action looks a sender up in names by its address, and find goes
// the other way, from name to control. A caller sets log, calls build once, and only then can use
// find. Tests rely on the positions, values and names used here, so a change to one can alter the
// golden picture or an expected log line.
class Demo_Screen : public panel {
 public:
  // Palette indices of the default palette.
  static constexpr uint8_t BACKGROUND = 196, C_DARK = 161, C_MID = 176, C_LIGHT = 186, C_WHITE = 255,
                           C_GOLD = 10;

  explicit Demo_Screen(const char* name) : panel(name) { opaque = 1; }
  // pop_back takes the controls down in reverse order of creation, so the scroll bar goes before
  // the list it was given. The loop also runs while names still exists: left to member
  // destruction, names would go first, being declared after parts, and a control that notified on
  // its way down would make action search a dead map.
  ~Demo_Screen() override {
    // Children first: they unlink themselves from this screen.
    while (!parts.empty()) parts.pop_back();
  }

  // May stay empty, in which case action drops the line. Set before build, it also catches
  // whatever the controls send while they are being built.
  std::function<void(const std::string&)> log;

  // Builds every control; shapes may be null (controls then draw without pictures).
  bool build(KVO_Draw_Area* area, ui::Font_Ref font, ui::Font_Ref bold, int average, int line_height,
             KVO_Shape* controls, KVO_Shape* buttons) {
    // The screen comes first because each control below is given it as parent. A failure here
    // returns before anything is added, so find then gives null for any name.
    if (!setup(area, nullptr, 0, 0, 640, 480, BACKGROUND)) return false;
    const uint8_t bevel[6] = {C_WHITE, C_LIGHT, C_MID, C_MID, C_DARK, 0};
    // Plain and bold alternate in the table handed to the text panels, so slots 1 and 3 are bold.
    ui::Font_Ref four[4] = {font, bold, font, bold};

    auto* title = add<pnl_txt>("title");
    title->setup(area, this, 20, 10, 600, 24, four, average, line_height, nullptr, 2, 0, 0, 0, 0, "Every control");
    title->set_text_color(ui::make_rgb(255, 255, 0), 0);

    auto* ok = add<pnl_btn>("ok");
    ok->setup(area, this, 20, 50, 120, 30, 3, nullptr, 1, 1);
    ok->set_text_info("OK", font, average, line_height, -1, -1);
    ok->set_bevel_info(4, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    ok->set_hotkey('O', 0, 0, 0);

    auto* plate = add<pnl_btn>("plate");
    plate->setup(area, this, 160, 50, 120, 30, 4, nullptr, 1, 2);
    plate->set_picture(buttons, buttons ? 0 : -1, 0, 0, 1, 1);
    plate->set_text_info("Picture", font, average, line_height, -1, -1);
    plate->set_bevel_style(0);

    auto* cycle = add<pnl_btn>("cycle");
    cycle->setup(area, this, 300, 50, 120, 30, 5, nullptr, 1, 0);
    cycle->set_color(C_MID);
    cycle->set_state_count(3);
    // State s carries the value 10 + s: Low has 10, Medium 11 and High 12.
    for (int s = 0; s < 3; ++s) {
      cycle->set_state_value(s, 10 + s, 0);
      const char* names[3] = {"Low", "Medium", "High"};
      cycle->set_text(s, names[s]);
    }
    cycle->set_font(font, average, line_height);
    cycle->set_bevel_info(2, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);

    auto* quit = add<pnl_btn>("quit");
    quit->setup(area, this, 500, 430, 120, 30, 3, nullptr, 1, 99);
    quit->set_text_info("Quit", font, average, line_height, -1, -1);
    quit->set_bevel_info(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);

    auto* check = add<pnl_btn>("check");
    check->setup(area, this, 20, 100, 20, 20, controls ? 6 : 3, nullptr, 1, 0);
    check->set_state_count(2);
    check->set_state_value(0, 0, 0);
    // A state's two values are what a click reports: the first click moves from state 0 to state 1
    // and logs "action check 1 1 0".
    check->set_state_value(1, 1, 0);
    // The state has to show either way: as frame 0 or 2 of the shape, or as a space or an X when
    // there is none.
    if (controls) {
      check->set_state_picture(0, controls, 0);
      check->set_state_picture(1, controls, 2);
    } else {
      check->set_text(0, " ");
      check->set_text(1, "X");
    }
    check->set_bevel_style(0);
    auto* check_label = add<pnl_txt>("check label");
    check_label->setup(area, this, 45, 100, 100, 20, four, average, line_height, nullptr, 2, 0, 0, 0, 0, "Check");
    check_label->set_alignment(0, 1);

    pnl_btn* radios[2];
    for (int i = 0; i < 2; ++i) {
      auto* r = add<pnl_btn>(i == 0 ? "radio a" : "radio b");
      r->setup(area, this, 160 + 90 * i, 100, 20, 20, controls ? 6 : 3, nullptr, 1, 20 + i);
      if (controls) {
        r->set_state_picture(0, controls, 4);
        r->set_state_picture(1, controls, 6);
      }
      // Both states carry the same value, so it tells which button reported, 20 for North and 21
      // for South, and not whether that button is on.
      r->set_state_value(0, 20 + i, 0);
      r->set_state_value(1, 20 + i, 0);
      r->set_bevel_style(0);
      radios[i] = r;
      auto* label = add<pnl_txt>(i == 0 ? "radio a label" : "radio b label");
      label->setup(area, this, 185 + 90 * i, 100, 60, 20, four, average, line_height, nullptr, 2, 0, 0, 0, 0,
                   i == 0 ? "North" : "South");
      label->set_alignment(0, 1);
    }
    // Grouping waits for a second loop because radios[1] holds no pointer until the first loop has
    // ended. The group must be in place before North is selected within it.
    for (pnl_btn* r : radios) r->set_radio_group(radios, 2);
    radios[0]->select_in_group();

    // Static, so the table and its strings outlive build for the list and the drop-down that are
    // given them. The count 12 is written by hand in both setups and must follow any change here.
    static const char* const choices[] = {"Apple", "Banana", "Bread", "Cherry", "Date", "Fig", "Grape",
                                          "Lemon", "Mango", "Melon", "Olive", "Peach"};
    auto* list = add<pnl_lst>("list");
    list->setup_lines_one_font(area, this, 20, 140, 180, 120, font, average, line_height, nullptr, 1, C_DARK, 1,
                               C_LIGHT, 0, choices, 12);
    list->set_bevel(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    auto* list_bar = add<pnl_scbr>("list bar");
    // The bar takes the list as an argument, so the list is made first, and set_scroll_bar then
    // ties the list back to the bar. The bar starts at x 200, just where the list ends (20 + 180),
    // and shares its height of 120.
    list_bar->setup(area, this, 200, 140, 18, 120, 18, list, 1, 0);
    list_bar->set_shape(controls, -1, controls ? 8 : -1, controls ? 10 : -1, controls ? 12 : -1);
    list_bar->set_bevel_info(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    list->set_scroll_bar(list_bar, 0);

    auto* vbar = add<pnl_scbr_vertical>("vertical");
    vbar->setup(area, this, 240, 140, 18, 120, 18, 10, 1, 3);
    vbar->set_shape(controls, -1, controls ? 8 : -1, controls ? 10 : -1, controls ? 12 : -1);
    vbar->set_bevel_info(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);

    auto* slider = add<pnl_scbr_slider>("slider");
    slider->setup(area, this, 280, 140, 200, 18, 18, 101, 1, 10);
    slider->set_shape(controls, -1, -1, -1, controls ? 12 : -1);
    slider->set_bevel_info(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    slider->set_position(50);

    auto* drop = add<pnl_drop>("drop");
    drop->setup(area, this, font, average, line_height, 1, C_DARK, 1, C_LIGHT, 280, 180, 200, 22, 0, 1, 18, 22, 200,
                100, choices, 12, 18, 18);
    drop->set_bevel_info(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    // Frame 14 is the highest one asked of this shape.
    drop->set_control_shape(controls, 14, -1, 8, 10, 12);
    drop->set_max_list_height(122);

    auto* input = add<pnl_inp>("input");
    // The starting text matters to the input test, which types one x and expects "typedx".
    input->setup(area, this, 280, 220, 200, 22, font, average, line_height, nullptr, 1, C_DARK, 1, C_LIGHT, C_GOLD,
                 12, nullptr, "typed", 0);

    auto* edit = add<pnl_edit>("edit");
    edit->setup(area, this, 280, 250, 200, 22, font, 16, "edit box", 0, 0);
    edit->set_bevel_info(3, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    edit->set_text_color(ui::make_rgb(255, 255, 255), 0);

    auto* wrapped = add<pnl_txt>("wrapped");
    wrapped->setup(area, this, 20, 280, 240, 80, four, average, line_height, nullptr, 1, C_DARK, 0, 0, 0, nullptr);
    wrapped->set_bevel(2, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
    wrapped->set_alignment(3, 1);
    wrapped->set_word_wrap(1);
    wrapped->set_tagged_text("Text panels break long lines at spaces and switch to <b>bold<b> or <i>italic<i> "
                             "by tags.",
                             0, 0);

    auto* progress = add<pnl_txt>("progress");
    progress->setup(area, this, 20, 370, 240, 16, four, average, line_height, nullptr, 4, 0, 0, 0, 0, "");
    progress->set_bevel(0, C_WHITE, C_DARK, 0, 0, 0, 0);
    progress->set_progress_bar(200, C_GOLD);
    progress->set_percentage(60);

    auto* pic = add<pnl_pic>("picture");
    pic->setup(area, this, 520, 100, 40, 40, "", -1, 0, 1);
    if (controls) pic->set_shape(controls, -1);
    pic->set_picture_offset(20, 20);
    pic->set_frame(2);

    // The one control here whose constructor takes arguments; add forwards them.
    auto* message = add<pnl_msg>("message", font, average, line_height);
    message->setup(area, this, 280, 290, 340, 40, 0);
    message->show_message(2, "A message panel", C_WHITE, C_DARK, nullptr, 0, 0, 10000, nullptr, -1);

    // Tab visits only these nine, in this order; labels, radio buttons, scroll bars and the slider
    // are left out. The length comes from sizeof, so an entry can be added without touching a
    // count.
    panel* ring[] = {ok, plate, cycle, check, list, drop, input, edit, quit};
    set_tab_order(ring, int(sizeof ring / sizeof ring[0]));
    return true;
  }

  intptr_t action(panel* from, int code, intptr_t v1, intptr_t v2) override {
    auto it = names.find(from);
    char line[160];
    // snprintf cuts the line at 159 characters rather than overrun the buffer. Names may hold
    // spaces, as "radio a" does, so a reader of the log should take the three numbers from the end
    // of the line. A sender that add did not make appears as "?".
    std::snprintf(line, sizeof line, "action %s %d %ld %ld", it == names.end() ? "?" : it->second.c_str(), code,
                  long(v1), long(v2));
    if (log) log(line);
    return 0;
  }

  // Compares every name in turn, since the map is keyed by address. The cast is unchecked: T must
  // be the type the control was added as, or a base of it. An unknown name gives null.
  template <class T>
  T* find(const std::string& n) const {
    for (const auto& [p, name] : names)
      if (name == n) return static_cast<T*>(p);
    return nullptr;
  }

 private:
  // Name and ownership are recorded before the caller runs setup, so a notification sent from
  // setup already finds its name. The returned pointer stays good when parts grows, because the
  // unique_ptr moves and the control does not.
  template <class T, class... A>
  T* add(const char* n, A&&... args) {
    auto p = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = p.get();
    names[raw] = n;
    parts.push_back(std::move(p));
    return raw;
  }
  std::vector<std::unique_ptr<panel>> parts;
  std::map<panel*, std::string> names;
};
