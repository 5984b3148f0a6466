// The unified visibility map, a player's visible map and the location lists from their
// saved records on arbitrary bytes: each is read whole or refused, and what is read
// survives reveals, hides and the nearest search; the location lists write back byte for
// byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/core/record_io.h"
#include "testing/test_world.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::Test_World host(16, 10);
  KVO_Unified_Visibility_Map unified(16, 10);
  KVO_Memory_Reader in(data, size);
  // The unified record first, as a saved game's map holds it, then one player's map.
  const bool unified_ok = unified.read(in);
  auto map = unified_ok ? KVO_Visible_Map::read(in, &host, &unified) : nullptr;
  auto locations = map ? KVO_Object_Location_Lists::read(in, &host, map->get_player()) : nullptr;
  if (map) {
    for (int32_t i = 0; i < 8; ++i) {
      const int32_t x = data[i % size] % 20 - 2, y = data[(i * 7) % size] % 14 - 2;
      map->reveal_circle(x, y, i * 3, i & 1, true);
      map->hide_circle(x, y, i * 3, i & 1, true);
      map->reveal_rectangle(x, y, x + i, y + 2, false);
      map->get_visibility(std::clamp(x, 0, std::max(unified.get_width() - 1, 0)),
                          std::clamp(y, 0, std::max(unified.get_height() - 1, 0)));
    }
    map->explore_all();
    map->get_explored_fraction();
  }
  if (!locations) return 0;
  for (int32_t c = -1; c <= locations->get_category_count(); ++c) locations->find_nearest(5, 5, 0, c, nullptr, 0);
  KVO_Memory_Writer first;
  locations->write(first);
  KVO_Memory_Reader again_in(first.bytes.data(), first.bytes.size());
  auto again = KVO_Object_Location_Lists::read(again_in, &host, 0);
  if (!again) __builtin_trap();
  KVO_Memory_Writer second;
  again->write(second);
  if (second.bytes != first.bytes) __builtin_trap();
  return 0;
}
