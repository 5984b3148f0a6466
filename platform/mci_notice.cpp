// Completion notices of the media control interface, posted to the window message queue.
#include "platform/mci_notice.h"

namespace platform {

// The window message queue is not in this layer yet; until it is, notices without a test
// poster are dropped.
void post_mci_notice_to_window(Mci_Window, std::uint32_t, std::uintptr_t, std::intptr_t) {}

}  // namespace platform
