// Waypoint paths: growth, patrol stepping, distances and the saved record.
#include "units/movement/kvo_path.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "app/core/record_io.h"

// Stores a path in a vector whose size is the capacity and whose first count slots are in use, so
// points.size() is not the number of waypoints. Both adders go through grow and report 0 when
// memory runs out. Adding or removing a waypoint leaves length as it was until compute_length
// runs. Clearing drops the points, ignored ids and reference count but keeps id, length, created
// and flags. The save and load routines must agree field by field.
void KVO_Path::clear() {
  points.clear();
  points.shrink_to_fit();
  ignore_ids.clear();
  ignore_ids.shrink_to_fit();
  count = capacity = ref_count = 0;
}

// A bad index yields a waypoint at the origin, which looks like a real one, so callers check the
// index themselves.
KVO_Waypoint KVO_Path::get_waypoint(int32_t index) const {
  if (index < 0 || index >= count) return {};
  return points[static_cast<size_t>(index)];
}

// An empty path takes capacity_step slots and doubles that; a full one doubles.
bool KVO_Path::grow() {
  if (count < capacity) return true;
  // With a capacity_step of 4 the sizes run 8, 16, 32.
  const int32_t n = capacity == 0 ? capacity_step * 2 : capacity * 2;
  return reserve(n) == 1;
}

// Resizes instead of merely reserving, so that slots past count can be assigned by index. A
// request that is already met also returns 0, and a failed allocation leaves points and capacity
// unchanged.
int KVO_Path::reserve(int32_t n) {
  if (n <= 0 || (capacity != 0 && n <= capacity)) return 0;
  try {
    points.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  capacity = n;
  return 1;
}

int KVO_Path::append_waypoint(const KVO_Waypoint& p) {
  if (!grow()) return 0;
  points[static_cast<size_t>(count++)] = p;
  return 1;
}

int KVO_Path::insert_first_waypoint(const KVO_Waypoint& p) {
  if (!grow()) return 0;
  // Copies from the back because source and target overlap; grow has made sure of the extra slot.
  std::copy_backward(points.begin(), points.begin() + count, points.begin() + count + 1);
  points[0] = p;
  ++count;
  return 1;
}

int KVO_Path::remove_waypoint(int32_t index) {
  if (index < 0 || index >= count) return 0;
  std::copy(points.begin() + index + 1, points.begin() + count, points.begin() + index);
  --count;
  return 1;
}

// Altitude counts too, and the leg from the last waypoint back to the first does not.
void KVO_Path::compute_length() {
  float sum = 0;
  for (int32_t i = 1; i < count; ++i) {
    const KVO_Waypoint& a = points[static_cast<size_t>(i - 1)];
    const KVO_Waypoint& b = points[static_cast<size_t>(i)];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    sum += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  length = sum;
}

// Returns -1 for a path that is not a patrol. With 4 waypoints walked back and forth, index 3
// turns round to 2 and index 0 turns to 1, so a turn relies on at least two waypoints. Only a
// commit of 1 stores the new direction; other values just peek.
int32_t KVO_Path::next_index(int32_t current, int commit) {
  if (!(flags & PATROL)) return -1;
  if (!(flags & BACK_AND_FORTH)) return current + 1 < count ? current + 1 : 0;
  if (flags & GOING_FORWARDS) {
    if (current + 1 < count) return current + 1;
    if (commit == 1) flags &= ~GOING_FORWARDS;
    return count - 2;
  }
  if (current - 1 >= 0) return current - 1;
  if (commit == 1) flags |= GOING_FORWARDS;
  return 1;
}

float KVO_Path::distance_to(const KVO_Waypoint& p) const {
  if (count < 2) return FLT_MAX;
  float best = FLT_MAX;
  for (int32_t i = 1; i < count; ++i) {
    const KVO_Waypoint& a = points[static_cast<size_t>(i - 1)];
    const KVO_Waypoint& b = points[static_cast<size_t>(i)];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = p.x - a.x, vy = p.y - a.y, vz = p.z - a.z;
    const float uu = ux * ux + uy * uy + uz * uz;
    float d2;
    // Keeps the division below away from a near-zero length.
    if (uu < 1e-14f) {
      d2 = vx * vx + vy * vy + vz * vz;
    } else {
      // |v x u|^2 / |u|^2: the distance to the whole line.
      const float cx = vy * uz - vz * uy, cy = vz * ux - vx * uz, cz = vx * uy - vy * ux;
      d2 = (cx * cx + cy * cy + cz * cz) / uu;
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

int KVO_Path::is_ignored(int32_t object_id) const {
  return std::find(ignore_ids.begin(), ignore_ids.end(), object_id) != ignore_ids.end() ? 1 : 0;
}

// Replaces the whole list. An empty request is refused and leaves the old ids in place.
int KVO_Path::set_ignore_ids(const int32_t* ids, int32_t n) {
  if (!ids || n <= 0) return 0;
  try {
    ignore_ids.assign(ids, ids + n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// Appends to whatever other already holds, so pass an empty path to get a plain copy. Id,
// reference count and registry links stay other's own.
void KVO_Path::copy_into(KVO_Path& other) const {
  for (int32_t i = 0; i < count; ++i) other.append_waypoint(points[static_cast<size_t>(i)]);
  if (length > 0.0000001f)
    other.length = length;
  else
    other.compute_length();
  other.created = created;
  other.flags = flags;
  if (!ignore_ids.empty()) other.ignore_ids = ignore_ids;
}

void KVO_Path::save(KVO_Byte_Writer& w) const {
  w.i32(id);
  w.i32(count);
  for (int32_t i = 0; i < count; ++i) {
    const KVO_Waypoint& p = points[static_cast<size_t>(i)];
    w.f32(p.x);
    w.f32(p.z);
    w.f32(p.y);
  }
  w.f32(length);
  w.i32(created);
  w.i32(static_cast<int32_t>(flags));
  w.i32(ref_count);
  w.i32(static_cast<int32_t>(ignore_ids.size()));
  for (int32_t v : ignore_ids) w.i32(v);
}

// Expects an empty path, since waypoints are appended. On false the fields read so far remain
// changed.
bool KVO_Path::load(KVO_Byte_Reader& r) {
  id = r.i32();
  const int32_t n = r.i32();
  // Checked before the loop, so a damaged count cannot drive it.
  if (id < -1 || n < 0 || n > MAX_LOADED_POINTS || !r.ok()) {
    r.fail();
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    KVO_Waypoint p;
    p.x = r.f32();
    p.z = r.f32();
    p.y = r.f32();
    append_waypoint(p);  // a waypoint that finds no memory is skipped
  }
  length = r.f32();
  created = r.i32();
  flags = static_cast<uint32_t>(r.i32());
  ref_count = r.i32();
  const int32_t ignored = r.i32();
  if (ignored < 0 || ignored > MAX_LOADED_POINTS || !r.ok()) {
    r.fail();
    return false;
  }
  ignore_ids.clear();
  for (int32_t i = 0; i < ignored; ++i) ignore_ids.push_back(r.i32());
  if (!r.ok()) return false;
  return true;
}
