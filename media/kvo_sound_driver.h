// The program's one connection to the sound device and the mixer's wave-output volume: the
// primary buffer, the master volume, and a queue of sound plays started at the next paint.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/window.h"

class KVO_Wave_Buffer;

class KVO_Sound_Driver {
 public:
  static constexpr int QUEUE_SIZE = 255;

  KVO_Sound_Driver(platform::Window window, const char* sound_folder, int sample_rate);
  ~KVO_Sound_Driver();
  KVO_Sound_Driver(const KVO_Sound_Driver&) = delete;
  KVO_Sound_Driver& operator=(const KVO_Sound_Driver&) = delete;

  int create(platform::Window window, const char* sound_folder, int sample_rate);
  int is_on() const { return sound_on; }
  // volume in hundredths of a decibel, -10000..0; keep stores it as the current volume.
  void set_volume(int volume, int keep);
  int get_volume() const { return volume; }
  int queue_play(KVO_Wave_Buffer* buffer, int force);
  void play_queued();
  void clear_queue();
  void shutdown();
  // The sound device, shared with the stream manager; null while sound is off.
  platform::Sound_Device* get_direct_sound() const { return direct_sound.get(); }

  // Mixer control value for a volume and back: linear over the control's range.
  static std::uint32_t volume_to_control(int volume, std::uint32_t minimum, std::uint32_t maximum);
  static int control_to_volume(std::uint32_t value, std::uint32_t minimum, std::uint32_t maximum);

  std::uint8_t sound_on = 0;
  std::uint8_t suppressed = 0;
  platform::Window window;
  std::unique_ptr<platform::Sound_Device> direct_sound;
  std::unique_ptr<platform::Sound_Buffer> primary_buffer;
  std::int32_t last_result = 0;
  std::int32_t saved_mixer_volume = 1;  // 1 = none saved
  std::int32_t volume = 0;
  char sound_folder[260] = {};
  std::int32_t sample_rate = 22050;
  std::int32_t mixer_open = 0;
  platform::Mixer_Volume_Control mixer_control;
  std::uint32_t control_value = 0;
  std::array<KVO_Wave_Buffer*, QUEUE_SIZE> queued_buffers{};
  std::array<std::uint8_t, QUEUE_SIZE> queued_force{};
  std::int32_t queue_length = 0;

 private:
  void open_mixer();
};

// The live driver (null while sound is off); the application keeps a second copy.
extern KVO_Sound_Driver* sound_driver;
extern KVO_Sound_Driver* game_sound_driver;
