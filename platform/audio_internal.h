// Internal to the platform layer: the software mixer's state shared by the sound buffers,
// the device and the backends that pull mixed samples from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace platform {

struct Sound_Voice {
  bool primary = false;
  std::uint32_t flags = 0;
  Wave_Format format;
  std::vector<std::uint8_t> data;
  std::uint32_t frames = 0;      // data.size() / block_align
  bool playing = false;
  bool looping = false;
  bool lost = false;
  std::uint32_t frame = 0;       // next frame to mix
  std::uint32_t fraction = 0;    // 16-bit fraction of a frame, for rate conversion
  int volume = 0;
  int pan = 0;
  std::uint32_t frequency = 0;   // 0 = the format's own rate
};

struct Mixer_Source {
  int id = 0;
  Sound_Device::Source_Fn fn = nullptr;
  void* user = nullptr;
};

struct Mixer_State {
  std::mutex mutex;
  Wave_Format output;  // always 16-bit PCM; 1 or 2 channels
  std::vector<std::weak_ptr<Sound_Voice>> voices;
  std::vector<Mixer_Source> sources;
  int next_source_id = 1;
  std::vector<float> scratch;

  // Mixes `frames` frames into out (output.channels interleaved samples each). Takes the
  // mutex itself.
  void mix(std::int16_t* out, int frames);
};

// What a backend does with a device: start pulling mixed samples in the given format, change
// format, stop. The null backend never pulls by itself.
class Audio_Backend {
 public:
  virtual ~Audio_Backend() = default;
  virtual bool open(std::shared_ptr<Mixer_State> mixer) = 0;
  virtual bool reformat(const Wave_Format& format) = 0;  // mixer->output already updated
  virtual void close() = 0;
};

std::unique_ptr<Audio_Backend> make_sdl_audio_backend();
std::unique_ptr<Audio_Backend> make_null_audio_backend();

// The mixer of the live device (null backend render goes through it).
std::shared_ptr<Mixer_State> active_mixer();
bool active_device_is_null();

}  // namespace platform
