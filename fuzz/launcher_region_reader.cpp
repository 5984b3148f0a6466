// The launcher's region file reader on any file: every rectangle it gives lies in the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/launcher_fuzz_file.h"
#include "launcher/clt_region_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = launcher_fuzz::input_file(data, size, ".rgn");
  if (path.empty()) return 0;
  const auto rects = clt_ReadRegionFile(CLSID_CltFileStream, path.c_str());
  if (rects && 32 + 16 * rects->size() > size) __builtin_trap();
  return 0;
}
