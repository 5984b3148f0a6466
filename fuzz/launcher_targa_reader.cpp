// The launcher's targa reader on any file: it ends, and a picture it accepts is within its limits.
#include <cstddef>
#include <cstdint>

#include "fuzz/launcher_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return launcher_fuzz::load_picture(data, size, ".tga");
}
