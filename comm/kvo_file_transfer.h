// File transfer to joining players: the host sends a scenario, a random map script or the
// multiplayer saved game a session restores, one file at a time to any number of players;
// each player receives one file at a time. Four raw messages, little-endian:
//   '#' announce, 416 bytes: 1, the file name (402), the type, the check value, the size
//   '$' data, 524 bytes: the length (1..512) at 4, the file position at 8, the data at 12
//   '^' ack, 12 bytes: the code character at 1, a file position at 4
//   '%' keep-alive, any length
// Receivers keep a window of 8 packets beyond a gap and acknowledge every 2 KB of a clean
// stream; the sender keeps at most 4 KB unacknowledged per player and primes silent ones.
//
// What a peer may make a receiver do is bounded: announces and data count only from the
// host; only the types 1 (scenario), 2 (multiplayer save) and 4 (random map script) are
// taken, with a plain file name of the type's extension and a size under MAX_FILE; a data
// packet must lie inside the announced size; the file being received (named by the
// "ReceivingFile" value) is deleted only inside those three folders.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct MP_Save_Header;

namespace file_transfer {

constexpr size_t ANNOUNCE_SIZE = 416, DATA_SIZE = 524, ACK_SIZE = 12;
constexpr int32_t MAX_PACKET = 512;
constexpr int WINDOW = 8;
constexpr int32_t SEND_WINDOW = 4096;
constexpr int32_t ACK_DISTANCE = 2048;
constexpr int64_t MAX_FILE = 64ll << 20;
constexpr int TYPE_SCENARIO = 1, TYPE_MP_SAVE = 2, TYPE_RANDOM_MAP = 4;
enum Ack : char {
  ACK_POS = '0', ACK_ALREADY_RECEIVING = '1', ACK_EXISTS = '2', ACK_DONE = '3', ACK_READY = '4',
  ACK_RESTART_AT = '5', ACK_NEVER_STARTED = '6'
};
enum Slot_State { SENDING = 1, WAITING = 2, IDLE = 4, ANNOUNCED = 5, ALL_SENT = 6 };
// Window messages posted to the game.
constexpr int MSG_FILE_PROGRESS = 6056, MSG_FILE_DONE = 6058, MSG_FILE_EXISTS = 6088, MSG_FILE_FAILED = 6090;
constexpr int TEXT_SAVE_NOT_INSTALLED = 9009;

struct Announce {
  std::string name;
  int32_t type = 0, check = 0, size = 0;
};
struct Data {
  int32_t length = 0, position = 0;
  std::array<uint8_t, MAX_PACKET> bytes{};
};
struct Ack_Message {
  char code = 0;
  int32_t position = 0;
};

std::vector<uint8_t> encode(const Announce& a);
std::vector<uint8_t> encode(const Data& d);
std::vector<uint8_t> encode(const Ack_Message& a);
// The message's own size and kind are required; fields are not judged here.
std::optional<Announce> parse_announce(std::span<const uint8_t> m);
std::optional<Data> parse_data(std::span<const uint8_t> m);
std::optional<Ack_Message> parse_ack(std::span<const uint8_t> m);

// Whether a receiver takes an announced name for a type: a plain base name (no folder, no
// "..", no drive) with the type's extension.
bool acceptable_name(const std::string& name, int32_t type);

}  // namespace file_transfer

class KVO_File_Transfer {
 public:
  static constexpr int SLOTS = 9;

  // What the transfer needs of the communications handler and the game.
  struct Link {
    std::function<void(int slot, const std::vector<uint8_t>& message)> send;
    std::function<int()> player_count;
    std::function<int()> local_player;
    std::function<int()> host_player;
    std::function<int(int slot)> comm_state;   // 2: present
    std::function<uint32_t()> now;
    std::function<void(int code, int32_t param)> post;
    // The "ReceivingFile" value.
    std::function<std::string()> get_receiving;
    std::function<void(const std::string&)> set_receiving;
    // Check values of announces: a scenario's checksum, the session header's save checksum.
    std::function<int32_t(const std::string& path)> scenario_checksum;
    std::function<int32_t()> save_checksum;
    // A saved game was installed (with the header it came with) or could not be (empty target).
    std::function<void(const std::string& target, int32_t check, const MP_Save_Header& received)> save_installed;
    std::function<void(int text)> notice;
  };
  struct Folders {
    std::string scenario, mp_save, random;   // each with its trailing separator
  };

  KVO_File_Transfer(Link link, Folders folders);
  ~KVO_File_Transfer();

  void set_accept_files(bool on) { accept_files = on; }
  bool accepts_files() const { return accept_files; }
  int announce_file(int n, const std::string& name, int32_t type);
  // Handles '#', '$', '%' and '^' (1), anything else 0. sender: the slot it came from.
  int dispatch_file_message(std::span<const uint8_t> message, int sender);
  void file_transfer_step();
  void stop_receiving();
  void stop_sending();
  void abort_file_transfers() {
    stop_receiving();
    stop_sending();
  }
  void remove_unfinished_received_file();
  bool is_receiving_file() const { return recv.handle >= 0; }
  bool is_sending_file() const { return send_file.handle >= 0; }
  int get_receive_percent() const;

  // The scenario a scenario game needs: the host offers it, every player needs it until it
  // answers that it has it (or that it cannot take it), and a player that still needs it
  // asks for it.
  void offer_scenario_file(const std::string& name);
  const std::string& offered_file() const { return offered_name; }
  bool needs_file(int n) const { return n >= 1 && n < SLOTS && needs[size_t(n)]; }
  // One player's need of a file (a restored game's saved game, which the player claimed).
  void set_needs_file(int n, bool on) {
    if (n >= 1 && n < SLOTS) needs[size_t(n)] = on;
  }
  // Clears every player's need of the offered file; the host also stops both directions.
  void cancel_file_sending(bool host);
  // A joiner whose scenario is missing waits for it (flag true, the name); flag false closes
  // and acknowledges a receive in progress and waits for nothing.
  void finish_file_receive(bool flag, const std::string& name);
  bool has_pending_file() const { return pending; }
  const std::string& pending_file() const { return pending_name; }
  bool receive_failed() const { return recv.failed; }
  // A game that needs no scenario: nothing is offered, needed or waited for.
  void clear_scenario_transfer() {
    needs.fill(false);
    offered_name.clear();
    pending = false;
    pending_name.clear();
  }

  // Statistics for the tests and the wait screen.
  int window_errors() const { return recv.window_errors; }
  int32_t received_position() const { return recv.position; }
  int slot_state(int n) const { return slots[size_t(n)].state; }
  int64_t acknowledged_total() const { return acknowledged; }
  int acks_sent(char code) const { return ack_counts[uint8_t(code)]; }

 private:
  struct Window_Slot {
    std::array<uint8_t, file_transfer::MAX_PACKET> data{};
    int32_t position = 0, length = 0;
    bool used = false;
  };
  struct Receive {
    int handle = -1;
    int32_t size = 0, position = 0, last_acked = 0;
    uint32_t last_data = 0, last_ack_time = 0;
    int32_t type = 0, check = 0;
    std::string name, path;
    bool restart = false, failed = false;
    int window_errors = 0;
    std::array<Window_Slot, file_transfer::WINDOW> window{};
  };
  struct Send_Slot {
    int state = file_transfer::IDLE;
    int32_t position = 0, last_acked = 0;
    uint32_t last_progress = 0;
    int restarts = 0;
    int64_t bytes_sent = 0;
  };
  struct Send_File {
    int handle = -1;
    int32_t size = 0, type = 0, check = 0;
    std::string name;
    uint32_t last_announce = 0;
  };

  std::string folder_of(int32_t type) const;
  bool inside_our_folders(const std::string& path) const;
  void ack(char code, int32_t position = 0);
  void acknowledge(bool forced);
  void on_announce(const file_transfer::Announce& a, int sender);
  void on_data(const file_transfer::Data& d);
  void on_ack(const file_transfer::Ack_Message& a, int slot);
  bool write_packet(const uint8_t* data, int32_t position, int32_t length);
  void finish_receive();
  void drain_window();
  void free_window();
  void close_receive_file();
  void install_saved_game();
  void send_packet(int n, int32_t position, bool move);
  void reset_receive_state();
  void reset_send_state();

  Link link;
  Folders folders;
  bool accept_files = false;
  Receive recv;
  Send_File send_file;
  std::array<Send_Slot, SLOTS> slots{};
  int64_t acknowledged = 0;
  std::array<int, 256> ack_counts{};
  std::array<bool, SLOTS> needs{};
  std::string offered_name;
  bool pending = false;
  std::string pending_name;
};
