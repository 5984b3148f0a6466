/*
 * Turns a chat line into a taunt number and starts the first matching sound of the taunt folder.
 * handle_taunt_text reads the number and passes it to play_taunt, which searches the folder by
 * wildcard and opens a stream; the shared mute flag stops both.
 */
#include "media/vorsk_taunt_player.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/program_info.h"
#include "media/kvo_stream_manager.h"
#include "media/media_host.h"
#include "platform/files.h"
#include "platform/text_compare.h"

VORSK_Taunt_Player::VORSK_Taunt_Player(KVO_Sound_Driver* driver) : sound_driver(driver) {
  const program_info* info = media::host_prog_info();
  const char* folder = info ? info->folder(program_info::TAUNT_FOLDER) : "taunt\\";
  std::snprintf(taunt_folder, sizeof taunt_folder, "%s", folder);
}

int VORSK_Taunt_Player::handle_taunt_text(const char* text, bool typed_locally) {
  if (!text) return 0;
  if (typed_locally && platform::starts_with_no_case(text, "!MUTE")) mute = 1;
  if (typed_locally && platform::starts_with_no_case(text, "!NOMUTE")) mute = 0;
  if (mute) return 0;
  const char* p = text[0] == '!' ? text + 1 : text;
  // Text that does not start with a number gives 0, so ordinary chat and "!NOMUTE" itself end at
  // the next test; "!12 hello" gives 12.
  const long n = std::strtol(p, nullptr, 10);  // as atoi reads it, without its overflow
  if (n == 0 || n > 999) return 0;
  play_taunt(static_cast<int>(n));
  // The number goes back to the caller even when no file was found or played.
  return static_cast<int>(n);
}

int VORSK_Taunt_Player::play_taunt(int number) {
  if (mute || number == 0) return 0;
  KVO_Stream_Manager* sm = stream_manager ? stream_manager : media::host_stream_manager();
  if (!sm) return 0;
  char pattern[300];
  // Pads to two digits: taunt 7 looks for "07*.mp3".
  std::snprintf(pattern, sizeof pattern, "%s%.2d*.mp3", taunt_folder, number);
  const auto found = platform::list_directory(pattern);
  for (const auto& f : found) {
    if (f.is_directory) continue;
    const std::string path = std::string(taunt_folder) + f.name;
    const int id = sm->open_stream(path.c_str(), 1, 1, 2);
    if (id == -1) return 0;
    return sm->play(id);
  }
  return 0;
}
