// The rule-script reader on arbitrary text with the game's own facts and actions, which no
// player runs here (see the check).
#include "fuzz/rule_script_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return check_rule_script(data, size, true);
}
