// Player history: ticks, samples, events, battle detection and trimming, the record.
#include "world/vorsk_player_history.h"

#include <cmath>
#include <cstring>

#include "app/core/compressed_stream.h"
#include "media/kvo_sprite_world.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

namespace {
// The position in this list is the position in baselines, which is written to the saved record, so
// reordering it would mix up the values of existing records.
constexpr std::array<int32_t, 8> BASELINE_ATTRIBUTES{{43, 172, 155, 153, 20, 170, 154, 152}};
// Attributes read from a saved game can hold any value: large ones are clamped, not cast.
int32_t trunc_i(float v) { return std::isfinite(v) ? sprite_float_to_int(v) : 0; }
}  // namespace

// Copies the bit pattern and does not convert the value, because battle events keep floats in
// integer fields. 1.0 becomes 0x3F800000; history_bits_float reverses it.
int32_t history_float_bits(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}
float history_bits_float(int32_t bits) {
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// A negative h starts a new history from the player's present values. Otherwise the record is read
// in exactly the order that write uses, replacing those values.
VORSK_Player_History::VORSK_Player_History(KVO_Player* p, int h) : player(p) {
  take_baselines();
  for (size_t k = 0; k < 8; ++k) {
    category_a[k] = trunc_i(p ? p->attribute(int32_t(110 + k)) : 0);
    category_b[k] = trunc_i(p ? p->attribute(int32_t(126 + k)) : 0);
  }
  if (h < 0) return;
  (void)cs::read_u8(h);
  const int32_t count = cs::read_i32(h);
  further_value = cs::read_i32(h);
  const int32_t stored_capacity = cs::read_i32(h);
  (void)cs::read_u8(h);
  // Four bytes a sample: counts past what a record can hold are damage.
  if (count < 0 || count > (1 << 22) || stored_capacity < 0 || stored_capacity > (1 << 22)) {
    // Reports the failure and stops reading; the history keeps its fresh baselines and no samples.
    stream_read_failed = 1;
    return;
  }
  // The stored capacity may be below the count, so the larger one is taken.
  capacity = std::max(stored_capacity, count);
  // A count the record does not hold stops at its end, not after millions of empty reads.
  samples.clear();
  // Reserves at most 4096 places before any sample is read, so a wrong count cannot claim much
  // memory; a longer list grows as it is read.
  samples.reserve(size_t(std::min(count, 4096)));
  for (int32_t i = 0; i < count && !stream_read_failed; ++i) {
    Sample s;
    s.first = cs::read_i16(h);
    s.second = cs::read_i16(h);
    samples.push_back(s);
  }
  const int32_t events_count = cs::read_i32(h);
  if (events_count < 0 || events_count > (1 << 22)) {
    stream_read_failed = 1;
    return;
  }
  for (int32_t i = 0; i < events_count && !stream_read_failed; ++i) {
    VORSK_History_Event e;
    e.kind = cs::read_u8(h);
    e.sample_index = cs::read_i32(h);
    e.first = cs::read_i32(h);
    e.second = cs::read_i32(h);
    e.third = cs::read_f32(h);
    e.world_time = cs::read_u32(h);
    events.push_back(e);
  }
  // From here the sizes are fixed by the arrays themselves, so changing an array's length changes
  // the record's layout.
  for (int32_t& v : baselines) v = cs::read_i32(h);
  for (int32_t& v : further) v = cs::read_i32(h);
  in_battle = cs::read_i32(h);
  tick_counter = cs::read_i32(h);
  for (int32_t& v : loss_baselines) v = cs::read_i32(h);
  for (int16_t& v : values_a) v = cs::read_i16(h);
  for (int32_t& v : category_a) v = cs::read_i32(h);
  for (int16_t& v : values_b) v = cs::read_i16(h);
  for (int32_t& v : category_b) v = cs::read_i32(h);
  intensity = cs::read_f32(h);
  for (int32_t& v : sums32) v = cs::read_i32(h);
  for (int16_t& v : sums16) v = cs::read_i16(h);
  (void)cs::read_u8(h);
}

// Each field must match the constructor's reads in order and width. The bytes 11, 22 and 33 are
// read back there without being compared.
void VORSK_Player_History::write(int h) const {
  cs::write_u8(h, 11);
  cs::write_i32(h, get_sample_count());
  cs::write_i32(h, further_value);
  cs::write_i32(h, capacity);
  cs::write_u8(h, 22);
  for (const Sample& s : samples) {
    cs::write_i16(h, s.first);
    cs::write_i16(h, s.second);
  }
  cs::write_i32(h, int32_t(events.size()));
  for (const VORSK_History_Event& e : events) {
    cs::write_u8(h, e.kind);
    cs::write_i32(h, e.sample_index);
    cs::write_i32(h, e.first);
    cs::write_i32(h, e.second);
    cs::write_f32(h, e.third);
    cs::write_u32(h, e.world_time);
  }
  for (int32_t v : baselines) cs::write_i32(h, v);
  for (int32_t v : further) cs::write_i32(h, v);
  cs::write_i32(h, in_battle);
  cs::write_i32(h, tick_counter);
  for (int32_t v : loss_baselines) cs::write_i32(h, v);
  for (int16_t v : values_a) cs::write_i16(h, v);
  for (int32_t v : category_a) cs::write_i32(h, v);
  for (int16_t v : values_b) cs::write_i16(h, v);
  for (int32_t v : category_b) cs::write_i32(h, v);
  cs::write_f32(h, intensity);
  for (int32_t v : sums32) cs::write_i32(h, v);
  for (int16_t v : sums16) cs::write_i16(h, v);
  cs::write_u8(h, 33);
}

void VORSK_Player_History::take_baselines() {
  for (size_t i = 0; i < 8; ++i) baselines[i] = trunc_i(player ? player->attribute(BASELINE_ATTRIBUTES[i]) : 0);
  // The two values become the pool against which tick measures the losses of the next interval.
  loss_baselines = {trunc_i(player ? player->attribute(164) : 0), trunc_i(player ? player->attribute(165) : 0)};
}

// Falls back to 25 ticks without a player or when the world is of another kind.
int32_t VORSK_Player_History::interval() const {
  const auto* w = player ? dynamic_cast<const VORSK_World*>(player->world) : nullptr;
  return w ? w->history_interval() : 25;
}
uint32_t VORSK_Player_History::world_time() const { return player && player->world ? player->world->time : 0; }

// A nonzero flag stores a default sample, so the number of samples still advances with time. The
// capacity is only a number kept for the record, as the vector grows by itself.
void VORSK_Player_History::add_sample(int flag, float first, float second) {
  if (get_sample_count() >= capacity) capacity += GROWTH;
  Sample s;
  if (flag == 0) {
    s.first = int16_t(trunc_i(first));
    s.second = int16_t(trunc_i(second));
  }
  samples.push_back(s);
}

// With a nonzero flag a valid index returns true but leaves first and second as they were.
bool VORSK_Player_History::get_sample(int flag, int32_t index, float& first, float& second) const {
  if (index < 0 || index >= get_sample_count()) return false;
  if (flag == 0) {
    first = samples[size_t(index)].first;
    second = samples[size_t(index)].second;
  }
  return true;
}

void VORSK_Player_History::add_event(uint8_t kind, int32_t first, int32_t second, uint8_t third) {
  // An event is tied to a sample, so before the first sample it is dropped.
  if (samples.empty()) return;
  // New events go to the front, so the list runs from newest to oldest. The index stored is the
  // sample count, which makes it the 1-based number of the latest sample.
  events.insert(events.begin(), {kind, get_sample_count(), world_time(), first, second, float(third)});
  if (kind == 11) trim_battles();
}

// Returns the newest event of the kind. The pointer goes into the vector and is valid only until
// events are added or removed.
const VORSK_History_Event* VORSK_Player_History::find_event(uint8_t kind) const {
  for (const auto& e : events)
    if (e.kind == kind) return &e;
  return nullptr;
}
// Events are numbered from 1, the newest first; other numbers give null.
const VORSK_History_Event* VORSK_Player_History::get_event(int32_t n) const {
  return n >= 1 && n <= int32_t(events.size()) ? &events[size_t(n - 1)] : nullptr;
}
const VORSK_History_Event* VORSK_Player_History::find_event_at(int32_t index) const {
  for (const auto& e : events)
    if (e.sample_index == index) return &e;
  return nullptr;
}
// Gives the 1-based position of the first match and the number of matches. When there are none it
// returns false with position -1 and count 255.
bool VORSK_Player_History::find_events_at(int32_t index, int32_t& position, int32_t& count) const {
  position = -1;
  count = 0;
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].sample_index == index) {
      if (position < 0) position = int32_t(i) + 1;
      ++count;
    }
  if (count == 0) count = 255;
  return position > 0;
}

// Keeps at most three battles. It must run right after a battle was put at the front, and it
// returns false when that new battle is the one removed.
bool VORSK_Player_History::trim_battles() {
  if (events.empty()) return false;
  events.front().third = 1.0f;
  std::vector<size_t> battles;
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].kind == 11) battles.push_back(i);
  if (battles.size() <= 3) return true;
  // E and the two next most recent battles: drop the weakest older one below E, else E.
  const float mine = history_bits_float(events.front().second);
  // 0 can stand for no choice because index 0 is the new battle itself, which is not compared.
  size_t drop = 0;
  float largest = 0;
  // A new battle of 0.5 against 0.4 and 0.2 removes the 0.2 one, the largest gap. Against 0.6 and
  // 0.7 nothing is weaker, so the new one goes.
  for (size_t k = 1; k < 3; ++k) {
    const float diff = mine - history_bits_float(events[battles[k]].second);
    if (diff > 0 && diff > largest) largest = diff, drop = battles[k];
  }
  if (drop) {
    events.erase(events.begin() + std::ptrdiff_t(drop));
    return true;
  }
  events.erase(events.begin());
  return false;
}

void VORSK_Player_History::tick() {
  if (++tick_counter < interval()) return;
  // Subtracting keeps any ticks beyond the interval for the next round, where setting 0 would lose
  // them.
  tick_counter -= interval();
  KVO_Player* p = player;
  if (!p) return;
  if (p->attribute(37) + p->attribute(40) >= 0) add_sample(0, float(trunc_i(p->attribute(37))), float(trunc_i(p->attribute(40))));
  else add_sample(0, 0, 0);
  // Change of an attribute since the last sampling; a number not in the baseline list gives 0.
  auto delta = [&](int32_t attribute) {
    for (size_t i = 0; i < 8; ++i)
      if (BASELINE_ATTRIBUTES[i] == attribute) return trunc_i(p->attribute(attribute)) - baselines[i];
    return 0;
  };
  const int32_t d20 = delta(20), d170 = delta(170), d43 = delta(43), d172 = delta(172), d154 = delta(154),
                d152 = delta(152), d155 = delta(155), d153 = delta(153);
  // Uses the values taken at the previous sampling, so losses are set against what stood before
  // them.
  const int32_t pool = loss_baselines[0] + loss_baselines[1];
  float r1 = 0, r2 = 0;
  if (pool > 0) {
    r1 = float(d170 + d172) / float(pool);
    r2 = float(d153 + d152 + d172 + d170) / float(pool);
  }
  // A battle lasts as long as each interval loses at least 12 percent of the pool. With a pool of
  // 200, 30 lost gives 0.15 and continues it, while 20 gives 0.10 and ends it.
  if (r1 >= 0.12f) {
    in_battle = 1;
    sums32[0] += d152 + d170;
    sums32[1] += d153 + d172;
    sums16[0] = int16_t(sums16[0] + d154 + d20);
    sums16[1] = int16_t(sums16[1] + d155 + d43);
    intensity += r2;
  } else if (in_battle) {
    // A battle is recorded once it is over, and only if its summed intensity reaches 0.15; a
    // smaller one is just cleared.
    if (intensity >= 0.15f) {
      int32_t dominant = 0;
      float best = 0;
      // Finds the category that grew most since before the battle, numbered 1 to 8, with 0 when
      // none grew.
      for (size_t k = 0; k < 8; ++k) {
        const float v = float(trunc_i(p->attribute(int32_t(126 + k))) + trunc_i(p->attribute(int32_t(110 + k))) -
                              category_b[k] - category_a[k]) /
                        float(pool);
        if (v > 0 && v > best) best = v, dominant = int32_t(k) + 1;
      }
      if (get_sample_count() > 0) {
        // Intensity goes into the second field as float bits because trim_battles compares battles
        // by it.
        events.insert(events.begin(), {11, get_sample_count(), world_time(), history_float_bits(float(dominant)),
                                       history_float_bits(intensity), 0.0f});
        trim_battles();
      }
    }
    in_battle = 0;
    intensity = 0;
    sums32 = {0, 0};
    sums16 = {0, 0};
  }
  // Taken after the deltas are used, so that each sampling sees the changes of its own interval
  // only.
  take_baselines();
  // The category values stand still during a battle, so that at its end the differences cover the
  // whole battle and not just its last interval.
  if (!in_battle)
    for (size_t k = 0; k < 8; ++k) {
      category_a[k] = trunc_i(p->attribute(int32_t(110 + k)));
      category_b[k] = trunc_i(p->attribute(int32_t(126 + k)));
    }
}
