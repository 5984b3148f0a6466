// The zone map list's saved record on arbitrary bytes for a 12 x 9 map: a record is read
// whole or refused; what is read answers every query within the map and writes back to a
// record that reads to the same bytes again.
#include <cstddef>
#include <cstdint>

#include "fuzz/stream_scratch.h"
#include "testing/grid_map_host.h"
#include "world/kvo_zone_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::Stream_Scratch scratch;
  static testing_support::Grid_Map_Host host(12, 9);
  if (!scratch.ok()) return 0;
  int h = scratch.open_with({data, size});
  if (h < 0) return 0;
  auto list = KVO_Zone_Map_List::read(h, &host);
  compressed_stream::close(h);
  if (!list) return 0;
  for (int32_t i = 0; i < list->get_count(); ++i) {
    KVO_Zone_Map* z = list->get_zone_map_by_index(i);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const uint8_t zone = z->get_zone(x, y);
        z->are_adjacent(zone, (zone + 1) % 256);
        z->get_via(zone, x);
        z->get_zone_size(zone);
        int32_t ox, oy;
        z->find_tile_in_zone(zone, static_cast<float>(x), static_cast<float>(y), 3.5f, ox, oy);
      }
  }
  scratch.check_rewrite(*list, [&](int handle) { return KVO_Zone_Map_List::read(handle, &host); });
  return 0;
}
