// The rule scripts' shared and per-player words (see the header).
#include "ai/kvo_rule_constants.h"

#include <string>

#include "ai/kvo_rule_actions.h"
#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "app/vorsk_game.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

// Turns fixed word tables and the world's data into constants, operators and symbols of the rule
// reader, so that scripts can write words where rules hold numbers. The shared words go into the
// reader's global table ahead of the facts; the per-player words follow later, into the table of
// the rule set given to that player. The game's settings are copied into the rule-script state
// before the symbols are chosen, because the choice reads that copy. Within one kind of word the
// first registration stands, so the order of the calls decides which of two equal names wins.
const std::array<KVO_Strategic_Number_Name, 144> STRATEGIC_NUMBER_NAMES = {{
    {"sn-percent-civilian-explorers", 0}, {"sn-percent-civilian-builders", 1},
    {"sn-percent-civilian-gatherers", 2}, {"sn-cap-civilian-explorers", 3}, {"sn-cap-civilian-builders", 4},
    {"sn-cap-civilian-gatherers", 5}, {"sn-minimum-attack-group-size", 16}, {"sn-minimum-air-attack-group-size", 17},
    {"sn-total-number-explorers", 18}, {"sn-percent-enemy-sighted-response", 19},
    {"sn-enemy-sighted-response-distance", 20}, {"sn-maximum-veyl-support-group-size", 21},
    {"sn-sentry-distance", 22}, {"sn-lumicore-return-distance", 23}, {"sn-minimum-defend-group-size", 25},
    {"sn-maximum-attack-group-size", 26}, {"sn-maximum-air-attack-group-size", 27},
    {"sn-maximum-defend-group-size", 28}, {"sn-minimum-peace-like-level", 29},
    {"sn-percent-exploration-required", 32}, {"sn-zero-priority-distance", 34},
    {"sn-minimum-civilian-explorers", 35}, {"sn-number-attack-groups", 36}, {"sn-number-defend-groups", 38},
    {"sn-attack-group-gather-spacing", 41}, {"sn-number-explore-groups", 42}, {"sn-minimum-explore-group-size", 43},
    {"sn-maximum-explore-group-size", 44}, {"sn-number-air-attack-groups", 40}, {"sn-nova-defend-priority", 50},
    {"sn-metal-defend-priority", 51}, {"sn-forage-defend-priority", 52}, {"sn-lumicore-defend-priority", 55},
    {"sn-town-defend-priority", 56}, {"sn-defense-distance", 57}, {"sn-number-boat-attack-groups", 58},
    {"sn-minimum-boat-attack-group-size", 59}, {"sn-maximum-boat-attack-group-size", 60},
    {"sn-number-boat-explore-groups", 61}, {"sn-minimum-boat-explore-group-size", 62},
    {"sn-maximum-boat-explore-group-size", 63}, {"sn-number-boat-defend-groups", 67},
    {"sn-minimum-boat-defend-group-size", 68}, {"sn-maximum-boat-defend-group-size", 69},
    {"sn-dock-defend-priority", 70}, {"sn-sentry-distance-variation", 72}, {"sn-minimum-town-size", 73},
    {"sn-maximum-town-size", 74}, {"sn-group-commander-selection-method", 75},
    {"sn-consecutive-idle-unit-limit", 76}, {"sn-target-evaluation-distance", 77},
    {"sn-target-evaluation-hitpoints", 78}, {"sn-target-evaluation-damage-capability", 79},
    {"sn-target-evaluation-kills", 80}, {"sn-target-evaluation-ally-proximity", 81},
    {"sn-target-evaluation-rof", 82}, {"sn-target-evaluation-randomness", 83}, {"sn-camp-max-distance", 86},
    {"sn-mill-max-distance", 87}, {"sn-target-evaluation-attack-attempts", 89}, {"sn-target-evaluation-range", 90},
    {"sn-defend-overlap-distance", 92}, {"sn-scale-minimum-attack-group-size", 93},
    {"sn-scale-maximum-attack-group-size", 94}, {"sn-attack-group-size-randomness", 98},
    {"sn-scaling-frequency", 99}, {"sn-maximum-gaia-attack-response", 100}, {"sn-build-frequency", 101},
    {"sn-attack-separation-time-randomness", 102}, {"sn-attack-intelligence", 103},
    {"sn-initial-attack-delay", 104}, {"sn-save-scenario-information", 105}, {"sn-special-attack-type1", 106},
    {"sn-special-attack-influence1", 109}, {"sn-minimum-water-body-size-for-dock", 112},
    {"sn-number-build-attempts-before-skip", 114}, {"sn-max-skips-per-attempt", 115},
    {"sn-food-gatherer-percentage", 117}, {"sn-nova-gatherer-percentage", 118},
    {"sn-metal-gatherer-percentage", 119}, {"sn-carbon-gatherer-percentage", 120},
    {"sn-target-evaluation-continent", 122}, {"sn-target-evaluation-siege-weapon", 123},
    {"sn-group-leader-defense-distance", 131}, {"sn-initial-attack-delay-type", 134},
    {"sn-blot-exploration-map", 135}, {"sn-blot-size", 136}, {"sn-intelligent-gathering", 142},
    {"sn-task-ungrouped-soldiers", 143}, {"sn-target-evaluation-boat", 144},
    {"sn-number-enemy-objects-required", 145}, {"sn-number-max-skip-cycles", 146},
    {"sn-retask-gather-amount", 148}, {"sn-max-retask-gather-amount", 149},
    {"sn-max-build-plan-gatherer-percentage", 160}, {"sn-max-unpowered-buildings", 162},
    {"sn-food-dropsite-distance", 163}, {"sn-carbon-dropsite-distance", 164}, {"sn-metal-dropsite-distance", 165},
    {"sn-nova-dropsite-distance", 166}, {"sn-initial-exploration-required", 167},
    {"sn-random-placement-factor", 168}, {"sn-required-forest-tiles", 169}, {"sn-attack-diplomacy-impact", 178},
    {"sn-percent-half-exploration", 179}, {"sn-target-evaluation-time-kill-ratio", 184},
    {"sn-target-evaluation-in-progress", 185}, {"sn-attack-winning-player", 188},
    {"sn-coop-share-information", 194}, {"sn-attack-winning-player-factor", 195},
    {"sn-coop-share-attacking", 196}, {"sn-coop-share-attacking-interval", 197},
    {"sn-percentage-explore-exterminators", 200}, {"sn-track-player-history", 201},
    {"sn-minimum-dropsite-buffer", 202}, {"sn-use-by-type-max-gathering", 203},
    {"sn-minimum-boar-hunt-group-size", 204}, {"sn-minimum-amount-for-trading", 216},
    {"sn-easiest-reaction-percentage", 218}, {"sn-easier-reaction-percentage", 219},
    {"sn-hits-before-alliance-change", 221}, {"sn-allow-civilian-defense", 225},
    {"sn-number-forward-builders", 226}, {"sn-number-forward-gatherers", 220}, {"sn-percent-attack-soldiers", 227},
    {"sn-percent-attack-boats", 228}, {"sn-percent-attack-air", 223},
    {"sn-do-not-scale-for-difficulty-level", 229}, {"sn-group-form-distance", 230},
    {"sn-ignore-attack-group-under-attack", 231}, {"sn-gather-defense-units", 232},
    {"sn-maximum-carbon-drop-distance", 233}, {"sn-maximum-food-drop-distance", 234},
    {"sn-maximum-hunt-drop-distance", 235}, {"sn-maximum-fish-boat-drop-distance", 236},
    {"sn-maximum-nova-drop-distance", 237}, {"sn-maximum-metal-drop-distance", 238}, {"sn-garrison-rams", 240},
    {"sn-percent-animal-garrison", 6}, {"sn-do-not-transport-from-same-zone", 241},
    {"sn-gather-idle-soldiers-at-center", 239}, {"sn-special-attack-type2", 107}, {"sn-special-attack-type3", 108},
    {"sn-desired-number-transport-escorts", 66},
}};

namespace {
// The value is 16 bits wide because the reader's symbol table keeps ids in an int16_t; a larger
// number would be cut there.
struct Word {
  const char* name;
  int16_t value;
};

// Two spellings share one code: "less-than" and "<" both give 0, "not-equal" and "!=" both give 5.
// They are ordinary constants, so a rule passes them as a parameter. The rule arrow "=>" is not
// among them and must not be mixed up with ">=".
constexpr Word COMPARISONS[] = {{"less-than", 0}, {"less-or-equal", 1}, {"greater-than", 2}, {"greater-or-equal", 3},
                                {"equal", 4},     {"not-equal", 5},     {"<", 0},            {"<=", 1},
                                {">", 2},         {">=", 3},            {"==", 4},           {"!=", 5}};
// The values lie outside the player numbers 1 to 8, so a parameter can hold either a number or a
// wildcard. A "this-any-" word is the negated value of its "any-" word: "any-enemy" is -106 and
// "this-any-enemy" is 106. The "every-" words have a range of their own from -201 down.
constexpr Word WILDCARDS[] = {
    {"any-ally", -101}, {"any-computer", -102}, {"any-computer-ally", -103}, {"any-computer-enemy", -104},
    {"any-computer-neutral", -105}, {"any-enemy", -106}, {"any-human", -107}, {"any-human-ally", -108},
    {"any-human-enemy", -109}, {"any-human-neutral", -110}, {"any-neutral", -111}, {"every-ally", -201},
    {"every-computer", -202}, {"every-enemy", -203}, {"every-human", -204}, {"every-neutral", -205},
    {"this-any-ally", 101}, {"this-any-computer", 102}, {"this-any-computer-ally", 103},
    {"this-any-computer-enemy", 104}, {"this-any-computer-neutral", 105}, {"this-any-enemy", 106},
    {"this-any-human", 107}, {"this-any-human-ally", 108}, {"this-any-human-enemy", 109},
    {"this-any-human-neutral", 110}, {"this-any-neutral", 111}};
// The numbers 5, 6 and 7 are the game type values that define_ai_script_symbols also tests, so
// both places must change together. "trigger" has no preprocessor symbol there.
constexpr Word GAME_TYPES[] = {{"trigger", 0}, {"emperor", 5}, {"monument-race", 6}, {"defend-the-monument", 7}};
// The values do not follow the order of the entries: carbon is 1 and nova is 3. A new entry needs
// its explicit number, not its position.
constexpr Word RESOURCES[] = {{"food", 0}, {"nova", 3}, {"metal", 2}, {"carbon", 1}};
// The value 2 has no word here, so the enemy stance is 3 and not the next number after neutral.
constexpr Word STANCES[] = {{"ally", 0}, {"neutral", 1}, {"enemy", 3}};
// The scale runs downwards: 0 is the hardest and 4 the easiest. A rule that wants "hard or harder"
// therefore has to compare with "less-or-equal", as hard is 1 and hardest 0.
constexpr Word DIFFICULTIES[] = {{"easiest", 4}, {"easy", 3}, {"moderate", 2}, {"hard", 1}, {"hardest", 0}};
constexpr Word MAP_SIZES[] = {{"tiny", 0},   {"small", 1}, {"medium", 2},
                              {"normal", 3}, {"large", 4}, {"giant", 5}};
// Map types by the game's map type value; the preprocessor symbol is the upper-cased word
// with "-MAP" ("custom_map" has its own).
constexpr Word MAP_TYPES[] = {
    {"desert", 9}, {"water-mass", 10}, {"sea", 11}, {"forest", 12}, {"shoreline", 13}, {"land-mass", 14},
    {"space-mass", 15}, {"nova-lake", 16}, {"fortress", 17}, {"nova-assault", 18}, {"precipice", 19},
    {"land-satellites", 20}, {"space-satellites", 21}, {"large-sea", 22}, {"planets-and-moons", 23},
    {"search-and-destroy", 24}, {"rivers", 25}, {"team-land-satellites", 26}, {"team-space-satellites", 27},
    {"tundra", 29}, {"flats", 30}, {"swamp", 32}, {"savannah", 31}, {"arena", 33}, {"motherlode", 35},
    {"ice-lake", 36}, {"raiders", 37}, {"ombrel-world-tarrowen", 38}, {"ombrel-world-ylmwood", 39},
    {"ombrel-world-corrath", 40}, {"ombrel-world-frell", 41}, {"ombrel-world-drusk", 42},
    {"ombrel-world-pelmara", 43}, {"ombrel-world-oshvale", 44}, {"ombrel-world-vendrik", 45},
    {"ombrel-world-sarvoth", 46}, {"ombrel-world-nimbral", 47}, {"ombrel-world-quessa", 48},
    {"ombrel-world-quenmire", 49}, {"custom_map", 52}, {"scenario-map", -1}};
// Counting starts at 1. A setting of 0 matches no word here and yields no symbol in
// define_ai_script_symbols either.
constexpr Word STARTING_RESOURCES[] = {{"low-resources", 1}, {"medium-resources", 2}, {"high-resources", 3}};
constexpr Word VICTORIES[] = {{"standard", 0}, {"conquest", 1}, {"time-limit", 2}, {"score", 3}, {"custom", 4}};
constexpr Word DIFFICULTY_PARAMETERS[] = {{"ability-to-dodge-missiles", 0}, {"ability-to-maintain-distance", 1}};

// The array length is deduced, so a table can grow without a count to keep in step. The result of
// define_constant is ignored: a name that already holds another value quietly keeps it.
template <size_t N>
void define_all(KVO_Rule_Reader& r, const Word (&words)[N]) {
  for (const Word& w : words) r.define_constant(w.name, w.value);
}

// Changes ASCII letters alone and does not depend on the locale; hyphens and underscores stay, so
// "ice-lake" becomes "ICE-LAKE".
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// A value without an entry gives nullptr, which the callers take as "define no symbol". The
// returned pointer is to a string literal in the calls below, so it outlives the temporary table.
const char* by_value(int32_t v, std::initializer_list<std::pair<int32_t, const char*>> table) {
  for (const auto& [k, name] : table)
    if (k == v) return name;
  return nullptr;
}
}  // namespace

void register_ai_script_words(KVO_Game_World* world, KVO_Rule_Reader* reader) {
  // Without a reader there is nowhere to register; a missing world, by contrast, merely leaves out
  // the words taken from its data.
  if (!reader) return;
  KVO_Rule_Reader& r = *reader;
  // The position in this array is the operator's code, from "not" = 0 to "nand" = 6, and the list
  // operators continue with 7 and 8. Inserting a word in the middle would change the codes stored
  // in rules.
  const char* logic[] = {"not", "and", "xor", "or", "nor", "xnor", "nand"};
  for (int16_t i = 0; i < 7; ++i) r.define_logic_operator(logic[i], i);
  r.define_list_operator("and-list", 7);
  r.define_list_operator("or-list", 8);
  define_all(r, COMPARISONS);
  define_all(r, WILDCARDS);
  define_all(r, GAME_TYPES);
  define_all(r, RESOURCES);
  // The constant is the civilisation's index in the world. Empty slots and unnamed entries are
  // skipped but still use up their index, so the numbers agree with a player's civilization field
  // and with "my-civ".
  if (world)
    for (size_t i = 0; i < world->civilizations.size(); ++i)
      if (world->civilizations[i] && !world->civilizations[i]->name.empty())
        r.define_constant(world->civilizations[i]->name.c_str(), int32_t(i));
  // Coming after the civilisations, a stance word would lose to a civilisation of the same name,
  // since the first value stands.
  define_all(r, STANCES);
  // Prototypes of civilisation 0 that are units or buildings of the game layer.
  if (world && !world->civilizations.empty() && world->civilizations[0])
    for (const auto& m : world->civilizations[0]->prototypes)
      if (m && (m->type_code == 70 || m->type_code == 80) && !m->name.empty()) r.define_constant(m->name.c_str(), m->id);
  // The research table exists on VORSK_World, so another kind of world, or none, makes the cast
  // null and skips the block.
  if (const auto* w = dynamic_cast<VORSK_World*>(world); w && w->research)
    for (int16_t i = 0; i < w->research->count(); ++i) {
      const VORSK_Research_Def& d = w->research->definitions()[size_t(i)];
      // The first five researches are named whatever their location; from index 5 on, a location
      // of -1 leaves the name out. With location -1, index 4 is defined and index 5 is not. The
      // constant is the index in the table, so skipped entries leave gaps.
      if (!d.name.empty() && (i < 5 || d.location != -1)) r.define_constant(d.name.c_str(), i);
    }
  // Group names are stored with the sign of their number flipped: a group numbered 250 gives -250.
  // They come after prototypes and researches, which therefore keep a name they share with a
  // group.
  if (world)
    for (const KVO_Master_Group& g : world->master_groups)
      if (!g.name.empty()) r.define_constant(g.name.c_str(), -g.number);
  define_all(r, DIFFICULTIES);
  define_all(r, MAP_SIZES);
  define_all(r, MAP_TYPES);
  define_all(r, STARTING_RESOURCES);
  define_all(r, VICTORIES);
  define_all(r, DIFFICULTY_PARAMETERS);
  // These come last, so a strategic-number name that equals an earlier word would not replace it.
  for (const KVO_Strategic_Number_Name& n : STRATEGIC_NUMBER_NAMES) r.define_constant(n.name, n.number);
}

// The constants have to be in place before the facts to keep the registration order. Facts and
// constants are separate kinds in the symbol table, so a fact may share its name with a constant
// without either blocking the other.
void register_ai_script_facts(KVO_Game_World* world, KVO_Rule_Reader* reader) {
  register_ai_script_words(world, reader);
  register_ai_script_fact_words(world, reader);
}

// Call it after the rule sets are created and before their scripts are read: creating or clearing
// a set replaces its symbol table, and the reader tests symbols while it parses.
void define_ai_script_symbols(VORSK_World& world, bool copy_only, const std::array<int32_t, 9>& rule_sets) {
  KVO_Rule_Script_State* state = world.rule_context;
  KVO_Rule_Reader* reader = world.rule_system;
  if (!state) return;
  // Must precede the symbol choices below, which read state->game_settings. Without a game object
  // the state keeps the settings it already had.
  if (world.game_object) state->copy_game_settings(*world.game_object);
  if (copy_only || !reader) return;
  using S = KVO_Rule_Script_State;
  // Null when there is no game object or it is of another class; the game type and population cap
  // symbols are then left out.
  const auto* game = dynamic_cast<const VORSK_Game*>(world.game_object);
  // Visits players from 1, because index 0 is not a computer player's slot here, and stops at the
  // shorter of the player list and the nine entries of rule_sets. A negative entry means that the
  // player has no rule set.
  auto each_player = [&](auto&& f) {
    for (size_t p = 1; p < world.players.size() && p < rule_sets.size(); ++p)
      if (world.players[p] && rule_sets[p] >= 0) f(int32_t(p), *world.players[p], rule_sets[p]);
  };
  // Returns null for an index out of range as well as for an empty slot, so the callers need one
  // test.
  auto civilization_of = [&](const KVO_Player& p) -> const KVO_Civilization* {
    return p.civilization >= 0 && size_t(p.civilization) < world.civilizations.size()
               ? world.civilizations[size_t(p.civilization)].get()
               : nullptr;
  };
  each_player([&](int32_t number, const KVO_Player& p, int32_t set) {
    const KVO_Civilization* c = civilization_of(p);
    // Without a civilisation the unique ids become -1, so the "my-" words still exist and a script
    // that uses them can be read.
    const auto unique = [&](size_t k) -> int32_t { return c ? c->unique_ids[k] : -1; };
    reader->define_constant_in_set(set, "my-player-number", number);
    reader->define_constant_in_set(set, "my-civ", p.civilization);
    reader->define_constant_in_set(set, "my-unique-unit", unique(0));
    // Mind the indices: the upgrade is entry 2 and the elite unit entry 1, so the calls do not run
    // in the order of unique_ids.
    reader->define_constant_in_set(set, "my-unique-unit-upgrade", unique(2));
    reader->define_constant_in_set(set, "my-elite-unique-unit", unique(1));
    reader->define_constant_in_set(set, "my-unique-research", unique(3));
    // The line a unique unit belongs to, as the object-line table stores it.
    int32_t line = 0;
    // The search runs only for an id with an existing prototype. The first group that lists the
    // unit supplies the line, as later matches find line already set; a unit in no group leaves 0.
    const int32_t u = unique(0);
    if (c && u >= 0 && size_t(u) < c->prototypes.size() && c->prototypes[size_t(u)])
      for (const KVO_Master_Group& g : world.master_groups)
        for (int16_t m : g.members)
          if (m == u && line == 0) line = g.number;
    reader->define_constant_in_set(set, "my-unique-unit-line", line);
  });
  const auto& s = state->game_settings;
  if (s[S::DEATH_MATCH]) reader->define_symbol("DEATH-MATCH");
  if (s[S::REGICIDE]) reader->define_symbol("TERMINATE-THE-COMMANDER");
  if (game)
    if (const char* t = by_value(game->get_game_type(), {{6, "MONUMENT-RACE"}, {7, "DEFEND-MONUMENT"}, {5, "EMPEROR"}}))
      reader->define_symbol(t);
  // The civilisation symbol goes into the player's own set, so two players can read the same
  // script and take different branches. The name keeps its case, and symbols are compared exactly.
  each_player([&](int32_t, const KVO_Player& p, int32_t set) {
    if (const KVO_Civilization* c = civilization_of(p); c && !c->name.empty())
      reader->define_symbol_in_set(set, c->name.c_str());
  });
  if (const char* m = by_value(s[S::MAP_SIZE], {{0, "TINY-MAP"}, {1, "SMALL-MAP"}, {2, "MEDIUM-MAP"}, {3, "NORMAL-MAP"},
                                                 {4, "LARGE-MAP"}, {5, "GIANT-MAP"}}))
    reader->define_symbol(m);
  std::string map = "SCENARIO-MAP";
  // The test for 9 and above keeps the "scenario-map" entry out, which would otherwise come out as
  // "SCENARIO-MAP-MAP". Type 10 gives "WATER-MASS-MAP" and 52 gives "CUSTOM-MAP"; a type without
  // an entry, such as 28, stays "SCENARIO-MAP".
  for (const Word& w : MAP_TYPES)
    if (w.value == s[S::MAP_TYPE] && w.value >= 9) map = w.value == 52 ? "CUSTOM-MAP" : upper(w.name) + "-MAP";
  reader->define_symbol(map.c_str());
  if (const char* v = by_value(world.victory_kind, {{0, "VICTORY-STANDARD"}, {1, "VICTORY-CONQUEST"},
                                                    {2, "VICTORY-TIME-LIMIT"}, {3, "VICTORY-SCORE"}, {4, "VICTORY-CUSTOM"}}))
    reader->define_symbol(v);
  // The level in the symbol is one below the stored era: 2 gives "TECH-LEVEL-1-START" and 5 gives
  // "TECH-LEVEL-4-START". Values outside 2 to 6 define nothing.
  if (const char* e = by_value(s[S::STARTING_ERA], {{2, "TECH-LEVEL-1-START"}, {3, "TECH-LEVEL-2-START"},
                                                     {4, "TECH-LEVEL-3-START"}, {5, "TECH-LEVEL-4-START"},
                                                     {6, "POST-TECH-LEVEL-4-START"}}))
    reader->define_symbol(e);
  auto level_name = [](int32_t level) {
    return by_value(level, {{0, "DIFFICULTY-HARDEST"}, {1, "DIFFICULTY-HARD"}, {2, "DIFFICULTY-MODERATE"},
                            {3, "DIFFICULTY-EASY"}, {4, "DIFFICULTY-EASIEST"}});
  };
  // Players set up with levels of their own read each its own; otherwise all read the game's.
  bool own_levels = false;
  // One player with a level of its own is enough to switch to per-player symbols for all players
  // with rule sets.
  each_player([&](int32_t, const KVO_Player& p, int32_t) { own_levels = own_levels || p.own_difficulty >= 0; });
  if (!own_levels) {
    if (const char* d = level_name(s[S::DIFFICULTY])) reader->define_symbol(d);
  } else {
    // Here the symbol must stay out of the global table: a test looks in the player's set and in
    // the global one, so a global level would show up beside the player's own.
    each_player([&](int32_t, const KVO_Player& p, int32_t set) {
      if (const char* d = level_name(p.difficulty_or(s[S::DIFFICULTY]))) reader->define_symbol_in_set(set, d);
    });
  }
  // Keeps the low byte of the cap; -1 stands for no game and fails the test below.
  const int32_t cap = game ? (game->game_settings.get_population_cap() & 0xff) : -1;
  // Multiples of 25 from 25 to 200 have a symbol: 75 gives "POPULATION-CAP-75", 80 gives none.
  // Zero needs its own test because it also divides evenly.
  if (cap > 0 && cap % 25 == 0 && cap <= 200) reader->define_symbol(("POPULATION-CAP-" + std::to_string(cap)).c_str());
  if (const char* r = by_value(s[S::STARTING_RESOURCES], {{1, "LOW-RESOURCES-START"}, {2, "MEDIUM-RESOURCES-START"},
                                                           {3, "HIGH-RESOURCES-START"}}))
    reader->define_symbol(r);
  if (world.game_object && world.game_object->get_speed_locked()) reader->define_symbol("GAME-SPEED-LOCKED");
  if (world.game_object && world.game_object->get_teams_locked()) reader->define_symbol("TEAMS-LOCKED");
}
