// The launcher's command-line parser on any text: it ends, and stores nothing past its limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/clt_env.h"
#include "launcher/pvx_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CltEnv env;  // a store of its own per input
  const int result = ParseCommandLine(text.c_str());
  if (result != 0 && result != 1) __builtin_trap();
  for (const char* key : {"DEBUG", "ANCHOR", "I"})
    if (const CltString* v = env.Find(key); v && v->GetLength() > 1023) __builtin_trap();
  return 0;
}
