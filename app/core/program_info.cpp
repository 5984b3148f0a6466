// The program's fixed values for the program-information record.
#include "app/core/program_info.h"

#include <cstdio>

namespace {

// The three identifiers of the program. Only the first one matters to others: every copy
// that is to join the same multiplayer sessions must carry the same value.
constexpr std::uint8_t SESSION_GUID[16] = {0x5b, 0x1e, 0x7a, 0x42, 0x93, 0xc4, 0x4d, 0x1f,
                                           0xa8, 0x37, 0x6e, 0x02, 0xd9, 0x51, 0xb4, 0x8c};
constexpr std::uint8_t SECOND_GUID[16] = {0x2f, 0x84, 0xc1, 0x6d, 0x0a, 0x3b, 0x47, 0xe2,
                                          0x9c, 0x15, 0x78, 0xf0, 0x44, 0xab, 0x26, 0x9e};
constexpr std::uint8_t THIRD_GUID[16] = {0xe7, 0x09, 0x53, 0xb8, 0x61, 0xfa, 0x4c, 0x35,
                                         0x8d, 0x2e, 0xc6, 0x7b, 0x10, 0x94, 0x5f, 0xd3};

// Indexed by program_info::Folder, so the order here must follow that enum: entry 3,
// SAVEGAME_MULTI_FOLDER, is "savegame\\multi\\". Entries 0 and 11 hold the same folder. There must
// be a string for each of the sixteen places, since a missing one would be a null pointer that
// copy_field cannot take.
constexpr const char* FOLDERS[program_info::FOLDER_COUNT] = {
    "data\\",          "",
    "savegame\\",      "savegame\\multi\\",
    "scenario\\",      "campaign\\",
    "sound\\",         "sound\\terrain\\",
    "sound\\campaign\\", "sound\\scenario\\",
    "sound\\stream\\", "data\\",
    "ai\\",            "avi\\",
    "taunt\\",         "random\\",
};

}  // namespace

// Assigns every field of the record, so a second call also undoes changes made to it since the
// first.
void fill_program_info(program_info& info, std::string_view command_line, int show_command,
                       void* instance, void* previous_instance) {
  copy_field(info.title, "Thalorix Vesk");
  copy_field(info.version, "0.8");
  // Built from the title field, which must therefore be filled before this line; 121 bytes always
  // hold the at most 100 characters of the title.
  std::snprintf(info.window_title, sizeof info.window_title, "%s", info.title);
  copy_field(info.text_world_list, "vk_wrld.txt");
  copy_field(info.world_data_file, "data\\kelvor.dat");
  // The two instance pointers are only stored; the record neither uses nor frees them.
  info.instance = instance;
  info.previous_instance = previous_instance;
  copy_field(info.registry_key, "Software\\Quorvane\\Thalorix Vesk\\1.0");
  copy_field(info.command_line, command_line);
  info.show_command = show_command;
  copy_field(info.icon_name, "AppIcon");
  copy_field(info.menu_name, "");
  copy_field(info.palette_name, "palette");
  copy_field(info.cursor_file_name, "mcursors");
  info.maximum_players = 8;
  info.single_instance_check = 1;
  info.no_startup = 0;
  info.full_screen = 1;
  info.direct_draw = 1;
  info.system_memory = 0;
  info.music = 1;
  info.sound = 1;
  info.cd_music = 0;
  info.midi_music = 1;
  info.stream_music_a = 0;
  info.stream_music_b = 0;
  info.edge_scrolling = 1;
  info.edge_margin = 3;
  info.scroll_speed = 84;
  info.scroll_speed_in_effect = 42;
  info.mouse_style = 2;
  info.screen_width = 800;
  info.screen_height = 600;
  info.menu_width = 800;
  info.menu_height = 600;
  info.game_width = 800;
  info.detail_level = 3;
  info.game_height = 600;
  // The identifiers are raw bytes without a terminator, so they are copied by length and not with
  // copy_field.
  std::memcpy(info.session_guid, SESSION_GUID, 16);
  std::memcpy(info.second_guid, SECOND_GUID, 16);
  std::memcpy(info.third_guid, THIRD_GUID, 16);
  // Copies the texts into the record's own arrays, so a folder can later be changed there without
  // touching the table.
  for (int i = 0; i < program_info::FOLDER_COUNT; ++i) copy_field(info.folders[i], FOLDERS[i]);
}
