// The interval sampler: a ring walked backwards from the slot before the newest sample.
#include "app/core/timing_sampler.h"

#include "app/core/app_time.h"

// Measures the milliseconds between successive sample() calls and keeps them in a ring for later
// statistics. sample() fills the ring, the extremes and the log, while average() leaves its result
// in last_average_ for the next log line.
timing_sampler::timing_sampler() {
  last_time_ = start_a_ = start_b_ = app_time_ms();
}

timing_sampler::~timing_sampler() { close_log(); }

std::uint32_t timing_sampler::sample() {
  std::uint32_t now = app_time_ms();
  std::uint32_t interval = now - last_time_;
  // Two calls within the same millisecond store nothing, so a zero never becomes the minimum.
  if (interval == 0) return 0;
  last_time_ = now;
  // Advancing before the write keeps slot_ on the newest sample; after slot 100 comes slot 0.
  slot_ = slot_ >= SLOTS - 1 ? 0 : slot_ + 1;
  samples_[slot_] = interval;
  last_interval_ = interval;
  if (interval < minimum_) minimum_ = interval;
  if (interval > maximum_) maximum_ = interval;
  if (log_file_)
    std::fprintf(log_file_, "%ld,%ld,%s\n", long(interval), long(last_average_),
                 turn_text_ ? turn_text_() : "");
  return interval;
}

void timing_sampler::restart() { last_time_ = app_time_ms(); }

std::uint32_t timing_sampler::elapsed() const { return app_time_ms() - last_time_; }

std::uint32_t timing_sampler::average(int n) {
  if (n < 1 || n > SLOTS - 1) return 0;
  std::uint32_t sum = 0;
  int s = slot_;
  for (int i = 0; i < n; ++i) {
    s = s - 1 <= 0 ? SLOTS - 1 : s - 1;
    sum += samples_[s];
  }
  last_average_ = sum / std::uint32_t(n);
  return last_average_;
}

void timing_sampler::format_stats(int n) {
  std::uint32_t lo = 0, hi = 0, avg = 0;
  if (n >= 1 && n <= SLOTS - 1) {
    // Any interval below 999999 ms replaces this start value.
    lo = 999999;
    std::uint32_t sum = 0;
    int s = slot_;
    for (int i = 0; i < n; ++i) {
      s = s - 1 <= 0 ? SLOTS - 1 : s - 1;
      std::uint32_t v = samples_[s];
      sum += v;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    avg = sum / std::uint32_t(n);
  }
  std::snprintf(status_, sizeof status_, "Lo=%d < Avg=%d > Hi=%d of %d", int(lo), int(avg), int(hi), n);
}

void timing_sampler::close_log() {
  if (log_file_) {
    // The sampler closes the file it was given; clearing the pointer lets the destructor call this
    // again.
    std::fclose(log_file_);
    log_file_ = nullptr;
  }
}
