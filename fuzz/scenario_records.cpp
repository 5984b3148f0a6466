// The scenario records on arbitrary bytes: the raw header, then the scenario information of
// both layers with its timed object script (the stream uncompressed, so every field is
// reached). A record that reads whole is written again; writing what that gives back must
// give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "scenario/vorsk_scenario.h"
#include "world/vorsk_world.h"

namespace {
using cs = compressed_stream;

struct Files {
  platform::Temp_File in = platform::create_temp_file({}, "fuzz-scenario-records", ".rec");
  platform::Temp_File out = platform::create_temp_file({}, "fuzz-scenario-records", ".out");
  VORSK_World world;
  Files() {
    if (in.file) std::fclose(in.file);
    if (out.file) std::fclose(out.file);
  }
};

std::vector<uint8_t> read_back(const std::string& path) {
  auto bytes = platform::read_whole_file(path);
  return bytes ? *bytes : std::vector<uint8_t>();
}

// Reads header and information from path; writes the information to out. False when refused.
bool read_and_write(Files& f, const std::string& path, const std::string& out) {
  const int h = cs::open_read(path);
  if (h < 0) return false;
  VORSK_Scenario_Header header(h);
  stream_read_failed = 0;
  VORSK_Scenario info(h, &f.world, 1);
  const bool refused = header.load_failed || stream_read_failed;
  cs::close(h);
  if (refused) return false;
  const int w = cs::open_write(out);
  if (w < 0) return false;
  header.write(w);
  info.write(w);
  cs::close(w);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Files& f = *new Files;
  if (!f.in.file || !f.out.file) return 0;
  std::FILE* file = std::fopen(f.in.native_path.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  compression_enabled = 0;
  if (read_and_write(f, f.in.native_path, f.out.native_path)) {
    const std::vector<uint8_t> first = read_back(f.out.native_path);
    const std::string again = f.out.native_path + ".2";
    if (!read_and_write(f, f.out.native_path, again)) std::abort();   // what the writer gave must read
    const std::vector<uint8_t> second = read_back(again);
    std::remove(again.c_str());
    // The time stamp is the header's own; the rest must not change.
    if (first.size() != second.size()) std::abort();
    for (size_t i = 0; i < first.size(); ++i)
      if (first[i] != second[i] && (i < 12 || i >= 16)) std::abort();
  }
  compression_enabled = 1;
  return 0;
}
