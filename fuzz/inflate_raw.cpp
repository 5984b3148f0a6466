// Raw DEFLATE decoder on arbitrary bytes, with input and output handed over in pieces whose
// sizes come from the input itself, in both end-of-input modes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/core/inflate_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int mode = data[0] & 1;
  const uint32_t in_step = 1 + (data[0] >> 1) * 37;
  const uint32_t out_step = 1 + data[1] * 301;
  data += 2;
  size -= 2;
  auto state = std::make_unique<Inflate_State>();
  std::vector<uint8_t> out(out_step);
  size_t pos = 0;
  size_t produced = 0;
  for (int calls = 0; calls < 4000; ++calls) {
    uint32_t in_count = static_cast<uint32_t>(std::min<size_t>(size - pos, in_step));
    uint32_t out_count = out_step;
    int r = inflate_raw(data, static_cast<uint32_t>(pos), in_count, out.data(), 0, out_count, state.get(), mode);
    if (out_count > out_step || (r != inflate_data_error && pos + in_count > size)) __builtin_trap();
    produced += out_count;
    if (r != 0) break;
    pos += in_count;
    // Mode 1 makes up bytes forever; stop it after a bounded amount of output.
    if (produced > (1u << 17)) break;
    if (mode == 0 && pos == size && out_count < out_step) break;
  }
  return 0;
}
