// The null rule engine (see the header).
#include "ai/kvo_rule_reader.h"

#include <cstdio>
#include <cstring>

#include "app/core/compressed_stream.h"
#include "platform/files.h"

using cs = compressed_stream;

int32_t KVO_Rule_Reader::add_rule_set(int32_t capacity) {
  if (capacity < 0 || capacity > INT16_MAX || int32_t(rule_sets.size()) >= players) return -1;
  rule_sets.push_back(capacity);
  return int32_t(rule_sets.size()) - 1;
}

int KVO_Rule_Reader::clear_rule_set(int32_t set) { return set >= 0 && set < int32_t(rule_sets.size()) ? 1 : 0; }

void KVO_Rule_Reader::save(int h) const {
  cs::write_i16(h, int16_t(rules));
  cs::write_i16(h, 0);
  cs::write_i32(h, 0);
  cs::write_i16(h, int16_t(facts));
  cs::write_i16(h, int16_t(actions));
  cs::write_i16(h, int16_t(players));
  for (int32_t slot = 0; slot < players; ++slot) {
    const bool used = slot < int32_t(rule_sets.size());
    cs::write_i32(h, used ? 1 : 0);
    cs::write_i32(h, slot);
    cs::write_i16(h, int16_t(used ? rule_sets[size_t(slot)] : 0));
    cs::write_i16(h, 0);
    cs::write_i32(h, 0);
  }
  for (int32_t slot = 0; slot < players; ++slot) {
    cs::write_i16(h, int16_t(slot < int32_t(rule_sets.size()) ? GROUP_HEADS : 0));
    cs::write_i16(h, 0);
    cs::write_i32(h, 0);
  }
}

KVO_Rule_Reader::KVO_Rule_Reader(int h) {
  // Whatever a record holds beyond the null engine's state is read and passed over; counts
  // larger than their capacities are damage.
  auto skip = [&](uint32_t n) {
    uint8_t buffer[RULE_SIZE];
    while (n > 0 && ok) {
      const uint32_t step = n < RULE_SIZE ? n : uint32_t(RULE_SIZE);
      cs::read(h, buffer, step);
      n -= step;
      ok = !stream_read_failed;
    }
  };
  rules = cs::read_i16(h);
  const int16_t strings = cs::read_i16(h);
  (void)cs::read_i32(h);
  ok = !stream_read_failed && rules >= 0 && strings >= 0 && strings <= rules;
  for (int16_t i = 0; i < strings && ok; ++i) {
    const int32_t n = cs::read_i32(h);
    ok = !stream_read_failed && n >= 0 && n <= 4096;
    if (ok) skip(uint32_t(n));
  }
  facts = cs::read_i16(h);
  actions = cs::read_i16(h);
  players = cs::read_i16(h);
  ok = ok && !stream_read_failed && facts >= 0 && actions >= 0 && players >= 0 && players <= 16;
  if (!ok) return;
  const size_t slots = static_cast<size_t>(players);
  std::vector<int32_t> in_use(slots), counts(slots);
  for (int32_t slot = 0; slot < players && ok; ++slot) {
    in_use[size_t(slot)] = cs::read_i32(h);
    (void)cs::read_i32(h);
    const int16_t capacity = cs::read_i16(h);
    counts[size_t(slot)] = cs::read_i16(h);
    (void)cs::read_i32(h);
    ok = !stream_read_failed && capacity >= 0 && counts[size_t(slot)] >= 0 && counts[size_t(slot)] <= capacity;
    if (ok && in_use[size_t(slot)]) rule_sets.push_back(capacity);
  }
  for (int32_t slot = 0; slot < players && ok; ++slot)
    if (in_use[size_t(slot)]) skip(uint32_t(counts[size_t(slot)]) * uint32_t(RULE_SIZE));
  std::vector<int32_t> groups(slots);
  for (int32_t slot = 0; slot < players && ok; ++slot) {
    const int16_t capacity = cs::read_i16(h);
    groups[size_t(slot)] = cs::read_i16(h);
    (void)cs::read_i32(h);
    ok = !stream_read_failed && capacity >= 0 && capacity <= MAX_GROUPS && groups[size_t(slot)] >= 0 &&
         groups[size_t(slot)] <= capacity;
  }
  for (int32_t slot = 0; slot < players && ok; ++slot)
    if (in_use[size_t(slot)]) skip(uint32_t(groups[size_t(slot)]) * 2);
  // Slots in use must come first: the null engine numbers its sets from 0.
  for (int32_t slot = 1; slot < players && ok; ++slot) ok = !in_use[size_t(slot)] || in_use[size_t(slot - 1)];
}

int KVO_Rule_Reader::read_rule_file(int32_t player, int32_t set, const char* file, const Open_Callback& open,
                                    Error_Record& error) {
  char buffer[260] = {};
  const char* path = open && file ? open(buffer, sizeof buffer, file) : nullptr;
  const int found = path && platform::file_exists(path) ? 1 : 0;
  reads.push_back({player, set, file ? file : "", path ? path : "", found});
  if (found) return 1;
  // The record: a zero byte, two int32 zeros and the error code 22 (file not found), then
  // the file's name.
  error.fill(0);
  error[9] = 22;
  if (file) std::snprintf(reinterpret_cast<char*>(error.data()) + 13, ERROR_RECORD_SIZE - 13, "%s", file);
  return 0;
}
