// A player's visible map, the unified visibility map and the location lists from their saved
// records on arbitrary bytes: each is read whole or refused, and what is read survives
// reveals, hides and the nearest search; the location lists write back byte for byte.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "fuzz/stream_scratch.h"
#include "testing/grid_map_host.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::Stream_Scratch scratch;
  static testing_support::Grid_Map_Host host(16, 10);
  if (!scratch.ok()) return 0;
  KVO_Unified_Visibility_Map unified(16, 10);
  int h = scratch.open_with({data, size});
  if (h < 0) return 0;
  // The unified record first, as a saved game's map holds it, then one player's map.
  const bool unified_ok = unified.read(h);
  auto map = unified_ok ? KVO_Visible_Map::read(h, &host, &unified) : nullptr;
  auto locations = map ? KVO_Object_Location_Lists::read(h, &host, map->get_player()) : nullptr;
  compressed_stream::close(h);
  if (map) {
    for (int32_t i = 0; i < 8; ++i) {
      const int32_t x = data[i % size] % 20 - 2, y = data[(i * 7) % size] % 14 - 2;
      map->reveal_circle(x, y, i * 3, i & 1, true);
      map->hide_circle(x, y, i * 3, i & 1, true);
      map->reveal_rectangle(x, y, x + i, y + 2, false);
      map->get_visibility(std::max(0, std::min(x, unified.get_width() - 1)),
                          std::max(0, std::min(y, unified.get_height() - 1)));
    }
    map->explore_all();
    map->get_explored_fraction();
  }
  if (locations)
    for (int32_t c = -1; c <= locations->get_category_count(); ++c) locations->find_nearest(5, 5, 0, c, nullptr, 0);
  if (!locations) return 0;
  scratch.check_rewrite(*locations, [&](int handle) { return KVO_Object_Location_Lists::read(handle, &host, 0); });
  return 0;
}
