// Fuzz target: a video file opened by the video window and played to its end by the manual
// clock, its sound into the null sound device. Besides cuts of our opening video the seeds
// hold cuts of it drawn at a tenth of its size: the decoder meets the same code at about four
// times the inputs a second.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/video.h"

#include "fuzz/fuzz_repeat_check.h"

namespace {
// Described by the frames shown (their numbers and pixels), the mode and the error.
std::string play(const uint8_t* data, size_t size, bool describe) {
  static const std::string path = [] {
    platform::select_backend(platform::Backend::null);
    platform::use_manual_clock(0);
    return (std::filesystem::temp_directory_path() /
            ("skarn-video-fuzz-" + std::to_string(std::random_device{}()) + ".avi"))
        .string();
  }();
  static auto device = platform::Sound_Device::create();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  std::string error, seen;
  auto v = platform::Video_Window::open(path, &error);
  if (v) {
    v->play(device.get());
    for (int i = 0; i < 200 && v->mode() != platform::Video_Mode::stopped; ++i) {
      platform::advance_manual_time(100);
      v->advance();
      if (device) platform::null_audio_render(64);
      if (i == 3) {
        v->pause();
        v->resume();
      }
      if (describe) {
        seen += std::to_string(v->frame_number()) + ':';
        seen.append(v->pixels().begin(), v->pixels().end());
      }
    }
    if (describe) seen += std::string(v->mode_text()) + v->error();
  }
  std::filesystem::remove(path);
  return seen + error;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_run_checked(data, size, play);
}
