// The null rule engine (see the header).
#include "ai/kvo_rule_reader.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

int32_t KVO_Rule_Reader::add_rule_set(int32_t capacity) {
  int64_t used = 0;
  for (int32_t c : rule_sets) used += c;
  if (capacity < 0 || used + capacity > int64_t(rules) * 8) return -1;
  rule_sets.push_back(capacity);
  return int32_t(rule_sets.size()) - 1;
}

void KVO_Rule_Reader::clear_rule_set(int32_t set) {
  if (set >= 0 && set < int32_t(rule_sets.size())) rule_sets[size_t(set)] = 0;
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
