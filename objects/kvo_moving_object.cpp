// The moving object: facing and facets, the speed model, waypoints, orders, path queries,
// trails, and its saved record. The movement update lives in kvo_moving_object_update.cpp.
#include "objects/kvo_moving_object.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_object_host.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_air_obstruction_index.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;

// Brings an angle into the half-open range from 0 up to but not including a full turn, one turn at
// a time: 7.0 becomes about 0.717, and exactly TWO_PI becomes 0. update_facet counts on this range
// for its facet number.
float wrap_turn(float a) {
  while (a >= TWO_PI) a -= TWO_PI;
  while (a < 0) a += TWO_PI;
  return a;
}
// Gives the shorter way round as a signed angle between -PI and PI, so a difference of 6.1 becomes
// about -0.18: a small turn back instead of almost a full turn forward.
float wrap_half(float a) {
  while (a > PI) a -= TWO_PI;
  while (a < -PI) a += TWO_PI;
  return a;
}
// The altitude goes second, before y. read_vector takes the three floats in the same order, and a
// change to one without the other would swap y and altitude in every saved vector.
void write_vector(KVO_Byte_Writer& w, const KVO_Object_Vector& v) {
  w.f32(v.x);
  w.f32(v.z);
  w.f32(v.y);
}
KVO_Object_Vector read_vector(KVO_Byte_Reader& r) {
  KVO_Object_Vector v;
  v.x = r.f32();
  v.z = r.f32();
  v.y = r.f32();
  return v;
}
// Both structs list x, altitude, y, while most method parameters run x, y, altitude. Brace lists
// in this code follow the struct order.
KVO_Waypoint to_waypoint(const KVO_Object_Vector& v) { return {v.x, v.z, v.y}; }
const KVO_Master_Moving_Object* moving_master(const KVO_Static_Object* o) {
  return o->master ? o->master->as_moving() : nullptr;
}
// A place that is not a number counts as changed, so the copy never keeps one.
bool differs(float a, float b) { return !(std::fabs(a - b) <= 1e-7f); }
// Speeds may be as large as a float goes (the engine's accelerations are), but numbers.
bool numbers(const KVO_Object_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.z) && std::isfinite(v.y); }
// Finite, and far inside what a tile number can hold (maps are at most 255 tiles a side).
bool finite(const KVO_Object_Vector& v) {
  // A comparison with a value that is no number is false, so such a component fails here just as
  // an infinite or oversized one does.
  return std::fabs(v.x) < 65536.0f && std::fabs(v.z) < 65536.0f && std::fabs(v.y) < 65536.0f;
}
}  // namespace

// ---- construction --------------------------------------------------------------------------

KVO_Moving_Object::KVO_Moving_Object(KVO_Master_Static_Object* m, KVO_Player* p, float nx, float ny, float nz,
                                     int flag)
    : KVO_Animated_Object(m, p, nx, ny, nz, 0) {
  // The base constructor is given 0, and setup calls the base setup itself, so the work runs from
  // one place. The qualified name fixes which setup runs: a more derived class passes 0 here and
  // runs its own once its own members exist.
  if (flag) KVO_Moving_Object::setup(m, p, nx, ny, nz);
}

KVO_Moving_Object::KVO_Moving_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Animated_Object(in, w, 0) {
  if (flag) KVO_Moving_Object::load(in, w);
}

KVO_Moving_Object::~KVO_Moving_Object() { release_orders(); }

// Every pointer is cleared after its delete, so a second call does nothing, which matters because
// setup, load and the destructor all come through here. Dropping the velocity record makes the
// object count as standing still until a setter makes a new one.
void KVO_Moving_Object::release_orders() {
  delete move_order;
  move_order = nullptr;
  delete group_order;
  group_order = nullptr;
  velocity_record.reset();
  waypoints.clear();
}

// The default heading is along x. The side vector is what set_orientation would compute for that
// heading with a vertical up vector, namely -1 along y, so the two agree from the start. position
// is copied from x, y and z, so call this again or refresh the copy if the place changes
// afterwards.
void KVO_Moving_Object::clear_moving_fields() {
  release_orders();
  trail_distance = 0;
  launch_velocity = {};
  angle = 0;
  last_turn_time = 0;
  on_ground = 0;
  reserved_int[0] = reserved_int[1] = 0;
  reserved_id[0] = reserved_id[1] = -1;
  command_flag = 0;
  search_wait_count = 0;
  position = {x, z, y};
  forward = {1, 0, 0};
  side = {0, 0, -1};
  last_move_time = 0;
  pending_position_flag = 0;
  pending_position = {};
  consecutive_sub = 0;
}

// Zero means that there are no facets to turn through, and callers test for it before dividing. A
// sprite with 1 to 7 facets still counts as 8 headings; one with 16 keeps 16.
int32_t KVO_Moving_Object::facet_total() const {
  if (!sprite || sprite->facet_count <= 0) return 0;
  return std::max<int32_t>(sprite->facet_count, 8);
}

void KVO_Moving_Object::update_facet() {
  const int32_t n = facet_total();
  if (n == 0) {
    set_facet(0);
    return;
  }
  // Facet 0 is centred on an eighth of a turn, and the added 0.5 rounds to the nearest facet. With
  // 8 facets, angle PI/4 gives 0.5 and so facet 0, PI gives 3.5 and so facet 3, and angle 0 gives
  // -0.5, which is taken from the top as 7.5 and so facet 7.
  const float v = (angle - PI / 4) * float(n) / TWO_PI + 0.5f;
  int32_t f = v < 0 ? int32_t(float(n) + v) : int32_t(v);
  // A value a hair below zero can round up to n when n is added to it; that is facet 0 again.
  if (f >= n) f -= n;
  if (f < 0) f = 0;
  set_facet(uint8_t(f));
}

int KVO_Moving_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float nx, float ny, float nz) {
  // The copy gets the new place before the base setup, so a set_position reached from there
  // compares against this place and not an older one.
  position = {nx, nz, ny};
  KVO_Animated_Object::setup(m, p, nx, ny, nz);
  type_code = 30;
  // Placing the object found whether it stands on the ground; a saved record carries that.
  const uint8_t placed_on_ground = on_ground;
  // This also zeroes on_ground and sets the angle to 0, so the ground flag has to be put back and
  // the random facing chosen after it.
  clear_moving_fields();
  on_ground = placed_on_ground;
  position = {x, z, y};
  if (sprite && (sprite->flags & KVO_Sprite::FLAG_RANDOM_FACET) && sprite->facet_count > 1) {
    const int32_t n = facet_total();
    // The draw is scaled to a whole number of facets: with 8 facets a draw of 16384 gives 4, half
    // a turn. A draw of 32767 gives n itself, a full turn, which wrap_turn takes back to 0.
    const int32_t k = skarn_rand() * n / 32767;
    angle = wrap_turn(float(k) * TWO_PI / float(n));
  }
  update_facet();
  return 1;
}

void KVO_Moving_Object::reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float nx, float ny, float nz) {
  // The fields are cleared before the base runs, the other way round from setup, so the on_ground
  // that the base placement leaves stands without being saved and restored. position then has to
  // be copied again below, because the clearing copied the old place.
  clear_moving_fields();
  KVO_Animated_Object::reinitialize(m, p, nx, ny, nz);
  type_code = 30;
  position = {x, z, y};
  if (sprite && (sprite->flags & KVO_Sprite::FLAG_RANDOM_FACET) && sprite->facet_count > 1) {
    const int32_t n = facet_total();
    angle = wrap_turn(float(skarn_rand() * n / 32767) * TWO_PI / float(n));
  }
  update_facet();
}

// ---- the step --------------------------------------------------------------------------------

int KVO_Moving_Object::update() {
  KVO_Game_World* w = world();
  const float dt = w ? w->get_step_seconds() : 0;
  // In the velocity record y holds the speed along the heading, not a map component. The step
  // first changes that speed, then moves by the new speed times dt: at speed 1 with acceleration
  // 2, a step of 0.5 s gives speed 2 and a move of 1 tile, if the cap allows it.
  if (velocity_record) {
    Velocity& v = *velocity_record;
    v.velocity.y = integrate_speed(v.velocity.y, v.acceleration.y, dt);
    move_forward(v.velocity.y * dt);
    speed = std::sqrt(v.velocity.x * v.velocity.x + v.velocity.z * v.velocity.z + v.velocity.y * v.velocity.y);
  } else {
    speed = 0;
  }
  current_speed = speed;
  // A pending position is used once. It is applied after the object's own move and so replaces the
  // result of that move for this step. consecutive_sub counts how many updates in a row did this
  // and falls back to 0 at the first one that did not.
  if (pending_position_flag == 1) {
    pending_position_flag = 0;
    set_position_vector(pending_position);
    ++consecutive_sub;
  } else {
    consecutive_sub = 0;
  }
  return KVO_Animated_Object::update();
}

float KVO_Moving_Object::integrate_speed(float v0, float a, float dt) {
  // A formation member that catches up with its slot may run at 1.2 times its own speed.
  const float v = v0 + a * dt;
  // A negative maximum is raised to 0, because std::clamp needs its lower bound not to exceed its
  // upper one. The lower bound of 0 means that braking stops the object and does not send it
  // backwards.
  const float cap = std::max(get_max_speed(), 0.0f) * (is_formation_member() ? 1.2f : 1.0f);
  return std::clamp(v, 0.0f, cap);
}

void KVO_Moving_Object::move_forward(float distance) {
  if (std::fabs(distance) < 1e-7f) return;
  KVO_Object_Vector to;
  to.x = position.x + forward.x * distance, to.y = position.y + forward.y * distance;
  to.z = position.z + forward.z * distance;
  // A land unit on dry ground never steps into water it may not enter, whatever sent it that
  // way: from there no path leads off again. It slides along the shore where it can, else it
  // waits for its next plan. (Boats still run up the shore to meet their passengers.)
  if (!may_stand_on(to.x, to.y) && may_stand_on(position.x, position.y)) {
    // Each candidate keeps one axis of the step and drops the other, with the longer axis tried
    // first. Going from (10.5, 10.5) towards (10.9, 10.7) tries (10.9, 10.5), then (10.5, 10.7).
    // If neither will do, the place stays as it is. An object already on forbidden ground skips
    // all this, so it can still move off.
    KVO_Object_Vector along_x = to, along_y = to;
    along_x.y = position.y, along_y.x = position.x;
    if (std::fabs(to.x - position.x) >= std::fabs(to.y - position.y) && may_stand_on(along_x.x, along_x.y)) to = along_x;
    else if (may_stand_on(along_y.x, along_y.y)) to = along_y;
    else if (may_stand_on(along_x.x, along_x.y)) to = along_x;
    else return;
  }
  set_position_vector(to);
}

bool KVO_Moving_Object::may_stand_on(float px, float py) {
  KVO_Game_World* w = world();
  // Whatever cannot be judged here counts as allowed: prototypes with a type code below 70, a
  // missing map, or a restriction number outside the table. So does a place off the map, which
  // set_position deals with by clamping.
  if (!master || master->type_code < 70 || !w || !w->map || master->terrain_restriction < 0 ||
      size_t(master->terrain_restriction) >= w->restriction_factors.size())
    return true;
  const int32_t tx = int32_t(std::floor(px)), ty = int32_t(std::floor(py));
  if (tx < 0 || ty < 0 || tx >= w->map->width || ty >= w->map->height) return true;
  const std::vector<float>& row = w->restriction_factors[size_t(master->terrain_restriction)];
  const int32_t t = w->map->get_terrain(tx, ty);
  // Refusal needs both a factor of zero or less and terrain class 1. Terrain of another class with
  // a zero factor passes this test.
  return t < 0 || size_t(t) >= row.size() || row[size_t(t)] > 0.0f || terrain_class_of(t) != 1;
}

// The place is taken through set_position, which compares it with the old one to stamp the
// time of the move (setting the copy first would hide every move from that test).
void KVO_Moving_Object::set_position_vector(const KVO_Object_Vector& v) { set_position(v.x, v.y, v.z); }

// The order matters here. Trails are laid from the old place before anything moves, then the new
// place is clamped and handed to the base, then the decals compare old and new tile, and last the
// position copy is refreshed. The base's return value is passed on.
float KVO_Moving_Object::set_position(float nx, float ny, float nz) {
  KVO_Game_World* w = world();
  const auto* mm = moving_master(this);
  const float ox = x, oy = y, oz = z;
  // Trails: one decal per change of place, or decals spaced along the way.
  if (mm && mm->trail_mode != 0 && tile && w && w->tile_sprites) {
    KVO_Sprite* trail = get_sprite_by_index(mm->trail_id);
    if (trail && mm->trail_mode == 1) {
      w->tile_sprites->add_sprite(trail, ox, oy, oz, facet, 0, -1);
    } else if (trail && mm->trail_mode == 2 && mm->trail_spacing > 0) {
      const float dx = nx - ox, dy = ny - oy, dz = nz - oz;
      // The distance left over from earlier moves counts towards the next decal. With spacing 1
      // and 0.6 left over, a move of 0.8 makes 1.4: one decal is laid, at the old place, and 0.4
      // is carried on. The distance runs to the place asked for, before the clamp below.
      const float total = std::sqrt(dx * dx + dy * dy + dz * dz) + trail_distance;
      const int32_t n = int32_t(total / mm->trail_spacing);
      if (n >= 1) {
        const float k = mm->trail_spacing / total;
        for (int32_t i = 0; i < n; ++i)
          w->tile_sprites->add_sprite(trail, ox + dx * k * float(i), oy + dy * k * float(i), oz + dz * k * float(i),
                                      facet, 64, -1);
        trail_distance = total - float(n) * mm->trail_spacing;
      } else {
        trail_distance = total;
      }
    }
  }
  if (master && get_max_speed() > 1e-7f && w && w->map) {
    // Anything able to move is kept its own radius plus a small margin inside the map edge: with
    // radius 0.2 on a map 120 wide, x stays between 0.21 and 119.79. Objects without speed keep
    // the exact place they were given.
    const float rx = master->x_radius, ry = master->y_radius;
    nx = std::clamp(nx, rx + 0.01f, float(w->map->width) - rx - 0.01f);
    ny = std::clamp(ny, ry + 0.01f, float(w->map->height) - ry - 0.01f);
  }
  // The tile and the ground flag are read now because the base call may replace both, and the
  // decals need the state before and after.
  const KVO_Tile* old_tile = tile;
  const uint8_t was_on_ground = on_ground;
  const float g = KVO_Animated_Object::set_position(nx, ny, nz);
  lay_terrain_decals(old_tile, ox, oy, oz, was_on_ground);
  if (differs(x, position.x) || differs(z, position.z) || differs(y, position.y)) {
    // The stamp changes only when the place differs from the copy, so setting the same place again
    // leaves it alone. get_check_value builds on this time.
    if (w) last_move_time = w->time;
    position = {x, z, y};
  }
  return g;
}

// Picks decals from the ground flag before and after the move. On the ground both times, a change
// of terrain lays the entering sprite at the new place and the leaving sprite at the old one,
// while unchanged terrain may lay a walking decal. Taking off lays just the leaving sprite and
// landing just the entering one; in the air throughout, nothing is laid.
void KVO_Moving_Object::lay_terrain_decals(const KVO_Tile* old_tile, float ox, float oy, float oz,
                                           uint8_t was_on_ground) {
  KVO_Game_World* w = world();
  if (!master || master->terrain_restriction < 0 || !tile || !old_tile || !w || !w->tile_sprites) return;
  const size_t r = size_t(master->terrain_restriction);
  if (r >= w->restriction_records.size()) return;
  const std::vector<KVO_Terrain_Restriction_Record>& row = w->restriction_records[r];
  // The record's values: leaving, entering and walking sprites (0 none), walking-decal scale.
  const auto record = [&](const KVO_Tile* t) -> const KVO_Terrain_Restriction_Record* {
    // A tile whose terrain lies beyond the row has no record, so each use below tests the pointer
    // first.
    return t->terrain < row.size() ? &row[t->terrain] : nullptr;
  };
  const auto lay = [&](int32_t sprite, float px, float py, float pz, uint8_t flags, int32_t lifetime) {
    // The number is checked against the 16-bit range before it is narrowed; otherwise a large one
    // would wrap round to some other sprite.
    if (sprite <= 0 || sprite > INT16_MAX) return;
    if (KVO_Sprite* s = get_sprite_by_index(int16_t(sprite)))
      w->tile_sprites->add_sprite(s, px, py, pz, facet, flags, lifetime);
  };
  const KVO_Terrain_Restriction_Record* now = record(tile);
  const KVO_Terrain_Restriction_Record* before = record(old_tile);
  constexpr uint8_t WITH_SOUND = KVO_Tile_Sprite_List::SPAWN_SOUND;
  constexpr int32_t WALKING_DECAL_SECONDS = 8;
  if (was_on_ground && on_ground) {
    if (tile->terrain != old_tile->terrain) {
      if (now) lay(now->second, x, y, z, WITH_SOUND, -1);
      if (before) lay(before->first, ox, oy, oz, WITH_SOUND, -1);
    } else if (now && now->third > 0) {
      // The scale splits the map into cells, and a decal is laid when the move enters a new cell.
      // With a scale of 2, going from 3.4 to 3.6 changes the cell from 6 to 7 and lays one; going
      // from 3.1 to 3.4 stays in cell 6 and lays none.
      const float k = now->value;
      if (int32_t(k * ox) != int32_t(k * x) || int32_t(k * oy) != int32_t(k * y))
        lay(now->third, x, y, z, 0, WALKING_DECAL_SECONDS);
    }
  } else if (was_on_ground) {
    if (before) lay(before->first, ox, oy, oz, WITH_SOUND, -1);
  } else if (on_ground) {
    if (now) lay(now->second, x, y, z, WITH_SOUND, -1);
  }
}

float KVO_Moving_Object::set_altitude(float nz) {
  const float got = KVO_Animated_Object::set_altitude(nz);
  // The base returns the altitude it settled on. The object counts as on the ground when that is
  // exactly the altitude asked for and there is a tile below it. lay_terrain_decals relies on this
  // flag.
  on_ground = (got == nz && tile) ? 1 : 0;
  return got;
}

void KVO_Moving_Object::set_sprite(KVO_Sprite* s) {
  KVO_Animated_Object::set_sprite(s);
  // The new sprite may have another number of facets, so the facet is worked out again from the
  // angle, which does not depend on the sprite.
  update_facet();
}

void KVO_Moving_Object::change_master(KVO_Master_Static_Object* m) {
  KVO_Animated_Object::change_master(m);
  launch_velocity = {};
  reserved_int[0] = 0;
  last_turn_time = 0;
  update_facet();
}

void KVO_Moving_Object::replace_master(KVO_Master_Static_Object* m) {
  // Which graphic is showing has to be found out before the base swaps the prototype, since the
  // test compares the sprite with the old prototype's pointers. The matching sprite of the new
  // prototype is then shown; any other sprite is left to what the base did. Walking wins if both
  // match.
  const auto* old_mm = moving_master(this);
  const bool walking = old_mm && sprite && sprite == old_mm->walking_sprite;
  const bool standing = master && sprite && sprite == master->get_standing_sprite();
  KVO_Animated_Object::replace_master(m);
  const auto* new_mm = moving_master(this);
  if (walking && new_mm) set_sprite(new_mm->walking_sprite);
  else if (standing && master) set_sprite(master->get_standing_sprite());
}

void KVO_Moving_Object::rotate_facet(int32_t n) {
  const int32_t total = facet_total();
  if (total == 0) return;
  // n may be negative: one facet back from angle 0 with 8 facets gives seven eighths of a turn.
  set_angle(wrap_turn(angle + float(n) * TWO_PI / float(total)));
}

void KVO_Moving_Object::set_angle(float a) {
  angle = a;
  update_facet();
}

KVO_Static_Object* KVO_Moving_Object::create_dead_object() {
  KVO_Static_Object* dead = KVO_Animated_Object::create_dead_object();
  if (dead && dead->type_code >= 30) {
    // The angle goes first, because setting it on a moving object works out the facet again from
    // that object's own sprite. The facet copied afterwards then stands.
    dead->set_angle(angle);
    dead->set_facet(facet);
  }
  return dead;
}

float KVO_Moving_Object::get_max_speed() {
  // Without a prototype the speed is 0, which caps integrate_speed at 0 and also switches off the
  // map clamp in set_position.
  const float s = master ? master->get_speed() : 0;
  // The walking sprite's reference speed scales the prototype's pace when it has one.
  return s;
}

float KVO_Moving_Object::get_max_speed_on(int32_t) { return get_max_speed(); }

// ---- placement ---------------------------------------------------------------------------------

KVO_Obstruction_Index* KVO_Moving_Object::movement_index() {
  KVO_Game_World* w = world();
  if (!w || !w->map) return nullptr;
  // Movement layer 1 uses the air index if the map has one. Every other layer, and layer 1 on a
  // map without an air index, falls back to the ground index.
  if (master && master->movement_layer == 1 && w->map->air_index) return w->map->air_index.get();
  return w->map->ground_index.get();
}

int KVO_Moving_Object::is_area_clear(float px, float py, float, float) { return can_be_placed_at(px, py); }

int KVO_Moving_Object::can_be_placed_at(float px, float py) {
  KVO_Game_World* w = world();
  KVO_World_Movement* mv = world_movement(w);
  // The bounds are tested on the floats, so a place such as -0.5 is refused and not truncated into
  // tile 0.
  if (!mv || !master || px < 0 || py < 0 || px >= float(w->map->width) || py >= float(w->map->height)) return 0;
  KVO_Path_Unit u;
  fill_path_unit(u);
  KVO_Path_Host* index = mv->host_for(master->movement_layer);
  const uint32_t mask = index->terrain_class_mask(u.restriction);
  KVO_Path_Hit hit;
  const int32_t self = id;
  // A segment whose two ends are the same point tests the spot itself, widened by the x radius.
  // The object's own id is ignored, or it would block the place it stands on. One hit is enough
  // for a refusal, hence room for a single one; the result is 1 when none is found.
  return index->segment_obstructions(px, py, px, py, master->x_radius, mask, &self, 1, u.player, nullptr, 0, &hit, 1) ==
         0;
}

bool KVO_Moving_Object::get_command_flag() {
  const uint8_t s = get_action_state();
  // In action states 6 and 7 the flag reads as unset, but its stored value stays and shows again
  // once the state changes.
  if (s == 6 || s == 7) return false;
  return command_flag != 0;
}

// ---- path queries ---------------------------------------------------------------------------

void KVO_Moving_Object::fill_path_unit(KVO_Path_Unit& u) {
  // Fills every field from the current state, with defaults when there is no prototype, owner or
  // command group. The two lists are cleared first, so a unit record that is used again keeps
  // nothing from an earlier object. An empty restriction row later makes tree_for return null.
  u.id = id;
  u.x = position.x, u.y = position.y, u.z = position.z;
  u.player = owner ? owner->player_number : 0;
  u.computer_player = owner && owner->is_computer_player();
  u.max_speed = get_max_speed();
  u.movement_layer = master ? master->movement_layer : 0;
  u.restriction.clear();
  KVO_Game_World* w = world();
  if (master && w && master->terrain_restriction >= 0 && size_t(master->terrain_restriction) < w->restriction_factors.size())
    u.restriction = w->restriction_factors[size_t(master->terrain_restriction)];
  u.radius_x = master ? master->x_radius : 0;
  u.radius_y = master ? master->y_radius : 0;
  u.height = master ? master->height : 0;
  u.prototype_id = master ? master->id : -1;
  u.companions.clear();
  if (command_group_ids)
    for (int32_t i = 0; i < command_group_count; ++i) u.companions.push_back(command_group_ids[size_t(i)]);
}

namespace {
// Objects with the same restriction row share one tree, which is added the first time that row is
// asked for. Null stands for no tree and is passed on to the searches as it is.
KVO_Passability_Tree* tree_for(KVO_World_Movement* mv, const std::vector<float>& row) {
  if (!mv || !mv->trees || row.empty()) return nullptr;
  KVO_Passability_Tree* t = mv->trees->find_tree(row);
  return t ? t : mv->trees->add_tree(row);
}
}  // namespace

int32_t KVO_Moving_Object::tree_reach(float gx, float gy, float reach) {
  KVO_Game_World* w = world();
  if (!master || !w || master->terrain_restriction < 0 ||
      size_t(master->terrain_restriction) >= w->restriction_factors.size())
    return -1;
  KVO_Passability_Tree* tree = tree_for(world_movement(w), w->restriction_factors[size_t(master->terrain_restriction)]);
  if (!tree) return -1;
  // The path is thrown away and just the result code is returned. -1 stands for no tree to ask,
  // which callers must keep apart from the tree's own answers.
  KVO_Path scratch;
  return tree->find_path(&scratch, x, y, gx, gy, 0, reach, 0, 0, nullptr);
}

int KVO_Moving_Object::canPath(int32_t target_id, float range, float* out_length, int32_t pass_player,
                               int32_t pass_class, int keep_window) {
  KVO_Game_World* w = world();
  // An id of -1 and an id that no longer belongs to an object both end in 0 below. The goal is the
  // target's place at this moment; a later move of the target is not followed.
  KVO_Static_Object* t = target_id == -1 || !w ? nullptr : w->get_object(target_id);
  KVO_World_Movement* mv = world_movement(w);
  if (!t || !mv) return 0;
  KVO_Path_Unit u;
  fill_path_unit(u);
  return path_finder().find_unit_path(u, target_id, position.x, position.y, t->x, t->y, range, out_length,
                                      pass_player, pass_class, tree_for(mv, u.restriction), 0, mv->avoidance_for(u.movement_layer),
                                      keep_window != 0);
}

// Here the goal is a fixed point, and target_id is handed to the finder without looking the object
// up, so -1 is fine when no object is meant.
int KVO_Moving_Object::canPath(const KVO_Object_Vector& to, float range, int32_t target_id, float* out_length,
                               int32_t pass_player, int32_t pass_class, int use_range) {
  KVO_World_Movement* mv = world_movement(world());
  if (!mv) return 0;
  KVO_Path_Unit u;
  fill_path_unit(u);
  return path_finder().find_unit_path(u, target_id, position.x, position.y, to.x, to.y, range, out_length,
                                      pass_player, pass_class, tree_for(mv, u.restriction), uint8_t(use_range),
                                      mv->avoidance_for(u.movement_layer), false);
}

int KVO_Moving_Object::canPathWithAdditionalPassability(const KVO_Object_Vector& to, float range, int32_t target_id,
                                                        float* out_length, int use_range,
                                                        const std::array<int32_t, 5>& terrains, KVO_Path* path) {
  KVO_World_Movement* mv = world_movement(world());
  if (!mv || !mv->host) return 0;
  const int32_t w = mv->host->map_width(), h = mv->host->map_height();
  // The four coordinates are checked as floats before they are cut to tile numbers; after the cut,
  // a start at -0.5 would look like tile 0.
  if (position.x < 0 || position.y < 0 || to.x < 0 || to.y < 0 || position.x >= float(w) || position.y >= float(h) ||
      to.x >= float(w) || to.y >= float(h))
    return 0;
  KVO_Path_Unit u;
  fill_path_unit(u);
  KVO_Path_Finder& finder = path_finder();
  // The extra terrains hold for this one search only: every other search sees them unset.
  finder.extra_passable = terrains;
  const uint8_t r = finder.search(int32_t(position.x), int32_t(position.y), int32_t(to.x), int32_t(to.y), &u, range,
                                  target_id, out_length, -1, -1, path, uint8_t(use_range));
  // The finder is shared, so the extra terrains must be taken out again, with -1 meaning unset.
  // Any return placed between setting and clearing them would leak them into other searches.
  finder.extra_passable.fill(-1);
  return r == 1 ? 1 : 0;
}

int KVO_Moving_Object::firstTileAlongLine(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y, int32_t& out_x,
                                          int32_t& out_y, int32_t terrain_a, int32_t terrain_b, int placeable) {
  KVO_Game_World* w = world();
  if (!w || !w->map) return 0;
  const int32_t dx = to_x - from_x, dy = to_y - from_y;
  // Two samples per tile of the longer side, so that no tile the line crosses is skipped.
  const int32_t steps = std::max(1, 2 * std::max(std::abs(dx), std::abs(dy)));
  int32_t last_x = -1, last_y = -1;
  for (int32_t i = 0; i <= steps; ++i) {
    const float f = float(i) / float(steps);
    const int32_t x = int32_t(std::floor(float(from_x) + 0.5f + float(dx) * f));
    const int32_t y = int32_t(std::floor(float(from_y) + 0.5f + float(dy) * f));
    if (x == last_x && y == last_y) continue;
    last_x = x;
    last_y = y;
    if (x < 0 || y < 0 || x >= w->map->width || y >= w->map->height) continue;
    const int32_t t = w->map->get_terrain(x, y);
    if (t != terrain_a && t != terrain_b) continue;
    // Placement is asked only for tiles of a wanted terrain. The outputs are written only on
    // success, so a caller that gets 0 keeps its old values.
    if (placeable && !can_be_placed_at(float(x) + 0.5f, float(y) + 0.5f)) continue;
    out_x = x;
    out_y = y;
    return 1;
  }
  return 0;
}

int KVO_Moving_Object::canPathWithObstructions(int32_t target_id, float range, float* out_length) {
  KVO_Game_World* w = world();
  KVO_Static_Object* t = target_id == -1 || !w ? nullptr : w->get_object(target_id);
  KVO_World_Movement* mv = world_movement(w);
  if (!t || !mv || !master) return 0;
  KVO_Path_Unit u;
  fill_path_unit(u);
  KVO_Path p;
  // The object and its target are both left out of the obstructions: the first would block the
  // start, the second the very goal of the search.
  const int32_t ignore[2] = {id, target_id};
  const int r = path_finder().find_path(mv->avoidance_for(u.movement_layer), position.x, position.y, t->x, t->y, master->x_radius,
                                        range, target_id, ignore, 2, nullptr, 0, &p, u.restriction, false, u.player);
  // Both 0 and 1 count as success here, unlike in canPathWithAdditionalPassability, where 1 alone
  // does. Any other result leaves out_length untouched.
  if (r != 0 && r != 1) return 0;
  if (out_length) {
    p.compute_length();
    *out_length = p.length;
  }
  return 1;
}

bool KVO_Moving_Object::canLinePath(float x0, float y0, float x1, float y1, float range) {
  int32_t bx = 0, by = 0;
  return canLinePath(x0, y0, x1, y1, range, bx, by);
}

bool KVO_Moving_Object::canLinePath(float x0, float y0, float x1, float y1, float range, int32_t& out_x,
                                    int32_t& out_y) {
  // The outputs hold a tile only when that tile blocked the way. With -1 and a false result, the
  // start and goal shared a tile and nothing was walked.
  out_x = out_y = -1;
  const int32_t steps = 2 * std::max(std::abs(int32_t(x1) - int32_t(x0)), std::abs(int32_t(y1) - int32_t(y0)));
  if (steps == 0) return false;
  const float sx = (x1 - x0) / float(steps), sy = (y1 - y0) / float(steps);
  // The start tile counts as visited and is not tested, so an object standing in a tight spot can
  // still leave it.
  int32_t last_x = int32_t(x0), last_y = int32_t(y0);
  for (int32_t i = 1; i <= steps; ++i) {
    const float px = x0 + sx * float(i), py = y0 + sy * float(i);
    const int32_t tx = int32_t(px), ty = int32_t(py);
    if (tx != last_x || ty != last_y) {
      if (!can_be_placed_at(float(tx) + 0.5f, float(ty) + 0.5f)) {
        out_x = tx, out_y = ty;
        return false;
      }
      last_x = tx, last_y = ty;
    }
    // Reaching the range ends the walk early. From (2.5, 2.5) to (6.5, 2.5) with range 1 there are
    // 8 steps of 0.5, and the walk succeeds at x 5.5 without testing tile 6. That lets a target
    // which itself blocks its tile be approached.
    if (std::hypot(x1 - px, y1 - py) <= range) return true;
  }
  return true;
}

bool KVO_Moving_Object::is_tile_usable(int32_t tx, int32_t ty) {
  KVO_Game_World* w = world();
  if (!w || !w->map || tx < 0 || ty < 0 || tx >= w->map->width || ty >= w->map->height) return false;
  // The placement test comes before the path search, so a blocked tile is turned down without
  // starting a search. Both work at the tile's centre.
  if (!can_be_placed_at(float(tx) + 0.5f, float(ty) + 0.5f)) return false;
  return canPath({float(tx) + 0.5f, 0, float(ty) + 0.5f}, 0, -1, nullptr, -1, -1, 0) != 0;
}

bool KVO_Moving_Object::find_tile_beside_area(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& out_x,
                                              int32_t& out_y) {
  const int32_t ux = int32_t(position.x), uy = int32_t(position.y);
  // The search starts in the column just outside the side nearer to the object. For an area from x
  // 4 to 8 and an object in column 5, the distances are 1 and 3, so column 3 is taken.
  const int32_t sx = (ux - x0 <= x1 - ux) ? x0 - 1 : x1 + 1;
  float best = 999.0f;
  bool found = false;
  const auto test = [&](int32_t tx, int32_t ty) {
    const float d = std::hypot(position.x - (float(tx) + 0.5f), position.y - (float(ty) + 0.5f));
    // The distance is compared first, so the path search behind is_tile_usable runs only for tiles
    // closer than the best so far. On a tie the earlier tile stays.
    if (d < best && is_tile_usable(tx, ty)) best = d, out_x = tx, out_y = ty, found = true;
  };
  test(sx, uy);
  // Headings: 0 lower y, 1 higher y, 2 lower x, 3 higher x.
  struct Walker {
    int32_t x, y, heading;
  } walkers[2] = {{sx, uy, 0}, {sx, uy, 1}};
  const auto turn_from_y = [&](Walker& k) {
    if (k.x > x0) --k.x, k.heading = 2;
    else ++k.x, k.heading = 3;
  };
  const auto turn_from_x = [&](Walker& k) {
    if (k.y > y0) --k.y, k.heading = 0;
    else ++k.y, k.heading = 1;
  };
  // A budget of steps that both walkers share, each move costing one. An area from 4 to 6 both
  // ways gives 4 + 2 + 3 = 9, so the first walker gets five moves and the second four. Without the
  // budget the walkers would turn at the limits and go round without end.
  int32_t n = 2 * (y1 - y0) + (x1 - x0) + 3;
  while (n > 0) {
    for (Walker& k : walkers) {
      --n;
      switch (k.heading) {
        case 0: if (k.y > y0) --k.y; else turn_from_y(k); break;
        case 1: if (k.y < y1) ++k.y; else turn_from_y(k); break;
        case 2: if (k.x > x0) --k.x; else turn_from_x(k); break;
        default: if (k.x < x1) ++k.x; else turn_from_x(k); break;
      }
      test(k.x, k.y);
      if (n <= 0) break;
    }
  }
  return found;
}

bool KVO_Moving_Object::move_out_of_area(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // An object that is already moving counts as success, and its present goal is not compared with
  // the area.
  if (is_moving()) return true;
  int32_t tx = 0, ty = 0;
  if (!find_tile_beside_area(x0, y0, x1, y1, tx, ty)) return false;
  return move_to(nullptr, float(tx) + 0.5f, float(ty) + 0.5f, position.z);
}

void KVO_Moving_Object::refresh_obstruction_entry() {
  KVO_Obstruction_Index* index = movement_index();
  if (!index || !master) return;
  object_update_obstruction(this, master->movement_layer == 1 ? 1 : 0);
  // The flag bit 0x10 is set while the object has velocity and cleared when it rests, so this
  // needs calling again whenever that changes.
  index->set_object_flags(this, has_velocity() ? 0x10 : 0);
}

// ---- waypoints and orders ---------------------------------------------------------------------

KVO_Object_Vector* KVO_Moving_Object::get_waypoint(int32_t n) {
  // The pointer leads into the vector itself: it stops being valid once add_waypoint makes the
  // vector grow or the waypoints are freed.
  if (n < 0 || size_t(n) >= waypoints.size()) return nullptr;
  return &waypoints[size_t(n)];
}

int KVO_Moving_Object::add_waypoint(float px, float py, float pz) {
  // A whole coordinate means a tile: its centre is meant.
  if (px - std::floor(px) < 1e-7f) px += 0.5f;
  if (py - std::floor(py) < 1e-7f) py += 0.5f;
  // Room grows from 10 to 20 to 40 and so on. A growth step moves the points, which ends every
  // pointer got from get_waypoint.
  if (waypoints.capacity() == 0) waypoints.reserve(10);
  else if (waypoints.size() == waypoints.capacity()) waypoints.reserve(waypoints.capacity() * 2);
  waypoints.push_back({px, pz, py});
  return 1;
}

void KVO_Moving_Object::free_waypoints() {
  waypoints.clear();
  // clear alone keeps the memory; this asks for it back. release_orders leaves it in place.
  waypoints.shrink_to_fit();
}

KVO_Path* KVO_Moving_Object::get_path() {
  if (!move_order) return nullptr;
  // Orders form a chain from the head up through parent, and the path wanted here is the root's,
  // not that of a sub-order that may be running below it.
  KVO_Move_Order* root = move_order;
  while (root->parent) root = root->parent;
  KVO_Path* p = root->resolve_path();
  if (!p) return nullptr;
  // The caller owns the copy and must delete it. Null can mean no order, no path or no memory.
  KVO_Path* copy = new (std::nothrow) KVO_Path();
  if (copy) p->copy_into(*copy);
  return copy;
}

float KVO_Moving_Object::path_distance_to_point(float px, float py, float pz) {
  if (!move_order) return 0;
  KVO_Move_Order* root = move_order;
  while (root->parent) root = root->parent;
  KVO_Path* p = root->resolve_path();
  // Without an order or a path the answer is 0, the same as for a point lying on the path, so a
  // caller that cares must check for an order first.
  return p ? p->distance_to({px, pz, py}) : 0;
}

float KVO_Moving_Object::path_distance_to_goal() { return path_distance_to_point(position.x, position.y, position.z); }

int32_t KVO_Moving_Object::get_check_value() {
  if (!owner || !world()) return 0;
  float sum = 0;
  // Walks the chain from the head to the root and adds up all the path points. Float sums depend
  // on their order, so the order of orders, points and components must stay fixed for equal states
  // to give equal numbers.
  for (KVO_Move_Order* o = move_order; o; o = o->parent) {
    KVO_Path* p = o->resolve_path();
    if (!p) continue;
    for (int32_t i = 0; i < p->get_count(); ++i) {
      const KVO_Waypoint wp = p->get_waypoint(i);
      sum += wp.x;
      sum += wp.z;
      sum += wp.y;
    }
  }
  const float value = float(last_move_time) + sum;
  // Waypoints read from a damaged game could take the sum past any integer.
  if (!(std::fabs(value) < 2147483520.0f)) return 0;
  // The limit tested above is the largest float below 2 to the power 31, so the conversion stays
  // in range. The negated comparison also catches a sum that is no number.
  return int32_t(value);
}

void KVO_Moving_Object::set_move_delay(float seconds) {
  if (move_order) move_order->delay = seconds;
}

int KVO_Moving_Object::is_on_patrol_path() {
  // This looks at the head order's own path, not the root's as get_path does.
  KVO_Path* p = move_order ? move_order->resolve_path() : nullptr;
  return p && p->is_patrol() ? 1 : 0;
}

int KVO_Moving_Object::set_path_order(KVO_Path* path, int32_t target_id, float range, int32_t kind) {
  KVO_Game_World* w = world();
  KVO_Move_Order* o = new (std::nothrow) KVO_Move_Order(w);
  // The new order is made and checked before the old ones go, so on failure the object keeps its
  // present orders and the path is not touched.
  if (!o || !path) {
    delete o;
    return 0;
  }
  if (kind != 0) {
    o->follow_path_to_target(path, range, target_id);
  } else {
    o->follow_path(path);
    o->range = range;
    o->target_id = target_id;
  }
  o->kind = kind;
  delete move_order;
  move_order = o;
  delete group_order;
  group_order = nullptr;
  return 1;
}

int KVO_Moving_Object::set_group_order(KVO_Path* path, int32_t target_id, float range, int32_t kind) {
  KVO_Game_World* w = world();
  // Two points are the least, since the sub-order below is built from the path's first and last
  // point.
  if (!path || path->get_count() < 2 || !w) return 0;
  KVO_Move_Order* g = new (std::nothrow) KVO_Move_Order(w);
  if (!g) return 0;
  g->follow_path_to_target(path, range, target_id);
  g->kind = kind;
  // For any kind but 2 the head is a sub-order that runs a straight line from the path's start to
  // its end, with the full path's order as its parent. A kind 2 order stands alone.
  // setup_move_order looks for both shapes.
  if (kind != 2) {
    KVO_Move_Order* sub = new (std::nothrow) KVO_Move_Order(w);
    KVO_Path* line = w->new_path();
    if (!sub || !line) {
      delete sub;
      if (line) w->delete_path(line);
      delete g;
      return 0;
    }
    line->append_waypoint(path->get_waypoint(0));
    line->append_waypoint(path->get_waypoint(path->get_count() - 1));
    line->created = int32_t(w->time);
    line->compute_length();
    sub->follow_path_to_target(line, range, target_id);
    sub->kind = 2;
    sub->set_chain(g, 1);
    g = sub;
  }
  delete group_order;
  group_order = g;
  return 1;
}

bool KVO_Moving_Object::setup_move_order(KVO_Static_Object* target, float tx, float ty, float tz, float range,
                                         int patrol, int back_and_forth, int32_t start_index) {
  KVO_Game_World* w = world();
  if (!w) return false;
  const int32_t target_id = target ? target->id : -1;
  // Path and order are both made before any existing order is touched, so a false result leaves
  // the object's orders and waypoints as they were.
  KVO_Path* p = w->new_path();
  KVO_Move_Order* o = new (std::nothrow) KVO_Move_Order(w);
  if (!p || !o) {
    if (p) w->delete_path(p);
    delete o;
    return false;
  }
  KVO_Move_Order* top = group_order;
  while (top && top->parent) top = top->parent;
  KVO_Path* gp = top ? top->resolve_path() : nullptr;
  // A group order whose root still needs a path supplies the whole route: its points, range and
  // target are used, and the target, place and range passed in are not. The object's own place
  // goes in front unless the route starts there; altitude is left out of that comparison.
  if (group_order && top && top->state == KVO_Move_Order::NEEDS_PATH && gp) {
    const KVO_Waypoint first = gp->get_waypoint(0);
    if (differs(first.x, position.x) || differs(first.y, position.y)) p->append_waypoint(to_waypoint(position));
    for (int32_t i = 0; i < gp->get_count(); ++i) p->append_waypoint(gp->get_waypoint(i));
    if (top->kind == 2) {
      o->follow_path_to_target(p, top->range, top->target_id);
    } else {
      o->follow_path(p);
      o->range = top->range;
      o->target_id = top->target_id;
    }
    o->kind = top->kind;
    // Everything taken from the group's path and root order has to be read before the root is
    // deleted below.
    p->ignore_ids = gp->ignore_ids;
    // The group order's sub-order (when it has one) keeps running under the new order.
    if (group_order != top) {
      KVO_Move_Order* sub = group_order;
      KVO_Move_Order* below = sub;
      while (below->parent != top) below = below->parent;
      // The sub-chain is cut from the old root before that root is deleted, then hung under the
      // new order with the same chain mode. The new root is set to walking because its sub-order
      // is already on the way. The head becomes move_order, so group_order is cleared without a
      // delete.
      below->parent = nullptr;
      delete top;
      below->set_chain(o, below->chain_mode);
      o->state = KVO_Move_Order::WALKING;
      group_order = nullptr;
      delete move_order;
      move_order = sub;
    } else {
      delete group_order;
      group_order = nullptr;
      delete move_order;
      move_order = o;
    }
    waypoints.clear();
  } else {
    // With -1 the path is the object's place, the stored waypoints and then the goal, which is
    // left out if the last point already is the goal. Standing at (1, 1) with a waypoint at (3, 1)
    // and goal (5, 1) gives three points. With any other start index the stored waypoints are the
    // whole path, and walking begins at that index.
    if (start_index == -1) p->append_waypoint(to_waypoint(position));
    for (const KVO_Object_Vector& wp : waypoints) p->append_waypoint(to_waypoint(wp));
    if (start_index == -1) {
      const KVO_Waypoint last = p->get_count() > 0 ? p->get_waypoint(p->get_count() - 1) : KVO_Waypoint{};
      if (p->get_count() == 0 || differs(last.x, tx) || differs(last.y, ty) || differs(last.z, tz))
        p->append_waypoint({tx, tz, ty});
    }
    waypoints.clear();
    delete group_order;
    group_order = nullptr;
    o->follow_path_to_target(p, range, target_id);
    o->kind = 2;
    if (start_index != -1) o->waypoint_index = start_index;
    delete move_order;
    move_order = o;
  }
  // The length is computed after both branches have added all their points. Both flags are either
  // set or removed, so the result does not depend on what the path held before.
  p->compute_length();
  p->created = int32_t(w->time);
  if (patrol) p->flags |= KVO_Path::PATROL;
  else p->flags &= ~KVO_Path::PATROL;
  if (back_and_forth) p->flags |= KVO_Path::BACK_AND_FORTH;
  else p->flags &= ~KVO_Path::BACK_AND_FORTH;
  return true;
}

void KVO_Moving_Object::clear_path() {
  // Stops the object and drops its own order. A group order and the stored waypoints stay, unlike
  // with release_orders.
  reset_movement();
  delete move_order;
  move_order = nullptr;
}

// ---- orientation and speed ---------------------------------------------------------------------

void KVO_Moving_Object::set_orientation(const KVO_Object_Vector& f, const KVO_Object_Vector& up) {
  KVO_Animated_Object::set_orientation(f, up);
  forward = f;
  // The cross product of heading and up, scaled to length 1. If the heading is parallel to up the
  // length is 0, and the division is skipped, leaving a zero side vector.
  KVO_Object_Vector c{up.z * f.y - up.y * f.z, up.y * f.x - up.x * f.y, up.x * f.z - up.z * f.x};
  const float l = std::sqrt(c.x * c.x + c.z * c.z + c.y * c.y);
  if (l > 0) c = {c.x / l, c.z / l, c.y / l};
  side = c;
}

void KVO_Moving_Object::rotate(float a) {
  const float c = std::cos(a), s = std::sin(a);
  // About the vertical axis: the horizontal components turn, the altitude stays.
  const auto turn = [&](KVO_Object_Vector v) {
    // A quarter turn takes a heading along x to one along y. Scaling back to length 1 keeps
    // rounding errors from adding up over many turns.
    KVO_Object_Vector r{v.x * c - v.y * s, v.z, v.x * s + v.y * c};
    const float l = std::sqrt(r.x * r.x + r.z * r.z + r.y * r.y);
    if (l > 0) r = {r.x / l, r.z / l, r.y / l};
    return r;
  };
  forward = turn(forward);
  set_orientation(forward, {0, 1, 0});
  const int32_t n = facet_total();
  angle = (n > 0 && facet < n) ? TWO_PI / float(n) * float(facet + 1) : 0;
}

KVO_Object_Vector KVO_Moving_Object::get_velocity() {
  return velocity_record ? velocity_record->velocity : KVO_Object_Vector{};
}
void KVO_Moving_Object::set_velocity(const KVO_Object_Vector& v) {
  // A zero velocity does not create a record, so an object that has never moved carries none and
  // saves none. Once there is a record, zero is stored in it and the record stays. The other
  // setters follow the same rule.
  if (!velocity_record && v.x == 0 && v.z == 0 && v.y == 0) return;
  if (!velocity_record) velocity_record = std::make_unique<Velocity>();
  velocity_record->velocity = v;
}
KVO_Object_Vector KVO_Moving_Object::get_acceleration() {
  return velocity_record ? velocity_record->acceleration : KVO_Object_Vector{};
}
void KVO_Moving_Object::set_acceleration(const KVO_Object_Vector& a) {
  if (!velocity_record && a.x == 0 && a.z == 0 && a.y == 0) return;
  if (!velocity_record) velocity_record = std::make_unique<Velocity>();
  velocity_record->acceleration = a;
}
// The forward speed is the y component of the record, the one that update integrates and moves by.
float KVO_Moving_Object::get_forward_speed() { return velocity_record ? velocity_record->velocity.y : 0; }
void KVO_Moving_Object::set_forward_speed(float v) {
  if (!velocity_record && v == 0) return;
  if (!velocity_record) velocity_record = std::make_unique<Velocity>();
  velocity_record->velocity.y = v;
}
float KVO_Moving_Object::get_forward_acceleration() { return velocity_record ? velocity_record->acceleration.y : 0; }
void KVO_Moving_Object::set_forward_acceleration(float a) {
  if (!velocity_record && a == 0) return;
  if (!velocity_record) velocity_record = std::make_unique<Velocity>();
  velocity_record->acceleration.y = a;
}

int KVO_Moving_Object::has_velocity() {
  if (!velocity_record) return 0;
  // Acceleration does not count: an object told to speed up but not yet stepped still reads as
  // resting.
  const KVO_Object_Vector& v = velocity_record->velocity;
  return v.x != 0 || v.z != 0 || v.y != 0 ? 1 : 0;
}

void KVO_Moving_Object::reset_movement() {
  set_forward_speed(0);
  set_forward_acceleration(0);
  command_flag = 0;
  clear_command_group_ids();
}

// ---- turning ---------------------------------------------------------------------------------

float KVO_Moving_Object::angle_to_point(float px, float py) {
  const int32_t n = facet_total();
  if (n == 0) return 0;
  const float to = wrap_turn(std::atan2(py - position.y, px - position.x));
  // The answer is in facets, not radians, and its sign gives the direction. Facing angle 0 with 8
  // facets, a point straight along y is a quarter turn away, which gives 2.
  return wrap_half(to - angle) * float(n) / TWO_PI;
}

float KVO_Moving_Object::angle_to_object(KVO_Static_Object* o) { return o ? angle_to_point(o->x, o->y) : 0; }

bool KVO_Moving_Object::turn_towards(KVO_Static_Object* o) { return o ? turn_towards_point(o->x, o->y) : false; }

bool KVO_Moving_Object::turn_towards_point(float px, float py) {
  const int32_t n = facet_total();
  if (n == 0) return true;
  const float facets = angle_to_point(px, py);
  // Within half a facet the object already shows the right facet, so this counts as facing the
  // point. An object without facets counts as facing everything.
  if (std::fabs(facets) <= 0.5f) return true;
  const auto* mm = moving_master(this);
  const float period = mm ? mm->rotation_time : 0;
  // With no rotation time the whole turn happens at once, to the exact angle and not to a facet
  // step.
  if (period == 0) {
    angle = wrap_turn(angle + facets * TWO_PI / float(n));
    update_facet();
    return true;
  }
  KVO_Game_World* w = world();
  const float now = w ? float(w->time) / 1000.0f : 0;
  // Otherwise one facet is turned per period, and calls in between return false without turning.
  // World time is in milliseconds, the period in seconds. Two facets away with a period of 0.5,
  // the first turn returns false and the second, at least half a second later, returns true. The
  // caller has to keep calling until then.
  if (now - last_turn_time < period) return false;
  angle = wrap_turn(angle + (facets > 0 ? 1.0f : -1.0f) * TWO_PI / float(n));
  update_facet();
  last_turn_time = now;
  return std::fabs(angle_to_point(px, py)) <= 0.5f;
}

// ---- sprites -----------------------------------------------------------------------------------

int KVO_Moving_Object::show_second_moving_graphic() {
  const auto* mm = moving_master(this);
  // Without the sprite the result is 0 and the present graphic stays. The two methods below do the
  // same with their sprites.
  if (!mm || !mm->running_sprite) return 0;
  set_sprite(mm->running_sprite);
  return 1;
}
int KVO_Moving_Object::show_moving_graphic() {
  const auto* mm = moving_master(this);
  if (!mm || !mm->walking_sprite) return 0;
  set_sprite(mm->walking_sprite);
  return 1;
}
int KVO_Moving_Object::show_standing_graphic() {
  if (!master || !master->get_standing_sprite()) return 0;
  set_sprite(master->get_standing_sprite());
  return 1;
}

// ---- the saved record ----------------------------------------------------------------------------

void KVO_Moving_Object::save(KVO_Byte_Writer& out) {
  // load reads these fields back in exactly this order with no names or sizes between them, so a
  // field added, dropped or moved must be changed in both methods.
  KVO_Animated_Object::save(out);
  out.f32(trail_distance);
  write_vector(out, launch_velocity);
  out.f32(angle);
  out.f32(last_turn_time);
  out.i32(reserved_int[0]);
  out.i32(reserved_int[1]);
  out.i32(reserved_id[0]);
  out.i32(reserved_id[1]);
  out.u8(command_flag);
  out.u8(search_wait_count);
  out.u8(on_ground);
  const auto save_chain = [&](KVO_Move_Order* head) {
    std::vector<KVO_Move_Order*> chain;
    // The chain is collected from the head up and written backwards, root first, so that each
    // order's parent has already been read when load_chain links it. The links themselves are
    // rebuilt from this order.
    for (KVO_Move_Order* o = head; o; o = o->parent) chain.push_back(o);
    out.i32(int32_t(chain.size()));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->save(out);
  };
  save_chain(move_order);
  out.i32(group_order ? 1 : 0);
  if (group_order) save_chain(group_order);
  out.i32(velocity_record ? 1 : 0);
  if (velocity_record) {
    write_vector(out, velocity_record->velocity);
    write_vector(out, velocity_record->acceleration);
  }
  write_vector(out, position);
  write_vector(out, forward);
  write_vector(out, side);
  out.i32(int32_t(last_move_time));
  out.i32(int32_t(waypoints.size()));
  for (const KVO_Object_Vector& wp : waypoints) write_vector(out, wp);
  out.i32(pending_position_flag);
  write_vector(out, pending_position);
  out.i32(consecutive_sub);
}

namespace {
// A chain of n orders, root first; null (and the reader failed) for a damaged one.
KVO_Move_Order* load_chain(KVO_Byte_Reader& in, KVO_Game_World* w, int32_t n) {
  KVO_Move_Order* head = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    KVO_Move_Order* o = new (std::nothrow) KVO_Move_Order(w);
    // An order that fails to load is not linked yet, so it is deleted apart from the chain read so
    // far. Reading goes from root to head: records R, A, B end as B with parent A with parent R,
    // and B is returned. A count of 0 gives null without failing.
    if (!o || !o->load(in)) {
      delete o;
      delete head;
      in.fail();
      return nullptr;
    }
    o->parent = head;
    head = o;
  }
  return head;
}
}  // namespace

void KVO_Moving_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  KVO_Animated_Object::load(in, w);
  type_code = 30;
  // Orders, waypoints and velocity from before the load go first, or the assignments below would
  // lose the old chains. It also leaves null pointers behind, so an early return on damaged data
  // still leaves an object that can be destroyed.
  release_orders();
  trail_distance = in.f32();
  launch_velocity = read_vector(in);
  angle = in.f32();
  last_turn_time = in.f32();
  reserved_int[0] = in.i32();
  reserved_int[1] = in.i32();
  reserved_id[0] = in.i32();
  reserved_id[1] = in.i32();
  command_flag = in.u8();
  search_wait_count = in.u8();
  on_ground = in.u8();
  // Counts come from outside: each is checked before anything is made from it.
  const int32_t orders = in.i32();
  // The limit bounds how many orders a damaged count can make. Zero is allowed here and means no
  // order, while a group chain must have at least one, because its flag already said that it
  // exists.
  if (!in.ok() || orders < 0 || orders > MAX_LOADED_ORDERS) return in.fail();
  move_order = load_chain(in, w, orders);
  if (!in.ok()) return;
  const int32_t has_group = in.i32();
  if (has_group != 0 && has_group != 1) return in.fail();
  if (has_group) {
    const int32_t n = in.i32();
    if (!in.ok() || n < 1 || n > MAX_LOADED_ORDERS) return in.fail();
    group_order = load_chain(in, w, n);
    if (!in.ok()) return;
  }
  const int32_t has_velocity_record = in.i32();
  if (has_velocity_record != 0 && has_velocity_record != 1) return in.fail();
  if (has_velocity_record) {
    velocity_record = std::make_unique<Velocity>();
    velocity_record->velocity = read_vector(in);
    velocity_record->acceleration = read_vector(in);
  }
  position = read_vector(in);
  forward = read_vector(in);
  side = read_vector(in);
  // The movement computes tiles from these: a place or heading that is no number is damage.
  if (!finite(position) || !finite(forward) || !finite(side) ||
      (velocity_record && (!numbers(velocity_record->velocity) || !numbers(velocity_record->acceleration))))
    return in.fail();
  // save writes this unsigned time as a signed integer; the cast back restores the same value,
  // even for the upper half of the range.
  last_move_time = uint32_t(in.i32());
  const int32_t n = in.i32();
  if (!in.ok() || n < 0 || n > KVO_Path::MAX_LOADED_POINTS) return in.fail();
  // At least 10 places are reserved, the same starting room that add_waypoint gives.
  waypoints.reserve(size_t(std::max(n, 10)));
  for (int32_t i = 0; i < n && in.ok(); ++i) {
    waypoints.push_back(read_vector(in));
    if (!finite(waypoints.back())) return in.fail();
  }
  pending_position_flag = in.i32();
  pending_position = read_vector(in);
  consecutive_sub = in.i32();
  // The pending position is checked only when the flag is 1, the one value for which update moves
  // the object there.
  if (pending_position_flag == 1 && !finite(pending_position)) in.fail();
}
