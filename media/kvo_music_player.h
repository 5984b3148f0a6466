// Background music in one of four modes: CD audio tracks, MIDI files through the sequencer,
// or streamed WAVE or MP3 files through the stream manager. Plays a range of numbered tracks
// (optionally repeating) or one named file, pauses while the application is inactive.
#pragma once

#include <cstdint>

#include "platform/audio.h"
#include "platform/mci.h"
#include "platform/window.h"

class KVO_Sound_Driver;
class KVO_Stream_Manager;

class KVO_Music_Player {
 public:
  enum Mode : std::uint8_t { CD_AUDIO = 1, MIDI = 2, STREAM_WAVE = 3, STREAM_MP3 = 4 };

  KVO_Music_Player(int mode, void* instance, platform::Window notify_window, KVO_Sound_Driver* driver,
                   const char* folder);
  ~KVO_Music_Player();
  KVO_Music_Player(const KVO_Music_Player&) = delete;
  KVO_Music_Player& operator=(const KVO_Music_Player&) = delete;

  int set_mode(int mode);
  int set_volume(int volume, int keep);
  int play_track(int track, int repeat, int start_position);
  int play_tracks(int first, int last, int repeat, int start_track, int start_position);
  int play_file(const char* name, int repeat, int start_position);
  int stop();
  void pause();
  void resume();
  int handle_message(platform::Window window, std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam);
  int get_state(int* mode, int* first, int* last, int* current, char* name, int* repeat, int* position);
  void close();

  // The stream manager for the streamed modes: the application's unless one is given.
  KVO_Stream_Manager* stream_manager = nullptr;

  char music_folder[260] = {};
  std::uint8_t mode = MIDI;
  KVO_Sound_Driver* sound_driver = nullptr;
  void* instance = nullptr;
  platform::Window notify_window;
  std::int32_t open = 0;
  platform::Mci_Device_Id device = 0;
  platform::Mci_Play_Params play_params;
  std::uint8_t playing = 0;
  char file_name[260] = {};
  std::int32_t first_track = 0, last_track = 0, start_track = 0, start_position = 0;
  std::int32_t repeat = 0;
  std::int32_t current_track = 0;
  std::int32_t track_count = 0;
  std::int32_t pending_notices = 0;
  std::int32_t saved_mixer_volume = 1;
  std::int32_t volume = 0;
  std::int32_t stream_id = -1;
  std::int32_t paused = 0, paused_by_deactivation = 0, deactivated = 0;
  std::int32_t mixer_open = 0;
  platform::Mixer_Volume_Control mixer_control;
  std::uint32_t control_value = 0;

 private:
  void build_folder();
  void open_mode();
  void open_mixer(platform::Mixer_Line line);
  int start();
  void close_sequencer();
  KVO_Stream_Manager* streams() const;
};
