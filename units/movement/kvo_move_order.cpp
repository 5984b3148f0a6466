// Move orders: shared path references, the chain of parents and the saved record.
#include "units/movement/kvo_move_order.h"

#include "app/core/record_io.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_game_world.h"

int32_t KVO_Move_Order::id_counter = 0;

KVO_Move_Order::KVO_Move_Order(KVO_Game_World* w) : world(w), id(id_counter++) {}

KVO_Move_Order::~KVO_Move_Order() {
  release_path();
  delete parent;
}

// References are let go only while a game runs: creating, loading, saving or resetting a
// world leaves them as they are.
void KVO_Move_Order::release_path() {
  if (path_id == -1 || !world || world->world_state != KVO_Game_World::STATE_RUNNING) return;
  // A loaded order that never looked its path up still holds its reference.
  if (!resolve_path()) return;
  if (--path->ref_count <= 0) {
    world->delete_path(path);
    path = nullptr;
    path_id = -1;
  }
}

void KVO_Move_Order::reset_fields() {
  parent = nullptr;
  chain_mode = kind = 0;
  path = nullptr;
  path_id = -1;
  waypoint_index = state = 0;
  range = 0;
  target_id = -1;
  delay = 0;
  retries = 10;
  flags = 0;
}

void KVO_Move_Order::clear() {
  release_path();
  delete parent;
  reset_fields();
}

void KVO_Move_Order::finish() {
  clear();
  state = STOPPED;
}

void KVO_Move_Order::follow_path_to_target(KVO_Path* p, float r, int32_t target) {
  if (!p) return;
  release_path();
  ++p->ref_count;
  path = p;
  path_id = p->id;
  waypoint_index = 1;
  state = NEEDS_PATH;
  range = r;
  target_id = target;
  retries = 10;
}

void KVO_Move_Order::follow_path(KVO_Path* p) {
  if (!p) return;
  release_path();
  ++p->ref_count;
  path = p;
  path_id = p->id;
  waypoint_index = 1;
  state = FOLLOWING;
}

KVO_Move_Order* KVO_Move_Order::get_last_sub_order() {
  if (!parent) return nullptr;
  KVO_Move_Order* o = parent;
  while (o->parent) o = o->parent;
  return o;
}

int32_t KVO_Move_Order::get_last_path_id() const {
  if (!parent) return -1;
  const KVO_Move_Order* o = parent;
  while (o->parent) o = o->parent;
  return o->path_id;
}

KVO_Path* KVO_Move_Order::get_last_path() const {
  const KVO_Move_Order* o = this;
  while (o->parent) o = o->parent;
  // A loaded order holds its path by id until something looks it up; the answer must not
  // depend on whether anything did, or a loaded game and a replay would walk otherwise.
  if (!o->path && o->path_id != -1 && o->world) return o->world->get_path(o->path_id);
  return o->path;
}

KVO_Path* KVO_Move_Order::resolve_path() {
  if (!path && path_id != -1 && world) path = world->get_path(path_id);
  return path;
}

KVO_Move_Order* KVO_Move_Order::detach_parent() {
  KVO_Move_Order* p = parent;
  parent = nullptr;
  chain_mode = 0;
  return p;
}

KVO_Move_Order* KVO_Move_Order::finish_into_parent() {
  const int32_t chain = chain_mode;
  KVO_Move_Order* p = detach_parent();
  delete this;
  if (chain == 1) p->flags |= INC_WP_NU;
  if (chain == 2 || chain == 3) {
    p->state = NEEDS_PATH;
    KVO_Path* pp = p->resolve_path();
    if (chain == 2 && pp && pp->is_patrol()) p->waypoint_index = pp->next_index(p->waypoint_index, 1);
  }
  return p;
}

int KVO_Move_Order::has_more_waypoints() {
  KVO_Move_Order* root = this;
  while (root->parent) root = root->parent;
  KVO_Path* p = root->resolve_path();
  if (!p) return 0;
  return root->waypoint_index < p->get_count() - 1 ? 1 : 0;
}

int32_t KVO_Move_Order::take_retry(int decrement) {
  const int32_t before = retries;
  if (decrement == 1) --retries;
  return before;
}

void KVO_Move_Order::set_flag(int bit, int value) {
  if (bit < 0 || bit > 31) return;
  if (value == 1)
    flags |= 1u << bit;
  else
    flags &= ~(1u << bit);
  if (bit == 2)
    for (KVO_Move_Order* o = parent; o; o = o->parent) o->flags |= TARGET_TOUCHED;
}

void KVO_Move_Order::save(KVO_Byte_Writer& w) const {
  w.i32(id);
  w.i32(chain_mode);
  w.i32(kind);
  w.i32(path_id);
  w.i32(waypoint_index);
  w.i32(state);
  w.f32(range);
  w.i32(target_id);
  w.f32(delay);
  w.i32(retries);
  w.i32(static_cast<int32_t>(flags));
}

bool KVO_Move_Order::load(KVO_Byte_Reader& r) {
  id = r.i32();
  chain_mode = r.i32();
  kind = r.i32();
  path_id = r.i32();
  waypoint_index = r.i32();
  state = r.i32();
  range = r.f32();
  target_id = r.i32();
  delay = r.f32();
  retries = r.i32();
  flags = static_cast<uint32_t>(r.i32());
  path = nullptr;
  // A damaged record: modes, kinds and states outside what the movement code makes, an id
  // below -1, or a waypoint index beyond any saved path.
  const bool sane = chain_mode >= 0 && chain_mode <= 3 && kind >= 0 && kind <= 2 && path_id >= -1 &&
                    waypoint_index >= 0 && waypoint_index <= KVO_Path::MAX_LOADED_POINTS && state >= 0 &&
                    state <= STOPPED && target_id >= -1;
  if (!sane) r.fail();
  return sane && r.ok();
}
