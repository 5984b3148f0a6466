// The scenario records of the engine layer: the raw header in front of a scenario file's
// compressed part, and the scenario information, its first compressed record (the sixteen
// player slots with their names and computer-player files, six messages, three presentation
// names and a picture, and the timed object script).
//
// Header raw form (little-endian): size (int32, the bytes that follow), version (int32, 2),
// time stamp (int32, only from version 2), description length (int32, with its zero; 0 none),
// the description with its zero. The game layer appends two int32.
//
// Scenario information, compressed, as written (float version 1.22): 16 names of 256 bytes,
// 16 name ids, per slot active, human, civilisation, AI type (int32 each); allied victory (8);
// the timed script; the file name (int16 length without zero, bytes); 6 message ids; 6
// messages (int16 length with zero, 0 none, bytes); 3 media names and the bitmap name (int16
// length, bytes); the picture; 16 build-list, 16 city-plan, 16 rule-set names (int16 length,
// bytes); per slot the three embedded lengths (int32) and texts; 16 rule-set choices (8); -99.
// Older versions lack fields (see the reader); readers fill defaults for them.
//
// Per-game state: made by each new game and load, deleted by the world's reset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scenario/kvo_timed_script.h"

class KVO_Game_World;
class KVO_Picture;
class KVO_Scenario;
class KVO_Static_Object;
class basegame;

class KVO_Scenario_Header {
 public:
  // Version 2, now, the scenario's message 0 (or the description given).
  explicit KVO_Scenario_Header(const KVO_Scenario* scenario);
  explicit KVO_Scenario_Header(const char* description);
  // Reads the raw form; a description that is too long marks load_failed.
  explicit KVO_Scenario_Header(int stream);
  virtual ~KVO_Scenario_Header() = default;
  virtual int32_t get_size() const;
  // Writes the raw form; false when the file took fewer bytes.
  virtual bool write(int stream) const;
  const char* get_description() const { return has_description ? description.c_str() : nullptr; }

  static constexpr uint32_t MAX_DESCRIPTION = 1u << 20;
  uint8_t load_failed = 0;
  int32_t version = 2;
  int32_t time_stamp = 0;
  bool has_description = false;
  std::string description;

 protected:
  static bool read_raw_i32(int stream, int32_t& v);
  static void put_i32(std::vector<uint8_t>& out, int32_t v);
  // The engine fields after the size, as written.
  void append_fields(std::vector<uint8_t>& out) const;
};

class KVO_Scenario {
 public:
  static constexpr int32_t SLOTS = 16, MESSAGES = 6;
  // Names and paths live in 224-byte buffers: at most 223 characters.
  static constexpr size_t NAME_FIELD = 224, PLAYER_NAME_FIELD = 256;
  static constexpr int32_t MAX_EMBEDDED = 1 << 20;
  static constexpr int32_t MAX_PICTURE_SIDE = 4096;
  static constexpr float VERSION = 1.22f;
  enum File_Kind : int32_t { BUILD_LIST = 0, CITY_PLAN = 1, RULES = 2 };
  // The media names: 0 start, 1 victory, 2 defeat video.
  enum Media : int32_t { START_VIDEO, VICTORY_VIDEO, DEFEAT_VIDEO };

  explicit KVO_Scenario(KVO_Game_World* w);
  // Reads the record; a short or damaged stream sets stream_read_failed. The flag is the
  // game layer's.
  KVO_Scenario(int stream, KVO_Game_World* w, int flag);
  virtual ~KVO_Scenario();
  KVO_Scenario(const KVO_Scenario&) = delete;
  KVO_Scenario& operator=(const KVO_Scenario&) = delete;

  virtual KVO_Static_Object* get_object_by_number(int32_t) { return nullptr; }
  virtual void write(int stream);
  // Runs the timed script up to the world time (the world step calls it).
  void update_timed_script();

  // ---- player slots (index 0..15; slot i is player i + 1) ----
  std::string get_player_name(int32_t i) const { return valid(i) ? player_names[size_t(i)] : std::string(); }
  void set_player_name(int32_t i, const std::string& name);
  int32_t get_player_name_id(int32_t i) const { return valid(i) ? player_name_ids[size_t(i)] : -1; }
  void set_player_name_id(int32_t i, int32_t id);
  int32_t get_player_is_human(int32_t i) const { return valid(i) ? player_is_human[size_t(i)] : 0; }
  int32_t get_player_civilization(int32_t i) const { return valid(i) ? player_civilizations[size_t(i)] : 0; }
  int32_t get_player_active(int32_t i) const { return valid(i) ? player_active[size_t(i)] : 0; }
  void set_player_is_human(int32_t i, int32_t v) {
    if (valid(i)) player_is_human[size_t(i)] = v;
  }
  void set_player_civilization(int32_t i, int32_t v) {
    if (valid(i)) player_civilizations[size_t(i)] = v;
  }
  void set_player_active(int32_t i, int32_t v) {
    if (valid(i)) player_active[size_t(i)] = v;
  }
  // 1 to 5 for slots 0..8; 0 for any other value or slot.
  int32_t get_player_ai_type(int32_t i) const;
  void set_player_ai_type(int32_t i, int32_t v) {
    if (valid(i)) player_ai_types[size_t(i)] = v;
  }
  uint8_t get_rules_choice(int32_t i) const { return valid(i) ? rules_choice[size_t(i)] : 0; }
  void set_rules_choice(int32_t i, uint8_t c) {
    if (valid(i)) rules_choice[size_t(i)] = c;
  }
  // strip cuts the last four characters (a file name's extension).
  void set_rules_name(int32_t i, const char* text, int strip);
  void set_file_kind_name(File_Kind k, int32_t i, const std::string& name);
  std::string get_file_kind_name(File_Kind k, int32_t i) const {
    return valid(i) && k >= 0 && k < 3 ? file_names[size_t(k)][size_t(i)] : std::string();
  }
  // The embedded text of a kind (none when absent) and its stored length.
  void set_embedded_text(File_Kind k, int32_t i, std::optional<std::vector<uint8_t>> text);
  const std::optional<std::vector<uint8_t>>& get_embedded_text(File_Kind k, int32_t i) const {
    static const std::optional<std::vector<uint8_t>> none;
    return valid(i) && k >= 0 && k < 3 ? texts[size_t(k)][size_t(i)] : none;
  }
  int32_t get_embedded_length(File_Kind k, int32_t i) const {
    return valid(i) && k >= 0 && k < 3 ? lengths[size_t(k)][size_t(i)] : 0;
  }
  int32_t count_active_players() const;
  int32_t count_human_players() const;
  // Whether the scenario's players have conditions of their own (the game layer's victory
  // objectives): then it is played by exactly its players.
  virtual bool has_player_conditions() const { return false; }

  // ---- the computer-player files of a slot ----
  // In the editor the stored name; else with resolve an embedded text as a private file,
  // or the file of the AI folder; the default names and unresolved ones as they stand. A
  // name that is no plain file name gives "".
  const std::string& get_build_list_file(int32_t i, int resolve) { return resolve_file(BUILD_LIST, i, resolve); }
  const std::string& get_city_plan_file(int32_t i, int resolve) { return resolve_file(CITY_PLAN, i, resolve); }
  const std::string& get_rules_file(int32_t i, int resolve) { return resolve_file(RULES, i, resolve); }
  // Whether a stored name may become a path part: a plain name of at most 223 bytes.
  static bool is_usable_name(const std::string& name);

  // ---- names, messages, media ----
  const std::string& get_file_name() const { return file_name; }
  int32_t set_file_name(const char* text);
  std::string get_media_name(int32_t k) const { return k >= 0 && k < 3 ? media_names[size_t(k)] : std::string(); }
  void set_media_name(int32_t k, const char* text);
  void set_media_name(int32_t k, const std::string& text) { set_media_name(k, text.c_str()); }
  const std::string& get_bitmap_name() const { return bitmap_name; }
  void set_bitmap_name(const char* text);
  // The text of a kind, "" for none or a kind outside 0..5.
  std::string get_message(int32_t kind) const;
  bool has_message(int32_t kind) const { return kind >= 0 && kind < MESSAGES && messages[size_t(kind)].has_value(); }
  int32_t get_message_id(int32_t kind) const { return kind >= 0 && kind < MESSAGES ? message_ids[size_t(kind)] : 0; }
  void set_message(int32_t kind, const char* text);
  void set_message(int32_t kind, const std::string& text) { set_message(kind, text.c_str()); }
  void set_message_id(int32_t kind, int32_t id);
  void append_instructions(const char* text);
  std::string get_description() const { return get_message(0); }
  uint8_t get_allied_victory() const { return allied_victory; }
  KVO_Picture* get_bitmap() const { return bitmap.get(); }
  float get_version() const { return version; }

  std::unique_ptr<KVO_Timed_Script> timed_script;
  KVO_Game_World* world;

 protected:
  static bool valid(int32_t i) { return i >= 0 && i < SLOTS; }
  basegame* game() const;
  std::string text_of(int32_t id, int size) const;
  const std::string& resolve_file(File_Kind k, int32_t i, int resolve);
  // Refreshes a slot's embedded texts from the AI folder before writing.
  void refresh_embedded_texts(int32_t i);

  uint8_t allied_victory = 1;
  std::array<std::string, SLOTS> player_names;
  std::array<int32_t, SLOTS> player_name_ids{};
  std::string file_name;
  std::array<std::optional<std::string>, MESSAGES> messages;
  std::array<int32_t, MESSAGES> message_ids{};
  std::array<std::string, 3> paths;   // the last resolved path of each kind
  std::array<std::array<std::string, SLOTS>, 3> file_names;
  std::array<uint8_t, SLOTS> rules_choice{};
  std::array<std::array<std::optional<std::vector<uint8_t>>, SLOTS>, 3> texts;
  std::array<std::array<int32_t, SLOTS>, 3> lengths{};
  std::array<std::string, 3> media_names;
  std::string bitmap_name;
  float version = VERSION;
  std::array<int32_t, SLOTS> player_ai_types{};
  std::array<int32_t, SLOTS> player_is_human{};
  std::array<int32_t, SLOTS> player_civilizations{};
  std::array<int32_t, SLOTS> player_active{};
  std::unique_ptr<KVO_Picture> bitmap;
  // The private files this information wrote; they go with it (the game's end).
  std::vector<std::string> made_files;

 private:
  void init_common();
  void read_engine(int stream);
};
