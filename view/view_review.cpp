// The review map and the stand-alone view.
#include "view/view_review.h"

#include <algorithm>
#include <cmath>

#include "app/core/bitmap_file.h"
#include "app/core/resource_file.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_color_table.h"
#include "media/palette_file.h"
#include "media/span_renderer.h"
#include "media/palette_resource.h"
#include "view/view.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_world.h"

namespace {

// The same inputs give the same number on each run, which makes the map and the object placement
// repeatable. Unsigned arithmetic wraps, so the overflowing products are well defined.
uint32_t hash(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Smooth noise in 0..1 with cells of `cell` tiles.
double noise(int x, int y, int cell, uint32_t seed) {
  const int cx = x / cell, cy = y / cell;
  // Position inside the cell: x 13 with cells of 5 lies in cell 2 at 0.6. Coordinates must not be
  // negative, as the remainder would then be negative too.
  const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
  auto v = [&](int i, int j) { return (hash(uint32_t(cx + i), uint32_t(cy + j), seed) & 0xFFFF) / 65535.0; };
  // Eases the blend so that its slope is 0 at both ends of a cell, which hides the cell borders.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double a = v(0, 0) + (v(1, 0) - v(0, 0)) * s(fx), b = v(0, 1) + (v(1, 1) - v(0, 1)) * s(fx);
  return a + (b - a) * s(fy);
}

}  // namespace

void view_make_review_map(KVO_Map& map, int32_t width, int32_t height, uint32_t seed) {
  map.new_map(width, height);
  auto loaded = [&](int t) { return t < KVO_Terrain_Entry::TABLE_SIZE && map.terrains[size_t(t)].loaded; };
  // Terrains the data lacks fall back: shallows to water, and water, shore and forest to terrain
  // 0.
  const int water = loaded(1) ? 1 : 0, shallows = loaded(4) ? 4 : water, shore = loaded(2) ? 2 : 0;
  const int forest = loaded(5) ? 5 : 0;
  std::vector<int> ground(size_t(width) * size_t(height)), elevation(ground.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Neighbouring seeds give three independent fields, so hills and woods do not follow the
      // water.
      const double wet = noise(x, y, 9, seed), hill = noise(x, y, 7, seed + 1), wood = noise(x, y, 5, seed + 2);
      int t = 0, e = 0;
      if (wet < 0.28) t = water;
      else if (wet < 0.33) t = shallows;
      else if (wet < 0.38) t = shore;
      else {
        t = wood > 0.62 ? forest : 0;
        // A hill value of 0.7 gives 2.45 and so elevation 2; values below 0.35 are clamped to 0.
        // Wet tiles keep elevation 0.
        e = std::clamp(int(std::floor((hill - 0.35) * 7)), 0, 3);
      }
      ground[size_t(y) * width + x] = t;
      elevation[size_t(y) * width + x] = e;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map.get_tile(x, y)->terrain = uint8_t(ground[size_t(y) * width + x]);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (elevation[size_t(y) * width + x] > 0) map.set_elevation_rect(x, y, x, y, elevation[size_t(y) * width + x], 0, 1);
  // Tiles were raised one by one above, so neighbours can differ by several levels until this
  // evens them out.
  map.smooth_elevation(0, 0, width - 1, height - 1, 1);
  // Shapes and screen positions of the smoothed grid.
  map.set_elevation_rect(0, 0, width - 1, height - 1, 0, 0, 0);
  // Blend flags and screen positions are computed last, when terrain and elevation no longer
  // change.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map.update_blend_flag(x, y);
  map.update_screen_positions();
}

// Any failure stores a text in error and returns, leaving the members after it unset, so callers
// must look at error before using the view.
View_Review::View_Review(KVO_Draw_System* system, const std::string& data_dir, int32_t w, int32_t h, int32_t map_size,
                         int32_t sight)
    : width(w), height(h) {
  const std::string dir = data_dir.empty() || data_dir.back() == '/' ? data_dir : data_dir + "/";
  // An archive already open (the game's, another review's) is shared and left to its
  // owner: one opened again would be shadowed by it anyway.
  for (const char* archive : {"interfac.drs", "graphics.drs", "terrain.drs"}) {
    if (resource_entries_outside(archive) >= 0) continue;
    if (!open_resource_file(archive, "qmvh", dir, false)) {
      error = "cannot open " + dir + archive;
      return;
    }
    // Only archives opened here are listed, because the destructor closes each one in the list.
    opened_archives.push_back(archive);
  }
  std::string text;
  std::unique_ptr<platform::Gdi_Palette> gdi;
  if (palette_resource_text(50500, text)) gdi = parse_palette_text(text, 0);
  // Exactly 256 colours are required, since they are copied into the palette and set as entries 0
  // to 255.
  if (!gdi || gdi->entries().size() != 256 || !system) {
    error = "no game palette in " + dir + "interfac.drs";
    return;
  }
  std::copy(gdi->entries().begin(), gdi->entries().end(), palette.begin());
  system->set_palette_entries(0, 256, palette.data());
  // Starting from the identity, an entry that the file does not fill leaves its colour unchanged.
  for (int i = 0; i < 256; ++i) shadow[size_t(i)] = uint8_t(i);
  read_shadow_table((dir + "shadow.col").c_str(), shadow.data());
  // The renderer is given a pointer into this object, which is why the destructor has to take it
  // back.
  span_set_translation_table(shadow.data());
  world = std::make_unique<VORSK_World>();
  if (world->load_data_file((dir + "kelvor.dat").c_str(), nullptr, nullptr) != 1 || !world->map) {
    error = "'" + dir + "kelvor.dat' is not a readable world data file";
    return;
  }
  view_make_review_map(*world->map, map_size, map_size, 7);
  world->map->setup_tile_lists();
  for (int16_t n = 0; n < 2; ++n) {
    auto p = std::make_unique<KVO_Player>(world.get(), n);
    p->attributes.assign(200, 0.0f);
    // Empty prototypes keep an empty slot, so a master's index stays the same as in the
    // civilization.
    if (world->civilizations.size() > 1 && world->civilizations[1])
      for (auto& m : world->civilizations[1]->prototypes)
        p->masters.push_back(m ? std::unique_ptr<KVO_Master_Static_Object>(m->clone()) : nullptr);
    p->make_lists();
    world->players.push_back(std::move(p));
  }
  player = world->players[1].get();
  // Player 1 uses bit 1 for tiles in sight and bit 17, sixteen places higher, for explored ones.
  player->visible_mask = 1u << 1;
  player->explored_mask = 1u << 17;
  world->map->fog = 1;
  area = std::make_unique<KVO_Draw_Area>("map view", 1);
  if (area->init(system, w, h, 0, 0) != 1) {
    error = "no drawing area of " + std::to_string(w) + " x " + std::to_string(h);
    return;
  }
  map_view = std::make_unique<view>();
  map_view->table_folder = dir;
  map_view->setup_view(area.get(), nullptr, 0, 0, w, h, 0, 0, "review");
  if (!map_view->tables.derived_built) {
    error = "the terrain tables did not load: " + map_view->tables.error;
    return;
  }
  map_view->set_rect(0, 0, w, h);
  map_view->set_map(world.get());
  map_view->set_player(player);
  player->view_x = player->view_y = float(map_size) / 2;
  // A sight of 0 reveals the whole map. Otherwise a map of 100 tiles is seen within 20 of its
  // centre and explored within about 33.
  if (sight == 0) set_sight(0, 0, 1e9f, 1e9f);
  else set_sight(float(map_size) / 2, float(map_size) / 2, float(map_size) / 5, float(map_size) / 3);
}

View_Review::~View_Review() {
  // Another review may have set its own table since, and that one must stay.
  if (span_get_translation_table() == shadow.data()) span_set_translation_table(nullptr);
  // The view was set up on the area and the world, so it goes before both of them.
  map_view.reset();
  area.reset();
  world.reset();
  for (const std::string& archive : opened_archives) close_resource_file(archive);
}

// Returns up to count objects, fewer when too many points are unsuitable. Nothing is placed when
// no master of type 70 has a sprite, while missing buildings are simply replaced by units.
std::vector<KVO_Static_Object*> View_Review::place_objects(int32_t count, float cx, float cy, float spread,
                                                           uint32_t seed) {
  std::vector<KVO_Static_Object*> placed;
  if (!player || !world || !world->map) return placed;
  std::vector<KVO_Master_Static_Object*> units, buildings;
  for (auto& m : player->masters) {
    if (!m || !m->standing_sprite) continue;
    if (m->type_code == 70) units.push_back(m.get());
    else if (m->type_code == 80) buildings.push_back(m.get());
  }
  if (units.empty()) return placed;
  KVO_Map& map = *world->map;
  // The limit of 50 attempts per object ends the loop on a map that is mostly water.
  for (int32_t i = 0, tries = 0; int32_t(placed.size()) < count && tries < 50 * count; ++tries, ++i) {
    const uint32_t h = hash(uint32_t(i), uint32_t(count), seed);
    // The low 16 bits of the hash choose x and the high 16 choose y, each from -spread to +spread
    // around the centre.
    const float x = cx + (float(h & 0xFFFF) / 65535.0f - 0.5f) * 2 * spread;
    const float y = cy + (float(h >> 16) / 65535.0f - 0.5f) * 2 * spread;
    KVO_Tile* t = map.get_tile(int32_t(x), int32_t(y));
    if (!t || t->terrain == 1 || t->terrain == 4) continue;
    // Each eighth attempt takes a building, counting skipped points as well.
    auto& from = (i % 8 == 7 && !buildings.empty()) ? buildings : units;
    KVO_Master_Static_Object* m = from[(h >> 8) % from.size()];
    // Objects stand in the middle of their tile: 12.7 becomes 12.5.
    if (KVO_Static_Object* o = m->make_object(player, float(int32_t(x)) + 0.5f, float(int32_t(y)) + 0.5f, 0)) placed.push_back(o);
  }
  return placed;
}

void View_Review::set_sight(float cx, float cy, float seen, float explored) {
  KVO_Map* map = world ? world->map.get() : nullptr;
  if (!map || !map->visibility) return;
  for (int y = 0; y < map->height; ++y)
    for (int x = 0; x < map->width; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      uint32_t& word = map->visibility->word(x, y);
      // Sight is cleared before it is set again, but explored bits are only added, so ground
      // explored by an earlier call stays so.
      word &= ~(player->visible_mask);
      if (d <= seen) word |= player->visible_mask;
      if (d <= explored) word |= player->explored_mask;
    }
}

void View_Review::draw() {
  // Shadows darken the ground by this review's table, whichever review set one last.
  span_set_translation_table(shadow.data());
  if (map_view) map_view->draw();
}

// FNV-1a over the picture's pixels, row by row, to compare two drawings. Without an area it
// returns the start value. It reads what was last drawn, so draw comes first.
uint64_t View_Review::checksum() const {
  uint64_t h = 1469598103934665603ull;
  if (!area || !area->rows) return h;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) h = (h ^ area->rows[y][x]) * 1099511628211ull;
  return h;
}

bool View_Review::write_bmp(const std::string& path) const {
  if (!area || !area->rows) return false;
  return write_bmp8(path, width, height, area->rows[0], area->pitch, palette) == 1;
}
