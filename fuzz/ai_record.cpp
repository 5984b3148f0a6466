// A computer player's AI record read from arbitrary bytes: a record whose counts are out of
// bounds is refused, and one that loads writes a record that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ai/vorsk_main_decision_ai.h"
#include "media/kvo_sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KVO_Memory_Reader r(data, size);
  VORSK_Main_Decision_AI ai(2, "Player 2", nullptr, r);
  if (!ai.loaded_whole) return 0;
  if (ai.tactical_ai.current_step < 0 || ai.tactical_ai.current_step > 23) std::abort();
  KVO_Memory_Writer first;
  ai.save(first);
  KVO_Memory_Reader again(first.bytes.data(), first.bytes.size());
  VORSK_Main_Decision_AI copy(2, "Player 2", nullptr, again);
  if (!copy.loaded_whole || again.position() != first.bytes.size()) std::abort();
  KVO_Memory_Writer second;
  copy.save(second);
  if (second.bytes != first.bytes) std::abort();
  return 0;
}
