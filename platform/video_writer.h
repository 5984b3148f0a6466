// Writes a video of the kind the video window plays: AVI with Zip Motion Blocks 8-bit
// pictures (each frame with its palette) and 16-bit PCM sound. The game's own videos are made
// with it at build time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace platform {

class Video_Writer {
 public:
  // Null with the reason in *error when the file cannot be made.
  static std::unique_ptr<Video_Writer> create(const std::string& native_path, std::int32_t width, std::int32_t height,
                                              int frames_per_second, int sample_rate, int channels, std::string* error);
  ~Video_Writer();
  Video_Writer(const Video_Writer&) = delete;
  Video_Writer& operator=(const Video_Writer&) = delete;

  // One frame of width x height palette indices (rows packed) in its palette, and the sound
  // that goes with it (interleaved 16-bit samples; any count).
  bool add_frame(const std::vector<std::uint8_t>& pixels, const Palette_Entries& palette,
                 const std::vector<std::int16_t>& sound);
  // Flushes the encoders and writes the index; false when anything failed.
  bool finish();

  struct Impl;

 private:
  explicit Video_Writer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
