// The timeline's columns (see the header).
#include "screens/timeline_columns.h"

#include <cstdio>

namespace timeline {

// A width of 361 leaves 300 pixels; for 400 samples that gives 300 columns, 100 drops and a drop
// ratio of 4. Without samples or room, columns stays 0 and kept_samples returns nothing.
Scale make_scale(int panel_width, int samples) {
  Scale s;
  const int a = panel_width - LABEL_MARGIN;
  if (samples <= 0 || a <= 0) return s;
  s.pixels_per_sample = float(a) / float(samples);
  if (s.pixels_per_sample >= 1.0f) {
    s.columns = samples;
    return s;
  }
  s.pixels_per_sample = 1.0f;
  s.columns = a;
  s.drops = samples - a;
  s.drop_ratio = float(samples) / float(samples - a);
  return s;
}

std::vector<int> kept_samples(const Scale& scale, int samples, const std::function<bool(int)>& has_event) {
  std::vector<int> kept;
  const int r = int(scale.drop_ratio);
  const float fraction = scale.drop_ratio - float(r);
  // One drop follows each run of kept samples: ratio 4 keeps 3, then drops 1. An event at the due
  // sample delays the drop to the next sample without one.
  int run = r <= 1 ? 1 : r - 1;
  float carry = 0;
  int dropped = 0, since_drop = 0;
  for (int s = 0; s < samples && int(kept.size()) < scale.columns; ++s) {
    const bool drop = scale.drops > 0 && dropped < scale.drops && !(has_event && has_event(s)) && since_drop >= run;
    if (drop) {
      ++dropped;
      since_drop = 0;
      run = r - 1 < 1 ? 1 : r - 1;
      // The ratio's fraction is saved up until it lengthens a run by one: at 2.5 the runs go 1, 1,
      // 2, 1, 2.
      carry += fraction;
      if (carry >= 1.0f) {
        ++run;
        carry -= 1.0f;
      }
      continue;
    }
    kept.push_back(s);
    ++since_drop;
  }
  return kept;
}

int label_interval(int columns) { return columns > 11 ? int(float(columns - 1) * 0.083333336f) : 1; }

// Seconds are cut off, not rounded: 3725 gives "1:02" and 59 gives "0:00".
std::string time_text(int32_t seconds) {
  long hours = 0, minutes = 0;
  if (seconds >= 3600) {
    hours = seconds / 3600;
    minutes = seconds / 60 - 60 * hours;
  } else if (seconds >= 60) {
    minutes = seconds / 60;
  }
  char text[52];
  std::snprintf(text, sizeof text, "%1ld:%02ld", hours, minutes);
  return text;
}

}  // namespace timeline
