// Guaranteed delivery of turn messages: serial numbers from each sender's own block
// (player x 2000 + 1 on), acknowledgements, early arrivals held until the gap is filled,
// requests for what is missing, and rate-limited resends with a budget per recipient.
#include <algorithm>
#include <cstring>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

using namespace platform;

namespace {
// Resends allowed to one recipient of one stored message. The resend methods count it down, and 0
// means nothing more is owed to that slot.
constexpr int BUDGET = 240;
}

// Keeps a copy of a sent message for later resends. A zero serial marks a free entry, so the
// serial passed in must not be 0. When no free entry is found the result is 0 and nothing is
// stored.
int KVO_Comm_Handler::store_for_ack(std::uint32_t serial, const std::uint8_t* msg, int length,
                                    const std::array<bool, SLOTS>& to) {
  for (int i = 0; i < STORE - 1; ++i) {
    Ack_Entry& e = ack_store[std::size_t(i)];
    if (e.serial != 0) continue;
    e.serial = serial;
    e.time = time_ms();
    e.msg.assign(msg, msg + length);
    for (int p = 0; p < SLOTS; ++p) e.budget[std::size_t(p)] = to[std::size_t(p)] ? BUDGET : 0;
    ++pending_count;
    return 1;
  }
  return 0;
}

// The value sits little-endian at offset 4 of a fixed 8-byte message, which is not itself put into
// the store.
void KVO_Comm_Handler::send_raw_serial(std::uint8_t kind, std::uint32_t value, Dpid to) {
  std::uint8_t b[8]{kind};
  store_le32(b + 4, value);
  if (kind == KVO_MSG_ACK) ack_bytes += 8;
  FastTX(to, b, 8);
}

void KVO_Comm_Handler::send_ack(std::uint32_t serial, int player) {
  if (valid(player) && dpid[std::size_t(player)]) send_raw_serial(KVO_MSG_ACK, serial, dpid[std::size_t(player)]);
}

// Counts the pending entries afresh. An entry is freed once no present player has budget left in
// it, so a player who goes absent no longer holds it.
void KVO_Comm_Handler::handle_ack_clean_up() {
  pending_count = 0;
  for (auto& e : ack_store) {
    if (e.serial == 0) continue;
    bool owed = false;
    for (int p = 1; p <= player_count; ++p)
      if (e.budget[std::size_t(p)] != 0 && is_player_present(p)) owed = true;
    if (!owed) {
      e.serial = 0;
      e.msg.clear();
    } else {
      ++pending_count;
    }
  }
}

int KVO_Comm_Handler::resend_oldest() {
  std::uint32_t now = time_ms();
  std::int32_t window = time_diff(now, rate_window_start);
  // Limits resends to 0.4 bytes per millisecond: after 1000 bytes the next ones wait until 2500 ms
  // have passed, when 1000 / 2500 is no longer above 0.4.
  if (window > 0 && double(rate_window_bytes) / window > 0.4) return int(resends);
  rate_window_start = now;
  rate_window_bytes = 0;
  handle_ack_clean_up();
  Ack_Entry* oldest = nullptr;
  for (auto& e : ack_store)
    if (e.serial != 0 && (!oldest || time_diff(oldest->time, e.time) > 0)) oldest = &e;
  if (!oldest) return int(resends);
  std::int32_t due;
  if (turn < 7) {
    due = 2000;
  } else if (shutting_down) {
    due = 250;
  } else {
    int worst = 0;
    for (int p = 1; p <= player_count; ++p)
      if (is_player_present(p)) worst = std::max(worst, speed->get_player_latency_raw(p));
    int r1 = host_record.option_value ? host_record.option_value("RESEND1=") : 0;
    int r2 = host_record.option_value ? host_record.option_value("RESEND2=") : 0;
    // With both options at 0, a worst latency of 200 gives max(400, 500) = 500 ms, and one of 400
    // gives 800 ms.
    due = std::max(r2 + 2 * worst, r1 + 500);
  }
  if (time_diff(now, oldest->time) < due) return int(resends);
  // The new time puts this entry behind the others, so that one unanswered message does not keep
  // the rest from being resent.
  oldest->time = now;
  for (int p = 1; p <= player_count; ++p) {
    int& budget = oldest->budget[std::size_t(p)];
    if (p == local_player || !is_player_present(p) || !dpid[std::size_t(p)] || budget == 0) continue;
    --budget;
    dp->send(local_dpid, dpid[std::size_t(p)], 0, oldest->msg.data(), std::uint32_t(oldest->msg.size()));
    ++resends;
    rate_window_bytes += std::uint32_t(oldest->msg.size());
    if (budget == 0 && !host) {
      // Out of budget: tell the host, which decides.
      send_raw_serial(MSGTYPE_MISSING_PLAYER, dpid[std::size_t(p)], DPID_ALLPLAYERS);
    }
  }
  return int(resends);
}

void KVO_Comm_Handler::resend_on_request(std::uint32_t serial, int player) {
  if (!valid(player) || !dpid[std::size_t(player)]) return;
  std::uint32_t now = time_ms();
  // The same request repeated within half a second gets one answer.
  if (serial == answered[std::size_t(player)] && time_diff(now, answered_time[std::size_t(player)]) < 500) return;
  answered[std::size_t(player)] = serial;
  answered_time[std::size_t(player)] = now;
  bool found = false;
  for (auto& e : ack_store) {
    // Free entries carry serial 0, so a request for 0 must not match them.
    if (e.serial != serial || serial == 0) continue;
    found = true;
    dp->send(local_dpid, dpid[std::size_t(player)], 0, e.msg.data(), std::uint32_t(e.msg.size()));
    ++resends;
    if (e.budget[std::size_t(player)] > 0) --e.budget[std::size_t(player)];
  }
  // The message is no longer stored. In session state 3 the requester is sent a release instead,
  // and its budgets are cleared so that older messages stop going to it.
  if (!found && session_state == 3) {
    send_raw_serial(KVO_MSG_RELEASE, next_serial - 1, dpid[std::size_t(player)]);
    for (auto& e : ack_store) e.budget[std::size_t(player)] = 0;
  }
  handle_ack_clean_up();
}

void KVO_Comm_Handler::request_resend(std::uint32_t serial, int player) {
  std::uint32_t now = time_ms();
  if (serial == resend_asked[std::size_t(player)] && time_diff(now, resend_asked_time[std::size_t(player)]) < 500)
    return;
  resend_asked[std::size_t(player)] = serial;
  resend_asked_time[std::size_t(player)] = now;
  send_raw_serial(KVO_MSG_RESEND, serial, dpid[std::size_t(player)]);
}

void KVO_Comm_Handler::store_out_of_order(std::uint32_t serial, const std::uint8_t* msg, int length, Dpid sender) {
  // A resent copy of a message already held would otherwise take a second entry. An empty message
  // marks a free one.
  for (auto& h : held_store)
    if (!h.msg.empty() && h.serial == serial && h.sender == sender) return;
  for (int i = 0; i < STORE - 1; ++i) {
    Held_Entry& h = held_store[std::size_t(i)];
    if (!h.msg.empty()) continue;
    h.msg.assign(msg, msg + length);
    h.serial = serial;
    h.sender = sender;
    return;
  }
  // "+++ DID NOT STORE:" it is asked for again when the gap is found anew.
}

void KVO_Comm_Handler::deliver_held_messages() {
  // Delivering one message can make an earlier entry the next in order, hence the repeated passes.
  // With 2005 delivered and 2007 stored ahead of 2006, the first pass delivers 2006 and the second
  // 2007.
  bool again = true;
  while (again) {
    again = false;
    for (auto& h : held_store) {
      if (h.msg.empty()) continue;
      int p = player_of(h.sender);
      if (!p || p == local_player || !is_player_present(p)) continue;
      std::uint32_t expected = last_serial[std::size_t(p)] + 1;
      if (h.serial < expected) {
        h.msg.clear();
      } else if (h.serial == expected) {
        // The message leaves the store before dispatch, so its bytes stay valid even if the entry
        // is filled again meanwhile. The clear makes sure the entry reads as free.
        std::vector<std::uint8_t> m = std::move(h.msg);
        h.msg.clear();
        pre_dispatch(m.data(), int(m.size()), h.sender, true);
        again = true;
      }
    }
  }
}

void KVO_Comm_Handler::drop_held_messages_from(int player) {
  if (!valid(player)) return;
  // Matches by the slot's current id, so this has to run before that id is replaced.
  for (auto& h : held_store)
    if (!h.msg.empty() && h.sender == dpid[std::size_t(player)]) h.msg.clear();
}

void KVO_Comm_Handler::clear_stores() {
  for (auto& e : ack_store) {
    e.serial = 0;
    e.msg.clear();
  }
  for (auto& h : held_store) h.msg.clear();
  pending_count = 0;
}

void KVO_Comm_Handler::clear_serial_numbers() {
  // Zero stands for "not heard yet": accept_guaranteed then takes the next serial that arrives as
  // the starting point.
  last_serial.fill(0);
  resend_asked.fill(0);
  answered.fill(0);
  next_serial = 0;
}

bool KVO_Comm_Handler::accept_guaranteed(const std::uint8_t* m, int length, int player, bool redelivered) {
  // The serial is at offset 8, so the caller must pass at least 12 bytes.
  std::uint32_t s = load_le32(m + 8);
  std::uint32_t& last = last_serial[std::size_t(player)];
  if (last == 0) last = s - 1;  // first contact
  std::uint32_t expected = last + 1;
  if (s < expected) {
    // Already delivered. It is acknowledged again because the first acknowledgement may have been
    // lost, and the sender would keep resending.
    send_ack(s, player);
    return false;
  }
  if (s > expected) {
    ++held_count;
    store_out_of_order(s, m, length, dpid[std::size_t(player)]);
    send_ack(s, player);
    // Asks for the first missing serial alone: with 2005 delivered, an arriving 2008 is held and
    // 2006 is requested.
    request_resend(expected, player);
    return false;
  }
  // A held message was acknowledged when it first arrived.
  if (!redelivered) send_ack(s, player);
  last = s;
  return true;
}
