// The archive reader on an arbitrary file, mapped and read on demand: open, then look up
// and fetch every id the directory names plus a few it does not.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/resource_file.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static struct Scratch {
    platform::Temp_File temp = platform::create_temp_file({}, "fuzz-archive", ".drs");
    ~Scratch() {
      if (temp.file) std::fclose(temp.file);
      std::remove(temp.native_path.c_str());
    }
  } scratch;
  if (!scratch.temp.file) return 0;
  std::FILE* f = std::fopen(scratch.temp.native_path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (bool on_demand : {false, true}) {
    if (!open_resource_file(scratch.temp.native_path, "qmvh", "", on_demand)) continue;
    const uint32_t types[] = {resource_type_bina, resource_type_slp, resource_type_wav};
    for (size_t at = 84; at + 12 <= size && at < 4096; at += 4) {
      uint32_t id = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
      for (uint32_t type : types) {
        int owned = 0;
        int32_t length = 0;
        uint8_t* bytes = get_resource_data(type, id, owned, length);
        if (bytes && length > 0) {
          volatile uint8_t sink = bytes[0] ^ bytes[length - 1];
          (void)sink;
        }
        if (owned == 1) free_resource_data(bytes);
      }
    }
    close_all_resource_files();
  }
  return 0;
}
