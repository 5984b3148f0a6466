// The trigger records on arbitrary bytes, read alone into the default world with a small
// two-player game (the stream holds the input compressed, so every field is reached). A
// record that reads whole is run for a few passes and written; what that gives must read
// back and write the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "fuzz/fuzz_default_world.h"
#include "scenario/vorsk_trigger_system.h"

namespace {
using cs = compressed_stream;

std::vector<uint8_t> written(const VORSK_Trigger_System& s, const std::string& path) {
  const int h = cs::open_write(path);
  if (h < 0) return {};
  s.write(h);
  cs::close(h);
  auto bytes = platform::read_whole_file(path);
  return bytes ? *bytes : std::vector<uint8_t>();
}

std::unique_ptr<VORSK_Trigger_System> read(const std::string& path, KVO_Game_World& world) {
  const int h = cs::open_read(path);
  if (h < 0) return nullptr;
  stream_read_failed = 0;
  auto s = std::make_unique<VORSK_Trigger_System>(h, &world);
  const bool refused = stream_read_failed != 0;
  stream_read_failed = 0;
  cs::close(h);
  return refused ? nullptr : std::move(s);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fuzz_Default_World& f = *new Fuzz_Default_World("fuzz-triggers", ".bin");
  static const bool started = [] {
    if (!f.loaded) return false;
    KVO_New_Game_Settings s;
    s.player_count = 2;
    s.map_width = s.map_height = 32;
    s.fixed_seed = 3;
    for (int i = 1; i <= 2; ++i) s.civilization[size_t(i)] = uint8_t(i);
    return f.world.new_game(s, 1) != 0;
  }();
  if (!started || !f.temp.file) return 0;
  const std::string in = f.temp.native_path, out = f.temp.native_path + ".out";
  int h = cs::open_write(in);
  if (h < 0) return 0;
  if (size) cs::write(h, data, uint32_t(size));
  cs::close(h);
  std::unique_ptr<VORSK_Trigger_System> s = read(in, f.world);
  if (!s) return 0;
  for (int pass = 0; pass < 4; ++pass) s->update(1.0f);
  const std::vector<uint8_t> first = written(*s, out);
  std::unique_ptr<VORSK_Trigger_System> again = read(out, f.world);
  if (!again) __builtin_trap();
  if (written(*again, out) != first) __builtin_trap();
  std::remove(out.c_str());
  return 0;
}
