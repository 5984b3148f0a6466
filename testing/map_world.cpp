// The map tests' world, its object factory and the text dump.
#include "testing/map_world.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/golden_picture.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

namespace testing_support {

namespace {
// An object that stands in the list of the tile under it while it lives.
class Map_Object : public KVO_Static_Object {
 public:
  // Without a player, or a world behind it, map_ is null: the object then stands in no tile's list
  // and is tracked by the live set alone.
  Map_Object(std::set<KVO_Static_Object*>& live, KVO_Master_Static_Object* m, KVO_Player* p, float px, float py,
             float pz)
      : live_(live), map_(p && p->world ? p->world->map.get() : nullptr) {
    master = m;
    owner = p;
    x = px;
    y = py;
    z = pz;
    type_code = m->type_code;
    // Comes after x and y are set, because tile() works from them.
    if (map_) map_->add_tile_object(tile(), this);
    live_.insert(this);
  }
  ~Map_Object() override {
    live_.erase(this);
    // The tile is looked up again from the present position, so whoever moves the object to
    // another tile must move its list entry too. While the tile's deleting_guard is set its list
    // is left alone.
    if (KVO_Tile* t = tile(); t && !t->deleting_guard) map_->remove_tile_object(t, this);
  }

 private:
  KVO_Tile* tile() { return map_ ? map_->get_tile(int32_t(x), int32_t(y)) : nullptr; }
  std::set<KVO_Static_Object*>& live_;
  // Borrowed and used by the destructor, so the map must outlive the object.
  KVO_Map* map_;
};
}  // namespace

// The factory is one global setting: the former one is kept and put back at the end, so nested
// factories must end in reverse order. The lambda holds this object's address.
Tile_Object_Factory::Tile_Object_Factory() : previous(kvo_object_factory()) {
  kvo_object_factory() = [this](int, KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
    return static_cast<KVO_Static_Object*>(new Map_Object(live, m, p, x, y, z));
  };
}

// Each deleted object takes itself out of the live set, which is why the loop asks for the first
// element anew each time instead of iterating.
Tile_Object_Factory::~Tile_Object_Factory() {
  while (!live.empty()) delete *live.begin();
  kvo_object_factory() = previous;
}

Map_World::Map_World(int32_t width, int32_t height) {
  world.map = std::make_unique<VORSK_Map>(&world);
  // The same map that the world owns, kept under its derived type.
  map = static_cast<VORSK_Map*>(world.map.get());
  map->terrain_count = KVO_Terrain_Entry::TABLE_SIZE;
  for (int32_t t = 0; t < KVO_Terrain_Entry::TABLE_SIZE; ++t) {
    map->terrains[size_t(t)].loaded = 1;
    // The terrain's number serves as its priority, so no two terrains tie.
    map->terrains[size_t(t)].blend_priority = t;
  }
  KVO_Terrain_Entry& forest = map->terrains[5];
  forest.object_count = 1;
  forest.object_ids[0] = TREE;
  forest.object_densities[0] = 400;
  forest.object_modes[0] = 0;
  std::vector<float> land(KVO_Terrain_Entry::TABLE_SIZE, 1.0f);
  for (int32_t t : {1, 4, 22, 23}) land[size_t(t)] = 0;
  // The order of the two rows must match LAND (0) and ANYWHERE (1), which prototypes carry as row
  // indexes.
  world.restriction_factors = {land, std::vector<float>(KVO_Terrain_Entry::TABLE_SIZE, 1.0f)};
  world.players.push_back(std::make_unique<KVO_Player>(&world, 0));
  world.players.push_back(std::make_unique<KVO_Player>(&world, 1));
  gaia = world.players[0].get();
  gaia->player_type = 2;
  player = world.players[1].get();
  player->changed_tiles = std::make_unique<KVO_Tile_List>();
  add_master(TREE, 15, 0.0f, LAND);
  add_master(ORE, 15, 0.5f, LAND);
  add_master(NOVA, 15, 0.5f, LAND);
  add_master(FOOD, 15, 0.5f, LAND);
  add_master(HOUSE, 80, 1.0f, LAND);
  add_master(ROCK, 10, 0.5f, ANYWHERE);
  for (int16_t id = VORSK_Map::FIRST_CLIFF; id <= VORSK_Map::LAST_CLIFF; ++id) add_master(id, 15, 0.0f, ANYWHERE);
  map->new_map(width, height);
}

// The objects go while their map still stands; the factory, declared first, goes last.
Map_World::~Map_World() {
  while (!live.empty()) delete *live.begin();
}

// Gaia and player 1 each get a separate prototype, and the one returned is player 1's, so changing
// it leaves Gaia's as it was. Adding an id again destroys the earlier prototypes, so no living
// object may still use them.
KVO_Master_Static_Object* Map_World::add_master(int16_t id, uint8_t type_code, float radius, int16_t restriction) {
  KVO_Master_Static_Object* made = nullptr;
  for (KVO_Player* p : {world.players[0].get(), world.players[1].get()}) {
    // The table only grows: id 349 needs 350 entries, and ids skipped on the way stay null.
    if (p->masters.size() <= size_t(id)) p->masters.resize(size_t(id) + 1);
    auto m = std::make_unique<KVO_Master_Static_Object>();
    m->id = id;
    m->type_code = type_code;
    m->x_radius = m->y_radius = radius;
    m->clearance_x = m->clearance_y = radius;
    m->height = 1;
    m->terrain_restriction = restriction;
    made = m.get();
    p->masters[size_t(id)] = std::move(m);
  }
  return made;
}

// Positions are cut to whole tiles, so an object at (3.5, 4.9) counts for tile (3, 4). A negative
// x makes y irrelevant.
int32_t Map_World::count(int16_t id, int32_t x, int32_t y) const {
  int32_t n = 0;
  for (const KVO_Static_Object* o : live)
    if (o->master->id == id && (x < 0 || (int32_t(o->x) == x && int32_t(o->y) == y))) ++n;
  return n;
}

// Leaves out objects whose state is 7 or higher, which count still includes. There is no whole-map
// form here.
int32_t Map_World::count_alive(int16_t id, int32_t x, int32_t y) const {
  int32_t n = 0;
  for (const KVO_Static_Object* o : live)
    if (o->master->id == id && o->state < 7 && int32_t(o->x) == x && int32_t(o->y) == y) ++n;
  return n;
}

// Goes through the prototype, so the installed factory can build the object. The id must have been
// added for this player first.
KVO_Static_Object* Map_World::make(KVO_Player* p, int16_t id, float x, float y) {
  return p->get_master(id)->make_object(p, x, y, 0);
}

std::string map_dump(const KVO_Map& map) {
  static const char TERRAIN[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
  std::string out = "terrain " + std::to_string(map.width) + " x " + std::to_string(map.height) + "\n";
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      const uint8_t t = map.rows[size_t(y)][x].terrain;
      // The size of the array includes its closing zero, hence the minus one. Terrain 10 prints as
      // a, 36 as A and 54 as S; higher numbers print as a question mark.
      out += t < sizeof(TERRAIN) - 1 ? TERRAIN[t] : '?';
    }
    out += '\n';
  }
  out += "elevation\n";
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) out += char('0' + map.rows[size_t(y)][x].elevation);
    out += '\n';
  }
  return out;
}

std::string compare_golden(const std::string& path, const std::string& text) {
  // A renewing run writes the text and reports a match, so it tests nothing.
  if (updating_goldens()) {
    std::ofstream(path, std::ios::binary) << text;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no golden file " + path + " (SKARN_UPDATE_GOLDEN=1 writes it)";
  std::stringstream golden;
  golden << in.rdbuf();
  if (golden.str() == text) return {};
  std::istringstream a(golden.str()), b(text);
  std::string la, lb;
  for (int line = 1;; ++line) {
    // Both lines are read before either result is judged, which keeps the two texts in step. The
    // one that ends first shows as (end).
    const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
    if (!ga && !gb) break;
    if (!ga || !gb || la != lb)
      return path + ": line " + std::to_string(line) + " differs:\n  golden: " + (ga ? la : "(end)") +
             "\n  now:    " + (gb ? lb : "(end)");
  }
  // Reached when the texts differ but all their lines agree, as when only one ends with a newline:
  // getline gives the same last line for both.
  return path + " differs";
}

}  // namespace testing_support
