// The substitution table: the 32-bit entry for 'A' + i gives the first output byte in bits
// 8..15 and the second in bits 0..7. Fixed for good: stored scrambled words depend on it.
#include "app/core/scramble.h"

#include <cstdint>

namespace {

constexpr uint32_t SCRAMBLE_TABLE[31] = {
    0x7A36, 0x6B71, 0x3177, 0x6D64, 0x7835, 0x6A72, 0x3966, 0x6C30, 0x7467, 0x3276, 0x6E63,
    0x7368, 0x3862, 0x6F34, 0x7965, 0x3375, 0x6961, 0x7037, 0x6679, 0x7633, 0x686F, 0x3470,
    0x6369, 0x776E, 0x3573, 0x6262, 0x7A38, 0x716C, 0x3678, 0x6574, 0x676A,
};

}  // namespace

char* scramble(const char* input, char* output, int output_count) {
  int written = 0;
  for (const char* p = input; p && *p && written < output_count; ++p) {
    auto c = static_cast<signed char>(*p);
    if (c >= 65 && c <= 95) {
      uint32_t e = SCRAMBLE_TABLE[c - 65];
      output[written++] = static_cast<char>((e >> 8) & 0xFF);
      output[written++] = static_cast<char>(e & 0xFF);
    } else {
      output[written++] = *p;
    }
  }
  output[written] = 0;
  return output + written;
}
