// Where the player lands go: a ring around the middle of their common area, in a random
// order of the players (the game's class keeps allies side by side), and the game's
// predefined labels.
#include <algorithm>

#include "scenario/random_map/kvo_random_map_script.h"
#include "world/kvo_game_world.h"

// Takes the smallest free width and height and the largest left and top offsets over the lands
// with a positive player, so one ring serves them all. Areas 0 to 100 with base 5 and 10 to 100
// with base 3 give widths 90 and 84, so 84, and x0 = 13. Without such a land it returns false and
// leaves the frame values untouched.
bool KVO_Random_Map_Script::ring_frame(int32_t& free_w, int32_t& free_h, int32_t& x0, int32_t& y0, int32_t& n) const {
  const Random_Map_Land_Set& s = *land_set;
  bool any = false;
  n = 0;
  for (int32_t i = 0; i < std::clamp(s.land_count, 0, RANDOM_MAP_SET_SIZE); ++i) {
    if (object_set->anchors[size_t(i)].player <= 0) continue;
    const Random_Map_Land_Info& l = s.lands[size_t(i)];
    const int32_t fw = l.area_right - 2 * l.base_size - l.area_left, fh = l.area_bottom - 2 * l.base_size - l.area_top;
    if (!any || fw < free_w) free_w = fw;
    if (!any || fh < free_h) free_h = fh;
    if (!any || l.base_size + l.area_left > x0) x0 = l.base_size + l.area_left;
    if (!any || l.base_size + l.area_top > y0) y0 = l.base_size + l.area_top;
    any = true;
    ++n;
  }
  // Callers divide by n, so it must not be zero.
  n = std::max(n, 1);
  return any;
}

// Draws again until an unused number comes up, giving a permutation of 1 to 8 whatever the player
// count; callers skip numbers without lands.
std::array<int32_t, 8> KVO_Random_Map_Script::random_player_order() const {
  std::array<int32_t, 8> order{};
  std::array<bool, 9> used{};
  for (int32_t k = 0; k < 8; ++k) {
    int32_t p;
    do {
      p = std::min(8, rm_draw(8) + 1);
    } while (used[size_t(p)]);
    used[size_t(p)] = true;
    order[size_t(k)] = p;
  }
  return order;
}

// Walks the four sides in turn: top, right, bottom, left. With d = e = 60, h = 20 and zero
// offsets, t = 30, 90, 150 and 210 give (50,10), (70,50), (50,70) and (10,50).
void KVO_Random_Map_Script::ring_point(int32_t t, int32_t d, int32_t e, int32_t h, int32_t x0, int32_t y0, int32_t& x,
                                       int32_t& y) const {
  if (t < d) x = t + h + x0, y = h / 2 + y0;
  else if (t < d + e) x = d + h / 2 + x0, y = t + h - d + y0;
  else if (t < 2 * d + e) x = 2 * d + e + h + x0 - t, y = h / 2 + e + y0;
  else x = h / 2 + x0, y = 2 * d + 2 * e + h + y0 - t;
}

void KVO_Random_Map_Script::place_player_lands() {
  int32_t fw = 0, fh = 0, x0 = 0, y0 = 0, n = 1;
  if (!ring_frame(fw, fh, x0, y0, n)) return;
  const int32_t d = fw * 6 / 10, e = fh * 6 / 10, P = 2 * (d + e), step = P / n, h = fw / 5;
  const std::array<int32_t, 8> order = random_player_order();
  int32_t s = P > 0 ? rm_draw(P) : 0;
  for (int32_t player : order) {
    bool placed = false;
    for (int32_t i = 0; i < std::clamp(land_set->land_count, 0, RANDOM_MAP_SET_SIZE); ++i)
      if (object_set->anchors[size_t(i)].player == player) {
        // Lands of one player all get the same point here, as s moves only after the inner loop.
        Random_Map_Land_Info& l = land_set->lands[size_t(i)];
        ring_point(s, d, e, h, x0, y0, l.x, l.y);
        placed = true;
      }
    // Only players with lands take a step: n steps go once round the ring.
    if (!placed) continue;
    s += step;
    if (P > 0) s %= P;
  }
}

// Each player in the random order pulls in the allies not yet placed, so a team fills consecutive
// steps.
void VORSK_Random_Map_Script::place_player_lands() {
  if (settings.separate_allies) {
    KVO_Random_Map_Script::place_player_lands();
    return;
  }
  int32_t fw = 0, fh = 0, x0 = 0, y0 = 0, n = 1;
  if (!ring_frame(fw, fh, x0, y0, n)) return;
  const int32_t d = fw * 6 / 10, e = fh * 6 / 10, P = 2 * (d + e), step = P / n, J = step / n, h = fw / 5;
  const std::array<int32_t, 8> order = random_player_order();
  int32_t s = P > 0 ? rm_draw(P) : 0;
  std::array<bool, RANDOM_MAP_SET_SIZE> placed{};
  const int32_t count = std::clamp(land_set->land_count, 0, RANDOM_MAP_SET_SIZE);
  for (int32_t t : order)
    for (int32_t w : order) {
      if (w >= players() || !is_ally(t, w)) continue;
      bool moved = false;
      for (int32_t i = 0; i < count; ++i) {
        if (placed[size_t(i)] || object_set->anchors[size_t(i)].player != w) continue;
        // Jitter of about J around the step: P = 240 and n = 4 give step 60 and J = 15. It can
        // fall below zero, and % keeps the sign, hence the double modulo: -5 becomes 235.
        int32_t at = rm_draw(J) + s - J / 2;
        if (P > 0) at = ((at % P) + P) % P;
        const int32_t shift = rm_draw(h) - h / 2;
        Random_Map_Land_Info& l = land_set->lands[size_t(i)];
        // Not interchangeable with ring_point: the right and bottom sides lie h further out, and
        // shift moves the land across its side.
        if (at < d) l.x = h + at + x0, l.y = y0 + h / 2 + shift;
        else if (at < d + e) l.x = h + h / 2 + d + x0 + shift, l.y = at + h + y0 - d;
        else if (at < 2 * d + e) l.x = d + e + h + d + x0 - at, l.y = h + h / 2 + e + y0 + shift;
        else l.x = h / 2 + x0 + shift, l.y = 2 * d + e + h + e + y0 - at;
        placed[size_t(i)] = true;
        moved = true;
      }
      // Allies met again in a later pass are already placed and must not use up another step.
      if (moved) {
        s += step;
        if (P > 0) s %= P;
      }
    }
}

void VORSK_Random_Map_Script::register_commands() {
  KVO_Random_Map_Script::register_commands();
  auto label = [&](int32_t id) {
    const std::string w = words ? words(id) : std::string();
    if (!w.empty() && w.size() <= WORD_LIMIT) define_word(w, Random_Map_Word::LABEL, 0);
  };
  if (settings.map_size >= 0 && settings.map_size <= 5) label(FIRST_LABEL + settings.map_size);
  if (!settings.separate_allies) label(8706);
  // Game types 1 and 2 replace the starting resources label, so just one of these five ids is
  // looked up.
  if (settings.game_type == 1) label(8712);
  else if (settings.game_type == 2) label(8707);
  else label(settings.starting_resources == 1 ? 8710 : settings.starting_resources == 2 ? 8709
             : settings.starting_resources == 3 ? 8708 : 8711);
}

void VORSK_Random_Map_Script::terrain_command(int32_t code) {
  KVO_Random_Map_Script::terrain_command(code);
  // Tested after the base handler, so it sees the entry as that left it.
  if (!brace && code == 43 && terrain_entry >= 0 && terrain_set->entries[size_t(terrain_entry)].terrain == 1)
    terrain_set->entries[size_t(terrain_entry)].avoid_occupied = 1;
}
