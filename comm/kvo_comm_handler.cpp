// The communications handler as a whole: life cycle, notifications, the error reporter, the
// idle poll and the turn driver, and the two ways commands reach the world.
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_comm_lobby.h"

#include <algorithm>
#include <cstdio>

#include "app/basegame.h"
#include "app/core/field_bytes.h"
#include "comm/kvo_comm_recorder.h"
#include "platform/clock.h"

using namespace platform;

namespace {
// The program's own application identifier for sessions.
constexpr std::array<std::uint32_t, 4> SKARNHOLD_SESSIONS{0x534B4152u, 0x4E484F4Cu, 0x00000001u, 0x00000004u};
}  // namespace

// Member order matters here: own_queue is declared before queue, so the raw pointer is taken from
// a queue that exists. The count is clamped to 1..8, which keeps player numbers inside the
// ten-element tables, whose index 0 is unused.
KVO_Comm_Handler::KVO_Comm_Handler(KVO_Comm_Host host, int count, const std::array<std::uint32_t, 4>& application,
                                   basegame* g)
    : host_record(std::move(host)), game(g), own_queue(std::make_unique<KVO_Command_Queue>(QUEUE_CAPACITY)),
      queue(own_queue.get()), player_count(std::clamp(count, 1, SLOTS - 2)) {
  application_guid.w = application;
  // Both helpers receive a handler that is still being built, so their constructors must not rely
  // on the state set below.
  speed = std::make_unique<KVO_Comm_Speed>(this);
  sync = std::make_unique<KVO_Comm_Sync_Check>(this);
  // The store methods index up to STORE - 2 without a size check, so both vectors need their full
  // size before any message is handled.
  ack_store.resize(STORE);
  held_store.resize(STORE);
  vote_value.fill(1);
  vote_status.fill(5);
  saved_position.fill(14);
  // Every game has an identity of its own, which its multiplayer saves carry; hosting by
  // address or restoring replaces it, a joiner takes the host's.
  game_guid = comm_new_guid();
  reset();
}

KVO_Comm_Handler::KVO_Comm_Handler(int count, basegame* g) : KVO_Comm_Handler(KVO_Comm_Host{}, count, SKARNHOLD_SESSIONS, g) {}

KVO_Comm_Handler::~KVO_Comm_Handler() { close(); }

void KVO_Comm_Handler::close() {
  // The session is closed while the service object still exists, and the object is released last.
  // A second call finds none and merely clears the reported turns, so the destructor can follow an
  // explicit close.
  if (dp) {
    release_local_player();
    reset();
    report(close_session(), "Close Session");
    dp.reset();
  }
  reported_turn.fill(0);
}

// Puts the per-game state back to its start, at turn 4 in state 3. The player table, the serial
// numbers and the reported turns are not touched here and have their own resets.
void KVO_Comm_Handler::reset() {
  turn = 4;
  session_state = 3;
  turn_buffer = 2;
  shutting_down = false;
  bytes_sent = messages_sent = bytes_received = messages_received = ack_bytes = resends = held_count = 0;
  save_counter = 0;
  turn7_seen = false;
  next_autosave = 0;
  save_notice_turn = 0;
  last_advance = 0;
  std::uint32_t now = time_ms();
  // Silence is measured from now; old times could make players look silent at once.
  last_heard.fill(now);
  last_ping.fill(now);
  all_ping_time = now;
  clear_stores();
  vote_status.fill(5);
  vote_value.fill(1);
  file_progress.fill(-1);
  vote_count = 0;
  last_progress_broadcast = now;
  script_request = false;
  saved_position.fill(14);
  // Commands left from an earlier game must not be executed in the next one.
  queue->mark_all_taken();
}

void KVO_Comm_Handler::reset_after_game() {
  queue->mark_all_taken();
  link_level = compute_link_level();
  game_in_progress = false;
}

void KVO_Comm_Handler::post_window_message_param(int code, std::int32_t param) {
  if (host_record.post) host_record.post(code, param);
}

void KVO_Comm_Handler::report(Dp_Result result, const char*) {
  // Success leaves last_error alone, so it holds the latest failure.
  if (result == 0) return;
  last_error = result;
  auto u = std::uint32_t(result);
  if (u == 0x80004005u || u == 0x80004002u) {
    post_window_message(KVO_WM_COMM_DP_FAILURE);
    return;
  }
  if (u == 0x80070005u) {
    post_window_message(COMM_NO_LINK);
    return;
  }
  // Other failures are kept in last_error without a notification.
  if ((u >> 16) != 0x8877u) return;
  switch (dp_error_code(result)) {
    case 10: case 280: case 320: post_window_message(COMM_NO_LINK); break;
    case 40: case 250: case 330: post_window_message(KVO_WM_COMM_CANT_ADD_PLAYER); break;
    case 310: post_window_message(COMM_CANCEL_GAME); break;
    case 240: post_window_message(COMM_HOST_BUSY); break;
    default: break;
  }
}

// ---- polling ------------------------------------------------------------------------------

void KVO_Comm_Handler::poll_messages() {
  if (!multiplayer || !dp) return;
  // Held messages are tried before reading, as a sender may have become present, and again after
  // it, as a new arrival may have filled a gap. Resending comes last, so that acknowledgements
  // just read can spare a resend.
  if (guaranteed) deliver_held_messages();
  std::uint32_t count = 0;
  Dp_Result r = dp->get_message_count(local_dpid, &count);
  if (r != DP_OK) {
    report(r, "MsgWait");
  } else if (count > 0) {
    receive_loop();
    if (guaranteed) deliver_held_messages();
  }
  if (guaranteed) resend_oldest();
  ping_silent_players(false);
}

void KVO_Comm_Handler::poll_for_exit() {
  // Set before the poll so that this same pass uses the shorter resend delay. It also stops
  // can_advance_turn from succeeding until a reset clears it.
  shutting_down = true;
  if (turn > 7 && host_record.lobby_score_report) host_record.lobby_score_report();
  poll_messages();
}

// Player 0 means all present players except the local one.
void KVO_Comm_Handler::ping_player(int player) {
  std::uint8_t msg[8]{KVO_MSG_PING};
  std::uint32_t now = time_ms();
  store_le32(msg + 4, now);
  for (int p = 1; p <= player_count; ++p) {
    if ((player != 0 && p != player) || p == local_player || !is_player_present(p)) continue;
    FastTX(dpid[std::size_t(p)], msg, 8);
    last_ping[std::size_t(p)] = now;
  }
}

void KVO_Comm_Handler::ping_silent_players(bool force) {
  std::uint32_t now = time_ms();
  for (int p = 1; p <= player_count; ++p)
    if (p != local_player && is_player_present(p) && (force || time_diff(now, last_ping[std::size_t(p)]) > 8000))
      ping_player(p);
}

// ---- the turn driver ----------------------------------------------------------------------

bool KVO_Comm_Handler::can_advance_turn() const {
  if (!multiplayer || shutting_down || session_state == 4) return false;
  // One late report holds everybody: at turn 9, reports of 9, 10 and 8 give false. With nobody in
  // range, lowest is above highest and the loop does not run.
  for (int p = lowest; p <= highest; ++p)
    if (is_player_present(p) && reported_turn[std::size_t(p)] < turn) return false;
  return true;
}

// Runs one pass of the turn driver. The result is -1 outside a session, 0 when the world gets no
// step now, and otherwise what the timing controller gives. Traffic is handled first, then this
// machine's report goes out, then the steps left in the turn are used up, and after that the turn
// may advance.
int KVO_Comm_Handler::do_turn(std::int32_t world_time) {
  // The dialog may close itself here (everyone is back and has caught up).
  if (vote_dialog_open() && host_record.refresh_vote_dialog) host_record.refresh_vote_dialog();
  if (!multiplayer) return -1;
  if (session_state == 4) return 0;
  // Also keeps the local player's index inside the tables used below.
  if (local_player > player_count) return 0;
  std::uint32_t now = time_ms();
  if (time_diff(now, stats_timer) >= 5000) write_statistics(now);

  if (guaranteed) deliver_held_messages();
  std::uint32_t count = 0;
  const Dp_Result waiting = dp ? dp->get_message_count(local_dpid, &count) : DP_OK;
  if (waiting != DP_OK) {
    report(waiting, "MsgWait");
  } else if (count > 0) {
    receive_loop();
    if (guaranteed) deliver_held_messages();
  }
  if (guaranteed) resend_oldest();
  ping_silent_players(false);
  last_heard[std::size_t(local_player)] = now;

  if (turn < 6) {
    last_advance = 0;
    vote_count = 0;
    turn7_seen = false;
  }
  if (turn == 7 && !turn7_seen) {
    turn7_seen = true;
    ++save_counter;
  }
  pregame_wait_step();

  // The turn is marked before the report is sent, so later passes in the same turn do not send it
  // again.
  if (session_state != 3 && reported_turn[std::size_t(local_player)] != turn) {
    reported_turn[std::size_t(local_player)] = turn;
    if (turn > 6) {
      int worst_wait = *std::max_element(wait_ring.begin(), wait_ring.end());
      // Rounds the longest of the last 20 waits to units of 10 ms, capped at 200 ms: 143 gives 148
      // / 10 = 14, and 350 gives 205 / 10 = 20.
      last_wait_units = (std::min(worst_wait, 200) + 5) / 10;
      int est = speed->latency_units() + last_wait_units;
      speed->set_player_speed(local_player, speed->frame_time(), est & 0xFF);
    }
    send_timing_report(turn + std::uint32_t(turn_buffer));
  }
  sync->check(turn, world_time);
  if (host && session_state == 5 && turn <= 6 && time_diff(now, shared_last_sent) >= 500) {
    // The launched block travels unguaranteed: repeat it until every player has reported,
    // or a client whose copy was lost would never start.
    for (int p = 1; p <= player_count; ++p)
      if (p != local_player && is_player_present(p) && reported_turn[std::size_t(p)] == 0) {
        SendSharedData(true, true);
        break;
      }
  }

  // The turn cannot advance while world steps of the current one remain.
  if (speed->remaining > 0 && turn > 6) return speed->next_step(turn);

  // Starts on the first pass after the steps are used up, so the time recorded at the advance is
  // pure waiting for the others.
  if (!readiness_clock_running) {
    readiness_clock_running = true;
    readiness_start = now;
  }
  if (!can_advance_turn()) {
    bool someone_silent = false;
    if (session_state == 5) {
      for (int p = 1; p <= player_count; ++p) {
        if (p == local_player || !is_player_present(p)) continue;
        std::int32_t silent = time_diff(now, last_heard[std::size_t(p)]);
        // Past turn 7 a silence of 40 seconds leads to a vote. Up to turn 7 the host drops the
        // player itself, after 120 seconds.
        if (silent > 40000 && turn > 7) someone_silent = true;
        if (turn <= 7 && silent > 120000 && host) Kick(p);
        else if (vote_dialog_open() && host_record.vote_drop_player && host_record.vote_drop_player(p)) Kick(p);
      }
    }
    std::uint32_t newest = 0;
    // A separate flag is needed because 0 is a possible clock value and the times are compared by
    // signed difference.
    bool any = false;
    for (int p = 1; p <= player_count; ++p)
      if (p != local_player && is_player_present(p)) {
        if (!any || time_diff(last_heard[std::size_t(p)], newest) > 0) newest = last_heard[std::size_t(p)];
        any = true;
      }
    // Everybody has been silent for 40 seconds, so all are pinged, at most once in each further 40
    // seconds.
    if (any && time_diff(now, newest) > 40000 && time_diff(now, all_ping_time) > 40000) {
      ping_player(0);
      all_ping_time = now;
    }
    speed->note_wait();
    if (!vote_dialog_open() && turn > 7 && last_advance != 0 &&
        (time_diff(now, last_advance) >= 60000 || someone_silent))
      ask_for_vote();
    // Called for its effects on an open dialog; the answer does not matter, as the turn stays
    // where it is.
    if (session_state < 5) vote_lets_turn_go_on();
    return 0;
  }
  last_advance = now;
  // A later stall may ask for a vote again.
  vote_asked = false;
  if (!vote_lets_turn_go_on()) return 0;
  if (session_state != 5) return 0;

  speed->start_turn();
  if (host) {
    int g = 0, o = 0;
    speed->compute_timing(&g, &o, true);
  }
  ++turn;
  // Overwrites the oldest of the 20 waits, so a single long wait stops raising the reported
  // latency after 20 turns.
  wait_ring[std::size_t(wait_index)] = int(now - readiness_start);
  wait_index = (wait_index + 1) % int(wait_ring.size());
  readiness_clock_running = false;

  if (turn > 7 && (next_autosave == 0 || time_reached(now, next_autosave))) {
    // The first pass only sets the timer: no save in the first five minutes past turn 7.
    if (next_autosave != 0 && host && host_record.has_option && host_record.has_option("AUTOMPSAVE") &&
        host_record.local_player_playing && host_record.local_player_playing()) {
      ++save_counter;
      const std::string name =
          restore && !session_header.file_name.empty() ? session_header.file_name : make_save_name(nullptr, true);
      send_save_command(name, 0);
    }
    // The timer moves on in any case, so a machine that did not save waits another five minutes
    // before checking again.
    next_autosave = now + 300000;
  }
  // A notice set at turn 20 is hidden at turn 22, when the host also turns timing adjustments back
  // on.
  if (save_notice_turn && turn >= save_notice_turn + 2) {
    save_notice_turn = 0;
    if (host_record.hide_saving) host_record.hide_saving();
    if (host) set_timing_flag(1);
  }
  CheckPlayerStopTurn(turn);
  // The host starts one turn below the clients (turn buffer + 1); its advance into the
  // clients' start turn gives the world no step, so that world time per turn agrees.
  if (turn <= std::uint32_t(turn_buffer) + 2) {
    speed->remaining = 0;
    return 0;
  }
  return speed->first_step();
}

bool KVO_Comm_Handler::NewCmnd(const std::uint8_t* bytes, int length, int queue_index) {
  if (!bytes || length <= 0) return true;
  // In a session (not merely with the multiplayer flag set) the command goes to everyone.
  if (multiplayer && dp) {
    report(transmit(KVO_MSG_COMMAND, bytes, length), "NewCmnd");
  } else {
    // At turn 10 with a buffer of 2 the command is queued for turn 12, as it would be in a
    // session.
    const int t = int(turn + std::uint32_t(turn_buffer));
    queue->add(t, bytes, length, get_my_player_number(), queue->next_sequence(t), queue_index);
  }
  return true;
}

const std::uint8_t* KVO_Comm_Handler::get_next_command(int* length, std::int32_t world_time) {
  // Cleared first, so a replayed command or an empty queue does not leave the slot of the previous
  // command behind.
  last_slot = 0;
  KVO_Comm_Recorder* rec = the_comm_recorder;
  if (rec && rec->replaying > 0) {
    // A replay takes its commands from the recording, in the order they were executed.
    std::int32_t recorded_time = 0;
    // A count out of order still gives the whole record; the world pauses after the step.
    const int r = rec->read_command(replayed_command, recorded_time);
    if (r != 1 && r != KVO_Comm_Recorder::SEQUENCE_ERROR) return nullptr;
    if (length) *length = int(replayed_command.size());
    // The bytes belong to a buffer that the next replayed command overwrites, so the caller must
    // be done with them by then.
    return replayed_command.data();
  }
  const std::uint8_t* r;
  if (session_state == 3 || !multiplayer) {
    r = queue->get_next(length, &last_slot);
  } else {
    // Raised even when no command is found, because the world has now asked for this turn.
    commands_taken_for = std::max(commands_taken_for, turn);
    r = queue->get_next_for_turn(int(turn), length, &last_slot);
  }
  if (r && length && rec && rec->recording > 0 && rec->write_command(r, *length, world_time) != 1) {
    // The file stays readable up to the failure; the game goes on unrecorded.
    rec->close_recording();
    recording_failed = 1;
  }
  return r;
}

bool KVO_Comm_Handler::is_replaying() const {
  return replaying || (the_comm_recorder && the_comm_recorder->replaying > 0);
}

bool KVO_Comm_Handler::is_recording() const {
  return recording || (the_comm_recorder && the_comm_recorder->recording > 0);
}

int KVO_Comm_Handler::slot_player(int slot) const {
  // Table entries of 0 count as not set. Slots outside 1..8 give -1.
  if (slot < 1 || slot > 8) return -1;
  if (slot_players[std::size_t(slot)]) return slot_players[std::size_t(slot)];
  if (game && game->get_slot_player(slot)) return game->get_slot_player(slot);
  return slot;
}

bool KVO_Comm_Handler::vote_lets_turn_go_on() {
  if (!vote_dialog_open()) return true;
  // Players still missing are removed as the dialog closes, or the next turn would stall on them
  // again.
  if (host_record.vote_can_continue && host_record.vote_can_continue()) {
    if (host_record.close_vote_dialog) host_record.close_vote_dialog();
    KillAnyMissingPlayers();
    return true;
  }
  std::string name;
  int value = 0;
  if (host_record.vote_can_save_and_exit && host_record.vote_can_save_and_exit(&name, &value) && !name.empty()) {
    // Without a value from the dialog the save number is the turn plus the counter: turn 240 and
    // counter 3 give 243. An empty name does not count as a decision.
    SetSaveChecksums(name, value ? value : std::int32_t(turn) + save_counter);
    return true;
  }
  return false;
}

void KVO_Comm_Handler::ask_for_vote() {
  if (vote_asked) return;
  // Checked before the mark is set, so a refusal while leaving does not use up the question for
  // this stall.
  if (host_record.leaving_game && host_record.leaving_game()) return;
  vote_asked = true;
  if (host_record.open_vote) host_record.open_vote();
}

int KVO_Comm_Handler::find_vanished_player() {
  if (!dp) return -1;
  for (int p = 1; p <= player_count; ++p) {
    if (!is_player_present(p)) continue;
    Dp_Name s, l;
    // Another error from the lookup does not count as a vanished player. The result is the lowest
    // such number, or -1.
    if (dp->get_player_name(dpid[std::size_t(p)], &s, &l) == DPERR_INVALIDPLAYER) return p;
  }
  return -1;
}

void KVO_Comm_Handler::recompute_player_range() {
  // These starting values form an empty range when nobody qualifies, which can_advance_turn relies
  // on.
  lowest = player_count + 1;
  highest = 0;
  for (int p = 1; p <= player_count; ++p) {
    int s = comm_state[std::size_t(p)];
    // State 4 widens the range although is_player_present does not accept it, so users of the
    // range must still test each player.
    if (s == 2 || s == 4 || s == 5) {
      lowest = std::min(lowest, p);
      highest = std::max(highest, p);
    }
  }
}

int KVO_Comm_Handler::get_player_latency(int n) const {
  return is_player_present(n) ? speed->get_player_latency_raw(n) : 0;
}
