// The turn-timing controller: how many world steps (Buf) of how many ms (Gran) a turn is cut
// into, measured from every player's latency and frame time, changed by the host for a turn
// far enough ahead that every machine switches at the same turn boundary.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class KVO_Comm_Handler;

// An interval timer: laps record the ms since the last lap or restart in a ring of 101.
class Comm_Interval_Clock {
 public:
  Comm_Interval_Clock();
  void lap();
  void restart();
  std::uint32_t elapsed() const;
  // The average of the last n intervals (0 when none).
  int average(int n) const;
  std::string summary(int n) const;

 private:
  std::array<int, 101> ring_{};
  int count_ = 0, next_ = 0;
  std::uint32_t start_;
};

class KVO_Comm_Speed {
 public:
  explicit KVO_Comm_Speed(KVO_Comm_Handler* handler);

  void record_latency(int player, int ms);
  void set_player_speed(int player, int frame_time, int estimate_units);
  int get_player_speed(int player) const;     // -1 when not present or out of range
  int get_player_latency_raw(int player) const;  // 0 outside 1..9
  int latency_units();
  int frame_time() const;
  void set_pending(int sub_steps, int granularity, int turn);
  void set_adjustments_enabled(int flag) { adjustments_enabled = flag; }
  void start_turn();
  int next_step(std::uint32_t turn);
  int first_step();
  void note_wait();
  // The host's computation; 1 when the timing changes (out values filled).
  int compute_timing(int* out_granularity, int* out_sub_steps, bool apply);
  std::string stats_latency() const;
  std::string stats_turn() const;

  KVO_Comm_Handler* handler;
  Comm_Interval_Clock turn_clock, step_clock;
  int adjustments_enabled = 1;
  int buf = 10;   // sub-steps per turn
  int gran = 90;  // ms per world step
  int remaining = 0;
  int pending_sub = 0, pending_gran = 0, pending_turn = 0;
  std::array<int, 10> latency{};
  std::array<int, 10> frame{}, estimate{};
  int largest_latency = 500;
  int computations = 0;
  int applied_changes = 0;
  int step_returned = 0;
};
