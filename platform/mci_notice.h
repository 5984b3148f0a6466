// Internal to the platform layer: how the media control interface posts its completion
// notices to a window's message queue.
#pragma once

#include <cstdint>

#include "platform/mci.h"

namespace platform {

// The thread that owns the window queue (the one opening MCI devices) and a pump hook that
// hands over notices raised elsewhere.
void mci_notices_bind_main_thread();
void deliver_mci_notices();

// Safe to call from the mixing thread.
void post_mci_notice_to_window(Mci_Window window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam);

}  // namespace platform
