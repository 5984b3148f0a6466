// Requests another process sends to the running copy, and the code-page conversion of text
// that comes from the desktop (clipboard, typing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/codepage.h"
#include "platform/single_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::Instance_Request r;
  if (platform::parse_instance_request(text, r)) {
    if (r.class_name.find('\t') != std::string::npos || r.title.find('\t') != std::string::npos) __builtin_trap();
    if (r.verb != "FIND" && r.verb != "RAISE" && r.verb != "CLOSE") __builtin_trap();
  }
  const std::string cp = platform::utf8_to_codepage(text);
  if (cp.size() > text.size()) __builtin_trap();  // never more characters than bytes
  // The code page always survives the trip to UTF-8 and back, except for its five holes.
  const std::string back = platform::utf8_to_codepage(platform::codepage_to_utf8(cp));
  if (back.size() != cp.size()) __builtin_trap();
  return 0;
}
