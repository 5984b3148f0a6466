// The session service: its own small protocol over a link (UDP or the hub).
//
// Every datagram starts with {magic "SkDp", u8 kind, u8 0, u16 0, u32 session id, u32 sender
// id}, little-endian. Apart from the enumeration and join handshakes, a datagram whose
// session id is not ours, or whose sender id and source address are not in the peer table,
// is dropped. Membership changes travel as numbered control datagrams that are repeated
// until acknowledged; players' own datagrams are sent once, through the fault simulator.
// The host is the one that admits joiners; when it goes silent every survivor takes the
// earliest joined of them as the new host, so exactly one survivor becomes host.
#include "platform/session.h"

#include "platform/clock.h"
#include "platform/session_link.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace platform {
namespace {

// put32 sends the low byte first, so this value goes out as 53 6B 44 70, which reads "SkDp" in a
// packet dump.
constexpr std::uint32_t MAGIC = 0x70446B53u;  // "SkDp"
// 4 bytes of magic, 1 kind, 1 zero, 2 zero, 4 session id and 4 sender id make 16. header() and
// handle() rely on this same layout.
constexpr std::size_t HEADER = 16;
constexpr std::uint16_t DEFAULT_PORT = 47800;
// A new host tries this many ports from the base upwards, and enum_sessions() probes the same
// span. If the two differed, a session on one of the later ports would not be found.
constexpr int PORT_RANGE = 16;
// This must stay well below the silence timeout. With the default 6000 ms, about twelve of these
// in a row have to be lost before a quiet peer is taken as gone.
constexpr Millis ALIVE_EVERY = 500;
constexpr Millis CONTROL_RETRY = 200;
constexpr Millis JOIN_RETRY = 250;
constexpr Millis JOIN_GIVE_UP = 5000;

// The values travel on the wire, so existing ones must keep their numbers. A new kind goes before
// K_KIND_END, because dp_datagram_well_formed() drops whatever is not below it.
enum Kind : std::uint8_t {
  K_ENUM_REQ = 1, K_ENUM_REPLY = 2, K_JOIN_REQ = 3, K_JOIN_ACK = 4, K_JOIN_REFUSE = 5,
  K_CONTROL = 6, K_CONTROL_ACK = 7, K_ALIVE = 8, K_DATA = 9, K_KIND_END
};
// First byte of a control body, right after the serial. handle_control() ignores a value it
// doesn't know, although the datagram has been acknowledged by then.
enum Control : std::uint8_t { C_PEER_ADD = 1, C_PLAYER_CREATE = 2, C_PLAYER_NAME = 3, C_LEAVE = 4, C_HOST = 5 };

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Cuts the name at 255 bytes, the same limit Reader::name() enforces. Raising it here alone would
// make receivers drop the whole datagram.
void put_name(std::vector<std::uint8_t>& b, const Dp_Name& n) {
  std::size_t len = std::min<std::size_t>(n.size(), 255);
  put16(b, std::uint16_t(len));
  b.insert(b.end(), n.begin(), n.begin() + static_cast<std::ptrdiff_t>(len));
}
void put_guid(std::vector<std::uint8_t>& b, const Dp_Guid& g) {
  for (auto w : g.w) put32(b, w);
}
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads what put* wrote; a read past the end sets `bad` and gives zeros.
struct Reader {
  const std::uint8_t* p;
  std::size_t n, at = 0;
  bool bad = false;
  // `bad` sticks: after one short read each later read fails too, so callers can read a whole
  // record and test `bad` once at the end. `at` moves only after a successful check, so n - at
  // can't wrap below zero.
  bool need(std::size_t k) {
    if (bad || n - at < k) bad = true;
    return !bad;
  }
  std::uint32_t u32() {
    if (!need(4)) return 0;
    at += 4;
    return get32(p + at - 4);
  }
  std::uint16_t u16() {
    if (!need(2)) return 0;
    at += 2;
    return std::uint16_t(p[at - 2] | p[at - 1] << 8);
  }
  std::uint8_t u8() { return need(1) ? p[at++] : 0; }
  // If the length itself could not be read, u16() gives 0 and need(0) still fails because `bad` is
  // set, so the result is an empty name with `bad` kept.
  Dp_Name name() {
    std::uint16_t len = u16();
    if (len > 255 || !need(len)) {
      bad = true;
      return {};
    }
    at += len;
    return Dp_Name(reinterpret_cast<const char*>(p + at - len), len);
  }
  Dp_Guid guid() {
    Dp_Guid g;
    for (auto& w : g.w) w = u32();
    return g;
  }
};

// Looked at when a service is constructed. Changing it later does not touch services that already
// exist.
std::optional<Net_Fault_Settings> faults_override;
std::uint32_t timeout_override = 0;

// The test override wins over the environment. parse_net_faults() writes its output only on
// success, so a malformed variable leaves the default settings in place.
Net_Fault_Settings env_faults() {
  if (faults_override) return *faults_override;
  Net_Fault_Settings s;
  if (const char* e = std::getenv("SKARN_NET_FAULTS"); e && *e) parse_net_faults(e, &s);
  return s;
}
// Milliseconds of silence before a peer counts as gone. A value outside 100 to 600000 is ignored
// rather than clamped: "50" gives 6000, not 100.
std::uint32_t env_timeout() {
  if (timeout_override) return timeout_override;
  if (const char* e = std::getenv("SKARN_NET_TIMEOUT"); e && *e) {
    long v = std::strtol(e, nullptr, 10);
    if (v >= 100 && v <= 600000) return std::uint32_t(v);
  }
  return 6000;
}
int env_port() {
  if (const char* e = std::getenv("SKARN_NET_PORT"); e && *e) {
    long v = std::strtol(e, nullptr, 10);
    // The upper limit is 65519, so that base + 15, the last port of the range, still fits in 16
    // bits. Zero is accepted and makes a new host ask for its link with port 0 once instead of
    // walking the range.
    if (v >= 0 && v <= 65535 - PORT_RANGE) return int(v);
  }
  return DEFAULT_PORT;
}

// Another member of the session as this side knows it. It is a member from admission on, but
// becomes a player only once its create or name control has arrived, or when the join table
// already says so.
struct Peer {
  Dpid id = 0;
  Net_Addr addr;
  std::uint32_t order = 0;  // join order: the earliest joined survivor becomes host
  bool is_player = false;
  Dp_Name short_name, long_name;
  Millis last_heard = 0;
  // Serial for the next control we send to this peer. It counts separately for each peer, and is
  // unrelated to controls_seen, which holds the serials received from it.
  std::uint32_t next_control = 1;
  std::set<std::uint32_t> controls_seen;
};

// A control waiting for its acknowledgement. It holds the finished bytes, so each repeat carries
// the same serial and the receiver can tell it from a new one. It goes away on the acknowledgement
// or with the peer.
struct Pending_Control {
  Dpid to;
  std::uint32_t serial;
  std::vector<std::uint8_t> bytes;
  Millis next_send;
};

struct Incoming {
  Dpid from, to;
  std::vector<std::uint8_t> bytes;
};

// `order` breaks ties between datagrams due at the same millisecond, so that they leave in the
// order they were held back.
struct Held_Datagram {
  Millis due;
  std::uint64_t order;
  Net_Addr to;
  std::vector<std::uint8_t> bytes;
};

// One member of one session, with at most one local player. There is no thread or lock: datagrams
// are taken in and repeats sent only inside pump(), which most of the calls run first. A program
// that stops calling looks silent to its peers and times out there.
class Net_Session_Service final : public Session_Service, public Net_Session_Pump {
 public:
  explicit Net_Session_Service(bool hub) : hub_(hub), faults_(env_faults()), timeout_(env_timeout()) {
    // Zero must not get in here: xorshift maps zero to zero, so draw() would return 0 for ever.
    rng_state_ = faults_.seed ? faults_.seed : 1;
  }
  // Closing sends the leave notice, so the peers learn of it without waiting for the silence
  // timeout.
  ~Net_Session_Service() override { close(); }

  // ---- connection -------------------------------------------------------------------------
  Dp_Result initialize_connection(const std::string& address) override {
    // Cleared first, so after an empty or rejected address enumeration falls back to broadcasting
    // instead of using an old target.
    target_.reset();
    if (!address.empty()) {
      if (!ensure_link(0)) return DPERR_UNAVAILABLE;
      std::string host = address;
      int port = env_port();
      if (auto colon = address.rfind(':'); colon != std::string::npos) {
        host = address.substr(0, colon);
        char* end = nullptr;
        long p = std::strtol(address.c_str() + colon + 1, &end, 10);
        if (*end || p <= 0 || p > 65535) return DPERR_INVALIDPARAMS;
        port = int(p);
      }
      std::uint32_t ip = 0;
      // ":47805" names a port on this machine.
      if (host.empty()) host = "127.0.0.1";
      if (!link_->resolve(host, &ip)) return DPERR_INVALIDPARAMS;
      target_ = Net_Addr{ip, std::uint16_t(port)};
    }
    return DP_OK;
  }

  Dp_Result enum_sessions(const Dp_Guid& application, std::uint32_t timeout_ms,
                          std::vector<Dp_Session_Desc>* out) override {
    if (!ensure_link(0)) return DPERR_UNAVAILABLE;
    // handle() fills this list while the wait below pumps, and takes replies only as long as
    // enumerating_ is set.
    found_.clear();
    enum_app_ = application;
    enumerating_ = true;
    std::vector<std::uint8_t> d = header(K_ENUM_REQ, 0, 0);
    put_guid(d, application);
    if (target_) {
      link_->send_to(*target_, d.data(), d.size());
    } else {
      int base = env_port();
      for (int i = 0; i < PORT_RANGE; ++i) {
        link_->broadcast(std::uint16_t(base + i), d.data(), d.size());
        // Sessions on this machine are also asked directly over loopback. A host reached both ways
        // answers twice, and handle() keeps the first answer for an instance.
        if (!hub_) link_->send_to(Net_Addr{0x7F000001u, std::uint16_t(base + i)}, d.data(), d.size());
      }
    }
    // The condition is never met, so on the real clock this waits out the full timeout to collect
    // as many answers as possible.
    wait_for([] { return false; }, timeout_ms);
    enumerating_ = false;
    *out = found_;
    return DP_OK;
  }

  Dp_Result open(Dp_Session_Desc& desc, std::uint32_t how) override {
    // Creating finishes in one call. Joining may take several: the caller repeats the call while
    // it returns DPERR_CONNECTING, and the attempt carries on from where it was.
    if (how == DPOPEN_CREATE) {
      if (in_session_) return DPERR_ALREADYINITIALIZED;
      if (!link_) {
        int base = env_port();
        if (hub_ || base == 0) {
          ensure_link(0);
        } else {
          // Takes the first port of the range that opens, so a second host on the same machine
          // ends up on a later one, such as 47801 when 47800 is taken.
          for (int i = 0; i < PORT_RANGE && !link_; ++i) ensure_link(std::uint16_t(base + i));
        }
      }
      if (!link_) return DPERR_NOCONNECTION;
      desc_ = desc;
      desc_.instance = new_guid();
      desc_.current_players = 0;
      // The session id in each header is the first word of the instance guid. Joiners rely on
      // this: they address their request with instance.w[0] before they know anything else of the
      // session.
      session_id_ = desc_.instance.w[0];
      accepting_ = true;
      is_host_ = true;
      in_session_ = true;
      // Session id 123456789 gives 789 * 1000 + 1001 = 790001, and the first joiner gets 790002.
      // The largest result is 1000001, far from overflowing.
      local_id_ = session_id_ % 1000u * 1000u + 1001u;  // distinct across sessions, never 0
      next_order_ = 1;
      // The host has order 0 and joiners count from 1, so the host sorts first in players().
      local_order_ = 0;
      next_assign_ = local_id_ + 1;
      host_id_ = local_id_;
      desc = desc_;
      return DP_OK;
    }
    if (how != DPOPEN_JOIN) return DPERR_INVALIDPARAMS;
    if (in_session_) return DPERR_ALREADYINITIALIZED;
    if (!ensure_link(0)) return DPERR_UNAVAILABLE;
    // Skipped when an attempt is already running, so that repeated calls keep its nonce and start
    // time. A new nonce each time would make us drop the answer to the previous request.
    if (!joining_) {
      // The address a session was found at takes precedence over the one given to
      // initialize_connection().
      std::optional<Net_Addr> where = target_;
      for (auto& f : found_)
        if (f.instance == desc.instance) where = found_addr_[f.instance.w[0]];
      if (!where) return DPERR_NOCONNECTION;
      joining_ = true;
      join_addr_ = *where;
      join_instance_ = desc.instance;
      join_app_ = desc.application;
      // The host echoes this number in its answer, and handle() drops answers carrying another
      // one, such as a late reply to an earlier attempt.
      join_nonce_ = std::uint32_t(time_ms() * 2654435761u) ^ link_->port() ^ 0x5A5A0000u;
      join_started_ = time_ms();
      // Set back by one retry interval, so that the first pump sends the request at once instead
      // of 250 ms later.
      join_last_sent_ = time_ms() - JOIN_RETRY;
      join_result_.reset();
    }
    // Each call blocks for about a second at most on the real clock. With no answer, the caller
    // sees DPERR_CONNECTING several times before the 5000 ms limit ends the attempt.
    wait_for([this] { return join_result_.has_value(); }, 1000);
    if (!join_result_) {
      if (time_diff(time_ms(), join_started_) > std::int32_t(JOIN_GIVE_UP)) {
        joining_ = false;
        return DPERR_TIMEOUT;
      }
      return DPERR_CONNECTING;
    }
    joining_ = false;
    Dp_Result r = *join_result_;
    join_result_.reset();
    // join_ack() has already filled desc_ with what the host reported.
    if (r == DP_OK) desc = desc_;
    return r;
  }

  Dp_Result close() override {
    if (in_session_) {
      // This must happen before peers_ is cleared and while local_id_ is still ours. The notice
      // can't be queued for repeats, since the pending list is emptied right below;
      // send_control_once() sends several copies instead.
      std::vector<std::uint8_t> body{C_LEAVE};
      for (auto& p : peers_) send_control_once(p, body);
    }
    in_session_ = false;
    is_host_ = false;
    joining_ = false;
    // The link itself stays open, so a later enumeration, create or join goes on using the same
    // port.
    peers_.clear();
    pending_controls_.clear();
    incoming_.clear();
    held_.clear();
    local_created_ = false;
    local_id_ = 0;
    host_id_ = 0;
    return DP_OK;
  }

  Dp_Result get_session_desc(Dp_Session_Desc* out) override {
    // Takes in waiting creations and departures first, so that the player count is current.
    pump();
    if (!in_session_) return DPERR_NOCONNECTION;
    desc_.current_players = std::uint32_t(players().size());
    *out = desc_;
    return DP_OK;
  }
  Dp_Result enable_new_players(bool enable) override {
    // Both the answer to enumeration and the admission of joiners look at this flag. Creating or
    // joining a session sets it back to true.
    accepting_ = enable;
    return in_session_ ? DP_OK : DPERR_NOCONNECTION;
  }
  Dp_Result get_caps(Dp_Caps* out, std::uint32_t) override {
    *out = Dp_Caps{};
    out->max_players = desc_.max_players;
    out->timeout = timeout_;
    return DP_OK;
  }
  Dp_Result get_player_caps(Dpid id, Dp_Caps* out, std::uint32_t flags) override {
    if (id != local_id_ && !find_player(id)) return DPERR_INVALIDPLAYER;
    return get_caps(out, flags);
  }

  // ---- players ----------------------------------------------------------------------------
  Dp_Result create_player(Dpid* id, const Dp_Name& short_name, const Dp_Name& long_name) override {
    pump();
    if (!in_session_) return DPERR_NOCONNECTION;
    if (local_created_) return DPERR_CANTADDPLAYER;
    // The id was already fixed when the session was created or joined. This call only turns the
    // member into a player and announces it; until then post_system() drops system messages and
    // incoming player data is ignored.
    local_created_ = true;
    local_short_ = short_name;
    local_long_ = long_name;
    std::vector<std::uint8_t> body{C_PLAYER_CREATE};
    put_name(body, short_name);
    put_name(body, long_name);
    for (auto& p : peers_) queue_control(p, body);
    *id = local_id_;
    return DP_OK;
  }
  Dp_Result destroy_player(Dpid id) override {
    if (!local_created_ || id != local_id_) return DPERR_INVALIDPLAYER;
    // Leaving as a player leaves the session too: the peers take it as gone.
    close();
    return DP_OK;
  }
  Dp_Result get_player_name(Dpid id, Dp_Name* short_name, Dp_Name* long_name) override {
    pump();
    if (local_created_ && id == local_id_) {
      *short_name = local_short_;
      *long_name = local_long_;
      return DP_OK;
    }
    Peer* p = find_player(id);
    if (!p) return DPERR_INVALIDPLAYER;
    *short_name = p->short_name;
    *long_name = p->long_name;
    return DP_OK;
  }
  Dp_Result set_player_name(Dpid id, const Dp_Name& short_name, const Dp_Name& long_name) override {
    if (!local_created_ || id != local_id_) return DPERR_INVALIDPLAYER;
    local_short_ = short_name;
    local_long_ = long_name;
    std::vector<std::uint8_t> body{C_PLAYER_NAME};
    put_name(body, short_name);
    put_name(body, long_name);
    // The peers turn this control into a DPSYS_SETPLAYERORGROUPNAME message for their own player.
    for (auto& p : peers_) queue_control(p, body);
    return DP_OK;
  }
  Dpid host_id() const override { return in_session_ ? host_id_ : 0; }
  // Lists players by join order, the local one included. It must not pump, because handle() and
  // post_create() call it in the middle of a pass.
  std::vector<Dpid> players() override {
    std::vector<std::pair<std::uint32_t, Dpid>> v;
    if (local_created_) v.emplace_back(local_order_, local_id_);
    for (auto& p : peers_)
      if (p.is_player) v.emplace_back(p.order, p.id);
    std::sort(v.begin(), v.end());
    std::vector<Dpid> out;
    for (auto& [o, id] : v) out.push_back(id);
    return out;
  }

  // ---- messages ---------------------------------------------------------------------------
  Dp_Result send(Dpid from, Dpid to, std::uint32_t, const std::uint8_t* data, std::uint32_t size) override {
    pump();
    if (!in_session_) return DPERR_NOCONNECTION;
    if (!local_created_ || from != local_id_) return DPERR_INVALIDPLAYER;
    if (size > MAX_MESSAGE) return DPERR_INVALIDPARAMS;
    // A player can't send to itself, and a message to DPID_ALLPLAYERS is not delivered back to the
    // sender either.
    if (to == local_id_) return DPERR_INVALIDPLAYER;
    if (to != DPID_ALLPLAYERS && !find_player(to)) return DPERR_INVALIDPLAYER;
    for (auto& p : peers_) {
      // A message to everyone goes out as one datagram per player, each with its own draws in the
      // fault simulator, so one player may miss what another receives.
      if (!p.is_player || (to != DPID_ALLPLAYERS && p.id != to)) continue;
      std::vector<std::uint8_t> d = header(K_DATA, session_id_, local_id_);
      // The destination travels ahead of the payload, so the receiver can drop what is not meant
      // for its current player.
      put32(d, to);
      d.insert(d.end(), data, data + size);
      send_faulty(p.addr, std::move(d));
    }
    return DP_OK;
  }
  Dp_Result get_message_count(Dpid local, std::uint32_t* count) override {
    pump();
    if (!in_session_ && incoming_.empty()) return DPERR_NOCONNECTION;
    if (local != local_id_) return DPERR_INVALIDPLAYER;
    *count = std::uint32_t(incoming_.size());
    return DP_OK;
  }
  Dp_Result receive(Dpid* from, Dpid* to, std::uint32_t, std::uint8_t* buffer, std::uint32_t* size) override {
    pump();
    if (incoming_.empty()) return DPERR_NOMESSAGES;
    Incoming& m = incoming_.front();
    // The message stays at the front of the queue and `size` reports what it needs, so the caller
    // can retry with a larger buffer.
    if (m.bytes.size() > *size) {
      *size = std::uint32_t(m.bytes.size());
      return DPERR_BUFFERTOOSMALL;
    }
    *from = m.from;
    *to = m.to;
    *size = std::uint32_t(m.bytes.size());
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!m.bytes.empty()) std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    incoming_.pop_front();
    return DP_OK;
  }
  Dp_Result cancel_all_messages() override {
    // Drops just the datagrams the fault simulator is holding back. Unacknowledged controls stay,
    // because membership depends on them.
    held_.clear();
    return DP_OK;
  }
  std::uint16_t local_port() const override { return link_ ? link_->port() : 0; }
  Fault_Counts fault_counts() const override { return counts_; }

  // ---- the pump ---------------------------------------------------------------------------
  void pump() override {
    // A nested call returns at once. Otherwise it could change peers_ and pending_controls_ while
    // the outer pass is walking them.
    if (pumping_) return;
    pumping_ = true;
    Millis now = time_ms();
    release_held(now);
    if (link_) {
      Net_Addr from;
      std::vector<std::uint8_t> d;
      // The limit lets pump() return even when datagrams arrive as fast as they are read; the rest
      // wait for the next pass.
      for (int n = 0; n < 4096 && link_->receive_from(&from, &d); ++n) handle(from, d, now);
    }
    // Repeats the join request until open() sees a result or gives up. A lost request and a lost
    // answer are both cured by this.
    if (joining_ && time_diff(now, join_last_sent_) >= std::int32_t(JOIN_RETRY)) {
      join_last_sent_ = now;
      std::vector<std::uint8_t> d = header(K_JOIN_REQ, join_instance_.w[0], 0);
      put32(d, join_nonce_);
      put_guid(d, join_app_);
      link_->send_to(join_addr_, d.data(), d.size());
    }
    if (in_session_) {
      for (auto& c : pending_controls_) {
        // A control has no limit on its repeats. It ends with the acknowledgement or when
        // remove_peer() takes the silent peer out.
        if (!time_reached(now, c.next_send)) continue;
        if (Peer* p = find_peer(c.to)) link_->send_to(p->addr, c.bytes.data(), c.bytes.size());
        c.next_send = now + CONTROL_RETRY;
      }
      if (time_diff(now, last_alive_) >= std::int32_t(ALIVE_EVERY)) {
        last_alive_ = now;
        for (auto& p : peers_) {
          auto d = header(K_ALIVE, session_id_, local_id_);
          link_->send_to(p.addr, d.data(), d.size());
        }
      }
      // This has to come after the receive loop: if the program paused for longer than the
      // timeout, datagrams queued meanwhile refresh last_heard before anyone is judged silent. It
      // may erase peers, so it also comes after the loops over them.
      check_liveness(now);
    }
    pumping_ = false;
  }

  // Goes straight to handle(), with the loopback address and the given port as source, so all the
  // checks on a received datagram apply.
  void inject(std::uint16_t port, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> d(data, data + size);
    handle(Net_Addr{0x7F000001u, port}, d, time_ms());
  }

 private:
  bool ensure_link(std::uint16_t port) {
    // The first successful call settles the port. Later calls keep the existing link, whatever
    // port they ask for.
    if (link_) return true;
    link_ = hub_ ? open_hub_link(port, this) : open_udp_link(port);
    return link_ != nullptr;
  }

  Dp_Guid new_guid() {
    Dp_Guid g;
    if (hub_) {
      static std::uint32_t hub_sessions = 0;
      ++hub_sessions;
      // Built from a counter instead of random numbers, so the first three words repeat from run
      // to run. The first session in the process gets 0x48000000 + 7919 = 0x48001EEF as its id.
      g.w = {0x48000000u + hub_sessions * 7919u, hub_sessions, 0x48554221u, local_port()};
    } else {
      std::random_device rd;
      for (auto& w : g.w) w = rd();
      // An id of 0 stands in the header of an enumeration request, which belongs to no session, so
      // a real session must not have it.
      if (g.w[0] == 0) g.w[0] = 1;
    }
    return g;
  }

  std::vector<std::uint8_t> header(Kind kind, std::uint32_t session, Dpid sender) {
    std::vector<std::uint8_t> d;
    d.reserve(64);
    put32(d, MAGIC);
    d.push_back(kind);
    d.push_back(0);
    put16(d, 0);
    put32(d, session);
    put32(d, sender);
    return d;
  }

  // The pointer is good only until peers_ next grows or shrinks.
  Peer* find_peer(Dpid id) {
    for (auto& p : peers_)
      if (p.id == id) return &p;
    return nullptr;
  }
  Peer* find_player(Dpid id) {
    Peer* p = find_peer(id);
    return p && p->is_player ? p : nullptr;
  }

  // Waits for a condition, pumping; on the manual clock (and the hub) it pumps the other
  // services of the process instead of letting real time pass.
  template <class Done>
  void wait_for(Done done, std::uint32_t timeout_ms) {
    // The link must be open by now. One pass runs before the condition is first tested, so an
    // answer already waiting is seen without sleeping.
    pump();
    if (hub_ || manual_clock_active()) {
      // Time may stand still here, so the timeout is not used. Each round lets the other services
      // handle what we sent and then takes in their answers; four rounds bound the wait.
      for (int i = 0; i < 4 && !done(); ++i) {
        link_->pump_peers();
        pump();
      }
      return;
    }
    Millis start = time_ms();
    while (!done() && time_diff(time_ms(), start) < std::int32_t(timeout_ms)) {
      sleep_ms(2);
      pump();
    }
  }

  // ---- control datagrams ------------------------------------------------------------------
  void queue_control(Peer& p, const std::vector<std::uint8_t>& body) {
    // Sends at once and keeps a copy, which pump() repeats every 200 ms until it is acknowledged.
    // The serial only lets the receiver weed out repeats: it acts on controls in the order they
    // arrive.
    std::vector<std::uint8_t> d = header(K_CONTROL, session_id_, local_id_);
    std::uint32_t serial = p.next_control++;
    put32(d, serial);
    d.insert(d.end(), body.begin(), body.end());
    link_->send_to(p.addr, d.data(), d.size());
    pending_controls_.push_back(Pending_Control{p.id, serial, std::move(d), time_ms() + CONTROL_RETRY});
  }
  void send_control_once(Peer& p, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> d = header(K_CONTROL, session_id_, local_id_);
    put32(d, p.next_control++);
    d.insert(d.end(), body.begin(), body.end());
    // All three copies carry one serial, and no acknowledgement is awaited. The first to arrive
    // removes us at the peer, and the others are then dropped as coming from an unknown sender.
    for (int i = 0; i < 3; ++i) link_->send_to(p.addr, d.data(), d.size());
  }

  void post_system(std::vector<std::uint8_t> msg) {
    // System messages are addressed to the local player, so without one there is nobody to read
    // them.
    if (!local_created_) return;
    incoming_.push_back(Incoming{DPID_SYSMSG, local_id_, std::move(msg)});
  }
  void post_create(const Peer& p) {
    std::vector<std::uint8_t> m;
    put32(m, DPSYS_CREATEPLAYERORGROUP);
    put32(m, 1);
    put32(m, p.id);
    // The newcomer is already marked as a player here, so the count includes it: the local player
    // and a first remote one give 2.
    put32(m, std::uint32_t(players().size()));
    put_name(m, p.short_name);
    put_name(m, p.long_name);
    post_system(std::move(m));
  }
  void post_simple(std::uint32_t type, Dpid id = 0) {
    std::vector<std::uint8_t> m;
    put32(m, type);
    // Only this type carries the extra two words; the others consist of the type alone.
    if (type == DPSYS_DESTROYPLAYERORGROUP) {
      put32(m, 1);
      put32(m, id);
    }
    post_system(std::move(m));
  }

  // Every way a peer leaves ends here: its own notice, silence, or another peer's claim to be
  // host. The id is passed by value since the entry is erased halfway, and references into peers_
  // held by a caller are no longer good afterwards.
  void remove_peer(Dpid id) {
    auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.id == id; });
    if (it == peers_.end()) return;
    bool was_player = it->is_player;
    bool was_host = id == host_id_;
    peers_.erase(it);
    // Nothing would acknowledge these any more.
    std::erase_if(pending_controls_, [&](const Pending_Control& c) { return c.to == id; });
    if (was_player) post_simple(DPSYS_DESTROYPLAYERORGROUP, id);
    // Without the migration flag the loss of the host ends the session for the local player, and
    // no new host is chosen.
    if (was_host && !(desc_.flags & DPSESSION_MIGRATEHOST)) {
      host_id_ = 0;
      post_simple(DPSYS_SESSIONLOST);
      retired_.insert(id);
      return;
    }
    if (was_host) {
      // The earliest joined survivor takes over; every survivor comes to the same answer.
      std::uint32_t best = local_order_;
      // If the host with order 0 is gone, we have order 2 and the peers have 1 and 3, then the
      // peer with order 1 wins. If we have order 1, nobody beats us and we take over.
      Dpid best_id = local_id_;
      for (auto& p : peers_)
        if (p.order < best) best = p.order, best_id = p.id;
      host_id_ = best_id;
      if (best_id == local_id_) {
        is_host_ = true;
        // New ids must lie above each id known here, present or gone. With ourselves at 790002, a
        // peer at 790004 and 790001 and 790003 retired, the next joiner gets 790005.
        next_assign_ = local_id_ + 1;
        for (auto& p : peers_) next_assign_ = std::max(next_assign_, p.id + 1);
        for (Dpid d : retired_) next_assign_ = std::max(next_assign_, d + 1);
        // The others may not have noticed yet: they take the claim of the earliest joined.
        std::vector<std::uint8_t> claim{C_HOST};
        // Names the host being replaced, so a receiver can tell whether it has already dealt with
        // that loss.
        put32(claim, id);
        for (auto& p : peers_) queue_control(p, claim);
        post_simple(DPSYS_HOST);
      }
    }
    // Remembered so that a late announcement of this id doesn't bring the peer back.
    retired_.insert(id);
    if (peers_.empty() && !is_host_) post_simple(DPSYS_SESSIONLOST);
  }

  void check_liveness(Millis now) {
    // The ids are collected first because remove_peer() erases from peers_, which would break the
    // loop.
    std::vector<Dpid> gone;
    for (auto& p : peers_)
      if (time_diff(now, p.last_heard) > std::int32_t(timeout_)) gone.push_back(p.id);
    for (Dpid id : gone) remove_peer(id);
  }

  // ---- faults -----------------------------------------------------------------------------
  double draw() {
    // xorshift32: seeded, so a run with faults can be repeated.
    rng_state_ ^= rng_state_ << 13;
    rng_state_ ^= rng_state_ >> 17;
    rng_state_ ^= rng_state_ << 5;
    // The upper 24 bits over 2^24 give a value from 0 up to but not including 1. A probability of
    // 0 therefore never hits and one of 1 always does.
    return (rng_state_ >> 8) / double(1u << 24);
  }
  // Only player data passes through here. Controls, acknowledgements, alive signals and the
  // handshakes go straight to the link, so simulated faults don't hit membership traffic.
  void send_faulty(const Net_Addr& to, std::vector<std::uint8_t> d) {
    if (!faults_.any()) {
      link_->send_to(to, d.data(), d.size());
      return;
    }
    if (draw() < faults_.drop) {
      ++counts_.dropped;
      return;
    }
    int copies = draw() < faults_.duplicate ? 2 : 1;
    if (copies == 2) ++counts_.duplicated;
    for (int c = 0; c < copies; ++c) {
      // With delay=20-50 the draw is scaled by 31 and cut to a whole number, which gives 20 to 50
      // ms with both ends included. Each copy of a duplicate draws its own delay.
      Millis delay = 0;
      if (faults_.delay_max > 0)
        delay = faults_.delay_min + Millis(draw() * (faults_.delay_max - faults_.delay_min + 1));
      if (draw() < faults_.reorder) {
        // Adds more than the longest ordinary delay, so datagrams sent shortly afterwards overtake
        // this one. With delay=20-50 it waits 80 to 110 ms; with no delay set, 10 ms.
        delay += 10 + faults_.delay_max;
        ++counts_.reordered;
      }
      if (delay == 0) {
        link_->send_to(to, d.data(), d.size());
      } else {
        ++counts_.delayed;
        held_.push_back(Held_Datagram{time_ms() + delay, held_order_++, to, d});
      }
    }
  }
  void release_held(Millis now) {
    if (held_.empty() || !link_) return;
    // Sorted by due time, so the loop below can stop at the first datagram that is not due yet.
    std::stable_sort(held_.begin(), held_.end(), [](const Held_Datagram& a, const Held_Datagram& b) {
      return time_diff(a.due, b.due) < 0 || (a.due == b.due && a.order < b.order);
    });
    std::size_t n = 0;
    while (n < held_.size() && time_reached(now, held_[n].due)) {
      link_->send_to(held_[n].to, held_[n].bytes.data(), held_[n].bytes.size());
      ++n;
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
  }

  // ---- receiving --------------------------------------------------------------------------
  void handle(const Net_Addr& from, const std::vector<std::uint8_t>& d, Millis now) {
    // This check guarantees a complete header and a known kind, so the fixed reads at offsets 4, 8
    // and 12 stay inside the data.
    if (!dp_datagram_well_formed(d.data(), d.size())) return;
    Kind kind = Kind(d[4]);
    std::uint32_t session = get32(d.data() + 8);
    Dpid sender = get32(d.data() + 12);
    Reader r{d.data() + HEADER, d.size() - HEADER};
    switch (kind) {
      case K_ENUM_REQ: {
        Dp_Guid app = r.guid();
        // Only an accepting host of the same application answers. The others stay silent, so the
        // enumerating side simply doesn't list them.
        if (r.bad || !in_session_ || !is_host_ || !accepting_ || app != desc_.application) return;
        // A maximum of 0 means no limit, here and in the join check.
        if (desc_.max_players && players().size() >= desc_.max_players) return;
        auto out = header(K_ENUM_REPLY, session_id_, local_id_);
        put_guid(out, desc_.instance);
        put_guid(out, desc_.application);
        put32(out, desc_.flags);
        put32(out, desc_.max_players);
        put32(out, std::uint32_t(players().size()));
        put_name(out, desc_.name);
        for (auto u : desc_.user) put32(out, u);
        link_->send_to(from, out.data(), out.size());
        return;
      }
      case K_ENUM_REPLY: {
        if (!enumerating_) return;
        Dp_Session_Desc s;
        s.instance = r.guid();
        s.application = r.guid();
        s.flags = r.u32();
        s.max_players = r.u32();
        s.current_players = r.u32();
        s.name = r.name();
        for (auto& u : s.user) u = r.u32();
        // found_addr_ is keyed by the first guid word, so the header's session id has to agree
        // with the guid in the body.
        if (r.bad || s.application != enum_app_ || s.instance.w[0] != session) return;
        for (auto& f : found_)
          if (f.instance == s.instance) return;
        s.address = addr_text(from);
        found_addr_[s.instance.w[0]] = from;
        found_.push_back(s);
        return;
      }
      case K_JOIN_REQ: {
        std::uint32_t nonce = r.u32();
        Dp_Guid app = r.guid();
        if (r.bad || !in_session_ || !is_host_ || session != session_id_) return;
        // A repeated request of a joiner already admitted gets the same answer again.
        for (auto& p : peers_)
          if (p.addr == from) {
            // Its acknowledgement was probably lost. It gets the same id and order with the nonce
            // of the new request. Once it is a player it must have received the answer, so nothing
            // more is sent.
            if (!p.is_player) send_join_ack(p, nonce);
            return;
          }
        // The limit counts members, not players: with max_players 4 and three peers, 3 + 1 for
        // ourselves already reaches it, even if some have not created their player yet.
        Dp_Result refuse = DP_OK;
        if (app != desc_.application) refuse = DPERR_INVALIDPARAMS;
        else if (!accepting_) refuse = DPERR_NONEWPLAYERS;
        else if (desc_.max_players && peers_.size() + 1 >= desc_.max_players) refuse = DPERR_NONEWPLAYERS;
        if (refuse != DP_OK) {
          auto out = header(K_JOIN_REFUSE, session_id_, local_id_);
          put32(out, nonce);
          put32(out, std::uint32_t(refuse));
          link_->send_to(from, out.data(), out.size());
          return;
        }
        Peer p;
        p.id = next_assign_++;
        p.addr = from;
        p.order = next_order_++;
        p.last_heard = now;
        // Everyone else learns of the joiner first, so that its own datagrams are not dropped.
        std::vector<std::uint8_t> add{C_PEER_ADD};
        put32(add, p.id);
        // The others are told the address the host sees the joiner at, and will accept its
        // datagrams from that address alone.
        put32(add, from.ip);
        put16(add, from.port);
        put32(add, p.order);
        // Queued before the joiner enters peers_, so it is not told about itself. It learns of the
        // others from the table in its acknowledgement.
        for (auto& q : peers_) queue_control(q, add);
        peers_.push_back(p);
        send_join_ack(peers_.back(), nonce);
        return;
      }
      case K_JOIN_ACK: {
        // Taken only from the address we asked and for the session we asked for; anything else
        // could put us into the wrong session.
        if (!joining_ || from != join_addr_ || session != join_instance_.w[0]) return;
        if (r.u32() != join_nonce_) return;
        // If the body doesn't parse, join_result_ stays empty and the request goes on being
        // repeated.
        join_ack(r, sender, session, now);
        return;
      }
      case K_JOIN_REFUSE: {
        if (!joining_ || from != join_addr_ || session != join_instance_.w[0]) return;
        if (r.u32() != join_nonce_) return;
        Dp_Result res = Dp_Result(r.u32());
        if (!r.bad) join_result_ = res;
        return;
      }
      default:
        break;
    }
    // Everything else comes from a known peer of our session, from where we know it to be.
    if (!in_session_ || session != session_id_) return;
    Peer* p = find_peer(sender);
    if (!p || !(p->addr == from)) return;
    // Any datagram that gets this far counts as a sign of life, not just K_ALIVE.
    p->last_heard = now;
    switch (kind) {
      case K_ALIVE:
        return;
      case K_CONTROL_ACK: {
        std::uint32_t serial = r.u32();
        if (r.bad) return;
        // Serials are counted per peer, so the peer has to match as well: two peers may both have
        // a control numbered 3 pending.
        std::erase_if(pending_controls_, [&](const Pending_Control& c) { return c.to == sender && c.serial == serial; });
        return;
      }
      case K_CONTROL: {
        std::uint32_t serial = r.u32();
        if (r.bad) return;
        auto ack = header(K_CONTROL_ACK, session_id_, local_id_);
        put32(ack, serial);
        // Acknowledged before the duplicate test. If the first acknowledgement was lost, the
        // repeat must be answered again, or the sender would go on repeating it.
        link_->send_to(from, ack.data(), ack.size());
        if (!p->controls_seen.insert(serial).second) return;
        // This may erase the peer `p` points to, so `p` must not be used after the call.
        handle_control(*p, r);
        return;
      }
      case K_DATA: {
        Dpid to = r.u32();
        // Data from a member whose player is not known here yet is dropped, and so is everything
        // while there is no local player.
        if (r.bad || !p->is_player || !local_created_) return;
        if (to != DPID_ALLPLAYERS && to != local_id_) return;
        if (d.size() - HEADER - 4 > MAX_MESSAGE) return;
        // The local id is stored as the destination, so receive() reports that id for a message
        // sent to everyone too.
        incoming_.push_back(Incoming{sender, local_id_, std::vector<std::uint8_t>(d.begin() + HEADER + 4, d.end())});
        return;
      }
      default:
        return;
    }
  }

  void handle_control(Peer& p, Reader& r) {
    std::uint8_t what = r.u8();
    // Copied, because adding or removing a peer below can leave the reference `p` dangling.
    Dpid sender = p.id;
    switch (what) {
      case C_PEER_ADD: {
        if (sender != host_id_) return;  // only the host admits
        Peer n;
        n.id = r.u32();
        n.addr.ip = r.u32();
        n.addr.port = r.u16();
        n.order = r.u32();
        // Our own id, one already in the table and a retired one are all ignored, so a repeated or
        // late announcement changes nothing.
        if (r.bad || n.id == 0 || n.id == local_id_ || find_peer(n.id) || retired_.count(n.id)) return;
        // Starts the silence timer now. Left at 0, the newcomer could be dropped as silent before
        // its first datagram arrives.
        n.last_heard = time_ms();
        peers_.push_back(n);
        return;
      }
      case C_PLAYER_CREATE:
      case C_PLAYER_NAME: {
        Dp_Name s = r.name(), l = r.name();
        if (r.bad) return;
        // Read before is_player is set below, because it tells a first creation from a change of
        // name.
        bool was = p.is_player;
        p.short_name = s;
        p.long_name = l;
        p.is_player = true;
        if (what == C_PLAYER_CREATE && !was) {
          post_create(p);
        } else {
          std::vector<std::uint8_t> m;
          put32(m, DPSYS_SETPLAYERORGROUPNAME);
          put32(m, 1);
          put32(m, p.id);
          put_name(m, s);
          put_name(m, l);
          post_system(std::move(m));
        }
        return;
      }
      case C_LEAVE:
        remove_peer(sender);
        return;
      case C_HOST: {
        Dpid old = r.u32();
        // If we noticed the loss ourselves, host_id_ has already moved on and the claim is out of
        // date.
        if (r.bad || old != host_id_ || sender == host_id_) return;
        // Only the earliest joined survivor may claim it; then the old host is gone here too.
        std::uint32_t best = local_order_;
        // The same choice as in remove_peer(), except that the old host is still in the table and
        // has to be skipped. With it at order 0, us at 3 and peers at 1 and 2, only the claim from
        // order 1 is taken.
        Dpid best_id = local_id_;
        for (auto& q : peers_)
          if (q.id != old && q.order < best) best = q.order, best_id = q.id;
        // remove_peer() repeats the choice without the old host and arrives at the same sender as
        // the new one.
        if (best_id == sender) remove_peer(old);
        return;
      }
      default:
        return;
    }
  }

  // join_ack() reads these fields back in exactly this order, so the two must be changed together.
  void send_join_ack(const Peer& joiner, std::uint32_t nonce) {
    auto out = header(K_JOIN_ACK, session_id_, local_id_);
    put32(out, nonce);
    put32(out, joiner.id);
    put32(out, joiner.order);
    put32(out, desc_.flags);
    put32(out, desc_.max_players);
    put_guid(out, desc_.application);
    put_guid(out, desc_.instance);
    put_name(out, desc_.name);
    // The table the joiner starts from: the host itself, then every other peer.
    std::vector<const Peer*> others;
    for (auto& q : peers_)
      if (q.id != joiner.id) others.push_back(&q);
    put32(out, std::uint32_t(others.size() + 1));
    auto put_entry = [&](Dpid id, Net_Addr a, std::uint32_t order, bool player, const Dp_Name& s, const Dp_Name& l) {
      put32(out, id);
      put32(out, a.ip);
      put16(out, a.port);
      put32(out, order);
      out.push_back(player ? 1 : 0);
      put_name(out, s);
      put_name(out, l);
    };
    // The host can't tell which address the joiner reaches it at, so it sends zeros and the joiner
    // puts in the address it used.
    put_entry(local_id_, Net_Addr{0, 0}, local_order_, local_created_, local_short_, local_long_);
    for (auto* q : others) put_entry(q->id, q->addr, q->order, q->is_player, q->short_name, q->long_name);
    link_->send_to(joiner.addr, out.data(), out.size());
  }

  void join_ack(Reader& r, Dpid host, std::uint32_t session, Millis now) {
    // Everything is read into locals first. An answer that is cut short or contradicts itself
    // returns before any member has changed, and the join attempt goes on.
    Dpid mine = r.u32();
    std::uint32_t my_order = r.u32();
    Dp_Session_Desc desc;
    desc.flags = r.u32();
    desc.max_players = r.u32();
    desc.application = r.guid();
    desc.instance = r.guid();
    desc.name = r.name();
    std::uint32_t count = r.u32();
    // The count includes the host, so 0 is impossible in a good answer. The limit of 64 bounds the
    // loop whatever number arrived.
    if (r.bad || count == 0 || count > 64 || mine == 0) return;
    std::vector<Peer> table;
    for (std::uint32_t i = 0; i < count; ++i) {
      Peer p;
      p.id = r.u32();
      p.addr.ip = r.u32();
      p.addr.port = r.u16();
      p.order = r.u32();
      p.is_player = r.u8() != 0;
      p.short_name = r.name();
      p.long_name = r.name();
      // Everyone in the table gets a full timeout from now, though we have heard only from the
      // host so far.
      p.last_heard = now;
      if (i == 0) p.addr = join_addr_;  // the host as we reach it
      // Id 0 is not a valid member, and our own id in the table would make us our own peer.
      if (p.id == 0 || p.id == mine) r.bad = true;
      table.push_back(std::move(p));
    }
    // The first entry must be the sender, since its address was replaced by the one we joined at.
    if (r.bad || table[0].id != host) return;
    desc_ = desc;
    session_id_ = session;
    local_id_ = mine;
    local_order_ = my_order;
    host_id_ = host;
    peers_ = std::move(table);
    in_session_ = true;
    is_host_ = false;
    accepting_ = true;
    // open() is waiting for this; by now the session is complete.
    join_result_ = DP_OK;
  }

  static std::string addr_text(const Net_Addr& a) {
    return std::to_string(a.ip >> 24) + "." + std::to_string((a.ip >> 16) & 255) + "." +
           std::to_string((a.ip >> 8) & 255) + "." + std::to_string(a.ip & 255) + ":" + std::to_string(a.port);
  }

  bool hub_;
  Net_Fault_Settings faults_;
  std::uint32_t timeout_;
  std::uint32_t rng_state_ = 1;
  // Opened on first need by ensure_link() and kept through close().
  std::unique_ptr<Net_Link> link_;
  std::optional<Net_Addr> target_;
  bool pumping_ = false;

  // The session.
  bool in_session_ = false, is_host_ = false, accepting_ = true;
  Dp_Session_Desc desc_;
  std::uint32_t session_id_ = 0;
  Dpid local_id_ = 0, host_id_ = 0, next_assign_ = 0;
  std::uint32_t local_order_ = 0, next_order_ = 1;
  bool local_created_ = false;
  Dp_Name local_short_, local_long_;
  std::vector<Peer> peers_;
  std::set<Dpid> retired_;
  std::vector<Pending_Control> pending_controls_;
  std::deque<Incoming> incoming_;
  std::vector<Held_Datagram> held_;
  std::uint64_t held_order_ = 0;
  Fault_Counts counts_;
  Millis last_alive_ = 0;

  // Enumeration and joining.
  bool enumerating_ = false;
  Dp_Guid enum_app_;
  // Kept after enumeration ends, because open() looks up here where the chosen session was found.
  // The next enumeration clears it.
  std::vector<Dp_Session_Desc> found_;
  std::map<std::uint32_t, Net_Addr> found_addr_;
  bool joining_ = false;
  Net_Addr join_addr_;
  Dp_Guid join_instance_, join_app_;
  std::uint32_t join_nonce_ = 0;
  Millis join_started_ = 0, join_last_sent_ = 0;
  std::optional<Dp_Result> join_result_;
};

}  // namespace

// The hub provider is not listed, but dp_create() accepts its guid.
std::vector<Dp_Provider> dp_providers() { return {Dp_Provider{DPSPGUID_TCPIP, "Internet TCP/IP Connection"}}; }

Dp_Result dp_create(const Dp_Guid& provider, std::unique_ptr<Session_Service>* out) {
  if (provider == DPSPGUID_TCPIP) {
    *out = std::make_unique<Net_Session_Service>(false);
    return DP_OK;
  }
  if (provider == DPSPGUID_HUB) {
    *out = std::make_unique<Net_Session_Service>(true);
    return DP_OK;
  }
  // `out` is left as it was for an unknown provider.
  return E_NOINTERFACE_RESULT;
}

// Reads comma-separated items such as "drop=0.1,dup=0.05,delay=20-80,seed=7". One bad item or
// unknown key fails the whole text and leaves `out` untouched; an empty text succeeds with the
// defaults.
bool parse_net_faults(const std::string& text, Net_Fault_Settings* out) {
  Net_Fault_Settings s;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    at = end + 1;
    auto eq = item.find('=');
    if (eq == std::string::npos) return false;
    std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    char* stop = nullptr;
    if (key == "drop" || key == "dup" || key == "reorder") {
      double v = std::strtod(value.c_str(), &stop);
      // Written as a negated range test so that NaN, which strtod accepts as text, is refused as
      // well.
      if (*stop || !(v >= 0 && v <= 1)) return false;
      (key == "drop" ? s.drop : key == "dup" ? s.duplicate : s.reorder) = v;
    } else if (key == "delay") {
      auto dash = value.find('-');
      // "delay=30" has no dash and sets both ends to 30. "delay=-5" leaves the lower end empty and
      // is refused.
      std::string lo = value.substr(0, dash), hi = dash == std::string::npos ? lo : value.substr(dash + 1);
      long a = std::strtol(lo.c_str(), &stop, 10);
      if (*stop || lo.empty()) return false;
      long b = std::strtol(hi.c_str(), &stop, 10);
      if (*stop || hi.empty() || a < 0 || b < a || b > 10000) return false;
      s.delay_min = Millis(a);
      s.delay_max = Millis(b);
    } else if (key == "seed") {
      unsigned long v = std::strtoul(value.c_str(), &stop, 10);
      if (*stop || value.empty()) return false;
      // Tested after the cut to 32 bits, because a larger number can become 0 there, and a zero
      // seed would stall the generator.
      s.seed = std::uint32_t(v) ? std::uint32_t(v) : 1;
    } else {
      return false;
    }
  }
  *out = s;
  return true;
}

// Null removes the override, so services created afterwards read the environment again.
void set_net_faults_for_tests(const Net_Fault_Settings* settings) {
  if (settings) faults_override = *settings;
  else faults_override.reset();
}
// Zero removes the override. Like the faults, it affects only services created afterwards.
void set_net_timeout_for_tests(std::uint32_t ms) { timeout_override = ms; }

bool dp_datagram_well_formed(const std::uint8_t* data, std::size_t size) {
  // The largest datagram allowed is player data: the header, 4 bytes of destination and a full
  // message.
  if (size < HEADER || size > HEADER + 4 + MAX_MESSAGE) return false;
  if (get32(data) != MAGIC || data[5] != 0 || data[6] != 0 || data[7] != 0) return false;
  return data[4] >= K_ENUM_REQ && data[4] < K_KIND_END;
}

void dp_inject_datagram(Session_Service& service, std::uint16_t source_port, const std::uint8_t* data,
                        std::size_t size) {
  // Does nothing for a service of another type.
  if (auto* s = dynamic_cast<Net_Session_Service*>(&service)) s->inject(source_port, data, size);
}

}  // namespace platform
