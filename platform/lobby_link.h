// Our own lobby connection in place of the platform's lobby service: a program that starts
// the game with "LOBBY" names a local stream socket in SKARN_LOBBY_SOCKET; through it the game
// reads the connection settings the lobby prepared (which session to host or join, as whom),
// and both sides exchange lobby messages (system notices, property requests and answers).
//
// Only peers of the same user are accepted, on both ends (the kernel's peer credentials),
// and the socket is made in a folder only that user can enter. Nothing secret travels: the
// settings hold names and an address.
//
// Frames: {u32 magic "SkLb", u32 kind, u32 flags, u32 length, length bytes}, little-endian;
// a frame of another magic or over MAX_FRAME bytes ends the connection.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/session.h"

namespace platform {

constexpr std::uint32_t DPLMSG_SYSTEM = 1;
constexpr std::uint32_t DPLSYS_NEWCONNECTIONSETTINGS = 10;
constexpr std::uint32_t DPLCONNECTION_JOINSESSION = 1, DPLCONNECTION_CREATESESSION = 2;
constexpr std::uint32_t LOBBY_MAX_MESSAGE = 2048;
constexpr std::uint32_t LOBBY_MAX_FRAME = 8192;

// What the lobby prepared: host (CREATESESSION) or join (JOINSESSION) this session, at this
// address, as this player.
struct Dp_Connection {
  std::uint32_t flags = 0;
  Dp_Guid service_provider;
  Dp_Session_Desc session;  // application, instance (joins), flags, max players, name, user values
  std::string address;      // "host[:port]" of the host for a join
  Dp_Name player_short, player_long;
};
std::vector<std::uint8_t> encode_connection(const Dp_Connection& c);
// False for a record that is cut short, too long or has a text over 255 bytes.
bool decode_connection(const std::uint8_t* data, std::size_t size, Dp_Connection* out);

enum : std::uint32_t { LOBBY_GET_SETTINGS = 1, LOBBY_SETTINGS = 2, LOBBY_SET_SETTINGS = 3, LOBBY_MESSAGE = 4 };

struct Lobby_Frame {
  std::uint32_t kind = 0, flags = 0;
  std::vector<std::uint8_t> data;
};

// One end of a lobby connection (either side).
class Lobby_Channel {
 public:
  explicit Lobby_Channel(int fd) : fd_(fd) {}
  ~Lobby_Channel();
  Lobby_Channel(const Lobby_Channel&) = delete;
  Lobby_Channel& operator=(const Lobby_Channel&) = delete;
  bool send(std::uint32_t kind, std::uint32_t flags, const std::uint8_t* data, std::size_t size);
  // Takes in what the socket holds, waiting at most wait_ms for something; false once the
  // connection is gone (closed by the other end or ended for a bad frame).
  bool pump(int wait_ms = 0);
  bool next(Lobby_Frame* out);  // the oldest frame received
  bool open() const { return fd_ >= 0; }

 private:
  void close_fd();
  int fd_;
  std::vector<std::uint8_t> in_;
  std::deque<Lobby_Frame> frames_;
};

// The game's side: the lobby named in the environment (null and DPERR_NOTLOBBIED when there
// is none, or when the socket's owner is another user).
std::unique_ptr<Lobby_Channel> connect_lobby_from_environment(Dp_Result* result);
std::unique_ptr<Lobby_Channel> connect_lobby(const std::string& path, Dp_Result* result);

// The lobby's side: listens at a new socket in a private folder; accepts same-user peers.
class Lobby_Listener {
 public:
  Lobby_Listener();
  ~Lobby_Listener();
  Lobby_Listener(const Lobby_Listener&) = delete;
  Lobby_Listener& operator=(const Lobby_Listener&) = delete;
  bool ok() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // A new connection within wait_ms, or null.
  std::unique_ptr<Lobby_Channel> accept(int wait_ms);
  int refused() const { return refused_; }  // peers of another user turned away

 private:
  int fd_ = -1;
  int refused_ = 0;
  std::string folder_, path_;
};

}  // namespace platform
