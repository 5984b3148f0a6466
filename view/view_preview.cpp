// The engine's placement preview: the gate variant that fits the walls at the cursor, the
// master shown for the one placed, and the tinted ghost.
#include <algorithm>
#include <iterator>

#include "media/kvo_shape.h"
#include "media/kvo_sprite.h"
#include "media/kvo_sprite_world.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_static_object.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/world_tables.h"

namespace {
constexpr int16_t GATE_CLASS = 8, WALL_CLASS = 6;
// By direction: columns, rows, first diagonal, second diagonal.
constexpr int16_t GATE_VARIANTS[4] = {487, 490, 665, 673};
// Palette colours of the ghost's outline (its footprint, and its silhouette where an occluder
// hides it): may stand, may not.
constexpr int32_t PREVIEW_OUTLINE_FREE = 133, PREVIEW_OUTLINE_REFUSED = 36;
constexpr int32_t FOOTPRINT_SHADOW = 0;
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

int16_t previewed_master_id(const KVO_Player& player, int16_t master_id) {
  constexpr int16_t SHOWN_AS_FROM = 12, SHOWN_AS = 1232;
  return master_id == SHOWN_AS_FROM && player.get_master(SHOWN_AS) ? SHOWN_AS : master_id;
}

void view::draw_ghost(KVO_Master_Static_Object& m, float x, float y, int32_t frame, uint32_t flags, int32_t facet,
                      KVO_Color_Table* colours, int32_t outline_colour) {
  if (!m.standing_sprite || !map) return;
  const int col = std::clamp(int(x), 0, map->width - 1), row = std::clamp(int(y), 0, map->height - 1);
  KVO_Tile* t = map->get_tile(col, row);
  if (!t) return;
  // The picture stands where an object at the point would: the tile's corner in the
  // frame's pixels, raised by its elevation, plus the point's offset inside the tile.
  float u = 0;
  int v = 0;
  const float fx = x - float(col), fy = y - float(row);
  kvo_ground_offset(t->shape_type, fx, fy, u, v);
  const float hw = map->tile_half_width, hh = map->tile_half_height;
  const int32_t sx = t->screen_x - view_origin_x, sy = t->screen_y - view_origin_y + t->elevation * half_height;
  const int32_t dx = sprite_float_to_int((fx + fy) * hw);
  const int32_t dy = sprite_float_to_int((float(v) + fy + 1 - fx - (float(t->elevation) + u)) * hh);
  shape_draw_flags = flags;
  shape_draw_object_id = -1;
  shape_draw_row = sy + dy;
  // The outline request makes the ghost's record one that occluders draw as a silhouette.
  KVO_Draw_List_Globals& dl = draw_list_globals();
  const uint8_t had_request = dl.outline_request;
  const int32_t had_colour = dl.outline_color;
  if (outline_colour > 0) dl.outline_request = 1, dl.outline_color = outline_colour;
  m.standing_sprite->draw(facet, frame, sx + dx, sy + dy, sx + dx, sy + dy, colours ? colours : player->display_color,
                          get_draw_area(), 0, 0);
  dl.outline_request = had_request, dl.outline_color = had_colour;
  shape_draw_flags = 0;
  if (outline_colour > 0 && shape_draw_deferred && shape_draw_list) {
    // The ground the object would take, in the colour of the placement test, over a dark copy
    // one pixel down and right so that the line reads on light ground as on dark (a row's
    // lines draw newest first, so the copy goes in last). It sorts at the footprint's front
    // corner: over the ghost, under what stands before it.
    int16_t c[8];
    m.get_footprint_corners(*map, x, y, c);
    const int32_t base_y = sy + sprite_float_to_int((float(v) - (float(t->elevation) + u)) * hh);
    int32_t p[8];
    int32_t front = 0;
    for (int i = 0; i < 4; ++i) {
      p[2 * i] = sx + c[2 * i], p[2 * i + 1] = base_y + c[2 * i + 1];
      front = i == 0 ? p[1] : std::max(front, p[2 * i + 1]);
    }
    const int32_t layer = m.standing_sprite->layer;
    for (const int shift : {0, 1})
      shape_draw_list->add_primitive(1, front, p[0] + shift, p[1] + shift, p[2] + shift, p[3] + shift, p[4] + shift,
                                     p[5] + shift, p[6] + shift, p[7] + shift, layer,
                                     shift ? FOOTPRINT_SHADOW : outline_colour, -1);
  }
}

int32_t view::preview_outline_colour(bool placeable) {
  return placeable ? PREVIEW_OUTLINE_FREE : PREVIEW_OUTLINE_REFUSED;
}

void view::draw_placement_preview() {
  View_Game_State& g = view_game_state();
  if (!player || !map || g.held_master < 0 || !g.mouse_known || !is_inside(g.mouse_x, g.mouse_y)) return;
  KVO_Master_Static_Object* m = player->get_master(g.held_master);
  View_Pick_Result p;
  if (!m || pick(40, 0, g.mouse_x, g.mouse_y, p) != 3) return;
  const bool editor = g.game_mode == 7;
  if (!editor) {
    const int16_t variant = wall_variant_at(*map, m->id, m->unit_class, int32_t(p.x), int32_t(p.y));
    if (variant != g.held_master)
      if (KVO_Master_Static_Object* fits = player->get_master(variant)) {
        g.held_master = variant;
        g.held_variant = 0;
        m = fits;
      }
  }
  KVO_Master_Static_Object* shown = player->get_master(previewed_master_id(*player, m->id));
  float x = p.x, y = p.y;
  m->fit_to_map(x, y, *map, 1);
  // Objects in the way count as they do for the placement click, so that a ghost over
  // another object does not say it may stand there.
  int32_t blocking = -1;
  Placement_Query q;
  q.player = player;
  q.x = x, q.y = y, q.blocking_id = &blocking;
  q.check_objects = q.check_flat_objects = 1;
  const int32_t result = m->check_placement(q);
  // A pulsing stipple where it may not stand; the counter is the world's time (ms).
  const uint32_t t = world ? world->world_time() : 0;
  const uint32_t k = (t >> 7) & 7;
  const uint32_t c = (t & 512) ? 42 - k : 34 + k;
  uint32_t flags = result == PLACE_FREE ? 5 : c * 16 + 9;
  if (editor && g.interface_mode == 8 && result == 9) flags = ((t >> 8) & 3) * 16 + 825;
  const int32_t outline = preview_outline_colour(result == PLACE_FREE);
  // An object carried on this view shows as itself: its owner's colours, its facing and frame.
  KVO_Static_Object* moved = g.interface_mode == 8 && g.interface_sub_value == 1 ? moved_object() : nullptr;
  if (moved && world) {
    KVO_Color_Table* colours = table_entry(world->color_tables, moved->get_player_color());
    draw_ghost(*shown, x, y, moved->get_sprite_frame(), flags, moved->facet, colours, outline);
  } else {
    draw_ghost(*shown, x, y, 0, flags, 0, nullptr, outline);
  }
}
