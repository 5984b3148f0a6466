// Shared session data: the host's 116-byte record of slots, readiness, seed, identity and
// launch, sent with the game options block as one 'Z' message; clients unpack it over their
// own block. Bit fields are packed exactly: comm states 3 bits, readiness 4 and 2 bits.
#include <algorithm>
#include <cstring>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

using namespace platform;

// Carries the host's slot table to the clients as a fixed 116-byte record followed by the options
// block. SendSharedData packs and broadcasts it, at once when forced and otherwise no sooner than
// 4 s after the last one. receive_shared_data unpacks into a separate Shared_Image first, so a
// rejected record changes no session field, and then copies it over the client's own state.
// pack_shared_data and unpack_shared_data mirror each other offset by offset and have to be
// changed together.
std::array<std::uint8_t, 116> KVO_Comm_Handler::pack_shared_data() const {
  std::array<std::uint8_t, 116> r{};
  r[0] = restore ? 1 : 0;
  r[1] = std::uint8_t(session_state);
  for (int p = 1; p <= 8; ++p) {
    std::size_t i = std::size_t(p);
    const auto& v = readiness[i];
    store_le32(r.data() + 4 + 4 * (p - 1), dpid[i]);
    if (v[0]) r[36] |= std::uint8_t(1u << (p - 1));
    r[std::size_t(37 + p - 1)] = std::uint8_t(v[1]);
    r[std::size_t(45 + p - 1)] = std::uint8_t(v[2]);
    // Four players share a byte, two bits each: player 6 lands in byte 54, shifted by 2.
    r[std::size_t(53 + (p - 1) / 4)] |= std::uint8_t((v[3] & 3) << (2 * ((p - 1) % 4)));
    r[std::size_t(55 + p - 1)] = std::uint8_t(v[4]);
    r[std::size_t(63 + p - 1)] = std::uint8_t(v[5]);
    r[std::size_t(71 + (p - 1) / 2)] |= std::uint8_t((v[7] & 15) << (p % 2 ? 0 : 4));
    // Odd players take bits 0 to 2 and even players bits 3 to 5, so states 2 and 5 for players 1
    // and 2 give 2 + 40 = 42.
    r[std::size_t(75 + (p - 1) / 2)] |= std::uint8_t((comm_state[i] & 7) << (p % 2 ? 0 : 3));
    r[std::size_t(110 + (p - 1) / 2)] |= std::uint8_t((saved_position[i] & 15) << (p % 2 ? 0 : 4));
  }
  store_le32(r.data() + 80, std::uint32_t(shared_seed));
  for (int w = 0; w < 4; ++w) store_le32(r.data() + 84 + 4 * w, game_guid.w[std::size_t(w)]);
  store_le32(r.data() + 100, std::uint32_t(game_value));
  // highest is in the low four bits and lowest in the high four: a range of 1 to 3 is stored as
  // 19.
  r[104] = std::uint8_t((highest & 15) | (lowest & 15) << 4);
  r[105] = std::uint8_t(host_player);
  r[106] = game_started ? 1 : 0;
  store_le16(r.data() + 108, std::uint16_t(options.size()));
  return r;
}

// Reads 116 bytes without knowing the length, so the caller checks that first. out is written only
// when the checks pass.
bool KVO_Comm_Handler::unpack_shared_data(const std::uint8_t* r, Shared_Image* out) {
  Shared_Image s;
  s.restore = r[0] != 0;
  s.session_state = r[1];
  for (int p = 1; p <= 8; ++p) {
    std::size_t i = std::size_t(p);
    auto& v = s.readiness[i];
    s.dpid[i] = load_le32(r + 4 + 4 * (p - 1));
    v[0] = (r[36] >> (p - 1)) & 1;
    v[1] = r[37 + p - 1];
    v[2] = r[45 + p - 1];
    v[3] = (r[53 + (p - 1) / 4] >> (2 * ((p - 1) % 4))) & 3;
    v[4] = r[55 + p - 1];
    v[5] = r[63 + p - 1];
    v[6] = 0;  // value 7 does not travel
    v[7] = (r[71 + (p - 1) / 2] >> (p % 2 ? 0 : 4)) & 15;
    s.comm_state[i] = (r[75 + (p - 1) / 2] >> (p % 2 ? 0 : 3)) & 7;
    s.saved_position[i] = (r[110 + (p - 1) / 2] >> (p % 2 ? 0 : 4)) & 15;
  }
  // Slots 0 and 9 are not in the record, so they get the same 14 that full_reset uses.
  s.saved_position[0] = s.saved_position[9] = 14;
  s.seed = load_le_i32(r + 80);
  for (int w = 0; w < 4; ++w) s.guid.w[std::size_t(w)] = load_le32(r + 84 + 4 * w);
  s.value = load_le_i32(r + 100);
  s.highest = r[104] & 15;
  s.lowest = r[104] >> 4;
  s.host = r[105];
  s.launched = r[106] != 0;
  s.options_length = load_le16(r + 108);
  // Values another machine chose are range-checked before any of them is used.
  if (s.session_state > 5 || s.host > 8 || s.highest > 8 || s.lowest > 9) return false;
  // Three bits can hold 7, but the highest state in use is 6.
  for (int p = 1; p <= 8; ++p)
    if (s.comm_state[std::size_t(p)] > 6) return false;
  *out = s;
  return true;
}

Dp_Result KVO_Comm_Handler::SendSharedData(bool force, bool changed) {
  if (!dp || !host) return DP_OK;
  shared_changed = changed;
  std::uint32_t now = time_ms();
  if (force) shared_changed = true;
  else if (time_diff(now, shared_last_sent) < 4000) return DP_OK;
  if (!shared_changed) return DP_OK;
  if (!local_dpid) return E_FAIL_RESULT;
  // Stamped before the send, so a failed broadcast also waits out the 4 s unless the next one is
  // forced.
  shared_last_sent = now;
  auto rec = pack_shared_data();
  // 12 header bytes plus the 116-byte record put the options at 128. With 40 option bytes the
  // message is 168 long and its size field holds 156.
  std::vector<std::uint8_t> msg(128 + options.size(), 0);
  msg[0] = KVO_MSG_SHARED_DATA;
  store_le32(msg.data() + 4, std::uint32_t(116 + options.size()));
  std::memcpy(msg.data() + 12, rec.data(), 116);
  if (!options.empty()) std::memcpy(msg.data() + 128, options.data(), options.size());
  Dp_Result r = FastTX(DPID_ALLPLAYERS, msg.data(), int(msg.size()));
  report(r, "SendSharedData");
  shared_changed = false;
  post_window_message(COMM_SHARED_DATA_SENT);
  return r;
}

void KVO_Comm_Handler::receive_shared_data(const std::uint8_t* m, int length, int) {
  if (length < 128) return;
  Shared_Image s;
  if (!unpack_shared_data(m + 12, &s)) {
    ++dropped_messages;
    return;
  }
  std::uint32_t size = load_le32(m + 4);
  // Only a client in state 3 takes the record over. A launch moves it to state 5, so later repeats
  // cannot reset its serials and stores during the game.
  if (!host && session_state == 3 && size >= 116) {
    dpid = s.dpid;
    readiness = s.readiness;
    comm_state = s.comm_state;
    // The record always describes eight slots, so those above player_count are emptied.
    for (int p = player_count + 1; p < SLOTS; ++p) comm_state[std::size_t(p)] = 0, dpid[std::size_t(p)] = 0;
    shared_seed = s.seed;
    game_guid = s.guid;
    game_value = s.value;
    restore = s.restore;
    saved_position = s.saved_position;
    lowest = s.lowest;
    highest = s.highest;
    // The stated length must fit both the limit and the bytes received; if not, the old block
    // stays while the rest of the record still applies.
    if (s.options_length <= MAX_OPTIONS && 128 + s.options_length <= length)
      options.assign(m + 128, m + 128 + s.options_length);
    post_window_message(COMM_UPDATE_PARAMS);
    turn = 4;
    int me = 0;
    for (int p = 1; p <= player_count; ++p)
      if (dpid[std::size_t(p)] == local_dpid && local_dpid) me = p;
    if (me) {
      local_player = me;
      post_window_message_param(KVO_WM_COMM_PLAYER_NUMBER_SET, me);
      tell_lobby_player_id_set();
    }
    if (s.launched) {
      game_started = true;
      drop_posted.fill(false);
      recompute_player_range();
      session_state = 5;
      std::uint32_t now = time_ms();
      last_heard.fill(now);
      last_ping.fill(now);
      clear_stores();
      stop_turn.fill(0);
      for (int p = 1; p <= player_count; ++p)
        last_serial[std::size_t(p)] = dpid[std::size_t(p)] ? std::uint32_t(p) * 2000u : 0;
      next_serial = std::uint32_t(local_player) * 2000u + 1;
      post_window_message(COMM_UPDATE_PARAMS);
      post_window_message(COMM_LAUNCH_GAME);
    } else if (next_serial == 0 && me) {
      next_serial = std::uint32_t(me) * 2000u + 1;
    }
    for (int p = std::max(lowest, 1); p <= std::min(highest, player_count); ++p) UpdatePlayer(p, false);
    post_window_message(COMM_UPDATE_PLAYERS);
  }
  if (s.host >= 1 && s.host <= player_count) host_player = s.host;
}
