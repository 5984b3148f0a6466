// The application object's clock is the platform's one clock (manual in tests).
#include "app/core/app_time.h"

#include "platform/clock.h"

std::uint32_t app_time_ms() { return platform::time_ms(); }
