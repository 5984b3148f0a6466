// The detector's scan of the tiles around it.
#include "units/actions/vorsk_action_detect_players.h"

#include <algorithm>

#include "objects/kvo_static_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// Alternates between scanning the tiles around the detector in WORK and waiting out an interval in
// DELAY. The told list has one byte per player number and is shared by scan(), which sets it, and
// save(), which keeps it, so a player is marked once even across a saved game. The world's player
// count sizes the list, so it must be the same at load as at save.
size_t player_count_of(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w ? w->players.size() : 0;
}
}  // namespace

VORSK_Action_Detect_Players::VORSK_Action_Detect_Players(KVO_Static_Object* d, KVO_Task* t) : KVO_Action(d) {
  type = VORSK_ACTION_DETECT_PLAYERS;
  task = t;
  told.assign(player_count_of(*this), 0);
}

VORSK_Action_Detect_Players::VORSK_Action_Detect_Players(KVO_Byte_Reader& in, KVO_Static_Object* o)
    : KVO_Action(in, o) {
  type = VORSK_ACTION_DETECT_PLAYERS;
  told.assign(player_count_of(*this), 0);
  for (uint8_t& b : told) b = in.u8();
}

void VORSK_Action_Detect_Players::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  for (uint8_t b : told) out.u8(b);
}

void VORSK_Action_Detect_Players::first_in_stack(int fresh) {
  if (fresh == 1) set_state(STATE_WORK);
}

void VORSK_Action_Detect_Players::set_state(uint8_t s) {
  state = s;
  if (s == STATE_DELAY) timer = INTERVAL;
}

void VORSK_Action_Detect_Players::scan() {
  KVO_Game_World* w = world();
  if (!w || !w->map || !owner->master) return;
  const float rx = owner->master->x_radius, ry = owner->master->y_radius;
  // One tile is added on each side and the result is kept on the map: at x 10.5 with a radius of
  // 0.5 the columns are 9 to 12.
  const int32_t x0 = std::max(0, int32_t(owner->x - 1 - rx)), x1 = std::min(w->map->width - 1, int32_t(owner->x + rx + 1));
  const int32_t y0 = std::max(0, int32_t(owner->y - 1 - ry)), y1 = std::min(w->map->height - 1, int32_t(owner->y + ry + 1));
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) {
      KVO_Tile* tile = w->map->get_tile(tx, ty);
      for (int32_t k = 0; tile && k < tile->object_count; ++k) {
        KVO_Static_Object* o = tile->objects[k];
        const int32_t n = player_of(o);
        // Numbers of 0 or less are passed over, and the size test keeps a player number beyond the
        // list from being used as an index.
        if (n <= 0 || o->owner == owner->owner || size_t(n) >= told.size() || told[size_t(n)]) continue;
        told[size_t(n)] = 1;
        o->owner->make_object(MARKER, o->x, o->y, o->z, 0);
      }
    }
}

uint8_t VORSK_Action_Detect_Players::update() {
  if (!owner) return ACTION_FAILED;
  switch (state) {
    case STATE_WORK:
      scan();
      set_state(STATE_DELAY);
      return ACTION_RUNNING;
    case STATE_DELAY:
      timer -= action_step_seconds(*this);
      if (timer <= 0) set_state(STATE_WORK);
      return ACTION_RUNNING;
    case STATE_DONE: return ACTION_DONE;
    default: return ACTION_RUNNING;
  }
}
