// skarn-tool scenario build: a scenario file (".scx") from a small text description (map,
// players, objects, messages, triggers; the form is in data-src/README.md), made through the
// game's own world and scenario writer on the default world, headless.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/random.h"
#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "objects/kvo_static_object.h"
#include "scenario/kvo_scenario.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "scenario/vorsk_trigger_system.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_civilization.h"
#include "world/vorsk_map.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace skarn_tool {

namespace {

namespace fs = std::filesystem;

// Builds a game world from a description read one line at a time and writes it as a scenario.
// scenario_build loads the world data, cuts comments, splits each line into words and hands it to
// Builder::line, which checks the keyword and its values and changes the world at once. Players
// and map are made by the first line that needs them, so size and player lines must come before
// it. Errors are printed and counted instead of ending the read, and the file is written only when
// the count is zero.
struct Line {
  int number = 0;
  std::vector<std::string> words;
  // Runs of blanks in the source line shrink to one here, and n at or past the end gives an empty
  // string. The words "trigger", "Hold", "out" with n = 1 give "Hold out".
  std::string rest_after(size_t n) const {   // the words from n on, joined by blanks
    std::string s;
    for (size_t i = n; i < words.size(); ++i) s += (i > n ? " " : "") + words[i];
    return s;
  }
};

// Holds what has been read so far and applies each line to a world it does not own. A line that
// fails halfway can leave its first part in the world, such as an effect already added to a
// trigger; nothing is rolled back, because one error is enough to stop the write.
class Builder {
 public:
  Builder(const std::string& desc, VORSK_World& w) : file(desc), world(w) {}

  // The result is false on purpose, so a check can report and leave in one statement.
  // scenario_build looks at the count, not at the result of line().
  bool error(const Line& l, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), l.number, message.c_str());
    ++errors;
    return false;
  }

  // The numbers of words first .. first + n - 1.
  bool ints(const Line& l, size_t first, size_t n, std::vector<int32_t>& out) {
    // After a failure out may hold the numbers before the bad word, so callers leave at once.
    // Words after the last wanted number are not looked at here.
    out.clear();
    if (l.words.size() < first + n) return error(l, "'" + l.words[0] + "' needs " + std::to_string(n) + " numbers");
    for (size_t i = first; i < first + n; ++i) {
      int32_t v;
      if (!parse_int(l.words[i], v)) return error(l, "'" + l.words[i] + "' is not a number");
      out.push_back(v);
    }
    return true;
  }

  // On a map 64 tiles wide x = 63 is the last column and 64 is refused. Without a map each tile
  // counts as off it, and the early test keeps a null map from being read.
  bool in_map(const Line& l, int32_t x, int32_t y) {
    if (!map || x < 0 || y < 0 || x >= map->width || y >= map->height)
      return error(l, "(" + std::to_string(x) + ", " + std::to_string(y) + ") is off the map");
    return true;
  }

  // Fills the map on the first call and does nothing later, so each line that needs a map can
  // simply ask for it. The size is fixed from then on, which is why a later size line is an error.
  // The cast gives null for a missing map as well as for one of another class.
  bool make_map(const Line& l) {
    if (map) return true;
    map = dynamic_cast<VORSK_Map*>(world.map.get());
    if (!map) return error(l, "the world has no game map");
    map->new_map_filled(nullptr, &world, 0, size, size);
    return true;
  }

  // Turns the collected player lines into world players once; a player line after that is refused.
  // Player 0 goes in first, so that a player's number is its index in world.players, which counts
  // on that list being empty before. civs and names lie one lower: player 2 takes civs[1] and
  // names[1].
  bool make_players() {
    if (players_made) return true;
    players_made = true;
    const int32_t count = int32_t(civs.size());
    for (int32_t n = 0; n <= count; ++n) {
      const int32_t civ = n == 0 ? 0 : civs[size_t(n - 1)];
      const std::string name = n == 0 ? "Gaia" : names[size_t(n - 1)];
      world.players.push_back(std::make_unique<VORSK_Player>(&world, world.civilizations[size_t(civ)].get(), int16_t(n),
                                                             name.c_str(), uint8_t(civ), false, true));
    }
    // With two players, player 1 gets colour 0 and the diplomacy values 1 towards player 0, 0
    // towards itself and 3 towards player 2. The values player 0 holds towards the others are not
    // set here.
    for (int32_t a = 1; a <= count; ++a) {
      world.players[size_t(a)]->set_color(a - 1);
      for (int32_t b = 0; b <= count; ++b) world.players[size_t(a)]->set_diplomacy(b, a == b ? 0 : b == 0 ? 1 : 3);
    }
    return true;
  }

  // "F=V" pairs into a condition's or effect's fields; V may be "@label" of an object.
  template <class Record>
  bool fields(const Line& l, size_t first, Record& r, std::string* text) {
    // Stops at the first bad word. Conditions pass a null text, so for them the word "text" falls
    // through to the FIELD=VALUE test and is refused there.
    for (size_t i = first; i < l.words.size(); ++i) {
      const std::string& w = l.words[i];
      // The text takes the rest of the line, so it has to come last: in "text Hold 3=4" the 3=4
      // belongs to the message and sets no field.
      if (w == "text" && text) {
        *text = l.rest_after(i + 1);
        return true;
      }
      // Decided at compile time, so a condition record need not have set_location or set_area.
      if constexpr (std::is_same_v<Record, VORSK_Trigger_Effect>) {
        // A tile "at=X,Y" and an area "area=X0,Y0,X1,Y1".
        const bool at = w.rfind("at=", 0) == 0, area = w.rfind("area=", 0) == 0;
        if (at || area) {
          std::vector<int32_t> c;
          // The prefix is cut by its length, 3 for "at=" and 5 for "area=". "area=2,3,10,12" gives
          // four numbers, and the loop below checks them as the corners (2, 3) and (10, 12).
          std::istringstream list(w.substr(at ? 3 : 5));
          for (std::string item; std::getline(list, item, ',');) {
            int32_t v;
            if (!parse_int(item, v)) return error(l, "'" + w + "' holds a word that is not a number");
            c.push_back(v);
          }
          if (c.size() != (at ? 2u : 4u)) return error(l, "'" + w + "' needs " + (at ? "X,Y" : "X0,Y0,X1,Y1"));
          for (size_t j = 0; j + 1 < c.size(); j += 2)
            if (!in_map(l, c[j], c[j + 1])) return false;
          // The setters can refuse, and the message puts that down to the kind of effect; line()
          // therefore sets the type before it reads the fields.
          if (at ? !r.set_location(c[0], c[1]) : !r.set_area(c[0], c[1], c[2], c[3]))
            return error(l, "this effect takes no " + std::string(at ? "tile" : "area"));
          continue;
        }
      }
      const size_t eq = w.find('=');
      int32_t f, v = 0;
      if (eq == std::string::npos || !parse_int(w.substr(0, eq), f)) return error(l, "'" + w + "' is not FIELD=VALUE");
      const std::string value = w.substr(eq + 1);
      // A label stands for the id its object got when it was made, so the object line must come
      // before the line that names it.
      if (!value.empty() && value[0] == '@') {
        auto it = labels.find(value.substr(1));
        if (it == labels.end()) return error(l, "no object is labelled '" + value.substr(1) + "'");
        v = it->second;
      } else if (!parse_int(value, v)) {
        return error(l, "'" + value + "' is not a number");
      }
      if (!r.set_field(f, v)) return error(l, "field " + std::to_string(f) + " cannot take " + value);
    }
    return true;
  }

  // Needs at least one word in l. Lines that carry numbers have them parsed before players or map
  // are made, so a line with a bad number does not close the list of players.
  bool line(const Line& l) {
    const std::string& k = l.words[0];
    std::vector<int32_t> n;
    if (k == "size") {
      if (map) return error(l, "the size comes before the map");
      if (!ints(l, 1, 1, n)) return false;
      if (n[0] < 16 || n[0] > 255) return error(l, "the size must be 16 to 255");
      size = n[0];
      return true;
    }
    if (k == "player") {
      if (players_made) return error(l, "players come before the map, the objects and the triggers");
      if (!ints(l, 1, 2, n)) return false;
      // civs holds the players read so far, so after two of them only number 3 is accepted; gaps,
      // repeats and a ninth player are refused. Civilisation 0, which player 0 gets, cannot be
      // chosen by the next check.
      if (n[0] != int32_t(civs.size()) + 1 || n[0] > 8) return error(l, "players are numbered 1 to 8 in order");
      if (n[1] < 1 || n[1] >= int32_t(world.civilizations.size())) return error(l, "no civilisation " + std::to_string(n[1]));
      civs.push_back(n[1]);
      names.push_back(l.words.size() > 3 ? l.rest_after(3) : "Player " + std::to_string(n[0]));
      return true;
    }
    if (k == "terrain" || k == "elevation") {
      if (!ints(l, 1, 5, n) || !make_players() || !make_map(l)) return false;
      if (!in_map(l, n[1], n[2]) || !in_map(l, n[3], n[4])) return false;
      if (k == "elevation" && (n[0] < 0 || n[0] > 8)) return error(l, "elevation is 0 to 8");
      // The bound is tested before the entry is read. An entry inside the table that is not loaded
      // counts as no terrain.
      if (k == "terrain" && (n[0] < 0 || n[0] >= int32_t(KVO_Terrain_Entry::TABLE_SIZE) || !map->terrains[size_t(n[0])].loaded))
        return error(l, "no terrain " + std::to_string(n[0]));
      // The two corners may come in either order and both are included: corners (5, 9) and (3, 7)
      // cover x 3 to 5 and y 7 to 9, nine squares.
      for (int32_t y = std::min(n[2], n[4]); y <= std::max(n[2], n[4]); ++y)
        for (int32_t x = std::min(n[1], n[3]); x <= std::max(n[1], n[3]); ++x)
          if (k == "terrain") map->paint_terrain_square(x, y, 0, n[0]);
          else map->set_elevation_square(x, y, 0, n[0]);
      return true;
    }
    if (k == "script") {
      if (map) return error(l, "a script makes the whole map: it comes first");
      if (l.words.size() != 3) return error(l, "script takes a file of data-src/random/ and a seed");
      int32_t seed;
      if (!parse_int(l.words[2], seed)) return error(l, "'" + l.words[2] + "' is not a seed");
      if (!make_players() || !make_map(l)) return false;
      // The script is looked for from the description's folder, not the current one. Without the
      // absolute path, bare file names would leave an empty parent, and compiler.folder below
      // would become "/".
      const fs::path script = fs::absolute(fs::path(file)).parent_path() / l.words[1];
      // Seeded after players and map are made, so random numbers drawn by those steps cannot shift
      // what the script gets.
      skarn_srand(uint32_t(seed));
      VORSK_Random_Map_Script compiler(script.filename().string().c_str(), -1);
      compiler.world = &world;
      compiler.folder = script.parent_path().string() + "/";
      compiler.settings.map_size = 0;
      const bool ok = compiler.generate();
      skarn_rand();
      // The script's own errors are reported under the number of the script line, and the closing
      // message counts too: two script errors make three in the total. Errors refuse the map even
      // if generate() returned true.
      for (const std::string& e : compiler.errors) error(l, e);
      if (!ok || !compiler.errors.empty()) return error(l, "the map script made no map");
      return true;
    }
    if (k == "object") {
      if (!ints(l, 1, 4, n) || !make_players() || !make_map(l)) return false;
      if (n[0] < 0 || n[0] >= int32_t(world.players.size())) return error(l, "no player " + std::to_string(n[0]));
      if (!in_map(l, n[2], n[3])) return false;
      // The half moves the object to the middle of its tile: tile (10, 12) becomes position (10.5,
      // 12.5).
      KVO_Static_Object* o =
          world.players[size_t(n[0])]->make_object(int16_t(n[1]), float(n[2]) + 0.5f, float(n[3]) + 0.5f, 0.0f);
      if (!o) return error(l, "player " + std::to_string(n[0]) + " has no prototype " + std::to_string(n[1]));
      // A player's buildings stand finished, as a new game's do: a foundation would hold back
      // everything it makes (a command centre its workers) until someone builds it.
      if (n[0] > 0 && o->master && o->master->type_code == 80) o->add_construction_progress(10000);
      // Only 5 words, or 7 with "as" in sixth place, are accepted. The object already exists when
      // this is tested, but the error keeps it out of any file. A label given twice means the
      // later object from then on.
      if (l.words.size() == 7 && l.words[5] == "as") labels[l.words[6]] = o->id;
      else if (l.words.size() != 5) return error(l, "object takes PLAYER PROTOTYPE X Y [as LABEL]");
      return true;
    }
    if (k == "resources") {
      // Food, carbon, metal and nova a player starts with (resources 0 to 3).
      if (!ints(l, 1, 5, n) || !make_players() || !make_map(l)) return false;
      if (n[0] < 1 || n[0] >= int32_t(world.players.size())) return error(l, "no player " + std::to_string(n[0]));
      // The player number is n[0], so resource r is n[r + 1]: "resources 1 200 300 100 0" gives
      // resource 0 the value 200 and resource 3 the value 0.
      for (int16_t r = 0; r < 4; ++r) {
        if (n[size_t(r + 1)] < 0) return error(l, "resources are not below 0");
        world.players[size_t(n[0])]->set_attribute(r, float(n[size_t(r + 1)]));
      }
      return true;
    }
    if (k == "message") {
      if (!ints(l, 1, 1, n)) return false;
      if (n[0] < 0 || n[0] >= KVO_Scenario::MESSAGES) return error(l, "no message kind " + std::to_string(n[0]));
      // Made on demand, since the world may have no scenario information yet. A message asks for
      // neither players nor map, so it may stand before the player lines.
      if (!world.scenario_info) world.new_scenario_info();
      world.scenario_info->set_message(n[0], l.rest_after(2));
      return true;
    }
    if (k == "trigger") {
      if (!make_players() || !make_map(l)) return false;
      // One system holds the triggers of the whole scenario and is made with the first of them.
      // The off, loop, objective, condition and effect lines act on the newest trigger until
      // another trigger line moves the pointer.
      if (!world.trigger_system) world.trigger_system = new VORSK_Trigger_System(&world);
      trigger = &world.trigger_system->add_trigger();
      trigger->name = l.rest_after(1);
      return true;
    }
    const bool of_trigger = k == "off" || k == "loop" || k == "objective" || k == "condition" || k == "effect";
    if (!of_trigger) return error(l, "unknown line '" + k + "'");
    if (!trigger) return error(l, "'" + k + "' belongs to a trigger");
    if (k == "off") {
      trigger->state = VORSK_Trigger::OFF;
      return true;
    }
    if (k == "loop") {
      trigger->looping = 1;
      return true;
    }
    if (k == "objective") {
      if (!ints(l, 1, 1, n)) return false;
      trigger->objective = 1;
      trigger->objective_order = n[0];
      trigger->description = l.rest_after(2);
      return true;
    }
    if (k == "condition" || k == "effect") {
      if (!ints(l, 1, 1, n)) return false;
      const int32_t types = k == "condition" ? VORSK_Trigger_Condition::TYPES : VORSK_Trigger_Effect::TYPES;
      // Type 0 is refused, and TYPES itself lies one past the highest type accepted.
      if (n[0] < 1 || n[0] >= types) return error(l, "no " + k + " type " + std::to_string(n[0]));
      if (k == "condition") {
        VORSK_Trigger_Condition& c = trigger->add_condition();
        c.set_type(n[0]);
        return fields(l, 2, c, nullptr);
      }
      VORSK_Trigger_Effect& e = trigger->add_effect();
      e.set_type(n[0]);
      std::string text;
      if (!fields(l, 2, e, &text)) return false;
      // With no text, or with the bare word "text" at the end of the line, the effect's message is
      // left alone.
      if (!text.empty() && !e.set_message(text, -1)) return error(l, "this effect takes no text");
      return true;
    }
    return true;
  }

  // Only a reference: the path given to the constructor must outlive the Builder.
  const std::string& file;
  VORSK_World& world;
  // Null until make_map has run; the world owns the map.
  VORSK_Map* map = nullptr;
  int32_t size = 64;
  bool players_made = false;
  std::vector<int32_t> civs;
  std::vector<std::string> names;
  std::map<std::string, int32_t> labels;
  VORSK_Trigger* trigger = nullptr;
  int errors = 0;
};

}  // namespace

int scenario_build(const std::string& desc, const std::string& out, const std::string& world_file) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!read_file(desc, bytes, why)) return fail(why);
  if (!fs::exists(world_file)) return fail("cannot open '" + world_file + "'");
  // The game folder is two steps up from the data file: /g/data/kelvor.dat gives /g. The path is
  // made absolute first because the relative "data/kelvor.dat" would leave an empty path after two
  // steps.
  const fs::path game = fs::absolute(world_file).parent_path().parent_path();
  const std::string data = (game / "data").string() + "/";
  for (const char* archive : {"interfac.drs", "gamedata.drs"}) open_resource_file(archive, "qmvh", data, false);
  load_string_library((game / "language").string().c_str());
  VORSK_World world;
  if (!world.load_data_file(world_file.c_str(), nullptr, nullptr))
    return fail("'" + world_file + "' is not a whole world data file");
  Builder b(desc, world);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string text;
  Line l;
  while (std::getline(in, text)) {
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows.
    ++l.number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t hash = text.find('#');
    // The cut comes before the words are split and knows no quotes, so a message or name cannot
    // contain '#': "message 1 Hold #3" stores "Hold".
    if (hash != std::string::npos) text.resize(hash);
    std::istringstream words(text);
    l.words.clear();
    for (std::string w; words >> w;) l.words.push_back(w);
    // The result is dropped so that reading goes on after an error and one run reports the faults
    // of several lines.
    if (!l.words.empty()) b.line(l);
  }
  if (!b.errors && !b.players_made) {
    std::fprintf(stderr, "%s: no players\n", desc.c_str());
    ++b.errors;
  }
  if (!b.errors && !b.map) {
    Line end;
    end.number = l.number;
    b.make_map(end);
  }
  if (b.errors)
    return fail(std::to_string(b.errors) + (b.errors == 1 ? " error" : " errors") + " in '" + desc +
                "'; nothing written");
  return write_scenario_file(world, out);
}

}  // namespace skarn_tool
