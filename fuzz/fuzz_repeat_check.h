// Targets that keep things from one input to the next (a world, a device, a table) must give
// each input the result it gives alone, or a crash the fuzzer finds does not reproduce from
// its file. With SKARN_FUZZ_REPEAT_CHECK=1 every input runs twice in a row, the first time
// after the input before it, the second after itself; the two results must match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// A file's bytes, for the descriptions of targets that write one.
inline std::string fuzz_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// run(data, size, describe) carries the input out; with describe it gives what the input left
// (a text that differs when the outcome does), which costs more than the input may.
template <class Run>
int fuzz_run_checked(const uint8_t* data, size_t size, Run run) {
  static const bool check = [] {
    const char* v = std::getenv("SKARN_FUZZ_REPEAT_CHECK");
    return v && std::strcmp(v, "1") == 0;
  }();
  if (!check) {
    run(data, size, false);
    return 0;
  }
  static size_t previous_size = 0;
  const std::string first = run(data, size, true);
  const std::string again = run(data, size, true);
  if (first != again) {
    std::fprintf(stderr, "the input gave another result after itself than after the input before it (%zu bytes)\n",
                 previous_size);
    std::abort();
  }
  previous_size = size;
  return 0;
}
