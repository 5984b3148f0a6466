// skarn-tool map: a new game's random map on the default world, written as a picture (one
// pixel a tile), a text summary of the starts and a grid of what blocks each tile.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "app/core/bitmap_file.h"
#include "app/core/compressed_stream.h"
#include "app/core/file_handles.h"
#include "app/core/random.h"
#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "media/kvo_color_table.h"
#include "media/palette_resource.h"
#include "media/palette_file.h"
#include "objects/kvo_static_object.h"
#include "scenario/random_map/kvo_random_map.h"
#include "scenario/vorsk_scenario.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_map.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace skarn_tool {

namespace {

// Turns command line options into a generated map and its output files. map_command fills and
// checks an Options, generate loads the world, adds Gaia and the players, lays out a blank map and
// runs either a map definition or a script on it, and write_outputs derives the grid, picture and
// summary from the finished map. The players and the blank map must be in place before the
// generator runs. map_grid_text and write_scenario_file sit outside the unnamed namespaces because
// commands.h offers them to the other commands.
const char* const map_usage =
    "usage: skarn-tool map generate (SCRIPT | --type T | --definition T) --size S --players P\n"
    "                               [--teams 1,1,2,2] [--seed N] [--log FILE] [--world FILE]\n"
    "                               [--scenario FILE] --out BASE\n"
    "  Starts a new game on the world data file (data/kelvor.dat of the current folder unless\n"
    "  --world names another; its game folder is the one above) with P players, and makes its\n"
    "  S x S random map: from the script file SCRIPT (read after the prelude), from the built-in\n"
    "  script of map type T, or from the world's random map definition T. --seed gives the map\n"
    "  seed (1 by default); --teams the team of each player (allies are placed together); --log\n"
    "  writes the generation log. A script error is printed as FILE:LINE: MESSAGE and makes\n"
    "  nothing written (exit 1). Writes BASE.bmp (a pixel a tile in the game palette), BASE.txt\n"
    "  (land and water shares, each start and the resources 0-3 of Gaia within 16 tiles) and BASE.grid (a\n"
    "  character a tile: '#' blocked by a building, tree, mine or cliff, '~' water, ','\n"
    "  shallows, '.' land). --scenario also writes the map with its players (every one a human\n"
    "  player) as the scenario file FILE, which the game plays from its scenario folder.\n";

// In type and definition, -1 means "not given", because 0 is a valid choice for both. size and
// players start at 0, outside their accepted ranges, so leaving either out ends in a usage error.
struct Options {
  std::string script, log, out, scenario, world = "data/kelvor.dat";
  int32_t type = -1, definition = -1, size = 0, players = 0, seed = 1;
  std::vector<int32_t> teams;
};

// Each bound belongs to the smaller code: 120 gives 0, 121 gives 1, 220 gives 4, and 221 to 255
// give 5.
int32_t size_code(int32_t s) { return s <= 120 ? 0 : s <= 144 ? 1 : s <= 168 ? 2 : s <= 200 ? 3 : s <= 220 ? 4 : 5; }
// Terrain 4 is water here and so adds to the water share in the summary, although the grid gives
// it its own character.
bool is_water(int32_t t) { return t == 1 || t == 4 || t == 22 || t == 23; }

bool blocks(const KVO_Master_Static_Object& m) {
  return m.type_code == 80 || m.unit_class == 31 || m.unit_class == 30 || m.unit_class == 29 ||
         (m.id >= VORSK_Map::FIRST_CLIFF && m.id <= VORSK_Map::LAST_CLIFF);
}

// The objects standing on the map. One the generator removed (a tree cleared for a start or a
// path) stays listed, dead, until the game's first update: it neither blocks nor counts.
template <typename F>
void each_object(KVO_Map& map, F f) {
  // Objects come tile by tile, row after row. Those without a master are skipped, so callbacks may
  // use master unchecked, but owner can be null and they have to test it.
  for (int32_t y = 0; y < map.height; ++y)
    for (int32_t x = 0; x < map.width; ++x) {
      KVO_Tile* t = map.get_tile(x, y);
      for (int32_t i = 0; i < t->object_count; ++i)
        if (KVO_Static_Object* o = t->objects[i]; o && o->master && o->state <= KVO_Static_Object::STATE_ALIVE) f(*o);
    }
}

}  // namespace

std::string map_grid_text(KVO_Map& map) {
  const int32_t W = map.width, H = map.height;
  // Each row takes W + 1 characters, the last being its newline. A 3 x 2 map needs 8, and tile (2,
  // 1) is at 1 * 4 + 2 = 6.
  std::string grid(size_t(W + 1) * size_t(H), '.');
  for (int32_t y = 0; y < H; ++y) {
    grid[size_t(y) * size_t(W + 1) + size_t(W)] = '\n';
    for (int32_t x = 0; x < W; ++x) {
      const int32_t t = map.get_tile(x, y)->terrain;
      // Terrain 4 must be tested before is_water, which is also true for it and would turn ','
      // into '~'.
      grid[size_t(y) * size_t(W + 1) + size_t(x)] = t == 4 ? ',' : is_water(t) ? '~' : '.';
    }
  }
  // Runs after the terrain pass so that '#' replaces the ground character.
  each_object(map, [&](KVO_Static_Object& ob) {
    if (!blocks(*ob.master)) return;
    const float rx = ob.master->x_radius, ry = ob.master->y_radius;
    // The far edge is exclusive: x 10.5 with radius 1 spans 9.5 to 11.5 and covers tiles 9 to 11.
    // With radius 0 at exactly 10, ceil less 1 gives 9, and max brings it back to 10, so an object
    // covers at least one tile.
    const int32_t x0 = int32_t(std::floor(ob.x - rx)), x1 = std::max(x0, int32_t(std::ceil(ob.x + rx)) - 1);
    const int32_t y0 = int32_t(std::floor(ob.y - ry)), y1 = std::max(y0, int32_t(std::ceil(ob.y + ry)) - 1);
    // A footprint that crosses the map's edge is cut to it; without this the index would reach a
    // newline, a neighbouring row or the outside of the string.
    for (int32_t y = std::max(0, y0); y <= std::min(H - 1, y1); ++y)
      for (int32_t x = std::max(0, x0); x <= std::min(W - 1, x1); ++x) grid[size_t(y) * size_t(W + 1) + size_t(x)] = '#';
  });
  return grid;
}

namespace {

int write_outputs(VORSK_World& world, const Options& o) {
  KVO_Map& map = *world.map;
  const int32_t W = map.width, H = map.height;
  const std::string grid = map_grid_text(map);
  std::string error;
  // The files are written one after another, so a later failure leaves the earlier ones on disk.
  if (!write_file(o.out + ".grid", std::vector<uint8_t>(grid.begin(), grid.end()), error)) return fail(error);
  // The picture.
  std::vector<uint8_t> pixels(size_t(W) * size_t(H));
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const KVO_Tile* t = map.get_tile(x, y);
      // A terrain number beyond the table takes its last entry instead of reading past the end.
      const KVO_Terrain_Entry& e = map.terrains[std::min<size_t>(t->terrain, KVO_Terrain_Entry::TABLE_SIZE - 1)];
      const int s = t->shape_type;
      const bool slope = s == 2 || s == 3 || s == 6 || s == 10 || s == 11 || s == 14 || s == 16;
      pixels[size_t(y) * size_t(W) + size_t(x)] = s == 0 ? e.flat_colour : slope ? e.slope_colour : e.other_slope_colour;
    }
  each_object(map, [&](KVO_Static_Object& ob) {
    // Positions are cut to whole tiles and clamped, so an object at x = W is drawn in column W -
    // 1.
    const int32_t x = std::clamp(int32_t(ob.x), 0, W - 1), y = std::clamp(int32_t(ob.y), 0, H - 1);
    // Masters with id 109 get a 3 x 3 square in the owner's colour, or 255 when the owner has
    // none, and parts off the map are dropped. Of the rest, only player 0's objects are drawn, one
    // pixel each, and only if their colour isn't 0. Where two share a pixel, the one visited later
    // wins.
    if (ob.master->id == 109 && ob.owner) {
      const uint8_t c = ob.owner->own_color ? uint8_t(ob.owner->own_color->colors[4]) : 255;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < W && y + dy < H) pixels[size_t(y + dy) * size_t(W) + size_t(x + dx)] = c;
    } else if (ob.owner && ob.owner->player_number == 0 && ob.master->minimap_colour) {
      pixels[size_t(y) * size_t(W) + size_t(x)] = ob.master->minimap_colour;
    }
  });
  platform::Palette_Entries palette{};
  std::string text;
  // This relies on generate having opened the resource archives. A missing resource and a text
  // that can't be parsed both end as null and give the same message.
  std::unique_ptr<platform::Gdi_Palette> read = palette_resource_text(50500, text) ? parse_palette_text(text, 0) : nullptr;
  if (!read) return fail("the game palette (interfac.drs 'bina' 50500) cannot be read");
  // Copies as many entries as both sides have; any left over stay zero from the initialisation
  // above.
  for (size_t i = 0; i < palette.size() && i < read->entries().size(); ++i) palette[i] = read->entries()[i];
  if (!write_bmp8(o.out + ".bmp", W, H, pixels.data(), W, palette)) return fail("cannot write '" + o.out + ".bmp'");
  // The summary.
  int64_t water = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) water += is_water(map.get_tile(x, y)->terrain);
  std::ostringstream s;
  const double all = double(W) * double(H);
  char line[200];
  // Land is the total less water, so the shares add up to 1 before rounding: 2500 water tiles on a
  // 100 x 100 map give 0.750 and 0.250.
  std::snprintf(line, sizeof line, "size %d %d\nland %.3f\nwater %.3f\n", W, H, double(int64_t(W) * H - water) / all,
                double(water) / all);
  s << line;
  // A start's resources: Gaia's within 16 tiles of it.
  std::vector<const KVO_Static_Object*> starts;
  each_object(map, [&](KVO_Static_Object& cc) {
    if (cc.master->id == 109 && cc.owner && cc.owner->player_number > 0) starts.push_back(&cc);
  });
  // The objects were found in tile order, so they are sorted to list the players by number
  // wherever they start.
  std::sort(starts.begin(), starts.end(),
            [](const auto* a, const auto* b) { return a->owner->player_number < b->owner->player_number; });
  for (const KVO_Static_Object* cc : starts) {
    int32_t counts[4] = {};
    each_object(map, [&](KVO_Static_Object& r) {
      // The distance is a straight line and 16 itself counts: offsets of 12 and 10 give about 15.6
      // and are in, 12 and 12 give about 17 and are out.
      if (!r.owner || r.owner->player_number != 0 || std::hypot(r.x - cc->x, r.y - cc->y) > 16) return;
      for (const Storage_Entry& e : r.master->storage)
        if (e.attribute >= 0 && e.attribute <= 3 && e.amount > 0) {
          // Stopping at the first match counts an object once, under one resource. The figures are
          // therefore numbers of objects, not amounts stored.
          ++counts[e.attribute];
          break;
        }
    });
    std::snprintf(line, sizeof line, "player %d start %d %d food %d carbon %d metal %d nova %d\n", cc->owner->player_number,
                  int(cc->x), int(cc->y), counts[0], counts[1], counts[2], counts[3]);
    s << line;
  }
  const std::string summary = s.str();
  if (!write_file(o.out + ".txt", std::vector<uint8_t>(summary.begin(), summary.end()), error)) return fail(error);
  if (!o.scenario.empty()) return write_scenario_file(world, o.scenario);
  return 0;
}

}  // namespace

int write_scenario_file(VORSK_World& world, const std::string& path) {
  // The scenario's record takes the players as they stand when it exists before the write.
  if (!world.scenario_info) world.new_scenario_info();
  if (!world.save_scenario(path.c_str())) return fail("cannot write the scenario '" + path + "'");
  // Without the game the world writes an empty header ("1.22", size 0, then the compressed
  // records): the file gets the header the game writes, describing its players.
  std::ifstream in(path, std::ios::binary);
  // The whole file has to be in memory before file_open below truncates it.
  std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // The file must hold the 4-byte version, the 4-byte size and at least one byte of records.
  // Anything shorter skips the open, so the file isn't truncated.
  const int h = saved.size() > 8 ? file_open(path, file_write_only | file_truncate | file_binary) : -1;
  if (h < 0) return fail("cannot write the scenario '" + path + "'");
  stream_write_failed = 0;
  // The version bytes are kept, the full header takes the place of the size field, and the records
  // follow from byte 8 unchanged. A failed step stops the ones after it.
  bool ok = file_write(h, saved.data(), 4) == 4 && VORSK_Scenario_Header(world.scenario_info).write(h);
  ok = ok && file_write(h, saved.data() + 8, uint32_t(saved.size() - 8)) == int(saved.size() - 8);
  // file_close comes first in the condition so that the handle is closed even when a write has
  // failed.
  if (file_close(h) != 0 || !ok) return fail("cannot write the scenario '" + path + "'");
  return 0;
}

namespace {

int generate(const Options& o) {
  namespace fs = std::filesystem;
  if (!fs::exists(o.world)) return fail("cannot open '" + o.world + "'");
  // Two steps up from the file: "/g/data/kelvor.dat" gives "/g". The path is made absolute first
  // because a bare file name has no folder to climb from.
  const fs::path game = fs::absolute(o.world).parent_path().parent_path();
  const std::string data = (game / "data").string() + "/";
  for (const char* archive : {"interfac.drs", "gamedata.drs"}) open_resource_file(archive, "qmvh", data, false);
  load_string_library((game / "language").string().c_str());
  VORSK_World world;
  if (!world.load_data_file(o.world.c_str(), nullptr, nullptr)) return fail("'" + o.world + "' is not a whole world data file");
  // Gaia and the players, each of a playable civilisation in turn.
  const int32_t civs = int32_t(world.civilizations.size());
  // Gaia is added first as number 0, so a player's number is also the index in world.players,
  // which the loops below depend on.
  for (int32_t n = 0; n <= o.players; ++n) {
    // Civilisation 0 is left to Gaia and the others go round: with 4 in the world, players 1 to 4
    // get 1, 2, 3, 1. If the world has only one, everybody gets 0.
    const int32_t civ = n == 0 ? 0 : civs > 1 ? 1 + (n - 1) % (civs - 1) : 0;
    auto p = std::make_unique<VORSK_Player>(&world, world.civilizations[size_t(civ)].get(), int16_t(n),
                                            n == 0 ? "Gaia" : ("Player " + std::to_string(n)).c_str(), uint8_t(civ),
                                            false, true);
    world.players.push_back(std::move(p));
  }
  for (int32_t a = 1; a <= o.players; ++a) {
    world.players[size_t(a)]->set_color(a - 1);
    for (int32_t b = 0; b <= o.players; ++b) {
      // teams starts at player 1, hence the - 1 and the b > 0 test before it is indexed. With
      // 1,1,2,2, player 1 gets 0 towards player 2 and 3 towards players 3 and 4; Gaia gets 1.
      const bool allied = a == b || (b > 0 && !o.teams.empty() && o.teams[size_t(a - 1)] == o.teams[size_t(b - 1)]);
      world.players[size_t(a)]->set_diplomacy(b, allied ? 0 : b == 0 ? 1 : 3);
    }
  }
  auto* map = dynamic_cast<VORSK_Map*>(world.map.get());
  if (!map) return fail("the world has no game map");
  map->new_map_filled(nullptr, &world, 0, o.size, o.size);
  // Seeded after the world, players and blank map are set up, so random draws made there don't
  // affect the result. A new draw between here and the generator would change the map that a seed
  // gives.
  skarn_srand(uint32_t(o.seed));
  // Only the script branch fills the log and the errors. With --definition, a --log file comes out
  // without lines and a failure shows in ok alone.
  Random_Map_Log log;
  std::vector<std::string> errors;
  bool ok = false;
  if (o.definition >= 0) {
    if (!map->random_map || o.definition >= int32_t(map->random_map->definitions.size()))
      return fail("the world has no random map definition " + std::to_string(o.definition));
    VORSK_Random_Map controller;
    controller.definitions = map->random_map->definitions;
    controller.separate_allies = o.teams.empty();
    controller.setup(map, &world, o.definition, o.players, true);
    ok = controller.run();
    controller.clean_up();
  } else {
    std::string name = o.script;
    int32_t id = -1;
    if (o.type >= 0) {
      const VORSK_Map_Script s = vorsk_map_script_for_type(o.type, "");
      if (s.resource < 0) return fail("map type " + std::to_string(o.type) + " has no built-in script");
      name = s.file;
      id = s.resource;
    }
    // The id stays -1 for a script given as a file and is the resource number for a built-in one.
    VORSK_Random_Map_Script compiler(fs::path(name).filename().string().c_str(), id);
    compiler.world = &world;
    // The folder ends in a slash, or is empty for a bare file name.
    compiler.folder = fs::path(name).has_parent_path() ? fs::path(name).parent_path().string() + "/" : "";
    compiler.settings.map_type = o.type;
    compiler.settings.map_size = size_code(o.size);
    compiler.settings.separate_allies = o.teams.empty();
    ok = compiler.generate();
    log = compiler.run_log;
    errors = compiler.errors;
  }
  skarn_rand();
  // Written before the errors are acted on, so a script that fails still leaves its log.
  if (!o.log.empty()) {
    std::ofstream out(o.log);
    for (const auto& l : log.lines) out << l << '\n';
  }
  // A script with errors makes no map: the modder sees each error at its line.
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!errors.empty())
    return fail(std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") +
                " in the script; nothing written");
  if (!ok) return fail("the map could not be generated");
  return write_outputs(world, o);
}

}  // namespace

int map_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(map_usage, stdout);
    return 0;
  }
  if (args.empty() || args[0] != "generate") return usage_error("map needs the subcommand generate", map_usage);
  Options o;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop doesn't take it for an option. a still refers to the
    // option itself, which is the name the error message shows.
    auto value = [&](int32_t& v) { return i + 1 < args.size() && parse_int(args[++i], v); };
    auto text = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    bool good = true;
    if (a == "--type") good = value(o.type);
    else if (a == "--definition") good = value(o.definition);
    else if (a == "--size") good = value(o.size);
    else if (a == "--players") good = value(o.players);
    else if (a == "--seed") good = value(o.seed);
    else if (a == "--log") good = text(o.log);
    else if (a == "--out") good = text(o.out);
    else if (a == "--scenario") good = text(o.scenario);
    else if (a == "--world") good = text(o.world);
    else if (a == "--teams") {
      std::string list;
      // If the value is missing, good is false and the loop below doesn't run. The first item that
      // isn't a number ends the loop in the same way.
      good = text(list);
      std::stringstream in(list);
      std::string item;
      while (good && std::getline(in, item, ',')) {
        int32_t t;
        good = parse_int(item, t);
        o.teams.push_back(t);
      }
    } else if (!a.empty() && a[0] != '-' && o.script.empty()) o.script = a;
    else good = false;
    if (!good) return usage_error("bad argument '" + a + "'", map_usage);
  }
  // Each source given adds 1, so a script together with --type 3 makes 2 and is refused, as is
  // giving none. A negative type or definition counts as not given.
  const int sources = !o.script.empty() + (o.type >= 0) + (o.definition >= 0);
  if (sources != 1) return usage_error("give one of SCRIPT, --type and --definition", map_usage);
  if (o.size < 16 || o.size > 255) return usage_error("--size must be 16 to 255", map_usage);
  if (o.players < 1 || o.players > 8) return usage_error("--players must be 1 to 8", map_usage);
  // generate indexes teams by player number, so the list must have exactly one item for each
  // player.
  if (!o.teams.empty() && int32_t(o.teams.size()) != o.players) return usage_error("--teams needs one team a player", map_usage);
  if (o.out.empty()) return usage_error("--out is needed", map_usage);
  return generate(o);
}

}  // namespace skarn_tool
