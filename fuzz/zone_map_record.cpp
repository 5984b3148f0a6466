// The zone map list's saved record on arbitrary bytes for a 12 x 9 map: a record is read
// whole or refused; what is read answers every query within the map and writes a record
// that reads back and writes the same bytes again.
#include <cstddef>
#include <cstdint>

#include "app/core/record_io.h"
#include "testing/test_world.h"
#include "world/kvo_zone_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::Test_World host(12, 9);
  KVO_Memory_Reader in(data, size);
  auto list = KVO_Zone_Map_List::read(in, &host);
  if (!list) {
    if (in.ok()) __builtin_trap();  // a refused record marks the reader damaged
    return 0;
  }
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
  KVO_Memory_Writer first;
  list->write(first);
  KVO_Memory_Reader again_in(first.bytes.data(), first.bytes.size());
  auto again = KVO_Zone_Map_List::read(again_in, &host);
  if (!again) __builtin_trap();
  KVO_Memory_Writer second;
  again->write(second);
  if (second.bytes != first.bytes) __builtin_trap();
  return 0;
}
