// The recorder's program-wide values (see the header).
#include "comm/kvo_comm_recorder.h"

KVO_Comm_Recorder* the_comm_recorder = nullptr;
int32_t recording_failed = 0;

std::vector<uint8_t> KVO_MP_Saved_Games::clear_header() {
  std::vector<uint8_t> h(HEADER_SIZE, 0);
  for (int i = 0; i < 4; ++i) h[size_t(i)] = uint8_t(uint32_t(HEADER_VERSION) >> (8 * i));
  return h;
}
