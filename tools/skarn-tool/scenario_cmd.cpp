// skarn-tool scenario dump: prints the scenario records of a scenario file (".scx") as the
// game reads them: the raw header, the player slots, the messages, the presentation names,
// the computer-player file names with the lengths of their embedded texts, the game part's
// victory settings and the timed events. With a world data file it also starts the scenario
// as a game of that world and lists its triggers, each record marked valid or not on the
// scenario's own world, so a scenario maker sees why a trigger never fires.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/core/compressed_stream.h"
#include "app/core/program_info.h"
#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "world/kvo_map.h"
#include "app/vorsk_game.h"
#include "media/kvo_picture.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "scenario/vorsk_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace skarn_tool {

namespace {

// Answers two subcommands. Build only sorts its arguments and passes them to scenario_build. Dump
// reads the file in its stored order (four characters of version, header, one number, scenario
// record) and prints nothing until these have been read without damage. If a world data file is
// named or found, control goes on to list_triggers, which starts a game with the scenario and
// prints what the started world holds: map, objects and triggers. Failures come back through fail
// or usage_error as the exit code.
const char* const scenario_usage =
    "usage: skarn-tool scenario dump FILE [--world DATA]\n"
    "       skarn-tool scenario build DESCRIPTION OUT.scx [--world DATA]\n"
    "\n"
    "  build writes the scenario of the text DESCRIPTION (its form is in data-src/README.md)\n"
    "  through the game's own world and writer on DATA (data/kelvor.dat of the current\n"
    "  folder by default). Each error is printed as FILE:LINE: MESSAGE, and then nothing is\n"
    "  written (exit 1).\n"
    "\n"
    "  dump prints the header and the scenario information of a scenario file: one line a field,\n"
    "  \"slot N\" lines for the active slots, \"event N\" lines for the timed events. A file\n"
    "  that is not a scenario, or whose records are cut or damaged, gives 1.\n"
    "  With the world data file DATA (data/kelvor.dat of the current folder when it is there;\n"
    "  its game folder is the one above) the scenario is started as a game of that world and\n"
    "  the size of its map and its tiles of each terrain are printed (\"map\" lines), and\n"
    "  its triggers are listed in order: a \"trigger N\" line each, then its conditions and\n"
    "  effects by display order, every one ending in \"valid\" or \"INVALID\" as it\n"
    "  validates on the scenario's world. A scenario that world cannot start gives 1.\n";

using cs = compressed_stream;

// Keeps any text on one output line: a newline becomes \n, a tab \x09, and quotes and backslashes
// get a backslash before them. The loop variable is unsigned so that bytes from 128 up are not
// taken for negative control codes; they pass through unchanged.
std::string quoted_text(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c == '\n') out += "\\n";
    else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else out += char(c);
  }
  return out + "\"";
}

namespace fs = std::filesystem;

// The range test guards the table, since the state may hold a number outside 0 to 3; such a state
// prints as "unknown".
const char* state_name(int32_t state) {
  static const char* const names[4] = {"off", "on", "done", "invalid"};
  return state >= 0 && state < 4 ? names[state] : "unknown";
}

// A negative id is not looked up, and a null or empty string counts as no name. Type 4 without a
// name prints as "?" (type 4), so the number is there in either case.
std::string type_name(VORSK_Game& game, int32_t id, int32_t type) {
  const char* text = id >= 0 ? game.get_string(int(id)) : nullptr;
  return (text && *text ? quoted_text(text) : std::string("\"?\"")) + " (type " + std::to_string(type) + ")";
}

// A field at -1 counts as not set and is left out. Each pair brings its own leading blank, which
// is why the callers print "fields%s" without one: fields 2 and 7 holding 5 and 0 give " 2=5 7=0".
template <class Record>
std::string set_fields(const Record& r) {
  std::string out;
  for (int32_t f = 0; f < Record::FIELDS; ++f)
    if (r.fields[size_t(f)] != -1) out += " " + std::to_string(f) + "=" + std::to_string(r.fields[size_t(f)]);
  return out.empty() ? " none" : out;
}

// The triggers of the scenario as a game of the world in `world_file` starts it.
int list_triggers(const std::string& path, const std::string& world_file, int32_t players) {
  // Made absolute first, because the relative "data/kelvor.dat" has no second parent to step up
  // to.
  const fs::path game_dir = fs::absolute(world_file).parent_path().parent_path();
  for (const char* archive : {"interfac.drs", "gamedata.drs"})
    open_resource_file(archive, "qmvh", (game_dir / "data").string() + "/", false);
  load_string_library((game_dir / "language").string().c_str());
  program_info info;
  // The game is later given only the file name of the scenario, so its scenario folder must be the
  // one the file lies in. A path too long for the buffer is cut by snprintf.
  std::snprintf(info.folders[program_info::SCENARIO_FOLDER], sizeof info.folders[0], "%s/",
                fs::absolute(path).parent_path().string().c_str());
  std::snprintf(info.folders[program_info::RANDOM_FOLDER], sizeof info.folders[0], "%s/",
                (game_dir / "random").string().c_str());
  auto game = std::make_unique<VORSK_Game>(&info, 0);
  game->game_settings.set_game_type(3);
  game->set_game_speed(1.0f);
  // The count comes from the file's header and may be anything, so it is held to 1 to 8: 0 becomes
  // 1 and 12 becomes 8.
  const int32_t n = std::max(1, std::min(8, int(players)));
  game->set_number_players(n);
  // Slots up to n get their own number and the rest 0: with n = 2 the nine slots hold 0, 1, 2 and
  // then six zeros.
  for (int slot = 0; slot < 9; ++slot) game->set_slot_player(slot, slot <= n ? slot : 0);
  // Declared after game, so it is destroyed before it; the world was loaded with a pointer to that
  // game.
  VORSK_World world;
  if (!world.load_data_file(world_file.c_str(), nullptr, game.get()))
    return fail("'" + world_file + "' is not a whole world data file");
  world.set_game_object(game.get());
  game->world = &world;
  // The world is this function's: the game object must not delete it when it goes.
  struct Release {
    VORSK_Game& game;
    VORSK_World& world;
    // Runs on each return after this point, a failed start included, and before world and game are
    // destroyed, as it is declared last. The world is emptied while both links still stand; only
    // then are they cut.
    ~Release() {
      world.reset();
      game.world = nullptr;
      world.set_game_object(nullptr);
    }
  } release{*game, world};
  // A clock set by hand to 0 replaces running time, so the start does not depend on when the tool
  // is run.
  platform::use_manual_clock(0);
  KVO_New_Game_Settings s;
  s.player_count = int16_t(n);
  // Only the name, without its folder; the folder was set in info above.
  s.scenario_name = fs::path(path).filename().string();
  for (int i = 1; i <= n; ++i) s.names[size_t(i)] = "Player " + std::to_string(i);
  // A world that starts but has no trigger system is refused too, since the listing below reads it
  // without another test.
  if (!world.new_game(s, 1) || !world.trigger_system)
    return fail("the world of '" + world_file + "' cannot start the scenario '" + path + "'");

  // The map as the game starts it: its size and how many tiles of each terrain.
  if (world.map) {
    std::printf("map: %d x %d\n", int(world.map->width), int(world.map->height));
    // The map keeps its keys sorted, so the lines come out by rising terrain number, and a terrain
    // without tiles gets no line.
    std::map<int, int> counts;
    for (int32_t y = 0; y < world.map->height; ++y)
      for (int32_t x = 0; x < world.map->width; ++x) ++counts[world.map->get_terrain(x, y)];
    // This n is a tile count and hides the player count n of the function.
    for (auto [terrain, n] : counts) std::printf("map terrain %d: %d tiles\n", terrain, n);
  }
  // Each player's objects as the game starts: how many of each prototype.
  for (size_t p = 0; p < world.players.size(); ++p) {
    KVO_Player* player = world.players[p].get();
    if (!player || !player->objects) continue;
    // Unfinished objects are counted in both maps. Three objects of prototype 12, one of them a
    // foundation, print "objects 12: 3" and "unfinished 12: 1".
    std::map<int, int> by_master, unfinished;
    for (KVO_Static_Object* o : player->objects->listed()) {
      if (!o || !o->master) continue;
      ++by_master[o->master->id];
      if (o->state == KVO_Static_Object::STATE_BUILDING) ++unfinished[o->master->id];
    }
    for (auto [id, n] : by_master) std::printf("player %d objects %d: %d\n", int(p), id, n);
    // Buildings that start as foundations, still to be built.
    for (auto [id, n] : unfinished) std::printf("player %d unfinished %d: %d\n", int(p), id, n);
  }
  VORSK_Trigger_System& triggers = *world.trigger_system;
  const auto valid = [](bool v) { return v ? "valid" : "INVALID"; };
  std::printf("triggers: %d\n", int(triggers.get_trigger_count()));
  // trigger_order holds trigger numbers in display order, and the number printed is that number,
  // not the place in the list: an order of 2, 0, 1 prints trigger 2 first.
  for (int32_t k : triggers.trigger_order) {
    VORSK_Trigger* t = triggers.get_trigger(k);
    if (!t) continue;
    std::printf("trigger %d: %s, looping %d, objective %d order %d, name %s, description %s (id %d), %s\n", int(k),
                state_name(t->state), int(t->looping), int(t->objective), int(t->objective_order),
                quoted_text(t->name).c_str(), quoted_text(t->description).c_str(), int(t->description_id),
                valid(t->is_valid(&world)));
    for (int32_t i : t->condition_order) {
      VORSK_Trigger_Condition* c = t->get_condition(i);
      if (!c) continue;
      KVO_Static_Object *a = nullptr, *b = nullptr;
      KVO_Player* p = nullptr;
      // validate wants places for the objects and the player it works on; only its verdict is used
      // here.
      const bool ok = c->validate(&world, a, b, p);
      std::printf("trigger %d condition %d: %s, fields%s, %s\n", int(k), int(i),
                  type_name(*game, VORSK_Trigger_Condition::name_id(c->type), c->type).c_str(), set_fields(*c).c_str(),
                  valid(ok));
    }
    for (int32_t i : t->effect_order) {
      VORSK_Trigger_Effect* e = t->get_effect(i);
      if (!e) continue;
      std::vector<KVO_Static_Object*> list;
      KVO_Static_Object* o = nullptr;
      KVO_Player *p = nullptr, *q = nullptr;
      // The list and pointers are only there to be handed to validate. The ids printed below come
      // from the effect itself, so they show even if the effect is invalid.
      const bool ok = e->validate(&world, list, o, p, q);
      std::string objects;
      for (int32_t id : e->objects) objects += " " + std::to_string(id);
      std::printf("trigger %d effect %d: %s, fields%s, objects%s, message %s, sound %s, %s\n", int(k), int(i),
                  type_name(*game, VORSK_Trigger_Effect::name_id(e->type), e->type).c_str(), set_fields(*e).c_str(),
                  objects.empty() ? " none" : objects.c_str(), quoted_text(e->message).c_str(), quoted_text(e->sound).c_str(),
                  valid(ok));
    }
  }
  return 0;
}

// Each read starts where the last one ended, so the order of the steps up to the close must match
// the file. The handle is closed on each way out after it was opened.
int dump(const std::string& path, const std::string& world_file) {
  const int h = cs::open_read(path);
  if (h < 0) return fail("cannot open '" + path + "'");
  // Five zeroed characters for four read, so the text is terminated when strcmp sees it.
  char version[5] = {};
  if (cs::read_raw(h, version, 4) != 4 || std::strcmp(version, "1.22") != 0) {
    cs::close(h);
    return fail("'" + path + "' is not a scenario file of version 1.22");
  }
  VORSK_Scenario_Header header(h);
  if (header.load_failed) {
    cs::close(h);
    return fail("the header of '" + path + "' is cut or damaged");
  }
  // The flag is shared by the stream readers, so it is cleared here to catch only failures from
  // the next reads. The number after the header is read and dropped because the scenario record
  // begins behind it.
  stream_read_failed = 0;
  (void)cs::read_i32(h);   // the id cursor
  std::unique_ptr<VORSK_Scenario> s = std::make_unique<VORSK_Scenario>(h, nullptr, 1);
  // Taken before the close and tested before anything is printed; the constructor itself reports
  // no failure, so the object exists even when the record is cut.
  const bool damaged = stream_read_failed != 0;
  cs::close(h);
  if (damaged) return fail("the scenario information of '" + path + "' is cut or damaged");

  std::printf("header version: %d\n", int(header.version));
  std::printf("header time: %d\n", int(header.time_stamp));
  std::printf("header description: %s\n", header.get_description() ? quoted_text(header.description).c_str() : "none");
  std::printf("header custom objectives: %d\n", int(header.has_custom_objectives));
  std::printf("header players: %d\n", int(header.player_count));
  std::printf("version: %.2f\n", double(s->get_version()));
  std::printf("file name: %s\n", quoted_text(s->get_file_name()).c_str());
  for (int32_t i = 0; i < KVO_Scenario::SLOTS; ++i) {
    if (!s->get_player_active(i)) continue;
    std::printf("slot %d: name %s, human %d, civilisation %d, AI type %d, start values", int(i),
                quoted_text(s->get_player_name(i)).c_str(), int(s->get_player_is_human(i)),
                int(s->get_player_civilization(i)), int(s->get_player_ai_type(i)));
    for (int k = 0; k < 6; ++k) std::printf(" %d", int(s->get_start_value(i, k)));
    std::printf(", era %d\n", int(s->get_starting_era(i)));
    std::printf("slot %d diplomacy:", int(i));
    for (int32_t j = 0; j < 8; ++j) std::printf(" %d", int(s->get_diplomacy(i, j)));
    std::printf(", allied victory %d\n", int(s->get_player_allied_victory(i)));
    // Negative entries are empty places. The whole capacity is walked, not just up to the first
    // gap, so the entries 12, -1, 40 print as " 12 40".
    const auto listed = [&](const char* what, int32_t capacity, auto get) {
      std::printf("slot %d disabled %s:", int(i), what);
      for (int32_t n = 0; n < capacity; ++n)
        if (const int32_t id = get(n); id >= 0) std::printf(" %d", int(id));
      std::printf("\n");
    };
    listed("units", VORSK_Scenario::MAX_UNITS, [&](int32_t n) { return s->get_disabled_unit(i, n); });
    listed("buildings", VORSK_Scenario::MAX_BUILDINGS, [&](int32_t n) { return s->get_disabled_building(i, n); });
    listed("technologies", VORSK_Scenario::MAX_TECHNOLOGIES, [&](int32_t n) { return s->get_disabled_technology(i, n); });
    // The index is cast to File_Kind below, so these names must stay in the order of that enum's
    // values.
    static const char* const kinds[3] = {"build list", "city plan", "rule set"};
    for (int32_t k = 0; k < 3; ++k) {
      const auto kind = KVO_Scenario::File_Kind(k);
      // A slot with no embedded text prints 0 bytes, the same as one whose text is empty.
      std::printf("slot %d %s: %s, embedded %d bytes\n", int(i), kinds[k], quoted_text(s->get_file_kind_name(kind, i)).c_str(),
                  int(s->get_embedded_text(kind, i) ? s->get_embedded_text(kind, i)->size() : 0));
    }
  }
  for (int32_t k = 0; k < KVO_Scenario::MESSAGES; ++k)
    std::printf("message %d (id %d): %s\n", int(k), int(s->get_message_id(k)),
                s->has_message(k) ? quoted_text(s->get_message(k)).c_str() : "none");
  for (int32_t k = 0; k < 3; ++k) std::printf("media %d: %s\n", int(k), quoted_text(s->get_media_name(k)).c_str());
  // May be null; the size is then printed as 0 x 0.
  const KVO_Picture* picture = s->get_bitmap();
  std::printf("bitmap: %s, %d x %d\n", quoted_text(s->get_bitmap_name()).c_str(), picture ? int(picture->width) : 0,
              picture ? int(picture->height) : 0);
  std::printf("victory: type %d, values %d %d, custom", int(s->get_victory_type()), int(s->get_victory_value_a()),
              int(s->get_victory_value_b()));
  for (int k = 1; k <= 5; ++k) std::printf(" %d", int(s->get_victory_value(k)));
  std::printf(", all objectives %d, allied victory %d\n", int(s->get_all_objectives()), int(s->get_allied_victory()));
  // Both start at -1, so that is what prints if get_start_view leaves them alone.
  int32_t vx = -1, vy = -1;
  s->get_start_view(vx, vy);
  std::printf("start view: %d %d\n", int(vx), int(vy));
  std::printf("extra values: %d %d %d\n", int(s->get_extra_value(0)), int(s->get_extra_value(1)), int(s->get_extra_value(2)));
  const auto& events = s->timed_script->events;
  std::printf("timed events: %d, last run %.3f\n", int(events.size()), double(s->timed_script->last_run));
  for (size_t n = 0; n < events.size(); ++n) {
    const KVO_Timed_Event& e = events[n];
    std::printf("event %d: time %.3f, kind %d, prototype %d, player %d, at %.3f %.3f %.3f, subject %d, target %d\n",
                int(n), double(e.time), int(e.kind), int(e.prototype), int(e.player), double(e.x), double(e.y),
                double(e.z), int(e.subject_key), int(e.target_key));
  }
  // Having no world file is not an error: the scenario records are out and the exit code stays 0.
  if (world_file.empty()) {
    std::printf("triggers: not listed without a world data file (--world DATA)\n");
    return 0;
  }
  // Pushes out the records printed so far before the game is started, so they are not held back in
  // the buffer behind an error message or lost if the start ends the process.
  std::fflush(stdout);
  return list_triggers(path, world_file, header.player_count);
}

}  // namespace

int scenario_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(scenario_usage, stdout);
    return 0;
  }
  if (!args.empty() && args[0] == "build") {
    std::vector<std::string> files;
    std::string world = "data/kelvor.dat";
    // "--world" as the last word has no value, so it drops to the final branch and is refused. If
    // it is given twice, the later path counts.
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--world" && i + 1 < args.size()) world = args[++i];
      else if (args[i].rfind("--", 0) != 0) files.push_back(args[i]);
      else return usage_error("bad argument '" + args[i] + "'", scenario_usage);
    }
    if (files.size() != 2) return usage_error("scenario build takes a description and the file to write", scenario_usage);
    return scenario_build(files[0], files[1], world);
  }
  if (args.empty() || args[0] != "dump") return usage_error("scenario takes dump and a file", scenario_usage);
  std::string file, world;
  // Tells a path from the user apart from an empty default, which the check after the loop relies
  // on.
  bool world_given = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--world" && i + 1 < args.size()) {
      world = args[++i];
      world_given = true;
    } else if (file.empty() && args[i].rfind("--", 0) != 0) {
      file = args[i];
    } else {
      return usage_error("scenario dump takes a file and --world DATA", scenario_usage);
    }
  }
  if (file.empty()) return usage_error("scenario takes dump and a file", scenario_usage);
  // The default is used only when it exists, so a dump outside a game folder still prints the
  // records, without triggers. A path given by the user is passed on even if no such file exists,
  // so that a mistyped path is not silently ignored.
  if (!world_given && fs::exists("data/kelvor.dat")) world = "data/kelvor.dat";
  return dump(file, world);
}

}  // namespace skarn_tool
