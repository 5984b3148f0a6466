// Real and manual clocks behind time_ms().
#include "platform/clock.h"

#include "platform/backend.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

enum class Mode { undecided, real, manual };
Mode mode = Mode::undecided;
Millis manual_now = 0;
int resolution_requests = 0;

Millis real_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The sum is formed in 64 bits and only then cut to 32, so the result wraps at 2^32 ms, as
  // time_diff() expects.
  const std::uint64_t ms =
      static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<Millis>(ms);
}

Mode current_mode() {
  // Decided on first use and then kept: a backend selected after that no longer changes the clock.
  if (mode == Mode::undecided) {
    const char* env = std::getenv("SKARN_CLOCK");
    const bool want_real = env && std::strcmp(env, "real") == 0;
    mode = (current_backend() == Backend::null && !want_real) ? Mode::manual : Mode::real;
  }
  return mode;
}

}  // namespace

Millis time_ms() { return current_mode() == Mode::manual ? manual_now : real_now(); }

void begin_timer_resolution(unsigned) { ++resolution_requests; }
void end_timer_resolution(unsigned) {
  // An end without a matching begin is ignored, so the count stays at zero or above.
  if (resolution_requests > 0) --resolution_requests;
}

void sleep_ms(Millis ms) {
  if (current_mode() == Mode::manual) {
    manual_now += ms;
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // When a signal interrupts it, nanosleep writes the time left into ts, so the next round sleeps
  // only the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void use_manual_clock(Millis start) {
  mode = Mode::manual;
  manual_now = start;
}
void use_real_clock() { mode = Mode::real; }
bool manual_clock_active() { return current_mode() == Mode::manual; }
// Stores the value without switching clocks; use_manual_clock() overwrites it with its own start.
void set_manual_time(Millis now) { manual_now = now; }
void advance_manual_time(Millis ms) { manual_now += ms; }

}  // namespace platform
