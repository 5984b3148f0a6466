// Putting a unit outside its building: a free spot next to the footprint (eight segments of
// a rectangle one unit step outside it, corners closed by walls skipped, preferring the side
// that faces the gather point, then two rings of whole-tile steps), then on to the gather
// point.
#include <cmath>

#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_values.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"

namespace {
struct Exit_Search {
  VORSK_Building_Object* building;
  KVO_Master_Static_Object* unit;
  // A spot is free when the unit's prototype may stand there for the building's owner.
  bool is_free(float x, float y, KVO_Static_Object* ignore) const {
    Placement_Query q;
    q.player = building->owner;
    q.x = x;
    q.y = y;
    q.must_be_explored = 1;
    q.check_elevation = 1;
    q.check_objects = 1;
    q.ignore = ignore;
    return unit->check_placement(q) == 0;
  }
  // The four probes round a point of a segment: the first free one.
  bool probe(float x, float y, float dw, float dl, float& ox, float& oy, KVO_Static_Object* ignore) const {
    const float px[4] = {x, x, x + dw, x + dw}, py[4] = {y, y - dl, y - dl, y};
    for (int i = 0; i < 4; ++i)
      if (is_free(px[i], py[i], ignore)) {
        ox = px[i];
        oy = py[i];
        return true;
      }
    return false;
  }
};
}  // namespace

bool VORSK_Building_Object::try_exit_spot(KVO_Master_Static_Object* unit_master, float x, float y, float dw,
                                          float dl, int32_t& best_count, float& out_x, float& out_y) {
  if (!unit_master) return false;
  const Exit_Search s{this, unit_master};
  if (s.probe(x, y, dw, dl, out_x, out_y, this)) {
    best_count = 0;
    return true;
  }
  KVO_Game_World* w = world();
  if (w && w->map && x >= 0 && y >= 0 && x < float(w->map_width()) && y < float(w->map_height()))
    if (KVO_Tile* t = w->map->get_tile(int32_t(x), int32_t(y)); t && int32_t(t->object_count) < best_count) {
      best_count = t->object_count;
      out_x = x;
      out_y = y;
    }
  return false;
}

bool VORSK_Building_Object::find_exit_spot(KVO_Master_Static_Object* unit_master, float& x, float& y) {
  if (!unit_master || !master) return false;
  const Exit_Search s{this, unit_master};
  const float bx = this->x, by = this->y, W = master->x_radius, L = master->y_radius;
  const float DW = 2 * unit_master->x_radius + 0.1f, DL = 2 * unit_master->y_radius + 0.1f;
  const float X0 = bx - W - DW, X1 = bx + W + DW, Y0 = by - L - DL, Y1 = by + L + DL;

  // Walled corners: both tiles beside the corner hold a wall (object class 6).
  KVO_Game_World* w = world();
  auto wall = [w](float tx, float ty) {
    if (!w) return false;
    int32_t n = 0;
    return w->find_object_on_tile(-1, 6, int32_t(tx), int32_t(ty), n, 0) != -1;
  };
  const bool low_x_high_y = wall(X0, Y1 - 1) && wall(X0 + 1, Y1);
  const bool high_x_high_y = wall(X1 - 1, Y1) && wall(X1, Y1 - 1);
  const bool high_x_low_y = wall(X1, Y0 + 1) && wall(X1 - 1, Y0);
  const bool low_x_low_y = wall(X0 + 1, Y0) && wall(X0, Y0 + 1);

  float px = x, py = y;
  if (px == -1.0f && has_gather_point && gather_target_id != id) {
    px = gather_x;
    py = gather_y;
  }
  const bool preferred = px != -1.0f;
  const float dx = std::fabs(bx - px), dy = std::fabs(by - py);

  // A segment: a loop along one side, skipped when a listed corner is walled.
  struct Segment {
    bool blocked;
    bool preferred;   // the preference test of pass 1
    bool along_x;     // walks x at fixed y, else y at fixed x
    float fixed, start, step, end;
  };
  const Segment segments[8] = {
      {low_x_high_y, py > by && dy >= dx && (px == -1 || px < bx), true, Y1, X0, DW, X0 + 1.25f * W},
      {low_x_high_y, px < bx && dx > dy && (py == -1 || py > by), false, X0, Y1, -DL, Y1 - 1.25f * L},
      {low_x_high_y || high_x_high_y, py > by && dy >= dx, true, Y1, X0 + 1.25f * W, DW, X1},
      {low_x_high_y || low_x_low_y, px < bx && dx > dy, false, X0, Y1 - 1.25f * L, -DL, Y0},
      {high_x_high_y, px > bx && dx > dy && (py == -1 || py > by), false, X1, Y1, -DL, Y1 - L},
      {high_x_high_y || high_x_low_y, px > bx && dx > dy, false, X1, Y1 - L, -DL, Y0},
      {low_x_low_y, py < by && dy >= dx && (px == -1 || px < bx), true, Y0, X0, DW, X0 + W},
      {low_x_low_y || high_x_low_y, py < by && dy >= dx, true, Y0, X0 + W, DW, X1},
  };
  auto walk = [&](const Segment& g) {
    for (float v = g.start; g.step > 0 ? v < g.end : v > g.end; v += g.step) {
      const float sx = g.along_x ? v : g.fixed, sy = g.along_x ? g.fixed : v;
      if (s.probe(sx, sy, DW, DL, x, y, nullptr)) return true;
    }
    return false;
  };
  for (int pass = 1; pass <= (preferred ? 2 : 1); ++pass) {
    for (const Segment& g : segments) {
      if (g.blocked || (pass == 1 && preferred && !g.preferred)) continue;
      if (walk(g)) return true;
    }
    if (pass == 2 && high_x_high_y && low_x_low_y && !high_x_low_y) {
      if (walk({false, true, true, Y0, X1, -DW, X1 - W})) return true;
      if (walk({false, true, false, X1, Y0, DL, Y0 + L})) return true;
    }
  }

  // First fallback ring, 0.5 outside the footprint at whole-tile steps.
  const float R0 = bx - W - 0.5f, R1 = bx + W + 0.5f, S0 = by - L - 0.5f, S1 = by + L + 0.5f;
  auto free_at = [&](float sx, float sy) {
    if (!s.is_free(sx, sy, nullptr)) return false;
    x = sx;
    y = sy;
    return true;
  };
  for (float v = R0 + 1; v < R1; v += 1)
    if (free_at(v, S1)) return true;
  for (float v = S1 - 1; v > S0; v -= 1)
    if (free_at(R1, v)) return true;
  for (float v = R1 - 1; v > R0; v -= 1)
    if (free_at(v, S0)) return true;
  for (float v = S0 + 1; v < S1; v += 1)
    if (free_at(R0, v)) return true;

  // Last ring, 0.5 inside the footprint's edge: the first free probe, else the least crowded
  // tile of the ring, free or not.
  const float T0 = bx - W + 0.5f, T1 = bx + W - 0.5f, U0 = by - L + 0.5f, U1 = by + L - 0.5f;
  int32_t best = 255;
  float bx_out = -1.0f, by_out = -1.0f;
  auto inner = [&](float sx, float sy) {
    float ox = bx_out, oy = by_out;
    if (try_exit_spot(unit_master, sx, sy, DW, DL, best, ox, oy)) {
      x = ox;
      y = oy;
      return true;
    }
    bx_out = ox;
    by_out = oy;
    return false;
  };
  for (float v = T0; v <= T1; v += 1)
    if (inner(v, U1)) return true;
  for (float v = U1; v >= U0; v -= 1)
    if (inner(T1, v)) return true;
  for (float v = T1; v >= T0; v -= 1)
    if (inner(v, U0)) return true;
  for (float v = U0; v <= U1; v += 1)
    if (inner(T0, v)) return true;
  if (best < 255) {
    x = bx_out;
    y = by_out;
    return true;
  }
  return false;
}

int VORSK_Building_Object::place_object_outside(KVO_Static_Object* unit, float tx, float ty) {
  if (!unit || !unit->master) return 0;
  float sx = tx, sy = ty;
  if (!find_exit_spot(unit->master, sx, sy)) return 0;
  int32_t pan = 0, volume = 0;
  const bool audible = get_sound_pan_volume(pan, volume);
  if (KVO_Game_World* w = world()) play_logic_sound(w->table_sound(KVO_Game_World::EXIT_SOUND), pan, volume, audible);
  unit->remove_from_map();
  unit->leave_container();
  unit->set_position(sx, sy, z);
  UnitAIModule* ai = unit->get_unit_ai();
  if (tx == -1.0f && has_gather_point && gather_target_id != id) {
    tx = gather_x;
    ty = gather_y;
    if (gather_target_id != -1)
      if (KVO_Static_Object* target = get_object_by_id(gather_target_id)) {
        if (ai) ai->clear_target();
        unit->set_command_flag(1);
        auto* mover = dynamic_cast<KVO_Action_Object*>(unit);
        const bool enters = target->type_code == TYPE_CODE && mover && values::has_enter_task(unit, target);
        if (enters) mover->do_task(target, tx, ty, 0.0f, 0, 0, 3);
        else unit->act_on_target(target, tx, ty, 0);
        return 1;
      }
  }
  if (ty != -1.0f) {
    if (ai) ai->clear_target();
    unit->set_command_flag(1);
    unit->act_on_target(nullptr, tx, ty, 0);
    return 1;
  }
  if (ai) {
    ai->end_order(1);
    ai->clear_target();
    ai->set_stance(ai->stance);
  }
  return 1;
}
