// The settings file parser on arbitrary bytes: it must only ever accept or refuse.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  bool ok = platform::parse_registry_text({reinterpret_cast<const char*>(data), size}, why);
  if (!ok && why.rfind("line ", 0) != 0) __builtin_trap();  // a refusal always names its line
  return 0;
}
