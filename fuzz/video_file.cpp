// Fuzz target: a video file opened by the video window and played to its end by the manual
// clock, its sound into the null sound device.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  std::string error;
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
    }
  }
  std::filesystem::remove(path);
  return 0;
}
