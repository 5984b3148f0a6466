// The lobby connection: settings, the session the lobby prepared, presets and reports.
#include "comm/kvo_comm_lobby.h"

#include <cstdio>
#include <cstring>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

using namespace platform;

namespace {

// Writes the four words little-endian from p on, so p must have 16 bytes of room; load_guid reads
// the same layout back.
void store_guid(std::uint8_t* p, const Dp_Guid& g) {
  for (int i = 0; i < 4; ++i) store_le32(p + 4 * i, g.w[std::size_t(i)]);
}
Dp_Guid load_guid(const std::uint8_t* p) {
  Dp_Guid g;
  for (int i = 0; i < 4; ++i) g.w[std::size_t(i)] = load_le32(p + 4 * i);
  return g;
}

}  // namespace

// These values stand whenever the lobby sends no usable presets. Bytes not set here stay zero,
// among them the game type at 21, so restores() is false by default.
QrnPresetData::QrnPresetData() {
  for (int i = 0; i < 20; ++i) bytes[std::size_t(i)] = 1;     // every civilisation offered
  for (int i = 283; i < 326; ++i) bytes[std::size_t(i)] = 1;  // every map type offered
  bytes[327] = 2;                                             // map size
  bytes[329] = 2;                                             // difficulty
  store_le32(bytes.data() + 336, 100);                        // population
  bytes[341] = 1;                                             // game speed
  bytes[367] = 19;
  bytes[369] = 1;
  bytes[371] = 1;
  bytes[373] = 1;  // team bonuses
  bytes[375] = 3;
}

// The name field runs from byte 23 to 282, right up to the map type flags at 283. The bound of 260
// keeps a name without a zero from running into them.
std::string QrnPresetData::game_filename() const {
  const char* p = reinterpret_cast<const char*>(bytes.data() + 23);
  return std::string(p, strnlen(p, 260));
}

std::int32_t QrnPresetData::population() const { return load_le_i32(bytes.data() + 336); }

KVO_Comm_Lobby::KVO_Comm_Lobby(KVO_Comm_Handler* h, const Dp_Guid& preset, const Dp_Guid& report)
    : handler(h), preset_tag(preset), report_tag(report) {}

KVO_Comm_Lobby::~KVO_Comm_Lobby() { release(); }

void KVO_Comm_Lobby::release() {
  channel.reset();
  have_settings = false;
  settings = {};
  launched = false;
}

// False when sending or pumping fails or the time runs out. On a timeout waiting_for_settings
// stays true.
bool KVO_Comm_Lobby::read_settings() {
  // Asks, then takes in lobby messages until the settings come or the time runs out; an
  // empty answer means "not yet" and the lobby sends them when it has them.
  const std::uint32_t start = time_ms();
  if (!channel->send(LOBBY_GET_SETTINGS, 0, nullptr, 0)) return false;
  waiting_for_settings = true;
  while (time_diff(time_ms(), start) < std::int32_t(connect_timeout_ms)) {
    if (!channel->pump(20)) return false;
    Lobby_Frame f;
    // Takes every waiting frame before looking at the clock again. Lobby messages that come before
    // the settings are handled here, since a frame once taken is gone.
    while (channel->next(&f)) {
      if (f.kind == LOBBY_SETTINGS && !f.data.empty()) {
        Dp_Connection c;
        if (!decode_connection(f.data.data(), f.data.size(), &c)) continue;  // a bad record is not taken
        settings = std::move(c);
        have_settings = true;
        waiting_for_settings = false;
        return true;
      }
      if (f.kind == LOBBY_MESSAGE) handle_lobby_message(f.flags, f.data.data(), f.data.size());
    }
    if (manual_clock_active()) sleep_ms(20);
  }
  return false;
}

// Both flags are cleared first, so a failed repeat call does not leave is_lobby_launch() true from
// an earlier one. A channel already attached is used before the environment is tried.
int KVO_Comm_Lobby::GetConnectionSettings(std::unique_ptr<Session_Service>* out) {
  have_settings = false;
  launched = false;
  if (!channel) {
    Dp_Result r = 0;
    channel = connect_lobby_from_environment(&r);
  }
  if (!channel) return 0;
  if (!read_settings()) return 0;
  // The session as this game plays it: kept alive, the host migrating, up to 9 players.
  settings.session.flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;
  settings.session.max_players = 9;
  // Encoded after the changes above, so the lobby gets back the same flags and player limit that
  // connect() then uses.
  const std::vector<std::uint8_t> record = encode_connection(settings);
  channel->send(LOBBY_SET_SETTINGS, 0, record.data(), record.size());
  // Read before connecting: a joiner's description is the host's afterwards.
  const bool standard = settings.session.user[0] == 1;
  // Before this point a failure means "not lobbied" and gives 0. Here the lobby has named a
  // session that cannot be reached, and 255 makes connect_lobby_session return -1.
  if (connect(out) != DP_OK) return 255;
  launched = true;
  non_standard_launch = !standard;
  return 1;
}

// Creates or joins the session, depending on the lobby's flags. *out is filled only on success; on
// an error the new service is destroyed with s.
Dp_Result KVO_Comm_Lobby::connect(std::unique_ptr<Session_Service>* out) {
  const Dp_Guid provider = settings.service_provider.is_zero() ? DPSPGUID_TCPIP : settings.service_provider;
  std::unique_ptr<Session_Service> s;
  Dp_Result r = dp_create(provider, &s);
  if (r != DP_OK) return r;
  if (settings.flags & DPLCONNECTION_CREATESESSION) {
    if ((r = s->initialize_connection(std::string())) != DP_OK) return r;
    // open() works on a copy, so settings.session keeps the lobby's description unless the call
    // succeeds.
    Dp_Session_Desc d = settings.session;
    if ((r = s->open(d, DPOPEN_CREATE)) != DP_OK) return r;
    settings.session = d;
    *out = std::move(s);
    return DP_OK;
  }
  if ((r = s->initialize_connection(settings.address)) != DP_OK) return r;
  const std::uint32_t start = time_ms();
  for (;;) {
    const std::int32_t waited = time_diff(time_ms(), start);
    if (waited >= std::int32_t(connect_timeout_ms)) return DPERR_TIMEOUT;
    if (status_text && text) {
      char line[300];
      // Whole seconds, rounded down: 4700 ms waited shows as "(4)". A text too long for the line
      // is cut.
      std::snprintf(line, sizeof line, "%s: (%d)", text(1215).c_str(), int(waited / 1000));
      status_text(line);
    }
    // Copied afresh on each pass: an instance found in one pass is not kept, so without one from
    // the lobby the search is repeated before each try.
    Dp_Session_Desc d = settings.session;
    if (d.instance.is_zero()) {
      // The lobby names the host's address; its session is the one found there.
      std::vector<Dp_Session_Desc> found;
      if (s->enum_sessions(d.application, 500, &found) != DP_OK || found.empty()) continue;
      d.instance = found.front().instance;
    }
    if (manual_clock_active()) sleep_ms(100);
    r = s->open(d, DPOPEN_JOIN);
    if (r == DP_OK) {
      settings.session = d;
      *out = std::move(s);
      return DP_OK;
    }
    // Only "still connecting" is worth another try; another error ends the wait at once.
    if (r != DPERR_CONNECTING) return r;
  }
}

bool KVO_Comm_Lobby::get_player_names(std::string* short_name, std::string* long_name) const {
  if (!launched) return false;
  *short_name = settings.player_short;
  *long_name = settings.player_long;
  return true;
}

bool KVO_Comm_Lobby::get_session_desc(Dp_Session_Desc* out) const {
  if (!launched) return false;
  *out = settings.session;
  return true;
}

int KVO_Comm_Lobby::receive_lobby_messages() {
  if (!launched || !channel) return 0;
  channel->pump(0);
  Lobby_Frame f;
  // At most one frame is taken per call, and one of another kind is dropped.
  if (channel->next(&f) && f.kind == LOBBY_MESSAGE) handle_lobby_message(f.flags, f.data.data(), f.data.size());
  return 0;
}

void KVO_Comm_Lobby::handle_lobby_message(std::uint32_t flags, const std::uint8_t* m, std::size_t size) {
  if (!m || size == 0 || size > LOBBY_MAX_MESSAGE) return;
  if (flags & DPLMSG_SYSTEM) {
    if (size >= 4 && load_le32(m) == DPLSYS_NEWCONNECTIONSETTINGS) waiting_for_settings = false;
    return;
  }
  // A property answer: tag at 24, result at 40, size at 44, the data from 48.
  if (size < 48 || load_guid(m + 24) != preset_tag) return;
  const std::int32_t result = load_le_i32(m + 40);
  const std::uint32_t length = load_le32(m + 44);
  if (result != 0) {
    satisfyLobbyLaunchCriteria(PRESETS_RETRIEVED);  // presets not supported: the defaults stay
    return;
  }
  // A full answer needs 48 + 380 = 428 bytes; bytes beyond that are ignored.
  if (length != QrnPresetData::SIZE || size < 48 + std::size_t(QrnPresetData::SIZE)) {
    non_standard_launch = true;
    satisfyLobbyLaunchCriteria(PRESETS_RETRIEVED);
    return;
  }
  // Copied before the criterion is met, because that call may launch at once and reads
  // preset.restores().
  std::memcpy(preset.bytes.data(), m + 48, QrnPresetData::SIZE);
  preset_received = true;
  satisfyLobbyLaunchCriteria(PRESETS_RETRIEVED);
}

// On the host the player number counts as known, so PRESETS_RETRIEVED alone launches; a joiner
// also needs PLAYER_ID_SET. The two may come in either order.
void KVO_Comm_Lobby::satisfyLobbyLaunchCriteria(int which) {
  if (handler && handler->host) player_id_set = true;
  (which == PLAYER_ID_SET ? player_id_set : presets_retrieved) = true;
  if (player_id_set && presets_retrieved && !launch_done) {
    // Set before the callback, so a criterion reported again, even from within it, cannot launch
    // twice.
    launch_done = true;
    if (lobby_launch) lobby_launch(preset.restores());
  }
}

// *out is filled either way; 0 tells that it holds the defaults.
int KVO_Comm_Lobby::get_preset_data(QrnPresetData* out) const {
  *out = preset;
  return preset_received ? 1 : 0;
}

// Only asks: the tag fills bytes 24 to 39, and the answer comes later through
// handle_lobby_message.
Dp_Result KVO_Comm_Lobby::request_presets() {
  if (!launched || !channel) return 0;
  std::uint8_t m[40]{};
  store_le32(m, DPLSYS_GETPROPERTY);
  store_guid(m + 24, preset_tag);
  return channel->send(LOBBY_MESSAGE, 0, m, sizeof m) ? DP_OK : E_FAIL_RESULT;
}

Dp_Result KVO_Comm_Lobby::send_lobby_property(const std::uint8_t* data, int length, const Dp_Guid& tag) {
  if (!launched || !channel) return 0;
  // The 48 bytes added to the data count towards the lobby's message limit.
  if (length < 0 || std::size_t(length) + 48 > LOBBY_MAX_MESSAGE) return DPERR_INVALIDPARAMS;
  std::vector<std::uint8_t> m(std::size_t(length) + 48, 0);
  store_le32(m.data(), DPLSYS_SETPROPERTY);
  store_guid(m.data() + 24, tag);
  store_le32(m.data() + 40, std::uint32_t(length + 48));
  if (length) std::memcpy(m.data() + 44, data, std::size_t(length));
  return channel->send(LOBBY_MESSAGE, 0, m.data(), m.size()) ? DP_OK : E_FAIL_RESULT;
}

int KVO_Comm_Lobby::SendGameOptions(const std::uint8_t* data, int length) {
  if (!launched) return 0;
  return send_lobby_property(data, length, report_tag) == DP_OK ? 1 : 0;
}

// ---- the handler's side ------------------------------------------------------------------------

KVO_Comm_Lobby* KVO_Comm_Handler::get_lobby() {
  // Made on first use; the handler keeps ownership of the returned pointer.
  if (!lobby) lobby = std::make_unique<KVO_Comm_Lobby>(this, lobby_preset_tag, lobby_report_tag);
  return lobby.get();
}

bool KVO_Comm_Handler::is_lobby_launch() const { return lobby && lobby->is_lobby_launch(); }

void KVO_Comm_Handler::tell_lobby_player_id_set() {
  if (lobby && lobby->is_lobby_launch()) lobby->satisfyLobbyLaunchCriteria(KVO_Comm_Lobby::PLAYER_ID_SET);
}

int KVO_Comm_Handler::connect_lobby_session() {
  last_heard.fill(time_ms());
  KVO_Comm_Lobby* l = get_lobby();
  std::unique_ptr<Session_Service> service;
  int result = l->GetConnectionSettings(&service);
  if (result == 255) return -1;
  if (result == 1) {
    if (!service) return 0;
    dp = std::move(service);
    // The same fallback as in connect(), so service_guid names the provider really used.
    service_guid = l->settings.service_provider.is_zero() ? DPSPGUID_TCPIP : l->settings.service_provider;
    guaranteed = true;
    multiplayer = true;
    read_session_desc();
    l->get_player_names(&local_short_name, &local_long_name);
    session_state = 3;
    if (!AddSelfPlayer()) return 0;
    host = l->is_lobby_host();
    host_player = 1;
    if (host) {
      saved_position.fill(14);
      // The host seats itself in slot 1 without waiting for anyone.
      local_player = 1;
      dpid[1] = local_dpid;
      comm_state[1] = 2;
      name[1] = local_short_name;
      shared_seed = get_random_seed();
      session_open = true;
      session_state = 3;
      options_exchanged = true;
      // With guaranteed on, transmit sends nothing while next_serial is 0. The first message
      // carries 2001, the next 2002.
      next_serial = 2001;
      recompute_player_range();
      SendSharedData(true, true);
    } else {
      session_open = true;
      // Slot 0 means not seated yet; pre_dispatch accepts a refusal from the host only in that
      // state.
      local_player = 0;
    }
    for (int p = 1; p <= player_count; ++p) UpdatePlayer(p, false);
    post_window_message(COMM_UPDATE_PLAYERS);
  }
  lobby_launch_result = result;
  // Must follow the connection, since request_presets does nothing until launched is set; after a
  // result of 0 it has no effect.
  l->request_presets();
  return result;
}
