// The random map definitions' world-data record from arbitrary bytes: a record that loads
// writes back to the same bytes.
#include <cstdint>

#include "app/core/record_io.h"
#include "scenario/random_map/kvo_random_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KVO_Memory_Reader in(data, size);
  KVO_Random_Map read(in);
  if (!read.ok()) return 0;
  KVO_Memory_Writer out;
  read.write(out);
  KVO_Memory_Reader again(out.bytes.data(), out.bytes.size());
  KVO_Random_Map second(again);
  if (!second.ok() || !(second.definitions == read.definitions)) __builtin_trap();
  return 0;
}
