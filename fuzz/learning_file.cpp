// A computer player's learning file (inflated) read from arbitrary bytes: a damaged file
// teaches nothing, and one that is taken writes a file that is taken again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ai/vorsk_information_ai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VORSK_Information_AI info(2);
  const std::vector<uint8_t> plain(data, data + size);
  if (!info.apply_learning(plain)) {
    if (info.attacks[0].used != -1 || info.map_w != -1 || !info.specials.ids.empty()) std::abort();
    return 0;
  }
  VORSK_Information_AI again(2);
  if (!again.apply_learning(info.learning_bytes())) std::abort();
  return 0;
}
