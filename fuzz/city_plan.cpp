// The city-plan reader on arbitrary text: every place it keeps has a finite position and
// size and a name of at most 63 characters, there are at most 1,000 of them, laying the plan
// round an origin keeps only places inside the map, and the module's record saves again to
// the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ai/vorsk_construction_ai.h"
#include "app/core/record_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VORSK_Construction_AI c(1);
  c.read_plan_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (c.plan.size() > size_t(VORSK_Construction_AI::MAX_ITEMS)) __builtin_trap();
  for (const KVO_Plan_Item& i : c.plan) {
    if (i.name.size() > 63 || !std::isfinite(i.x) || !std::isfinite(i.y) || !std::isfinite(i.size_x)) __builtin_trap();
  }
  c.set_origin(100, 100, 40.0f, 40.0f, 0.0f);
  for (const KVO_Plan_Item& i : c.plan)
    if (i.x - i.size_x / 2 < 0 || i.y - i.size_y / 2 < 0 || i.x + i.size_x / 2 > 99 || i.y + i.size_y / 2 > 99)
      __builtin_trap();
  KVO_Memory_Writer first, second;
  c.save(first);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  VORSK_Construction_AI back(1);
  if (!back.load(r)) __builtin_trap();
  back.save(second);
  if (first.bytes != second.bytes) __builtin_trap();
  return 0;
}
