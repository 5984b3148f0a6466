// The colour-table record of the world data, read and written through the compressed stream.
#include "app/core/compressed_stream.h"
#include "media/kvo_color_table.h"

KVO_Color_Table::KVO_Color_Table(int stream) {
  id = compressed_stream::read_i32(stream);
  for (std::int32_t& c : colors) c = compressed_stream::read_i32(stream);
  type = compressed_stream::read_i32(stream);
  if (id == SHADOW_TABLE_ID) {
    remap_.assign(256, 0);
    read_shadow_table("data\\shadow.col", remap_.data());
  }
}

void KVO_Color_Table::save(int stream) const {
  compressed_stream::write_i32(stream, id);
  for (std::int32_t c : colors) compressed_stream::write_i32(stream, c);
  compressed_stream::write_i32(stream, type);
}
