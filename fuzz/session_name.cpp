// Session names as other machines announce them: the restore form's decode, and the list
// entry made from any name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/kvo_comm_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::string guid, display;
  int number = 0;
  const bool restore = decode_restore_session_name(name, &guid, &number, &display);
  const bool too_long = guid.size() > KVO_Comm_Session_List::GUID_TEXT_MAX || display.size() > 254;
  if (restore && too_long) __builtin_trap();
  KVO_Comm_Session_List list(nullptr);
  platform::Dp_Session_Desc d;
  d.name = name;
  if (!list.add_session(d) || list.get_count() != 1) __builtin_trap();
  if (list.is_restore_session(0) != (restore ? 1 : 0)) __builtin_trap();
  if (std::string(list.get_session_name(0)).size() > 254) __builtin_trap();
  return 0;
}
