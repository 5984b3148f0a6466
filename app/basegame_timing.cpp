// Frame timing of the application object: thirty buckets rolled once a second into
// per-frame figures, the statistics line and the fps log.
#include <cstring>

#include "app/basegame.h"
#include "app/core/app_time.h"
#include "app/setup_seams.h"

// Adds to the running period. last keeps the newest sample and maximum the longest; a bucket out
// of range is ignored.
void basegame::add_timing(int bucket, std::uint32_t ms) {
  if (bucket < 0 || bucket >= TIMING_BUCKETS) return;
  timing_bucket& b = timing[bucket];
  b.total += ms;
  b.last = ms;
  if (ms > b.maximum) b.maximum = ms;
}

void basegame::set_timing_last(int bucket, std::uint32_t v) {
  if (bucket >= 0 && bucket < TIMING_BUCKETS) timing[bucket].last = v;
}
// This is the last complete period; get_timing_total gives the one still running.
std::uint32_t basegame::get_timing_period_total(int bucket) const {
  return bucket >= 0 && bucket < TIMING_BUCKETS ? timing[bucket].previous_total : 0;
}
std::uint32_t basegame::get_timing_last(int bucket) const {
  return bucket >= 0 && bucket < TIMING_BUCKETS ? timing[bucket].last : 0;
}
std::uint32_t basegame::get_timing_total(int bucket) const {
  return bucket >= 0 && bucket < TIMING_BUCKETS ? timing[bucket].total : 0;
}

void basegame::reset_timing() {
  std::memset(frame_counters, 0, sizeof frame_counters);
  for (timing_bucket& b : timing) {
    // The counted and held marks are not cleared, so setup_timing need not be called again.
    b.total = b.previous_total = b.start = b.last = b.maximum = b.previous_maximum = 0;
  }
}

void basegame::setup_timing() {
  // These buckets add up to the accounted time. Counting 6 or 7 as well would take in time that is
  // already treated as part of bucket 2.
  for (int i : {1, 2, 3, 10, 13}) timing[i].counted = 1;
  // Buckets 0 and 4 are worked out by update_timing_stats, not rolled.
  for (int i : {0, 4}) timing[i].held = 1;
}

void basegame::update_timing_stats() {
  const std::uint32_t now = app_time_ms();
  // Roll every bucket that is not held; sum the ones counted in the total.
  std::uint32_t sum = 0;
  for (timing_bucket& b : timing) {
    // Rolling bucket 0 here would set its start to now, and the period below would come out as 0.
    if (b.held) continue;
    b.previous_total = b.total;
    b.previous_maximum = b.maximum;
    b.total = b.maximum = 0;
    b.start = now;
    if (b.counted) sum += b.previous_total;
  }
  // The period, time not accounted for, drawing other than the two views.
  timing_bucket& whole = timing[0];
  // The first call has no earlier start, so the counted sum serves as the period.
  std::uint32_t period = whole.start ? now - whole.start : sum;
  whole.previous_total = period;
  whole.start = now;
  // With a period of 1000 and 940 accounted for, 60 is left. The test keeps the unsigned
  // subtraction from wrapping when the sum is larger.
  timing[4].previous_total = period > sum ? period - sum : 0;
  // Done in signed 64 bits because the parts can exceed the whole: 100 - 80 - 40 gives -20, which
  // is stored as 0.
  std::int64_t other = std::int64_t(timing[2].previous_total) - timing[6].previous_total -
                       timing[7].previous_total;
  timing[9].previous_total = other > 0 ? std::uint32_t(other) : 0;
  // Rates per second.
  auto rate = [period](std::uint32_t count, std::uint32_t fallback) -> std::uint32_t {
    // Whole milliseconds per item are taken first, so rates move in steps: 60 in 1000 ms is 16 ms
    // each, which gives 62. The fallback covers a zero period, a zero count and more items than
    // milliseconds, where a division by zero would follow.
    if (period && count && period / count) return 1000 / (period / count);
    return fallback;
  };
  // Entries 0 to 2 count the running period, 3 to 5 keep the previous one and 6 to 8 hold the
  // rates.
  frame_counters[6] = rate(frame_counters[0], 1000);
  frame_counters[7] = rate(frame_counters[1], 0);
  frame_counters[8] = rate(frame_counters[2], 0);
  // The statistics line; the fps log while a game is shown.
  format_frame_stats();
  if (fps_log && game_mode == 4) {
    unsigned long counts[4] = {0, 0, 0, 0};
    seam::world_object_counts(*this, counts);
    const std::uint32_t u = frame_counters[1];
    // The log divides by frame_counters[1], while the statistics line divides by
    // frame_counters[0]. A zero divisor gives 0.
    auto per = [u](std::uint32_t v) -> unsigned long { return u ? v / u : 0; };
    const timing_bucket* t = timing;
    // The constant zeros and the closing -1 values hold their columns in place, so values and
    // formats must stay in step.
    std::fprintf(fps_log,
                 "%lu, %ld, %ld, %ld, %ld, %d, %d, %d, %d, %lu, %lu, %lu, %lu, %lu, %lu, %lu, %lu, "
                 "%lu, %lu, %lu, %lu, %lu, %lu, %lu, %lu, %lu, %lu, %d, %d, %d \n",
                 (unsigned long)seam::world_time(*this), 0L, 0L, 0L, 0L, int(counts[0]),
                 int(counts[1]), int(counts[2]), int(counts[3]), (unsigned long)u,
                 (unsigned long)frame_counters[2], (unsigned long)frame_counters[7],
                 (unsigned long)frame_counters[8], per(t[6].previous_total),
                 (unsigned long)t[6].previous_maximum, per(t[7].previous_total),
                 (unsigned long)t[7].previous_maximum, per(t[3].previous_total),
                 (unsigned long)t[3].previous_maximum, per(t[1].previous_total),
                 (unsigned long)t[1].previous_maximum,
                 per(t[10].previous_total + t[12].previous_total),
                 (unsigned long)(t[10].previous_maximum + t[12].previous_maximum),
                 per(t[13].previous_total), (unsigned long)t[13].previous_maximum,
                 per(t[4].previous_total), (unsigned long)t[4].previous_maximum, 0, -1, -1);
    std::fflush(fps_log);
  }
  // This period's counters become the previous ones.
  for (int i = 0; i < 3; ++i) {
    // This has to come last, since the rates, the statistics line and the log all read entries 0
    // to 2.
    frame_counters[3 + i] = frame_counters[i];
    frame_counters[i] = 0;
  }
}

void basegame::format_frame_stats() {
  // A period without frames divides by 1. Otherwise 480 ms over 60 frames shows as 8.
  std::uint32_t f = frame_counters[0] ? frame_counters[0] : 1;
  const timing_bucket* t = timing;
  // fps comes from the rate in entry 6, so the rates must be worked out before this call. A longer
  // line is cut to fit status_text.
  std::snprintf(status_text, sizeof status_text,
                "fps=%lu, rend=%lu, view=%lu, map=%lu, scr=%lu, upd=%lu, snd=%lu, misc=%lu, oth=%lu, tot=%lu",
                (unsigned long)frame_counters[6], (unsigned long)(t[2].previous_total / f),
                (unsigned long)(t[6].previous_total / f), (unsigned long)(t[7].previous_total / f),
                (unsigned long)(t[3].previous_total / f), (unsigned long)(t[1].previous_total / f),
                (unsigned long)(t[10].previous_total / f), (unsigned long)(t[13].previous_total / f),
                (unsigned long)(t[4].previous_total / f), (unsigned long)(t[0].previous_total / f));
}

void basegame::show_frame_stats() {
  if (main_window) platform::set_window_title(main_window, status_text);
}
