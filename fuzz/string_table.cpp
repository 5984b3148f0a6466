// The string table parser on arbitrary bytes; every text it accepts survives escaping and
// parsing again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/string_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<platform::String_Entry> entries;
  std::string why;
  if (!platform::parse_string_table({reinterpret_cast<const char*>(data), size}, entries, why))
    return 0;
  std::string again;
  for (const auto& e : entries)
    again += std::to_string(e.id) + "\t" + platform::escape_string_text(e.text) + "\n";
  std::vector<platform::String_Entry> back;
  if (!platform::parse_string_table(again, back, why) || back.size() != entries.size())
    __builtin_trap();
  for (std::size_t i = 0; i < back.size(); ++i)
    if (back[i].id != entries[i].id || back[i].text != entries[i].text) __builtin_trap();
  return 0;
}
