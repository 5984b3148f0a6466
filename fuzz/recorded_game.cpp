// Recorded games on arbitrary bytes: the recorder opens the input as a replay and reads it
// record by record, whatever kind comes next, with snapshot jumps among them; nothing may
// read outside the file or hand out a command over 4,000 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "comm/kvo_comm_recorder.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::Temp_File temp = platform::create_temp_file({}, "fuzz-recorded", ".mgx");
  if (!temp.file) return 0;
  std::FILE* out = std::fopen(temp.native_path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  KVO_Comm_Recorder rec;
  // Snapshots load into a world of one field.
  int32_t field = 0;
  rec.world.load_from_stream = [&](int h) {
    int32_t zeros[2];
    compressed_stream::read_raw(h, zeros, 8);
    field = compressed_stream::read_i32(h);
    return stream_read_failed ? 0 : 1;
  };
  rec.world.state = [&](int32_t s[3], uint32_t& t) { s[0] = field, s[1] = s[2] = 0, t = 0; };
  if (rec.open_replay(temp.native_path) != 1) return 0;
  std::vector<uint8_t> cmd;
  for (int i = 0; i < 10000 && rec.replaying > 0; ++i) {
    int32_t t = 0, v = 0;
    uint32_t step = 0;
    float x, y;
    std::string text;
    int r = rec.read_world_step(step);
    if (r == 4) r = rec.read_view(x, y, v);
    if (r == 4) r = rec.read_command(cmd, t);
    if (r == 4) r = rec.read_notice(text, v);
    if (r == 4) r = rec.read_checkpoint(0);
    if (cmd.size() > 4000 || text.size() > 4096) std::abort();
    if (r == 4 || r <= 0) break;
    if (i % 7 == 3 && rec.has_next_snapshot()) rec.snapshot_forward();
    if (i % 11 == 5 && rec.has_previous_snapshot()) rec.snapshot_back();
  }
  rec.close();
  return 0;
}
