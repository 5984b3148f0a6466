// The random map controller's data-file record (no definitions yet).
#include "scenario/kvo_random_map.h"

#include "media/kvo_sprite.h"

KVO_Random_Map::KVO_Random_Map(KVO_Byte_Reader& in) {
  definition_count = in.i32();
  table_word = static_cast<std::uint32_t>(in.i32());
  ok_ = in.ok() && definition_count == 0;
}

KVO_Random_Map::KVO_Random_Map(const char*, const char*, const char*, const char*) {}

void KVO_Random_Map::write(KVO_Byte_Writer& out) const {
  out.i32(0);
  out.i32(0);
}
