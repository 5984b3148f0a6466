// The Game Screen's hidden tool row (see the header).
#include "screens/debug_tool_panel.h"

#include "app/vorsk_game.h"
#include "objects/kvo_static_object.h"
#include "platform/input.h"
#include "screens/vorsk_screen_game.h"
#include "ui/object_list_dialog.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

namespace {

// One button of the row. x is its left edge within the row, text and selected are the labels of
// its states 0 and 1, and mode is the interface mode a click enters. Cmd has mode -1 because its
// click changes the game mode instead and never reads this field.
struct Tool {
  int x;
  const char *text, *selected;
  int mode;
};
// The order must follow the enum GAME to CMD, since setup_tools and action use one index for both
// the buttons and this table.
constexpr Tool TOOLS[debug_tool_panel::BUTTONS] = {{0, "Game", "<Game>", 0},  {52, "Obj", "<Obj>", 1},
                                                   {104, "Move", "<Move>", 18}, {156, "Del", "<Del>", 14},
                                                   {208, "Turn", "<Turn>", 20}, {260, "Elev", "<Elev>", 3},
                                                   {314, "Cmd", "<Cmd>", -1}};

}  // namespace

debug_tool_panel::~debug_tool_panel() {
  // Only a list that is still open is freed here; close_object_list has already nulled the pointer
  // of an answered one.
  delete list;
  list = nullptr;
  for (pnl_btn*& b : buttons) {
    delete b;
    b = nullptr;
  }
}

bool debug_tool_panel::tools_allowed() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return false;
  return g->game_mode == 7 || !g->is_multiplayer();
}

// Returns 0 at the first failure and leaves the buttons made so far to the destructor. On success
// the row starts inactive.
int debug_tool_panel::setup_tools(KVO_Draw_Area* area, panel* parent) {
  if (!panel::setup(area, parent, 0, 0, 370, 30, 0)) return 0;
  for (int i = 0; i < BUTTONS; ++i) {
    auto* b = new pnl_btn;
    // Stored before its setup runs, so that a button whose setup fails is still freed by the
    // destructor.
    buttons[size_t(i)] = b;
    if (!b->setup(area, this, TOOLS[i].x, 0, 50, 30, 3, nullptr, 1, 0)) return 0;
    b->set_state_count(2);
    b->set_text(0, TOOLS[i].text);
    b->set_text(1, TOOLS[i].selected);
    b->button_kind = i == CMD ? pnl_btn::KIND_MULTI : pnl_btn::KIND_RADIO;
  }
  // Elev is switched off as a button, yet mode 3 still marks it and key_down_action still serves
  // that mode.
  buttons[ELEV]->set_active(0);
  // The count CMD takes in the six buttons before Cmd, so choosing a tool leaves the stop switch
  // as it is.
  buttons[0]->set_radio_group(buttons.data(), CMD);
  VORSK_Game* g = the_vorsk_game();
  const int mode = g ? g->interface_mode : 0;
  select_tool_button(mode, mode);
  set_active(0);
  return 1;
}

void debug_tool_panel::draw() {
  if (!render_area || !clip_non_empty || !active) {
    redraw_level = 0;
    return;
  }
  begin_draw(1);   // the panel's colour 0
  end_draw();
}

// Updates only the selection and the buttons; the caller sets the interface mode itself. Going
// from 18 to 14 clears the selection and marks Del, while going from 0 to 18 keeps it and marks
// Move. A mode without a button marks Game.
void debug_tool_panel::select_tool_button(int old_mode, int new_mode) {
  KVO_Player* p = game_services::local_player();
  if ((old_mode == 1 || old_mode == 18) && p) p->clear_selection();
  int b = GAME;
  switch (new_mode) {
    case 1: b = OBJ; break;
    case 2: b = TURN; break;
    case 3: b = ELEV; break;
    case 14: b = DEL; break;
    case 18: b = MOVE; break;
    case 20: b = TURN; break;
    default: break;
  }
  if ((new_mode == 2 || new_mode == 3) && p) p->clear_selection();
  for (int i = 0; i < CMD; ++i)
    if (buttons[size_t(i)]) buttons[size_t(i)]->set_state(i == b ? 1 : 0);
}

void debug_tool_panel::open_object_list() {
  if (list) return;
  char title[256] = {};
  ui::host::copy_string(9002, title, sizeof title);
  auto* d = new object_list_dialog("Object List Dialog");
  // The dialog becomes list only once its setup has worked. After a failure the buttons are put
  // back to the mode still in force.
  if (!d->setup(this, nullptr, -1, 1, title)) {
    delete d;
    reselect_mode();
    return;
  }
  // Opened from this row, it is centred over the Game Screen rather than over the row.
  if (panel* screen = get_parent())
    d->set_fixed_position(screen->get_width() / 2 - d->get_width() / 2 - (get_x() - screen->get_x()),
                          screen->get_height() / 2 - d->get_height() / 2 - (get_y() - screen->get_y()),
                          d->get_width(), d->get_height());
  list = d;
}

void debug_tool_panel::close_object_list() {
  // The answer comes from inside the dialog's own dispatch: it is taken out now, freed later.
  list = nullptr;
  // The name must match the one given to the dialog in open_object_list, because the panel is
  // found by it.
  ui::destroy_panel("Object List Dialog");
}

void debug_tool_panel::reselect_mode() {
  VORSK_Game* g = the_vorsk_game();
  const int mode = g ? g->interface_mode : 0;
  select_tool_button(mode, mode);
}

intptr_t debug_tool_panel::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  if (list && from == list && g) {
    if (code == 1) {
      // Read before closing, which nulls list.
      const int master = list->get_selected_id();
      close_object_list();
      view_game_state().held_master = int16_t(master);
      view_game_state().held_variant = 0;
      const int old = g->interface_mode;
      g->set_interface_mode(1, 0);
      select_tool_button(old, 1);
      if (KVO_Player* p = game_services::local_player()) p->clear_selection();
      return 1;
    }
    if (code == 2) {
      close_object_list();
      reselect_mode();
      return 1;
    }
    return 1;
  }
  if (code != 1 || !g) return panel::action(from, code, v1, v2);
  for (int i = 0; i < BUTTONS; ++i) {
    if (from != buttons[size_t(i)]) continue;
    // Cmd is handled ahead of the tools_allowed check, so that check does not hold it back.
    if (i == CMD) {
      // Stopped, the world's clock does not jump over the stop when it runs again.
      if (g->game_mode == 4 && g->world) g->world->hold_clock = 1;
      g->set_game_mode(g->game_mode == 4 ? 6 : 4);
      // The state is read back from the game, so the button shows the mode actually in force after
      // the call.
      buttons[CMD]->set_state(g->game_mode == 6 ? 1 : 0);
      return 1;
    }
    if (!tools_allowed()) return 1;
    // Obj leaves the interface mode alone until the list is answered with OK.
    if (i == OBJ) {
      open_object_list();
      return 1;
    }
    // Taken before the mode changes; otherwise select_tool_button could not tell that Obj or Move
    // is being left and would keep the selection.
    const int old = g->interface_mode;
    g->set_interface_mode(TOOLS[i].mode, 0);
    select_tool_button(old, TOOLS[i].mode);
    return 1;
  }
  return panel::action(from, code, v1, v2);
}

// Returns 1 for a key it has used and 0 for one it leaves alone. Page Up and Page Down work in
// mode 3, Delete in mode 18, and also while Cmd has the game in mode 6.
int debug_tool_panel::key_down_action(int key, intptr_t, int, int, int) {
  VORSK_Game* g = the_vorsk_game();
  if (!g || g->is_paused(0) || !(g->game_mode == 4 || g->game_mode == 6 || g->game_mode == 7)) return 0;
  if (!tools_allowed()) return 0;
  if ((key == platform::VK_PRIOR || key == platform::VK_NEXT) && g->interface_mode == 3) {
    change_marked_elevation(key == platform::VK_PRIOR ? 1 : -1);
    return 1;
  }
  if (key == platform::VK_DELETE && g->interface_mode == 18) {
    KVO_Player* p = game_services::local_player();
    // Only the object selected last is killed. The key counts as used even when nothing is
    // selected.
    if (p && p->last_selected) p->last_selected->kill();
    return 1;
  }
  return 0;
}

void debug_tool_panel::change_marked_elevation(int step) {
  VORSK_Game* g = the_vorsk_game();
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(get_parent());
  KVO_Map* map = g && g->world ? g->world->map.get() : nullptr;
  if (!screen || !screen->map_view || !map) return;
  int c0, r0, c1, r1;
  if (!screen->map_view->get_marked_area(c0, r0, c1, r1, 1)) return;
  // Both corners belong to the area, and each tile moves relative to its own height, so slopes
  // inside it are kept until the smoothing.
  for (int y = r0; y <= r1; ++y)
    for (int x = c0; x <= c1; ++x)
      if (KVO_Tile* t = map->get_tile(x, y)) map->set_elevation_square(x, y, 0, t->elevation + step);
  // Smoothing waits until all marked tiles are set and reaches one tile further on each side:
  // columns 5 to 7 are smoothed as 4 to 8.
  map->smooth_elevation(c0 - 1, r0 - 1, c1 + 1, r1 + 1, KVO_Map::MAX_ELEVATION);
  screen->map_view->set_redraw(2);
  if (screen->mini_map) screen->mini_map->set_redraw(2);
}
