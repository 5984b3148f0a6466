// The information AI's part of a saved game read from arbitrary bytes: damaged counts are
// refused, and a record that loads writes one that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ai/vorsk_information_ai.h"
#include "media/kvo_sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KVO_Memory_Reader r(data, size);
  VORSK_Information_AI info(2);
  if (!info.load(r) || !r.ok()) return 0;
  // The module would write its learning file when it goes; a fuzzer writes no files.
  info.set_learning(0);
  KVO_Memory_Writer first;
  info.save(first);
  KVO_Memory_Reader again(first.bytes.data(), first.bytes.size());
  VORSK_Information_AI copy(2);
  if (!copy.load(again) || again.position() != first.bytes.size()) std::abort();
  copy.set_learning(0);
  KVO_Memory_Writer second;
  copy.save(second);
  if (second.bytes != first.bytes) std::abort();
  return 0;
}
