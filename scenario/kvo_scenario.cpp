// The scenario information and triggers of a game without scenario files (see the header).
#include "scenario/kvo_scenario.h"

#include <algorithm>

#include "app/core/compressed_stream.h"

using cs = compressed_stream;

namespace {
constexpr int32_t MAX_TEXT = 1 << 16;

std::string read_text(int h) {
  const int32_t n = cs::read_i32(h);
  if (n < 0 || n > MAX_TEXT) {
    stream_read_failed = 1;
    return {};
  }
  std::string s(size_t(n), '\0');
  if (n > 0) cs::read(h, s.data(), uint32_t(n));
  return s;
}
void write_text(int h, const std::string& s) {
  const int32_t n = int32_t(std::min<size_t>(s.size(), MAX_TEXT));
  cs::write_i32(h, n);
  if (n > 0) cs::write(h, s.data(), uint32_t(n));
}
}  // namespace

KVO_Scenario::KVO_Scenario(int h, KVO_Game_World* w) : world(w) {
  instructions = read_text(h);
  file_name = read_text(h);
  end_on_allies = cs::read_u8(h);
  victory_mode = cs::read_i32(h);
  victory_flag = cs::read_u8(h);
  for (int32_t& v : custom_victory) v = cs::read_i32(h);
  bonuses_disabled = cs::read_u8(h);
  victory_kind = cs::read_i32(h);
  score_value = cs::read_i32(h);
  time_value = cs::read_i32(h);
  for (int32_t i = 0; i < SLOTS; ++i) {
    set_player_name(i, read_text(h));
    player_active[size_t(i)] = cs::read_i32(h);
    player_is_human[size_t(i)] = cs::read_i32(h);
    civilization[size_t(i)] = cs::read_i32(h);
    const int32_t type = cs::read_i32(h);
    if (i + 1 < SLOTS) ai_type[size_t(i + 1)] = type;
  }
  for (int32_t k = 0; k < 3; ++k) set_media_name(k, read_text(h));
}

int32_t KVO_Scenario::count_active_players() const {
  int32_t n = 0;
  for (int32_t v : player_active) n += v != 0;
  return n;
}

void KVO_Scenario::write(int h) const {
  write_text(h, instructions);
  write_text(h, file_name);
  cs::write_u8(h, end_on_allies);
  cs::write_i32(h, victory_mode);
  cs::write_u8(h, victory_flag);
  for (int32_t v : custom_victory) cs::write_i32(h, v);
  cs::write_u8(h, bonuses_disabled);
  cs::write_i32(h, victory_kind);
  cs::write_i32(h, score_value);
  cs::write_i32(h, time_value);
  for (int32_t i = 0; i < SLOTS; ++i) {
    write_text(h, player_names[size_t(i)]);
    cs::write_i32(h, player_active[size_t(i)]);
    cs::write_i32(h, player_is_human[size_t(i)]);
    cs::write_i32(h, civilization[size_t(i)]);
    cs::write_i32(h, i + 1 < SLOTS ? ai_type[size_t(i + 1)] : 0);
  }
  for (const std::string& m : media_names) write_text(h, m);
}

void KVO_Scenario::clear_victory_settings(uint8_t flag) {
  victory_mode = 0;
  victory_flag = flag;
  custom_victory.fill(-1);
}
