// Text table parsing of arbitrary bytes, then every cell read back.
#include <cstdint>
#include <cstring>

#include "app/core/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  text_table t("fuzz", data, size);
  size_t total = 0;
  for (int r = 0; r < t.row_count(); ++r)
    for (int c = 0; c < t.cell_count(r); ++c) total += std::strlen(t.cell(r, c));
  if (total > size) __builtin_trap();
  return 0;
}
