// Fuzz target: the WAVE header reader, and a wave buffer loading the bytes as a 'wav '
// resource and playing them on the null sound device.
#include <cstdint>
#include <string>
#include <vector>

#include "media/kvo_sound_driver.h"
#include "media/kvo_wave_buffer.h"
#include "media/wave_header.h"
#include "media/wave_resources.h"
#include "platform/audio.h"
#include "platform/backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KVO_Sound_Driver* driver = [] {
    platform::select_backend(platform::Backend::null);
    return new KVO_Sound_Driver(platform::Window{}, "sound\\", 22050);
  }();
  Wave_Header h;
  std::string why;
  read_wave_header(data, size, &h, &why);
  const std::vector<std::uint8_t> bytes(data, data + size);
  set_wave_resource_source([&](std::int32_t, std::vector<std::uint8_t>& out) {
    out = bytes;
    return true;
  });
  {
    KVO_Wave_Buffer b(driver, "fuzz.wav", 1);
    b.set_volume(-600);
    b.set_pan(300);
    b.play(1);
    platform::null_audio_render(64);
  }
  set_wave_resource_source({});
  return 0;
}
