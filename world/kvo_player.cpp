// The player's prototype table.
#include "world/kvo_player.h"

#include "world/kvo_master_static_object.h"

KVO_Player::~KVO_Player() = default;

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
