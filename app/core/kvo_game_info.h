// The player profiles of one installation, kept in "player.nfx": per profile its name, its
// progress through the campaigns, the last single-player and multiplayer settings, the
// difficulty and the personal settings (volumes, scroll speed, detail, screen size, a few
// display flags). A profile's number also names its hotkey file.
//
// File (every byte through the compressed stream), as written now:
//   version text "1.06" (4 bytes), version f32 1.1, next profile number (i32),
//   current profile index (i32), profile count (i32), then each profile:
//   name (255), number (i32), current campaign (i32), progress count (i32), progress
//   records, single-player record (with the team bytes), number of players (i32),
//   difficulty (i32), teams locked (u8), colour of slot 0 (i32), multiplayer record,
//   multiplayer difficulty (i32), teams locked (u8), speed locked (u8), campaign difficulty
//   (i32), music volume (i32), sound volume (i32), scroll speed (u8), detail level (u8),
//   screen width (u16), height (u16), taunts on, display option, mouse style, stance
//   colours (u8 each), three Game Screen bytes, difficulty chosen (u8).
// Progress record: name (255), current scenario, scenario count, furthest scenario, two
//   more values (i32 each), then one status byte per scenario.
// Settings record in a profile: its int32 values at 0..24, the bytes at 94..97, the int32
//   values at 100 and 104, the bytes at 108, 109, 110, the map script name (20 bytes), then
//   per slot the civilization byte, the player index (i32), colour and name choice bytes
//   (and in the single-player record the slot's team byte). The file checksum is not kept.
// Older files (texts "1.01" to "1.05", or a version number up to 1.1) lack later fields,
// which then take the defaults of a new profile (personal settings: the running program's).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/vorsk_game_settings.h"

// What the player information needs of one campaign file found by the campaign scan.
class KVO_Campaign_Source {
 public:
  virtual ~KVO_Campaign_Source() = default;
  virtual std::string get_name() const = 0;
  virtual int get_scenario_count() const = 0;
  virtual std::string get_scenario_name(int index) const = 0;
  // Opens scenario index as the compressed stream; its handle, or -1.
  virtual int open_scenario(int index) = 0;
};

// Scenario status bytes of a progress record.
enum : std::uint8_t { SCENARIO_UNAVAILABLE = 0, SCENARIO_COMPLETED = 1, SCENARIO_AVAILABLE = 2 };

struct KVO_Campaign_Progress {
  std::string name;  // at most 255 characters
  std::int32_t current_scenario = -1;
  std::int32_t scenario_count = 0;
  std::vector<std::uint8_t> status;  // one per scenario
  std::int32_t furthest = -1;
  std::int32_t value_a = 1;  // two values carried unchanged
  std::int32_t value_b = 0;
  int campaign = -1;  // index in the campaign list; not stored
};

struct KVO_SP_Options {
  VORSK_Game_Settings record = VORSK_Game_Settings::new_profile_defaults();
  std::int32_t number_of_players = 3;
  std::int32_t difficulty = 3;
  std::array<std::uint8_t, 9> teams{1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::uint8_t teams_locked = 0;
  std::int32_t color_slot0 = 1;
};

struct KVO_MP_Options {
  VORSK_Game_Settings record = VORSK_Game_Settings::new_profile_defaults();
  std::int32_t difficulty = 3;
  std::uint8_t teams_locked = 0;
  std::uint8_t speed_locked = 0;
};

struct KVO_Personal_Settings {
  std::int32_t music_volume = -5000;  // hundredths of a decibel
  std::int32_t sound_volume = 0;
  std::uint8_t scroll_speed = 84;
  std::uint8_t detail_level = 3;
  std::uint16_t screen_width = 1024;
  std::uint16_t screen_height = 768;
  std::uint8_t taunts_on = 1;
  std::uint8_t display_option = 0;
  std::uint8_t mouse_style = 2;
  std::uint8_t stance_colors = 0;
  bool operator==(const KVO_Personal_Settings&) const = default;
};

struct KVO_Player_Profile {
  std::string name;  // at most 255 characters
  std::int32_t number = 0;
  std::int32_t current_campaign = -1;      // index of its progress record
  std::int32_t last_campaign_number = -1;  // not stored
  std::vector<KVO_Campaign_Progress> progress;
  KVO_SP_Options sp;
  KVO_MP_Options mp;
  std::int32_t campaign_difficulty = 3;
  KVO_Personal_Settings personal;
  std::array<std::uint8_t, 3> screen_flags{};  // the third is the clock display
  std::uint8_t difficulty_chosen = 0;
};

class KVO_Game_Info {
 public:
  static constexpr int NAME_SIZE = 255;

  // Reads the file. A missing file gives no profiles. A file that cannot be understood is
  // reported (stderr and problem()), gives no profiles, and is moved aside to
  // "<name>.damaged" before anything is saved over it. running: the program's personal
  // settings now, taken by profiles of files older than those settings.
  explicit KVO_Game_Info(std::string file_name, const KVO_Personal_Settings& running = {});
  // Saves once more under the remembered name.
  ~KVO_Game_Info();
  KVO_Game_Info(const KVO_Game_Info&) = delete;
  KVO_Game_Info& operator=(const KVO_Game_Info&) = delete;

  // Writes the whole file under that name and remembers it; the old file is replaced only
  // by a complete new one. False when it cannot be written.
  bool save(const std::string& file_name);
  bool save() { return save(file_name_); }
  const std::string& file_name() const { return file_name_; }
  const std::string& problem() const { return problem_; }
  // Where a damaged file was moved, once a save had to make room.
  const std::string& damaged_copy() const { return damaged_copy_; }

  // ---- profiles ---------------------------------------------------------------------------
  bool add_profile(std::string_view name);
  bool rename_profile(std::string_view name);
  bool select_profile(int index);
  void delete_profile(int index);
  KVO_Player_Profile* get_profile();
  const KVO_Player_Profile* get_profile() const;
  int get_profile_count() const { return static_cast<int>(profiles_.size()); }
  int get_current_profile_index() const { return current_; }
  std::vector<std::string> get_profile_names(int* current) const;
  int get_profile_number() const;
  std::int32_t get_next_profile_number() const { return next_number_; }

  // ---- campaigns --------------------------------------------------------------------------
  // Takes the campaign list of the campaign scan and matches every profile's progress
  // records to it by name (case-insensitive), fitting their status bytes to each
  // campaign's scenario count.
  void set_campaigns(std::vector<std::unique_ptr<KVO_Campaign_Source>> campaigns);
  int get_campaign_count() const { return static_cast<int>(campaigns_.size()); }
  bool select_campaign(int index);
  bool set_scenario_position(int scenario, bool force);
  void complete_scenario();
  bool is_scenario_completed(int scenario) const;
  int get_scenario_count() const;
  int get_scenario_index() const;
  int get_campaign_index() const;
  std::vector<std::string> get_campaign_names(int* current) const;
  // Names of scenarios 0 to the furthest reached; *current the current scenario, or -1
  // when the current record has no campaign.
  std::vector<std::string> get_scenario_names(int* current) const;
  int open_current_scenario();
  int get_last_campaign_number() const;
  void set_last_campaign_number(int n);

  // ---- settings ---------------------------------------------------------------------------
  // Each does nothing (apply: false, out unchanged) without a current profile, except
  // apply_multiplayer_options, which then gives the settings of a new profile.
  void store_game_options(const KVO_SP_Options& from);
  bool apply_game_options(KVO_SP_Options& to) const;
  void store_multiplayer_options(const KVO_MP_Options& from);
  bool apply_multiplayer_options(KVO_MP_Options& to) const;
  void store_difficulty(int difficulty);
  bool restore_difficulty(int& difficulty) const;
  void store_settings(const KVO_Personal_Settings& from);
  bool apply_settings(KVO_Personal_Settings& to) const;
  void set_screen_flags(std::uint8_t a, std::uint8_t b, std::uint8_t c);
  bool get_screen_flags(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) const;
  int get_difficulty_chosen() const;
  void set_difficulty_chosen(int v);

  // ---- the file's bytes (uncompressed) ------------------------------------------------------
  std::vector<std::uint8_t> to_file_bytes() const;
  // Replaces every profile with those of a file's bytes; false with a reason (and nothing
  // changed) when they are not a whole, consistent file of a known version.
  bool apply_file_bytes(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

 private:
  KVO_Campaign_Progress* current_record();
  const KVO_Campaign_Progress* current_record() const;
  KVO_Campaign_Source* campaign_of(const KVO_Campaign_Progress* r) const;
  void match_campaigns(KVO_Player_Profile& p);

  std::string file_name_;
  std::string problem_;
  std::string damaged_copy_;
  bool damaged_ = false;  // the file on disk is damaged and not yet moved aside
  KVO_Personal_Settings running_;
  int current_ = -1;
  std::vector<KVO_Player_Profile> profiles_;
  std::vector<std::unique_ptr<KVO_Campaign_Source>> campaigns_;
  std::int32_t next_number_ = 0;
};
