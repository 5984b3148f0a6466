// The world data file reader of the game's world on any bytes, compressed (as the game reads
// it) and stored; a file that reads whole is written again and must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "world/vorsk_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch file for the whole run, removed at exit: a temporary file made and removed
  // for every input cost more than many inputs' reads.
  static struct Scratch {
    platform::Temp_File t = platform::create_temp_file({}, "fuzz", ".dat");
    std::string again = t.native_path + ".again";
    bool made = t.file != nullptr;
    Scratch() {
      if (made) std::fclose(t.file);
    }
    ~Scratch() {
      platform::remove_file(t.native_path);
      platform::remove_file(again);
    }
  } scratch;
  if (!scratch.made) return 0;
  std::FILE* f = std::fopen(scratch.t.native_path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::int32_t saved = compression_enabled;
  for (std::int32_t compressed : {1, 0}) {
    compression_enabled = compressed;
    VORSK_World world;
    if (world.load_data_file(scratch.t.native_path.c_str(), nullptr, nullptr)) {
      if (world.save_data_file_named(scratch.again.c_str()) == 1) {
        VORSK_World back;
        if (!back.load_data_file(scratch.again.c_str(), nullptr, nullptr)) __builtin_trap();
      }
      platform::remove_file(scratch.again);
    }
  }
  compression_enabled = saved;
  return 0;
}
