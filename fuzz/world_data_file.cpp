// The world data file reader of the game's world on any bytes, compressed (as the game reads
// it) and stored; a file that reads whole is written again and must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "world/vorsk_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Temp_File t = platform::create_temp_file({}, "fuzz", ".dat");
  if (!t.file) return 0;
  std::fwrite(data, 1, size, t.file);
  std::fclose(t.file);
  const std::int32_t saved = compression_enabled;
  for (std::int32_t compressed : {1, 0}) {
    compression_enabled = compressed;
    VORSK_World world;
    if (world.load_data_file(t.native_path.c_str(), nullptr, nullptr)) {
      const std::string again = t.native_path + ".again";
      if (world.save_data_file_named(again.c_str()) == 1) {
        VORSK_World back;
        if (!back.load_data_file(again.c_str(), nullptr, nullptr)) __builtin_trap();
      }
      platform::remove_file(again);
    }
  }
  compression_enabled = saved;
  platform::remove_file(t.native_path);
  return 0;
}
