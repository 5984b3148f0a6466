// The Diplomacy Dialog.
#include "screens/diplomacy_dialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "media/kvo_shape.h"
#include "objects/kvo_object_list.h"
#include "platform/input.h"
#include "screens/chat_dialogs.h"
#include "screens/text_format.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"

namespace {

constexpr int MODE_GAME_OVER = 5;
constexpr int MARKET = 84;
constexpr int FEE_ATTRIBUTE = 46;
constexpr int FEE_RESEARCH = 30;   // once done, tributes cost no fee worth showing
// The column tables share one index, the position on screen from left to right. COLUMN_RESOURCE
// turns that index into a resource number; the two must not be mixed.
constexpr int COLUMN_BUTTON_X[4] = {540, 589, 636, 687};
constexpr int COLUMN_STOCK_X[4] = {536, 585, 634, 683};
constexpr int COLUMN_FRAME[4] = {0, 2, 3, 1};
constexpr int COLUMN_HELP[4] = {30353, 30354, 30355, 30356};
constexpr int STANCE_X[3] = {352, 422, 492};
// The names the game gives its players run to 17 letters: the name column takes the room the
// short civilisation names leave, so that none is cut.
constexpr int CIVILIZATION_X = 169;
// The stance each radio button stands for, from left to right. There is no stance 2 here, so the
// index of a button is not its value.
constexpr int STANCE_VALUE[3] = {0, 1, 3};
// Holds resource numbers, not columns; send_changes sends each player's tributes in this order.
constexpr int RESOURCE_SEND_ORDER[4] = {3, 1, 0, 2};

int row_y(int row) { return 136 + 30 * row; }

// The way back from a stance to its button; whatever is neither 0 nor 1 falls to the third.
int stance_index(int stance) { return stance == 0 ? 0 : stance == 1 ? 1 : 2; }

// A player's row is dim when its machine has left the session.
bool machine_present(VORSK_Game& g, int player) {
  // Slots count from 1, so the upper bound is included.
  for (int slot = 1; slot <= g.get_number_players(); ++slot)
    if (g.get_slot_player(slot) == player && chat::slot_present(slot)) return true;
  return false;
}

}  // namespace

DiplomacyDialog::DiplomacyDialog(panel* opener) : dialog_panel("Diplomacy Dialog") {
  VORSK_Game* g = the_vorsk_game();
  // Remembered for close, which hands it to leave_dialog.
  was_paused = g && g->auto_paused_state != 0;
  if (!build(opener)) error = 1;
}

DiplomacyDialog::~DiplomacyDialog() {
  for (pnl_txt* l : labels) delete l;
  delete fee_label;
  delete market_note;
  for (Row& r : rows) {
    delete r.name;
    delete r.civilization;
    delete r.stance;
    for (pnl_btn* b : r.stances) delete b;
    for (pnl_btn* b : r.tribute) delete b;
  }
  for (pnl_txt* l : stock_labels) delete l;
  delete allied_victory;
  delete ok_button;
  delete clear_button;
  delete cancel_button;
  delete help_button;
  // Freed after the tribute buttons, which were given this shape as their picture.
  delete tribute_pictures;
  delete colour_bars;
}

// Looked up anew at each call, and null without a game or a world, so callers check it.
KVO_Player* DiplomacyDialog::me() const {
  VORSK_Game* g = the_vorsk_game();
  KVO_Game_World* w = g ? g->world : nullptr;
  return w ? w->get_player(w->local_player) : nullptr;
}

// The fee is a fraction of the amount sent: 0.25 means 25 percent on top. It is 0 when the player
// or the attribute is absent.
float DiplomacyDialog::fee_factor() const {
  KVO_Player* p = me();
  return p && p->attributes.size() > size_t(FEE_ATTRIBUTE) ? p->attributes[FEE_ATTRIBUTE] : 0.0f;
}

// What is left of a resource after the plans, their fees included. Planning takes nothing from the
// player's stock, which is read afresh here, so the result turns negative if the stock falls below
// what is already planned.
float DiplomacyDialog::remaining(int resource) const {
  KVO_Player* p = me();
  if (!p || resource < 0 || resource > 3 || p->attributes.size() <= size_t(resource)) return 0;
  return p->attributes[size_t(resource)] - planned_total[size_t(resource)];
}

// Puts the text in the first free place of labels, which the destructor frees, and fails when none
// is left.
bool DiplomacyDialog::label(int id, int x, int y, int w, int h, int centre, int wrap) {
  for (pnl_txt*& l : labels)
    if (!l) return create_label_by_id(this, &l, id, x, y, w, h, id == 9851 ? 1 : 11, centre, centre ? 0 : 1, wrap) != 0;
  return false;
}

// Creates all controls for the state at opening and returns false at the first that fails, which
// the constructor turns into error. Stances, tribute buttons and the market check are decided here
// once; later only the columns are refreshed.
bool DiplomacyDialog::build(panel* opener) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Player* self = me();
  if (!g || !g->world || !self) return false;
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 799, 529, "dlg_dip", 50014, 1)) return false;
  if (opener) set_fixed_position(opener->get_width() / 2 - 378, opener->get_height() / 2 - 237, 799, 529);
  // Pictures that do not load leave plain buttons and no colour bars.
  tribute_pictures = ui::shape_load("tradicon.shp", 50732);
  colour_bars = ui::shape_load("colbar.slp", 50792);

  if (!label(9851, 110, 31, 560, 30, 1, 0) || !create_label_by_id(this, &market_note, 9863, 552, 136, 175, 60, 11, 1, 0, 1))
    return false;
  struct Header {
    int id, x, y, w, h, centre;
  } const headers[] = {{9865, 249, 96, 80, 20, 0}, {9864, 332, 96, 210, 20, 1}, {9862, 37, 111, 130, 20, 0},
                       {9852, CIVILIZATION_X, 111, 80, 20, 0}, {9866, 249, 111, 80, 20, 0}, {9853, 332, 111, 70, 20, 1},
                       {9854, 402, 111, 70, 20, 1}, {9855, 472, 111, 70, 20, 1}, {9857, 388, 386, 300, 30, 0}};
  for (const Header& h : headers)
    if (!label(h.id, h.x, h.y, h.w, h.h, h.centre, 0)) return false;
  char fee_format[256] = {};
  ui::host::copy_string(9856, fee_format, sizeof fee_format);
  const std::string fee = format_number(fee_format, int(fee_factor() * 100));
  if (!create_label(this, &fee_label, fee.c_str(), 532, 106, 190, 30, 11, 1, 1, 0)) return false;

  const bool over = g->game_mode == MODE_GAME_OVER;
  const bool locked = g->get_teams_locked() != 0;
  const int me_number = self->player_number;
  const int players = int(g->world->players.size());
  for (int p = 1; p < players && p <= ROWS; ++p) {
    // Row k always shows player k + 1, so that OK finds each row's player again.
    const int k = p - 1;
    // Counted before the null check, so a missing player leaves an empty row and those after it
    // are still reached. The loops over rows therefore test for null controls.
    row_count = p;
    KVO_Player* them = g->world->get_player(p);
    if (!them) continue;
    Row& r = rows[size_t(k)];
    const int y = row_y(k);
    const bool own = p == me_number;
    if (own) own_row = k;
    const bool view_only = over || own || them->game_status != 0;
    // Font 8 is the dim one, used for a player with status 2 or, in a session, one whose machine
    // has left.
    const int font = them->game_status == 2 ? 8 : g->is_multiplayer() ? (machine_present(*g, p) ? 11 : 8) : 11;
    if (!create_label(this, &r.name, them->name.c_str(), 37, y, CIVILIZATION_X - 40, 30, font, 0, 1, 0)) return false;
    if (!create_label(this, &r.civilization, chat::civilization_text(*them).c_str(), CIVILIZATION_X, y, 80,
                      30, 11, 0, 1, 0))
      return false;
    // This label shows their stance towards the local player; the radio buttons show the local
    // player's stance towards them.
    const int theirs = them->get_diplomacy(me_number);
    if (!create_label_by_id(this, &r.stance, theirs == 0 ? 9853 : theirs == 1 ? 9854 : 9855, 249, y, 80, 30, 11, 0, 1,
                            0))
      return false;
    // The own row gets neither radio buttons nor tributes, and its missing buttons make
    // send_changes pass over it.
    if (own) {
      r.stance->set_active(0);
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      if (!create_radio_button(this, &r.stances[size_t(i)], STANCE_X[i], y, 30, 30, 0, STANCE_VALUE[i])) return false;
      r.stances[size_t(i)]->set_help_string_ids(30350 + i, -1);
    }
    // A second loop, because the group takes the whole array and all three buttons must exist
    // first.
    for (pnl_btn* b : r.stances) {
      b->set_radio_group(r.stances.data(), 3);
      if (locked || over) b->set_disabled(1);
    }
    r.stances[size_t(stance_index(self->get_diplomacy(p)))]->select_in_group();
    // The row keeps its stance buttons but gets no tribute buttons. With locked teams only allies
    // can be given tribute.
    if (view_only || g->get_game_type() == 6 || (locked && !self->is_ally(p))) continue;
    for (int c = 0; c < COLUMNS; ++c) {
      pnl_btn*& b = r.tribute[size_t(c)];
      if (!create_button(this, &b, "", nullptr, COLUMN_BUTTON_X[c], y, 40, 30, 11, 0, 0)) return false;
      b->set_help_string_ids(COLUMN_HELP[c], -1);
      if (tribute_pictures) {
        b->set_draw_type(10);
        b->set_picture(tribute_pictures, COLUMN_FRAME[c], 0, 0, 0, 0);
      }
    }
  }

  if (!create_check_box(this, &allied_victory, 352, 383, 30, 30, 0, 0)) return false;
  allied_victory->set_help_string_ids(30358, -1);
  allied_victory->set_state(self->get_allied_victory() ? 1 : 0);
  if (over || locked || g->settings().get_victory_type() == 11) allied_victory->set_disabled(1);
  // Once the game is over there is no OK or Clear, so nothing can be sent and Cancel takes the
  // focus below.
  if (!over) {
    if (!create_button_by_id(this, &ok_button, 4001, -1, 42, 423, 217, 30, 0, 0, 0)) return false;
    ok_button->set_help_string_ids(30001, -1);
    if (!create_button_by_id(this, &clear_button, 9859, -1, 274, 423, 217, 30, 0, 0, 0)) return false;
    clear_button->set_help_string_ids(30357, -1);
  }
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 506, 423, 217, 30, 0, 0, 0)) return false;
  cancel_button->set_help_string_ids(30002, -1);
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  if (!create_button_by_id(this, &help_button, 4009, -1, 692, 383, 30, 30, 0, 0, 0)) return false;

  // The stocks stand in the local player's own row, in the places where the other rows have their
  // tribute buttons.
  const int stock_y = row_y(own_row >= 0 ? own_row : 0);
  for (int c = 0; c < COLUMNS; ++c) {
    if (!create_label(this, &stock_labels[size_t(c)], "", COLUMN_STOCK_X[c], stock_y, 49, 30, 11, 0, 1, 0))
      return false;
    show_stock(c);
  }
  // A single object of type MARKET is enough. Without one, the note takes the place of the stocks,
  // and the fee and tribute buttons are inactive too.
  has_market = self->objects && self->objects->find_nearest(MARKET, 0, 0, 0, 0, nullptr, -1) != nullptr;
  market_note->set_active(has_market ? 0 : 1);
  for (pnl_txt* l : stock_labels) l->set_active(has_market ? 1 : 0);
  auto* research = dynamic_cast<VORSK_Player*>(self);
  // State 3 of the research hides the fee label only; plan_tribute goes on using fee_factor.
  const bool fee_gone = research && research->research_state && research->research_state->get_state(FEE_RESEARCH) == 3;
  fee_label->set_active(has_market && !fee_gone ? 1 : 0);

  // Must come after own_row and has_market are known, since both decide how the buttons are set.
  for (int c = 0; c < COLUMNS; ++c) refresh_column(c);
  panel* ring[3];
  int n = 0;
  for (pnl_btn* b : {ok_button, clear_button, cancel_button})
    if (b) ring[n++] = b;
  set_tab_order(ring, n);
  set_focused_child(ok_button ? ok_button : cancel_button);
  set_bevel_look(0);
  return true;
}

// Drops the fraction and shows 0 for a stock that has fallen below the plans.
void DiplomacyDialog::show_stock(int column) {
  pnl_txt* l = stock_labels[size_t(column)];
  if (!l) return;
  const float left = remaining(COLUMN_RESOURCE[size_t(column)]);
  char text[32];
  std::snprintf(text, sizeof text, "%ld", long(left > 0 ? left : 0));
  l->set_text(text);
}

// Sets one column's buttons in all rows and returns true when nothing more can be given from it,
// which plan_tribute uses as its test before adding.
bool DiplomacyDialog::refresh_column(int column) {
  VORSK_Game* g = the_vorsk_game();
  const bool exhausted = (g && g->game_mode == MODE_GAME_OVER) || remaining(COLUMN_RESOURCE[size_t(column)]) <= 0;
  for (int k = 0; k < row_count; ++k) {
    pnl_btn* b = rows[size_t(k)].tribute[size_t(column)];
    if (!b) continue;
    b->set_disabled(exhausted || k == own_row ? 1 : 0);
    b->set_active(has_market ? 1 : 0);
  }
  return exhausted;
}

// Adds one click's amount to a player's plan. The receiver's amount goes into planned without the
// fee, the full cost into planned_total. With a fee of 0.25 a step of 100 costs 125, so a stock of
// 300 allows two clicks and leaves 50; the third gives 50 / 1.25 = 40, for 240 planned and 300
// spent.
void DiplomacyDialog::plan_tribute(int row, int column) {
  const int r = COLUMN_RESOURCE[size_t(column)];
  // The stock may have shrunk since the button was last refreshed, so it is checked again before
  // anything is planned.
  if (refresh_column(column)) {
    show_stock(column);
    return;
  }
  // Ctrl gives everything that is left, Shift 500 at a time.
  const float step = ui::host::key_is_down(platform::VK_CONTROL) ? 30000.0f
                     : ui::host::key_is_down(platform::VK_SHIFT) ? 500.0f
                                                                 : 100.0f;
  const float fee = fee_factor();
  // A negative fee counts as none, so m is never below 1 and the division below is sound.
  const float m = 1.0f + (fee > 0 ? fee : 0.0f);
  const float left = remaining(r);
  float& amount = planned[size_t(row)][size_t(r)];
  if (left >= m * step) {
    amount += step;
    planned_total[size_t(r)] += m * step;
  } else {
    // Too little for a whole step: the rest is divided so that amount and fee together use up
    // exactly what is left.
    amount += left / m;
    planned_total[size_t(r)] += left;
  }
  show_stock(column);
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(amount));
  rows[size_t(row)].tribute[size_t(column)]->set_text(0, text);
  // The click may have used up the resource, and then the column has to be disabled in the other
  // rows as well.
  refresh_column(column);
}

void DiplomacyDialog::clear_plans() {
  for (auto& row : planned) row.fill(0.0f);
  // Reset before the columns are shown again, because remaining subtracts these totals.
  planned_total.fill(0.0f);
  for (Row& r : rows)
    for (pnl_btn* b : r.tribute)
      if (b) b->set_text(0, "");
  for (int c = 0; c < COLUMNS; ++c) {
    show_stock(c);
    refresh_column(c);
  }
}

// Sends only what differs from the player's present state: the allied victory flag first, then for
// each player the stance and after it the tributes. Without a player or a command object nothing
// is sent.
void DiplomacyDialog::send_changes() {
  VORSK_Game* g = the_vorsk_game();
  KVO_Player* self = me();
  auto* command = g && g->world ? dynamic_cast<VORSK_Command*>(g->world->command) : nullptr;
  if (!self || !command) return;
  const int flag = allied_victory && allied_victory->get_state() ? 1 : 0;
  if (allied_victory && flag != (self->get_allied_victory() ? 1 : 0))
    command->send_allied_victory(self->player_number, flag);
  auto* giver = dynamic_cast<VORSK_Player*>(self);
  for (int k = 0; k < row_count; ++k) {
    const Row& r = rows[size_t(k)];
    const int p = k + 1;
    if (p == self->player_number || !r.stances[0]) continue;
    // Stands if none of the three buttons reports being on.
    int chosen = STANCE_VALUE[2];
    for (int i = 0; i < 3; ++i)
      if (r.stances[size_t(i)]->get_state()) {
        chosen = STANCE_VALUE[i];
        break;
      }
    // Compared with the stance in force now, not the one at opening, so a change made meanwhile is
    // not sent twice.
    if (chosen != self->get_diplomacy(p)) command->send_diplomacy(self->player_number, p, int16_t(chosen));
    for (int resource : RESOURCE_SEND_ORDER)
      if (planned[size_t(k)][size_t(resource)] > 0 && giver)
        giver->send_tribute(p, int16_t(resource), planned[size_t(k)][size_t(resource)], fee_factor());
  }
}

void DiplomacyDialog::close() { chat::leave_dialog("Diplomacy Dialog", was_paused); }

// Code 1 is the press of a button; other codes and unknown senders go to the base class. Tribute
// buttons are found by comparing pointers, which gives the row and column to plan for.
intptr_t DiplomacyDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (!from || code != 1) return panel_ez::action(from, code, v1, v2);
  for (int k = 0; k < row_count; ++k)
    for (int c = 0; c < COLUMNS; ++c)
      if (from == rows[size_t(k)].tribute[size_t(c)]) {
        plan_tribute(k, c);
        return 1;
      }
  if (from == clear_button) {
    clear_plans();
    return 1;
  }
  if (from == help_button) {
    enter_help_mode();
    return 1;
  }
  if (from == cancel_button) {
    close();
    return 1;
  }
  if (from == ok_button) {
    // Sent before closing, while the buttons that hold the choices are still there to be read.
    send_changes();
    close();
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

void DiplomacyDialog::draw() {
  panel_ez::draw();
  VORSK_Game* g = the_vorsk_game();
  if (!colour_bars || !render_area || !g || !g->world) return;
  // Each row's bar, in the colour its player is shown in, lies behind the row's controls.
  if (!ui::area_lock(render_area, "DiplomacyDialog::draw")) return;
  // Keeps the bars inside the visible part of the dialog.
  ui::area_set_clip(render_area, clip_rect);
  for (int k = 0; k < row_count; ++k) {
    // Without a market the frames 8 further on are used, so the shape needs both sets.
    const int frame = chat::colour_bar(g->world->get_player(k + 1)) + (has_market ? 0 : 8);
    // The spacing repeats row_y with the bar 3 lower: the third row is at 196, its bar at 199. A
    // change to row_y has to be made here too.
    ui::shape_draw(render_area, colour_bars, frame, x + 36, y + 139 + 30 * k);
  }
  // Pairs with the lock above, so the loop must not return early.
  ui::area_unlock(render_area);
}
