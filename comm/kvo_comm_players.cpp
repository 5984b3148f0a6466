// Player loss and session events: the service's system messages (joins, departures, a lost
// session, host migration), dropping a player, stop turns and the search for vanished players.
#include <algorithm>
#include <cstring>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

using namespace platform;

namespace {
// A u16-length name of a system message; false past the end.
bool read_name(const std::uint8_t* m, int length, int* at, std::string* out) {
  if (*at + 2 > length) return false;
  int n = load_le16(m + *at);
  if (n > 255 || *at + 2 + n > length) return false;
  out->assign(reinterpret_cast<const char*>(m + *at + 2), std::size_t(n));
  *at += 2 + n;
  return true;
}
}  // namespace

void KVO_Comm_Handler::refuse_joiner(Dpid id, Join_Refusal why) {
  const std::uint8_t reason[2]{KVO_MSG_REFUSAL, why};
  FastTX(id, reason, 2);
  const std::uint8_t unlink[1]{KVO_MSG_UNLINK};
  FastTX(id, unlink, 1);
}

void KVO_Comm_Handler::handle_system_message(const std::uint8_t* m, int length) {
  if (!multiplayer || length < 4) return;
  std::uint32_t type = load_le32(m);
  switch (type) {
    case DPSYS_CREATEPLAYERORGROUP: {
      if (length < 16) return;
      Dpid id = load_le32(m + 8);
      int at = 16;
      std::string s, l;
      if (!read_name(m, length, &at, &s) || !read_name(m, length, &at, &l)) return;
      if (session_state == 5 || turn > 6) {
        refuse_joiner(id, REFUSED_BEGUN);  // a late joiner must unlink, and gets nothing else
        return;
      }
      if (!host) return;
      int slot = 0;
      bool wants_file = false;
      if (restore && !session_header.valid && is_lobby_launch()) {
        // The lobby's joiner came before the presets named the saved game: it is seated
        // once the host has read its header.
        std::erase_if(held_joins, [id](const std::vector<std::uint8_t>& h) { return load_le32(h.data() + 8) == id; });
        if (held_joins.size() < std::size_t(SLOTS)) held_joins.emplace_back(m, m + length);
        return;
      }
      if (restore) {
        // A restored game seats a joiner in the saved slot its claim names.
        slot = restore_claim_slot(l, &wants_file);
      } else {
        for (int p = 1; p <= player_count && !slot; ++p)
          if (comm_state[std::size_t(p)] == 0) slot = p;
      }
      if (!slot) {
        post_window_message(KVO_WM_COMM_PLAYER_REJECTED);
        refuse_joiner(id, restore ? REFUSED_NO_SAVED_PLACE : REFUSED_FULL);
        update_all_players();
        return;
      }
      reset_player_slot(slot, id);
      dpid[std::size_t(slot)] = id;
      name[std::size_t(slot)] = s;
      long_name[std::size_t(slot)] = l;
      comm_state[std::size_t(slot)] = 2;
      shared_changed = true;
      recompute_player_range();
      UpdatePlayer(slot, false);
      last_serial[std::size_t(slot)] = 0;
      for (auto& e : ack_store) e.budget[std::size_t(slot)] = 0;
      drop_held_messages_from(slot);
      last_heard[std::size_t(slot)] = time_ms();
      if (restore) {
        saved_position[std::size_t(slot)] = std::stoi(l);
        saved_position[std::size_t(local_player)] = session_header.local_player;
      }
      SendSharedData(true, true);
      if (restore && files) files->set_needs_file(slot, wants_file);
      if (restore && wants_file && host_record.announce_file && !session_header.file_name.empty())
        host_record.announce_file(slot, session_header.file_name, file_transfer::TYPE_MP_SAVE);
      return;
    }
    case DPSYS_DESTROYPLAYERORGROUP: {
      if (length < 12) return;
      Dpid id = load_le32(m + 8);
      std::erase_if(held_joins, [id](const std::vector<std::uint8_t>& h) { return load_le32(h.data() + 8) == id; });
      int p = player_of(id);
      // The service settles the new host among the survivors before it reports the old one
      // gone, over its own traffic that is resent until answered: the host number follows it
      // here. The new host's shared data says so too, but travels once and may be lost, and
      // a machine that missed it would refuse the orders for the computer players it took over.
      // The new host itself takes the number as it hears that it is host.
      if (!host && session_state != 3 && p && p == host_player) {
        const int next = player_of(dp ? dp->host_id() : 0);
        if (next && next != p && next != local_player) host_player = next;
      }
      if (p && comm_state[std::size_t(p)] == 2 && stop_turn[std::size_t(p)] == 0 && turn > 7) ask_for_vote();
      if (p && is_player_present(p) && stop_turn[std::size_t(p)] == 0) {
        dropped[std::size_t(p)] = true;
        if (p == local_player) {
          post_window_message(COMM_PLAYER_DROPPED);
          local_dropped.fill(true);
          if ((session_state != 3 || turn > 7) && host_record.lobby_score_report) host_record.lobby_score_report();
        } else {
          post_other_dropped(p);
        }
      }
      if (host) {
        std::uint8_t b[16]{};
        store_le32(b, std::uint32_t(p));
        store_le32(b + 4, id);
        store_le32(b + 12, turn);
        transmit(MSGTYPE_KILL_PLAYER, b, 16);
        if (p && stop_turn[std::size_t(p)] == 0) DropDeadPlayer(p, id);
      }
      return;
    }
    case DPSYS_SESSIONLOST:
      shared_changed = true;
      update_all_players();
      post_window_message(COMM_HOST_EXITED);
      return;
    case DPSYS_HOST:
      if (session_state != 3 && turn > 5) {
        if (valid(host_player) && comm_state[std::size_t(host_player)] == 2 && stop_turn[std::size_t(host_player)] == 0 &&
            turn > 7)
          ask_for_vote();
        host_player = local_player;
        host = true;
        ping_player(0);
        update_all_players();
        if (dp) dp->enable_new_players(false);
        recompute_player_range();
        post_window_message_param(KVO_WM_COMM_HOST_MIGRATED, local_player);
        KillAnyMissingPlayers();
        // Every peer learns the new host number from it at once: until then they would
        // refuse the new host's orders for the computer players it takes over.
        SendSharedData(true, true);
      } else {
        post_window_message(COMM_HOST_EXITED);
        if (dp) dp->enable_new_players(true);
      }
      return;
    case DPSYS_SETPLAYERORGROUPNAME:
      update_all_players();
      post_window_message(COMM_UPDATE_PARAMS);
      return;
    default:
      return;
  }
}

void KVO_Comm_Handler::DropDeadPlayer(int n, Dpid) {
  if (valid(n)) dropped[std::size_t(n)] = true;
  if (n == 0) {
    update_all_players();
    return;
  }
  if (n == local_player) {
    local_player_dropped();
    return;
  }
  if (!is_player_present(n)) {
    post_window_message_param(KVO_WM_COMM_DROP_ABSENT_PLAYER, n);
    if (valid(n)) reset_player_slot(n, 0);
    update_all_players();
    recompute_player_range();
    return;
  }
  bool had_stop = stop_turn[std::size_t(n)] != 0;
  if (session_state != 5 || turn < 6) {
    reset_player_slot(n, 0);
    UpdatePlayer(n, false);
    post_window_message(COMM_UPDATE_PARAMS);
    if (host && session_state == 3) SendSharedData(true, true);
    update_all_players();
    recompute_player_range();
    post_other_dropped(n);
  } else {
    reset_player_slot(n, 0);
    set_player_state(n, 0);
    update_all_players();
    recompute_player_range();
    if (!had_stop) post_other_dropped(n);
  }
}

// Every machine hears of a lost player more than once (its own service, the host's kill
// message, the drop itself); the screens are told once.
void KVO_Comm_Handler::post_other_dropped(int player) {
  if (!valid(player) || drop_posted[std::size_t(player)]) return;
  drop_posted[std::size_t(player)] = true;
  post_window_message_param(COMM_OTHER_PLAYER_DROPPED, player);
}

void KVO_Comm_Handler::local_player_dropped() {
  post_window_message_param(COMM_PLAYER_DROPPED, local_player);
  local_dropped.fill(true);
}

void KVO_Comm_Handler::CheckPlayerStopTurn(std::uint32_t t) {
  bool any = false;
  for (int p = 1; p <= player_count; ++p) {
    if (stop_turn[std::size_t(p)] == 0) continue;
    any = true;
    if (stop_turn[std::size_t(p)] != t) continue;
    reset_player_slot(p, 0);
    comm_state[std::size_t(p)] = 3;
    UpdatePlayer(p, false);
    post_window_message(COMM_UPDATE_PARAMS);
    if (host && session_state == 3) SendSharedData(true, true);
    if (vote_status[std::size_t(p)] == 5) vote_status[std::size_t(p)] = 2;
    post_window_message_param(KVO_WM_COMM_PLAYER_RESIGNED, p);
    stop_turn[std::size_t(p)] = 0;
    recompute_player_range();
  }
  if (!any && t > 6) {
    bool other = false;
    for (int p = 1; p <= player_count; ++p) {
      int s = comm_state[std::size_t(p)];
      if (p != local_player && (s == 2 || s == 4 || s == 5)) other = true;
    }
    if (!other) post_window_message(KVO_WM_COMM_LAST_PLAYER);
  }
}

void KVO_Comm_Handler::send_drop_notice() {
  if (!multiplayer) return;
  if (vote_status[std::size_t(local_player)] == 5) vote_status[std::size_t(local_player)] = 2;
  std::uint32_t stop = turn + std::uint32_t(turn_buffer);
  std::uint8_t b[4];
  store_le32(b, stop);
  transmit(KVO_MSG_DROP_STATUS, b, 4);
  for (std::uint32_t k = 1; k <= 3; ++k) send_timing_report(stop + k);
}

void KVO_Comm_Handler::KillAnyMissingPlayers() {
  if (!dp) return;
  for (int p = 1; p <= player_count; ++p) {
    if (!is_player_present(p) || p == local_player) continue;
    Dp_Name s, l;
    if (dp->get_player_name(dpid[std::size_t(p)], &s, &l) == DP_OK) continue;
    Dpid id = dpid[std::size_t(p)];
    std::uint8_t b[16]{};
    store_le32(b, std::uint32_t(p));
    store_le32(b + 4, id);
    store_le32(b + 12, turn);
    transmit(MSGTYPE_KILL_PLAYER, b, 16);
    if (stop_turn[std::size_t(p)] == 0) DropDeadPlayer(p, id);
  }
}
