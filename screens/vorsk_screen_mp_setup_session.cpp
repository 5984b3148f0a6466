// The game setup screen in a session: each machine's rows from the session's players, the
// host's rights over the settings and every other row, each player's own choices sent as
// pregame messages, readiness, chat, the countdown and the start for every machine, and
// the communications events of the screen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/chat_log.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

using namespace mp_setup;

namespace {

// The colour values keep red in the lowest byte, so 0x0000FF is red and 0x00FFFF, red plus green,
// is yellow.
constexpr ui::Rgb GREEN = 0x00FF00, RED = 0x0000FF, YELLOW = 0x00FFFF, WHITE = 0xFFFFFF;
// The most lines the chat area holds; add_notice_line deletes the oldest line once this count is
// reached.
constexpr int CHAT_LINES = 100;
constexpr std::uint8_t TRANSFER_GREEN = 15;   // the palette's bright interface green

std::string text_of(VORSK_Game* g, int id) {
  // The buffer starts zeroed, so without a game the result is an empty string rather than stray
  // bytes.
  char buf[512] = {};
  if (g) g->copy_string(id, buf, sizeof buf);
  return buf;
}

// Test switch: SKARN_TEST_START_PLAYERS=n makes every machine tick its ready box and the
// host start once n players are present and ready.
int test_start_players() {
  const char* e = std::getenv("SKARN_TEST_START_PLAYERS");
  // An unset or empty switch gives 0, and so does text that is no number; 0 leaves every test
  // action of this screen off.
  return e && *e ? std::atoi(e) : 0;
}
// With it, SKARN_TEST_UNTICK_ONCE=1 makes a client untick its box when the first countdown
// comes and tick it again once the host has cancelled it; and each machine prints the
// lines of its chat area.
bool test_untick_once() {
  const char* e = std::getenv("SKARN_TEST_UNTICK_ONCE");
  // Only the first character counts, and an unset switch reads as off.
  return e && *e == '1';
}

// Read again at every call like the other switches; session_idle acts on it only while the
// start-players switch is set too.
bool test_record() {
  const char* e = std::getenv("SKARN_TEST_RECORD");
  return e && *e == '1';
}

// SKARN_TEST_MAP_SCRIPT=name: the host chooses the custom map script of that name from its
// random map folder, by the map style and map lists, as it hosts.
std::string test_map_script() {
  const char* e = std::getenv("SKARN_TEST_MAP_SCRIPT");
  return e ? e : "";
}

// The game start reads the session's player kinds: humans (a present player) and computers.
void take_session_states(VORSK_Game& g, KVO_Comm_Handler& h) {
  // State 5 is folded into STATE_HUMAN, because the rows treat both as a present player. Whatever
  // is neither human nor computer, such as a closed or open slot, becomes 0. The slots here run
  // from 1 to 8, while the rows run from 0 to 7.
  for (int slot = 1; slot <= 8; ++slot) {
    const int s = h.get_player_state(slot);
    g.slot_states[slot] = s == 5 ? STATE_HUMAN : s == STATE_HUMAN || s == STATE_COMPUTER ? s : 0;
  }
}

}  // namespace

// Null when there is no game as well as when the game has no handler, so callers test this one
// pointer before using the session.
KVO_Comm_Handler* VORSK_Screen_MP_Setup::comm() const {
  VORSK_Game* g = game();
  return g ? g->comm_handler : nullptr;
}

bool VORSK_Screen_MP_Setup::multiplayer() const {
  VORSK_Game* g = game();
  return g && g->is_multiplayer() && comm() && comm()->multiplayer;
}

// A game alone counts as hosted, so code shared by both forms can ask for the host's rights
// without a separate test. The order matters: multiplayer() has to hold before comm() may be
// followed.
bool VORSK_Screen_MP_Setup::is_host() const { return !multiplayer() || comm()->host; }

// Player numbers count from 1 and rows from 0, so player 3 sits in row 2. In a session the result
// is -1 while this machine has no number from 1 to ROWS; callers must check that before they index
// a row with it.
int VORSK_Screen_MP_Setup::local_row() const {
  if (!multiplayer()) return 0;
  const int n = comm()->get_my_player_number();
  return n >= 1 && n <= ROWS ? n - 1 : -1;
}

// ---- construction ---------------------------------------------------------------------------

bool VORSK_Screen_MP_Setup::build_session_controls() {
  for (int i = 0; i < ROWS; ++i) {
    Row& r = rows[size_t(i)];
    const int y = row_top(true, i);
    if (!create_label(this, &r.speed_label, "", 193, y + 3, 28, 22, 6, 0, 1, 0)) return false;
    if (!create_label(this, &r.version_label, "", 422, y, 29, 24, 6, 0, 1, 0)) return false;
    // The file-transfer bar under the name: a bright green percent bar, shown while the
    // player receives a file.
    if (!create_label(this, &r.transfer_bar, "", 54, y + 21, 138, 5, 0, 0, 1, 0)) return false;
    // Bar and background share one palette colour, and the bar starts hidden. show_transfer brings
    // it up with the first percentage it hears and hides it again at the end of the transfer.
    r.transfer_bar->set_background(4, TRANSFER_GREEN);
    r.transfer_bar->set_progress_bar(138, TRANSFER_GREEN);
    r.transfer_bar->set_active(0);
  }
  if (!create_label_by_id(this, &chat_heading, 9687, 35, 283, 100, 20, 4, 0, 0, 1)) return false;
  if (!create_label(this, &chat_text, "", 35, 303, 432, 136, 10, 0, 0, 1)) return false;
  chat_text->set_alignment(0, 0);
  chat_text->set_bevel_type(3, 0);
  if (!create_scroll_bar(this, &chat_bar, chat_text, 467, 303, 20, 136, 0)) return false;
  if (!create_edit(this, &chat_entry, "", 247, 0, 35, 445, 452, 23, 10, 0, 0, 0)) return false;
  add_rollover(chat_text, 30205, -1);
  add_rollover(chat_entry, 30206, -1);
  if (!create_check_box(this, &ready_box, 70, 498, 37, 37, 0, 0)) return false;
  if (!create_label_by_id(this, &ready_label, 9663, 110, 500, 150, 37, 0, 0, 1, 0)) return false;
  ready_label->set_text_color(WHITE, 0);
  add_rollover(ready_box, 30210, -1);
  // The address button is built for the host alone, so the pointer stays null on a joiner. The
  // start button exists on both: the host's stays disabled until its ready box is ticked, a
  // joiner's is hidden, since a joiner starts on the launch event.
  if (is_host()) {
    if (!create_button_by_id(this, &address_button, 9711, -1, 320, 498, 37, 37, 11, 0, 0)) return false;
    add_rollover(address_button, 30209, -1);
    add_rollover(start_button, 30213, -1);
    start_button->set_disabled(1);
  } else {
    start_button->set_active(0);
  }
  return true;
}

// ---- the rows -------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::fill_session_rows() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  // Clamped because the count bounds the visible rows: at least one row is shown and never more
  // than exist, whatever the settings hold.
  const int players = std::clamp(g->get_number_players(), 1, ROWS);
  const int me = local_row();
  const bool host = is_host();
  bool send_colour = false;
  for (int i = 0; i < ROWS; ++i) {
    Row& r = rows[size_t(i)];
    panel* all[] = {r.name_list, r.name_label, r.civ_list, r.civ_label, r.colour_button, r.colour_label,
                    r.team_button, r.team_label, r.speed_label, r.version_label};
    // Rows past the player count lose all their controls. Clearing row_values_shown makes the row
    // start from the settings again if the count grows later.
    if (i >= players) {
      for (panel* p : all) p->set_active(0);
      if (r.transfer_bar) r.transfer_bar->set_active(0);
      row_values_shown[size_t(i)] = false;
      continue;
    }
    const int state = h->get_player_state(i + 1);
    const bool present = state == STATE_HUMAN || state == 5;
    const bool computer = state == STATE_COMPUTER;
    const bool local = i == me;
    const bool row_ready = h->readiness[size_t(i + 1)][0] != 0;
    r.version_label->set_text(present ? g->get_slot_version_text(i) : "");
    r.version_label->set_active(present);
    // A slot without a present player cannot be receiving a file, so a bar left over from a player
    // who has gone is emptied and hidden here.
    if (!present && r.transfer_bar) {
      r.transfer_bar->set_percentage(0);
      r.transfer_bar->set_active(0);
    }

    // Another machine's player who is still choosing keeps the values his own messages sent;
    // a player this machine has not heard choose yet (it joined after his last choice)
    // shows the values the host's settings give him.
    const bool follows_messages = present && !local && !row_ready && row_values_shown[size_t(i)];
    if (!follows_messages) {
      show_row_colour(i);
      show_row_team(i);
      show_row_civ(i);
    }
    row_values_shown[size_t(i)] = present;
    // Being ready freezes a machine's choices: its own row, and for the host the computer rows
    // too, switch from lists and buttons to labels until the box is unticked.
    const bool own_controls = local && !ready;
    const bool host_computer = host && computer && !ready;
    r.colour_button->set_active(own_controls);
    r.colour_button->set_disabled(0);
    r.colour_label->set_active(!own_controls && present);
    r.team_button->set_active((own_controls || host_computer) && teams_allowed);
    r.team_button->set_disabled(0);
    r.team_label->set_active(!(own_controls || host_computer) && (present || computer) && teams_allowed);
    r.civ_list->set_active(own_controls || host_computer);
    r.civ_label->set_active(!(own_controls || host_computer) && (present || computer));

    // The name: line 0 is a present human's name.
    const ui::Rgb colour = present && !row_ready ? RED : GREEN;
    r.name_list->set_text_color(colour, 0);
    r.name_label->set_text_color(colour, 0);
    // A present player whose list does not yet begin with a human line is new since the last
    // refresh. This must be tested before the line is deleted and inserted again below, as
    // afterwards every present row would look old.
    if (present && r.name_list->get_line_id(0) != STATE_HUMAN && !local) send_colour = true;
    // The human line is removed and put back on each refresh, so the list never gathers a second
    // one and a changed name shows. When the player has gone, only the removal happens and the
    // line matching the slot's state is chosen.
    if (r.name_list->get_line_count() > 0 && r.name_list->get_line_id(0) == STATE_HUMAN) r.name_list->delete_line(0);
    if (present) {
      const std::string& name = h->name[size_t(i + 1)];
      r.name_list->insert_line(0, name.c_str(), STATE_HUMAN);
      r.name_list->set_current_line(0);
    } else {
      const int at = r.name_list->find_line_by_id(state);
      r.name_list->set_current_line(at >= 0 ? at : 0);
    }
    const char* name = r.name_list->get_current_text();
    r.name_label->set_text(name ? name : "");
    // Only the host, while not ready, gets the list that opens, closes or fills a slot, and never
    // for its own row; everyone else sees the same text as a label.
    const bool list = host && !local && !ready;
    r.name_list->set_active(list);
    r.name_label->set_active(!list);
  }
  // A newcomer has not heard the choices sent before it came, so this machine tells its colour
  // again. That happens once after the loop however many arrived, and not at all while no colour
  // is pending.
  if (send_colour && pending_colour) comm()->send_pregame_code('5', pending_colour, 0, -1);
  set_redraw(1);
}

void VORSK_Screen_MP_Setup::apply_player_choice(int message, int slot, std::int32_t value) {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  // A message about this machine's own row is ignored: its controls, not an echo from elsewhere,
  // decide that row. Slots outside 1 to ROWS are dropped before they can become an index.
  if (!g || !h || h->compute_link_level() > 12 || slot < 1 || slot > ROWS || slot - 1 == local_row()) return;
  // The validity check is told whether the sender is the host, as the allowed values depend on it.
  // A value that fails is dropped without changing the settings or the row.
  const bool from_host = slot == h->get_host_player_number();
  if (!pregame_value_valid(message, value, g->civilization_count_minus_one + 1, from_host)) return;
  const int row = slot - 1;
  switch (message) {
    case 6096:
      g->settings().set_slot_color(row, value);
      show_row_colour(row);
      break;
    case 6097:
      g->settings().set_slot_civilization(row, value);
      show_row_civ(row);
      break;
    case 6098:
      g->set_team(row, value);
      show_row_team(row);
      break;
    default:
      return;
  }
  set_redraw(1);
}

// A choice in one of the rows: 0 civilization, 1 colour, 2 team.
void VORSK_Screen_MP_Setup::session_choice(int row, int kind) {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  Row& r = rows[size_t(row)];
  const bool host = is_host();
  const bool local = row == local_row();
  int value = 0;
  char code = 0;
  if (kind == 0) {
    value = r.civ_list->get_current_line_id();
    g->settings().set_slot_civilization(row, value);
    // The pending civilization and team are kept only by a joiner, while the colour is kept by the
    // host as well, because fill_session_rows sends pending_colour to newcomers from every
    // machine.
    if (local && !host) pending_civilization = value;
    code = '4';
    show_row_civ(row);
  } else if (kind == 1) {
    value = r.colour_button->get_state_value();
    g->settings().set_slot_color(row, value);
    if (local) pending_colour = value;
    code = '5';
    show_row_colour(row);
  } else {
    // The button counts its states from 0 and the settings count teams from 1, so state 2 is
    // stored and sent as team 3.
    value = r.team_button->get_state() + 1;
    g->set_team(row, value);
    if (local && !host) pending_team = value;
    code = '6';
    show_row_team(row);
  }
  // The host's settings are the ones every machine receives, so a change in any row goes out at
  // once and nothing is left for a later send.
  if (host) {
    g->send_game_options();
    options_changed = false;
  }
  // Only a player's own row travels as his choice; the host's computer rows go with the settings.
  if (local) h->send_pregame_code(code, value, 0, -1);
}

// ---- readiness --------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::publish_readiness(bool ready_now) {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  std::array<std::int32_t, 8> v{};
  // When not ready, all eight values stay 0. The host's host_update_players passes over zeros, so
  // a player who unticks does not wipe the choices already taken from him.
  if (ready_now) {
    v[0] = 1;
    // The host publishes only the flag, since its row is already part of the settings it sends. A
    // joiner adds civilization, player number, colour, team, scenario checksum and version code;
    // value 5 stays 0. host_update_players reads these by the same indexes, so both must change
    // together.
    if (!is_host()) {
      const int me = local_row();
      const Row& r = rows[size_t(std::max(me, 0))];
      v[1] = r.civ_list->get_current_line_id();
      v[2] = me + 1;
      v[3] = r.colour_button->get_state_value();
      v[4] = r.team_button->get_state() + 1;
      v[6] = std::int32_t(pending_checksum);
      v[7] = LOCAL_VERSION_CODE;
    }
  }
  h->set_my_readiness(v);
  // Remembering what was published lets client_update_params tell whether the checksum has moved
  // since and the values must go out again.
  readiness_published = true;
  published_checksum = pending_checksum;
}

void VORSK_Screen_MP_Setup::drop_readiness(bool keep_tick) {
  // Nothing happens when the machine is not ready, so callers may use this freely; session_summary
  // therefore notes the old state before it calls.
  if (!ready) return;
  ready = false;
  // The test switch ticks the box again once it may.
  test_ready_done = false;
  publish_readiness(false);
  if (ready_box && !keep_tick) ready_box->set_state(0);
  if (chat_entry) set_focused_child(chat_entry);
  if (is_host()) {
    if (start_button) start_button->set_disabled(1);
    if (countdown_start) cancel_countdown();
  }
  fillPlayers();
}

// A joiner's copy of the host's scenario: missing, or not the host's (its stamp differs).
static bool scenario_differs(VORSK_Game& g, const KVO_Scenario* info, std::uint32_t local_sum) {
  // A scenario that could not be read counts as different, and so does any checksum other than the
  // one in the settings. The caller passes the checksum of its own file, which session_summary
  // worked out.
  return !info || local_sum != g.settings().getFileChecksum();
}

int VORSK_Screen_MP_Setup::transfer_refusal() const {
  KVO_Comm_Handler* h = comm();
  if (!h || !multiplayer()) return 0;
  // A running transfer is tested before an awaited one, so when both hold, the player reads the
  // notice about moving files.
  if (h->is_script_requested() || h->is_sending_file() || h->is_receiving_file()) return 9787;
  if (h->get_restore_slot_flag() || h->has_pending_file()) return 9717;
  return 0;
}

void VORSK_Screen_MP_Setup::ready_clicked() {
  VORSK_Game* g = game();
  if (!g || !ready_box) return;
  // The box has already changed by the time this runs, so its state is the wish, not the present
  // readiness. Each refusal below must set it back to 0, or it would show a tick while ready is
  // still false.
  const bool ticking = ready_box->get_state() != 0;
  // Nobody is ready while a file is on its way or a restored game's slot waits for its save.
  if (const int busy = ticking ? transfer_refusal() : 0) {
    ready_box->set_state(0);
    popup_ok_dialog_by_id(busy, nullptr, 450, 100, 1);
    return;
  }
  if (ticking) {
    // Slot version 0 means that no version is known and lets the tick through; only a known
    // version that differs from this machine's is refused.
    if (!is_host() && g->get_slot_version(0) != LOCAL_VERSION_CODE && g->get_slot_version(0) != 0) {
      ready_box->set_state(0);
      popup_ok_dialog_by_id(9699, nullptr, 450, 100, 1);
      return;
    }
    // A joiner plays the host's scenario only: another copy of it would play another game.
    if (!is_host() && g->is_scenario_game() && g->get_scenario_name() && *g->get_scenario_name() &&
        scenario_differs(*g, scenario_info.get(), pending_checksum)) {
      ready_box->set_state(0);
      popup_ok_dialog(format_text(text_of(g, 20620), g->get_scenario_name()).c_str(), nullptr, 450, 100, 1);
      return;
    }
    // The host's lists are written to the settings before it becomes ready, because the options
    // sent at the end of this method are built from the settings and not from the controls.
    if (is_host()) store_settings();
    publish_readiness(true);
    ready = true;
  } else {
    publish_readiness(false);
    ready = false;
  }
  // With the box settled, typing goes back to the chat line. The rows and settings are refreshed
  // only after ready has its new value, as they lock or open by it.
  set_focused_child(chat_entry);
  fillPlayers();
  update_settings_controls(0);
  if (is_host()) {
    if (countdown_start) cancel_countdown();
    // This has to follow cancel_countdown: its notice enables the host's start button through
    // showCountdown, and this line then sets it by the host's actual readiness.
    start_button->set_disabled(ready ? 0 : 1);
    g->send_game_options();
    options_changed = false;
  }
}

// The host takes each client's readiness values into the settings.
void VORSK_Screen_MP_Setup::host_update_players() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  bool changed = false;
  // Takes one value and notes that something changed. A wanted 0 means that nothing was said, and
  // an equal value is skipped, so repeated readiness messages do not send the options again and
  // again.
  auto take = [&](int current, int wanted, auto set) {
    if (wanted != 0 && wanted != current) {
      set(wanted);
      changed = true;
    }
  };
  for (int i = 0; i < ROWS; ++i) {
    const int p = i + 1;
    const int state = h->get_player_state(p);
    if (p != h->get_my_player_number() && (state == STATE_HUMAN || state == 5)) {
      const auto& v = h->readiness[size_t(p)];
      // A peer's values are checked before they reach the settings.
      const int civs = g->civilization_count_minus_one + 1;
      if (pregame_value_valid(6097, v[1], civs, false))
        take(g->settings().get_slot_civilization(i), v[1], [&](int x) { g->settings().set_slot_civilization(i, x); });
      if (pregame_value_valid(6096, v[3], civs, false))
        take(g->settings().get_slot_color(i), v[3], [&](int x) { g->settings().set_slot_color(i, x); });
      if (pregame_value_valid(6098, v[4], civs, false)) take(g->get_team(i), v[4], [&](int x) { g->set_team(i, x); });
      if (v[7] >= 1 && v[7] <= 127) take(g->get_slot_version(i), v[7], [&](int x) { g->set_slot_version(i, x); });
    } else if (state != STATE_COMPUTER && !(state == STATE_HUMAN || state == 5)) {
      // A slot with neither a human nor a computer goes back to a random civilization, its initial
      // colour and team 1, so the next player there does not inherit the last one's choices. The
      // comparison first keeps an already reset slot from counting as a change.
      if (g->settings().get_slot_civilization(i) != RANDOM_CIVILIZATION || g->settings().get_slot_color(i) != initial_colours[size_t(i)] ||
          g->get_team(i) != 1) {
        g->settings().set_slot_civilization(i, RANDOM_CIVILIZATION);
        g->settings().set_slot_color(i, initial_colours[size_t(i)]);
        g->set_team(i, 1);
        changed = true;
      }
    }
  }
  // The options go out once for all the rows together. A countdown that was running is stopped
  // too, because the settings are no longer those it began with.
  if (changed) {
    g->send_game_options();
    options_changed = false;
    if (countdown_start) cancel_countdown();
  }
  fillPlayers();
}

// Test switch output: what this machine's rows show of every player present, as the player
// reads them, and its Record Game box.
void VORSK_Screen_MP_Setup::test_print_rows() {
  KVO_Comm_Handler* h = comm();
  // The rows are printed at most once per screen, and only with the start-players switch set.
  if (!h || !test_start_players() || test_rows_printed) return;
  test_rows_printed = true;
  for (int i = 0; i < ROWS; ++i) {
    if (!h->is_player_present(i + 1)) continue;
    Row& r = rows[size_t(i)];
    const bool mine = i == local_row();
    const char* civ = mine ? r.civ_list->get_current_text() : r.civ_label->get_line_text(0);
    const char* colour = r.colour_label->get_line_text(0);
    const bool shown = mine || (r.civ_label->get_active() && r.colour_label->get_active());
    std::printf("setup row %d civilization \"%s\" colour \"%s\" shown %d record %d\n", i + 1, civ ? civ : "",
                colour ? colour : "", shown ? 1 : 0, settings_controls[RECORD_GAME].box->get_state());
  }
  std::fflush(stdout);
}

void VORSK_Screen_MP_Setup::client_update_params() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  // The host's options replace the local settings first; everything after this reads the new
  // values.
  g->receive_game_options();
  check_map_script();
  const int me = local_row();
  for (int i = 0; i < ROWS; ++i) {
    // The host adds HOST_MARK to a value to mark it; the mark is taken off here before the rows
    // show it. RANDOM_CIVILIZATION is left out of the subtraction, so it stays random. For this
    // machine's own row the marked value also ends the pending choice.
    if (g->settings().get_slot_civilization(i) >= HOST_MARK && g->settings().get_slot_civilization(i) != RANDOM_CIVILIZATION) {
      g->settings().set_slot_civilization(i, g->settings().get_slot_civilization(i) - HOST_MARK);
      if (i == me) pending_civilization = 0;
    }
    if (g->get_team(i) >= HOST_MARK) {
      g->set_team(i, g->get_team(i) - HOST_MARK);
      if (i == me) pending_team = 0;
    }
  }
  // This refresh comes before the readiness test, because pending_checksum must belong to the
  // scenario the new options name.
  updateSummary();
  // The readiness is published again when anything it carries may have changed.
  if (!readiness_published || published_checksum != pending_checksum ||
      (me >= 0 && (h->readiness[size_t(me + 1)][0] != 0) != ready))
    publish_readiness(ready);
  // A joiner's rows as it first shows the host's players and settings.
  if (!h->options.empty()) test_print_rows();
}

// ---- chat -------------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::send_chat_entry() {
  KVO_Comm_Handler* h = comm();
  if (!h || !chat_entry) return;
  const char* typed = chat_entry->get_text();
  const std::string line = typed ? typed : "";
  // An empty entry sends nothing.
  if (line.empty()) return;
  std::array<int, ROWS> teams{};
  std::array<bool, ROWS> present{};
  for (int i = 0; i < ROWS; ++i) {
    teams[size_t(i)] = rows[size_t(i)].team_button->get_state();
    present[size_t(i)] = h->is_player_present(i + 1);
  }
  // The target depends on the typed text, the sender's row, the teams and who is present. Teams
  // are given as button states, which count from 0.
  const Chat_Target t = chat_target(line, local_row(), teams, present);
  if (t.to_all) {
    h->send_chat_to_all(line);
  } else {
    // One letter per player and a closing zero: bits 0 and 2 of the recipients give "YNYNNNNNN",
    // players 1 and 3. Position 9 has no row, so it is always N. The chat log gets the same
    // choice, so the two must stay in step.
    char recipients[10];
    for (int p = 1; p <= 9; ++p) {
      const bool yes = p <= ROWS && (t.recipients >> (p - 1)) & 1u;
      recipients[p - 1] = yes ? 'Y' : 'N';
      if (the_chat_log) the_chat_log->set_recipient(p, yes ? 1 : 0);
    }
    recipients[9] = 0;
    h->TXChat(h->get_my_player_number(), recipients, line);
  }
  chat_entry->set_text("");
}

void VORSK_Screen_MP_Setup::add_notice_line(const std::string& text, bool notice) {
  if (!chat_text) return;
  // Measured before the new line is added. A reader at the end is carried along to the new line,
  // while one who has scrolled back keeps his place.
  const bool at_end = chat_text->get_last_visible_line() >= chat_text->get_line_count() - 1;
  // Removing one line before adding one keeps the area at CHAT_LINES at most.
  if (chat_text->get_line_count() >= CHAT_LINES) chat_text->delete_line(0);
  const int at = chat_text->append_line(text.c_str(), 0);
  if (notice && at >= 0) chat_text->set_line_colors(at, YELLOW, 0, WHITE, 0);
  if (test_start_players()) {
    std::printf("chat %s\n", text.c_str());
    std::fflush(stdout);
  }
  chat_text->update_layout(1);
  if (at_end) chat_text->scroll(1, std::max(0, chat_text->get_line_count() - chat_text->get_visible_line_count()), 1);
  chat_text->set_redraw(1);
}

// ---- the countdown ------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::showCountdown(int value) {
  VORSK_Game* g = game();
  if (value == 666 || value == 667) {
    if (is_host()) {
      start_button->set_disabled(0);
      update_settings_controls(0);
    }
  }
  // One value may give several lines; those marked as formatted have the number put into their
  // text. All of them are added as notices, which gives them the notice colours in the chat area.
  for (const Countdown_Line& l : countdown_lines(value)) {
    const std::string t = text_of(g, l.text_id);
    add_notice_line(l.formatted ? format_number(t, value) : t, true);
  }
  if (value == 10) play_civ_theme();
}

void VORSK_Screen_MP_Setup::cancel_countdown(int code) {
  if (start_button) start_button->set_disabled(ready ? 0 : 1);
  update_settings_controls(0);
  // The other machines learn of the cancel through the same '7' message that carries the seconds;
  // 666 and 667 lie outside the range 1 to 10, so they cannot be taken for a second.
  if (KVO_Comm_Handler* h = comm()) h->send_pregame_code('7', code, 0, -1);
  // The host does not act on its own countdown messages in session_event, so it shows the cancel
  // notice itself here; with 667 it shows none.
  if (code == 666) showCountdown(666);
  countdown_start = 0;
  last_second = 0;
}

// ---- checks and the launch ---------------------------------------------------------------------

int VORSK_Screen_MP_Setup::session_check_launch(int lock) {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return 0;
  if (the_chat_log)
    for (int p = 1; p <= 8; ++p) the_chat_log->set_recipient(p, 1);
  // Joiners get this far only to have the chat addressed to everybody again; the checks and the
  // start are the host's.
  if (!h->host) return 0;
  auto refuse = [&](int id, const std::string& text = {}) {
    if (text.empty()) popup_ok_dialog_by_id(id, nullptr, 450, 100, 1);
    else popup_ok_dialog(text.c_str(), nullptr, 450, 100, 1);
    return 0;
  };
  // Each check ends in its own notice and a result of 0, and the first that fails hides the later
  // ones. Readiness comes first, so the rest look at choices that are no longer open.
  if (!h->all_players_ready()) return refuse(9665);
  if (g->is_scenario_game() && h->has_pending_file()) return refuse(9717);
  for (int p = 1; p <= ROWS; ++p)
    if (p != h->get_my_player_number() && h->is_player_present(p) && g->get_slot_version(p - 1) != 0 &&
        g->get_slot_version(p - 1) != LOCAL_VERSION_CODE)
      return refuse(9698, format_text(text_of(g, 9698), h->name[size_t(p)].c_str()));
  const bool scenario = g->is_scenario_game() != 0;
  if (scenario) {
    // Read again: the file may have gone or changed since it was chosen.
    load_scenario_info(true);
    if (!scenario_info) return refuse(9666);
    // The players taking part take the offered positions in slot order, round again when
    // there are more of them.
    std::vector<Slot> before = slots();
    std::size_t k = 0;
    for (std::size_t i = 0; i < before.size() && !position_ids.empty(); ++i)
      if (before[i].state == STATE_HUMAN || before[i].state == STATE_COMPUTER)
        g->settings().set_slot_player_index(int(i), position_ids[k++ % position_ids.size()]);
  }
  // The slots are read again because the loop above may have given them new scenario positions;
  // the earlier copy would not show them.
  std::vector<Slot> s = slots();
  const Scenario_Fit fit{scenario_player_count, exact_count};
  if (const int id = check_sides(s, scenario ? &fit : nullptr))
    return id == 9667 || id == 9669 ? refuse(id, format_number(text_of(g, id), scenario_player_count)) : refuse(id);
  std::vector<std::string> parts;
  // Slots that are not computers add an empty name, so that the list keeps one entry per slot.
  for (size_t i = 0; i < s.size(); ++i) parts.push_back(s[i].state == STATE_COMPUTER ? script_part(int(i)) : "");
  if (const int id = check_script_names(parts)) return refuse(id);
  return launch_or_count_down(lock);
}

// With a lock the result is 1 although no game runs yet: it means that the countdown has begun.
// session_idle comes back through check_launch(0) when the time is up, and all checks are made
// once more before the launch.
int VORSK_Screen_MP_Setup::launch_or_count_down(int lock) {
  if (lock == 0) return launch_game();
  start_button->set_disabled(1);
  update_settings_controls(1);
  countdown_start = platform::time_ms();
  // 0 stands for no countdown, so a clock that happens to read 0 is moved on by one millisecond.
  if (countdown_start == 0) countdown_start = 1;
  last_second = 0;
  return 1;
}

int VORSK_Screen_MP_Setup::session_launch() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return 0;
  // With separate allies the positions that the checks gave in slot order are drawn anew, before
  // the slots are read below.
  if (g->is_scenario_game() && g->settings().separate_allies) {
    randomize_scenario_positions();
    options_changed = true;
  }
  std::vector<Slot> s = slots();
  // Random choices are settled on the host before the options go out, so every machine starts with
  // the same values. A scenario brings its own map, so the random map type is resolved only
  // without one.
  resolve_start_slots(s, !g->is_scenario_game());
  // The host's marks for shared colours go, and the players move to the front, as the
  // session's own slots do when it starts; a scenario position goes with its player.
  std::vector<int> colours, civilizations, teams, positions;
  // Collects the slots in use in order. With players in slots 1, 3 and 4 holding colours 5, 2 and
  // 7, slots 1 to 3 get 5, 2 and 7, and slot 4 falls back to colour 4, a random civilization and
  // team 1.
  for (int i = 0; i < ROWS; ++i) {
    int civ = g->settings().get_slot_civilization(i), team = g->get_team(i);
    if (civ >= HOST_MARK && civ != RANDOM_CIVILIZATION) civ -= HOST_MARK;
    if (team >= HOST_MARK) team -= HOST_MARK;
    const int state = h->get_player_state(i + 1);
    if (state == STATE_HUMAN || state == 5 || state == STATE_COMPUTER) {
      colours.push_back(g->settings().get_slot_color(i));
      civilizations.push_back(civ);
      teams.push_back(team);
      positions.push_back(g->settings().get_slot_player_index(i));
    }
  }
  for (int k = 0; k < ROWS; ++k) {
    const bool used = k < int(colours.size());
    g->settings().set_slot_color(k, used ? colours[size_t(k)] : k + 1);
    g->settings().set_slot_civilization(k, used ? civilizations[size_t(k)] : RANDOM_CIVILIZATION);
    g->set_team(k, used ? teams[size_t(k)] : 1);
    if (used) g->settings().set_slot_player_index(k, positions[size_t(k)]);
  }
  ui::destroy_panel("Status Screen");
  stop_civ_theme();
  // The order counts: the final options leave before the session starts, and the player kinds are
  // read only after start_game, when they match the settings packed to the front above.
  g->send_game_options();
  h->start_game();
  if (the_chat_log) the_chat_log->set_window(g->main_window);
  take_session_states(*g, *h);
  if (g->start_game(1)) return 1;
  // The start failed. If this screen still exists it becomes current again and shows the notice;
  // otherwise there is nothing to return to and only the 0 tells the caller.
  if (the_panel_system.find_panel("MP Setup Screen")) {
    the_panel_system.set_current_panel("MP Setup Screen", 0);
    popup_ok_dialog_by_id(2401, nullptr, 450, 100, 1);
  }
  return 0;
}

// ---- leaving -----------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::leave_with(int text_id) {
  // The notice is put on the panel that is current after this screen has been left, because this
  // one can no longer carry it. When leaving did not succeed no notice appears, nor when the
  // current panel is not a panel_ez.
  if (cancelScreen(0) != 0) return;
  if (auto* current = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel()))
    current->popup_ok_dialog_by_id(text_id, nullptr, 450, 100, 1);
}

void VORSK_Screen_MP_Setup::show_ip_addresses() {
  VORSK_Game* g = game();
  KVO_Host_Addresses addresses(comm());
  // Addresses and aliases are counted separately: each address gets a line, led by the alias of
  // the same index if there is one. The dialog grows by 25 for each address, so three make it 225
  // high.
  const int count = addresses.get_address_count();
  if (count == 0) {
    popup_ok_dialog_by_id(9101, "IPDialog", 450, 100, 1);
    return;
  }
  std::string text = "\n\n" + format_text(text_of(g, 9100), addresses.refresh_host_name().c_str()) + "\n";
  for (int n = 0; n < count; ++n) {
    if (n < addresses.get_alias_count()) text += std::string(addresses.get_alias(n)) + " ";
    text += addresses.get_address(n);   // ends in its own line break
  }
  popup_ok_dialog(text.c_str(), "IPDialog", 450, 25 * count + 150, 1);
}

// ---- the scenario and its file ------------------------------------------------------------------

void VORSK_Screen_MP_Setup::take_session_positions() {
  VORSK_Game* g = game();
  if (!g || !scenario_info) return;
  std::vector<int> active;
  for (int j = 0; j < ROWS; ++j)
    if (scenario_info->get_player_active(j)) active.push_back(j);
  if (active.empty()) return;
  for (int i = 0; i < ROWS; ++i) {
    // The active players are dealt out in turn and begin again when they run out. With players 0,
    // 2 and 5 active, slots 0 to 7 get 0, 2, 5, 0, 2, 5, 0, 2, and each slot's colour is that
    // index plus 1. Teams all return to 1.
    const int j = active[size_t(i) % active.size()];
    initial_colours[size_t(i)] = std::uint8_t(j + 1);
    g->settings().set_slot_color(i, j + 1);
    g->settings().set_slot_player_index(i, j);
    g->set_team(i, 1);
    show_row_colour(i);
  }
  // A joiner whose own colour is no scenario player's takes its slot's, and says so.
  const int me = local_row();
  if (!is_host() && me >= 0 && pending_colour &&
      std::find(active.begin(), active.end(), pending_colour - 1) == active.end()) {
    pending_colour = g->settings().get_slot_color(me);
    comm()->send_pregame_code('5', pending_colour, 0, -1);
  }
}

void VORSK_Screen_MP_Setup::session_summary() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  // Nothing is decided while a file is on its way.
  if (h->is_sending_file() || h->is_receiving_file()) {
    update_settings_controls(0);
    // transfer_since_summary makes the first refresh after the transfer count as a change, so the
    // scenario is read again even though its name is the same.
    file_transfer_seen = transfer_since_summary = true;
    fillPlayers();
    return;
  }
  const bool scenario = g->is_scenario_game() != 0;
  const std::string name = scenario && g->get_scenario_name() ? g->get_scenario_name() : "";
  // A scenario not read yet (its file was awaited) is read as soon as it may be.
  const bool changed = scenario != summary_scenario_game || name != summary_scenario_name || transfer_since_summary ||
                       (scenario && !scenario_info);
  transfer_since_summary = false;
  if (scenario && changed) {
    // Another scenario's information never stays; this one is read once no file is awaited.
    scenario_info.reset();
    if (!h->get_restore_slot_flag() && !h->has_pending_file()) {
      load_scenario_info(true);
      if (scenario_info) {
        // The host offers the file under the name that was actually read, deals out the positions
        // and then sends the options, so joiners receive colours that already fit the scenario.
        if (h->host) h->offer_scenario_file(loaded_scenario_file);
        take_session_positions();
        if (h->host) {
          g->send_game_options();
          options_changed = false;
        }
      }
    }
  } else if (!scenario) {
    h->clear_scenario_transfer();
    // Back from a scenario: the usual slots. Otherwise the players' own choices stay.
    if (changed) {
      // Leaving a scenario game undoes what take_session_positions set: slot i gets colour i + 1,
      // position i and team 1. Only the change triggers this; on every later refresh it would wipe
      // the players' choices.
      load_scenario_info(true);
      for (int i = 0; i < ROWS; ++i) {
        initial_colours[size_t(i)] = std::uint8_t(i + 1);
        g->settings().set_slot_color(i, i + 1);
        g->settings().set_slot_player_index(i, i);
        g->set_team(i, 1);
      }
      if (h->host) {
        g->send_game_options();
        options_changed = false;
      }
    }
  }
  summary_scenario_game = scenario;
  summary_scenario_name = name;
  const std::string folder = g->prog_info ? g->prog_info->folder(program_info::SCENARIO_FOLDER) : "";
  // Starts from 0 each time, so without a scenario, or without a local file, no older checksum is
  // published.
  pending_checksum = 0;
  bool local_file = false;
  if (!name.empty()) {
    // The .scx file is preferred. The .scn file is tried when the first is missing or gives a
    // checksum of 0; local_file still records that some copy exists here.
    for (const char* ending : {".scx", ".scn"}) {
      if (!platform::file_exists(folder + name + ending)) continue;
      local_file = true;
      pending_checksum = std::uint32_t(g->get_scenarion_checksum((name + ending).c_str()));
      if (pending_checksum) break;
    }
  }
  // A joiner plays the host's scenario: one it lacks is asked for and awaited; another copy
  // of that name makes it not ready.
  if (!name.empty()) {
    if (!h->host && scenario_differs(*g, scenario_info.get(), pending_checksum)) {
      // Noted first because drop_readiness clears it. The notice about a differing copy appears
      // only to a player who was ready, so it does not come back with every refresh.
      const bool was_ready = ready;
      drop_readiness();
      if (was_ready && local_file) {
        popup_ok_dialog(format_text(text_of(g, 20620), name.c_str()).c_str(), nullptr, 450, 100, 1);
        h->finish_file_receive(0, "");
      }
      if (!local_file) h->finish_file_receive(1, name + ".scx");
    }
  } else {
    h->finish_file_receive(0, "");
  }
  fillPlayers();
  fill_settings_controls();
  update_settings_controls(0);
}

void VORSK_Screen_MP_Setup::randomize_scenario_positions() {
  VORSK_Game* g = game();
  if (!g) return;
  // Takes over only positions inside the rows and each of them once, so no two slots can draw the
  // same one.
  std::vector<int> free;
  for (int id : position_ids)
    if (id >= 0 && id < ROWS && std::find(free.begin(), free.end(), id) == free.end()) free.push_back(id);
  const std::vector<Slot> s = slots();
  std::vector<int> taking;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].state == STATE_HUMAN || s[i].state == STATE_COMPUTER) taking.push_back(int(i));
  // With fewer positions than players nothing is drawn, and the slots keep the positions they had.
  if (free.size() < taking.size()) return;
  const int count = scenario_player_count;
  for (int slot : taking) {
    const auto is_free = [&](int id) { return std::find(free.begin(), free.end(), id) != free.end(); };
    // The lowest free position (below the count when any is): never one that was not offered.
    const int noted = *std::min_element(free.begin(), free.end());
    int found = -1;
    for (int draw = 0; draw < 1000 && found < 0 && count > 0; ++draw) {
      // Scales a random number to 0 up to count - 1; with a count of 4, the highest random value
      // gives 4 and is clamped to 3. Positions at or above the count cannot be drawn: with 1, 4
      // and 6 offered and a count of 3, only 1 can come up, and the next two slots take 4 and 6 as
      // the lowest left.
      const int d = std::clamp(count * skarn_rand() / skarn_rand_max, 0, count - 1);
      if (is_free(d)) found = d;
    }
    const int taken = found >= 0 ? found : noted;
    g->settings().set_slot_player_index(slot, taken);
    free.erase(std::find(free.begin(), free.end(), taken));
  }
}

// ---- file transfers ----------------------------------------------------------------------------

// A player's row bar shows the percent of the file it receives, as the handler last heard it;
// a finished or ended transfer hides it.
void VORSK_Screen_MP_Setup::show_transfer(int player, bool done) {
  KVO_Comm_Handler* h = comm();
  if (!h || player < 1 || player > ROWS) return;
  pnl_txt* bar = rows[size_t(player - 1)].transfer_bar;
  if (!bar) return;
  // -1 stands for no transfer, whether the event says it is done or the handler reports no
  // progress.
  const int percent = done ? -1 : h->get_file_progress(player);
  if (percent < 0) {
    // Whether the bar was visible is read before it is hidden. The refresh follows only if a
    // transfer really ended, not for each report about a player who had none.
    const bool shown = bar->get_active() != 0;
    bar->set_percentage(0);
    bar->set_active(0);
    if (shown || done) updateSummary();
    return;
  }
  // The first progress of any player refreshes the settings and rows once; later reports only move
  // the bar.
  if (!file_transfer_seen) {
    file_transfer_seen = true;
    update_settings_controls(0);
    fillPlayers();
  }
  bar->set_percentage(float(percent));
  bar->set_active(1);
  bar->set_redraw(1);
}

// ---- events and the idle -----------------------------------------------------------------------

int VORSK_Screen_MP_Setup::session_event(unsigned code, std::int32_t value) {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  // Once the screen has been left its events are no longer handled; 0 tells the caller that
  // nothing was done.
  if (!g || !h || left) return 0;
  switch (reaction_of(code)) {
    case Reaction::update_players:
      if (h->host) host_update_players();
      else fillPlayers();
      return 1;
    case Reaction::file_progress:
      show_transfer(int(value), false);
      return 1;
    case Reaction::file_done:
      show_transfer(int(value), true);
      // A map script that has arrived is asked for no more.
      check_map_script();
      return 1;
    case Reaction::file_exists:
      // The scenario has arrived.
      g->set_game_type(3);
      // The game type is set before this refresh, because the refresh handles the scenario only
      // when the game is a scenario game.
      updateSummary();
      return 1;
    case Reaction::file_failed:
      drop_readiness(true);
      popup_ok_dialog_by_id(13113, nullptr, 450, 100, 1);
      updateSummary();
      return 1;
    case Reaction::update_params:
      if (!h->host) client_update_params();
      else fillPlayers();
      return 1;
    case Reaction::launch:
      // The host started its own game in session_launch and must not start it twice.
      if (h->host) return 1;
      if (the_chat_log) {
        for (int p = 1; p <= 8; ++p) the_chat_log->set_recipient(p, 1);
        the_chat_log->set_window(g->main_window);
      }
      stop_civ_theme();
      // The joiner's counterpart of session_launch: it takes the host's final options and the
      // session's player kinds before it starts, since the game start reads both.
      g->receive_game_options();
      take_session_states(*g, *h);
      if (!g->start_game(1) && the_panel_system.find_panel("MP Setup Screen")) {
        the_panel_system.set_current_panel("MP Setup Screen", 0);
        popup_ok_dialog_by_id(2401, nullptr, 450, 100, 1);
      }
      return 1;
    case Reaction::cancel_and_leave_cancelled:
      // The countdown is stopped while the session can still carry the message to the others;
      // leaving the screen comes second.
      if (countdown_start && h->host) cancel_countdown();
      leave_with(9674);
      return 1;
    case Reaction::leave_cancelled:
      leave_with(9674);
      return 1;
    case Reaction::cancel_and_leave_kicked:
      if (countdown_start && h->host) cancel_countdown();
      leave_with(9673);
      return 1;
    case Reaction::cancel_screen:
      cancelScreen(0);
      return 1;
    case Reaction::cancel_and_refill:
      if (countdown_start && h->host) cancel_countdown();
      fillPlayers();
      return 1;
    case Reaction::bad_version:
    case Reaction::service_error:
      // The value is a player number here and indexes the names, so an invalid one shows nothing.
      if (h->valid(value))
        popup_ok_dialog(format_text(text_of(g, reaction_of(code) == Reaction::bad_version ? 9693 : 9694),
                                    h->name[size_t(value)].c_str())
                            .c_str(),
                        nullptr, 450, 100, 1);
      return 1;
    case Reaction::host_busy:
      if (h->is_lobby_launch()) cancelScreen(1);
      else leave_with(9674);
      return 1;
    case Reaction::shared_data_sent:
      if (!h->host) return 1;
      // Once the marked values have been sent, the host takes its marks off again. options_changed
      // notes that the settings now differ from those sent.
      for (int i = 0; i < ROWS; ++i) {
        const int civ = g->settings().get_slot_civilization(i);
        if (civ >= HOST_MARK && civ != RANDOM_CIVILIZATION) {
          g->settings().set_slot_civilization(i, civ - HOST_MARK);
          options_changed = true;
        }
        if (g->get_team(i) >= HOST_MARK) {
          g->set_team(i, g->get_team(i) - HOST_MARK);
          options_changed = true;
        }
      }
      return 1;
    case Reaction::countdown:
      if (h->host) return 1;
      // A joiner only stops its own clock and shows the notice; the host has already told the
      // others.
      if (value == 666) {
        countdown_start = 0;
        last_second = 0;
        test_cancel_seen = true;
        showCountdown(666);
      } else if (!countdown_start && value >= 1 && value <= 10) {
        // Sets the start back so that the joiner's clock agrees with the host's: at value 7 it
        // lies 3000 ms in the past, and session_idle works out 10 - 3 = 7. Later seconds are
        // ignored while this clock runs, so a lost or late message does not disturb it.
        countdown_start = platform::time_ms() + std::uint32_t(value) * 1000u - 10000u;
        if (countdown_start == 0) countdown_start = 1;
        last_second = value;
        showCountdown(value);
      }
      return 1;
    case Reaction::player_rejected:
      if (countdown_start && h->host) cancel_countdown(667);
      return 1;
    case Reaction::chat: {
      // The event carries only the line's index in the chat log; without a log or such a line
      // nothing is added.
      const char* line = the_chat_log ? the_chat_log->get_line(int(value)) : nullptr;
      if (line) add_notice_line(shown_chat_line(line), false);
      return 1;
    }
    default:
      return 0;
  }
}

void VORSK_Screen_MP_Setup::session_idle() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return;
  h->pump_pregame();
  // The host sends shared data on every idle but the first of this screen.
  if (idle_calls++ > 0 && h->host) h->SendSharedData(false, true);
  const std::uint32_t now = platform::time_ms();
  if (platform::time_diff(now, last_speed_refresh) >= 200) {
    last_speed_refresh = now;
    for (int i = 0; i < ROWS; ++i) {
      Row& r = rows[size_t(i)];
      // Without a speed table the value is -1, which hides the label, as do this machine's own row
      // and an absent player.
      const int speed = h->speed ? h->speed->get_player_speed(i + 1) : -1;
      if (speed < 0 || i == local_row() || !h->is_player_present(i + 1)) {
        r.speed_label->set_text("");
        r.speed_label->set_active(0);
        r.speed_shown_at = 0;
        continue;
      }
      // 0 means that the label is not shown, so a clock reading of 0 is stored as 1.
      if (!r.speed_shown_at) r.speed_shown_at = now ? now : 1;
      r.speed_label->set_active(1);
      r.speed_label->set_text_color(speed <= 400 ? GREEN : speed <= 1000 ? YELLOW : RED, 0);
      // For the first five seconds the label stays empty, and the number follows only after that.
      // When the player goes, the time is cleared and the wait begins anew.
      if (platform::time_diff(now, r.speed_shown_at) > 5000) {
        char b[16];
        std::snprintf(b, sizeof b, "%d", speed);
        r.speed_label->set_text(b);
      }
    }
  }
  if (const int wanted = test_start_players()) {
    int others = 0;
    for (int p = 1; p <= ROWS; ++p) others += p != h->get_my_player_number() && h->is_player_present(p) ? 1 : 0;
    // With SKARN_TEST_RECORD=1 the host ticks the record box as it hosts, so every machine
    // records the game, and is ready only once another player has joined and seen it.
    if (h->host && test_record() && !test_record_done && local_row() >= 0) {
      test_record_done = true;
      Setting& record = settings_controls[RECORD_GAME];
      record.box->set_state(1);
      action(record.box, 1, 0, 0);
    }
    if (h->host && !test_map_done && local_row() >= 0 && !test_map_script().empty()) {
      // Marked as done before the clicks below, so they are played only once. The style must be
      // chosen first, because the map list is searched for the script under that style.
      test_map_done = true;
      pnl_drop* style = settings_controls[MAP_STYLE].list;
      style->set_current_line(std::max(0, style->find_line_by_id(2)));
      action(style, 0, 0, 0);
      pnl_drop* map = settings_controls[MAP].list;
      map->set_current_line(std::max(0, map->find_line_by_text(test_map_script().c_str())));
      action(map, 0, 0, 0);
      std::printf("chose map %d script \"%s\"\n", g->get_map_type(), g->get_map_script_name());
      std::fflush(stdout);
    }
    // A machine that plays the setup's clicks first (SKARN_TEST_CLICKS) is ready after them.
    if (!ready && !test_ready_done && local_row() >= 0 && (h->host || h->options_exchanged || !h->options.empty()) &&
        !transfer_refusal() && !(h->host && test_record() && others == 0) && !VORSK_Game::test_setup_clicks_pending() &&
        (!g->is_scenario_game() || scenario_info)) {
      test_ready_done = true;
      ready_box->set_state(1);
      ready_clicked();
      if (h->host) test_print_rows();
    }
    if (test_untick_once() && !h->host) {
      if (ready && countdown_start && !test_unticked) {
        test_unticked = true;
        ready_box->set_state(0);
        ready_clicked();
      } else if (test_unticked && test_cancel_seen && !ready) {
        ready_box->set_state(1);
        ready_clicked();
      }
    }
    int present = 0;
    for (int p = 1; p <= ROWS; ++p) present += h->is_player_present(p) ? 1 : 0;
    if (h->host && ready && !countdown_start && present >= wanted && h->all_players_ready()) start_pressed();
  }
  if (!countdown_start) return;
  // Anyone who stops being ready, or a newcomer who is not ready yet, ends the countdown for all.
  if (h->host && !h->all_players_ready()) {
    cancel_countdown();
    return;
  }
  const int passed = int(platform::time_diff(now, countdown_start));
  // Whole seconds are cut off: 0 to 999 ms passed leaves 10, 5000 ms leaves 5, and 10000 ms leaves
  // 0, which ends the countdown.
  const int left_s = 10 - passed / 1000;
  if (left_s <= 0 || passed > 10000) {
    // Cleared before the check, so that the next idle does not try the launch again. A joiner
    // stops here and waits for the launch event.
    countdown_start = 0;
    last_second = 0;
    if (!h->host) return;
    // The others are told of the cancel only if the check or launch failed and this screen is
    // still the one in place.
    if (!check_launch(0) && the_panel_system.find_panel("MP Setup Screen") == this) cancel_countdown();
    return;
  }
  if (left_s != last_second) {
    last_second = left_s;
    // The host sends each second once, as last_second changes with it; the chat area shows only
    // 10, 5 and 1.
    if (h->host) h->send_pregame_code('7', left_s, 0, -1);
    if (left_s == 10 || left_s == 5 || left_s == 1) showCountdown(left_s);
  }
}
