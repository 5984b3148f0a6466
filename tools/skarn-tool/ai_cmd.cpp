// skarn-tool ai compile: reads a computer player's rule scripts as a game's set-up reads them
// (the default world's words, one computer player's own words, the game's symbols) and
// prints the rules they give, or the first error, so a modder sees what the game would.
// skarn-tool ai check: reads a whole script set under every setting a random game gives the
// words and symbols from, and prints each one's rule count or the game's error dialog text.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/kvo_rule_constants.h"
#include "ai/kvo_rule_reader.h"
#include "ai/vorsk_strategy_ai.h"
#include "app/vorsk_game.h"
#include "app/core/program_info.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace skarn_tool {

namespace {

// Runs a computer player's rule scripts through the game's own reader, outside a running game.
// ai_command picks the subcommand; compile reads one named script once and dumps its rules, while
// check repeats the reading of RandomGame over a grid of settings and counts the rules. Both build
// a Tool_World, put one computer player in slot 1, and then keep the same order: create the rule
// system, make a rule set, define the symbols, read the script.
const char* const ai_usage =
    "usage: skarn-tool ai compile DIR NAME [options]\n"
    "       skarn-tool ai check DIR [--world FILE]\n"
    "\n"
    "  reads DIR/NAME.per and the scripts it loads from DIR, for computer player 1 of a game\n"
    "  on the default world, and prints each rule: its id, its group, then its conditions and\n"
    "  actions, each element its kind (F fact, A action, L logic operator, S list operator,\n"
    "  N list count), its id and its arguments. An error prints \"file, line, word: message\"\n"
    "  (\"-\" for none) and gives 1.\n"
    "\n"
    "  --civ N         the player's civilisation, 1 (Northmen, default) or 2 (Rivermen)\n"
    "  --define SYM    a preprocessor symbol the game would define (repeatable)\n"
    "  --world FILE    the world data file (default data/kelvor.dat)\n"
    "\n"
    "  check reads DIR/RandomGame.per with what it loads for computer player 1 of civilisations\n"
    "  1 and 2, at every difficulty 0 to 4, on map types 9 and 14 (land: the first of its\n"
    "  script's and the one world run names land), 11 (coast) and 10 (islands) and every\n"
    "  starting era 2 to 6, and prints one line for each:\n"
    "  \"civ C difficulty D map M era E: N rules\", or the text of the game's \"AI Script Error\"\n"
    "  dialog. It gives 1 when any of them fails.\n";

// A game object and the world data with nobody in it yet, released together.
struct Tool_World {
  // Declared before game, whose constructor takes its address, and therefore destroyed after it.
  program_info info;
  std::unique_ptr<VORSK_Game> game = std::make_unique<VORSK_Game>(&info, 0);
  VORSK_World world;
  // Links the game and the world to each other only once the data file has loaded. On false the
  // object can still be destroyed, as the destructor just clears links that were never made.
  bool load(const std::string& file) {
    if (!world.load_data_file(file.c_str(), nullptr, game.get())) return false;
    world.set_game_object(game.get());
    game->world = &world;
    return true;
  }
  // Runs before the members are destroyed. The world goes first, being declared last, so the game
  // must no longer point to it when its own destructor runs.
  ~Tool_World() {
    world.delete_rule_system();
    game->world = nullptr;
    world.set_game_object(nullptr);
  }
};

// Returns 0 when the script was read whole and 1 when the reader met an error. Arguments that are
// not options are gathered in order, the folder first and then the script name without its
// extension.
int compile(const Arguments& args) {
  std::string dir, name, world_file = "data/kelvor.dat";
  int civ = 1;
  std::vector<std::string> symbols, rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option at the very end has no value, so it falls through to the unknown option error.
    const bool has_value = i + 1 < args.size();
    if (a == "--civ" && has_value) {
      const std::string v = args[++i];
      if (v != "1" && v != "2") return usage_error("--civ takes 1 or 2", ai_usage);
      // The text is known to be "1" or "2" here, so taking '0' from its one character gives the
      // number.
      civ = v[0] - '0';
    } else if (a == "--define" && has_value) {
      symbols.push_back(args[++i]);
    } else if (a == "--world" && has_value) {
      world_file = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage_error("unknown option '" + a + "'", ai_usage);
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 2) return usage_error("compile takes a folder and a script name", ai_usage);
  dir = rest[0];
  name = rest[1];
  if (!std::filesystem::is_directory(dir)) return fail("'" + dir + "' is not a folder");

  Tool_World tw;
  if (!tw.load(world_file)) return fail("'" + world_file + "' is not a whole world data file");
  VORSK_World& world = tw.world;
  // civ is used directly as an index, so civilisation 2 needs a table of at least three entries,
  // and the entry itself must not be empty.
  if (int32_t(world.civilizations.size()) <= civ || !world.civilizations[size_t(civ)])
    return fail("the world has no civilisation " + std::to_string(civ));
  // Two slots make index 1 valid; the player's number, its slot and its rule set index are all 1.
  world.players.resize(2);
  world.players[1].reset(world.create_player(1, 4, civ, "Computer"));
  if (!world.players[1]) return fail("the world made no player of civilisation " + std::to_string(civ));
  world.create_rule_system();
  KVO_Rule_Reader& reader = *world.rule_system;
  world.player_rule_sets[1] = reader.new_rule_set(1000);
  define_ai_script_symbols(world, false, world.player_rule_sets);
  // Must come before read_rules, since the preprocessor decides while reading which parts of a
  // script count.
  for (const std::string& s : symbols) reader.define_symbol(s.c_str());

  KVO_Rule_Reader::Error_Record error;
  const std::string folder = dir;
  // The callback turns a script's name into its path, for the named script and for those it loads:
  // folder "ai" and name "RandomGame" give "ai/RandomGame.per". A path longer than the buffer is
  // cut to fit.
  const int ok = reader.read_rules(1, world.player_rule_sets[1], name.c_str(),
                                   [&folder](char* buffer, size_t size, const char* file) {
                                     std::snprintf(buffer, size, "%s/%s.per", folder.c_str(), file);
                                     return buffer;
                                   },
                                   error);
  // Printed before the result is looked at, so after an error the rules the set holds still
  // appear, followed by the error line.
  std::fputs(reader.dump_rule_set(world.player_rule_sets[1]).c_str(), stdout);
  if (!ok) {
    std::printf("%s\n", error.describe().c_str());
    return 1;
  }
  return 0;
}

// Reads the script 2 x 5 x 4 x 5 = 200 times: two civilisations, five difficulties, four map types
// and five eras. A script error is counted and the run goes on, so one call shows every setting
// that fails.
int check(const Arguments& args) {
  std::string world_file = "data/kelvor.dat";
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--world" && i + 1 < args.size()) world_file = args[++i];
    else if (!args[i].empty() && args[i][0] == '-') return usage_error("unknown option '" + args[i] + "'", ai_usage);
    else rest.push_back(args[i]);
  }
  if (rest.size() != 1) return usage_error("check takes a folder", ai_usage);
  const std::string folder = rest[0];
  if (!std::filesystem::is_directory(folder)) return fail("'" + folder + "' is not a folder");
  Tool_World tw;
  if (!tw.load(world_file)) return fail("'" + world_file + "' is not a whole world data file");
  VORSK_World& world = tw.world;
  VORSK_Game* game = tw.game.get();
  int failures = 0;
  world.players.resize(2);
  for (int civ = 1; civ <= 2; ++civ) {
    world.delete_rule_system();
    // One player serves all 100 settings of its civilisation; just the rule system is made anew
    // for each.
    world.players[1].reset(world.create_player(1, 4, civ, "Computer"));
    if (!world.players[1]) return fail("the world made no player of civilisation " + std::to_string(civ));
    for (int difficulty = 0; difficulty <= 4; ++difficulty)
      for (int map : {9, 14, 11, 10})
        for (int era = 2; era <= 6; ++era) {
          // The settings are put into the game before the symbols are defined, so that the symbols
          // can follow them.
          game->set_difficulty(difficulty);
          game->set_map_type(map);
          game->game_settings.set_starting_tech_level(era);
          world.create_rule_system();
          KVO_Rule_Reader& reader = *world.rule_system;
          // Clears the set numbers of the round before, which belonged to a rule system that is
          // now deleted.
          world.player_rule_sets.fill(-1);
          world.player_rule_sets[1] = reader.new_rule_set(VORSK_Strategy_AI::RULES);
          define_ai_script_symbols(world, false, world.player_rule_sets);
          // The error as the game shows it, from the module that shows it.
          VORSK_Strategy_AI shown(1);
          // The error goes straight into the strategy module's own record, from which
          // script_error_text below makes the dialog text.
          const int ok = reader.read_rules(1, world.player_rule_sets[1], "RandomGame",
                                           [&folder](char* buffer, size_t size, const char* file) {
                                             std::snprintf(buffer, size, "%s/%s.per", folder.c_str(), file);
                                             return buffer;
                                           },
                                           shown.error);
          std::printf("civ %d difficulty %d map %d era %d: ", civ, difficulty, map, era);
          if (ok) {
            const KVO_Rule_Set* set = reader.rule_set(world.player_rule_sets[1]);
            std::printf("%d rules\n", set ? int(set->rules.size()) : 0);
          } else {
            ++failures;
            std::printf("\n%s\n", shown.script_error_text().c_str());
          }
          // Without this, rules and symbols of one setting would carry over into the next.
          world.delete_rule_system();
        }
  }
  return failures ? 1 : 0;
}

}  // namespace

int ai_command(const Arguments& args) {
  // Asking for help is a success and prints to stdout; giving no subcommand is a usage error, with
  // the same text on stderr and status 2.
  if (args.empty() || wants_help(args)) {
    std::fputs(ai_usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "compile") return compile(Arguments(args.begin() + 1, args.end()));
  if (args[0] == "check") return check(Arguments(args.begin() + 1, args.end()));
  return usage_error("unknown ai command '" + args[0] + "'", ai_usage);
}

}  // namespace skarn_tool
