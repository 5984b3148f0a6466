// For the launcher's file readers: each input written to one file of the target's own (its
// readers take paths), and the picture loader's checks on a plain image and a section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "launcher/clt_codecs.h"
#include "launcher/clt_stream.h"
#include "platform/files.h"

namespace launcher_fuzz {

// The input as a file with this extension; empty when it cannot be written.
inline std::string input_file(const std::uint8_t* data, std::size_t size, const char* extension) {
  static const std::string path = [&] {
    platform::Temp_File t = platform::create_temp_file({}, "skarn-fuzz-", extension);
    if (t.file) std::fclose(t.file);
    return t.native_path;
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// A picture the loader accepts stays within its limits and has the pixels it counts.
inline int load_picture(const std::uint8_t* data, std::size_t size, const char* extension) {
  const std::string path = input_file(data, size, extension);
  if (path.empty()) return 0;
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

}  // namespace launcher_fuzz
