// The program's one millisecond clock: 32-bit, monotonic, wrapping after ~49.7 days.
// Everything that reads time (window timers, scripted input, the game) reads it here, so a
// test can switch to the manual clock and drive time itself.
#pragma once

#include <cstdint>

namespace platform {

using Millis = std::uint32_t;

// Milliseconds since an arbitrary start; wraps around. Compare with time_diff, never with <.
Millis time_ms();

// later - earlier as a signed value: correct across the wrap while the two are less than
// ~24.8 days apart.
inline std::int32_t time_diff(Millis later, Millis earlier) {
  return static_cast<std::int32_t>(later - earlier);
}
// True once now has reached or passed the deadline.
inline bool time_reached(Millis now, Millis deadline) { return time_diff(now, deadline) >= 0; }
// Milliseconds since a past time, unsigned (wrap-safe).
inline Millis time_since(Millis earlier) { return time_ms() - earlier; }

// Timer resolution requests are accepted and counted; the clock is always 1 ms here.
void begin_timer_resolution(unsigned ms);
void end_timer_resolution(unsigned ms);

// Sleeps on the real clock; on the manual clock it advances the manual time instead, so
// code that waits for time to pass still progresses deterministically.
void sleep_ms(Millis ms);

// The manual clock. On the null backend it is in use from the start (at time 0) unless the
// environment variable SKARN_CLOCK is "real"; on the sdl backend the real clock is.
void use_manual_clock(Millis start);
void use_real_clock();
bool manual_clock_active();
void set_manual_time(Millis now);
void advance_manual_time(Millis ms);

}  // namespace platform
