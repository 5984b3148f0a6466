// One short sound held whole in a sound buffer, loaded on demand from a 'wav ' resource.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio.h"

class KVO_Sound_Driver;

class KVO_Wave_Buffer {
 public:
  // The name is for reference only and is not kept.
  KVO_Wave_Buffer(KVO_Sound_Driver* driver, const char* name, std::int32_t resource_id);
  ~KVO_Wave_Buffer();
  KVO_Wave_Buffer(const KVO_Wave_Buffer&) = delete;
  KVO_Wave_Buffer& operator=(const KVO_Wave_Buffer&) = delete;

  int load(std::int32_t id = -1);
  int play(int force);
  void stop();
  bool is_playing() const;
  void set_volume(int volume);
  void set_pan(int pan);
  void release();
  void unload();

  std::int32_t resource_id = -1;
  std::uint8_t loaded = 0;
  std::uint8_t failed = 0;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  std::unique_ptr<platform::Sound_Buffer> buffer;

  KVO_Sound_Driver* driver = nullptr;

 private:
  void drop_buffer();
  bool driver_on() const;
};
