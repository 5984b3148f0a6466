// A scratch file for fuzz targets whose readers take the game's stream: the input is
// written to it uncompressed and opened as the stream; records written back come out the
// same way. One file per process, removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "platform/files.h"

namespace fuzz_support {

class Stream_Scratch {
 public:
  Stream_Scratch() : temp(platform::create_temp_file({}, "fuzz-record", ".bin")) {
    if (temp.file) std::fclose(temp.file);
    compression_enabled = 0;
  }
  ~Stream_Scratch() { std::remove(temp.native_path.c_str()); }
  bool ok() const { return temp.file != nullptr; }

  // The bytes opened as the stream for reading; a negative handle on failure.
  int open_with(std::span<const uint8_t> bytes) {
    std::FILE* f = std::fopen(temp.native_path.c_str(), "wb");
    if (!f) return -1;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return compressed_stream::open_read(temp.native_path);
  }
  int open_for_writing() { return compressed_stream::open_write(temp.native_path); }
  std::vector<uint8_t> contents() const {
    auto bytes = platform::read_whole_file(temp.native_path);
    return bytes ? *bytes : std::vector<uint8_t>{};
  }

  // Writes the record, reads it back with read(handle) and writes that again: both writes
  // must give the same bytes, and what was written must read.
  template <typename Record, typename Read>
  void check_rewrite(const Record& record, Read read) {
    int h = open_for_writing();
    if (h < 0) return;
    record.write(h);
    compressed_stream::close(h);
    const auto first = contents();
    h = open_with(first);
    auto again = read(h);
    compressed_stream::close(h);
    if (!again) __builtin_trap();
    h = open_for_writing();
    again->write(h);
    compressed_stream::close(h);
    if (contents() != first) __builtin_trap();
  }

 private:
  platform::Temp_File temp;
};

}  // namespace fuzz_support
