// Sessions and players: opening the connection, hosting and joining, the local player, the
// player table, starting the game, kicking, readiness, the options block, and the ladder of
// link levels by which all of it is taken down again.
#include <algorithm>
#include <cstring>
#include <random>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "platform/clock.h"

using namespace platform;

// Opens and closes multiplayer sessions and keeps the slot table, whose parallel arrays (dpid,
// comm_state, readiness and others) share one index from 1 to player_count. open_connection
// creates the dp object, host_session or join_session opens a session on it, and AddSelfPlayer
// obtains local_dpid; start_game then shuts out newcomers, compacts the slots and broadcasts the
// launch. The host passes the table on through SendSharedData, while a client reports its
// readiness in a message of its own. compute_link_level derives the stage reached from these same
// fields, first match winning, and unlink_to_level uses it to pick each teardown step.
int KVO_Comm_Handler::compute_link_level() const {
  if (session_state == 4 && turn >= 6) return 15;
  if (session_state == 5 && turn >= 6) return 14;
  if (session_state == 5) return 13;
  if (options_exchanged) return 12;
  if (local_dpid) return 9;
  if (host) return 7;
  if (!instance_guid.is_zero()) return 6;
  if (!service_guid.is_zero()) return 5;
  if (dp) return 4;
  if (multiplayer) return 3;
  if (local_player == 1) return 2;
  return 1;
}

// The level is derived again after each step instead of being counted down, because one step can
// clear what several levels depend on. A host waiting in state 3 with options exchanged and its
// player created goes 12, 9, 7, 6, 5, 3: step 5 drops dp along with service_guid, so level 4 is
// passed over. Targets below 1 are treated as 1.
void KVO_Comm_Handler::unlink_to_level(int target) {
  target = std::max(target, 1);
  int level = compute_link_level();
  int start = level;
  while (level > target) {
    unlink_step(level);
    int after = compute_link_level();
    if (after == start) {
      status_text = "Unlink from level [ " + std::to_string(start) + " ] Failed.\n Stopping ";
      break;
    }
    level = after;
  }
  link_level = compute_link_level();
}

void KVO_Comm_Handler::unlink_step(int level) {
  if (level >= 2 && level <= 14) shutting_down = false;
  switch (level) {
    case 14:
      if (turn > 7 && host_record.lobby_score_report) host_record.lobby_score_report();
      queue->mark_all_taken();
      game_started = false;
      break;
    case 13:
      // Leaving state 5 ends level 13; options_exchanged is untouched, so level 12 follows if it
      // is set.
      session_state = 3;
      break;
    case 12:
      options.clear();
      options_exchanged = false;
      break;
    case 11:
      local_player = 0;
      local_dpid = 0;
      break;
    case 10: {
      options_exchanged = false;
      std::uint32_t now = time_ms();
      last_heard.fill(now);
      last_ping.fill(now);
      break;
    }
    case 9:
      release_local_player();
      local_player = 0;
      local_dpid = 0;
      queue->mark_all_taken();
      break;
    case 7:
      // Clearing host lets the ladder move on to 6. instance_guid stays set here and is cleared by
      // that next step.
      host = false;
      highest = player_count;
      session_state = 3;
      turn_buffer = 2;
      turn = 4;
      host_player = 0;
      session_open = false;
      close_session();
      reset_player_list();
      local_dpid = 0;
      local_player = 0;
      game_started = false;
      // A fresh object discards the latencies, step timings and pending timing change of the
      // session just closed.
      speed = std::make_unique<KVO_Comm_Speed>(this);
      sync = std::make_unique<KVO_Comm_Sync_Check>(this);
      break;
    case 6:
      clear_stores();
      if (host && turn <= 6)
        for (int p = 1; p <= player_count; ++p) Kick(p);
      if (dp) {
        dp->cancel_all_messages();
        dp->close();
      }
      instance_guid = {};
      reported_turn.fill(0);
      // Zero marks the serial as unassigned: receive_shared_data gives a waiting client a starting
      // serial only when it finds 0 here.
      next_serial = 0;
      reset_player_list();
      options_exchanged = false;
      highest = player_count;
      session_state = 3;
      turn_buffer = 2;
      turn = 4;
      local_player = 0;
      local_dpid = 0;
      game_started = false;
      host = false;
      speed = std::make_unique<KVO_Comm_Speed>(this);
      sync = std::make_unique<KVO_Comm_Sync_Check>(this);
      break;
    case 5:
      dp.reset();
      service_guid = {};
      reset_player_list();
      options_exchanged = false;
      session_name.clear();
      local_player = 0;
      local_dpid = 0;
      break;
    case 4:
      bytes_sent = messages_sent = bytes_received = messages_received = 0;
      guaranteed = true;
      dp.reset();
      service_guid = {};
      break;
    case 3:
      multiplayer = false;
      stop_turn.fill(0);
      full_reset();
      // full_reset has just put slot 1 in state 0, so the lone local player must be restored after
      // that call, not before.
      comm_state[1] = 2;
      local_player = 1;
      break;
    case 2:
      multiplayer = false;
      full_reset();
      local_player = 1;
      local_short_name.clear();
      local_long_name.clear();
      break;
    default:
      break;
  }
}

// Goes back to waiting state 3 at turn 4 but leaves dp, service_guid, instance_guid, multiplayer
// and local_player alone; unlink_step sets the last two itself. saved_position is filled whole
// because reset_player_list reaches only slots 1 to player_count.
void KVO_Comm_Handler::full_reset() {
  session_state = 3;
  turn_buffer = 2;
  turn = 4;
  host = session_open = game_started = options_exchanged = false;
  bytes_sent = messages_sent = bytes_received = messages_received = 0;
  clear_serial_numbers();
  lowest = 1;
  highest = player_count;
  reset_player_list();
  saved_position.fill(14);
  local_dropped.fill(false);
  clear_stores();
  queue->mark_all_taken();
  game_guid = comm_new_guid();
  held_joins.clear();
}

// An address takes precedence over use_lobby, whose null argument becomes an empty string in
// InitializeConnection. With neither, DPCreate only makes the dp object and refuses if one exists.
// The separate negative codes of InitializeConnection are folded into E_FAIL_RESULT.
Dp_Result KVO_Comm_Handler::open_connection(bool use_lobby, const std::string* address) {
  multiplayer = true;
  host = false;
  session_open = false;
  next_serial = 0;
  if (address) return InitializeConnection(address) < 0 ? E_FAIL_RESULT : DP_OK;
  if (use_lobby) return InitializeConnection(nullptr) < 0 ? E_FAIL_RESULT : DP_OK;
  return DPCreate();
}

Dp_Result KVO_Comm_Handler::DPCreate() {
  if (dp) return DPERR_ALREADYINITIALIZED;
  Dp_Result r = dp_create(service_guid, &dp);
  // A leftover service_guid would make compute_link_level report 5 with no dp behind it.
  if (r != DP_OK) service_guid = {};
  return r;
}

int KVO_Comm_Handler::InitializeConnection(const std::string* address) {
  // The TCP/IP provider unless the caller chose another (the tests' hub).
  if (service_guid.is_zero()) service_guid = DPSPGUID_TCPIP;
  // Unlike DPCreate, this replaces an existing dp instead of refusing.
  dp.reset();
  if (dp_create(service_guid, &dp) != DP_OK) {
    service_guid = {};
    return -1;
  }
  Dp_Result r = dp->initialize_connection(address ? *address : std::string());
  if (r != DP_OK) {
    // Here dp and service_guid are kept, so -2 means an object that was created but not connected,
    // while after -1 service_guid is zero.
    report(r, "InitializeConnection");
    return -2;
  }
  return 0;
}

// Makes the caller host in slot 1. SendSharedData does nothing unless host is set and fails
// without local_dpid, so the broadcast waits until open and AddSelfPlayer have succeeded and slot
// 1 is filled in.
Dp_Result KVO_Comm_Handler::host_session(const Dp_Guid& guid, std::int32_t value, bool use_dp_protocol) {
  game_guid = guid;
  game_value = value;
  saved_position.fill(14);
  multiplayer = true;
  // Must be false before get_random_seed runs below; with the session marked open it would return
  // the previous shared_seed instead of a fixed or newly drawn one.
  session_open = false;
  turn_buffer = 2;
  turn = 4;
  if (!dp) {
    Dp_Result r = DPCreate();
    if (r != DP_OK) return r;
  }
  host = true;
  Dp_Session_Desc desc;
  desc.flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST | (use_dp_protocol ? DPSESSION_DIRECTPLAYPROTOCOL : 0);
  desc.application = application_guid;
  desc.max_players = std::uint32_t(player_count);
  desc.current_players = 1;
  desc.name = session_name;
  Dp_Result r = dp->open(desc, DPOPEN_CREATE);
  if (r == DPERR_NOCONNECTION) {
    post_window_message(COMM_NO_LINK);
    return r;
  }
  if (r != DP_OK) {
    session_state = 1;
    return r;
  }
  instance_guid = desc.instance;
  shared_seed = get_random_seed();
  options_exchanged = true;
  if (!AddSelfPlayer()) return E_FAIL_RESULT;
  guaranteed = true;
  read_session_desc();
  local_player = 1;
  host_player = 1;
  comm_state[1] = 2;
  dpid[1] = local_dpid;
  name[1] = local_short_name;
  session_open = true;
  session_state = 3;
  // Same numbering as in start_game, 2000 * slot + 1, with the host in slot 1.
  next_serial = 2001;
  recompute_player_range();
  SendSharedData(true, true);
  for (int p = 1; p <= player_count; ++p) UpdatePlayer(p, false);
  post_window_message(COMM_UPDATE_PLAYERS);
  return DP_OK;
}

// Returns 0 on success, 1 without a dp object, 2 while connecting or already initialized, 3 when
// the session takes no new players, 4 for other open errors and 5 when the local player could not
// be created. Only 4 and 5 move session_state to 1.
int KVO_Comm_Handler::join_session(const Dp_Guid& instance) {
  if (!dp) return 1;
  join_refusal = REFUSED_NO_REASON;
  last_heard.fill(time_ms());
  instance_guid = instance;
  host = false;
  Dp_Session_Desc desc;
  desc.instance = instance;
  desc.application = application_guid;
  Dp_Result r = dp->open(desc, DPOPEN_JOIN);
  if (r == DPERR_CONNECTING || r == DPERR_ALREADYINITIALIZED) return 2;
  if (r == DPERR_NONEWPLAYERS) return 3;
  if (r != DP_OK) {
    session_state = 1;
    return 4;
  }
  instance_guid = desc.instance;
  multiplayer = true;
  if (!AddSelfPlayer()) return 5;
  session_state = 3;
  session_open = true;
  // The slot is not known yet; receive_shared_data sets it once local_dpid appears in the host's
  // table.
  local_player = 0;
  return 0;
}

// Returns 1 with local_dpid set, or 0. A failed creation also closes the session and drops dp and
// both guids, so the caller has to open a connection again before another attempt.
int KVO_Comm_Handler::AddSelfPlayer() {
  if (!dp) return 0;
  Dpid id = 0;
  Dp_Result r = dp->create_player(&id, local_short_name, local_long_name);
  if (r != DP_OK) {
    dp->cancel_all_messages();
    dp->close();
    instance_guid = {};
    reported_turn.fill(0);
    dp.reset();
    service_guid = {};
    session_state = 1;
    return 0;
  }
  local_dpid = id;
  return 1;
}

// Brings a slot into line with its comm_state. States 0 and 3 lose their id and count as not
// ready, 1 and 4 lose their id but count as ready, and 2, 5 and 6 have their names looked up if
// they hold an id.
void KVO_Comm_Handler::UpdatePlayer(int n, bool post) {
  if (!valid(n)) return;
  std::size_t i = std::size_t(n);
  int s = comm_state[i];
  if (s > 6) {
    name[i] = "Error";
  } else if (s == 0 || s == 3) {
    dpid[i] = 0;
    readiness[i][0] = 0;
  } else if (s == 1 || s == 4) {
    dpid[i] = 0;
    readiness[i][0] = 1;
  } else if (dpid[i] && dp) {
    if (s == 6) readiness[i][0] = 1;
    Dp_Name sn, ln;
    Dp_Result r = dp->get_player_name(dpid[i], &sn, &ln);
    if (r == DP_OK) {
      name[i] = sn;
      long_name[i] = ln;
      // A successful lookup turns 5 and 6 into 2, so those states last only until the name is
      // found.
      comm_state[i] = 2;
    } else if (r == DPERR_INVALIDPLAYER) {
      // While waiting in state 3 an unknown id keeps its slot and is announced to all players; in
      // later states the slot is left as it is. Other lookup errors empty the slot.
      if (session_state == 3) {
        comm_state[i] = 2;
        std::uint8_t b[8]{MSGTYPE_MISSING_PLAYER};
        store_le32(b + 4, dpid[i]);
        FastTX(DPID_ALLPLAYERS, b, 8);
      }
    } else {
      comm_state[i] = 0;
      dpid[i] = 0;
    }
  }
  if (post) post_window_message(COMM_UPDATE_PLAYERS);
}

void KVO_Comm_Handler::update_all_players() {
  for (int p = std::max(lowest, 1); p <= std::min(highest, player_count); ++p) UpdatePlayer(p, false);
  post_window_message(COMM_UPDATE_PLAYERS);
}

void KVO_Comm_Handler::start_game() {
  if (dp) dp->enable_new_players(false);
  session_state = 5;
  recompute_player_range();
  game_started = true;
  clear_stores();
  drop_posted.fill(false);
  if (!restore) {
    // Compaction: occupied slots move down over empty ones.
    for (int i = 1; i <= player_count; ++i) {
      // States 0, 1, 3 and 6 count as empty here and may be overwritten.
      auto occupied = [&](int k) { int s = comm_state[std::size_t(k)]; return s == 2 || s == 4 || s == 5; };
      if (occupied(i)) continue;
      // With slots 1, 3 and 4 occupied, i = 2 pulls slot 3 down, i = 3 then finds its own slot
      // empty and pulls slot 4 down, and i = 4 finds nothing further and stops.
      int j = i + 1;
      while (j <= player_count && !occupied(j)) ++j;
      if (j > player_count) break;
      std::size_t a = std::size_t(i), b = std::size_t(j);
      name[a] = name[b];
      long_name[a] = long_name[b];
      readiness[a] = readiness[b];
      comm_state[a] = comm_state[b];
      dpid[a] = dpid[b];
      saved_position[a] = saved_position[b];
      reported_turn[a] = reported_turn[b];
      last_heard[a] = last_heard[b];
      // Emptying the source is what lets the next pass see the gap; otherwise the same player
      // would occupy two slots.
      reset_player_slot(j, 0);
    }
    // Compaction may have moved this machine, so its number is looked up again by id. The nonzero
    // test matters because empty slots hold 0 and would match an unset local_dpid.
    for (int p = 1; p <= player_count; ++p)
      if (dpid[std::size_t(p)] == local_dpid && local_dpid) {
        local_player = p;
        host_player = p;
        post_window_message_param(KVO_WM_COMM_PLAYER_NUMBER_SET, p);
        tell_lobby_player_id_set();
      }
    recompute_player_range();
  }
  // Player 3, for example, sends from 6001 and is recorded as last heard at 6000.
  // receive_shared_data applies the same formula on the clients, so the two must change together.
  for (int p = 1; p <= player_count; ++p)
    last_serial[std::size_t(p)] = dpid[std::size_t(p)] ? 2000u * std::uint32_t(p) : 0;
  next_serial = 2000u * std::uint32_t(local_player) + 1;
  // Sent only now because the record carries the compacted slots and the launch flag that moves
  // clients to state 5.
  SendSharedData(true, true);
  game_in_progress = true;
  turn = std::uint32_t(turn_buffer) + 1;
  for (int p = lowest; p <= highest; ++p)
    if (p != local_player && valid(p)) reported_turn[std::size_t(p)] = 0;
  last_heard.fill(time_ms());
  post_window_message(COMM_UPDATE_PARAMS);
}

// Returns 0 if the slot is invalid or empty or there is no dp. The message holds the slot, its id
// and the current turn; the local drop is skipped when a stop_turn is already set for that player.
int KVO_Comm_Handler::Kick(int n) {
  if (!valid(n) || !dp || !is_player_present(n)) return 0;
  if (dpid[std::size_t(n)]) {
    std::uint8_t b[16]{};
    store_le32(b, std::uint32_t(n));
    store_le32(b + 4, dpid[std::size_t(n)]);
    store_le32(b + 12, turn);
    transmit(MSGTYPE_KILL_PLAYER, b, 16);
    if (stop_turn[std::size_t(n)] == 0) DropDeadPlayer(n, dpid[std::size_t(n)]);
  }
  post_window_message(COMM_UPDATE_PLAYERS);
  if (host && turn <= 6) SendSharedData(true, true);
  return 1;
}

// Harmless to repeat: without a dp or local_dpid it returns DP_OK. The id is forgotten even if
// destroy_player fails.
Dp_Result KVO_Comm_Handler::release_local_player() {
  if (!dp || !local_dpid) return DP_OK;
  Dp_Result r = dp->destroy_player(local_dpid);
  local_dpid = 0;
  return r;
}

Dp_Result KVO_Comm_Handler::close_session() {
  if (!dp) return DP_OK;
  dp->cancel_all_messages();
  return dp->close();
}

Dp_Result KVO_Comm_Handler::read_session_desc() {
  if (!dp) return E_FAIL_RESULT;
  Dp_Session_Desc d;
  Dp_Result r = dp->get_session_desc(&d);
  if (r == DP_OK) instance_guid = d.instance;
  return r;
}

// name, long_name and last_heard keep their old contents, so a slot's emptiness must be judged by
// comm_state, not by its name.
void KVO_Comm_Handler::reset_player_slot(int n, Dpid id) {
  if (!valid(n)) return;
  std::size_t i = std::size_t(n);
  readiness[i].fill(0);
  comm_state[i] = 0;
  dpid[i] = id;
  saved_position[i] = 14;
  reported_turn[i] = 0;
  last_serial[i] = 0;
  queue->mark_player_taken(n);
}

void KVO_Comm_Handler::reset_player_list() {
  for (int p = 1; p <= player_count; ++p) reset_player_slot(p, 0);
  options_exchanged = false;
  vote_status.fill(5);
}

void KVO_Comm_Handler::set_player_state(int n, int state) {
  if (!valid(n)) return;
  comm_state[std::size_t(n)] = state;
  // Runs before the broadcast because it may rewrite the state just set, and clients should
  // receive the result.
  UpdatePlayer(n, true);
  post_window_message(COMM_UPDATE_PARAMS);
  if (host && session_state == 3) {
    options_exchanged = true;
    SendSharedData(true, true);
  }
}

// Values 0 to 5 and 7 travel as single bytes, and value 6 as 32 bits at offset 8; handle_ready
// reads the same layout. A host sends nothing here, since its slot goes out in the shared record.
int KVO_Comm_Handler::set_my_readiness(const std::array<std::int32_t, 8>& v) {
  if (valid(local_player)) readiness[std::size_t(local_player)] = v;
  if (!host && multiplayer) {
    std::uint8_t b[16]{KVO_MSG_READY};
    for (int k = 0; k < 6; ++k) b[1 + k] = std::uint8_t(v[std::size_t(k)]);
    store_le32(b + 8, std::uint32_t(v[6]));
    b[12] = std::uint8_t(v[7]);
    FastTX(DPID_ALLPLAYERS, b, 16);
  }
  post_window_message(COMM_UPDATE_PARAMS);
  return 1;
}

void KVO_Comm_Handler::handle_ready(const std::uint8_t* m, int, int sender) {
  if (!host || game_started || !valid(sender)) return;
  auto& v = readiness[std::size_t(sender)];
  for (int k = 0; k < 6; ++k) v[std::size_t(k)] = m[1 + k];
  v[6] = load_le_i32(m + 8);
  v[7] = m[12];
  int s = comm_state[std::size_t(sender)];
  if (s != 2 && s != 5) {
    comm_state[std::size_t(sender)] = 2;
    UpdatePlayer(sender, true);
    post_window_message(COMM_UPDATE_PARAMS);
    if (session_state == 3) {
      options_exchanged = true;
      // Not forced, so a burst of ready messages causes at most one broadcast in 4 s.
      SendSharedData(false, true);
    }
  }
  options_exchanged = true;
  shared_changed = true;
  UpdatePlayer(sender, false);
  post_window_message(COMM_UPDATE_PLAYERS);
}

// Absent players are skipped, so an empty range counts as ready.
bool KVO_Comm_Handler::all_players_ready() const {
  for (int p = std::max(lowest, 1); p <= std::min(highest, player_count); ++p)
    if (is_player_present(p) && !readiness[std::size_t(p)][0]) return false;
  return true;
}

// Returns 0 while it is handling the pregame and 1 once there is nothing for it to do.
int KVO_Comm_Handler::pump_pregame() {
  if (multiplayer && turn <= 6) {
    pregame_wait_step();
    // Repeated every 4 s even unchanged: the block travels unguaranteed, and a joiner whose
    // first copy was lost would otherwise never learn its number.
    SendSharedData(false, true);
    do_turn(0);
    return 0;
  }
  return 1;
}

// A length outside 0 to MAX_OPTIONS returns 0 and keeps the old block. Nothing is sent here; the
// block goes out with the next shared record.
int KVO_Comm_Handler::set_game_options_data(const std::uint8_t* block, int length) {
  if (length < 0 || length > MAX_OPTIONS) return 0;
  options.assign(block, block + length);
  if (host) options_exchanged = true;
  return 1;
}

// The pointer refers to options itself, so it must not be kept across a call that replaces or
// clears the block. An empty block gives null and length 0.
const std::uint8_t* KVO_Comm_Handler::get_game_options_data(int* length) const {
  *length = int(options.size());
  return options.empty() ? nullptr : options.data();
}

// In an open session this is the seed distributed by the host, so the machines agree. Otherwise
// fixed_seed is used unless it is -1, and then a clock-seeded draw from 0 to 32767.
std::int32_t KVO_Comm_Handler::get_random_seed() {
  if (multiplayer && session_open) return shared_seed;
  if (fixed_seed != -1) return fixed_seed;
  std::minstd_rand r(time_ms());
  return std::int32_t(r() & 0x7FFF);
}
