// Multiplayer messages: turn messages with their header (kind, per-turn sequence, reserved,
// execution turn, serial), raw control messages, the receive loop, the pre-dispatch that
// checks every message's length, kind and sender before use, and the evaluation.
#include <algorithm>
#include <cstring>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

using namespace platform;

namespace {

// The body length a turn message of each kind must have (-1: variable, checked apart).
int turn_body_length(std::uint8_t kind) {
  switch (kind) {
    case KVO_MSG_TIMING: return 12;
    case KVO_MSG_SPEED: return 6;
    case KVO_MSG_SYNC_CHECK: return 36;
    case KVO_MSG_DROP_STATUS: return 4;
    case MSGTYPE_KILL_PLAYER: return 16;
    case KVO_MSG_PAUSE: case KVO_MSG_RESUME: return 4;
    case KVO_MSG_PAUSE_REQUEST: case KVO_MSG_RESUME_REQUEST: return 0;
    case KVO_MSG_VOTE: return 16;
    case KVO_MSG_SAVING_NOTICE: return 1;
    case KVO_MSG_COMMAND: case KVO_MSG_CHAT: case 'N': return -1;
    default: return -2;  // not a turn kind
  }
}

// The length a raw message of each kind must have (-1: variable, checked apart).
int raw_length(std::uint8_t kind) {
  switch (kind) {
    case KVO_MSG_ACK: case KVO_MSG_RESEND: case KVO_MSG_RELEASE: case KVO_MSG_PING: case KVO_MSG_PONG:
    case KVO_MSG_DEBUG_PING: case KVO_MSG_DEBUG_PONG: case MSGTYPE_MISSING_PLAYER: return 8;
    case KVO_MSG_UNLINK: return 1;
    case KVO_MSG_REFUSAL: return 2;
    case KVO_MSG_READY: case KVO_MSG_PREGAME: return 16;
    case KVO_MSG_SHARED_DATA: case KVO_MSG_CONTROL: return -1;
    default: return -2;
  }
}

// A chat or control text: int32 length at 12 (at most 255), the text from 17 and its zero.
bool text_fits(const std::uint8_t* m, int length, int* text_length) {
  if (length < 18) return false;
  std::int32_t n = load_le_i32(m + 12);
  if (n < 0 || n > 255 || 17 + n + 1 > length) return false;
  *text_length = n;
  return true;
}

}  // namespace

int KVO_Comm_Handler::next_sequence_number(std::uint32_t exec_turn) {
  // A byte: 1, 2, ..., 254, then 255 and its wrap to 0 both go out as 0, then 1 again.
  if (exec_turn != seq_last_turn) {
    seq_last_turn = exec_turn;
    seq_counter = 1;
  } else {
    seq_counter = (seq_counter + 1) & 0xFF;
  }
  if (session_state == 4 && seq_counter > 100) seq_counter = 100;
  return seq_counter == 255 ? 0 : seq_counter;
}

int KVO_Comm_Handler::player_of(Dpid id) const {
  if (id == 0) return 0;
  for (int p = std::max(lowest, 1); p <= std::min(highest, player_count); ++p)
    if (dpid[std::size_t(p)] == id) return p;
  return 0;
}

Dp_Result KVO_Comm_Handler::transmit(std::uint8_t kind, const std::uint8_t* body, int length, std::uint32_t exec_turn) {
  if (!multiplayer || !dp) return DP_OK;
  if (guaranteed && next_serial == 0) return DP_OK;  // "SER Not set - no transmit done."
  if (!local_dpid) return E_FAIL_RESULT;
  int hl = header_length();
  // A message the receivers cannot take would wedge them: it is never sent.
  if (length < 0 || hl + length > RECEIVE_LIMIT) return E_FAIL_RESULT;
  bytes_sent += std::uint32_t(length);
  std::uint32_t serial = 0;
  if (guaranteed) {
    serial = next_serial++;
    last_serial[std::size_t(local_player)] = serial;
  }
  std::uint32_t exec = turn + std::uint32_t(turn_buffer);
  int seq = next_sequence_number(exec);
  if (session_state != 5 && seq == 0) return DPERR_BUSY;
  std::vector<std::uint8_t> msg(std::size_t(hl + length), 0);
  msg[0] = kind;
  msg[1] = std::uint8_t(seq);
  store_le32(msg.data() + 4, exec_turn ? exec_turn : exec);
  if (guaranteed) store_le32(msg.data() + 8, serial);
  if (length) std::memcpy(msg.data() + hl, body, std::size_t(length));
  std::array<bool, SLOTS> to{};
  bool anyone = false;
  for (int p = 1; p <= player_count; ++p)
    if (p != local_player && is_player_present(p)) to[std::size_t(p)] = anyone = true;
  Dp_Result r = anyone ? dp->send(local_dpid, DPID_ALLPLAYERS, 0, msg.data(), std::uint32_t(msg.size())) : DP_OK;
  if (guaranteed) {
    if (r == DP_OK && anyone) store_for_ack(serial, msg.data(), int(msg.size()), to);
    else if (r != DP_OK) --next_serial;
  }
  if (r != DP_OK) return r;
  ++messages_sent;
  if (kind == KVO_MSG_COMMAND && command_allowed(body, length, local_player, host))
    queue->add(int(exec), body, length, local_player, seq, -1);
  return DP_OK;
}

Dp_Result KVO_Comm_Handler::FastTX(Dpid to, const std::uint8_t* bytes, int length) {
  if (!dp || !local_dpid || to == local_dpid) return E_FAIL_RESULT;
  if (length <= 0 || length > RECEIVE_LIMIT) return E_FAIL_RESULT;
  fast_bytes += std::uint32_t(length);
  return dp->send(local_dpid, to, 0, bytes, std::uint32_t(length));
}

void KVO_Comm_Handler::receive_loop() {
  if (!dp) return;
  for (;;) {
    Dpid from = 0, to = 0;
    std::uint32_t size = RECEIVE_LIMIT;
    Dp_Result r = dp->receive(&from, &to, 0, receive_buffer.data(), &size);
    if (r == DPERR_NOMESSAGES) return;
    if (r == DPERR_BUFFERTOOSMALL) {
      // An oversized message would stay at the head of the queue for ever: take it into a
      // buffer of its size and drop it.
      std::vector<std::uint8_t> big(size);
      std::uint32_t big_size = size;
      dp->receive(&from, &to, 0, big.data(), &big_size);
      ++dropped_messages;
      continue;
    }
    if (r != DP_OK) {
      report(r, "Rcv MSG");
      return;
    }
    if (size == 0) return;
    bytes_received += size;
    ++messages_received;
    receive_buffer[size] = 0;
    if (from == DPID_SYSMSG) {
      handle_system_message(receive_buffer.data(), int(size));
      return;
    }
    pre_dispatch(receive_buffer.data(), int(size), from, false);
  }
}

void KVO_Comm_Handler::pre_dispatch(const std::uint8_t* m, int length, Dpid from, bool redelivered) {
  if (length < 1) return;
  std::uint8_t kind = m[0];
  int sender = player_of(from);
  // The service knows the host even before the first shared data names its slot.
  bool from_host = dp && from != 0 && from == dp->host_id();
  auto drop = [&] { ++dropped_messages; };

  int raw = raw_length(kind);
  if (raw >= 0 && length != raw) return drop();
  switch (kind) {
    case KVO_MSG_PREGAME:
      handle_pregame_message(m, length, from);
      return;
    case '#': case '$': case '%': case '^':
      // The transfer judges the sender (announces and data only from the host) and sizes.
      if (files) files->dispatch_file_message({m, std::size_t(length)}, sender);
      return;
    case KVO_MSG_REFUSAL:
      // Only the host turns a joiner away, and only one it has not seated.
      if (!from_host || host || local_player != 0) return drop();
      join_refusal = m[1] <= REFUSED_NO_SAVED_PLACE ? m[1] : std::uint8_t(REFUSED_NO_REASON);
      return;
    case KVO_MSG_UNLINK:
      if (!from_host) return drop();
      unlink_to_level(5);
      post_window_message(COMM_UPDATE_PLAYERS);
      post_window_message(COMM_PLAYER_KICKED);
      return;
    case KVO_MSG_SHARED_DATA:
      // Only the current host speaks for the session, and a host takes no orders on it.
      if (host || !from_host) return drop();
      receive_shared_data(m, length, sender);
      return;
    case KVO_MSG_IGNORE:
      return;
    case KVO_MSG_CONTROL: {
      int n = 0;
      if (!text_fits(m, length, &n)) return drop();
      if (host && sender && host_record.log_line)
        host_record.log_line(name[std::size_t(sender)] + ": " + std::string(reinterpret_cast<const char*>(m + 17), std::size_t(n)));
      return;
    }
    default:
      break;
  }
  if (raw == -2 && turn_body_length(kind) == -2) return drop();  // unknown kind
  if (sender == 0) {
    // So that it stops resending.
    if (length >= 12) send_raw_serial(KVO_MSG_ACK, load_le32(m + 8), from);
    return;
  }
  last_heard[std::size_t(sender)] = time_ms();
  switch (kind) {
    case KVO_MSG_ACK: {
      std::uint32_t s = load_le32(m + 4);
      for (auto& e : ack_store)
        if (e.serial == s && s != 0) e.budget[std::size_t(sender)] = 0;
      handle_ack_clean_up();
      return;
    }
    case KVO_MSG_RESEND:
      resend_on_request(load_le32(m + 4), sender);
      return;
    case KVO_MSG_RELEASE:
      if (session_state == 3) {
        last_serial[std::size_t(sender)] = load_le32(m + 4);
        drop_held_messages_from(sender);
      }
      return;
    case KVO_MSG_READY:
      handle_ready(m, length, sender);
      return;
    case KVO_MSG_PING: {
      if (session_state != 3 && reported_turn[std::size_t(local_player)] != turn) {
        reported_turn[std::size_t(local_player)] = turn;
        send_timing_report(turn + std::uint32_t(turn_buffer));
      }
      std::uint8_t pong[8]{KVO_MSG_PONG};
      std::memcpy(pong + 4, m + 4, 4);
      FastTX(from, pong, 8);
      return;
    }
    case KVO_MSG_PONG:
      speed->record_latency(sender, int(time_ms() - load_le32(m + 4)));
      return;
    case KVO_MSG_DEBUG_PING: {
      std::uint8_t pong[8]{KVO_MSG_DEBUG_PONG};
      std::memcpy(pong + 4, m + 4, 4);
      FastTX(from, pong, 8);
      if (host_record.log_line) host_record.log_line("DEBUG: ping from player " + std::to_string(sender));
      return;
    }
    case KVO_MSG_DEBUG_PONG:
      if (host_record.log_line)
        host_record.log_line("DEBUG: player " + std::to_string(sender) + " answered in " +
                             std::to_string(std::int32_t(time_ms() - load_le32(m + 4))) + " ms");
      return;
    case MSGTYPE_MISSING_PLAYER: {
      if (!host) return;
      int p = player_of(load_le32(m + 4));
      if (!p) return;
      if (session_state == 3) {
        readiness[std::size_t(p)][0] = 0;
        shared_changed = true;
      } else {
        Kick(p);
      }
      return;
    }
    default:
      break;
  }
  // Turn messages from here on.
  int hl = header_length();
  if (length < hl) return drop();
  int body_length = length - hl;
  const std::uint8_t* body = m + hl;
  int want = turn_body_length(kind);
  if (want >= 0 && body_length != want) return drop();
  if (kind == KVO_MSG_CHAT) {
    int n = 0;
    if (!text_fits(body, body_length, &n)) return drop();
  }
  if (kind == MSGTYPE_KILL_PLAYER && session_state == 3) {
    if (!from_host || !guaranteed) return drop();
    std::uint32_t s = load_le32(m + 8);
    if (s == last_serial[std::size_t(sender)] + 1) {
      last_serial[std::size_t(sender)] = s;
      send_ack(s, sender);
      int named = load_le_i32(body);
      if (valid(named)) last_serial[std::size_t(named)] = 0;
      if (load_le32(body + 4) == local_dpid) post_window_message(COMM_PLAYER_KICKED);
    }
    return;
  }
  if (kind == KVO_MSG_CHAT && body[16] == 1 && session_state != 3) return;
  if (session_state < 4 && !(kind == KVO_MSG_CHAT && body[16] == 1)) return;
  if (guaranteed && !accept_guaranteed(m, length, sender, redelivered)) return;
  if (shutting_down) return;
  EvaluatePlayerMessage(length, sender, load_le32(m + 4), kind, m[1], body, body_length);
}

void KVO_Comm_Handler::EvaluatePlayerMessage(int, int sender, std::uint32_t exec, std::uint8_t kind, int sequence,
                                             const std::uint8_t* body, int body_length) {
  if (!multiplayer || !valid(sender)) return;
  bool from_host = dp && dpid[std::size_t(sender)] == dp->host_id();
  switch (kind) {
    case KVO_MSG_COMMAND:
      // A slot commands only its own player; a record for a turn already run is never taken.
      if (!command_allowed(body, body_length, sender, from_host)) {
        ++dropped_messages;
        return;
      }
      if (exec <= commands_taken_for) ++late_commands;
      queue->add(int(exec), body, body_length, sender, sequence, -1);
      return;
    case KVO_MSG_TIMING: {
      speed->set_player_speed(sender, body[9], body[8]);
      if ((session_state != 5 || turn < 6) && exec < turn) return;
      if (exec < std::uint32_t(turn_buffer)) return;  // would wrap to a turn far ahead
      std::uint32_t t = exec - std::uint32_t(turn_buffer);
      reported_turn[std::size_t(sender)] = std::max(reported_turn[std::size_t(sender)], t);
      return;
    }
    case KVO_MSG_SPEED:
      if (!from_host) return;
      speed->set_pending(load_le_i16(body), load_le_i16(body + 2), load_le_i16(body + 4));
      return;
    case KVO_MSG_SYNC_CHECK: {
      std::array<std::int32_t, 8> v{};
      for (int i = 0; i < 8; ++i) v[std::size_t(i)] = load_le_i32(body + 4 * i);
      // Body order: world time, turn, random, field 3, sums, status; record order differs.
      sync->add_record(sender, {v[0], v[1], v[3], v[4], v[5], v[6], v[7], v[2]});
      return;
    }
    case KVO_MSG_DROP_STATUS:
      stop_turn[std::size_t(sender)] = load_le32(body);
      return;
    case MSGTYPE_KILL_PLAYER: {
      Dpid id = load_le32(body + 4);
      int p = id ? player_of(id) : 0;
      if (!p) return;
      // From another than the host only when this machine has lost that player as well:
      // a new host may speak before this machine has noticed the old one is gone.
      Dp_Name s, l;
      if (!from_host && (p == local_player || dp->get_player_name(id, &s, &l) != DPERR_INVALIDPLAYER)) return;
      dropped[std::size_t(p)] = true;
      bool had_stop = stop_turn[std::size_t(p)] != 0;
      if (!had_stop) DropDeadPlayer(p, id);
      if (p == local_player) post_window_message(COMM_PLAYER_KICKED);
      else if (!had_stop) post_other_dropped(p);
      return;
    }
    case KVO_MSG_PAUSE:
    case KVO_MSG_RESUME:
      if (!from_host) return;
      session_state = kind == KVO_MSG_PAUSE ? 4 : 5;
      post_window_message_param(kind == KVO_MSG_PAUSE ? KVO_WM_COMM_PAUSED : KVO_WM_COMM_RESUMED, load_le_i32(body));
      return;
    case KVO_MSG_PAUSE_REQUEST:
    case KVO_MSG_RESUME_REQUEST: {
      if (!host) return;
      bool pause = kind == KVO_MSG_PAUSE_REQUEST;
      std::uint8_t b[4];
      store_le32(b, std::uint32_t(sender));
      transmit(pause ? KVO_MSG_PAUSE : KVO_MSG_RESUME, b, 4);
      session_state = pause ? 4 : 5;
      post_window_message_param(pause ? KVO_WM_COMM_PAUSED : KVO_WM_COMM_RESUMED, sender);
      return;
    }
    case KVO_MSG_VOTE: {
      // A vote of an earlier round, or a value that is no vote, counts for nothing.
      const std::int32_t value = load_le_i32(body + 8);
      if (load_le_i32(body + 4) < vote_count || value < 0 || value > 5) return;
      const bool stall = body[12] != 0;
      if (!vote_dialog_open() && turn > 7) {
        if (stall) ask_for_vote();
        else vote_value[std::size_t(sender)] = value;
      }
      if (vote_dialog_open() && host_record.update_vote_dialog) host_record.update_vote_dialog(sender, value);
      return;
    }
    case KVO_MSG_CHAT: {
      int n = load_le_i32(body + 12);
      bool mine = local_player >= 1 && local_player <= 9 && body[2 + local_player - 1] == 'Y';
      const std::string text(reinterpret_cast<const char*>(body + 17), std::size_t(n));
      if (host_record.chat_recipients) host_record.chat_recipients(sender, reinterpret_cast<const char*>(body + 2), text);
      if (mine && host_record.chat_line) host_record.chat_line(sender, text);
      return;
    }
    case KVO_MSG_SAVING_NOTICE:
      if (body[0] == '0') show_save_notice(sender);
      return;
    default:
      return;  // 'N' and unknown kinds
  }
}

void KVO_Comm_Handler::send_timing_report(std::uint32_t for_turn) {
  std::uint8_t b[12]{KVO_MSG_TIMING};
  store_le32(b + 4, for_turn);
  if (turn > 6) {
    b[8] = std::uint8_t(speed->estimate[std::size_t(local_player)] / 10);
    b[9] = std::uint8_t(speed->frame[std::size_t(local_player)]);
  }
  // The receiver takes the reported turn from the execution turn: it must be the turn the
  // report is for, or a leaving player's reports past its stop turn would hold everyone.
  transmit(KVO_MSG_TIMING, b, 12, for_turn);
}

Dp_Result KVO_Comm_Handler::send_speed(int sub_steps, int granularity, int at) {
  if (!host || !multiplayer) return DP_OK;
  if (at == 0) at = int(turn) + turn_buffer;
  std::uint8_t b[6];
  store_le16(b, std::uint16_t(sub_steps));
  store_le16(b + 2, std::uint16_t(granularity));
  store_le16(b + 4, std::uint16_t(at));
  return transmit(KVO_MSG_SPEED, b, 6);
}

Dp_Result KVO_Comm_Handler::SendChecksum(const std::array<std::int32_t, 7>& v) {
  std::uint8_t b[36];
  // world time, comm turn, random value, field 3, three sums, status word, clock.
  store_le32(b, std::uint32_t(v[0]));
  store_le32(b + 4, turn);
  store_le32(b + 8, std::uint32_t(v[1]));
  for (int i = 2; i < 7; ++i) store_le32(b + 4 * (i + 1), std::uint32_t(v[std::size_t(i)]));
  store_le32(b + 32, time_ms());
  Dp_Result r = transmit(KVO_MSG_SYNC_CHECK, b, 36);
  report(r, "SendChecksum");
  return r;
}

Dp_Result KVO_Comm_Handler::TXChat(int sender, const char recipients[9], const std::string& text) {
  if (sender > player_count) return E_FAIL_RESULT;
  std::string t = text.substr(0, 255);
  std::vector<std::uint8_t> b(22 + t.size(), 0);
  b[0] = std::uint8_t(sender);
  bool to_me = false;
  for (int p = 1; p <= 9; ++p) {
    int s = p <= player_count ? comm_state[std::size_t(p)] : 0;
    bool yes = recipients[p - 1] == 'Y' && (s == 2 || s == 4 || s == 5);
    b[std::size_t(1 + p)] = yes ? 'Y' : 'N';
    if (yes && p == (multiplayer ? local_player : 1)) to_me = true;
  }
  store_le32(b.data() + 12, std::uint32_t(t.size()));
  b[16] = session_state == 3 ? 1 : 0;
  std::memcpy(b.data() + 17, t.data(), t.size());
  if (host_record.chat_recipients) host_record.chat_recipients(sender, reinterpret_cast<const char*>(b.data() + 2), t);
  if (to_me && host_record.chat_line) host_record.chat_line(sender, t);
  if (!multiplayer) return DP_OK;
  return transmit(KVO_MSG_CHAT, b.data(), int(b.size()));
}

Dp_Result KVO_Comm_Handler::send_chat_to_all(const std::string& text) {
  return TXChat(get_my_player_number(), "YYYYYYYYY", text);
}
