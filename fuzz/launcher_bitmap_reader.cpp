// The launcher's bitmap reader on any file: it ends, and a picture it accepts is within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "launcher/clt_codecs.h"
#include "launcher/clt_stream.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One file per run of the target, rewritten for each input.
  static const std::string path = [] {
    platform::Temp_File t = platform::create_temp_file({}, "skarn-fuzz-", ".bmp");
    if (t.file) std::fclose(t.file);
    return t.native_path;
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (int section = 0; section < 2; ++section) {
    CltImage plain;
    CltDibImage dib;
    CltImage& image = section ? static_cast<CltImage&>(dib) : plain;
    if (clt_LoadImageFile(CLSID_CltFileStream, image, path.c_str()) &&
        (image.m_nWidth > 8192 || image.m_nHeight > 8192 || (image.m_nSize && !image.m_pBits)))
      __builtin_trap();
  }
  return 0;
}
