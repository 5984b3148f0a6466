// The player's prototype table.
#include "world/kvo_player.h"

#include "world/kvo_master_static_object.h"

KVO_Player::~KVO_Player() = default;

KVO_Master_Static_Object* KVO_Player::get_master(int32_t id) const {
  if (id < 0 || id >= int32_t(masters.size())) return nullptr;
  return masters[size_t(id)].get();
}
