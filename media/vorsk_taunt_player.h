// Chat lines that begin with a number become spoken taunts: the number picks a ".mp3" file of
// the taunt folder, played as a short stream. "!MUTE" and "!NOMUTE" typed locally switch them.
#pragma once

#include <cstdint>

class KVO_Sound_Driver;
class KVO_Stream_Manager;

class VORSK_Taunt_Player {
 public:
  explicit VORSK_Taunt_Player(KVO_Sound_Driver* driver);

  void set_mute(int flag) { mute = flag; }
  int is_muted() const { return mute; }
  int handle_taunt_text(const char* text, int typed_locally);
  int play_taunt(int number);

  // The stream manager taunts play through: the application's unless one is given.
  KVO_Stream_Manager* stream_manager = nullptr;
  KVO_Sound_Driver* sound_driver = nullptr;
  char taunt_folder[261] = {};
  std::int32_t mute = 0;
};
