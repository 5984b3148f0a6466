// Multiplayer save headers on arbitrary bytes: read_header takes the input as a save in a
// folder of its own; a header it accepts writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comm/kvo_mp_saved_games.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    platform::Temp_File t = platform::create_temp_file({}, "fuzz-mpsave", ".d");
    if (t.file) std::fclose(t.file);
    std::remove(t.native_path.c_str());
    platform::create_directories(t.native_path);
    return t.native_path + "/";
  }();
  const std::string file = folder + "input.mgs";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  KVO_MP_Saved_Games list(folder);
  MP_Save_Header h;
  if (list.read_header(h, "input.mgs") == 1) {
    if (h.version != 17) std::abort();
    MP_Save_Header again;
    if (!again.parse(h.bytes()) || again.bytes() != h.bytes()) std::abort();
  }
  std::string name;
  list.find_by_header(h, 1, name);
  list.find_by_guid_text(h.guid_text(), 1, name);
  return 0;
}
