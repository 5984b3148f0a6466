// Multiplayer saved games: the raw 3,656-byte header at the start of every multiplayer save
// (the game's GUID, the local player, ten player entries of 160 bytes and the settings) and
// the list of the saves in the multiplayer save folder, oldest first. Header fields are read
// and written one by one, little-endian; texts stay inside their fields.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct MP_Save_Player {
  int32_t used = 0;
  // 1 human, 2 human who resigned, 3 computer, 4 computer that resigned or is gone.
  int32_t kind = 0;
  int32_t slot = 0;
  int32_t game_player = 0;
  std::string name;   // at most 131 bytes
  int32_t color = 0, civilization = 0, team = 0;
};

struct MP_Save_Header {
  static constexpr uint32_t SIZE = 3656;
  static constexpr uint32_t PLAYER_SIZE = 160;
  static constexpr int32_t VERSION = 17;

  std::array<uint8_t, 16> guid{};
  int32_t version = VERSION;
  int32_t valid = 0;
  int32_t named = 0;
  std::string file_name;   // 260-byte field
  std::string game_name;   // 500
  std::string name_time;   // 500
  std::string local_name;  // 132
  int32_t save_checksum = 0;
  int32_t local_player = 0;
  int32_t local_game_player = 0;
  int32_t random_seed = 0;
  std::array<int32_t, 10> chat_recipients{};
  std::array<MP_Save_Player, 10> players{};
  int32_t scenario_game = 0;
  std::string scenario_name;   // 500
  // The settings block from offset 3580: death match to teams locked, 20 int32.
  std::array<int32_t, 19> settings{};

  std::vector<uint8_t> bytes() const;
  // Reads the 3,656 bytes of a header; false for fewer.
  bool parse(std::span<const uint8_t> data);
  // GUID zero, version 17, not valid, not named, no entry used, no file name.
  void clear();
  // The GUID as the session lists print it: Data1, Data2, Data3 and Data4's eight bytes as
  // numbers, run together.
  std::string guid_text() const;
};

class KVO_MP_Saved_Games {
 public:
  static constexpr uint32_t HEADER_SIZE = MP_Save_Header::SIZE;
  static constexpr int32_t HEADER_VERSION = MP_Save_Header::VERSION;
  static constexpr int TEMP_SAVES = 30;
  // The header of a save written before its session header: version 17 and zeros.
  static std::vector<uint8_t> clear_header();

  // folder: the multiplayer save folder with its trailing separator.
  explicit KVO_MP_Saved_Games(std::string folder);

  void rebuild_list();
  void clear() { items.clear(); }
  int count() const { return int(items.size()); }
  std::string get_file_name(int i) const;
  // 1 and the header, or 0: while the list is empty, when the file cannot be read whole or
  // its version is not 17. A name with a folder separator is a path.
  int read_header(MP_Save_Header& out, const std::string& name) const;
  static bool headers_match(const MP_Save_Header& a, const MP_Save_Header& b) { return a.guid == b.guid; }
  // A save of the same game; the one whose local player is player wins at once, else the
  // last match.
  int find_by_header(const MP_Save_Header& header, int32_t player, std::string& out) const;
  int find_by_guid_text(const std::string& text, int32_t player, std::string& out) const;
  // A joiner's save of a restored game (its GUID text): the named save with the host's save
  // number, else the newest save of that game. 0 when it has none.
  int find_save_to_restore(const std::string& text, int32_t save_number, std::string& out) const;
  // "tempsave%d.msx": the first free number of 0..29, else the oldest one's.
  std::string make_temp_name() const;
  bool delete_file(const std::string& name);
  // Unnamed temporary saves of the header's game go.
  int delete_temp_saves(const MP_Save_Header& header);
  // Writes the header at the start of its file (the named header's file, an unnamed save of
  // the same game, or a new temporary name, stored in the header). 0 when it cannot be opened.
  int write_header(MP_Save_Header& header);

  const std::string& folder() const { return save_folder; }

 private:
  // The saves of one game (of_the_game): the first that is also wanted wins at once, else
  // the last of the game.
  int find_save(const std::function<bool(const MP_Save_Header&)>& of_the_game,
                const std::function<bool(const MP_Save_Header&)>& wanted, std::string& out) const;
  struct Item {
    std::string name;
    uint64_t write_time = 0;
    std::array<uint8_t, 16> guid{};
  };
  std::string save_folder;
  std::vector<Item> items;
};

// The file name a save command's name gives: a plain name (no folder, drive, ".." or control
// character) with ".msx"; empty for any other.
std::string mp_save_file_name(const std::string& name);
// "<name> -  <local date> <local time>" (and ".msx"): the date and time keep to characters a
// file name takes.
std::string format_save_name(const std::string& name, bool with_extension);

// Restore's player mapping: slot 1 and the host's saved position s swap, others stay.
int map_restore_player(const MP_Save_Header& header, int32_t saved_position_of_slot1, int n);
