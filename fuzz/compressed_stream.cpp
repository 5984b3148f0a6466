// The compressed stream reading an arbitrary file: a raw prefix, then fields of several
// widths and counted texts until the data runs out.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/compressed_stream.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One scratch file for the whole run, removed at exit.
  static struct Scratch {
    platform::Temp_File temp = platform::create_temp_file({}, "fuzz-stream", ".bin");
    ~Scratch() {
      if (temp.file) std::fclose(temp.file);
      std::remove(temp.native_path.c_str());
    }
  } scratch;
  const platform::Temp_File& temp = scratch.temp;
  if (!temp.file) return 0;
  std::FILE* f = std::fopen(temp.native_path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int h = compressed_stream::open_read(temp.native_path);
  if (h < 0) return 0;
  uint8_t prefix[4];
  compressed_stream::read_raw(h, prefix, size > 0 ? (data[0] & 3) : 0);
  for (int i = 0; i < 2000 && !stream_read_failed; ++i) {
    switch (i % 5) {
      case 0: compressed_stream::read_u8(h); break;
      case 1: compressed_stream::read_u16(h); break;
      case 2: compressed_stream::read_u32(h); break;
      case 3: compressed_stream::read_counted_text(h); break;
      default: {
        static uint8_t big[150000];
        compressed_stream::read(h, big, 1 + i * 97 % sizeof big);
      }
    }
  }
  compressed_stream::close(h);
  return 0;
}
