// The player's object list and its saved record.
#include "objects/kvo_object_list.h"

#include <algorithm>

#include "app/core/compressed_stream.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

KVO_Object_List::KVO_Object_List(int32_t capacity, int32_t grow) : capacity_(capacity), grow_(grow) {
  objects.reserve(size_t(std::max(capacity, 0)));
}

KVO_Object_List::~KVO_Object_List() {
  for (KVO_Static_Object* o : objects) delete o;
}

int32_t KVO_Object_List::add(KVO_Static_Object* object) {
  if (!object) return -1;
  if (int32_t(objects.size()) >= capacity_) capacity_ += std::max(grow_, 1);
  objects.push_back(object);
  return int32_t(objects.size()) - 1;
}

void KVO_Object_List::remove(KVO_Static_Object* object, int32_t position) {
  if (position >= 0 && position < count() && objects[size_t(position)] == object) {
    objects.erase(objects.begin() + position);
    return;
  }
  auto it = std::find(objects.begin(), objects.end(), object);
  if (it != objects.end()) objects.erase(it);
}

void KVO_Object_List::update() {
  for (size_t i = 0; i < objects.size();) {
    KVO_Static_Object* o = objects[i];
    if (!o->update()) {
      ++i;
      continue;
    }
    if (o->owner) o->owner->remove_object(o, o->sleeping, o->doppleganger, int32_t(i));
    else objects.erase(objects.begin() + std::ptrdiff_t(i));
    delete o;
  }
}

void KVO_Object_List::save(int h) const {
  compressed_stream::write_i32(h, count());
  for (const KVO_Static_Object* o : objects) {
    compressed_stream::write_u8(h, o->type_code);
    compressed_stream::write_i32(h, o->id);
    compressed_stream::write_i16(h, o->master ? o->master->id : int16_t(-1));
    compressed_stream::write_f32(h, o->world_x);
    compressed_stream::write_f32(h, o->world_y);
    compressed_stream::write_f32(h, o->world_z);
    compressed_stream::write_u8(h, o->object_state);
    compressed_stream::write_f32(h, o->hit_points);
    compressed_stream::write_u16(h, o->group_word);
    compressed_stream::write_u8(h, o->facet);
    compressed_stream::write_u8(h, o->garrison_flag);
  }
}

bool KVO_Object_List::load(int h, KVO_Player* owner) {
  const int32_t n = compressed_stream::read_i32(h);
  // 34 bytes an object: a count the rest of the record cannot hold is damage.
  if (n < 0 || n > (1 << 24)) {
    stream_read_failed = 1;
    return false;
  }
  for (int32_t i = 0; i < n && !stream_read_failed; ++i) {
    const uint8_t type_code = compressed_stream::read_u8(h);
    const int32_t id = compressed_stream::read_i32(h);
    const int16_t master_id = compressed_stream::read_i16(h);
    const float x = compressed_stream::read_f32(h), y = compressed_stream::read_f32(h),
                z = compressed_stream::read_f32(h);
    KVO_Master_Static_Object* m = owner ? owner->get_master(master_id) : nullptr;
    // Loaded objects come back as the plain objects they were saved as; the object classes
    // bring their own load factory.
    auto* o = new KVO_Static_Object();
    o->type_code = type_code;
    o->id = id;
    o->master = m;
    o->owner = owner;
    o->world_x = x, o->world_y = y, o->world_z = z;
    o->object_state = compressed_stream::read_u8(h);
    o->hit_points = compressed_stream::read_f32(h);
    o->group_word = compressed_stream::read_u16(h);
    o->facet = compressed_stream::read_u8(h);
    o->garrison_flag = compressed_stream::read_u8(h);
    add(o);
    if (owner && owner->world) owner->world->add_object(o);
  }
  return !stream_read_failed;
}

KVO_Static_Object* KVO_Object_List::find_nearest(int32_t prototype_id, float x, float y, bool state_filter,
                                                 uint8_t state, const KVO_Static_Object* excluded,
                                                 int32_t excluded_id) const {
  KVO_Static_Object* best = nullptr;
  float best_d = 0;
  for (KVO_Static_Object* o : objects) {
    if (!o->master || o->master->id != prototype_id || o == excluded || o->id == excluded_id) continue;
    if (state_filter && o->object_state != state) continue;
    if (x == -1.0f && y == -1.0f) return o;
    const float dx = o->world_x - x, dy = o->world_y - y, d = dx * dx + dy * dy;
    if (!best || d < best_d) best = o, best_d = d;
  }
  return best;
}
