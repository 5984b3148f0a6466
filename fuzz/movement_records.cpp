// Saved waypoint paths and move orders read from arbitrary bytes: a record that loads
// writes back the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/core/record_io.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  KVO_Memory_Reader r(data + 1, size - 1);
  KVO_Memory_Writer w;
  if (data[0] & 1) {
    KVO_Move_Order order;
    if (!order.load(r)) return 0;
    order.save(w);
  } else {
    KVO_Path path;
    if (!path.load(r)) return 0;
    path.save(w);
  }
  if (w.bytes.size() != r.position() || std::memcmp(w.bytes.data(), data + 1, w.bytes.size()) != 0) std::abort();
  return 0;
}
