// The formation's shapes: rows (Column, Line, Staggered, Flank), Box, Phalanx rings, Horde
// and Plan offsets and slots given from outside; their placement on the map along the
// trail; the assignment of members to slots; and the layout's saved record.
#include "units/groups/kvo_formation_layout.h"

#include <algorithm>
#include <cmath>

#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/groups/kvo_unit_grouping.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"

namespace {
constexpr float PI_HALF = 1.5707963705f;

// Rounds up, so 7 members at 3 to a row need (7 + 2) / 3 = 3 rows. A divisor of zero or less
// returns a itself instead of dividing.
int32_t ceil_div(int32_t a, int32_t b) { return b <= 0 ? a : (a + b - 1) / b; }
// The truncated float root is only a starting guess that the loop raises until r * r covers n, so
// 10 starts at 3 and returns 4, while 9 stays at 3.
int32_t ceil_sqrt(int32_t n) {
  int32_t r = int32_t(std::sqrt(float(n)));
  while (r * r < n) ++r;
  return r;
}
// Members that do not resolve or have no prototype are skipped. If that leaves none to judge, the
// answer is false, so an unresolvable group is not taken for a civil one.
bool civil_only(KVO_Formation& f) {
  bool any = false;
  for (int32_t i = 0; i < f.member_count; ++i) {
    KVO_Static_Object* o = f.get_object(f.member_ids[size_t(i)]);
    if (!o || !o->master) continue;
    any = true;
    if (!formation_rules::is_civil(o)) return false;
  }
  return any;
}
// A fresh layout of the type with room for n slots and rows rows.
std::unique_ptr<KVO_Formation_Layout> fresh(int32_t type, int32_t n, int32_t rows) {
  auto l = std::make_unique<KVO_Formation_Layout>();
  l->type = type;
  l->slots.assign(size_t(std::max(n, 0)), KVO_Formation_Slot{});
  l->row_records.assign(size_t(std::max(rows, 0)), KVO_Formation_Row{});
  return l;
}
// The new layout becomes the current one; the current one becomes the previous one.
void install(KVO_Formation& f, std::unique_ptr<KVO_Formation_Layout> l) {
  // The current layout must be moved out first, or it would be lost on the next line. Whatever
  // previous_layout held is freed here, so only one step of history is kept.
  f.previous_layout = std::move(f.layout);
  f.layout = std::move(l);
}
// Rows and columns of one kind's rows shape.
void rows_of(bool column, int32_t n, int32_t& w, int32_t& r) {
  // Starts from a nearly square block and narrows it until it is at least twice as deep as wide.
  // For 9 members, 3 by 3 fails (3 / 2 = 1 < 3), then 2 wide gives 5 rows and 5 / 2 = 2 passes. A
  // single member can't meet the test and ends in the fallback of 1 by 1. The other branch does
  // the same with rows and columns exchanged.
  if (column) {
    w = std::max(1, n / ceil_sqrt(n));
    r = ceil_div(n, w);
    while (r / 2 < w) {
      if (--w < 1) {
        w = 1, r = n;
        break;
      }
      r = ceil_div(n, w);
    }
  } else {
    r = std::max(1, n / ceil_sqrt(n));
    w = ceil_div(n, r);
    while (w / 2 < r) {
      if (--r < 1) {
        r = 1, w = n;
        break;
      }
      w = ceil_div(n, r);
    }
  }
}
// Expects the new layout to be installed already. Slots are placed first because the assignment
// compares members with the slots' map positions.
void finish_build(KVO_Formation& f, bool after_column) {
  bool reassigned = false;
  formation_layout::place_slots(f, reassigned, after_column);
  // place_slots has already handed out the slots after a large turn; clearing them below would
  // throw that assignment away.
  if (reassigned) return;
  for (KVO_Formation_Slot& s : f.layout->slots) s.member = -1, s.assigned = 0;
  if (after_column && f.layout->placed_count > 0 && f.previous_layout) formation_layout::assign_from_column(f);
  else formation_layout::assign_members(f);
}
}  // namespace

// Empty slots hold -1 as their member, so without this early return a search for -1 would find the
// first empty slot instead of reporting no match.
int32_t KVO_Formation_Layout::slot_of_member(int32_t mid) const {
  if (mid == -1) return -1;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].member == mid) return int32_t(i);
  return -1;
}

// Resets the contents but keeps the number of slots, so the slot indexes held by the rows stay in
// range.
void KVO_Formation_Layout::clear_slots() {
  for (KVO_Formation_Slot& s : slots) s = KVO_Formation_Slot{};
}

// Each row gets the smallest maximum range among its members that resolve, or 0 when none does.
// The first flag, not a test for 0, starts the minimum, so a real range of 0 counts: ranges 12 and
// 0 give 0.
void KVO_Formation_Layout::refresh_row_ranges(KVO_Formation& f) {
  for (int32_t r = 0; r < row_count && r < int32_t(row_records.size()); ++r) {
    KVO_Formation_Row& row = row_records[size_t(r)];
    row.shortest_range = 0;
    bool first = true;
    for (int32_t s : row.slots) {
      if (s < 0 || s >= int32_t(slots.size())) continue;
      KVO_Static_Object* o = f.get_object(slots[size_t(s)].member);
      if (!o) continue;
      const float range = o->get_max_range();
      row.shortest_range = first ? range : std::min(row.shortest_range, range);
      first = false;
    }
  }
}

// The order and width of the fields are the record format and must match load step by step. Each
// count precedes its items so load can check it before reading them. placed_now is left out,
// because place_slots clears it before each placement.
void KVO_Formation_Layout::save(KVO_Byte_Writer& w) const {
  w.i32(type);
  w.i32(int32_t(slots.size()));
  for (const KVO_Formation_Slot& s : slots) {
    w.i32(s.member);
    kvo_write_vector(w, s.offset);
    kvo_write_vector(w, s.map_position);
    w.i32(s.placement_time);
    w.i32(s.state);
    w.i32(s.row);
    kvo_write_vector(w, s.placed);
    w.i32(s.assigned);
    w.i32(s.kind);
    w.i32(s.valid);
    w.i32(s.prototype);
  }
  w.i32(placed_count);
  w.i32(columns);
  w.i32(rows);
  w.i32(about_face);
  w.i32(int32_t(row_records.size()));
  for (const KVO_Formation_Row& r : row_records) {
    w.i32(int32_t(r.slots.size()));
    w.i32(r.row_number);
    for (int32_t s : r.slots) w.i32(s);
    w.f32(r.shortest_range);
    w.f32(r.depth);
  }
  w.i32(mode);
  w.i32(row_count);
  kvo_write_vector(w, facing);
}

// Counts are checked before they size a vector, and a value out of bounds both fails the reader
// and returns false. The layout may then be partly filled, so a caller must not go on using it
// after false.
bool KVO_Formation_Layout::load(KVO_Byte_Reader& r) {
  auto bad = [&r] {
    r.fail();
    return false;
  };
  type = r.i32();
  const int32_t n = r.i32();
  if (!r.ok() || type < 0 || type > 9 || n < 0 || n > MAX_SLOTS) return bad();
  slots.assign(size_t(n), KVO_Formation_Slot{});
  for (KVO_Formation_Slot& s : slots) {
    s.member = r.i32();
    s.offset = kvo_read_vector(r);
    s.map_position = kvo_read_vector(r);
    s.placement_time = r.i32();
    s.state = r.i32();
    s.row = r.i32();
    s.placed = kvo_read_vector(r);
    s.assigned = r.i32();
    s.kind = r.i32();
    s.valid = r.i32();
    s.prototype = r.i32();
  }
  placed_count = r.i32();
  columns = r.i32();
  rows = r.i32();
  about_face = r.i32();
  const int32_t capacity = r.i32();
  if (!r.ok() || capacity < 0 || capacity > MAX_SLOTS) return bad();
  row_records.assign(size_t(capacity), KVO_Formation_Row{});
  for (KVO_Formation_Row& row : row_records) {
    const int32_t c = r.i32();
    if (!r.ok() || c < 0 || c > MAX_SLOTS) return bad();
    row.row_number = r.i32();
    row.slots.assign(size_t(c), -1);
    for (int32_t& s : row.slots) {
      s = r.i32();
      // A row may hold -1 for no slot, but nothing at or past the slot count. assign_from_column
      // relies on this, since it tests only for negative indexes before using them.
      if (s < -1 || s >= n) return bad();
    }
    row.shortest_range = r.f32();
    row.depth = r.f32();
  }
  mode = r.i32();
  row_count = r.i32();
  facing = kvo_read_vector(r);
  // row_count may be smaller than the number of row records but not larger, as later loops index
  // the records up to row_count.
  if (!r.ok() || row_count < 0 || row_count > capacity || mode < 0 || mode > 3) return bad();
  return true;
}

// ---- choosing and building --------------------------------------------------------------

int32_t formation_layout::choose_type(KVO_Formation& f) {
  // Both -1 and 0 mean that no shape was set, so HORDE, which is 0, can't be requested through
  // formation_type; it comes from the civil test at the end or from a named build.
  if (f.formation_type != -1 && f.formation_type != 0) return f.formation_type;
  // A formed group keeps the shape it has. USER_DEFINED becomes LINE instead, since its slots are
  // tied to the places given for one attack.
  if (f.formed && f.layout) return f.layout->type == KVO_Formation::USER_DEFINED ? KVO_Formation::LINE : f.layout->type;
  KVO_Move_Order* head = f.get_move_order();
  KVO_Path* path = head->parent ? head->get_last_sub_order()->resolve_path() : head->resolve_path();
  int32_t type = KVO_Formation::LINE;
  if (path) {
    KVO_Path* current = f.get_current_path();
    // With waypoints still ahead, or on patrol, the group travels in column. Only on the last leg
    // does the distance left decide between column and line.
    if (!f.is_on_last_waypoint() || (current && current->is_patrol())) {
      type = KVO_Formation::COLUMN;
    } else {
      const KVO_Waypoint last = path->get_count() >= 2 ? path->get_waypoint(path->get_count() - 1) : KVO_Waypoint{};
      const KVO_Vector3 p = f.get_position();
      const float d = std::hypot(p.x - last.x, p.y - last.y);
      const KVO_Player* owner = f.get_player();
      float line = float(KVO_Unit_Grouping::line_distance(owner));
      // With a target the group stops short of it, so the line must form earlier. With a line
      // distance of 10, a target radius of 2 and a range of 8, it forms from 20 away instead of
      // 10. The column distance must also be exceeded for a column.
      if (f.target_id != -1) line += f.target_radius + f.target_range;
      type = d > float(KVO_Unit_Grouping::column_distance(owner)) && d > line ? KVO_Formation::COLUMN
                                                                             : KVO_Formation::LINE;
    }
  }
  // Overrides only the shape derived from the path; a set shape or a formed group has already
  // returned above.
  return civil_only(f) ? KVO_Formation::HORDE : type;
}

// A named type forces a rebuild even if the shape is unchanged. With -1 the type is chosen, and a
// layout that still fits is only moved. Types without a builder of their own fall back to LINE.
int formation_layout::build_layout(KVO_Formation& f, int32_t named) {
  if (f.member_count <= 0) return 0;
  const int32_t type = named != -1 ? named : choose_type(f);
  // Same shape and one slot per member: the slots are placed again and members keep theirs, unless
  // place_slots finds a large turn. This avoids reshuffling the group on each call.
  if (named == -1 && f.layout && f.layout->type == type && int32_t(f.layout->slots.size()) == f.member_count) {
    bool reassigned = false;
    return place_slots(f, reassigned, false);
  }
  switch (type) {
    case KVO_Formation::HORDE: return build_horde(f, false);
    case KVO_Formation::PLAN: return build_horde(f, true);
    case KVO_Formation::BOX: return build_box(f);
    case KVO_Formation::PHALANX: return build_phalanx(f);
    case KVO_Formation::USER_DEFINED: return build_user_defined(f, f.attack_assignment);
    case KVO_Formation::COLUMN: case KVO_Formation::STAGGERED: case KVO_Formation::FLANK:
      return build_rows(f, type);
    default: return build_rows(f, KVO_Formation::LINE);
  }
}

// Kinds are laid out from front to back in order 0 to 3, each with its own spacing and block of
// rows. The blocks are sized alone first, then the others are refitted to the widest one. Depth is
// stored per row and sideways position per slot; place_slots joins the two on the map.
int formation_layout::build_rows(KVO_Formation& f, int32_t type) {
  if (f.member_count <= 0) return 0;
  const bool column = type == KVO_Formation::COLUMN, staggered = type == KVO_Formation::STAGGERED,
             flank = type == KVO_Formation::FLANK;
  struct Kind_Rows {
    KVO_Formation_Subgroup* g = nullptr;
    int32_t n = 0, w = 0, r = 0;
    float s = 0;
  };
  std::vector<Kind_Rows> kinds;
  for (int32_t k = 0; k < 4; ++k) {
    KVO_Formation_Subgroup* g = f.subgroup_of_kind(k);
    if (!g || g->members.empty()) continue;
    // A subgroup without a spacing of its own uses the formation's.
    Kind_Rows kr{g, int32_t(g->members.size()), 0, 0, g->spacing > 0 ? g->spacing : f.spacing};
    rows_of(column, kr.n, kr.w, kr.r);
    kinds.push_back(kr);
  }
  if (kinds.empty()) return 0;
  // Width is compared as spacing times columns, not as a head count, so 4 large units at spacing 3
  // (12) outrank 5 small ones at spacing 2 (10).
  size_t widest = 0;
  for (size_t i = 1; i < kinds.size(); ++i)
    if (kinds[i].s * float(kinds[i].w) > kinds[widest].s * float(kinds[widest].w)) widest = i;
  const float width = kinds[widest].s * float(kinds[widest].w);
  if (kinds.size() > 1)
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (i == widest) continue;
      Kind_Rows& k = kinds[i];
      if (k.s * float(k.n) <= width) {
        k.r = 1, k.w = k.n;
        continue;
      }
      // Spreads the kind over as many rows as the widest block's width requires: 10 members at
      // spacing 2 against a width of 12 give ceil(20 / 12) = 2 rows of 5.
      k.r = std::max(1, int32_t(std::ceil(k.s * float(k.n) / width)));
      k.w = ceil_div(k.n, k.r);
      // Drops rows while the unused places exceed a whole row, since the last row would then get a
      // negative count. For example, 20 members in 8 rows of 3 leave 4 places, and the last row
      // would get 20 - 21 = -1; 7 rows give it 2.
      while (k.w < k.w * k.r - k.n && k.r > 1) {
        --k.r;
        k.w = ceil_div(k.n, k.r);
      }
    }
  int32_t total_rows = 0, columns = 0, slot_total = 0;
  for (const Kind_Rows& k : kinds) total_rows += k.r, columns = std::max(columns, k.w), slot_total += k.n;
  auto l = fresh(type, slot_total, total_rows);
  l->columns = columns;
  l->rows = l->row_count = total_rows;
  l->mode = KVO_Formation_Layout::ROWS;
  const int32_t now = f.now();
  float depth = 0, previous_step = 0;
  int32_t row_number = 0, slot = 0;
  for (size_t ki = 0; ki < kinds.size(); ++ki) {
    const Kind_Rows& k = kinds[ki];
    // The depth already includes the step of the previous kind's last row. Only the shortfall is
    // added, so the gap between two kinds is the larger of the two: after a step of 2, a kind
    // spaced at 3 adds 1.
    if (ki > 0 && previous_step < k.s) depth += k.s - previous_step;
    const float step = staggered ? 2 * k.s : k.s;
    // Prototypes labelled in turn over the kind's slots.
    const KVO_Formation_Subgroup& g = *k.g;
    // Counts the labels handed out per prototype against prototype_members, so no prototype gets
    // more labelled slots than it has members. Once all are used up, the remaining slots keep -1.
    std::array<int32_t, KVO_Formation_Subgroup::MAX_PROTOTYPES> given{};
    int32_t cursor = 0;
    bool any_left = true;
    for (int32_t r = 0; r < k.r; ++r) {
      // The last of several rows takes what is left: 10 members at 4 wide give rows of 4, 4 and 2.
      const int32_t c = (r == k.r - 1 && k.r > 1) ? k.n - (k.r - 1) * k.w : k.w;
      KVO_Formation_Row& row = l->row_records[size_t(row_number)];
      row.row_number = row_number;
      row.depth = depth;
      // Starts the row so that it is centred on the path. Five slots run from -2 to +2 spacings;
      // four start at -2 and the half-spacing correction below makes them run from -1.5 to +1.5.
      float z = -k.s * float(c / 2);
      // Slots here are two spacings apart and successive rows shift by one spacing in total, so a
      // slot lines up with a gap in the row before. The parity uses the row number over the whole
      // layout, so the pattern carries on from one kind to the next.
      if (staggered) z += (row_number % 2 == 0 ? 0.5f : -0.5f) * k.s;
      else if (c % 2 == 0) z += k.s / 2;
      for (int32_t i = 0; i < c; ++i, ++slot) {
        KVO_Formation_Slot& s = l->slots[size_t(slot)];
        float across = z + float(i) * step;
        if (flank) {
          // Pushes both halves outwards and leaves a gap in the middle that narrows towards the
          // back: with 4 rows the push is 2.5, 2.25, 2 and 1.75 on each side. A slot exactly in
          // the centre goes to the positive side.
          const float away = 2.5f - float(row_number) / float(total_rows);
          across += across >= 0 ? away : -away;
        }
        // Braced vectors in this code list x, z, y with z as height, so the sideways value lands
        // in y. Depth must stay out of the offset, because place_slots takes it from the row.
        s.offset = {0, 0, across};
        s.kind = g.kind;
        s.valid = 1;
        s.state = 0;
        s.row = row_number;
        s.placement_time = now;
        s.prototype = -1;
        if (g.prototype_count > 1 && any_left) {
          s.prototype = g.prototype_ids[size_t(cursor)];
          ++given[size_t(cursor)];
          const bool row_end = i == c - 1;
          // With two prototypes the cursor stays put at the end of a row, so the next row opens
          // with the one that closed this one: A B A B is followed by B A B A, not by the same
          // order again.
          if (!(g.prototype_count == 2 && row_end)) cursor = (cursor + 1) % g.prototype_count;
          // If the prototype next in turn has used up its share, looks round the ring for one that
          // has not; finding none ends the labelling for this kind.
          if (given[size_t(cursor)] >= g.prototype_members[size_t(cursor)]) {
            any_left = false;
            for (int32_t t = 1; t <= g.prototype_count; ++t) {
              const int32_t c2 = (cursor + t) % g.prototype_count;
              if (given[size_t(c2)] < g.prototype_members[size_t(c2)]) {
                cursor = c2, any_left = true;
                break;
              }
            }
          }
        }
        row.slots.push_back(slot);
      }
      depth += staggered ? 2 * k.s : k.s;
      ++row_number;
    }
    previous_step = staggered ? 2 * k.s : k.s;
  }
  // Must be worked out before install, which moves the old layout out of f.layout.
  const bool after_column = (type == KVO_Formation::LINE || staggered || flank) && f.layout &&
                            f.layout->type == KVO_Formation::COLUMN;
  install(f, std::move(l));
  finish_build(f, after_column);
  return 1;
}

// Builds a triangle: one slot in the front row and one more in each row behind, with the last row
// taking the remainder. Seven members need 4 rows, as 3 rows hold only 6, and stand as 1, 2, 3 and
// 1.
int formation_layout::build_box(KVO_Formation& f) {
  const int32_t n = f.member_count;
  if (n <= 0) return 0;
  int32_t rows = 0;
  while (rows * (rows + 1) / 2 < n) ++rows;
  auto l = fresh(KVO_Formation::BOX, n, rows);
  l->columns = l->rows = l->row_count = rows;
  l->mode = KVO_Formation_Layout::ROWS;
  // Kinds in order 0..3 from the front, each for as many slots as it has members.
  std::vector<int32_t> kinds;
  for (int32_t k = 0; k < 4; ++k)
    if (KVO_Formation_Subgroup* g = f.subgroup_of_kind(k))
      kinds.insert(kinds.end(), g->members.size(), k);
  const float s = f.spacing;
  int32_t slot = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t c = std::min(r + 1, n - slot);
    KVO_Formation_Row& row = l->row_records[size_t(r)];
    row.row_number = r;
    row.depth = s * float(r);
    float z = -s * float(c / 2) + (c % 2 == 0 ? s / 2 : 0);
    for (int32_t i = 0; i < c; ++i, ++slot, z += s) {
      KVO_Formation_Slot& sl = l->slots[size_t(slot)];
      sl.offset = {0, 0, z};
      sl.kind = slot < int32_t(kinds.size()) ? kinds[size_t(slot)] : -1;
      sl.valid = 1;
      sl.row = r;
      sl.placement_time = f.now();
      row.slots.push_back(slot);
    }
  }
  install(f, std::move(l));
  finish_build(f, false);
  return 1;
}

// Builds nested squares from the inside out, kind 3 innermost and kind 0 outermost, skipping kinds
// without members. The lo and hi bounds carry over from kind to kind, so each ring encloses the
// one before. At most 40 members of a kind get a slot.
int formation_layout::build_phalanx(KVO_Formation& f) {
  if (f.member_count <= 0) return 0;
  const float s = f.spacing;
  float lo_x = -s / 2, lo_z = -s / 2, hi_x = s / 2, hi_z = s / 2;
  std::vector<KVO_Formation_Slot> made;
  for (int32_t kind = 3; kind >= 0; --kind) {
    KVO_Formation_Subgroup* g = f.subgroup_of_kind(kind);
    if (!g || g->members.empty()) continue;
    const int32_t m = std::min<int32_t>(int32_t(g->members.size()), 40);
    std::vector<std::pair<float, float>> points;   // (x along, z across)
    // A later ring starts one spacing outside the last. The innermost kind stands in the centre if
    // it has one member, which shrinks the square to a point, and otherwise starts from a square
    // one spacing wide.
    if (!made.empty()) {
      lo_x -= s, lo_z -= s, hi_x += s, hi_z += s;
    } else if (m == 1) {
      lo_x = hi_x = lo_z = hi_z = 0;
      points.push_back({0, 0});
    } else {
      lo_x = lo_z = -s / 2, hi_x = hi_z = s / 2;
    }
    if (points.empty()) {
      float side = hi_x - lo_x;
      float perimeter = 4 * side;
      float t = m > 0 ? perimeter / float(m) : 0;
      // Too many members for the square at full spacing, so it grows evenly until its perimeter is
      // m * s. With 12 members at spacing 2 and a side of 2, grow is (24 / 4 - 2) / 2 = 2, which
      // gives a side of 6 and a step of 2.
      if (float(m) * s > perimeter) {
        const float grow = (float(m) * s / 4 - side) / 2;
        lo_x -= grow, lo_z -= grow, hi_x += grow, hi_z += grow;
        side = hi_x - lo_x;
        t = s;
      }
      const float cx = (lo_x + hi_x) / 2, cz = (lo_z + hi_z) / 2;
      const std::pair<float, float> fl{hi_x, lo_z}, fc{hi_x, cz}, fh{hi_x, hi_z}, bl{lo_x, lo_z}, bc{lo_x, cz},
          bh{lo_x, hi_z}, ml{cx, lo_z}, mh{cx, hi_z};
      switch (m) {
        case 1: points = {fc}; break;
        case 2: points = {fc, bc}; break;
        case 3: points = {fl, fh, bc}; break;
        case 4: points = {fl, fh, bl, bh}; break;
        case 5: points = {fl, fc, fh, bl, bh}; break;
        case 6: points = {fl, fc, fh, bl, bc, bh}; break;
        case 7: points = {fl, fc, fh, ml, mh, bl, bh}; break;
        case 8: points = {fl, fc, fh, ml, mh, bl, bc, bh}; break;
        default: {
          // Front low corner, along the front, down the high side, along the back, then the
          // low side from the front, starting as far back as the high side's first point.
          float high_start = -1;
          // With 12 points, side 6 and step 2, the front takes 0, 2, 4, 6, the high side 2, 4, 6
          // and the back 2, 4, 6. The last two go down the low side, starting at high_start = 2,
          // so both sides have points at matching depths.
          int32_t low_index = 0;
          bool low_side = false;
          for (int32_t i = 0; i < m; ++i) {
            if (!low_side) {
              float e = float(i) * t;
              if (e <= side) {
                points.push_back({hi_x, lo_z + e});
                continue;
              }
              e -= side;
              if (e <= side) {
                if (high_start < 0) high_start = e;
                points.push_back({hi_x - e, hi_z});
                continue;
              }
              e -= side;
              if (e <= side) {
                points.push_back({lo_x, hi_z - e});
                continue;
              }
              low_side = true;
            }
            const float from_front = std::max(high_start, 0.0f) + float(low_index++) * t;
            if (from_front > side) points.push_back(points.front());
            else points.push_back({hi_x - from_front, lo_z});
          }
        }
      }
    }
    for (const auto& p : points) {
      KVO_Formation_Slot sl;
      sl.offset = {p.first, 0, p.second};
      sl.kind = kind;
      sl.valid = 1;
      sl.placement_time = f.now();
      made.push_back(sl);
    }
  }
  if (made.empty()) return 0;
  // Shifts the slots so the foremost has x = 0 and the rest are negative. The formation's position
  // is then the front of the shape, not its middle.
  float front = made[0].offset.x;
  for (const KVO_Formation_Slot& sl : made) front = std::max(front, sl.offset.x);
  for (KVO_Formation_Slot& sl : made) sl.offset.x -= front;
  auto l = fresh(KVO_Formation::PHALANX, 0, 0);
  l->slots = made;
  // For this shape these hold the side of the outer square in map units, cut to an integer, and
  // not a number of slots.
  l->columns = l->rows = int32_t(hi_x - lo_x);
  l->mode = KVO_Formation_Layout::TURNED;
  // Rows are the groups of slots of equal depth, in order of first appearance.
  for (size_t i = 0; i < made.size(); ++i) {
    // Compares depth with the first slot of each known row, within a small tolerance because the
    // offsets are computed floats. These rows follow the order of the rings, so a higher row
    // number need not mean further back.
    int32_t r = 0;
    while (r < l->row_count &&
           std::fabs(made[size_t(l->row_records[size_t(r)].slots[0])].offset.x - made[i].offset.x) > 1e-7f)
      ++r;
    if (r == l->row_count) {
      l->row_records.push_back(KVO_Formation_Row{});
      l->row_records.back().row_number = r;
      l->row_records.back().depth = -made[i].offset.x;
      ++l->row_count;
    }
    l->row_records[size_t(r)].slots.push_back(int32_t(i));
    l->slots[i].row = r;
  }
  install(f, std::move(l));
  bool reassigned = false;
  place_slots(f, reassigned, false);
  if (!reassigned) assign_members(f);
  return 1;
}

// Takes the shape from where the members stand now, so each slot already has its member and no
// assignment follows. A horde keeps these positions as they are; a plan is shifted to lie behind
// the formation's position and placed again along its heading.
int formation_layout::build_horde(KVO_Formation& f, bool plan) {
  if (f.member_count <= 0) return 0;
  auto l = fresh(plan ? KVO_Formation::PLAN : KVO_Formation::HORDE, 0, 0);
  const KVO_Vector3 p = f.get_position();
  for (int32_t i = 0; i < f.member_count; ++i) {
    KVO_Static_Object* o = f.get_object(f.member_ids[size_t(i)]);
    if (!o) continue;
    KVO_Formation_Slot sl;
    sl.member = o->id;
    sl.offset = {o->x - p.x, 0, o->y - p.y};
    sl.placed = sl.map_position = {o->x, o->z, o->y};
    sl.kind = f.unit_kind(o, nullptr);
    sl.valid = sl.assigned = 1;
    sl.placement_time = f.now();
    l->slots.push_back(sl);
  }
  if (plan && !l->slots.empty()) {
    float front = l->slots[0].offset.x;
    for (const KVO_Formation_Slot& sl : l->slots) front = std::max(front, sl.offset.x);
    for (KVO_Formation_Slot& sl : l->slots) sl.offset.x -= front + 0.5f;
  }
  // Limits how far a slot may lie from the reference point while keeping its direction: an offset
  // of (6, 8) has length 10 and becomes (3, 4). Only the offset changes here, not the map position
  // already stored.
  for (KVO_Formation_Slot& sl : l->slots) {
    const float len = std::hypot(sl.offset.x, sl.offset.y);
    if (len > 5) sl.offset.x *= 5 / len, sl.offset.y *= 5 / len;
  }
  l->columns = l->rows = -1;
  l->mode = plan ? KVO_Formation_Layout::TURNED : KVO_Formation_Layout::AT_POSITION;
  if (!plan && f.formed) f.set_formation_flag(KVO_Formation::SHAPE_PENDING, false);
  install(f, std::move(l));
  if (plan) {
    bool reassigned = false;
    place_slots(f, reassigned, false);
  }
  return 1;
}

// Makes one slot per record, with the member the record names. Records whose unit no longer
// resolves or has left the formation are dropped, so there can be fewer slots than members.
// Offsets count from target_position, so the slots follow the target without turning with the
// formation.
int formation_layout::build_user_defined(KVO_Formation& f, const std::vector<KVO_Surround_Record>& records) {
  auto l = fresh(KVO_Formation::USER_DEFINED, 0, 0);
  for (const KVO_Surround_Record& r : records) {
    KVO_Static_Object* o = f.get_object(r.member);
    if (!o || !f.has_member(r.member)) continue;
    KVO_Formation_Slot sl;
    sl.member = r.member;
    sl.offset = r.offset;
    sl.placed = sl.map_position = r.stand;
    sl.assigned = sl.valid = 1;
    sl.kind = f.unit_kind(o, nullptr);
    sl.placement_time = f.now();
    l->slots.push_back(sl);
  }
  l->mode = KVO_Formation_Layout::AT_TARGET;
  l->columns = l->rows = -1;
  install(f, std::move(l));
  bool reassigned = false;
  place_slots(f, reassigned, false);
  return 1;
}

// ---- placement and assignment -----------------------------------------------------------

int formation_layout::place_slots(KVO_Formation& f, bool& reassigned, bool after_column) {
  KVO_Formation_Layout* l = f.layout.get();
  if (!l || l->slots.empty()) return 1;
  const KVO_Vector3 fwd = f.get_forward();
  const KVO_Vector3 ref = l->about_face ? KVO_Vector3{-1, 0, 0} : KVO_Vector3{1, 0, 0};
  const float angle = f.signed_angle_to(fwd, ref, 0, 0);
  const float old_angle = f.signed_angle_to(l->facing, ref, 0, 0);
  // The remainder wraps the difference into half a turn either way: headings of 3.0 and -3.0
  // differ by about 0.28, not 6. Beyond a quarter turn, with at most one subgroup, slots are
  // handed out afresh instead of making members cross over to their old ones.
  const bool reassign = std::fabs(std::remainder(angle - old_angle, 6.2831853f)) > PI_HALF && f.subgroups.size() <= 1;
  // Stored only after the old angle was read from it, so the next call measures the turn from this
  // placement.
  l->facing = fwd;
  // The rotation that takes the reference direction to the facing.
  const float rx = l->about_face ? -fwd.x : fwd.x, ry = l->about_face ? -fwd.y : fwd.y;
  const float rl = std::hypot(rx, ry);
  // A zero heading gives no direction, so the offsets stay unrotated instead of dividing by zero.
  // For a heading of (0, 1), a sideways offset of 2 becomes (-2, 0).
  const float cx = rl > 0 ? rx / rl : 1, cy = rl > 0 ? ry / rl : 0;
  auto rotated = [&](KVO_Vector3 o) { return KVO_Vector3{o.x * cx - o.y * cy, o.z, o.x * cy + o.y * cx}; };
  KVO_Game_World* w = f.get_world();
  const float mw = w && w->map ? float(w->map->width) : 1e9f, mh = w && w->map ? float(w->map->height) : 1e9f;
  const KVO_Vector3 pos = f.get_position();
  for (KVO_Formation_Slot& s : l->slots) s.placed_now = 0;
  auto put = [&](KVO_Formation_Slot& s, KVO_Vector3 at) {
    // A slot takes only its first position in a pass, even if more than one row lists it; hence
    // the flags are cleared before any placing.
    if (s.placed_now) return;
    // Keeps slots on the map: at a width of 256, an x of 256 or more becomes 255.9. Without a map
    // the upper bound is so large that only the lower one has an effect.
    at.x = at.x < 0 ? 0 : at.x >= mw ? mw - 0.1f : at.x;
    at.y = at.y < 0 ? 0 : at.y >= mh ? mh - 0.1f : at.y;
    s.placed = s.map_position = at;
    s.placed_now = 1;
    s.placement_time = f.now();
  };
  int32_t placed = 0;
  if (l->mode == KVO_Formation_Layout::ROWS) {
    for (int32_t j = 0; j < l->row_count && placed < int32_t(l->slots.size()); ++j) {
      const KVO_Formation_Row& row = l->row_records[size_t(j)];
      const float depth = j == 0 ? 0 : row.depth > 0 ? row.depth : f.spacing * float(j);
      KVO_Vector3 base;
      // Rows behind the first stand on the trail the formation has walked, so a long column bends
      // round corners. Where the trail gives no point at that depth, the row goes straight back
      // along the heading. Either way the row is turned by the current heading.
      if (!f.find_trail_point(depth, base)) base = {pos.x - fwd.x * depth, pos.z - fwd.z * depth, pos.y - fwd.y * depth};
      for (int32_t si : row.slots) {
        if (si < 0 || si >= int32_t(l->slots.size())) continue;
        KVO_Formation_Slot& s = l->slots[size_t(si)];
        const KVO_Vector3 o = rotated(s.offset);
        put(s, {base.x + o.x, base.z + o.z, base.y + o.y});
        ++placed;
      }
    }
  } else {
    for (KVO_Formation_Slot& s : l->slots) {
      KVO_Vector3 at;
      if (l->mode == KVO_Formation_Layout::TURNED) {
        const KVO_Vector3 o = rotated(s.offset);
        at = {pos.x + o.x, pos.z + o.z, pos.y + o.y};
      } else {
        const KVO_Vector3 b = l->mode == KVO_Formation_Layout::AT_TARGET ? f.target_position : pos;
        at = {b.x + s.offset.x, b.z + s.offset.z, b.y + s.offset.y};
      }
      put(s, at);
      ++placed;
    }
  }
  l->placed_count = placed;
  // Has to wait until all slots are placed, since both assignments search by map position and
  // assign_members skips slots that are not placed. Setting reassigned tells the builder not to
  // assign again.
  if (reassign) {
    for (KVO_Formation_Slot& s : l->slots) s.member = -1, s.assigned = 0;
    if (after_column) assign_from_column(f);
    else assign_members(f);
    reassigned = true;
  }
  return 1;
}

// Gives each slot in turn its nearest free member, which can be poor if the first choice is wrong,
// so a second pass forbids that choice. With slots at 0 and 10 and members at 6 and -9, the first
// pass walks 6 + 19 = 25 and the second 9 + 4 = 13, so the second is used. Slots left without a
// member are not cleared here.
void formation_layout::assign_members(KVO_Formation& f) {
  KVO_Formation_Layout* l = f.layout.get();
  if (!l) return;
  auto pass = [&](int32_t forbidden, std::vector<int32_t>& chosen, float& sum, int32_t& count) {
    std::vector<int32_t> taken;
    chosen.assign(l->slots.size(), -1);
    sum = 0, count = 0;
    bool first = true;
    for (size_t i = 0; i < l->slots.size(); ++i) {
      const KVO_Formation_Slot& s = l->slots[i];
      if (!s.valid || !s.placed_now) continue;
      std::vector<int32_t> exclude = taken;
      // The ban lasts until some slot is filled, so a first slot that finds nobody does not use it
      // up.
      if (first && forbidden != -1) exclude.push_back(forbidden);
      const int32_t m = f.find_nearest_member(s.map_position, s.kind, s.prototype, exclude);
      if (m == -1) continue;
      first = false;
      chosen[i] = m;
      taken.push_back(m);
      KVO_Static_Object* o = f.get_object(m);
      sum += std::hypot(o->x - s.map_position.x, o->y - s.map_position.y);
      ++count;
    }
  };
  std::vector<int32_t> a, b;
  float sa = 0, sb = 0;
  int32_t na = 0, nb = 0;
  pass(-1, a, sa, na);
  int32_t first_a = -1;
  for (int32_t m : a)
    if (m != -1) {
      first_a = m;
      break;
    }
  pass(first_a, b, sb, nb);
  // The count matters as well as the distance: with a single member the second pass assigns nobody
  // and its sum of 0 would otherwise win.
  const std::vector<int32_t>& use = sb <= sa && nb >= na ? b : a;
  for (size_t i = 0; i < l->slots.size(); ++i) {
    if (use[i] == -1) continue;
    l->slots[i].member = use[i];
    l->slots[i].assigned = 1;
  }
}

// Fills rows from the front, each from its middle outwards, so members coming out of a column
// spread to both sides instead of all filing to one end.
void formation_layout::assign_from_column(KVO_Formation& f) {
  KVO_Formation_Layout* l = f.layout.get();
  if (!l) return;
  // Works only with full rows; 12 slots at 5 columns leave 2 over and go to the general
  // assignment.
  if (l->columns <= 0 || l->placed_count % l->columns != 0) {
    assign_members(f);
    return;
  }
  std::vector<int32_t> taken;
  for (int32_t j = 0; j < l->row_count; ++j) {
    const std::vector<int32_t>& row = l->row_records[size_t(j)].slots;
    const int32_t a = int32_t(row.size());
    if (a == 0) continue;
    const bool even = a % 2 == 0;
    // An even row has no middle slot, so it starts left of centre and steps to the right first.
    // Four slots are visited as 1, 2, 0, 3 and five as 2, 1, 3, 0, 4.
    const int32_t start = even ? a / 2 - 1 : a / 2;
    for (int32_t k = 0; k < a; ++k) {
      // +1, -1, +2, -2 ... for an even row, -1, +1, -2, +2 ... for an odd one.
      const int32_t step = (k + 1) / 2;
      const int32_t sign = (k % 2 == 1) == even ? 1 : -1;
      const int32_t idx = start + (k == 0 ? 0 : sign * step);
      if (idx < 0 || idx >= a) break;
      const int32_t si = row[size_t(idx)];
      if (si < 0) continue;
      KVO_Formation_Slot& s = l->slots[size_t(si)];
      const int32_t m = f.find_nearest_member(s.map_position, s.kind, s.prototype, taken);
      if (m == -1) continue;
      s.member = m;
      s.assigned = 1;
      taken.push_back(m);
    }
  }
}

// Fills the slots of members that are gone, have left or have less than 1 hit point by moving
// others forward. Slots with a healthy member are untouched, so the rest of the shape stays
// steady.
void formation_layout::refill_slots(KVO_Formation& f) {
  KVO_Formation_Layout* l = f.layout.get();
  if (!l) return;
  std::vector<int32_t> moved;
  for (size_t i = 0; i < l->slots.size(); ++i) {
    KVO_Formation_Slot& s = l->slots[i];
    if (!s.valid) continue;
    KVO_Static_Object* o = f.get_object(s.member);
    if (o && f.has_member(s.member) && o->hit_points >= 1) continue;
    s.member = -1;
    // The nearest member of the slot's kind not moved yet that has no slot or a later one.
    std::vector<int32_t> exclude = moved;
    // Members in the same row or further forward are ruled out, so a gap is filled only from
    // behind or by someone without a slot. Those moved in this call are ruled out too, which keeps
    // one member from being shifted twice.
    for (int32_t n = 0; n < f.member_count; ++n) {
      const int32_t mid = f.member_ids[size_t(n)];
      const int32_t held = l->slot_of_member(mid);
      if (held >= 0 && l->slots[size_t(held)].row <= s.row) exclude.push_back(mid);
    }
    // Passes -1 instead of the slot's prototype, so the gap is filled by kind alone, whatever
    // label the slot carries.
    const int32_t m = f.find_nearest_member(s.map_position, s.kind, -1, exclude);
    if (m == -1) continue;
    // The old slot must be emptied, or the member would hold two. In the row shapes it lies later
    // in the list, so this same loop reaches it and the gap passes on towards the back.
    if (const int32_t old = l->slot_of_member(m); old >= 0) l->slots[size_t(old)].member = -1;
    s.member = m;
    s.assigned = 1;
    moved.push_back(m);
  }
}
