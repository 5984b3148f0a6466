// What the media classes need of the application object, in one place: the stream manager,
// the working folder and the program's folders, the display mode and the timing buckets.
// The application fills the record when it is made (and tests may); every hook may be
// empty, and the media classes then use their own defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KVO_Stream_Manager;
struct program_info;

namespace media {

struct Media_Host {
  std::function<KVO_Stream_Manager*()> stream_manager;  // null when there is none
  std::function<std::string()> working_folder;          // the current directory when empty
  std::function<const program_info*()> prog_info;       // the stock folder names when null
  std::function<bool()> display_windowed;               // false when empty
  std::function<void(std::int32_t bucket, std::uint32_t ms)> add_timing;
};
Media_Host& media_host();

// The hooks' answers, with the defaults above when a hook is empty.
KVO_Stream_Manager* host_stream_manager();
std::string host_working_folder();
const program_info* host_prog_info();
bool host_display_windowed();
void host_add_timing(std::int32_t bucket, std::uint32_t ms);

}  // namespace media
