// The media classes' host record and its defaults.
#include "media/media_host.h"

#include "platform/files.h"

namespace media {

// The single record is built on the first call, so it exists even for callers running during
// static initialisation. It is returned by reference, and the functions below read it afresh each
// time, so a replaced hook takes effect at the next call.
Media_Host& media_host() {
  static Media_Host host;
  return host;
}

KVO_Stream_Manager* host_stream_manager() {
  const Media_Host& h = media_host();
  return h.stream_manager ? h.stream_manager() : nullptr;
}

std::string host_working_folder() {
  const Media_Host& h = media_host();
  return h.working_folder ? h.working_folder() : platform::current_directory();
}

const program_info* host_prog_info() {
  const Media_Host& h = media_host();
  return h.prog_info ? h.prog_info() : nullptr;
}

bool host_display_windowed() {
  const Media_Host& h = media_host();
  return h.display_windowed && h.display_windowed();
}

void host_add_timing(std::int32_t bucket, std::uint32_t ms) {
  const Media_Host& h = media_host();
  if (h.add_timing) h.add_timing(bucket, ms);
}

}  // namespace media
