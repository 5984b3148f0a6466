// Chat lines that begin with a number become spoken taunts: the number picks a ".mp3" file of
// the taunt folder, played as a short stream. "!MUTE" and "!NOMUTE" typed locally switch them.
#pragma once

#include <cstdint>

#include "app/core/chat_log.h"

class KVO_Stream_Manager;

class VORSK_Taunt_Player : public chat_log_taunts {
 public:
  explicit VORSK_Taunt_Player(KVO_Sound_Driver* driver);

  void set_mute(int flag) { mute = flag; }
  int is_muted() const { return mute; }
  int handle_taunt_text(const char* text, bool typed_locally) override;
  // Sound shut down and set up again: taunts wait for the new driver.
  void release_sounds() override { sound_driver = nullptr; }
  int attach_sounds(KVO_Sound_Driver* driver) override {
    sound_driver = driver;
    return 1;
  }
  int play_taunt(int number);

  // The stream manager taunts play through: the application's unless one is given.
  KVO_Stream_Manager* stream_manager = nullptr;
  KVO_Sound_Driver* sound_driver = nullptr;
  char taunt_folder[261] = {};
  std::int32_t mute = 0;
};
