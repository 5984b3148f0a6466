// Before the game: the small '5' messages of the setup screens, the wait step that keeps the
// connection alive and drops players that fall silent. During the game: the idle poll, the
// pause toggle, the vote dialog and the statistics lines.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/basegame.h"
#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"
#include "world/kvo_game_world.h"

using namespace platform;

// ---- pregame messages -----------------------------------------------------------------------

Dp_Result KVO_Comm_Handler::send_pregame_message(std::uint8_t* buffer, int n) {
  // The caller's buffer must hold 16 bytes: that many go out, and handle_pregame_message drops any
  // other length. The kind byte is written here, so callers fill bytes 1 to 15.
  buffer[0] = KVO_MSG_PREGAME;
  Dpid to = DPID_ALLPLAYERS;
  if (n != -1) {
    if (!valid(n) || !dpid[std::size_t(n)]) return DP_OK;
    to = dpid[std::size_t(n)];
  }
  FastTX(to, buffer, 16);
  return DP_OK;
}

void KVO_Comm_Handler::send_start_notice() {
  if (!is_host_machine() || !multiplayer) return;
  for (int i = 0; i < 3; ++i) send_pregame_code('8', 0, 0, -1);
}

// Lays out the 16 bytes handle_pregame_message reads back: code at 1, value at 8, percent at 12,
// little-endian, the rest zero. An n of -1 sends to everyone.
Dp_Result KVO_Comm_Handler::send_pregame_code(char code, std::int32_t value, std::int32_t percent, int n) {
  std::uint8_t b[16]{};
  b[1] = std::uint8_t(code);
  store_le32(b + 8, std::uint32_t(value));
  store_le32(b + 12, std::uint32_t(percent));
  return send_pregame_message(b, n);
}

int KVO_Comm_Handler::find_slot_by_dpid(Dpid id) const { return player_of(id); }

// 0 says the message is not a pregame one; 1 says it was taken here, even if it was then dropped
// or ignored.
int KVO_Comm_Handler::handle_pregame_message(const std::uint8_t* m, int length, Dpid from) {
  if (length < 1 || m[0] != KVO_MSG_PREGAME) return 0;
  const int slot = find_slot_by_dpid(from);
  if (length != 16 || slot == 0) {
    ++dropped_messages;
    return 1;
  }
  // Stamped before the state check, so a well-formed message counts as a sign of life in any
  // session state. pregame_wait_step measures silence from this time.
  last_heard[std::size_t(slot)] = time_ms();
  if (session_state != 3) return 1;
  // The service knows the host before the shared data names its slot.
  const bool from_host = dp && from == dp->host_id();
  const std::int32_t value = load_le_i32(m + 8);
  const std::int32_t percent = load_le_i32(m + 12);
  switch (m[1]) {
    case '0':
      // -1 means the sender is receiving no file. The broadcast repeats about every two seconds,
      // so only the change is posted: after 40, -1, -1 the done message goes out once.
      if (percent == -1) {
        if (file_progress[std::size_t(slot)] != -1) {
          post_window_message_param(KVO_WM_COMM_FILE_DONE, slot);
          file_progress[std::size_t(slot)] = -1;
        }
      } else if (percent >= 0 && percent <= 100) {
        post_window_message_param(KVO_WM_COMM_FILE_PROGRESS, slot);
        file_progress[std::size_t(slot)] = percent;
      }
      break;
    case '2':
      // Requests for files go to the host alone.
      // Only a player that still needs the offered file gets it again.
      if (host && host_record.announce_file && host_record.offered_file && (!files || files->needs_file(slot))) {
        const std::string file = host_record.offered_file();
        if (!file.empty()) host_record.announce_file(slot, file, 1);
      }
      break;
    case '4': case '5': case '6':
      // The event numbers do not follow the codes in order: '4' gives 6097 and '5' gives 6096, so
      // they cannot be computed from the code.
      if (host_record.setup_event) host_record.setup_event(m[1] == '4' ? 6097 : m[1] == '5' ? 6096 : 6098, slot, value);
      break;
    case '7':
      if (from_host) post_window_message_param(KVO_WM_COMM_COUNTDOWN, value);
      break;
    case '8':
      if (from_host) {
        post_window_message(COMM_HOST_EXITED);
        if (dp) dp->enable_new_players(true);
      }
      break;
    case '9':
      // The random map script, only for a random map game of the script map type.
      if (host && host_record.announce_file && host_record.map_type && host_record.map_script_name &&
          !(host_record.is_scenario_game && host_record.is_scenario_game()) && host_record.map_type() == 52)
        host_record.announce_file(slot, host_record.map_script_name() + ".rms", 4);
      break;
    default:
      ++dropped_messages;
      break;
  }
  return 1;
}

bool KVO_Comm_Handler::has_waiting_messages() {
  // Without an id of its own this machine has no queue to ask about, so the answer is yes and
  // receive_loop gets its chance. This test comes before the one for dp.
  if (!local_dpid) return true;
  if (!dp) return false;
  std::uint32_t count = 0;
  Dp_Result r = dp->get_message_count(local_dpid, &count);
  if (r != DP_OK) {
    report(r, "MsgWait");
    return false;
  }
  return count > 0;
}

// One round of upkeep: receive and resend, file transfer, broadcasts, then the check for silent
// players. Each exit returns 1, so the result tells the caller nothing about drops.
int KVO_Comm_Handler::pregame_wait_step() {
  const std::uint32_t now = time_ms();
  if (multiplayer) {
    if (guaranteed) deliver_held_messages();
    // Held messages are tried again after receive_loop, so any it made deliverable go out in this
    // step instead of the next.
    if (has_waiting_messages()) {
      receive_loop();
      if (guaranteed) deliver_held_messages();
    }
    if (guaranteed) resend_oldest();
    ping_silent_players(false);
  }
  if (valid(local_player)) last_heard[std::size_t(local_player)] = now;
  if (host_record.file_transfer_step) host_record.file_transfer_step();
  // start_script_request only stamps the time, so the first request leaves more than 4000 ms
  // later; each send restarts the wait.
  if (script_request && time_diff(now, script_request_time) > 4000) {
    send_pregame_code('9', 0, 0, 1);
    script_request_time = now;
  }
  if (session_state != 3) return 1;

  const int receiving = host_record.receive_percent ? host_record.receive_percent() : -1;
  if (time_diff(now, last_progress_broadcast) > 2000) {
    send_pregame_code('0', 0, receiving, -1);
    // While a file is still pending, the request for it is repeated with each broadcast, and the
    // host answers in its '2' case. A restored game does not ask here.
    if (!restore && host_record.file_pending && host_record.file_pending() && host_player)
      send_pregame_code('2', 0, 0, host_player);
    last_progress_broadcast = now;
    if (valid(local_player)) file_progress[std::size_t(local_player)] = receiving;
  }

  if (!multiplayer) return 1;
  const bool transferring = host_record.transferring && host_record.transferring();
  // Silence allowed in milliseconds: seven minutes while this machine is transferring a file,
  // otherwise two.
  const std::int32_t limit = transferring ? 420000 : 120000;
  // The host watches every present player but itself; another machine watches the host alone. At
  // the two minute limit a player last heard 120000 ms ago stays, and one at 120001 is kicked.
  if (host) {
    for (int p = 1; p <= player_count; ++p)
      if (p != local_player && is_player_present(p) && time_diff(now, last_heard[std::size_t(p)]) > limit) Kick(p);
  } else if (is_player_present(host_player) && host_player != local_player && !local_dropped[std::size_t(host_player)] &&
             time_diff(now, last_heard[std::size_t(host_player)]) > limit) {
    // Once: the game leaves on this notice.
    local_player_dropped();
  }
  return 1;
}

void KVO_Comm_Handler::start_script_request() {
  if (script_request) return;
  script_request = true;
  script_request_time = time_ms();
}

// ---- in the game ------------------------------------------------------------------------------

void KVO_Comm_Handler::idle_poll() {
  if (turn < 7) return;
  const std::uint32_t now = time_ms();
  if (multiplayer && dp) {
    if (guaranteed) deliver_held_messages();
    std::uint32_t count = 0;
    // With no local id the count is not asked for and receive_loop runs anyway. A failed count is
    // treated as an empty queue, without the report has_waiting_messages makes.
    const bool nothing = local_dpid && (dp->get_message_count(local_dpid, &count) != DP_OK || count == 0);
    if (!nothing) {
      receive_loop();
      if (guaranteed) deliver_held_messages();
    }
    if (guaranteed) resend_oldest();
  }
  ping_silent_players(false);
  if (valid(local_player)) last_heard[std::size_t(local_player)] = now;
}

// Single player and the host switch at once, between state 4 (paused) and 5 (running). Another
// machine only sends a request, and its own session_state is not changed here.
int KVO_Comm_Handler::toggle_pause() {
  const bool pause = !is_paused();
  const std::int32_t me = get_my_player_number();
  std::uint8_t who[4];
  store_le32(who, std::uint32_t(me));
  if (!multiplayer || host) {
    if (multiplayer) transmit(pause ? KVO_MSG_PAUSE : KVO_MSG_RESUME, who, 4);
    session_state = pause ? 4 : 5;
    post_window_message_param(pause ? KVO_WM_COMM_PAUSED : KVO_WM_COMM_RESUMED, me);
  } else {
    // The host pauses and resumes for everyone; the others ask it to.
    transmit(pause ? KVO_MSG_PAUSE_REQUEST : KVO_MSG_RESUME_REQUEST, nullptr, 0);
  }
  return 1;
}

// ---- votes -------------------------------------------------------------------------------------

Dp_Result KVO_Comm_Handler::send_vote(std::uint8_t record[16]) {
  // Fills the first eight bytes only: the caller must have set bytes 8 to 15, and anything it put
  // before them is overwritten.
  store_le32(record, 56);
  // The turn, never below a receiver's round count: the rounds of two machines need not
  // agree (each counts its own dialogs), and a vote must not be lost to that.
  store_le32(record + 4, turn);
  return transmit(KVO_MSG_VOTE, record, 16);
}

void KVO_Comm_Handler::reset_vote_statuses() {
  new_vote_round();
  vote_value.fill(1);
}

// Absent slots hold nobody up, and the local slot is tested like the others. At turn 40, reports
// of 40 and 41 pass, while a present player at 39 makes it false.
bool KVO_Comm_Handler::all_players_caught_up() const {
  for (int p = 1; p <= player_count; ++p)
    if (is_player_present(p) && reported_turn[std::size_t(p)] < turn) return false;
  return true;
}

void KVO_Comm_Handler::show_save_notice(int player) {
  if (host_record.show_saving) host_record.show_saving(player);
  save_notice_turn = std::max<std::uint32_t>(turn, 1);
}

void KVO_Comm_Handler::SetSaveChecksums(const std::string& name, std::int32_t checksum) {
  // Votes still open (5) are closed as 4 first; set_player_vote then no longer changes them.
  for (int p = 1; p <= player_count; ++p)
    if (vote_status[std::size_t(p)] == 5) vote_status[std::size_t(p)] = 4;
  if (vote_dialog_open() && host_record.close_vote_dialog) host_record.close_vote_dialog();
  if (!multiplayer || host) set_timing_flag(0);
  // Without a world to save the players are not sent away from a game nobody kept.
  if (!host_record.save_world) return;
  if (host_record.local_player_playing && host_record.local_player_playing()) show_save_notice(get_my_player_number());
  // A failed world save still leaves this game's header in a temporary save (and says so);
  // the game is left either way, as every other machine leaves it.
  execute_save_command(name, checksum, host_record.save_world);
  post_window_message(KVO_WM_COMM_GAME_SAVED);
}

int KVO_Comm_Handler::save_after_desync() {
  if (host_record.local_player_playing && host_record.local_player_playing() && host_record.show_status_text)
    host_record.show_status_text(9801);
  const int me = get_my_player_number();
  std::int32_t add = sync->count_agreement(me, turn);
  if (game && game->world) {
    int a = 0, b = 0, c = 0;
    game->sum_player_counts(&a, &b, &c);
    add += std::int32_t(game->world->world_time()) + a + b + c;
  }
  // Added to the old number, not put in its place, so a second call moves on from the first one's
  // result. It changes even when no save_world is set and nothing gets written.
  save_number += add;
  if (!host_record.save_world) return 0;
  const std::string own = host_record.text ? host_record.text(9955) : "";
  return execute_save_command(make_save_name(own.c_str(), true), save_number, host_record.save_world);
}

int KVO_Comm_Handler::open_vote_dialog(const std::string& save_name, int save_number, int player) {
  auto& update = host_record.update_vote_dialog;
  if (host_record.vote_dialog_exists && host_record.vote_dialog_exists() && update) return update(player, 3);
  // The flag is set around the creation below, so a call that comes in while the dialog is being
  // made returns 0 and does not make another.
  if (vote_dialog_opening) return 0;
  if (host_record.leaving_game && host_record.leaving_game()) return 0;
  int result = 0;
  vote_dialog_opening = true;
  // The game side checks that the local player has not resigned, the game is on and the
  // Game Screen exists, closes the other dialogs and opens this one over the Game Screen.
  if (host_record.create_vote_dialog && host_record.create_vote_dialog(save_name, save_number) && update) {
    result = update(player, 3);
    // Votes that arrived before the dialog existed are shown now. 1 is skipped, being what
    // reset_vote_statuses fills in.
    for (int s = 1; s <= 8; ++s)
      if (vote_value[std::size_t(s)] != 1) update(s, vote_value[std::size_t(s)]);
  }
  // Only the machine whose player opened the vote sends the chat line, so it is not sent once per
  // machine. Its result replaces that of the update.
  if (player == get_my_player_number() && host_record.text) {
    char all[10];
    std::memset(all, 'Y', sizeof all);
    result = int(TXChat(player, all, host_record.text(13120)));
  }
  vote_dialog_opening = false;
  return result;
}

void KVO_Comm_Handler::set_player_vote(int n, int value) {
  // Only a vote still at 5 takes a value, so the first answer stands: after 5 becomes 2, a later 4
  // is ignored.
  if (valid(n) && vote_status[std::size_t(n)] == 5) vote_status[std::size_t(n)] = value;
}

// ---- statistics --------------------------------------------------------------------------------

std::string KVO_Comm_Handler::format_ready_line() const {
  std::string s = "Ready= ";
  for (int p = std::max(lowest, 1); p <= std::min(highest, player_count); ++p) {
    // A player who has reported the current turn shows 'A' whatever its state; the state letter is
    // for those behind. At turn 50, slots with reports 50, 49 and 0 in states 2, 2 and 0 give
    // "AW-".
    char c = 'A';
    if (reported_turn[std::size_t(p)] < turn) {
      switch (comm_state[std::size_t(p)]) {
        case 0: c = '-'; break;
        case 2: c = 'W'; break;
        case 4: c = 'C'; break;
        case 5: c = 'X'; break;
        case 6: c = 'V'; break;
        default: c = '?'; break;
      }
    }
    s += c;
  }
  return s;
}

std::string KVO_Comm_Handler::get_player_label(int n) const {
  int state_text = 1202;  // empty or unknown
  if (valid(n) && comm_state[std::size_t(n)] == 4) {
    state_text = 1201;
  } else if (is_player_present(n)) {
    const std::uint32_t reported = reported_turn[std::size_t(n)];
    // At turn 20 a report of 3 gives 1203, 19 gives 1204 and 20 gives 1200. The low limit is
    // tested first, so at turn 3 a player fully up to date still gives 1203.
    state_text = reported <= 3 ? 1203 : reported < turn ? 1204 : 1200;
  }
  const std::string who = valid(n) ? name[std::size_t(n)] : "";
  const std::string what = host_record.text ? host_record.text(state_text) : "";
  char b[600];
  std::snprintf(b, sizeof b, "[%d] %.255s - %.255s", n, who.c_str(), what.c_str());
  return b;
}

// The traffic rates of the statistics are bytes per second over the window since the last
// lines; the lines go to the game's log when it keeps one.
void KVO_Comm_Handler::write_statistics(std::uint32_t now) {
  const std::int32_t window = time_diff(now, stats_timer);
  // Turn messages and raw ones alike; counters cleared since the last lines count from 0.
  const std::uint32_t sent = bytes_sent + fast_bytes;
  // The first call has no earlier mark and only sets the marks; a window of zero or less would
  // make the division meaningless. 3000 more bytes after 2000 ms give a rate of 1500.
  if (stats_timer != 0 && window > 0) {
    tx_rate = double(sent >= stats_sent_mark ? sent - stats_sent_mark : sent) * 1000.0 / window;
    rx_rate = double(bytes_received >= stats_received_mark ? bytes_received - stats_received_mark : bytes_received) *
              1000.0 / window;
  }
  stats_timer = now;
  stats_sent_mark = sent;
  stats_received_mark = bytes_received;
  if (!host_record.log_line) return;
  for (int n = 6; n >= 1; --n) host_record.log_line(LastComm(n));
}

// Builds the whole set on each call and returns one line of it; a number outside 1 to 7, or a line
// not filled in, gives a single space.
std::string KVO_Comm_Handler::LastComm(int n) {
  std::array<std::string, 8> lines;  // 1-based
  lines.fill(" ");
  char b[512];
  if (multiplayer) {
    std::snprintf(b, sizeof b, "P%d T#%6ld [%.7s] %s, TX: %0.1f, RX: %0.1f, RESTX: %ld, ResentToOther %d", local_player,
                  long(turn), host ? "Host" : "Client", format_ready_line().c_str(), tx_rate, rx_rate, long(rate_window_bytes),
                  int(resends));
    lines[1] = b;
    std::snprintf(b, sizeof b, "%s - highMissed=%ld", speed->stats_latency().c_str(), long(10 * last_wait_units));
    lines[2] = b;
    std::string plr = "PlrSpeed> ";
    for (int p = 1; p <= 9; ++p)
      if (is_player_present(p)) {
        std::snprintf(b, sizeof b, "P%d=%d ", p, speed->get_player_speed(p));
        plr += b;
      }
    lines[3] = plr;
    std::uint32_t waiting = 0;
    if (dp && local_dpid) dp->get_message_count(local_dpid, &waiting);
    std::snprintf(b, sizeof b, "MeOptimal=%d  DPMsgs%d ", speed->frame_time(), int(waiting));
    lines[4] = b;
    std::snprintf(b, sizeof b, "Speed Adjusts=%d %s", speed->applied_changes, speed->stats_turn().c_str());
    lines[5] = b;
    std::array<long, 9> ago{};
    const std::uint32_t now = time_ms();
    for (int p = 1; p <= 8; ++p)
      if (p != local_player && is_player_present(p)) ago[std::size_t(p)] = long(time_diff(now, last_heard[std::size_t(p)]));
    std::snprintf(b, sizeof b, "LastComm: P1=%-5ld  P2=%-5ld  P3=%-5ld  P4=%-5ld P5=%-5ld P6=%-5ld P7=%-5ld P8=%-5ld", ago[1],
                  ago[2], ago[3], ago[4], ago[5], ago[6], ago[7], ago[8]);
    lines[6] = b;
  } else {
    std::snprintf(b, sizeof b, "SinglePlayer> T#%d ", int(turn));
    lines[1] = b;
    for (int i = 0; i < 4; ++i) {
      std::snprintf(b, sizeof b, "P%d - Commands/sec avg> %5d | P%d - Commands/sec avg> %5d", 2 * i + 1,
                    int(queue->get_average_commands(2 * i + 1)), 2 * i + 2, int(queue->get_average_commands(2 * i + 2)));
      lines[std::size_t(2 + i)] = b;
    }
    const auto peak = queue->get_peak_commands();
    std::snprintf(b, sizeof b, "Highest commands per sec> %3d | Executed by player> %2d", int(peak.count), int(peak.player));
    lines[6] = b;
  }
  return n >= 1 && n <= 7 ? lines[std::size_t(n)] : std::string(" ");
}
