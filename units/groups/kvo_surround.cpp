// Surround placement (the ring of stand points round a target and one point per member)
// and the fight estimate.
#include "units/groups/kvo_surround.h"

#include <algorithm>
#include <cmath>

#include "objects/kvo_moving_object.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_world_path_host.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"

namespace {
// Finds places for attackers to stand round a target and separately estimates how long two sides
// need to destroy each other. For placement, a ring of points is laid round the target's rectangle
// and points where the first member can't stand are dropped. A run of neighbouring points near the
// side of approach then becomes records, and members take them by distance. The ring and the
// ignore list are single static buffers, so each placement overwrites the last one and must be
// used up before the next begins.
float distance3(KVO_Vector3 a, KVO_Vector3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// Whether the tester can stand at the point, the listed objects let through.
bool stand_clear(KVO_Static_Object* tester, float x, float y, const int32_t* ignore, int32_t n) {
  KVO_Game_World* w = tester->world();
  KVO_World_Movement* mv = world_movement(w);
  auto* m = dynamic_cast<KVO_Moving_Object*>(tester);
  // Points outside the map are refused, and so are testers that can't move or have no master data.
  // A coordinate equal to the width or height is already outside.
  if (!mv || !m || !tester->master || x < 0 || y < 0 || x >= float(w->map->width) || y >= float(w->map->height))
    return false;
  KVO_Path_Unit u;
  m->fill_path_unit(u);
  std::vector<int32_t> skip(ignore, ignore + std::max(n, 0));
  // The tester is added to the list so that its own body doesn't block a point it stands on or
  // near.
  skip.push_back(tester->id);
  KVO_Path_Hit hit;
  // Start and end are the same point, which turns the line test into a test of the spot itself
  // with the tester's radius.
  return mv->host->segment_obstructions(x, y, x, y, tester->master->x_radius, mv->host->terrain_class_mask(u.restriction),
                                        skip.data(), int32_t(skip.size()), u.player, nullptr, 0, &hit, 1) == 0;
}
std::vector<int32_t>& ignore_list() {
  // The vector is shared and still holds the last caller's ids, so it has to be assigned anew
  // before anything is added.
  static std::vector<int32_t> ids;
  return ids;
}
// The records for the members round a ring already built, nearest point to the reference
// first, then each member (by distance from the formation) takes the nearest free point.
void assign_ring(KVO_Formation* f, std::vector<int32_t> members, int32_t target_id, KVO_Vector3 target_pos,
                 KVO_Vector3 reference, std::vector<KVO_Surround_Record>& records) {
  surround::Ring& ring = surround::placement_ring();
  const int32_t n = int32_t(members.size());
  // With an empty ring no stand points are made, and all members end up in the fallback at the
  // bottom.
  if (ring.count > 0) {
    int32_t nearest = 0;
    for (int32_t i = 1; i < ring.count; ++i)
      if (distance3(ring.points[i], reference) < distance3(ring.points[nearest], reference)) nearest = i;
    // Centres the run of points on the nearest one and wraps round the ring. With 20 points, 6
    // members and nearest 1, start is -2 and becomes 18, giving points 18, 19, 0, 1, 2, 3.
    int32_t start = nearest - n / 2;
    if (start < 0) start += ring.count;
    // With more members than points, one wrap may not be enough: 4 points, 12 members and nearest
    // 1 give -5, then -1. The run then simply begins at 0 and takes the whole ring.
    if (start < 0) start = 0;
    for (int32_t k = 0; k < n && k < ring.count; ++k) {
      const KVO_Vector3 p = ring.points[(start + k) % ring.count];
      KVO_Surround_Record r;
      r.target = target_id;
      r.stand = p;
      // The offset from the target is kept beside the absolute point, in x, altitude, y order.
      r.offset = {p.x - target_pos.x, p.z - target_pos.z, p.y - target_pos.y};
      r.flag = 0;
      records.push_back(r);
    }
  }
  // Earlier members choose first and keep their point, so this order decides who gets which place.
  f->sort_by_distance(members);
  for (int32_t m : members) {
    KVO_Static_Object* o = f->get_object(m);
    // A member without an object takes no point, which can leave a record without a member.
    if (!o) continue;
    int32_t best = -1;
    float best_d = surround::FAR;
    for (size_t i = 0; i < records.size(); ++i) {
      // A member of -1 marks a record that is still free.
      if (records[i].member != -1) continue;
      const float d = std::hypot(records[i].stand.x - o->x, records[i].stand.y - o->y);
      if (d < best_d) best_d = d, best = int32_t(i);
    }
    if (best >= 0) {
      records[size_t(best)].member = m;
      continue;
    }
    // Members left without a point get a record on the target's own position with no offset, so no
    // existing member is missing from the result.
    KVO_Surround_Record r;
    r.member = m;
    r.target = target_id;
    r.flag = 0;
    r.stand = target_pos;
    r.offset = {};
    records.push_back(r);
  }
}
}  // namespace

surround::Ring& surround::placement_ring() {
  static Ring ring;
  return ring;
}

// Walks round the rectangle at half a spacing plus the margin outside it. From (0,0) to (2,2) with
// spacing 1 and no margin it starts at (-0.5,-0.5) and adds 3 points on each of the first three
// sides and 2 on the last, 12 in all. Points beyond MAX_RING are dropped.
void surround::build_placement_ring(KVO_Vector3 lo, KVO_Vector3 hi, float spacing, float margin,
                                    KVO_Static_Object* tester, const int32_t* ignore_ids, int32_t ignore_count,
                                    float rotation, float ox, float oz, float oy, int transform) {
  Ring& ring = placement_ring();
  ring.count = 0;
  // Written this way round, the test also refuses NaN. A spacing of 0 would never advance along a
  // side.
  if (!(spacing > 0)) return;
  const float h = spacing / 2, m = std::max(margin, 0.0f);
  auto add = [&ring](float x, float y) {
    if (ring.count < MAX_RING) ring.points[ring.count++] = {x, 0, y};
    return ring.count < MAX_RING;
  };
  float x = lo.x - h - m, y = lo.y - h - m;
  add(x, y);
  while (ring.count < MAX_RING) {   // bottom, towards +x
    x += spacing;
    add(x, y);
    if (x + h > hi.x + m) break;
  }
  // The last step may have stopped short of or beyond the corner, so the next side is set to its
  // exact distance instead of continuing from there.
  x = hi.x + h + m;
  while (ring.count < MAX_RING) {   // right, towards +y
    y += spacing;
    add(x, y);
    if (y + h > hi.y + m) break;
  }
  y = hi.y + h + m;
  while (ring.count < MAX_RING) {   // top, towards -x
    x -= spacing;
    add(x, y);
    if (x - h < lo.x - m) break;
  }
  x = lo.x - h - m;
  // This side ends before the starting corner, which was added first and would otherwise appear
  // twice.
  while (ring.count < MAX_RING && y - spacing - h >= lo.y - m) {   // left, towards -y, short of the start
    y -= spacing;
    add(x, y);
  }
  // The turn is about the origin and comes before the shift, so the rectangle has to be given
  // relative to the target. It must also precede the standing test, which needs world positions.
  if (transform == 1) {
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (int32_t i = 0; i < ring.count; ++i) {
      KVO_Vector3& p = ring.points[i];
      const float rx = p.x * c - p.y * s, ry = p.x * s + p.y * c;
      p = {rx + ox, p.z + oz, ry + oy};
    }
  }
  if (tester) {
    int32_t kept = 0;
    for (int32_t i = 0; i < ring.count; ++i)
      if (stand_clear(tester, ring.points[i].x, ring.points[i].y, ignore_ids, ignore_count))
        ring.points[kept++] = ring.points[i];
    ring.count = kept;
  }
}

void surround::surround_object(KVO_Formation* f, const int32_t* member_ids, int32_t member_count,
                               KVO_Static_Object* target, std::vector<KVO_Surround_Record>& records, KVO_Path* path,
                               float margin) {
  if (!f || !member_ids || member_count <= 0 || !target || !target->master) return;
  KVO_Static_Object* first = f->get_object(member_ids[0]);
  if (!first) return;
  // The records are cleared only after the checks, so a refused call leaves the caller's list as
  // it was.
  records.clear();
  const float rx = target->master->x_radius, ry = target->master->y_radius;
  KVO_Vector3 lo{target->x - rx, 0, target->y - ry}, hi{target->x + rx, 0, target->y + ry};
  if (target->master->unit_class == 8) {
    // Class 8 targets get a larger rectangle. With both radii 0.5 it grows by 1 at each end in y
    // only; with x radius 1.5 and y radius 0.5 it grows in x only.
    if (rx == 0.5f) {
      lo.y -= 1, hi.y += 1;
    } else {
      lo.x -= 1, hi.x += 1;
      if (ry != 0.5f) lo.y -= 1, hi.y += 1;
    }
  }
  KVO_Vector3 reference{};
  // When the whole formation attacks, the side of approach comes from its path or position. For a
  // part of it, the average position of the members given is used.
  if (member_count == f->member_count) {
    if (path && path->get_count() >= 2) {
      // Where the path's last leg meets the rectangle, stepping back a tile at a time.
      const KVO_Waypoint last = path->get_waypoint(path->get_count() - 1);
      const KVO_Waypoint before = path->get_waypoint(path->get_count() - 2);
      KVO_Vector3 p = last;
      auto inside = [&](KVO_Vector3 q) { return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y; };
      // Each axis moves by at most 1 and never past the earlier waypoint, so the exact comparison
      // is reached and the loop ends even if that waypoint is inside too.
      while (inside(p) && !(p.x == before.x && p.y == before.y)) {
        if (p.x != before.x) p.x += before.x > p.x ? std::min(1.0f, before.x - p.x) : -std::min(1.0f, p.x - before.x);
        if (p.y != before.y) p.y += before.y > p.y ? std::min(1.0f, before.y - p.y) : -std::min(1.0f, p.y - before.y);
      }
      reference = p;
    } else {
      reference = f->get_position();
    }
  } else {
    float sx = 0, sy = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < member_count; ++i)
      if (KVO_Static_Object* o = f->get_object(member_ids[i])) sx += o->x, sy += o->y, ++n;
    // If none of the ids has an object, the reference stays at the origin.
    if (n > 0) reference = {sx / float(n), 0, sy / float(n)};
  }
  std::vector<int32_t>& ignore = ignore_list();
  // Members don't block each other's points, since they are about to move, and neither does the
  // target with its parts.
  ignore.assign(member_ids, member_ids + member_count);
  ignore.push_back(target->id);
  if (target->master->unit_class == 8)
    for (int32_t k = 0; k < 2; ++k)
      if (int32_t part = target->get_part_id(k); part != -1) ignore.push_back(part);
  // The corners are already world positions, so no transform is asked for. The first member stands
  // in for all when points are tested.
  build_placement_ring(lo, hi, f->spacing, margin, first, ignore.data(), int32_t(ignore.size()), 0, 0, 0, 0, 0);
  assign_ring(f, std::vector<int32_t>(member_ids, member_ids + member_count), target->id,
              {target->x, target->z, target->y}, reference, records);
}

void surround::surround_formation(KVO_Formation* f, KVO_Formation* target, std::vector<KVO_Surround_Record>& records,
                                  KVO_Path* path, float margin) {
  if (!f || !target || f == target || !f->layout || !target->layout || f->member_count <= 0) return;
  KVO_Static_Object* first = f->get_object(f->member_ids[0]);
  if (!first) return;
  records.clear();
  const float s = target->spacing;
  const int32_t rows = std::max(target->layout->rows, 1), columns = std::max(target->layout->columns, 1);
  // The rectangle is relative to the target's position, with one spacing per row and column. For 3
  // rows, 4 columns and spacing 2 it runs from -5 to 1 in x and from -4 to 4 in y.
  const KVO_Vector3 lo{(0.5f - float(rows)) * s, 0, -float(columns) * s / 2}, hi{0.5f * s, 0, float(columns) * s / 2};
  const KVO_Vector3 ref = target->layout->about_face ? KVO_Vector3{-1, 0, 0} : KVO_Vector3{1, 0, 0};
  const float angle = target->signed_angle_to(target->get_forward(), ref, 0, 0);
  const KVO_Vector3 tp = target->get_position();
  std::vector<int32_t>& ignore = ignore_list();
  ignore = f->member_list();
  for (int32_t m : target->member_list()) ignore.push_back(m);
  build_placement_ring(lo, hi, f->spacing, margin, first, ignore.data(), int32_t(ignore.size()), angle, tp.x, tp.z,
                       tp.y, 1);
  // The end of the path is used as it is, without stepping back to the edge as surround_object
  // does.
  const KVO_Vector3 reference = path && path->get_count() > 0 ? path->get_waypoint(path->get_count() - 1) : f->get_position();
  assign_ring(f, f->member_list(), target->id, tp, reference, records);
}

void surround::estimate_fight(KVO_Static_Object* const* a, int32_t na, KVO_Static_Object* const* b, int32_t nb,
                              float& out_a, float& out_b) {
  // Set before the checks, so a call with an empty side reports FAR for both.
  out_a = out_b = FAR;
  if (!a || !b || na <= 0 || nb <= 0) return;
  // How long the attackers need to destroy the defenders.
  auto time_to_destroy = [](KVO_Static_Object* const* att, int32_t n_att, KVO_Static_Object* const* def, int32_t n_def) {
    float hp = 0, rate = 0;
    for (int32_t j = 0; j < n_def; ++j) {
      KVO_Static_Object* d = def[j];
      if (!d) continue;
      // Hit points count even for a defender that no attacker can harm, which lengthens the
      // estimate.
      hp += d->hit_points;
      for (int32_t i = 0; i < n_att; ++i) {
        KVO_Static_Object* o = att[i];
        if (!o || !o->get_unit_ai()) continue;
        const float damage = o->calculate_damage_to(d);
        const float reload = o->get_attack_reload_time();
        if (damage > 1e-7f) {
          // Two attackers with damage 10 and reload 2 against one defender of 100 hit points give
          // a rate of 10 and a time of 10. A reload of 0 adds nothing, which avoids dividing by
          // it.
          if (reload > 0) rate += damage / reload;
        } else if (o->get_unit_ai()->can_act_on(d->id, 0) == 1) {
          // An attacker that does no damage but can act on the defender counts as removing a tenth
          // of its hit points per unit of time: 5 for a defender with 50.
          rate += 0.1f * d->hit_points;
        }
      }
    }
    // A side that can do nothing gets FAR instead of a division by almost zero.
    return rate >= 1e-7f ? hp / rate : FAR;
  };
  // out_a is the time the first side needs to destroy the second, so the lower value belongs to
  // the side that finishes sooner.
  out_a = time_to_destroy(a, na, b, nb);
  out_b = time_to_destroy(b, nb, a, na);
}
