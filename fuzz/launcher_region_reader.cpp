// The launcher's region file reader on any file: every rectangle it gives lies in the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "launcher/clt_region_file.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    platform::Temp_File t = platform::create_temp_file({}, "skarn-fuzz-", ".rgn");
    if (t.file) std::fclose(t.file);
    return t.native_path;
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const auto rects = clt_ReadRegionFile(CLSID_CltFileStream, path.c_str());
  if (rects && 32 + 16 * rects->size() > size) __builtin_trap();
  return 0;
}
