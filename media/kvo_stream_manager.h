// Long sounds played from files without loading them whole: each open stream has a sound
// buffer of a few seconds in two halves, and the per-pass update refills the half that has
// just been played. ".wav" files are read directly, ".mp3" files decoded frame by frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/mp3.h"
#include "platform/window.h"

struct KVO_Stream {
  std::int32_t id = 0;
  std::uint32_t flags = 0;  // bit 0: close automatically when played to its end
  char name[260] = {};
  char path[260] = {};
  bool started = false;
  std::FILE* file = nullptr;
  std::uint32_t bytes_taken = 0;
  std::uint32_t data_start = 0, data_size = 0;
  std::uint32_t bytes_read = 0;
  bool end_reached = false;
  int end_half = 0;
  std::uint32_t end_position = 0;
  std::uint32_t buffer_size = 0, half_size = 0;
  std::uint32_t last_cursor = 0;
  platform::Sound_Buffer_Desc buffer_desc;
  std::unique_ptr<platform::Sound_Buffer> buffer;
  std::uint32_t half1_start = 0, half1_end = 0, half1_length = 0;
  std::uint32_t half2_start = 0, half2_end = 0, half2_length = 0;
  bool is_mp3 = false;
  std::unique_ptr<platform::Mp3_Decoder> decoder;
  bool decoder_started = false;
  std::vector<std::uint8_t> input_block;  // 4096 bytes read from the file at a time
  std::vector<std::uint8_t> frame_buffer; // one decoded frame
  std::uint32_t frame_fill = 0, frame_used = 0;  // decoded bytes not yet copied into a half
  std::uint32_t frame_size = 0, frames_in_buffer = 0, frames_per_half = 0;

  ~KVO_Stream();
};

class KVO_Stream_Manager {
 public:
  static constexpr std::uint32_t INPUT_BLOCK_SIZE = 4096;

  KVO_Stream_Manager(void* instance, platform::Window window);
  ~KVO_Stream_Manager();
  KVO_Stream_Manager(const KVO_Stream_Manager&) = delete;
  KVO_Stream_Manager& operator=(const KVO_Stream_Manager&) = delete;

  void set_base_folder(const char* name);
  void set_terrain_folder(const char* name);
  void set_campaign_folder(const char* name);
  void set_stream_folder(const char* name);
  void set_cd_path(const char* name);
  void set_direct_sound(platform::Sound_Device* device) { direct_sound = device; }

  int open_stream(const char* name, std::uint32_t flags, int path_given, int buffer_seconds);
  int play(int id);
  int stop(int id);
  bool is_playing(int id);
  bool set_volume(int id, int volume);
  int set_position(int id, std::uint32_t offset);
  int close_stream(int id);
  void close_all();
  void update();
  int save_playing(int max_count, char (*names)[260], std::int32_t* positions);

  platform::Window window;
  void* instance = nullptr;
  platform::Sound_Device* direct_sound = nullptr;
  std::int32_t buffer_seconds = 6;
  std::list<std::unique_ptr<KVO_Stream>> streams;
  char base_folder[260] = {};
  char terrain_folder[260] = {};
  char campaign_folder[260] = {};
  char stream_folder[260] = {};
  char cd_path[260] = {};
  std::int32_t opened_count = 0;
  std::int32_t next_id = 0;
  std::int32_t open_count = 0;
  std::int32_t closed_count = 0;
  std::int32_t start_volume = 0;
  std::int32_t auto_close_count = 0;
  std::int32_t refill_count = 0;

  KVO_Stream* find(int id);

 private:
  bool open_wave(KVO_Stream& s);
  bool open_mp3(KVO_Stream& s);
  bool create_buffer(KVO_Stream& s, const platform::Wave_Format& format);
  int fill_half(KVO_Stream& s, int half);
  void refill_check(KVO_Stream& s);
  void stop_and_rewind(KVO_Stream& s);
};
