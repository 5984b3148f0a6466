// Internal to the platform layer: how the media control interface posts its completion
// notices to a window's message queue.
#pragma once

#include <cstdint>

#include "platform/mci.h"

namespace platform {

// Safe to call from the mixing thread.
void post_mci_notice_to_window(Mci_Window window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam);

}  // namespace platform
