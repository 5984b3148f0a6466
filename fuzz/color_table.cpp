// The colour-table readers: the record through the compressed stream (compressed and
// stored), the text record, and the shadow-table file, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/core/compressed_stream.h"
#include "media/kvo_color_table.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes go to a real file because the three readers take a FILE*, a path and a stream
  // handle.
  platform::Temp_File t = platform::create_temp_file({}, "fuzz", ".bin");
  if (!t.file) return 0;
  std::fwrite(data, 1, size, t.file);
  std::fflush(t.file);
  // Writing left the position at the end, and the text reader reads from wherever the file stands.
  std::rewind(t.file);
  {
    KVO_Color_Table text(t.file, 1);
    if (text.remap()) __builtin_trap();
  }
  std::fclose(t.file);
  std::uint8_t remap[256] = {};
  read_shadow_table(t.native_path.c_str(), remap);
  // This setting is global and outlives the call, so it is put back before the next input runs.
  const std::int32_t saved = compression_enabled;
  for (std::int32_t compressed : {1, 0}) {
    compression_enabled = compressed;
    const int h = compressed_stream::open_read(t.native_path);
    if (h < 0) continue;
    // Up to four records are read from one handle, so later ones start where earlier ones stopped,
    // even with the data used up.
    for (int i = 0; i < 4; ++i) {
      KVO_Color_Table table(h);
      if (table.get_id() == KVO_Color_Table::SHADOW_TABLE_ID && !table.remap()) __builtin_trap();
    }
    compressed_stream::close(h);
  }
  compression_enabled = saved;
  platform::remove_file(t.native_path);
  return 0;
}
