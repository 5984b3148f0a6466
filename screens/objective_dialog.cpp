// The Objective Dialog.
#include "screens/objective_dialog.h"

#include <string>

#include "app/vorsk_game.h"
#include "media/kvo_shape.h"
#include "media/kvo_stream_manager.h"
#include "platform/window.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_world.h"

namespace {

// Shows a scenario's texts in one scrolling text panel that three radio tabs refill. The
// constructor takes its own copy of the texts through texts_source, builds the controls and ends
// in show_tab. After that, action handles the tabs, the OK button and the answer to the
// close-program question. open_start_objectives pauses the game before it builds the dialog, and
// resume lifts that pause unless the game was already paused.
constexpr int TAB_TEXTS[3] = {10910, 10912, 10913};
constexpr int TAB_X[3] = {58, 176, 294};
constexpr ui::Rgb WHITE = 0xffffff;

// Null without a game, with a world that is not a VORSK_World, or with a world that has no trigger
// system.
VORSK_Trigger_System* game_triggers() {
  VORSK_Game* g = the_vorsk_game();
  auto* w = g ? dynamic_cast<VORSK_World*>(g->world) : nullptr;
  return w ? w->trigger_system : nullptr;
}

// The running game's scenario: its instructions and texts 1 and 5, and the objectives of
// its triggers in their listing order.
ObjectiveDialog::Texts game_texts() {
  ObjectiveDialog::Texts t;
  VORSK_Game* g = the_vorsk_game();
  if (g && g->world && g->world->scenario_info) {
    const KVO_Scenario* s = g->world->scenario_info;
    t.instructions = s->get_message(0);
    t.second = s->get_message(1);
    t.third = s->get_message(5);
  }
  if (VORSK_Trigger_System* triggers = game_triggers()) {
    // Set even when the walk below yields no objective; show_tab then falls back to the
    // instructions.
    t.has_triggers = true;
    // Restarts the walk, so this must come before the first next_objective.
    triggers->begin_objectives();
    std::string objective;
    bool done = false;
    // Turns a text id into a string for the trigger system; the zeroed buffer makes the result
    // empty when there is no game.
    auto text_of = [g](int32_t id) {
      char buffer[2048] = {};
      if (g) g->copy_string(int(id), buffer, sizeof buffer);
      return std::string(buffer);
    };
    while (triggers->next_objective(objective, done, text_of)) t.objectives.emplace_back(objective, done);
  }
  return t;
}

}  // namespace

// Returns a reference to the one static function, so assigning through it changes the source for
// dialogs built later. An empty function is allowed: callers then use blank Texts.
std::function<ObjectiveDialog::Texts()>& ObjectiveDialog::texts_source() {
  static std::function<Texts()> source = game_texts;
  return source;
}

// Each failed step returns at once and leaves the later controls null, which the destructor and
// show_tab both allow for.
ObjectiveDialog::ObjectiveDialog(panel* opener, int flag) : dialog_panel("Objective Dialog") {
  VORSK_Game* g = the_vorsk_game();
  // The opener paused a game alone first; what counts is the state before that.
  was_paused = g && g->auto_paused_state != 0;
  texts = texts_source() ? texts_source()() : Texts{};
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 607, 523, "dlg_objx", 50021, 1)) return;
  tab_shape = new KVO_Shape("objtabs.slp", 53005);
  // Without the picture file the dialog still opens; the tabs just get no pictures of their own.
  if (!tab_shape->is_loaded()) {
    delete tab_shape;
    tab_shape = nullptr;
  }
  if (!create_label_by_id(this, &title, 10910, 40, 18, 516, 40, 1, 1, 1, 0)) return;
  const int fonts[4] = {22, 28, 22, 22};
  if (!create_text(this, &text, "", 40, 66, 515, 359, fonts, 0, 0, 1, -1, -1)) return;
  text->set_text_style(0);
  text->set_text_color(WHITE, WHITE);
  text->set_highlight_text_color(WHITE, WHITE);
  if (!attach_scroll_bar(this, &scroll_bar, text, 20)) return;
  for (int i = 0; i < 3; ++i) {
    if (!create_button_by_id(this, &tabs[size_t(i)], TAB_TEXTS[i], -1, TAB_X[i], 429, 118, 64, 11, 0, i)) return;
    pnl_btn* b = tabs[size_t(i)];
    if (tab_shape) {
      b->set_draw_type(4);
      // Both states of a tab use the same picture: 0, 2 and 4 for tabs 0, 1 and 2.
      b->set_state_picture(0, tab_shape, 2 * i);
      b->set_state_picture(1, tab_shape, 2 * i);
    }
  }
  // A second loop, because the radio group is handed the whole array and all three buttons must
  // exist by then.
  for (pnl_btn* b : tabs) {
    b->set_state_count(2);
    b->set_radio_group(tabs.data(), 3);
  }
  tabs[0]->set_state(1);
  if (!create_button_by_id(this, &ok_button, 4001, -1, 420, 449, 145, 30, 0, 0, 0)) return;
  ok_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  panel* ring[] = {ok_button, text};
  set_tab_order(ring, 2);
  set_focused_child(ok_button);
  // Tabs for texts the scenario does not have are not offered.
  if (texts.second.empty() && texts.third.empty()) {
    // With neither further text the first tab goes as well, as there is nothing to switch to. With
    // only the third text, tabs 0 and 2 stay.
    for (pnl_btn* b : tabs) b->set_active(0);
  } else {
    if (texts.second.empty()) tabs[1]->set_active(0);
    if (texts.third.empty()) tabs[2]->set_active(0);
  }
  show_tab(0, flag);
}

// The tab pictures are deleted after the buttons that were given them.
ObjectiveDialog::~ObjectiveDialog() {
  delete title;
  delete scroll_bar;
  delete text;
  for (pnl_btn*& b : tabs) {
    delete b;
    b = nullptr;
  }
  delete ok_button;
  delete tab_shape;
}

// A tab outside 0 to 2 is treated as tab 0, for the title and the contents alike. The flag matters
// only for tab 0, where a non-zero value skips the objectives and leaves the trigger system's
// notified mark alone.
void ObjectiveDialog::show_tab(int tab, int flag) {
  if (!title || !text) return;
  title->set_text_by_id(TAB_TEXTS[tab >= 0 && tab <= 2 ? tab : 0]);
  text->clear_lines();
  if (tab == 2 || tab == 1) {
    text->word_wrap_append(" ", nullptr, 0);
    text->word_wrap_append(tab == 2 ? texts.third.c_str() : texts.second.c_str(), nullptr, 0);
    return;
  }
  bool any = false;
  if (texts.has_triggers && flag == 0) {
    // The player has read them: the objectives button stops calling.
    if (VORSK_Trigger_System* triggers = game_triggers()) triggers->notified = 0;
    // Each goes on top, so the last of the walk is read first; a done one is highlighted.
    for (const auto& [objective, done] : texts.objectives) {
      const int before = text->get_line_count();
      text->word_wrap_append(objective.c_str(), nullptr, 1);
      const int added = text->get_line_count() - before;
      for (int i = 0; i < added; ++i) text->set_line_data(i, done ? 1 : 0);
      if (done)
        for (int i = 0; i < added; ++i) text->set_line_colors(i, WHITE, WHITE, WHITE, WHITE);
      text->word_wrap_append(" ", nullptr, 1);
      any = true;
    }
  }
  // Reached with nothing listed at a scenario's start, without a trigger system, or when no
  // objective came up; the instructions fill the tab instead.
  if (any) return;
  text->word_wrap_append(" ", nullptr, 0);
  text->word_wrap_append(texts.instructions.c_str(), nullptr, 0);
}

// Only a game played alone is unpaused, and only if it was running before the opener paused it.
void ObjectiveDialog::resume() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->is_single_player() == 1 && !was_paused) g->set_pause(0, 0);
}

intptr_t ObjectiveDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  // The question's answer is recognised by the panel's name, since the dialog keeps no pointer to
  // it. Code 0 closes the program; any other code clears close_confirmation, so that a later close
  // request can ask again.
  if (from && from->get_name() && std::string(from->get_name()) == "CloseProgramDialog") {
    if (g && g->stream_manager) g->stream_manager->close_all();
    ui::destroy_panel("CloseProgramDialog");
    if (code == 0) {
      if (g) g->close_window();
    } else {
      resume();
      close_confirmation = 0;
    }
    return 1;
  }
  // The dialog destroys itself here by name, so this comes last and no member may be used after
  // it.
  if (code == 1 && from && from == ok_button) {
    resume();
    the_panel_system.set_current_panel("Game Screen", 0);
    ui::destroy_panel("Objective Dialog");
    return 1;
  }
  for (int i = 2; i >= 0; --i)
    if (code == 1 && from && from == tabs[size_t(i)]) {
      // Flag 0 here means that clicking the first tab of a dialog opened at the start replaces the
      // instructions with the objectives, if there are any.
      show_tab(i, 0);
      set_focused_child(text);
      return 1;
    }
  return panel_ez::action(from, code, v1, v2);
}

intptr_t ObjectiveDialog::handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam,
                                         intptr_t lparam) {
  // While the question is up a further close message goes to the base class instead of opening a
  // second question.
  if (message == platform::WM_CLOSE && !close_confirmation) {
    close_confirmation = 1;
    popup_yes_no_dialog_by_id(3101, "CloseProgramDialog", 450, 100);
    return 1;
  }
  return dialog_panel::handle_message(window, message, wparam, lparam);
}

bool open_start_objectives(panel* game_screen) {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !game_screen || g->is_single_player() != 1 || g->editor_return_name[0] || g->get_loaded_from_save() ||
      !g->is_scenario_game())
    return false;
  // Read here just to test for instructions; the dialog fetches its own copy when it is built.
  const ObjectiveDialog::Texts texts = ObjectiveDialog::texts_source() ? ObjectiveDialog::texts_source()()
                                                                       : ObjectiveDialog::Texts{};
  if (texts.instructions.empty()) return false;
  // The pause has to come before the constructor, which reads the paused state to learn what held
  // before it.
  g->set_pause(1, 0);
  auto* d = new ObjectiveDialog(game_screen, 1);
  // On success the dialog stays alive until it is destroyed by name; on failure it is deleted here
  // and the pause is undone.
  if (!d->error) return true;
  delete d;
  g->set_pause(0, 0);
  return false;
}
