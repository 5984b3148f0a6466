// The saved-game screens' fixture: the program over the default data, and a screen's
// controls and questions worked as their clicks work them.
#pragma once

#include <string>

#include "screens/tests/front_door_fixture.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"

class Stored_Screens : public Front_Door {
 protected:
  void act(panel* screen, panel* from, int code) {
    ui::Dispatch_Guard guard;
    screen->action(from, code, 0, 0);
  }
  // Answers the open question with Yes (0) or No (1) as its buttons do.
  void answer(panel* screen, const char* dialog, int code) {
    panel* d = the_panel_system.find_panel(dialog);
    ASSERT_NE(d, nullptr) << dialog;
    act(screen, d, code);
  }
  std::string ok_text() {
    auto* box = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
    if (!box) return "";
    char t[512] = {};
    box->get_text(t, sizeof t);
    std::string joined = t;   // the box's lines, as wrapped, joined again
    std::erase(joined, '\n');
    return joined;
  }
  std::string text(int id) {
    char t[512] = {};
    game->copy_string(id, t, sizeof t);
    return t;
  }
};
