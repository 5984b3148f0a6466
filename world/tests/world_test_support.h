// Helpers of the world tests: a research player with plain attributes, and stream round
// trips through a file of the test's own folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "testing/temp_dir.h"
#include "world/vorsk_research.h"

namespace world_test {

class Test_Player : public Research_Player {
 public:
  std::map<int, float> attributes;
  std::map<int, float> reserved, escrow;
  int civ = 1;
  int rivals = 0;
  bool bonuses = true;
  int type = 0;
  bool computer = false;
  int level = 2;
  std::vector<int> age_events;
  std::vector<int> effects;

  float get_attribute(int n) override { return attributes[n]; }
  void set_attribute(int n, float v) override { attributes[n] = v; }
  int civilization() override { return civ; }
  float get_reserved_amount(int r) override { return reserved[r]; }
  float get_escrow_amount(int r) override { return escrow[r]; }
  int get_rival_total() override { return rivals; }
  bool civilization_bonuses() override { return bonuses; }
  int game_type() override { return type; }
  bool is_computer_player() override { return computer; }
  int difficulty() override { return level; }
  void record_age_event(int age) override { age_events.push_back(age); }
  void apply_effect(int effect) override { effects.push_back(effect); }
};

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Writes through the compressed stream into path; the decompressed bytes are not needed
// by the callers, which compare two files written the same way.
inline bool write_stream(const std::string& path, const std::function<void(int)>& writer) {
  int h = compressed_stream::open_write(path);
  if (h < 0) return false;
  writer(h);
  return compressed_stream::close(h) == 0;
}

inline bool read_stream(const std::string& path, const std::function<void(int)>& reader) {
  int h = compressed_stream::open_read(path);
  if (h < 0) return false;
  reader(h);
  bool ok = !stream_read_failed;
  compressed_stream::close(h);
  return ok;
}

}  // namespace world_test
