// Fuzz target: sound definitions read from the text form (first byte even) or from the
// binary record (first byte odd, read straight through the stream without compression).
#include <cstdint>
#include <cstdio>

#include "app/core/compressed_stream.h"
#include "media/kvo_sound.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::Temp_File t = platform::create_temp_file({}, "fuzzsnd", ".bin");
  if (!t.file) return 0;
  std::fwrite(data + 1, 1, size - 1, t.file);
  std::fflush(t.file);
  if ((data[0] & 1) == 0) {
    std::rewind(t.file);
    KVO_Sound s(t.file, 1);
    s.play(0, 0, 0, -1, -1);
    s.release_idle_variants(1000000);
    std::fclose(t.file);
  } else {
    std::fclose(t.file);
    const int32_t saved = compression_enabled;
    compression_enabled = 0;
    const int h = compressed_stream::open_read(t.native_path);
    if (h >= 0) {
      KVO_Sound s(h, nullptr);
      compressed_stream::close(h);
      s.pick_variant();
      s.play(1, 0, 0, -1, -1);
    }
    compression_enabled = saved;
  }
  platform::remove_file(t.native_path);
  return 0;
}
