// The special starts of two game types: the ruin that the teams race to hold at the centre
// of the map, and the monument that one player defends against everyone else.
#include <algorithm>

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "scenario/random_map/kvo_random_map_objects.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
// These ids index both a civilisation's prototypes and a player's masters, so one number finds the
// same kind of object in either table.
constexpr int16_t RUIN = 826;
constexpr uint8_t RUIN_GROUND = 40;
constexpr int16_t MONUMENT = 276, HOME = 109, WORKER = 83;
// Placed far from every home, and near the homes of the defender's enemies.
constexpr int16_t FAR_OBJECT = 117, ENEMY_OBJECT = 82;

// Returns the first match in list order, or null when the player has no object list or no match.
// With `living` false, an object in any state counts.
KVO_Static_Object* first_of(const KVO_Player& p, int16_t id, bool living) {
  if (p.objects)
    for (KVO_Static_Object* o : p.objects->listed())
      if (o->master && o->master->id == id && (!living || o->state == KVO_Static_Object::STATE_ALIVE)) return o;
  return nullptr;
}

// The lock is set on the player's own master, so other players' tables need their own call. A
// player without that master is left alone.
void lock(KVO_Player& p, int16_t id) {
  if (KVO_Master_Static_Object* m = p.get_master(id)) m->availability_lock = 1;
}
}  // namespace

// Clears the ground, paves it, gives Gaia the ruin's master and then makes the ruin, since
// make_object is only called once Gaia has that master.
void VORSK_World::set_up_ruin() {
  KVO_Player* gaia = get_player(0);
  if (!map || !gaia) return;
  int32_t cx = gaia->start_x, cy = gaia->start_y;
  // A start of -1 on either axis means the centre of the map is taken for both: a width of 120
  // gives 60, and 121 gives 61.
  if (cx == -1 || cy == -1) {
    cx = (map->width + 1) / 2;
    cy = (map->height + 1) / 2;
  }
  // The ground round the ruin is cleared and paved; water and the like at the rim stays.
  for (int32_t y = cy - 5; y <= cy + 4; ++y)
    for (int32_t x = cx - 5; x <= cx + 4; ++x) {
      // Tiles beyond the map's edge come back null, so a ruin near the border gets a smaller
      // square.
      const KVO_Tile* t = map->get_tile(x, y);
      if (!t) continue;
      map->clear_unfit_objects(this, y, x, t->terrain, 1, 0, 0);
    }
  // Ten tiles a side: a centre of 60 covers 55 to 64. Clearing has finished for the whole square
  // before the first tile changes terrain.
  for (int32_t y = cy - 5; y <= cy + 4; ++y)
    for (int32_t x = cx - 5; x <= cx + 4; ++x) {
      const KVO_Tile* t = map->get_tile(x, y);
      if (!t) continue;
      // The inner seven by seven, 57 to 63 for a centre of 60, is paved whatever its terrain; the
      // five terrains listed below survive only outside it.
      const bool inner = x >= cx - 3 && x <= cx + 3 && y >= cy - 3 && y <= cy + 3;
      const int terrain = t->terrain;
      if (!inner && (terrain == 1 || terrain == 4 || terrain == 22 || terrain == 23 || terrain == 35)) continue;
      KVO_Terrain_Rect_Request q;
      q.placer = gaia;
      q.world = this;
      // Each request covers a single tile because the rim is decided tile by tile.
      q.x0 = q.x1 = int16_t(x);
      q.y0 = q.y1 = int16_t(y);
      q.terrain = RUIN_GROUND;
      q.set_flag = 1;
      q.delete_flag = 1;
      map->set_terrain_rect(q);
    }
  // Gaia's ruin is civilisation 1's, whatever Gaia's own table holds.
  KVO_Civilization* civ = civilizations.size() > 1 ? civilizations[1].get() : nullptr;
  const KVO_Master_Static_Object* model =
      civ && size_t(RUIN) < civ->prototypes.size() ? civ->prototypes[size_t(RUIN)].get() : nullptr;
  if (model) {
    if (gaia->masters.size() <= size_t(RUIN)) gaia->masters.resize(size_t(RUIN) + 1);
    // Gaia owns the clone, and the civilisation keeps its prototype. Without a model, Gaia's
    // existing entry, if there is one, is used.
    gaia->masters[size_t(RUIN)].reset(model->clone());
  }
  KVO_Static_Object* ruin = gaia->get_master(RUIN) ? gaia->make_object(RUIN, float(cx), float(cy), 0) : nullptr;
  if (!ruin) return;
  if (auto* c = dynamic_cast<VORSK_Combat_Object*>(ruin)) c->make_private_master();
  for (int32_t i = 1; i < int32_t(players.size()); ++i)
    if (KVO_Player* p = get_player(i)) ruin->reveal_sight(p, 0, -1, 0);
}

void VORSK_World::set_up_defended_monument() {
  const int32_t n = int32_t(players.size());
  VORSK_Player* defender = nullptr;
  for (int32_t i = 1; i < n; ++i) {
    auto* p = dynamic_cast<VORSK_Player*>(get_player(i));
    // The lowest colour id defends; on a tie the strict comparison keeps the lower player number.
    if (p && (!defender || p->get_color_id() < defender->get_color_id())) defender = p;
  }
  if (!defender || !map) return;
  KVO_Random_Map_Objects placer(map.get(), nullptr, this, nullptr, false);
  KVO_Static_Object* site = first_of(*defender, HOME, true);
  const int32_t d = defender->player_number;
  if (site) {
    placer.add_object_entry(FAR_OBJECT, 1, int32_t(site->x), int32_t(site->y), 20, 28, d, 0);
    placer.add_object_entry(HOME, 1, int32_t(site->x), int32_t(site->y), 6, 10, d, 0);
    placer.add_object_entry(WORKER, 7, int32_t(site->x), int32_t(site->y), 3, 7, d, 0);
  }
  defender->set_starting_age(39);
  for (int r = 0; r < 4; ++r) defender->set_attribute(int16_t(91 + r), r == 3 ? 800.0f : 700.0f);
  // Entry r goes to attribute 91 + r, so an enemy gets 1000, 700, 400 and 1100 in attributes 91 to
  // 94.
  static const float ally_base[4] = {400, 400, 400, 500};
  static const float enemy_base[4] = {1000, 700, 400, 1100};
  for (int32_t i = 1; i < n; ++i) {
    auto* p = dynamic_cast<VORSK_Player*>(get_player(i));
    if (!p || p == defender) continue;
    // Judged from the defender's side; a player who is neither ally nor enemy to the defender
    // keeps an unchanged start.
    const bool ally = defender->is_ally(i);
    if (!ally && !defender->is_enemy(i)) continue;
    p->set_starting_age(39);
    for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(91 + r), ally ? ally_base[r] : enemy_base[r]);
    lock(*p, MONUMENT);
    // Without a living defender's home no objects are requested for anyone, though ages,
    // attributes and locks still apply.
    KVO_Static_Object* home = site ? first_of(*p, HOME, false) : nullptr;
    if (!home) continue;
    const int32_t hx = int32_t(home->x), hy = int32_t(home->y);
    placer.add_object_entry(FAR_OBJECT, 1, hx, hy, 15, 20, i, 0);
    if (!ally) placer.add_object_entry(ENEMY_OBJECT, 1, hx, hy, 3, 12, i, 0);
    placer.add_object_entry(WORKER, 7, hx, hy, 3, 7, i, 0);
  }
  placer.module();
  if (!site) return;
  // Copied before the kill, so the monument's place doesn't depend on the dead home.
  const float x = site->x, y = site->y, z = site->z;
  // A world without the monument keeps the defender's home rather than leave nothing there.
  if (!defender->get_master(MONUMENT)) return;
  site->kill();
  defender->make_object(MONUMENT, x, y, z);
  // Locked only after the monument is made, unlike the other players' masters, which are locked in
  // the loop.
  lock(*defender, MONUMENT);
}
