// The millisecond clock of the application object, read in one place so that tests can
// drive it through the platform's manual clock.
#pragma once

#include <cstdint>

std::uint32_t app_time_ms();
