// Frame timing buckets of the application object and the interval sampler used by the
// communications handler's turn timing.
#pragma once

#include <cstdint>
#include <cstdio>

// One per-frame timing bucket: milliseconds summed over the current one-second period.
struct timing_bucket {
  std::uint32_t total = 0;
  std::uint32_t previous_total = 0;
  std::uint32_t start = 0;
  std::uint32_t counted = 0;  // counted in the sum of accounted time
  std::uint32_t held = 0;     // computed at the roll, not rolled over
  std::uint32_t last = 0;
  std::uint32_t maximum = 0;
  std::uint32_t previous_maximum = 0;
};

// A ring of 101 millisecond intervals with minimum, maximum and average.
class timing_sampler {
 public:
  static constexpr int SLOTS = 101;

  timing_sampler();
  ~timing_sampler();
  timing_sampler(const timing_sampler&) = delete;
  timing_sampler& operator=(const timing_sampler&) = delete;

  // The interval since the last sample in ms, stored in the next slot; 0 (nothing stored)
  // when no time has passed.
  std::uint32_t sample();
  void restart();
  std::uint32_t elapsed() const;
  // Average of the n samples before the newest one; 0 for n outside 1 to 100.
  std::uint32_t average(int n);
  // "Lo=%d < Avg=%d > Hi=%d of %d" over the same samples into the status text.
  void format_stats(int n);
  void close_log();

  // The turn text written with each sample to the log file (set by the owner).
  void set_log_file(std::FILE* f) { log_file_ = f; }
  void set_turn_text(const char* (*source)()) { turn_text_ = source; }

  const char* status_text() const { return status_; }
  std::uint32_t minimum() const { return minimum_; }
  std::uint32_t maximum() const { return maximum_; }
  std::uint32_t last_interval() const { return last_interval_; }
  int current_slot() const { return slot_; }

 private:
  char status_[256] = {};
  std::uint32_t minimum_ = 99999;
  std::uint32_t maximum_ = 0;
  std::uint32_t last_interval_ = 0;
  std::uint32_t samples_[SLOTS] = {};
  int slot_ = 0;
  std::uint32_t last_time_ = 0;
  std::uint32_t start_a_ = 0, start_b_ = 0;
  std::FILE* log_file_ = nullptr;
  std::uint32_t last_average_ = 0;
  const char* (*turn_text_)() = nullptr;
};
