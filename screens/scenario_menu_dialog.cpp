// The Scenario Menu Dialog.
#include "screens/scenario_menu_dialog.h"

#include <string>

#include "app/vorsk_game.h"
#include "screens/scr_sed.h"
#include "screens/small_dialogs.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"

namespace {
// Builds a column of seven buttons and turns a press into one call on the scenario editor. The two
// tables, the enum and the buttons array share one index, so a new or moved button must change in
// all of them. A press closes the menu before the editor acts, and other actions go to the base
// dialog.
constexpr int TEXTS[ScenarioMenuDialog::BUTTONS] = {9283, 9281, 9282, 9285, 9262, 9286, 9284};
constexpr int ROWS[ScenarioMenuDialog::BUTTONS] = {20, 70, 120, 170, 220, 270, 340};
enum { QUIT, SAVE, SAVE_AS, OPEN, NEW, TEST, BACK };
}  // namespace

ScenarioMenuDialog::ScenarioMenuDialog(scr_sed* opener) : dialog_panel(NAME), editor(opener) {
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 460, 400, popup_name(opener), popup_id(opener), 1))
    return;
  for (int i = 0; i < BUTTONS; ++i)
    if (!create_button_by_id(this, &buttons[size_t(i)], TEXTS[i], -1, 30, ROWS[i], 400, 40, 0, 0, 0)) return;
  buttons[BACK]->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  panel* ring[BUTTONS];
  for (int i = 0; i < BUTTONS; ++i) ring[i] = buttons[size_t(i)];
  set_tab_order(ring, BUTTONS);
  set_focused_child(buttons[BACK]);
}

ScenarioMenuDialog::~ScenarioMenuDialog() {
  // Creation may have stopped partway; the buttons not made are still null, and deleting null does
  // nothing.
  for (pnl_btn*& b : buttons) delete b;
}

intptr_t ScenarioMenuDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  int which = -1;
  for (int i = 0; i < BUTTONS; ++i)
    if (from == buttons[size_t(i)]) which = i;
  if (which < 0 || code != 1) return dialog_panel::action(from, code, v1, v2);
  // The menu goes first: what the editor does next may open another screen or end it.
  scr_sed* e = editor;
  // destroy_panel ends this object, so the editor pointer was copied to a local and no member may
  // be read after that call.
  the_panel_system.set_current_panel(scr_sed::NAME, 0);
  ui::destroy_panel(NAME);
  if (!e) return 1;
  switch (which) {
    case QUIT: e->menu_quit(); break;
    case SAVE: e->save(0, scr_sed::NONE); break;
    case SAVE_AS: e->save_as(scr_sed::NONE); break;
    case OPEN: e->menu_open(); break;
    case NEW: e->menu_new(); break;
    case TEST: {
      const std::string name = e->save_for_test();
      // An empty name means there is nothing to test, and the game is left alone.
      if (!name.empty())
        if (VORSK_Game* g = the_vorsk_game()) g->test_scenario(name.c_str());
      break;
    }
    // BACK has no case, as closing the menu is all it does.
    default: break;
  }
  return 1;
}
