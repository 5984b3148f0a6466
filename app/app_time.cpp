/*
 * Supplies milliseconds from the steady clock.
 */
#include "app/app_time.h"

#include <chrono>

std::uint32_t app_time_ms() {
  using namespace std::chrono;
  // The cast wraps every 2^32 ms, about 49.7 days.
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
