// The player's prototype table.
#include "world/kvo_player.h"

#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"

KVO_Player::KVO_Player(KVO_Game_World* w, int16_t number) : world(w), player_number(number) {}
KVO_Player::~KVO_Player() = default;

void KVO_Player::make_lists() {
  objects = std::make_unique<KVO_Object_List>(2048, 512);
  sleeping_objects = std::make_unique<KVO_Object_List>(64, 128);
  doppleganger_objects = std::make_unique<KVO_Object_List>(512, 512);
}

int32_t KVO_Player::add_object(KVO_Static_Object* o, int sleeping, int doppleganger) {
  if (!o) return -1;
  if (!objects) make_lists();
  KVO_Object_List* list = sleeping ? sleeping_objects.get() : doppleganger ? doppleganger_objects.get() : objects.get();
  const int32_t position = list->add(o);
  if (world) world->add_object(o);
  return position;
}

void KVO_Player::remove_object(KVO_Static_Object* o, int sleeping, int doppleganger, int32_t position) {
  if (!o) return;
  // While the player goes, its lists go one by one and the last ones' objects still leave.
  KVO_Object_List* list = sleeping ? sleeping_objects.get() : doppleganger ? doppleganger_objects.get() : objects.get();
  if (list) list->remove(o, position);
  if (world && world->get_object(o->id) == o) world->remove_object(o->id);
}

void KVO_Player::set_attribute(int16_t n, float value) {
  if (n >= 0 && n < int16_t(attributes.size())) attributes[size_t(n)] = value;
}
void KVO_Player::add_attribute(int16_t n, float delta, int) {
  if (n >= 0 && n < int16_t(attributes.size())) attributes[size_t(n)] += delta;
}
void KVO_Player::unselect_object(KVO_Static_Object* o) {
  if (o) o->marks &= uint8_t(~1);
}

KVO_Master_Static_Object* KVO_Player::get_master(int32_t id) const {
  if (id < 0 || id >= int32_t(masters.size())) return nullptr;
  return masters[size_t(id)].get();
}

namespace {
template <class F>
void for_masters(KVO_Player& p, int16_t id, int16_t unit_class, F f) {
  if (id >= 0 && id < int16_t(p.masters.size())) {
    if (p.masters[size_t(id)]) f(*p.masters[size_t(id)]);
    return;
  }
  if (unit_class < 0) return;
  for (auto& m : p.masters)
    if (m && m->unit_class == unit_class) f(*m);
}
}  // namespace

void KVO_Player::set_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  for_masters(*this, id, c, [&](KVO_Master_Static_Object& m) { m.set_attribute(v, code); });
}
void KVO_Player::add_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  for_masters(*this, id, c, [&](KVO_Master_Static_Object& m) { m.add_attribute(v, code); });
}
void KVO_Player::multiply_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  for_masters(*this, id, c, [&](KVO_Master_Static_Object& m) { m.multiply_attribute(v, code); });
}
void KVO_Player::modify_resource(int16_t a, float amount, int add) {
  if (a < 0 || a >= int16_t(attributes.size())) return;
  attributes[size_t(a)] = add ? attributes[size_t(a)] + amount : amount;
}
void KVO_Player::multiply_resource(int16_t a, float factor) {
  if (a < 0 || a >= int16_t(attributes.size())) return;
  attributes[size_t(a)] *= factor;
}
void KVO_Player::set_master_enabled(int16_t id, uint8_t flag) {
  if (KVO_Master_Static_Object* m = get_master(id)) m->set_available(flag);
}
void KVO_Player::upgrade_master(int16_t old_id, int16_t new_id) {
  KVO_Master_Static_Object* a = get_master(old_id);
  KVO_Master_Static_Object* b = get_master(new_id);
  if (a && b && a != b) a->copy_from(*b);
}
