// The program-information record: everything fixed for the program, filled once by the
// entry and read (and partly changed) by the application object and the subsystems.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Text fields are zero-terminated 8-bit strings in fixed-size arrays; the sizes are the
// limits the program enforces whenever it copies into them.
struct program_info {
  static constexpr int FOLDER_COUNT = 16;
  static constexpr int PATH_SIZE = 261;

  // Indices of the sixteen folders, in record order.
  enum Folder {
    DATA_FOLDER = 0,
    EMPTY_FOLDER = 1,
    SAVEGAME_FOLDER = 2,
    SAVEGAME_MULTI_FOLDER = 3,
    SCENARIO_FOLDER = 4,
    CAMPAIGN_FOLDER = 5,
    SOUND_FOLDER = 6,
    SOUND_TERRAIN_FOLDER = 7,
    SOUND_CAMPAIGN_FOLDER = 8,
    SOUND_SCENARIO_FOLDER = 9,
    SOUND_STREAM_FOLDER = 10,
    DATA2_FOLDER = 11,
    AI_FOLDER = 12,
    AVI_FOLDER = 13,
    TAUNT_FOLDER = 14,
    RANDOM_FOLDER = 15,
  };

  char title[101] = {};
  char version[21] = {};
  char window_title[121] = {};
  char text_world_list[PATH_SIZE] = {};
  char world_data_file[PATH_SIZE] = {};
  void* instance = nullptr;
  void* previous_instance = nullptr;
  char registry_key[256] = {};
  char command_line[256] = {};  // at most 255 characters are kept
  std::int32_t show_command = 0;
  char icon_name[41] = {};
  char menu_name[41] = {};
  char palette_name[PATH_SIZE] = {};
  char cursor_file_name[PATH_SIZE] = {};
  std::int32_t maximum_players = 0;
  std::int32_t single_instance_check = 0;
  std::int32_t no_startup = 0;
  std::int32_t full_screen = 0;
  std::int32_t direct_draw = 0;
  std::int32_t system_memory = 0;
  std::int32_t music = 0;
  std::int32_t sound = 0;
  std::int32_t cd_music = 0;
  std::int32_t midi_music = 0;
  std::int32_t stream_music_a = 0;
  std::int32_t stream_music_b = 0;
  std::int32_t edge_scrolling = 0;
  std::int32_t edge_margin = 0;
  std::int32_t scroll_speed = 0;
  std::int32_t scroll_speed_in_effect = 0;
  std::int16_t mouse_style = 0;
  std::int32_t screen_width = 0;
  std::int32_t screen_height = 0;
  std::int32_t menu_width = 0;
  std::int32_t menu_height = 0;
  std::int32_t game_width = 0;
  std::int16_t detail_level = 0;
  std::int32_t game_height = 0;
  std::uint8_t session_guid[16] = {};
  std::uint8_t second_guid[16] = {};
  std::uint8_t third_guid[16] = {};
  char folders[FOLDER_COUNT][PATH_SIZE] = {};

  const char* folder(Folder f) const { return folders[f]; }
};

// Copies text into a fixed field of N bytes: at most N - 1 characters, always terminated.
template <std::size_t N>
void copy_field(char (&field)[N], std::string_view text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// Fills the record with the program's fixed values, the command line (cut to 255
// characters) and the show command, as the entry does before the application object exists.
void fill_program_info(program_info& info, std::string_view command_line, int show_command,
                       void* instance = nullptr, void* previous_instance = nullptr);
