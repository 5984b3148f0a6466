// Surround placement and the fight estimate: a ring of stand points round a target's
// footprint (at most 512, the points where a member can stand), one point per member, and
// how long each of two sets of units would need to destroy the other.
#pragma once

#include <cstdint>
#include <vector>

#include "units/groups/kvo_group_mover.h"

class KVO_Formation;
class KVO_Static_Object;

// One stand point of an attack (40 bytes in the design's record).
struct KVO_Surround_Record {
  int32_t member = -1;
  int32_t target = -1;
  int32_t flag = -1;
  KVO_Vector3 stand{};
  KVO_Vector3 offset{};   // stand point less the target's position
  int32_t reserved = 0;
};

namespace surround {
inline constexpr int32_t MAX_RING = 512;
inline constexpr float FAR = 3.4028235e38f;

// The program-wide ring that each build overwrites.
struct Ring {
  KVO_Vector3 points[MAX_RING]{};
  int32_t count = 0;
};
Ring& placement_ring();

// Fills the ring round the rectangle (x, y of the corners). With a tester, points where it
// cannot stand (ignoring the ids) are left out; with transform, points are turned by the
// rotation about the vertical and moved to the origin.
void build_placement_ring(KVO_Vector3 min_corner, KVO_Vector3 max_corner, float spacing, float margin,
                          KVO_Static_Object* tester, const int32_t* ignore_ids, int32_t ignore_count, float rotation,
                          float origin_x, float origin_altitude, float origin_y, int transform);
void surround_object(KVO_Formation* f, const int32_t* member_ids, int32_t member_count, KVO_Static_Object* target,
                     std::vector<KVO_Surround_Record>& records, class KVO_Path* path, float margin);
void surround_formation(KVO_Formation* f, KVO_Formation* target, std::vector<KVO_Surround_Record>& records,
                        class KVO_Path* path, float margin);
void estimate_fight(KVO_Static_Object* const* side_a, int32_t count_a, KVO_Static_Object* const* side_b,
                    int32_t count_b, float& out_a_time, float& out_b_time);
}  // namespace surround
