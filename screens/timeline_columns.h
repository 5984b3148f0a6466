// How the timeline panel fits a game's history samples into its plot: one pixel column per
// sample while they fit, else some samples dropped evenly (never one with an event), and
// the time mark texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace timeline {

// The plot is the panel's width less 61 pixels of labels and margin.
constexpr int LABEL_MARGIN = 61;

struct Scale {
  float pixels_per_sample = 1.0f;
  int columns = 0;
  int drops = 0;
  float drop_ratio = 0;
};
Scale make_scale(int panel_width, int samples);

// The samples kept as columns, in order; has_event tells whether any player has an event at
// a sample (such a sample is never dropped).
std::vector<int> kept_samples(const Scale& scale, int samples, const std::function<bool(int sample)>& has_event);

// The label interval of the kept columns.
int label_interval(int columns);

// The time mark text of a game time in seconds: "h:mm".
std::string time_text(int32_t seconds);

}  // namespace timeline
