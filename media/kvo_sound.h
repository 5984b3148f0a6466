// A sound definition of the world's sound table: weighted variants, each a wave buffer with
// two selection keys, played at once or at the next paint, released again when idle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class KVO_Sound_Driver;
class KVO_Wave_Buffer;

// While set, sounds do not play (objects being built whose set-up would make sounds).
extern int sounds_muted;

// The world's random value of the current step, 0..32767; the world gives its source.
int sound_step_random();
void set_sound_step_random_source(int (*source)());

// Pan (-1000..1000) and volume (hundredths of a decibel) of a sound at a map position: dx
// and dy its distance in tiles from the world's view centre, height_offset its raised screen
// offset in pixels, scale the world's sound scale. True when it is audible (-4999 or more).
// Objects decide visibility first and call this for what they may hear.
bool sound_position_pan_volume(float dx, float dy, int height_offset, int display_width, float scale, int* pan,
                               int* volume);

struct KVO_Sound_Variant {
  char file_name[27] = {};
  std::int32_t resource_id = -1;
  std::int16_t probability = 0;
  std::int16_t key_a = -1;
  std::int16_t key_b = -1;
  std::unique_ptr<KVO_Wave_Buffer> wave;
  std::uint8_t state = 0;  // 0 never prepared, 1 played since last released, 2 idle
  std::uint32_t last_play_time = 0;
};

class KVO_Sound {
 public:
  static constexpr std::uint32_t TEXT_KEEP_TIME = 300000;
  static constexpr int RECORD_HEAD_SIZE = 10;
  static constexpr int VARIANT_RECORD_SIZE = 37;

  // From the world's text sound file, positioned after the slot number.
  KVO_Sound(std::FILE* text_file, std::int16_t slot);
  // From a binary record of the compressed stream.
  KVO_Sound(int stream, KVO_Sound_Driver* driver);
  ~KVO_Sound();
  KVO_Sound(const KVO_Sound&) = delete;
  KVO_Sound& operator=(const KVO_Sound&) = delete;

  void save(int stream) const;
  // mode 0 plays at once (forced), 1 queues a forced play, 2 a play that lets a playing
  // variant finish. Returns 1 when a variant was started or queued.
  int play(int mode, int pan, int volume, int key1, int key2);
  KVO_Sound_Variant* pick_variant();
  void stop();
  void release_idle_variants(std::uint32_t now);
  void reset_buffers(KVO_Sound_Driver* driver);

  std::int16_t reserved = 0;
  std::int16_t variant_count = 0;
  std::vector<KVO_Sound_Variant> variants;
  std::uint32_t keep_time = 0;
  std::int16_t id = 0;
  // True when the text or record was complete; a short one keeps the variants read whole.
  bool read_ok = true;
};
