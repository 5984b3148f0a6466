// Turn timing: measuring, the host's computation, and the sub-steps of a turn.
#include "comm/kvo_comm_speed.h"

#include <algorithm>
#include <cstdio>

#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

// Measures intervals and paces the sub-steps of each turn. Comm_Interval_Clock keeps recent laps
// in a ring, and KVO_Comm_Speed uses one clock for turns and one for the work done per sub-step.
// start_turn loads remaining from buf, and next_step then hands out gran milliseconds whenever a
// sub-step is due. On the host, compute_timing derives a new pair from the reported frame times
// and estimates and schedules it for a later turn, where start_turn puts it into effect.
Comm_Interval_Clock::Comm_Interval_Clock() : start_(platform::time_ms()) {}

void Comm_Interval_Clock::lap() {
  std::uint32_t now = platform::time_ms();
  // Unsigned subtraction keeps the interval right when the millisecond counter wraps.
  ring_[std::size_t(next_)] = int(now - start_);
  next_ = (next_ + 1) % int(ring_.size());
  count_ = std::min(count_ + 1, int(ring_.size()));
  start_ = now;
}
void Comm_Interval_Clock::restart() { start_ = platform::time_ms(); }
std::uint32_t Comm_Interval_Clock::elapsed() const { return platform::time_ms() - start_; }
int Comm_Interval_Clock::average(int n) const {
  n = std::min(n, count_);
  if (n <= 0) return 0;
  long long sum = 0;
  // Walks back from the newest lap; adding the ring size keeps the index from going negative when
  // next_ is 0.
  for (int i = 1; i <= n; ++i) sum += ring_[std::size_t((next_ - i + int(ring_.size())) % int(ring_.size()))];
  return int(sum / n);
}
std::string Comm_Interval_Clock::summary(int n) const {
  n = std::min(n, count_);
  int lo = 0, hi = 0;
  for (int i = 1; i <= n; ++i) {
    int v = ring_[std::size_t((next_ - i + int(ring_.size())) % int(ring_.size()))];
    // The first sample seeds lo, because the initial 0 would otherwise always win.
    lo = i == 1 ? v : std::min(lo, v);
    hi = std::max(hi, v);
  }
  char text[96];
  std::snprintf(text, sizeof text, "Lo=%d < Avg=%d > Hi=%d of %d", lo, average(n), hi, n);
  return text;
}

KVO_Comm_Speed::KVO_Comm_Speed(KVO_Comm_Handler* handler) : handler(handler) { latency.fill(30); }

void KVO_Comm_Speed::record_latency(int player, int ms) {
  if (player < 1 || player > 9) return;
  ms = std::min(ms, 6000);
  if (handler->turn > 6) ms = std::max(ms, 30);
  latency[std::size_t(player)] = ms;
}

// Both values are cut to one byte, and the estimate arrives in tens of milliseconds: 12 is stored
// as 120.
void KVO_Comm_Speed::set_player_speed(int player, int frame_time, int estimate_units) {
  if (player < 1 || player > 9) return;
  frame[std::size_t(player)] = frame_time & 0xFF;
  estimate[std::size_t(player)] = 10 * (estimate_units & 0xFF);
}

int KVO_Comm_Speed::get_player_speed(int player) const {
  if (player < 1 || player > 9 || !handler->is_player_present(player)) return -1;
  return latency[std::size_t(player)];
}
int KVO_Comm_Speed::get_player_latency_raw(int player) const {
  return player >= 1 && player <= 9 ? latency[std::size_t(player)] : 0;
}

// The worst latency in tens of milliseconds, rounded: 127 gives 13. The clamp keeps it between 1
// and what a byte holds.
int KVO_Comm_Speed::latency_units() {
  int largest = 0;
  for (int p = 1; p <= 9; ++p)
    if (handler->is_player_present(p)) largest = std::max(largest, latency[std::size_t(p)]);
  largest_latency = largest;
  return std::clamp((largest + 5) / 10, 1, 255);
}

int KVO_Comm_Speed::frame_time() const { return step_clock.average(50); }

// A turn of 0 means nothing is pending; a second request is ignored until the first has been
// applied.
void KVO_Comm_Speed::set_pending(int sub_steps, int granularity, int turn) {
  if (pending_turn != 0) return;
  pending_sub = sub_steps;
  pending_gran = granularity;
  pending_turn = turn;
}

void KVO_Comm_Speed::start_turn() {
  turn_clock.lap();
  if (pending_turn != 0) {
    computations = 0;
    if (int(handler->turn) >= pending_turn) {
      buf = pending_sub;
      gran = pending_gran;
      pending_turn = pending_sub = pending_gran = 0;
      ++applied_changes;
    }
  }
  remaining = buf;
}

// Returns 0 both when the turn is used up and when it is too early. The step clock laps only after
// a step was handed out, so idle polling does not count as work.
int KVO_Comm_Speed::next_step(std::uint32_t) {
  if (step_returned) step_clock.lap();
  else step_clock.restart();
  if (remaining <= 0) {
    step_returned = 0;
    return 0;
  }
  // Counted from the start of the turn: with buf 4 and gran 50 the steps fall due at 0, 50, 100
  // and 150 ms, and a late caller catches up at once.
  std::uint32_t due = std::uint32_t((buf - remaining) * gran);
  if (handler->unpaced_turns || turn_clock.elapsed() >= due) {
    --remaining;
    step_returned = 1;
    return gran;
  }
  step_returned = 0;
  return 0;
}

int KVO_Comm_Speed::first_step() {
  step_returned = 1;
  if (handler->turn > 6) gran = std::max(gran, 30);
  return gran;
}

void KVO_Comm_Speed::note_wait() {
  step_clock.restart();
  step_returned = 0;
}

// Declines unless this is the host, nothing is pending and turn + turn_buffer is at least 20; the
// first four calls after a change only count.
int KVO_Comm_Speed::compute_timing(int* out_granularity, int* out_sub_steps, bool apply) {
  if (!handler->host || pending_turn != 0 || int(handler->turn) + handler->turn_buffer < 20) return 0;
  if (++computations < 5) return 0;
  int f = 30, e = 30;
  for (int p = 1; p <= 9; ++p)
    if (handler->is_player_present(p)) {
      f = std::max(f, frame[std::size_t(p)]);
      e = std::max(e, estimate[std::size_t(p)]);
    }
  // A worst frame time of 62 gives 60; a difference under 10 ms keeps the current granularity.
  int g = std::min((f + 5) / 10 * 10, 150);
  if (std::abs(g - gran) < 10) g = gran;
  g = std::max(g, 30);
  int l = std::max(250 / g + 1, 4);
  int m = 2000 / g;
  int o = std::max(std::min((e + 100) / g, m), l);
  int t = g * o, u = buf * gran;
  // Limits the change in turn length: going from 1500 ms towards 500 at 50 ms per step stops at 25
  // steps, or 1250 ms. Growth may reach 750 ms at a time.
  if (t < u && u - t > 250) {
    o = std::max(std::max(std::abs(u - 250), 250) / g, l);
  } else if (t > u && t - u > 750) {
    o = std::min(std::min(u + 750, 2000) / g, m);
  }
  if (g == gran && o == buf) return 0;
  *out_granularity = g;
  *out_sub_steps = o;
  if (apply && adjustments_enabled && pending_turn == 0) {
    // The switch is set turn_buffer turns ahead, and the same turn number is sent out with it.
    int at = int(handler->turn) + handler->turn_buffer;
    set_pending(o, g, at);
    handler->send_speed(o, g, at);
  }
  return 1;
}

std::string KVO_Comm_Speed::stats_latency() const {
  std::string s = "Latency> ";
  char part[32];
  for (int p = 1; p <= 9; ++p)
    if (handler->is_player_present(p)) {
      std::snprintf(part, sizeof part, "P%d=%d ", p, latency[std::size_t(p)]);
      s += part;
    }
  return s;
}

std::string KVO_Comm_Speed::stats_turn() const {
  char text[160];
  std::snprintf(text, sizeof text, "Buf=%3d / %3d * Gran=%3dms = turn %4dms   %s", remaining, buf, gran, buf * gran,
                step_clock.summary(50).c_str());
  return text;
}
