// Our own session service in place of the platform's multiplayer sessions: service
// providers, sessions that are created, found and joined, players with ids and raw-byte names,
// unguaranteed datagrams of at most MAX_MESSAGE bytes, and the system messages that tell a
// player about joins, departures, a lost session and host migration.
//
// Everything is polled: each call pumps the network (and the fault simulator's held
// datagrams) before it answers, nothing runs on a thread. Two providers sit behind one
// interface: TCP/IP, on real UDP sockets ("host[:port]" addresses, LAN broadcast and loopback
// for finding sessions), and an in-process hub that moves datagrams between the services of
// one process on the program's clock, for tests that run several machines at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using Dpid = std::uint32_t;
using Dp_Result = std::int32_t;

// Results: 0 for success; the service's own codes are 0x8877'0000 | code, the low word being
// what callers compare.
constexpr Dp_Result dp_error(int code) { return static_cast<Dp_Result>(0x88770000u | static_cast<unsigned>(code)); }
constexpr int dp_error_code(Dp_Result r) { return static_cast<int>(static_cast<std::uint32_t>(r) & 0xFFFFu); }
constexpr Dp_Result DP_OK = 0;
constexpr Dp_Result DPERR_ALREADYINITIALIZED = dp_error(5);
constexpr Dp_Result DPERR_ACCESSDENIED = dp_error(10);
constexpr Dp_Result DPERR_BUFFERTOOSMALL = dp_error(30);
constexpr Dp_Result DPERR_CANTADDPLAYER = dp_error(40);
constexpr Dp_Result DPERR_INVALIDOBJECT = dp_error(130);
constexpr Dp_Result DPERR_INVALIDPARAMS = dp_error(140);
constexpr Dp_Result DPERR_INVALIDPLAYER = dp_error(150);
constexpr Dp_Result DPERR_NOCONNECTION = dp_error(180);
constexpr Dp_Result DPERR_NOMESSAGES = dp_error(190);
constexpr Dp_Result DPERR_NOSESSIONS = dp_error(200);
constexpr Dp_Result DPERR_TIMEOUT = dp_error(240);
constexpr Dp_Result DPERR_UNAVAILABLE = dp_error(250);
constexpr Dp_Result DPERR_BUSY = dp_error(270);
constexpr Dp_Result DPERR_USERCANCEL = dp_error(280);
constexpr Dp_Result DPERR_SESSIONLOST = dp_error(310);
constexpr Dp_Result DPERR_UNINITIALIZED = dp_error(320);
constexpr Dp_Result DPERR_NONEWPLAYERS = dp_error(330);
constexpr Dp_Result DPERR_CONNECTING = dp_error(1000);
constexpr Dp_Result DPERR_NOTLOBBIED = dp_error(1010);
constexpr Dp_Result E_FAIL_RESULT = static_cast<Dp_Result>(0x80004005u);
constexpr Dp_Result E_NOINTERFACE_RESULT = static_cast<Dp_Result>(0x80004002u);
constexpr Dp_Result E_ACCESSDENIED_RESULT = static_cast<Dp_Result>(0x80070005u);
constexpr Dp_Result E_INVALIDARG_RESULT = static_cast<Dp_Result>(0x80070057u);
constexpr Dp_Result E_OUTOFMEMORY_RESULT = static_cast<Dp_Result>(0x8007000Eu);

// A 16-byte identifier as four 32-bit words (the first word little-endian first on the wire).
struct Dp_Guid {
  std::array<std::uint32_t, 4> w{};
  bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool operator==(const Dp_Guid&) const = default;
};
// The TCP/IP provider, under the identifier the setup screens compare with.
constexpr Dp_Guid DPSPGUID_TCPIP{{0x36E95EE0u, 0x11CF8577u, 0x80000C96u, 0x824E53C7u}};
// The in-process hub: several services of one process, for tests.
constexpr Dp_Guid DPSPGUID_HUB{{0x534B4855u, 0x00000001u, 0x00000000u, 0x00000000u}};

constexpr std::uint32_t MAX_MESSAGE = 4000;  // largest datagram a player may send
constexpr Dpid DPID_SYSMSG = 0;              // sender of system messages
constexpr Dpid DPID_ALLPLAYERS = 0;          // addressee "every player but the sender"

// Session flags and open modes as the callers pass them.
constexpr std::uint32_t DPSESSION_KEEPALIVE = 0x40, DPSESSION_MIGRATEHOST = 0x04,
                        DPSESSION_DIRECTPLAYPROTOCOL = 0x2000;
constexpr std::uint32_t DPOPEN_JOIN = 1, DPOPEN_CREATE = 2;
constexpr std::uint32_t DPENUMSESSIONS_AVAILABLE = 1, DPENUMSESSIONS_ASYNC = 0x10;

// System messages (little-endian u32 type first; the rest is this service's own layout):
//   CREATEPLAYERORGROUP   {type, 1, id, current players, u16 n + short name, u16 n + long name}
//   DESTROYPLAYERORGROUP  {type, 1, id}
//   SESSIONLOST, HOST     {type}
//   SETPLAYERORGROUPNAME  {type, 1, id, u16 n + short name, u16 n + long name}
constexpr std::uint32_t DPSYS_CREATEPLAYERORGROUP = 0x0003, DPSYS_DESTROYPLAYERORGROUP = 0x0005,
                        DPSYS_SESSIONLOST = 0x0031, DPSYS_HOST = 0x0101, DPSYS_SETPLAYERORGROUPNAME = 0x0103;

// Names are raw bytes: restore claims and session names carry control bytes.
using Dp_Name = std::string;

struct Dp_Session_Desc {
  std::uint32_t size = 80;
  std::uint32_t flags = 0;
  Dp_Guid instance;
  Dp_Guid application;
  std::uint32_t max_players = 0;
  std::uint32_t current_players = 0;
  Dp_Name name;
  std::array<std::uint32_t, 4> user{};
  std::string address;  // where it was found ("host:port"); filled by enumeration
};

// The capability record (40 bytes in the callers' layout).
struct Dp_Caps {
  std::uint32_t size = 40, flags = 0, max_buffer_size = MAX_MESSAGE, max_queue_size = 0, max_players = 0,
                hundred_baud = 0, latency = 0, max_locals = 1, header_length = 0, timeout = 0;
};

struct Dp_Provider {
  Dp_Guid guid;
  std::string name;
};

// The service providers on offer (TCP/IP always; the hub is for tests and is not listed).
std::vector<Dp_Provider> dp_providers();

class Session_Service {
 public:
  virtual ~Session_Service() = default;

  // Where the next open or enumeration goes: "host[:port]", or "" for the default (LAN
  // broadcast and loopback on the service's port range).
  virtual Dp_Result initialize_connection(const std::string& address) = 0;
  // Sessions of an application that take new players, found within timeout ms.
  virtual Dp_Result enum_sessions(const Dp_Guid& application, std::uint32_t timeout_ms,
                                  std::vector<Dp_Session_Desc>* out) = 0;
  // DPOPEN_CREATE hosts (desc.instance is filled in); DPOPEN_JOIN joins desc.instance at the
  // connection's address (or where enumeration found it).
  virtual Dp_Result open(Dp_Session_Desc& desc, std::uint32_t how) = 0;
  virtual Dp_Result close() = 0;
  virtual Dp_Result get_session_desc(Dp_Session_Desc* out) = 0;
  virtual Dp_Result enable_new_players(bool enable) = 0;
  virtual Dp_Result get_caps(Dp_Caps* out, std::uint32_t flags) = 0;
  virtual Dp_Result get_player_caps(Dpid id, Dp_Caps* out, std::uint32_t flags) = 0;

  // The local player (one per service).
  virtual Dp_Result create_player(Dpid* id, const Dp_Name& short_name, const Dp_Name& long_name) = 0;
  virtual Dp_Result destroy_player(Dpid id) = 0;
  virtual Dp_Result get_player_name(Dpid id, Dp_Name* short_name, Dp_Name* long_name) = 0;
  virtual Dp_Result set_player_name(Dpid id, const Dp_Name& short_name, const Dp_Name& long_name) = 0;
  // The session's host (0 outside a session); follows host migration.
  virtual Dpid host_id() const = 0;
  // The session's players, earliest joined first.
  virtual std::vector<Dpid> players() = 0;

  // An unguaranteed datagram from the local player to one player or (DPID_ALLPLAYERS) every
  // other one; more than MAX_MESSAGE bytes are refused with DPERR_INVALIDPARAMS.
  virtual Dp_Result send(Dpid from, Dpid to, std::uint32_t flags, const std::uint8_t* data, std::uint32_t size) = 0;
  virtual Dp_Result get_message_count(Dpid local, std::uint32_t* count) = 0;
  // The oldest waiting message: DPERR_NOMESSAGES when none; DPERR_BUFFERTOOSMALL with the size
  // it needs in *size when it does not fit, and the message stays.
  virtual Dp_Result receive(Dpid* from, Dpid* to, std::uint32_t flags, std::uint8_t* buffer, std::uint32_t* size) = 0;
  virtual Dp_Result cancel_all_messages() = 0;

  // Takes in what the network holds and runs liveness; every other call does this first.
  virtual void pump() = 0;
  // The port this service listens on (0 before it has one); the hub's endpoint number.
  virtual std::uint16_t local_port() const = 0;
  // Counters of the fault simulator: datagrams dropped, duplicated, delayed.
  struct Fault_Counts {
    std::uint64_t dropped = 0, duplicated = 0, delayed = 0, reordered = 0;
  };
  virtual Fault_Counts fault_counts() const = 0;
};

// Creates a service for a provider; E_NOINTERFACE_RESULT for an unknown one.
Dp_Result dp_create(const Dp_Guid& provider, std::unique_ptr<Session_Service>* out);

// Settings read from the environment when a service is created:
//   SKARN_NET_FAULTS  "drop=0.05,dup=0.01,reorder=0.02,delay=20-80,seed=7" for datagrams
//                     between players (the service's own traffic is never touched)
//   SKARN_NET_PORT    the first port of the default range (16 ports), 47800 when unset
//   SKARN_NET_TIMEOUT ms of silence after which a peer is taken as gone (6000 when unset)
struct Net_Fault_Settings {
  double drop = 0, duplicate = 0, reorder = 0;
  std::uint32_t delay_min = 0, delay_max = 0;
  std::uint32_t seed = 1;
  bool any() const { return drop > 0 || duplicate > 0 || reorder > 0 || delay_max > 0; }
};
// Parses the fault text; false (and nothing changed) for a malformed one.
bool parse_net_faults(const std::string& text, Net_Fault_Settings* out);
// Overrides the environment for services created afterwards (tests); null restores it.
void set_net_faults_for_tests(const Net_Fault_Settings* settings);
void set_net_timeout_for_tests(std::uint32_t ms);  // 0 restores the environment's

// The service's datagram layout, for its reader's fuzz target: every datagram carries a
// 16-byte header {magic "SkDp", u8 kind, u8 0, u16 0, u32 session id, u32 sender id}.
// Answers whether the bytes form a datagram this service would look at further.
bool dp_datagram_well_formed(const std::uint8_t* data, std::size_t size);
// Feeds raw bytes to a hub service as if from `source_port` (for fuzzing and hostile-peer tests).
void dp_inject_datagram(Session_Service& service, std::uint16_t source_port, const std::uint8_t* data,
                        std::size_t size);

}  // namespace platform
