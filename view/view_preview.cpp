// The engine's placement preview: the gate variant that fits the walls at the cursor.
#include <algorithm>
#include <iterator>

#include "objects/kvo_static_object.h"
#include "view/view.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
constexpr int16_t GATE_CLASS = 8, WALL_CLASS = 6;
// By direction: columns, rows, first diagonal, second diagonal.
constexpr int16_t GATE_VARIANTS[4] = {487, 490, 665, 673};
}  // namespace

int16_t wall_variant_at(KVO_Map& map, int16_t id, int16_t unit_class, int32_t column, int32_t row) {
  if (unit_class != GATE_CLASS || std::find(std::begin(GATE_VARIANTS), std::end(GATE_VARIANTS), id) == std::end(GATE_VARIANTS))
    return id;
  // A gate, or a wall whose orientation (its facet) is a post (2) or the direction's code.
  auto holds_wall = [&](int32_t x, int32_t y, int32_t code) {
    const KVO_Tile* t = map.get_tile(x, y);
    if (!t || !t->objects) return false;
    for (int32_t i = 0; i < t->object_count; ++i) {
      const KVO_Static_Object* o = t->objects[i];
      if (!o || !o->master) continue;
      if (o->master->unit_class == GATE_CLASS) return true;
      if (o->master->unit_class == WALL_CLASS && (o->facet == 2 || o->facet == code)) return true;
    }
    return false;
  };
  // Five tiles from the start along the step; the first of the line and its two shifted
  // copies that holds any gives the count.
  struct Direction {
    int32_t x0, y0, step_x, step_y, shift1_x, shift1_y, shift2_x, shift2_y, code;
  };
  static constexpr Direction DIRECTIONS[4] = {
      {-2, 0, 1, 0, 0, -1, 0, 1, 0},
      {0, -2, 0, 1, -1, 0, 1, 0, 1},
      {-2, -2, 1, 1, 0, -1, -1, 0, 4},
      {-2, 2, 1, -1, 0, -1, -1, 0, 4},
  };
  int32_t counts[4] = {};
  for (int k = 0; k < 4; ++k) {
    const Direction& d = DIRECTIONS[k];
    const int32_t shifts[3][2] = {{0, 0}, {d.shift1_x, d.shift1_y}, {d.shift2_x, d.shift2_y}};
    for (const auto& s : shifts) {
      for (int32_t i = 0; i < 5; ++i)
        counts[k] += holds_wall(column + d.x0 + s[0] + i * d.step_x, row + d.y0 + s[1] + i * d.step_y, d.code) ? 1 : 0;
      if (counts[k]) break;
    }
  }
  const int32_t* best = std::max_element(std::begin(counts), std::end(counts));
  if (std::count(std::begin(counts), std::end(counts), *best) != 1) return id;
  return GATE_VARIANTS[best - counts];
}

void view::draw_placement_preview() {
  View_Game_State& g = view_game_state();
  if (!player || !map || g.held_master < 0 || !g.mouse_known || !is_inside(g.mouse_x, g.mouse_y)) return;
  const KVO_Master_Static_Object* m = player->get_master(g.held_master);
  View_Pick_Result p;
  if (!m || pick(40, 0, g.mouse_x, g.mouse_y, p) != 3) return;
  if (g.game_mode == 7) return;
  const int16_t variant = wall_variant_at(*map, m->id, m->unit_class, int32_t(p.x), int32_t(p.y));
  if (variant != g.held_master && player->get_master(variant)) {
    g.held_master = variant;
    g.held_variant = 0;
  }
}
