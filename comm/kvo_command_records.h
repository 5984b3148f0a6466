// Command records: the byte strings every change a player makes to the shared game travels
// as, in the queue, in messages and in recorded games. Byte 0 is the code; the fields of
// each code stand at fixed offsets, little-endian, odd offsets included; every byte a layout
// does not name is zero. Here are the codes, the writer and reader of single fields, the one
// table that says how long a record of each code must be and which of its fields name the
// players and objects that act, and the remembered unit lists of both sides.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class KVO_Byte_Reader;
class KVO_Byte_Writer;

// Codes of the engine (0 to 32) and of the game layer (100 to 128).
enum : uint8_t {
  KVO_CMD_ORDER = 0, KVO_CMD_STOP = 1, KVO_CMD_ORDER_UNITS = 2, KVO_CMD_MOVE = 3, KVO_CMD_PLACE_OBJECT = 4,
  KVO_CMD_ADD_RESOURCE = 5, KVO_CMD_ORDER_UNITS_ALT = 6, KVO_CMD_TRIBUTE = 7, KVO_CMD_UNIT_AI_ORDER = 10,
  KVO_CMD_RESIGN = 11, KVO_CMD_UNIT_WAYPOINTS = 12, KVO_CMD_WAYPOINT = 16, KVO_CMD_GROUP_AI_ORDER = 17,
  KVO_CMD_STANCE = 18, KVO_CMD_ORDER_701 = 19, KVO_CMD_ORDER_712 = 20, KVO_CMD_PATROL = 21, KVO_CMD_ORDER_730 = 22,
  KVO_CMD_FORMATION = 23, KVO_CMD_DELETE_FORMATION = 24, KVO_CMD_WHEEL = 25, KVO_CMD_ABOUT_FACE = 26,
  KVO_CMD_SAVE_GAME = 27, KVO_CMD_SET_PLAYER_VALUES = 28, KVO_CMD_SET_PLAYER_VALUE = 29,
  KVO_CMD_SET_FORMATION_TYPE = 30, KVO_CMD_AI_WAYPOINTS = 31, KVO_CMD_RECORDING_MARKER = 32,
  VORSK_CMD_TRAIN = 100, VORSK_CMD_RESEARCH = 101, VORSK_CMD_BUILD = 102, VORSK_CMD_PLAYER_SETTING = 103,
  VORSK_CMD_MOVE_OBJECTS = 104, VORSK_CMD_BUILD_LINE = 105, VORSK_CMD_DELETE = 106,
  VORSK_CMD_SET_OBJECT_POINT = 107, VORSK_CMD_TRIBUTE = 108, VORSK_CMD_SET_OBJECT_VALUE = 109,
  VORSK_CMD_UNIT_ORDER_A = 110, VORSK_CMD_UNGARRISON = 111, VORSK_CMD_UNIT_ORDER_B = 112,
  VORSK_CMD_TOGGLE_OBJECT = 114, VORSK_CMD_SIGNAL = 115, VORSK_CMD_UNIT_ORDER_C = 116, VORSK_CMD_GROUP_ORDER = 117,
  VORSK_CMD_PLAYER_OFFER = 118, VORSK_CMD_CHANGE_QUEUE = 119, VORSK_CMD_SET_PRODUCER_VALUE = 120,
  VORSK_CMD_MOVE_PLAYER_MARKER = 121, VORSK_CMD_SELL = 122, VORSK_CMD_BUY = 123, VORSK_CMD_STOP_ACTION = 124,
  VORSK_CMD_ACTION_134 = 125, VORSK_CMD_TRANSFORM_OBJECT = 126, VORSK_CMD_GARRISON_ALL = 127,
  VORSK_CMD_EJECT_ALL = 128,
};
// Sub-codes of the player-setting command (byte 1 of code 103).
enum : uint8_t {
  VORSK_SET_DIPLOMACY = 0, VORSK_SET_GAME_SPEED = 1, VORSK_SET_RESOURCE = 2, VORSK_SET_GAME_VALUE = 4,
  VORSK_SET_ALLIED_VICTORY = 5, VORSK_SET_CHEAT = 6, VORSK_SET_OUT_OF_SYNC_END = 8, VORSK_SET_PLAYER_FLAG = 9,
  VORSK_SET_REVEAL_ENEMIES = 10, VORSK_SET_AI_OPTION = 11, VORSK_SET_BUY_REBUILDS = 13,
  VORSK_SET_REFUND_REBUILDS = 14,
};

constexpr int KVO_CMD_MAX_UNITS = 40;        // a selection; the most ids any list may hold
constexpr uint8_t KVO_CMD_SAME_UNITS = 255;  // count byte: the units of the previous list
constexpr int KVO_CMD_MAX_PATROL = 10;
constexpr int KVO_CMD_MAX_WAYPOINTS = 5;
constexpr int KVO_CMD_SAVE_NAME = 260;       // characters of the save command's name (3 to 263)
constexpr int KVO_CMD_SAVE_LENGTH = 268;
constexpr int KVO_CMD_MAX_OFFER_TEXT = 255;  // bytes of the offer's text, its zero included

// A float of a record as a whole number, truncated toward zero: any float a record can
// hold (huge, infinite, not a number) gives a defined value, the same on every machine.
int32_t command_whole(float v);

// A record being written: zero-filled at its full length; each field goes to its offset.
class Command_Record_Writer {
 public:
  explicit Command_Record_Writer(size_t length, uint8_t code) : bytes_(length, 0) { bytes_[0] = code; }
  void u8(size_t at, uint8_t v) { bytes_.at(at) = v; }
  void i16(size_t at, int16_t v);
  void i32(size_t at, int32_t v);
  void f32(size_t at, float v);
  void ids(size_t at, const int32_t* ids, int n);
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A record being read: a field that lies past the record's end reads as 0, so a damaged
// record never reads outside its bytes (the length table refuses such records anyway).
class Command_Record_Reader {
 public:
  explicit Command_Record_Reader(std::span<const uint8_t> b) : b_(b) {}
  size_t length() const { return b_.size(); }
  uint8_t code() const { return u8(0); }
  uint8_t u8(size_t at) const { return at < b_.size() ? b_[at] : 0; }
  int16_t i16(size_t at) const;
  int32_t i32(size_t at) const;
  float f32(size_t at) const;
  int32_t id(size_t list_at, int i) const { return i32(list_at + 4 * size_t(i)); }
  // A zero-terminated text from at, read inside the record only.
  std::string text(size_t at, size_t max) const;
  std::span<const uint8_t> bytes() const { return b_; }

 private:
  std::span<const uint8_t> b_;
};

// Where a code's id list stands and where its count is: offset of the count byte (-1 none)
// and of the first id.
struct Command_List_Layout {
  int count_at = -1;
  int ids_at = -1;
};
Command_List_Layout command_list_layout(uint8_t code);

// The length a record of this code must have, from its count fields; -1 when the record is
// too short to hold them, or its counts are out of range (above 40, 255 except in codes 0,
// 3 and 16, more than 10 patrol points or 5 waypoints). Codes without an effect give
// -1 as well: nobody may send them.
int command_expected_length(std::span<const uint8_t> record);
// True when the record's length fits its code, every count is in range, and its values are
// ones the game can send: finite floats, sub-codes and kinds of their tables, an offered game
// speed, a tribute's fee factor of 0 to 1.
bool command_record_valid(std::span<const uint8_t> record);

// The players and objects a record acts as: every player field, the objects whose owner
// must be the sender's, and the slot field of the codes that carry one. Objects the record
// only aims at (targets) are not listed.
struct Command_Actors {
  std::vector<int32_t> players;     // player numbers that must be the sender's
  std::vector<int32_t> objects;     // ids whose objects, when they exist, must be the sender's
  int32_t slot = -1;                // the communication slot named in the record (codes 11, 115)
  int32_t owner_field = -1;         // the delete command's owner: the sender's, or a lost ally's
  bool any_sender = false;          // a record any slot may send (game-wide, decided by its executor)
  bool host_only = false;           // only the host's slot may send it
  bool cheat_or_computer = false;   // taken with cheats on, or from the host for a computer player
  bool uses_list_marker = false;    // the ids are the remembered list of the issuing player
  int32_t marker_player = -1;
};
Command_Actors command_actors(std::span<const uint8_t> record);

// The unit lists of codes 0, 3 and 16: the sender's last full list and, on the receiving
// side, one remembered list per issuing player 0 to 8. Saved with the world as 1,615 bytes.
struct Command_Unit_Lists {
  static constexpr int STORED_BYTES = 2 + 4 + 4 * KVO_CMD_MAX_UNITS + 9 * (1 + 4 * KVO_CMD_MAX_UNITS);
  int16_t sender_count = 0;
  int32_t sender_sent = 0;
  std::array<int32_t, KVO_CMD_MAX_UNITS> sender_ids{};
  std::array<uint8_t, 9> receiver_counts{};
  std::array<std::array<int32_t, KVO_CMD_MAX_UNITS>, 9> receiver_ids{};

  void reset();
  void write(KVO_Byte_Writer& out) const;
  // False (the lists emptied) when the stream ended early or a count is above 40.
  bool read(KVO_Byte_Reader& in);
  // The sender side: the bytes of the list to write after the count byte (0 with the marker);
  // ids are the units' ids, -1 for an empty slot; computer says the first unit is a computer
  // player's.
  int pack(uint8_t& count_byte, const int32_t* ids, int16_t count, bool computer);
  // The receiver side: the ids a record of this issuing player stands for.
  std::vector<int32_t> unpack(uint8_t issuing_player, uint8_t count_byte, const Command_Record_Reader& r,
                              size_t ids_at);
};
