// The Vote System Dialog.
#include "screens/vote_dialog.h"

#include <cstdio>
#include <cstring>

#include "app/core/chat_log.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_speed.h"
#include "media/kvo_color_table.h"
#include "media/span_renderer.h"
#include "platform/clock.h"
#include "platform/text_compare.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/mp_setup_rules.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {

// Collects the players' votes to wait, go on, or save and leave in a dialog over the Game Screen,
// and answers whether the game can continue, be saved or drop a player. The comm handler drives it
// through the callbacks set in attach_vote_dialog, which look the dialog up by panel name at each
// call. Local and received votes both pass through UpdateStatus into the status array; update adds
// silence and recovery to it, and the decision methods read it. Mode 0 and mode 1 follow different
// rules for continuing, and mode 1 can also close itself from update.
const ui::Rgb GREEN = ui::make_rgb(0, 255, 0), YELLOW = ui::make_rgb(255, 255, 0), RED = ui::make_rgb(255, 0, 0);
// Indexed directly by a status value, so the order must follow the status constants, with GONE at
// 13107 and NOT_RESPONDING at 9150. UpdateStatus checks the range before it reads here.
constexpr int STATUS_TEXT[6] = {9151, 9156, 13105, 9153, 13107, 9150};

std::string text_of(int id) {
  char buf[512] = {};
  if (VORSK_Game* g = the_vorsk_game()) g->copy_string(id, buf, sizeof buf);
  return buf;
}

// Guards numbers that arrive from outside before they are used as an index; player numbers start
// at 1, and entry 0 of the status arrays belongs to nobody.
bool valid_player(int p) { return p >= 1 && p <= 8; }

}  // namespace

KVO_Comm_Handler* VoteDialog::comm() const {
  VORSK_Game* g = the_vorsk_game();
  return g ? g->comm_handler : nullptr;
}

// Without a comm handler everybody counts as gone. Either of the handler's two drop records is
// enough, and a resigned player is gone too, but that last test needs the world and a game player
// behind the slot, so it is skipped until both exist.
bool VoteDialog::is_gone(int p) const {
  KVO_Comm_Handler* h = comm();
  if (!h || !h->is_player_present(p)) return true;
  if (h->is_player_dropped(p) || h->dropped[std::size_t(p)]) return true;
  VORSK_Game* g = the_vorsk_game();
  const int gp = g ? g->get_slot_player(p) : 0;
  const KVO_Player* player = g && g->world && gp > 0 ? g->world->get_player(gp) : nullptr;
  return player && player->resigned;
}

// The limit is inclusive: a player last heard exactly ms ago still counts as heard. p is not
// checked here and indexes last_heard directly; IAmHostOrHostCanidate can pass 0 as well as 1 to
// 8.
bool VoteDialog::heard_within(int p, std::uint32_t ms) const {
  KVO_Comm_Handler* h = comm();
  return h && platform::time_since(h->last_heard[std::size_t(p)]) <= ms;
}

// Null for a player without a row, which is normal: build gives rows just to slots that were in
// state 2 when the dialog opened. Callers must test the result.
VoteDialog::Row* VoteDialog::row_of(int p) {
  for (Row& r : rows)
    if (r.player == p) return &r;
  return nullptr;
}

const VoteDialog::Row* VoteDialog::row_of(int p) const { return const_cast<VoteDialog*>(this)->row_of(p); }

VoteDialog::VoteDialog(panel* parent, int vote_mode, const char* name, int value)
    : dialog_panel("Vote System Dialog"), mode(vote_mode), save_value(value) {
  // The name comes from another machine's save request: every machine saves under it, so
  // only a plain ".msx" name of the save folder is taken; anything else gets the default.
  const std::string asked = name ? name : "";
  // At least one character must stand before the extension: "a.msx" has 5 characters and goes on
  // to the plain name test, ".msx" has 4 and fails. A refused name leaves save_name empty, which
  // makes getGameCanSaveAndExit generate one.
  const bool msx = asked.size() > 4 && platform::equal_no_case(asked.substr(asked.size() - 4), ".msx");
  if (msx && stored_games::is_plain_name(asked)) save_name = asked;
  // Must come before build, which sets WAIT for the players it gives a row. Everyone else keeps
  // NO_VOTE for the decision methods.
  status.fill(NO_VOTE);
  previous_status.fill(NO_VOTE);
  VORSK_Game* g = the_vorsk_game();
  KVO_Comm_Handler* h = comm();
  // Records how many were present at the opening; update compares the current number with it
  // before it closes a mode 1 dialog.
  for (int j = 1; j <= 8 && h && g; ++j) {
    if (g->get_slot_player(j) <= 0) continue;
    const bool computer = h->get_player_state(j) == 4;
    if (h->is_player_present(j) || (!computer && !is_gone(j))) ++human_count;
  }
  // A constructor cannot return failure, so the flag tells open_vote_dialog_over_game to destroy
  // the half-built panel. The steps below use the buttons and must not run after a failed build.
  if (!build(parent)) {
    error = 1;
    return;
  }
  mCreationTime = platform::time_ms();
  if (h && h->get_player_state(h->get_my_player_number()) == 3) {
    vote_buttons[0]->set_disabled(1);
    vote_buttons[1]->set_disabled(1);
    vote_buttons[2]->set_text(0, "Exit");
  }
  // Players without a row are ignored by UpdateStatus. For the others this also catches anyone
  // already gone, who is shown as such instead of waiting.
  for (int j = 1; j <= 8; ++j) UpdateStatus(j, WAIT);
}

// Stops at the first control that cannot be made and returns false; the row frame picture is the
// one part that may be missing. The parent's own popup style is used when it has one, otherwise
// "dlg_men" with 50015.
bool VoteDialog::build(panel* parent) {
  panel_ez* over = dynamic_cast<panel_ez*>(parent);
  const char* info = over && *over->get_popup_info_name() ? over->get_popup_info_name() : "dlg_men";
  const int info_id = over && *over->get_popup_info_name() ? over->get_popup_info_id() : 50015;
  if (!setup(parent ? parent->get_render_area() : nullptr, parent, 520, 530, info, info_id, 1)) return false;
  // Without the picture the rows are shown without their frames.
  row_frame = ui::shape_load("dlg_plbn.shp", 50746);
  if (!create_label_by_id(this, &title, mode ? 9157 : 9159, 10, 3, 500, 40, 1, 1, 1, 1)) return false;
  const int heading_ids[3] = {13117, 13118, 13119}, heading_x[3] = {50, 240, 320};
  for (int i = 0; i < 3; ++i)
    if (!create_label_by_id(this, &headings[size_t(i)], heading_ids[i], heading_x[i], 37, 190, 30, 4, 0, 1, 0))
      return false;
  VORSK_Game* g = the_vorsk_game();
  KVO_Comm_Handler* h = comm();
  for (int j = 1; j <= 8 && h && g; ++j) {
    const int gp = g->get_slot_player(j);
    if (gp <= 0 || h->get_player_state(j) != 2) continue;
    Row r;
    r.player = j;
    r.game_player = gp;
    // Placed by row count, not player number, so skipped slots leave no gap. With eight rows the
    // last starts at 65 + 30 * 7 = 275 and ends at 305, above the vote buttons at 320. draw relies
    // on the same spacing.
    const int y = 65 + 30 * int(rows.size());
    if (!create_label(this, &r.name, h->name[std::size_t(j)].c_str(), 50, y, 190, 30, 11, 0, 1, 0)) return false;
    if (!create_label(this, &r.speed, "--", 240, y, 190, 30, 11, 0, 1, 0)) return false;
    if (!create_label_by_id(this, &r.status, 13104, 320, y, 190, 30, 11, 0, 1, 0)) return false;
    rows.push_back(r);
    status[std::size_t(j)] = WAIT;
  }
  if (!create_label_by_id(this, &vote_heading, 13115, 0, 320, 90, 30, 4, 1, 1, 0)) return false;
  // The order wait, go on, save and leave is also assumed by action and UpdateStatus, which pick
  // the buttons by index.
  const int vote_ids[3] = {9151, 13105, 9153}, vote_x[3] = {100, 240, 380};
  for (int i = 0; i < 3; ++i)
    if (!create_button_by_id(this, &vote_buttons[size_t(i)], vote_ids[i], -1, vote_x[i], 320, 130, 30, 10, 0, 0))
      return false;
  for (pnl_btn* b : vote_buttons) b->set_radio_group(vote_buttons.data(), 3);
  vote_buttons[0]->select_in_group();
  // Made in the non-zero mode alone, so in mode 0 there is no exit button to press.
  if (mode && !create_button_by_id(this, &exit_button, 13116, -1, 180, 495, 180, 30, 10, 0, 0)) return false;
  const int fonts[4] = {10, 10, 10, 10};
  if (!create_text(this, &chat_text, "", 10, 357, 500, 96, fonts, 0, 0, 0, 0, 0)) return false;
  if (!attach_scroll_bar(this, &chat_scroll, chat_text, 20)) return false;
  chat_text->set_bevel_type(3, 0);
  // What was said so far, oldest first: after a wrap the ring's oldest follow its newest.
  if (the_chat_log) {
    chat_text->clear_lines();
    const int newest = the_chat_log->get_position();
    auto append = [this](int i) {
      if (const char* line = the_chat_log->get_line(i)) chat_text->append_line(mp_setup::shown_chat_line(line).c_str());
    };
    // If the ring has wrapped and the newest line is at 2, this adds 3 up to the last entry, and
    // the loop after it adds 0, 1 and 2.
    if (the_chat_log->has_wrapped())
      for (int i = newest + 1; i < chat_log::LINES; ++i) append(i);
    for (int i = 0; i <= newest && i < chat_log::LINES; ++i) append(i);
    chat_text->scroll(7, 0, 1);
  }
  if (!create_label_by_id(this, &chat_heading, 9832, 0, 457, 75, 30, 4, 1, 1, 0)) return false;
  if (!create_edit(this, &chat_entry, "", 65, 0, 66, 462, 443, 23, 11, 0, 0, 0)) return false;
  add_rollover(chat_entry, 30800, -1);
  set_focused_child(chat_entry);
  return true;
}

// The allied check comes first because it reads the votes together with the running game. The
// handler's vote statuses are then reset so that none carry over into a later vote.
VoteDialog::~VoteDialog() {
  KVO_Comm_Handler* h = comm();
  // Those still voting when the dialog goes are all allies who win together: the game
  // cannot go on past its end for them.
  clear_continue_flag_when_allied([](int s) { return s != NO_VOTE && s != GONE && s != NOT_RESPONDING; });
  if (h) {
    h->reset_vote_statuses();
    h->clear_vote_dialog();
  }
  for (Row& r : rows) {
    delete r.name;
    delete r.speed;
    delete r.status;
  }
  delete title;
  for (pnl_txt* t : headings) delete t;
  delete vote_heading;
  for (pnl_btn* b : vote_buttons) delete b;
  delete exit_button;
  ui::shape_free(row_frame);
  delete chat_scroll;
  delete chat_text;
  delete chat_heading;
  delete chat_entry;
}

void VoteDialog::UpdateStatus(int p, int s) {
  Row* r = row_of(p);
  KVO_Comm_Handler* h = comm();
  if (!r || !h) return;
  // Being gone overrides whatever vote was passed in, even one out of range, so a late vote cannot
  // bring a departed player back into the count.
  if (is_gone(p)) {
    status[std::size_t(p)] = GONE;
    r->status->set_text_by_id(13107);
    h->set_player_vote(p, 2);
    return;
  }
  // Values from a peer outside the table are not votes.
  if (s < WAIT || s > NOT_RESPONDING) return;
  r->status->set_text_by_id(STATUS_TEXT[s]);
  if (s == GONE) h->set_player_vote(p, 3);
  status[std::size_t(p)] = s;
  // Keeps the local radio buttons in step when the status did not come from a click. Each machine
  // announces just its own player's decision to go on, so the chat line is not repeated by every
  // peer.
  if (p == h->get_my_player_number()) {
    vote_buttons[s == GO_ON ? 1 : s == SAVE_AND_LEAVE ? 2 : 0]->select_in_group();
    if (s == GO_ON && mode == 0) h->send_chat_to_all(text_of(13122));
  }
}

// Prefers the player's display colour to its own colour. Without a table the slot colour gives the
// base: 1 gives 32, 8 gives 144, and anything outside 1 to 8 is treated as 1.
int VoteDialog::row_colour_base(const Row& r) const {
  VORSK_Game* g = the_vorsk_game();
  const KVO_Player* p = g && g->world ? g->world->get_player(r.game_player) : nullptr;
  const KVO_Color_Table* t = p ? (p->display_color ? p->display_color : p->own_color) : nullptr;
  if (t) return t->colors[0];
  // Before the world has its players: the slot's colour, 1 to 8, over Gaia's range.
  const int colour = g ? g->settings().get_slot_color(r.player - 1) : 0;
  return 16 + 16 * (colour >= 1 && colour <= 8 ? colour : 1);
}

void VoteDialog::draw() {
  dialog_panel::draw();
  if (!row_frame || !render_area || rows.empty()) return;
  if (!ui::area_lock(render_area, "VoteDialog::draw")) return;
  ui::area_set_clip(render_area, clip_rect);
  // The span colour is shared drawing state, so it is put back after the rows; otherwise later
  // drawing would take the last row's colour.
  const int before = span_get_player_color1();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    span_set_player_color(row_colour_base(rows[k]));
    ui::shape_draw(render_area, row_frame, 0, x + 50, y + 67 + 30 * int(k));
  }
  span_set_player_color(before);
  ui::area_unlock(render_area);
}

void VoteDialog::update() {
  KVO_Comm_Handler* h = comm();
  if (!h) return;
  const std::uint32_t now = platform::time_ms();
  const int me = h->get_my_player_number();
  // The unsigned difference stays right when the millisecond clock wraps. A zero time stands for
  // "never refreshed" and lets the first call through.
  if (now - last_speed_refresh >= SPEED_REFRESH_MS || last_speed_refresh == 0) {
    last_speed_refresh = now;
    for (Row& r : rows) {
      const int speed = h->speed ? h->speed->get_player_speed(r.player) : -1;
      // Tested before the speed itself, so a silent player shows a red "--" even when a number is
      // available. One's own row and unknown speeds are blanked.
      if (status[std::size_t(r.player)] == NOT_RESPONDING) {
        r.speed->set_text("--");
        r.speed->set_text_color(RED, 0);
        r.speed->set_active(1);
      } else if (speed < 0 || r.player == me) {
        r.speed->set_text("");
        r.speed->set_active(0);
      } else {
        char b[16];
        std::snprintf(b, sizeof b, "%d", speed);
        r.speed->set_text(b);
        // 500 is still green, 501 to 1100 yellow, and 1101 upwards red.
        r.speed->set_text_color(speed <= 500 ? GREEN : speed <= 1100 ? YELLOW : RED, 0);
        r.speed->set_active(1);
      }
    }
  }
  if (mode == 1) {
    bool everyone_here = true;
    int present = 0;
    for (int p = 1; p <= 8; ++p) {
      if (h->is_player_present(p) && !is_gone(p)) ++present;
      // Looks at all eight numbers, so a smaller game normally clears the flag. With four players
      // and the other slots not in state 2, the dialog closes once the present count is again the
      // 4 of the opening and all have caught up.
      if (p != me && (h->get_player_state(p) != 2 || is_gone(p))) everyone_here = false;
    }
    if (!everyone_here && present == human_count && h->all_players_caught_up()) {
      // This destroys the dialog, so the return must follow at once; the loop below would read
      // freed members.
      close_vote_dialog();
      return;
    }
  }
  for (int p = 1; p <= 8; ++p) {
    if (p == me || !h->is_player_present(p)) continue;
    const int s = status[std::size_t(p)];
    // The vote is put aside before silence replaces it. When the player is heard again, the branch
    // below restores it through UpdateStatus, which checks anew whether the player has gone.
    // Players already GONE are left alone.
    if (!heard_within(p, SILENT_MS) && s != GONE && s != NOT_RESPONDING) {
      if (Row* r = row_of(p)) {
        previous_status[std::size_t(p)] = s;
        status[std::size_t(p)] = NOT_RESPONDING;
        r->status->set_text_by_id(9150);
      }
    } else if (s == NOT_RESPONDING && heard_within(p, SILENT_MS)) {
      UpdateStatus(p, previous_status[std::size_t(p)]);
    }
  }
}

// In mode 0 a single GO_ON is enough, even while others wait. Otherwise a waiting, saving or
// silent player holds the game, while GONE and NO_VOTE do not. Although const, a true answer can
// also change the Game Screen's game over option.
bool VoteDialog::getGameCanContinue() const {
  // Over all eight players: one without a row keeps "no vote", so in a stall everyone
  // waiting ends the vote only when nobody is missing.
  bool all_wait = true, any_go_on = false, blocked = false;
  for (int p = 1; p <= 8; ++p) {
    const int s = status[std::size_t(p)];
    all_wait = all_wait && s == WAIT;
    any_go_on = any_go_on || s == GO_ON;
    blocked = blocked || s == WAIT || s == SAVE_AND_LEAVE || s == NOT_RESPONDING;
  }
  if (!(mode == 1 && all_wait) && !(mode == 0 && any_go_on) && blocked) return false;
  // Those who go on are all allies who win together: the game cannot go on past its end.
  clear_continue_flag_when_allied([](int s) { return s == GO_ON; });
  return true;
}

// The caller's test picks the players; each pair must be allied both ways and both must have
// allied victory set, or nothing changes. A list with no pair in it passes.
void VoteDialog::clear_continue_flag_when_allied(const std::function<bool(int status)>& counts) const {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !g->world) return;
  std::vector<const KVO_Player*> players;
  for (int p = 1; p <= 8; ++p) {
    if (!counts(status[std::size_t(p)])) continue;
    const int gp = g->get_slot_player(p);
    players.push_back(gp > 0 ? g->world->get_player(gp) : nullptr);
  }
  for (const KVO_Player* a : players)
    for (const KVO_Player* b : players) {
      if (a == b) continue;
      if (!a || !b || !a->is_ally(b->player_number) || !b->is_ally(a->player_number) || !a->get_allied_victory() ||
          !b->get_allied_victory())
        return;
    }
  if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen")))
    screen->set_game_over_option(0);
}

// One player who waits, goes on or is silent prevents the save; GONE and NO_VOTE do not. The
// outputs are written on success alone, and either pointer may be null. A name accepted in the
// constructor wins over a generated one.
bool VoteDialog::getGameCanSaveAndExit(std::string* name, int* value) const {
  for (int p = 1; p <= 8; ++p) {
    const int s = status[std::size_t(p)];
    if (s == WAIT || s == GO_ON || s == NOT_RESPONDING) return false;
  }
  VORSK_Game* g = the_vorsk_game();
  if (name) {
    if (!save_name.empty()) *name = save_name;
    else if (g) *name = mp_screen_services().make_save_name(*g, text_of(9954).c_str(), true);
  }
  if (value) *value = save_value;
  return true;
}

// The dialog itself must be older than DROP_MS, so everyone gets that long after it opens, even a
// player who had been silent before.
bool VoteDialog::getDropRecommended(int p) const {
  KVO_Comm_Handler* h = comm();
  if (!h || !valid_player(p)) return false;
  return platform::time_since(mCreationTime) > DROP_MS && !heard_within(p, DROP_MS) && h->is_player_present(p);
}

// The first player in the scan who is in state 2 and recently heard is the candidate, and the
// answer is whether that is the local one. With host 7 the order is 7, 8, 0, 1 up to 6. While the
// dialog is young the silence test is waived, so a quiet host keeps its role.
bool VoteDialog::IAmHostOrHostCanidate() const {
  KVO_Comm_Handler* h = comm();
  if (!h) return false;
  if (h->is_host_machine()) return true;
  const int host = h->get_host_player_number();
  const bool young = platform::time_since(mCreationTime) <= DROP_MS;
  // The host first, then the players after it, wrapping past 8 to 0.
  for (int k = 0; k <= 8; ++k) {
    const int p = (host + k) % 9;
    if (h->get_player_state(p) != 2) continue;
    if (young || heard_within(p, DROP_MS)) return p == h->get_my_player_number();
  }
  return false;
}

void VoteDialog::add_chat_line(const char* line) {
  VORSK_Game* g = the_vorsk_game();
  if (!line || !chat_text || !g || !g->is_multiplayer()) return;
  chat_text->append_line(mp_setup::shown_chat_line(line).c_str());
  chat_text->scroll(7, 0, 1);
  chat_text->set_redraw(1);
}

// Destroys the object it is called on, so callers must not touch members afterwards. The Game
// Screen is made current first, so that the current panel is not the one being destroyed.
void VoteDialog::close_vote_dialog() {
  KVO_Comm_Handler* h = comm();  // before the dialog goes
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("Vote System Dialog");
  if (h) h->clear_vote_dialog();
}

int VoteDialog::handle_user_command(uintptr_t wparam, intptr_t lparam) {
  // The number is checked before it is used as an index; a bad one goes to the base class. A valid
  // player without a row still counts as handled.
  if ((wparam == COMM_OTHER_PLAYER_DROPPED || wparam == KVO_WM_COMM_PLAYER_RESIGNED) && valid_player(int(lparam))) {
    if (Row* r = row_of(int(lparam))) {
      status[std::size_t(lparam)] = GONE;
      r->status->set_text_by_id(13107);
    }
    return 1;
  }
  return dialog_panel::handle_user_command(wparam, lparam);
}

void VoteDialog::send_chat() {
  VORSK_Game* g = the_vorsk_game();
  char typed[128] = {};
  chat_entry->get_text_trimmed(typed, sizeof typed);
  if (!g || !*typed) return;
  KVO_Comm_Handler* h = comm();
  // A text taken as a cheat is not sent as chat. The entry is cleared in either case, and also in
  // game mode 5, where nothing is sent.
  if (!g->check_cheat(h ? h->get_my_player_number() : 1, typed)) {
    if (g->is_multiplayer()) {
      if (g->game_mode != 5 && h) h->send_chat_to_all(typed);
    } else if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"))) {
      screen->add_message(typed, 0);
    }
  }
  chat_entry->set_text("");
}

// Byte 8 carries the vote and byte 12 the mode, with the rest zero. The local status is set here
// directly, without waiting for the record to come back.
void VoteDialog::vote(int value) {
  KVO_Comm_Handler* h = comm();
  if (!h) return;
  std::uint8_t record[16] = {};
  record[8] = std::uint8_t(value);
  record[12] = std::uint8_t(mode);
  h->send_vote(record);
  UpdateStatus(h->get_my_player_number(), value);
}

intptr_t VoteDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from && from == chat_entry && code == 0) {
    send_chat();
    return 1;
  }
  for (int i = 0; i < 3; ++i)
    if (from && from == vote_buttons[size_t(i)] && code == 1) {
      vote(i == 0 ? WAIT : i == 1 ? GO_ON : SAVE_AND_LEAVE);
      return 1;
    }
  if (from && from == exit_button && code == 1) {
    KVO_Comm_Handler* h = comm();
    // The handler is told before the dialog closes, and the game pointer is fetched beforehand
    // too, since nothing of the dialog may be used once it is closed.
    if (h) h->set_player_vote(h->get_my_player_number(), 2);
    VORSK_Game* g = the_vorsk_game();
    // The game ends for this player alone; the dialog does not outlive it.
    close_vote_dialog();
    if (g) mp_screen_services().end_game_for_local_player(*g);
    return 1;
  }
  return dialog_panel::action(from, code, v1, v2);
}

VoteDialog* find_vote_dialog() { return dynamic_cast<VoteDialog*>(the_panel_system.find_panel("Vote System Dialog")); }

// An open dialog is kept as it is, and the new mode, name and value are ignored. The pointer is
// not stored: the panel is found and destroyed by name from here on.
bool open_vote_dialog_over_game(int vote_mode, const std::string& name, int value) {
  if (find_vote_dialog()) return true;
  panel* screen = the_panel_system.find_panel("Game Screen");
  if (!screen) return false;
  auto* d = new VoteDialog(screen, vote_mode, name.empty() ? nullptr : name.c_str(), value);
  if (d->error) {
    ui::destroy_panel("Vote System Dialog");
    return false;
  }
  return true;
}

// The callbacks capture nothing and cope with a dialog that has closed in between: without one,
// the questions answer false and the updates do nothing. create_vote_dialog opens mode 0 with the
// save name and value, open_vote opens mode 1 without them.
void attach_vote_dialog(KVO_Comm_Handler& h) {
  KVO_Comm_Host& host = h.host_record;
  host.vote_dialog_exists = [] { return find_vote_dialog() != nullptr; };
  host.create_vote_dialog = [](const std::string& name, int value) { return open_vote_dialog_over_game(0, name, value); };
  host.update_vote_dialog = [](int player, int s) {
    VoteDialog* d = find_vote_dialog();
    if (d) d->UpdateStatus(player, s);
    return d ? 1 : 0;
  };
  host.open_vote = [] { open_vote_dialog_over_game(1, std::string(), 0); };
  host.refresh_vote_dialog = [] {
    if (VoteDialog* d = find_vote_dialog()) d->update();
  };
  host.vote_can_continue = [] {
    VoteDialog* d = find_vote_dialog();
    return d && d->getGameCanContinue();
  };
  host.vote_can_save_and_exit = [](std::string* name, int* value) {
    VoteDialog* d = find_vote_dialog();
    return d && d->getGameCanSaveAndExit(name, value);
  };
  host.vote_drop_player = [](int player) {
    VoteDialog* d = find_vote_dialog();
    // Both must hold, so of the machines that see the silence, the one that takes itself for the
    // host acts. By then the dialog is past DROP_MS, so the candidate must have been heard
    // recently.
    return d && d->getDropRecommended(player) && d->IAmHostOrHostCanidate();
  };
  host.close_vote_dialog = [] {
    if (VoteDialog* d = find_vote_dialog()) d->close_vote_dialog();
  };
}
