// The program's command line: option search and launch-word arguments on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string searched = command_line::search_text(text);
  if (searched.size() > command_line::MAX_LENGTH) __builtin_trap();
  for (std::string_view word : {"HOST_IP_LAUNCH", "CLIENT_IP_LAUNCH"}) {
    command_line::Launch_Arguments a = command_line::find_launch_arguments(text, word);
    // The bounds are checked only for a word that was found. An empty argument (begin equal to
    // end) passes, and end may equal MAX_LENGTH but not exceed it, however long the text is.
    if (a.found && (a.begin > a.end || a.end > command_line::MAX_LENGTH)) __builtin_trap();
  }
  // The results of these three lookups are dropped: they only have to return on any text.
  command_line::has_option(text, "NOSOUND");
  command_line::option_value(text, "LOGDIR:");
  command_line::option_number(text, "RESEND1=");
  return 0;
}
