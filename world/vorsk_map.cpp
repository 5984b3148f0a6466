// The game's map rules: water and shores, cliffs on 3 x 3 cells, deleting objects by type
// code, and random map generation with the map types' built-in scripts.
#include "world/vorsk_map.h"

#include <algorithm>

#include "app/core/debug_log.h"
#include "app/core/random.h"
#include "app/core/vorsk_game_settings.h"
#include "app/vorsk_game.h"
#include "objects/kvo_static_object.h"
#include "app/core/program_info.h"
#include "scenario/random_map/kvo_random_map.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace {
// Keeps terrain, water and cliffs consistent after an edit, and generates random maps. Line
// painting and pasting change the tiles first; then, as the edit needs, water is taken off slopes,
// its outline is smoothed and the shores are redrawn. Cliffs live in cells of 3 x 3 tiles, and the
// id and frame of the piece found in a cell tell, through a rule table, which sides it joins.
// Changing a cell therefore also means redrawing the neighbours it was joined to. Generation seeds
// the shared random generator, picks a script by map type and runs it while the world is in its
// setting-up state.
constexpr int32_t DX[4] = {1, 0, -1, 0};   // side 0 toward +x, 1 +y, 2 -x, 3 -y
constexpr int32_t DY[4] = {0, 1, 0, -1};

struct Map_Type_Row {
  int32_t type;
  const char* script;
  int32_t resource;
};
// Searched by type number, not by position, because the numbers have gaps: 28 and 34 have no row
// and fall back to the script name the caller gives.
constexpr Map_Type_Row MAP_TYPES[] = {
    {9, "Desert.rms", 54201},          {10, "WaterMass.rms", 54202},
    {11, "Sea.rms", 54203},            {12, "Forest.rms", 54204},
    {13, "Shoreline.rms", 54205},      {14, "LandMass.rms", 54206},
    {15, "SpaceMass.rms", 54214},      {16, "NovaLake.rms", 54207},
    {17, "Fortress.rms", 54208},       {18, "NovaAssault.rms", 54209},
    {19, "Precipice.rms", 54210},      {20, "LandSatellites.rms", 54211},
    {21, "SpaceSatellites.rms", 54215}, {22, "LargeSea.rms", 54212},
    {23, "PlanetsAndMoons.rms", 54213}, {24, "SearchAndDestroy.rms", 54216},
    {25, "Rivers.rms", 54217},         {26, "TeamLandSatellites.rms", 54218},
    {27, "TeamSpaceSatellites.rms", 54228}, {29, "Tundra.rms", 54219},
    {30, "Flats.rms", 54220},          {31, "Savannah.rms", 54222},
    {32, "Swamp.rms", 54221},          {33, "Arena.rms", 54223},
    {35, "Motherlode.rms", 54225},     {36, "IceLake.rms", 54226},
    {37, "Raiders.rms", 54227},        {38, "Tarrowen.rms", 55001},
    {39, "YlmwoodMoon.rms", 55002},    {40, "Corrath.rms", 55003},
    {41, "Frell.rms", 55004},          {42, "Drusk.rms", 55005},
    {43, "Pelmara.rms", 55006},        {44, "Oshvale.rms", 55007},
    {45, "Vendrik.rms", 55008},        {46, "Sarvoth.rms", 55009},
    {47, "Nimbral.rms", 55010},        {48, "Quessa.rms", 55011},
    {49, "Quenmire.rms", 55012},
};

// The twenty cliff rules: sides s0..s3, piece, second piece, offset in the cell.
struct Cliff_Rule {
  // One value per side, in the order of DX and DY: 0 where the cliff does not cross that side, 1
  // or -1 for the two ways it can. Two joined cells carry the same value on the sides that face
  // each other.
  int32_t s[4];
  int32_t prototype, frame, second_prototype, second_frame;
  float x, y;
};
// Each single side has a rule for both values, and no rule has more than two sides. Opposite sides
// need equal values, as do the pairs 1-2 and 3-0, while the pairs 0-1 and 2-3 need opposite ones.
// join_cliff relies on this when it tries values. Only the four straight runs have a second piece.
constexpr Cliff_Rule CLIFF_RULES[] = {
    {{1, 0, 0, 0}, 264, 16, -1, -1, 1.5f, 1.5f},   {{0, 1, 0, 0}, 264, 18, -1, -1, 1.5f, 1.5f},
    {{0, 0, 1, 0}, 264, 17, -1, -1, 1.5f, 1.5f},   {{0, 0, 0, 1}, 264, 19, -1, -1, 1.5f, 1.5f},
    {{-1, 0, 0, 0}, 266, 20, -1, -1, 1.5f, 1.5f},  {{0, -1, 0, 0}, 265, 22, -1, -1, 1.5f, 1.5f},
    {{0, 0, -1, 0}, 266, 21, -1, -1, 1.5f, 1.5f},  {{0, 0, 0, -1}, 265, 23, -1, -1, 1.5f, 1.5f},
    {{-1, 1, 0, 0}, 270, 0, -1, -1, 1.5f, 2.0f},   {{0, -1, -1, 0}, 272, 9, -1, -1, 1.0f, 2.0f},
    {{0, 0, 1, -1}, 268, 6, -1, -1, 1.0f, 1.5f},   {{1, 0, 0, 1}, 264, 3, -1, -1, 1.5f, 1.5f},
    {{1, -1, 0, 0}, 267, 12, -1, -1, 2.0f, 1.5f},  {{0, 1, 1, 0}, 264, 15, -1, -1, 1.5f, 1.5f},
    {{0, 0, -1, 1}, 269, 14, -1, -1, 1.5f, 1.0f},  {{-1, 0, 0, -1}, 271, 13, -1, -1, 2.0f, 1.0f},
    {{1, 0, 1, 0}, 264, 4, 264, 5, 1.5f, 1.5f},    {{0, 1, 0, 1}, 264, 1, 264, 2, 1.5f, 1.5f},
    {{-1, 0, -1, 0}, 266, 11, 266, 10, 1.5f, 1.5f}, {{0, -1, 0, -1}, 265, 8, 265, 7, 1.5f, 1.5f},
};
}  // namespace

VORSK_Map_Script vorsk_map_script_for_type(int32_t map_type, const char* name) {
  for (const Map_Type_Row& row : MAP_TYPES)
    if (row.type == map_type) return {row.script, row.resource};
  return {std::string(name ? name : "") + ".rms", -1};
}

std::vector<int32_t> vorsk_built_in_map_types() {
  std::vector<int32_t> out;
  for (const Map_Type_Row& row : MAP_TYPES) out.push_back(row.type);
  return out;
}

VORSK_Map::VORSK_Map(KVO_Byte_Reader& in, const Sound_Table& sounds, KVO_Game_World* w, int flag)
    : KVO_Map(in, sounds, w, flag) {
  setup_cliffs();
}

VORSK_Map::VORSK_Map(const char* border_file, const char* terrain_file, int16_t tw, int16_t th, int16_t step,
                     const Sound_Table& sounds, KVO_Game_World* w)
    : KVO_Map(border_file, terrain_file, tw, th, step, sounds, w) {
  setup_cliffs();
}

VORSK_Map::VORSK_Map(KVO_Game_World* w) : KVO_Map(w) { setup_cliffs(); }

// Each constructor ends here, since the cliff methods need both the table and a stroke that has
// not begun, marked by -1. Side combinations without a rule keep the default entry, and the other
// methods read a negative prototype as nothing to draw.
void VORSK_Map::setup_cliffs() {
  last_cell_x = last_cell_y = cell_x = cell_y = last_side = -1;
  for (VORSK_Cliff_Piece& p : cliff_table) p = VORSK_Cliff_Piece{};
  for (const Cliff_Rule& r : CLIFF_RULES) {
    VORSK_Cliff_Piece& p = cliff_table[size_t(cliff_index(r.s[0], r.s[1], r.s[2], r.s[3]))];
    p.prototype = r.prototype;
    p.frame = r.frame;
    p.second_prototype = r.second_prototype;
    p.second_frame = r.second_frame;
    p.sides = {r.s[0], r.s[1], r.s[2], r.s[3]};
    p.x = r.x;
    p.y = r.y;
  }
}

// ---- water ----------------------------------------------------------------------------------

bool VORSK_Map::neighbours_flat(int32_t x, int32_t y) {
  // The tile's own shape is not tested, only its eight neighbours, and a neighbour beyond the map
  // edge counts as flat.
  for (int32_t ny = y - 1; ny <= y + 1; ++ny)
    for (int32_t nx = x - 1; nx <= x + 1; ++nx)
      if ((nx != x || ny != y) && get_tile(nx, ny) && get_tile(nx, ny)->shape_type != 0) return false;
  return true;
}

void VORSK_Map::paint_terrain_square(int32_t x, int32_t y, int32_t radius, int32_t terrain) {
  int32_t x0 = x - radius, y0 = y - radius, x1 = x + radius, y1 = y + radius;
  if (!clamp_rect(x0, y0, x1, y1)) return;
  const bool water = is_water(terrain);
  // Water goes only where the surrounding tiles are flat, so a square painted across a hillside is
  // left with gaps; other terrain fills it whole. Radius 1 at (5, 5) covers tiles 4 to 6 each way.
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx)
      if (!water || neighbours_flat(tx, ty)) set_tile_terrain(world, tx, ty, terrain, 0, 0);
}

void VORSK_Map::paint_terrain_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush, int32_t terrain) {
  KVO_Map::paint_terrain_line(x0, y0, x1, y1, brush, terrain);
  // The margin takes in tiles beyond the brush whose water outline the stroke may have changed. A
  // line from (10, 4) to (6, 9) with brush 1 has a margin of 3 and smooths from (3, 1) to (13,
  // 12).
  const int32_t g = brush + 2;
  smooth_water(std::min(x0, x1) - g, std::min(y0, y1) - g, std::max(x0, x1) + g, std::max(y0, y1) + g, terrain);
}

void VORSK_Map::paint_elevation_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush,
                                     int32_t elevation) {
  KVO_Map::paint_elevation_line(x0, y0, x1, y1, brush, elevation);
  // A higher elevation widens the area looked at: brush 2 and elevation 3 give a margin of 7.
  const int32_t g = brush + elevation + 2;
  const int32_t rx0 = std::min(x0, x1) - g, ry0 = std::min(y0, y1) - g;
  const int32_t rx1 = std::max(x0, x1) + g, ry1 = std::max(y0, y1) + g;
  // Slopes lose their water before the smoothing, because each tile taken away can leave a ragged
  // outline that the smoothing then has to settle.
  remove_water_from_slopes(rx0, ry0, rx1, ry1);
  smooth_water(rx0, ry0, rx1, ry1, 0);
}

void VORSK_Map::paste_clipboard_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The rectangle starts inside out so that the pastes can widen it. If none of them touched it,
  // the minimum is still above the maximum and there is nothing to smooth.
  int32_t rx0 = INT32_MAX, ry0 = INT32_MAX, rx1 = INT32_MIN, ry1 = INT32_MIN;
  along_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { paste_clipboard(x, y, rx0, ry0, rx1, ry1); });
  if (rx0 > rx1 || !clamp_rect(rx0, ry0, rx1, ry1)) return;
  grow_rect(rx0, ry0, rx1, ry1, 1);
  for (int32_t y = ry0; y <= ry1; ++y)
    for (int32_t x = rx0; x <= rx1; ++x) mark_changed_tile(x, y);
  // Elevation is settled before the water steps, since those judge tiles by the shapes around
  // them.
  smooth_elevation(rx0, ry0, rx1, ry1, 8);
  smooth_elevation(rx0, ry0, rx1, ry1, 0);
  remove_water_from_slopes(rx0, ry0, rx1, ry1);
  smooth_water(rx0, ry0, rx1, ry1, 0);
}

void VORSK_Map::remove_water_from_slopes(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (is_water(rows[size_t(y)][x].terrain) && !neighbours_flat(x, y)) set_tile_terrain(world, x, y, 0, 0, 0);
}

// Looks for land tiles that the water around them shapes into a valley or saddle. If the painted
// terrain is water, the land tile is flooded; otherwise the water around it is replaced by that
// terrain. Rounds repeat until one paints nothing, because each change can create a new case next
// to it.
void VORSK_Map::smooth_water(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  auto water_at = [&](int32_t x, int32_t y) { return is_water(rows[size_t(y)][x].terrain); };
  const bool water = is_water(terrain);
  // A guard against a painting that never settles; each round paints at least one tile.
  for (int32_t round = 0; round <= width * height; ++round) {
    // One tile wider each round, so that a case created just outside the last rectangle is seen in
    // the next.
    grow_rect(x0, y0, x1, y1, 1);
    bool painted = false;
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
          if (water_at(x, y) || !is_valley_or_saddle(x, y, pass, water_at)) continue;
          if (water) {
            // Flooding here would put water beside a slope, so the tile stays land and does not
            // count as painted; otherwise the rounds would go on without any change.
            if (!neighbours_flat(x, y)) continue;
            set_tile_terrain(world, x, y, terrain, 0, 0);
            painted = true;
            continue;
          }
          for (int32_t ny = y - 1; ny <= y + 1; ++ny)
            for (int32_t nx = x - 1; nx <= x + 1; ++nx)
              if (get_tile(nx, ny) && water_at(nx, ny)) {
                set_tile_terrain(world, nx, ny, terrain, 0, 0);
                painted = true;
              }
        }
    if (!painted) break;
  }
  // Shores depend on the final water outline, so they wait until the rounds are over and use the
  // grown rectangle.
  shore_pass(x0, y0, x1, y1, terrain);
  refresh_terrain_rect(x0, y0, x1, y1);
}

// Redraws the land tiles along the water. A shore that has lost its water turns into the given
// terrain, one beside rocky ground turns wet, and other land touching water becomes shore or wet
// shore according to its kind. Corners count as touching, and a wet shore away from water stays as
// it is.
void VORSK_Map::shore_pass(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  auto any_neighbour = [&](int32_t x, int32_t y, auto test) {
    for (int32_t ny = y - 1; ny <= y + 1; ++ny)
      for (int32_t nx = x - 1; nx <= x + 1; ++nx)
        if ((nx != x || ny != y) && get_tile(nx, ny) && test(int32_t(get_tile(nx, ny)->terrain))) return true;
    return false;
  };
  // Terrain 35 is not in this test: it turns into wet shore itself when water is near, but does
  // not make a shore beside it wet.
  auto rocky = [](int32_t t) { return t == 32 || t == 33 || t == 34 || t == 47; };
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const int32_t t = rows[size_t(y)][x].terrain;
      if (is_water(t)) continue;
      const bool near = any_neighbour(x, y, is_water);
      int32_t becomes = t;
      if (t == SHORE) {
        if (!near) becomes = terrain;
        else if (any_neighbour(x, y, rocky)) becomes = WET_SHORE;
      } else if (rocky(t) || t == 35 || t == WET_SHORE) {
        if (near) becomes = WET_SHORE;
      } else if (near) {
        becomes = SHORE;
      }
      if (becomes != t) set_tile_terrain(world, x, y, becomes, 0, 0);
    }
}

// ---- objects by type code -----------------------------------------------------------------------

void VORSK_Map::delete_objects_of_type_in_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t type_code) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  delete_objects_of_type(x0, y0, x1, y1, type_code);
}

void VORSK_Map::delete_objects_of_type(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t type_code) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      KVO_Tile* t = get_tile(x, y);
      if (!t) continue;
      // The index moves on only when nothing was deleted, since a deletion brings another object
      // into the same place; stepping past it would skip that object.
      for (int32_t i = 0; i < t->object_count;) {
        const KVO_Static_Object* o = t->objects[i];
        if (o && o->master && o->master->type_code == type_code) delete_tile_object(t, i);
        else ++i;
      }
    }
}

// ---- cliffs ---------------------------------------------------------------------------------

KVO_Static_Object* VORSK_Map::find_cliff_object(int32_t cx, int32_t cy, std::array<int32_t, 4>& sides) {
  // The sides are cleared first, so a cell off the map or without a piece reads as joined to
  // nothing.
  sides = {0, 0, 0, 0};
  if (!cell_on_map(cx, cy)) return nullptr;
  // Each offset in the rule table falls on tile 1 or 2 of the cell in both directions, so the
  // outer row and column at 0 need no search.
  static constexpr int32_t SPOTS[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  KVO_Static_Object* piece = nullptr;
  for (const auto& s : SPOTS) {
    KVO_Tile* t = get_tile(3 * cx + s[0], 3 * cy + s[1]);
    for (int32_t i = 0; t && i < t->object_count && !piece; ++i) {
      KVO_Static_Object* o = t->objects[i];
      if (o && o->master && o->master->id >= FIRST_CLIFF && o->master->id <= LAST_CLIFF) piece = o;
    }
    if (piece) break;
  }
  if (!piece) return nullptr;
  // Works back from the drawn piece to its sides; both variants of a straight run give the same
  // answer. Id 264 with frame 5 is found as a second piece and yields sides 1, 0, 1, 0. A frame
  // that matches no rule leaves the sides at zero but still returns the piece.
  for (const VORSK_Cliff_Piece& p : cliff_table) {
    if (p.prototype < 0) continue;
    const int32_t id = piece->master->id, frame = piece->reserved;
    if ((p.prototype == id && p.frame == frame) || (p.second_prototype == id && p.second_frame == frame)) {
      sides = p.sides;
      break;
    }
  }
  return piece;
}

void VORSK_Map::delete_cliff_piece(KVO_Static_Object* piece, int32_t cx, int32_t cy) {
  for (int32_t y = 3 * cy; y <= 3 * cy + 2; ++y)
    for (int32_t x = 3 * cx; x <= 3 * cx + 2; ++x) mark_changed_tile(x, y);
  // The piece is looked up in the tile its position falls in. Callers must have read what they
  // need from it by now and must not use the pointer afterwards.
  KVO_Tile* t = get_tile(int32_t(piece->x), int32_t(piece->y));
  for (int32_t i = 0; t && i < t->object_count; ++i)
    if (t->objects[i] == piece) {
      delete_tile_object(t, i);
      return;
    }
}

KVO_Static_Object* VORSK_Map::place_cliff_piece(int32_t cx, int32_t cy, const std::array<int32_t, 4>& sides) {
  // No sides at all has no rule either, so a cell whose last side was cut simply stays empty.
  const VORSK_Cliff_Piece& e = cliff_entry(sides);
  if (e.prototype < 0 || !world) return nullptr;
  int32_t prototype = e.prototype, frame = e.frame;
  // A straight run picks one of its two pieces by a draw, about half the time each. Every such
  // call uses up a number of the shared generator.
  if (e.second_prototype >= 0 && 2 * skarn_rand() >= skarn_rand_max) {
    prototype = e.second_prototype;
    frame = e.second_frame;
  }
  // Cells become tiles by a factor of three: cell (4, 2) with offset 1.5, 2.0 places the piece at
  // (13.5, 8.0).
  const float px = float(3 * cx) + e.x, py = float(3 * cy) + e.y;
  KVO_Player* gaia = world->get_player(0);
  KVO_Static_Object* o = gaia ? gaia->make_object(int16_t(prototype), px, py, 0) : nullptr;
  for (int32_t y = int32_t(py) - 1; y <= int32_t(py) + 1; ++y)
    for (int32_t x = int32_t(px) - 1; x <= int32_t(px) + 1; ++x) mark_changed_tile(x, y);
  // find_cliff_object reads the frame back from here; without it the sides of the cell could not
  // be told.
  if (o) o->reserved = uint8_t(frame);
  // What stood where the cliff now runs goes, as under any new object set down.
  if (o)
    if (auto* w = dynamic_cast<VORSK_World*>(world)) w->clear_ground(0, int16_t(prototype), px, py, 0);
  return o;
}

// Works on the neighbour across the given side, not on the cell itself, whose own side the caller
// has to clear. Cutting side 0 clears side 2 of the cell to the right, and that cell is redrawn
// with what remains.
void VORSK_Map::remove_cliff_side(int32_t cx, int32_t cy, int32_t side) {
  const int32_t nx = cx + DX[side], ny = cy + DY[side];
  if (!cell_on_map(nx, ny)) return;
  std::array<int32_t, 4> sides;
  KVO_Static_Object* piece = find_cliff_object(nx, ny, sides);
  if (!piece) return;
  delete_cliff_piece(piece, nx, ny);
  sides[size_t((side + 2) % 4)] = 0;
  place_cliff_piece(nx, ny, sides);
}

// Joins one side of a cell and returns the value used, which the caller must pass on to the facing
// cell. A v of 0 lets this cell choose; kept names a side that must survive, or is -1 for none.
int32_t VORSK_Map::join_cliff(int32_t cx, int32_t cy, int32_t side, int32_t v, int32_t kept) {
  std::array<int32_t, 4> s;
  KVO_Static_Object* piece = find_cliff_object(cx, cy, s);
  if (s[size_t(side)] != 0) {
    // The side is already joined and the caller has no preference, so the present value stands and
    // nothing is redrawn.
    if (v == 0) return s[size_t(side)];
    if (v == s[size_t(side)]) return v;
  }
  // From here on only the array s knows the cell, until the piece is set down again at the end.
  if (piece) delete_cliff_piece(piece, cx, cy);
  // Two other sides of a straight or bent piece are remembered and tried again below.
  int32_t first = -1, second = -1, first_value = 0, second_value = 0;
  if (kept == side || kept < 0) {
    // Only a cell with two other sides is in conflict, as three can't be drawn. Both are taken out
    // and tried again one by one; a single other side just stays in s.
    int32_t others[4], n = 0;
    for (int32_t d = 0; d < 4; ++d)
      if (d != side && s[size_t(d)] != 0) others[n++] = d;
    if (n == 2) {
      first = others[0], second = others[1];
      first_value = s[size_t(first)], second_value = s[size_t(second)];
      s[size_t(first)] = s[size_t(second)] = 0;
    }
  } else {
    // The stroke came in through the kept side, so the others give way, and their neighbours must
    // drop the matching side too.
    for (int32_t d = 0; d < 4; ++d)
      if (d != kept && s[size_t(d)] != 0) {
        remove_cliff_side(cx, cy, d);
        s[size_t(d)] = 0;
      }
  }
  auto drawable = [&] { return cliff_entry(s).prototype >= 0; };
  // The last resort: the wanted side alone always has a rule.
  auto cut_others = [&] {
    for (int32_t d = 0; d < 4; ++d)
      if (d != side && s[size_t(d)] != 0) {
        remove_cliff_side(cx, cy, d);
        s[size_t(d)] = 0;
      }
  };
  // Restores a remembered side when the table still draws the cell with it.
  auto try_restore = [&](int32_t d, int32_t value) {
    if (d < 0) return false;
    s[size_t(d)] = value;
    if (drawable()) return true;
    s[size_t(d)] = 0;
    return false;
  };
  int32_t answer = v;
  bool kept_first = false, kept_second = false;
  if (v != 0) {
    // Take a straight cell 1, 0, 1, 0 joined on side 1 with value 1. Restoring side 0 gives 1, 1,
    // 0, 0, which has no rule; restoring side 2 gives 0, 1, 1, 0, which has one. So the run bends
    // and side 0 is cut below.
    s[size_t(side)] = v;
    kept_first = try_restore(first, first_value);
    kept_second = try_restore(second, second_value);
    if (!drawable()) cut_others();
  } else {
    bool found = false;
    // With one other side the sign decides: if side 2 holds -1 and side 1 is wanted, 1 finds no
    // rule but -1 does, and -1 is returned. In an empty cell 1 fits at once.
    for (int32_t value : {1, -1}) {
      s[size_t(side)] = value;
      answer = value;
      kept_first = try_restore(first, first_value);
      kept_second = try_restore(second, second_value);
      if (kept_first || kept_second || drawable()) {
        found = true;
        break;
      }
    }
    if (!found) cut_others();
  }
  // The neighbour behind a side that could not be restored still points at this cell and would
  // show a cliff running into nothing.
  if (first >= 0 && !kept_first) remove_cliff_side(cx, cy, first);
  if (second >= 0 && !kept_second) remove_cliff_side(cx, cy, second);
  place_cliff_piece(cx, cy, s);
  return answer;
}

void VORSK_Map::remove_cliff(int32_t cx, int32_t cy) {
  std::array<int32_t, 4> s;
  KVO_Static_Object* piece = find_cliff_object(cx, cy, s);
  if (!piece) return;
  // The neighbours are redrawn without their facing sides first; the cell's own piece goes last.
  for (int32_t d = 0; d < 4; ++d)
    if (s[size_t(d)] != 0) remove_cliff_side(cx, cy, d);
  delete_cliff_piece(piece, cx, cy);
}

bool VORSK_Map::place_cliff(int32_t x, int32_t y, int32_t, int32_t remove_flag) {
  int32_t cx = x / 3, cy = y / 3;
  // Negative tiles are tested separately because the division rounds toward zero: tile -1 would
  // otherwise count as cell 0.
  if ((cx == last_cell_x && cy == last_cell_y) || !cell_on_map(cx, cy) || x < 0 || y < 0) return false;
  if (last_cell_x >= 0) {
    // A stroke keeps to one axis at a time.
    if (cx == last_cell_x) cx = last_cell_x;
    else cy = last_cell_y;
    if (cx == last_cell_x && cy == last_cell_y) return true;
  }
  cell_x = cx;
  cell_y = cy;
  if (remove_flag) {
    remove_cliff(cx, cy);
    last_cell_x = cx, last_cell_y = cy, last_side = -1;
    return true;
  }
  // The first cell of a stroke draws nothing, since a cliff needs a direction; it is only
  // remembered for the next call.
  if (last_cell_x < 0) {
    last_cell_x = cx, last_cell_y = cy, last_side = -1;
    return true;
  }
  const int32_t dir = cx > last_cell_x ? 0 : cx < last_cell_x ? 2 : cy > last_cell_y ? 1 : 3;
  // On empty ground, going from cell (2, 2) to (3, 2) gives side 0 of the first cell value 1, and
  // side 2 of the second takes the same. Going on to (3, 3) keeps side 2 and adds side 1, which
  // turns the piece in (3, 2) into a bend.
  const int32_t v = join_cliff(last_cell_x, last_cell_y, dir, 0, last_side);
  join_cliff(cx, cy, (dir + 2) % 4, v, -1);
  last_side = (dir + 2) % 4;
  last_cell_x = cx, last_cell_y = cy;
  return true;
}

void VORSK_Map::place_cliff_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int32_t flag) {
  // A line that does not begin in the cell handled last starts a new stroke; otherwise the pieces
  // would be joined across the gap.
  if (x0 / 3 != cell_x || y0 / 3 != cell_y) last_cell_x = last_cell_y = cell_x = cell_y = last_side = -1;
  KVO_Map::place_cliff_line(x0, y0, x1, y1, size, flag);
}

// ---- generation -----------------------------------------------------------------------------

int VORSK_Map::generate_random_map(int32_t w, int32_t h, const char* script, int32_t, int32_t player_count) {
  // Put back before returning, so the caller finds the world in the state it had.
  const uint8_t saved_state = world ? world->world_state : 0;
  if (world) world->world_state = KVO_Game_World::STATE_SETTING_UP;
  // Every game's map takes the seed of the engine's rule (the setting, else a draw): a fixed
  // seed would make every game of one type and size the same "random" map.
  int32_t seed = EDITOR_SEED;
  if (!editor_generation) {
    seed = take_map_seed();
  } else if (world && world->game_object) {
    world->game_object->last_random_map_seed = seed;
    if (world->game_object->log) world->game_object->log->write("Random Map Seed = %d", seed);
  }
  if (w < 0) w = width;
  if (h < 0) h = height;
  new_map_filled(nullptr, world, 0, w, h);
  // Seeded after the map has been made anew, so the script's draws begin at the same point for the
  // same seed.
  skarn_srand(uint32_t(seed));
  const std::string name = script ? script : "";
  auto* game = world ? dynamic_cast<VORSK_Game*>(world->game_object) : nullptr;
  if (game) {
    game->settings().set_map_script_name(name);
    game->settings().setFileChecksum(checksum_map_script(name));
  }
  // Without a game the type is -1, which no row has, so the script is found by its name alone.
  last_script = vorsk_map_script_for_type(game ? game->get_map_type() : -1, name.c_str());
  VORSK_Random_Map_Script compiler(last_script.file.c_str(), last_script.resource);
  compiler.world = world;
  // A count of zero or less leaves the compiler's own player count in place.
  if (player_count > 0) compiler.player_count = player_count;
  if (game) {
    compiler.settings = random_map_settings(*game);
    if (game->prog_info) compiler.folder = game->prog_info->folder(program_info::RANDOM_FOLDER);
  }
  const int ok = world ? compiler.generate() : 0;
  last_log = std::move(compiler.run_log.lines);
  // The value is dropped, but the call moves the shared generator on by one; without it every
  // later draw would differ.
  skarn_rand();
  if (world) world->world_state = saved_state;
  return ok;
}

Random_Map_Settings random_map_settings(VORSK_Game& game) {
  Random_Map_Settings s;
  s.map_type = game.get_map_type();
  s.map_size = game.get_map_size();
  s.separate_allies = game.settings().get_separate_allies();
  s.game_type = game.get_game_type();
  s.starting_resources = game.settings().get_starting_resources();
  return s;
}

int VORSK_Map::run_random_map_controller(KVO_Game_World* w, int32_t map_type, int32_t player_count) {
  // A type here is an index into the loaded definitions, not a type number of the script table. A
  // bad index or no player gives 0 before anything is touched.
  if (!random_map || player_count < 1 || map_type < 0 || map_type >= int32_t(random_map->definitions.size())) return 0;
  VORSK_Random_Map controller;
  controller.definitions = random_map->definitions;
  if (auto* game = w ? dynamic_cast<VORSK_Game*>(w->game_object) : nullptr) {
    controller.separate_allies = game->settings().get_separate_allies();
    controller.starting_tech_level = game->settings().get_starting_tech_level();
  }
  controller.setup(this, w, map_type, player_count, true);
  const bool ok = controller.run();
  // Runs after a failed run as well, so the result is held until the cleaning up is done.
  controller.clean_up();
  return ok ? 1 : 0;
}
