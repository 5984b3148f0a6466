// The random map script compiler: reading, the sections' commands, post-processing and the
// run of the modules. The ring placement of the player lands is in
// kvo_random_map_script_places.cpp.
#include "scenario/random_map/kvo_random_map_script.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "platform/files.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

namespace {
// Argument kinds: 1 new word, 2 integer, 3 label or constant, 4 optional label, 5 quoted text.
struct Command_Row {
  // Doubles as the offset from FIRST_WORD of the command's text in the string library and as the
  // number that handle() switches on.
  int32_t code;
  std::array<uint8_t, 4> arguments;
};
// A code with no case in the switch keeps four zeros and so reads no arguments. A row ends at its
// first zero: code 85 has {3, 2, 2, 0} and reads a known name and then two integers.
std::vector<Command_Row> command_rows() {
  std::vector<Command_Row> rows;
  for (int32_t code = 0; code <= 94; ++code) {
    if (code == 90) continue;
    std::array<uint8_t, 4> a{};
    switch (code) {
      case 0: case 1: a = {1}; break;
      case 2: a = {1, 2}; break;
      case 3: case 4: a = {4}; break;
      case 8: a = {2}; break;
      case 10: a = {5}; break;
      case 19: case 21: case 43: case 48: case 56: case 82: a = {3}; break;
      case 71: case 88: a = {2, 2}; break;
      case 83: a = {3, 3}; break;
      case 84: a = {3, 2}; break;
      case 85: a = {3, 2, 2}; break;
      case 92: a = {5, 2}; break;
      case 18: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 31: case 33:
      case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 44: case 45: case 46:
      case 50: case 51: case 52: case 53: case 59: case 60: case 61: case 72: case 73: case 74:
      case 78: case 80: case 81: case 86: case 91: case 93:
        a = {2};
        break;
      default: break;
    }
    rows.push_back({code, a});
  }
  return rows;
}

// The codes that open a section. handle() tests this list before it dispatches by section, so a
// section needs no closing command: the next code from the list replaces it.
constexpr int32_t SECTIONS[] = {11, 17, 34, 42, 47, 62, 79};

// Leading decimal digits with an optional sign; 0 when none.
int32_t leading_number(const std::string& w) {
  // Text after the digits is ignored: "12abc" gives 12, "-5" gives -5 and "abc" gives 0.
  size_t i = 0;
  bool negative = false;
  // The sign is consumed whichever it is; only a minus sets the flag.
  if (i < w.size() && (w[i] == '-' || w[i] == '+')) negative = w[i++] == '-';
  int64_t v = 0;
  while (i < w.size() && w[i] >= '0' && w[i] <= '9' && v < (int64_t(1) << 31)) v = v * 10 + (w[i++] - '0');
  // The loop stops as soon as v reaches 2^31, so the 64-bit value cannot overflow however many
  // digits follow. A long number ends up as INT32_MAX, or as -INT32_MAX with a minus.
  v = std::min<int64_t>(v, INT32_MAX);
  return int32_t(negative ? -v : v);
}

// The accepted name is appended to the script folder, so a separator, a colon or two dots in a row
// is refused and the name cannot bring a path of its own. This also refuses a name such as "a..b".
bool plain_name(const std::string& n) {
  return !n.empty() && n.find_first_of("/\\:") == std::string::npos && n.find("..") == std::string::npos;
}

// Without a library, or when the string is not found, the result is empty, and register_commands()
// then leaves that command out.
std::string library_word(int32_t id) {
  char buffer[128];
  if (!string_library_handle || load_string_resource(string_library_handle, id, buffer, sizeof buffer) <= 0) return {};
  return buffer;
}

bool archive_script(int32_t id, std::string& text) {
  // Set by get_resource_data; the value 1 means the caller has to free the buffer. The bytes are
  // copied into text before that happens, so nothing points into the buffer afterwards.
  int owned = -1;
  int32_t size = 0;
  uint8_t* data = get_resource_data(resource_type_bina, uint32_t(id), owned, size);
  if (!data) return false;
  text.assign(reinterpret_cast<const char*>(data), size_t(size));
  if (owned == 1) free_resource_data(data);
  return true;
}
}  // namespace

KVO_Random_Map_Script::KVO_Random_Map_Script(const char* name, int32_t id)
    : KVO_RANDOM_MAP_MODULE(nullptr, nullptr, false), script_name(name ? name : ""), built_in_id(id) {
  if (script_name.size() > 259) script_name.resize(259);
  // register_commands() and read_built_in() reach the command words and the built-in scripts
  // through these two members, and both also cope with an empty one.
  words = library_word;
  built_in = archive_script;
  // Creates the sets, so that their pointers are not null even before the first run.
  reset_sets();
  // Level 0 stands for "outside any if" and has to be ACTIVE, because handle() looks at
  // conditions[level] even when no condition is open.
  conditions.fill(ACTIVE);
}

KVO_Random_Map_Script::~KVO_Random_Map_Script() = default;

// The start of the formatted text picks the route: "ERROR: " goes through error_at() and also
// lands in errors, while anything else, such as a NOTE, goes to run_log alone. Text past 511
// characters is cut.
void KVO_Random_Map_Script::log(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (std::strncmp(buffer, "ERROR: ", 7) == 0) error_at(current_line(), buffer);
  else run_log.lines.emplace_back(buffer);
}

void KVO_Random_Map_Script::error_at(int32_t line, const std::string& text) {
  // Gives "name:12: " while a script is being read and nothing otherwise. The log line keeps the
  // "ERROR: " prefix after the place; the entry in errors drops it.
  const std::string place = reading.empty() ? std::string() : reading.back().name + ":" + std::to_string(line) + ": ";
  run_log.lines.push_back(place + text);
  errors.push_back(place + (text.rfind("ERROR: ", 0) == 0 ? text.substr(7) : text));
}

// The line of the last word read, counted from 1. The newlines found so far are remembered in the
// Reading, so each call counts just the text since the previous one instead of starting from the
// top.
int32_t KVO_Random_Map_Script::current_line() const {
  if (reading.empty() || !reading.back().text) return 0;
  const Reading& r = reading.back();
  const size_t end = std::min(r.word_start, r.text->size());
  // The remembered count covers text beyond the wanted position, so it is of no use and counting
  // starts again from the beginning.
  if (end < r.counted_to) r.counted_to = 0, r.breaks = 0;
  r.breaks += int32_t(std::count(r.text->begin() + std::ptrdiff_t(r.counted_to), r.text->begin() + std::ptrdiff_t(end), '\n'));
  r.counted_to = end;
  return 1 + r.breaks;
}

// A set player_count overrides the world's number. Slot 0 is included in the result, which is why
// the loops over players run from 1 to players() - 1: a result of 3 means players 1 and 2.
int32_t KVO_Random_Map_Script::players() const {
  if (player_count > 0) return player_count;
  return world ? int32_t(world->players.size()) : 0;
}

// Asks player a about b and not the reverse. Without a world, two different players are not
// allies.
bool KVO_Random_Map_Script::is_ally(int32_t a, int32_t b) const {
  if (a == b) return true;
  KVO_Player* p = world ? world->get_player(a) : nullptr;
  return p && b < int32_t(world->players.size()) && p->is_ally(b);
}

namespace {
// The sets are large tables of entries with their own defaults, emptied for every run: they
// are copied from an empty one made once, into the memory they already have.
template <class Set>
void reset_set(std::unique_ptr<Set>& set) {
  static const Set empty{};
  if (set) *set = empty;
  else set = std::make_unique<Set>(empty);
}
}  // namespace

// Brings everything the section commands write back to its start state. The land area is taken
// from width and height, so module() sets the map before calling this.
void KVO_Random_Map_Script::reset_sets() {
  reset_set(elevation_set);
  reset_set(connection_set);
  reset_set(terrain_set);
  reset_set(object_set);
  reset_set(cliff_set);
  reset_set(land_set);
  land_set->area_right = width;
  land_set->area_bottom = height;
  elevation_flag = connection_flag = terrain_flag = object_flag = cliff_flag = land_flag = false;
  // -1 means the land has no minimum distance of its own; random_positions() then works one out
  // from base sizes and spacing.
  land_min_distance.fill(-1);
  terrain_scale.fill(0);
  elevation_scale.fill(0);
  connection_type.fill(0);
}

// The first definition of a name stays. A second one is logged and changes nothing, even with
// another kind or value, so a script cannot redefine a command word.
bool KVO_Random_Map_Script::define_word(const std::string& name, Random_Map_Word::Kind kind, int32_t value,
                                        std::array<uint8_t, 4> arguments) {
  if (name.empty()) return false;
  // One search: every run defines the hundred command words again.
  if (!tree.try_emplace(name, Random_Map_Word{kind, value, arguments}).second) {
    log("ERROR: label (%s) allready defined.", name.c_str());
    return false;
  }
  return true;
}

// Null for an unknown word. The pointer leads into tree, so it must not be used after tree is
// cleared.
const Random_Map_Word* KVO_Random_Map_Script::find_word(const std::string& name) const {
  auto it = tree.find(name);
  return it == tree.end() ? nullptr : &it->second;
}

void KVO_Random_Map_Script::register_commands() {
  for (const Command_Row& row : command_rows()) {
    const std::string w = words ? words(FIRST_WORD + row.code) : std::string();
    // next_word() splits at whitespace and drops words above WORD_LIMIT, so a command text like
    // these could not be matched in a script and is not registered.
    if (w.empty() || w.size() > WORD_LIMIT || w.find_first_of(" \t\r\n") != std::string::npos) continue;
    define_word(w, Random_Map_Word::COMMAND, row.code, row.arguments);
  }
}

// ---- generation ----

bool KVO_Random_Map_Script::module() {
  // Checked before anything is touched, so a refused run leaves the log and errors of the previous
  // one in place.
  if (script_name.empty() || !world || !world->map) return false;
  run_log.lines.clear();
  errors.clear();
  reading.clear();
  set_map(world->map.get());
  free_grids();
  allocate_grids();
  reset_sets();
  tree.clear();
  chain.clear();
  // The previous script may have ended inside an if, a random block, a brace or a remark, or with
  // a word pushed back. All of that state is cleared here, or it would carry over into this run.
  level = 0;
  conditions.fill(ACTIVE);
  random_depth = 0;
  section = -1;
  brace = false;
  remark_depth = 0;
  has_pending = false;
  // Has to come after tree is emptied and before the first script is read, since both the commands
  // and the labels of the scripts share this one table.
  register_commands();
  // An id of -1 selects a script file by name, read after the prelude so that the words defined
  // there are known to it. Any other id reads that built-in script, with no prelude read from
  // here.
  if (built_in_id == -1) {
    read_built_in(PRELUDE);
    if (plain_name(script_name)) read_script(script_name, false);
    else log("ERROR: Could not Find script (%s).", script_name.c_str());
  } else {
    read_built_in(built_in_id);
  }
  // Waits until all reading is done, because sections may come in any order and the positions,
  // scales and teams depend on several of them together.
  post_process();
  // A terrain section brings the object module along, and a land section brings both terrain and
  // objects. A script with just a land section therefore still gets three modules.
  if (terrain_flag) object_flag = true;
  if (land_flag) terrain_flag = object_flag = true;
  // Drops the modules of the last run; the two plain pointers into them are cleared along with it
  // so that they do not dangle.
  children.clear();
  cliffs_module = nullptr;
  objects_module = nullptr;
  if (elevation_flag) adopt(std::make_unique<KVO_Random_Map_Elevation>(map, this, *elevation_set));
  if (connection_flag) adopt(std::make_unique<KVO_Random_Map_Connections>(map, this, *connection_set));
  if (terrain_flag) adopt(std::make_unique<KVO_Random_Map_Terrain>(map, this, *terrain_set));
  if (object_flag)
    objects_module = static_cast<KVO_Random_Map_Objects*>(
        adopt(std::make_unique<KVO_Random_Map_Objects>(map, this, world, object_set.get(), true)));
  if (cliff_flag)
    cliffs_module = static_cast<KVO_Random_Map_Cliffs*>(adopt(std::make_unique<KVO_Random_Map_Cliffs>(map, this, *cliff_set)));
  if (land_flag) adopt(std::make_unique<KVO_Random_Map_Land>(map, this, *land_set));
  // The modules write to the log held by the grids, so the lines gathered while reading are moved
  // there for the run and moved back after it. That keeps one log in order of events.
  grids->log = std::move(run_log);
  map_step();
  run_log = std::move(grids->log);
  // The pictures and slopes follow the painted tiles.
  KVO_Terrain_Rect_Request refresh;
  // The request holds 16-bit coordinates, so larger map bounds are capped before the narrowing.
  refresh.x1 = int16_t(std::min(width_1, int32_t(INT16_MAX)));
  refresh.y1 = int16_t(std::min(height_1, int32_t(INT16_MAX)));
  map->set_terrain_rect(refresh);
  map->set_elevation_rect(0, 0, width_1, height_1, 0, 0, 0);
  tree.clear();
  return true;
}

void KVO_Random_Map_Script::read_built_in(int32_t id) {
  std::string text;
  // Built-in scripts share the chain with files, so they get a made-up name, for example "bina 7",
  // under which a script that includes itself is recognised.
  const std::string name = "bina " + std::to_string(id);
  if (!built_in || !built_in(id, text)) {
    log("ERROR: Could not Find script (%s).", name.c_str());
    return;
  }
  // chain lists the scripts that are open at this moment and not all that were read. The same
  // script may be read twice in a row, but not from inside itself, directly or through another.
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
    log("ERROR: Script allready loaded: (%s).", name.c_str());
    return;
  }
  if (chain.size() >= INCLUDE_LIMIT) {
    log("ERROR: Too many scripts included: (%s).", name.c_str());
    return;
  }
  // The push and the later pop must enclose run_words(): nested includes check the chain during
  // that call, and a name left behind would block later reads of this script.
  chain.push_back(name);
  log("------Opening script (%s).", name.c_str());
  run_words(name, text);
  log("------Closing script (%s).", name.c_str());
  chain.pop_back();
}

// Returns the size of the chain, which on every path is the nesting depth the caller already had,
// so it does not tell success from failure. Failures are found in errors.
int32_t KVO_Random_Map_Script::read_script(const std::string& name, bool from_temp_file) {
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
    log("ERROR: Script allready loaded: (%s).", name.c_str());
    return int32_t(chain.size());
  }
  if (chain.size() >= INCLUDE_LIMIT) {
    log("ERROR: Too many scripts included: (%s).", name.c_str());
    return int32_t(chain.size());
  }
  // A temporary file is given with its full path; other names are looked up in the script folder.
  const std::string path = from_temp_file ? name : folder + name;
  std::ifstream in(platform::map_path(path), std::ios::binary);
  if (!in) {
    // When the main script is opened no Reading is active, as the prelude has already been taken
    // off the stack. From inside an include there is one, and log() can name the line.
    if (reading.empty()) {
      // The script itself: named by its path, as there is no line that asked for it.
      run_log.lines.push_back("ERROR: Could not Find script (" + name + ").");
      errors.push_back(path + ": the script cannot be opened");
    } else {
      log("ERROR: Could not Find script (%s).", name.c_str());
    }
    return int32_t(chain.size());
  }
  std::stringstream text;
  text << in.rdbuf();
  // Hides the member of the same name within this function. Reading keeps a pointer to this
  // string, so it has to live until run_words() returns.
  const std::string words = text.str();
  // Script files with nothing but whitespace are reported and then still go through run_words(),
  // which finds no words, so the opening and closing lines appear in the log as usual.
  if (words.find_first_not_of(" \t\r\n\v\f") == std::string::npos) {
    run_log.lines.push_back("ERROR: Script (" + name + ") is empty.");
    errors.push_back(path + ":1: the script is empty");
  }
  chain.push_back(name);
  log("------Opening script (%s).", name.c_str());
  run_words(path, words);
  log("------Closing script (%s).", name.c_str());
  chain.pop_back();
  return int32_t(chain.size());
}

// Moves at past the word and returns false at the end of the text. The start of the word is stored
// in the current Reading, from which current_line() derives line numbers.
bool KVO_Random_Map_Script::next_word(const std::string& text, size_t& at, std::string& word) {
  for (;;) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at >= text.size()) return false;
    const size_t start = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    // An overlong word is logged and skipped, and the search goes on, so the caller receives the
    // next word that fits.
    if (at - start > WORD_LIMIT) {
      log("ERROR: word longer than %zu characters ignored", WORD_LIMIT);
      continue;
    }
    word.assign(text, start, at - start);
    if (!reading.empty()) reading.back().word_start = start;
    return true;
  }
}

// Runs one script text word by word: look up, read arguments, handle. It is re-entered for
// includes, and all levels share the same remark, brace, random and if state.
void KVO_Random_Map_Script::run_words(const std::string& name, const std::string& text) {
  reading.push_back(Reading{name, &text, 0});
  // The depths on entry are kept because an included script may start inside an if or a random
  // block of its parent. Just what this script itself opened is reported at the end.
  const int32_t remarks_before = remark_depth, randoms_before = random_depth, levels_before = level;
  const bool brace_before = brace;
  size_t at = 0;
  std::string word;
  for (;;) {
    // read_arguments() met this command where it expected an argument. It is taken up here first,
    // so the command runs although its word has already been read.
    if (has_pending) {
      word = pending;
      has_pending = false;
    } else if (!next_word(text, at, word)) {
      break;
    }
    const Random_Map_Word* w = find_word(word);
    if (!w) {
      // Remarks hold free text, so unknown words inside one are passed over without a message.
      if (remark_depth == 0) log("ERROR: %s, unrecognized command ignored", word.c_str());
      continue;
    }
    // A label or constant where a command stands is taken as the command of its value: a
    // label as code 0, a constant as the command numbered like its value.
    Random_Map_Word command = *w;
    // Example: a constant with value 48 used as a command runs command 48 and reads that command's
    // arguments. If no registered command has the number, the word counts as unrecognized.
    if (w->kind != Random_Map_Word::COMMAND) {
      const Random_Map_Word* known = nullptr;
      const int32_t code = w->kind == Random_Map_Word::LABEL ? 0 : w->value;
      for (const auto& [name, entry] : tree)
        if (entry.kind == Random_Map_Word::COMMAND && entry.value == code) known = &entry;
      if (!known) {
        if (remark_depth == 0) log("ERROR: %s, unrecognized command ignored", word.c_str());
        continue;
      }
      command = *known;
    }
    // Arguments are read inside remarks too. The word that ends a remark is still noticed when it
    // directly follows a command that wants an argument, because command words are pushed back and
    // not consumed.
    if (!read_arguments(word, command, text, at)) continue;
    handle(command.value);
  }
  // What a script opened and left open is named where it was opened.
  if (remark_depth > remarks_before) {
    // The line was stored when the remark opened. The depth then returns to its value on entry, so
    // that the including script does not continue as if it were inside the remark.
    error_at(remark_line, "ERROR: Script ended with unclosed remark.");
    remark_depth = remarks_before;
  }
  if (brace && !brace_before) error_at(brace_line, "ERROR: Script ended with an open brace.");
  // Names the line of the innermost block still open, even when several are.
  if (random_depth > randoms_before)
    error_at(random_lines[size_t(random_depth)], "ERROR: Script ended inside a random block that was never closed.");
  if (level > levels_before) error_at(if_lines[size_t(level)], "ERROR: Script ended inside an if that was never closed.");
  reading.pop_back();
}

// Fills text_args, int_args and word_args by the command's argument kinds. On false the command is
// not run. A word that turned out to be a command is left in pending, so it is not lost with the
// failed one.
bool KVO_Random_Map_Script::read_arguments(const std::string& name, const Random_Map_Word& command,
                                           const std::string& text, size_t& at) {
  // All slots are cleared first, so a handler that looks at an argument its command does not take
  // finds 0, an empty text or null instead of a value from the previous command.
  for (int i = 0; i < 4; ++i) {
    text_args[size_t(i)].clear();
    int_args[size_t(i)] = 0;
    word_args[size_t(i)] = nullptr;
  }
  for (int i = 0; i < 4 && command.arguments[size_t(i)] != 0; ++i) {
    const uint8_t kind = command.arguments[size_t(i)];
    std::string w;
    if (!next_word(text, at, w)) {
      if (remark_depth == 0) log("ERROR: %s is missing its argument.", name.c_str());
      return false;
    }
    const Random_Map_Word* found = find_word(w);
    // Tested before the kind, so it holds for every argument: no command word can serve as a label
    // name, a number or the first word of a text.
    if (found && found->kind == Random_Map_Word::COMMAND) {
      if (remark_depth == 0) log("ERROR: %s is missing its argument (%s is a command).", name.c_str(), w.c_str());
      pending = w;
      has_pending = true;
      return false;
    }
    switch (kind) {
      case 1: text_args[size_t(i)] = w; break;
      case 2: int_args[size_t(i)] = found ? 0 : leading_number(w); break;
      case 3:
        if (!found) {
          if (remark_depth == 0) log("ERROR: %s, unknown name given to %s", w.c_str(), name.c_str());
          return false;
        }
        word_args[size_t(i)] = found;
        // A label has no value of its own and counts as 0.
        int_args[size_t(i)] = found->kind == Random_Map_Word::CONSTANT ? found->value : 0;
        text_args[size_t(i)] = w;
        break;
      case 4:
        // An unknown name is no error here. The null pointer is what tells handle() that the label
        // of a condition is not defined.
        word_args[size_t(i)] = found;
        text_args[size_t(i)] = w;
        break;
      case 5: {
        // next_word() has split the text at whitespace, so a quoted text is joined again from its
        // words. "my  map" with two spaces becomes "my map" with one. Anything before the opening
        // quote is dropped.
        const size_t quote = w.find('"');
        // Without a quote the single word is the whole text.
        if (quote == std::string::npos) {
          text_args[size_t(i)] = w;
          break;
        }
        std::string t = w.substr(quote + 1);
        size_t end = t.find('"');
        while (end == std::string::npos) {
          std::string more;
          if (!next_word(text, at, more)) break;
          t += ' ';
          t += more;
          end = t.find('"');
          // Gives up once the limit is passed, so a missing closing quote does not pull in the
          // rest of the script.
          if (t.size() > WORD_LIMIT) break;
        }
        // Cuts the closing quote and what follows it in the same word. If the script ended before
        // a closing quote, the text gathered so far is used.
        if (end != std::string::npos) t.resize(end);
        if (t.size() > WORD_LIMIT) {
          log("ERROR: text longer than %zu characters ignored", WORD_LIMIT);
          return false;
        }
        text_args[size_t(i)] = t;
        break;
      }
      default: break;
    }
  }
  return true;
}

// Filters in a fixed order: remarks first, then random blocks, then conditions. What passes all
// three runs as a general command, a section opening or a command of the open section.
void KVO_Random_Map_Script::handle(int32_t code) {
  // Inside a remark only further remark marks count, so remarks can nest and nothing else takes
  // effect.
  if (remark_depth > 0) {
    if (code == 69) ++remark_depth;
    if (code == 70) --remark_depth;
    return;
  }
  const bool active = conditions[size_t(level)] == ACTIVE;
  // Random commands in a branch that is switched off are skipped altogether and open no block.
  if (active) {
    if (code == 7) {
      if (random_depth >= LEVEL_LIMIT) {
        log("ERROR: Too many nested random blocks.");
        return;
      }
      ++random_depth;
      random_lines[size_t(random_depth)] = current_line();
      // One roll serves the whole block; the shares that follow are subtracted from it until one
      // covers the rest.
      random_p[size_t(random_depth)] = rm_percent();
      random_state[size_t(random_depth)] = SEARCHING;
      return;
    }
    if (code == 8 || code == 9) {
      if (random_depth == 0) {
        log("ERROR: Syntax error. no matching start_random command");
        return;
      }
      if (code == 9) {
        --random_depth;
        return;
      }
      Random_State& s = random_state[size_t(random_depth)];
      int32_t& p = random_p[size_t(random_depth)];
      if (s == SEARCHING) {
        // With a roll of 55 and shares of 30, 40 and 30: 55 is above 30 and leaves 25, then 25 is
        // not above 40, so the second branch is CHOSEN, and the third share turns it to FINISHED.
        // If the shares add up to less than the roll, no branch is taken.
        if (p > int_args[0]) p -= int_args[0];
        else s = CHOSEN;
      } else if (s == CHOSEN) {
        s = FINISHED;
      }
      return;
    }
  }
  // Just the innermost block is looked at. SEARCHING does not count as chosen, so commands between
  // the start of a block and its first share are skipped as well.
  const bool chosen = random_depth == 0 || random_state[size_t(random_depth)] == CHOSEN;
  // Conditions are followed even inside a branch that is switched off. Otherwise the end of a
  // nested if would close the outer one.
  if (chosen && code >= 3 && code <= 6) {
    const bool defined = word_args[0] != nullptr && word_args[0]->kind != Random_Map_Word::COMMAND;
    if (code == 3) {
      if (level >= LEVEL_LIMIT) {
        log("ERROR: Too many nested conditions.");
        return;
      }
      const bool below = conditions[size_t(level)] == ACTIVE;
      ++level;
      if_lines[size_t(level)] = current_line();
      // An if inside an inactive branch starts as DONE, so none of its own branches can become
      // active. LOOKING means that no branch has matched yet.
      conditions[size_t(level)] = !below ? DONE : defined ? ACTIVE : LOOKING;
      return;
    }
    if (level == 0) {
      log("ERROR: Syntax error. no matching if command");
      return;
    }
    Condition& c = conditions[size_t(level)];
    // A branch that was ACTIVE becomes DONE at the next alternative, so at most one branch of an
    // if runs, and later ones are skipped even if their label is defined.
    if (code == 4) c = c == LOOKING ? (defined ? ACTIVE : LOOKING) : DONE;
    if (code == 5) c = c == LOOKING ? ACTIVE : DONE;
    // The outer condition was not changed while the inner one was open, so stepping back is enough
    // to resume it.
    if (code == 6) --level;
    return;
  }
  if (conditions[size_t(level)] != ACTIVE || !chosen) return;
  switch (code) {
    case 0: define_word(text_args[0], Random_Map_Word::LABEL, 0); return;
    case 2: define_word(text_args[0], Random_Map_Word::CONSTANT, int_args[1]); return;
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: case 9: return;
    case 10: include(std::string(text_args[0]), -2, false); return;   // copies: reading reuses the buffers
    case 92: include(std::string(text_args[0]), int_args[1], true); return;
    case 67:
      // Braces are a flag and not a depth: after this message the first closing brace ends them
      // all.
      if (brace) log("ERROR: Braces can not be nested.");
      brace = true;
      brace_line = current_line();
      return;
    case 68:
      if (!brace) log("ERROR: Close Brace with no matching open brace.");
      brace = false;
      return;
    case 69:
      if (remark_depth++ == 0) remark_line = current_line();
      return;
    case 70: log("ERROR: end remark without begining remark"); return;
    default: break;
  }
  // Comes before the dispatch by section, so a new section can be opened from within any other.
  if (std::find(std::begin(SECTIONS), std::end(SECTIONS), code) != std::end(SECTIONS)) {
    open_section(code);
    return;
  }
  // Before the first section this is -1, and a command gets as far as the error in the default
  // case.
  switch (section) {
    case 11: player_setup_command(code); break;
    case 17: land_command(code); break;
    case 34: cliff_command(code); break;
    case 42: terrain_command(code); break;
    case 47: object_command(code); break;
    case 62: connection_command(code); break;
    case 79: elevation_command(code); break;
    default: log("ERROR: Command is not valid in this frame of referance."); break;
  }
}

void KVO_Random_Map_Script::include(const std::string& name, int32_t id, bool built_in_or_folder) {
  if (settings.map_type == 52) return;
  // An id of -1 means there is no built-in script to read, and the name is used instead.
  if (built_in_or_folder && id != -1) {
    read_built_in(id);
    return;
  }
  if (!plain_name(name)) {
    log("ERROR: Could not Find script (%s).", name.c_str());
    return;
  }
  if (built_in_or_folder) read_built_in(PRELUDE);
  read_script(name, false);
}

// Marks the module as wanted and forgets the selected entry, so that attributes cannot reach an
// entry from an earlier section. The sets themselves are kept: opening a section again adds to
// them.
void KVO_Random_Map_Script::open_section(int32_t code) {
  section = code;
  switch (code) {
    case 17: land_flag = true, land_first = land_last = -1, single_land = player_lands = false; break;
    case 34: cliff_flag = true; break;
    case 42: terrain_flag = true, terrain_entry = -1; break;
    case 47: object_flag = true; break;
    case 62: connection_flag = true, connection = -1; break;
    case 79: elevation_flag = true, elevation_first = elevation_end = -1; break;
    default: break;
  }
}

// Without a map just the range is checked. With one, the terrain must also be loaded or at least
// have a name.
bool KVO_Random_Map_Script::terrain_ok(int32_t t) {
  // A terrain the world does not have would paint tiles that nothing can draw or read.
  if (t >= 0 && t < RANDOM_MAP_TERRAINS && (!map || (t < KVO_Terrain_Entry::TABLE_SIZE &&
                                                  (map->terrains[size_t(t)].loaded || !map->terrains[size_t(t)].name.empty()))))
    return true;
  log("ERROR: %d invalid terrain.", t);
  return false;
}

// ---- sections ----

void KVO_Random_Map_Script::player_setup_command(int32_t code) {
  // These commands are accepted and have no effect.
  if (code >= 12 && code <= 16) return;
  log("ERROR: Command is not valid in this frame of referance.");
}

// Land and anchor share one index, and post_process() relies on that when it copies positions
// across. The position stays at -1 until a command or the placement sets it.
bool KVO_Random_Map_Script::new_land(int32_t index, int32_t player) {
  if (index >= RANDOM_MAP_SET_SIZE || object_set->anchor_count >= RANDOM_MAP_SET_SIZE) {
    log("ERROR: Too many lands; land ignored.");
    return false;
  }
  Random_Map_Land_Info& l = land_set->lands[size_t(index)];
  l = Random_Map_Land_Info{};
  l.tiles = width * height;
  l.zone = uint8_t(player);
  l.area_right = width;
  l.area_bottom = height;
  land_min_distance[size_t(index)] = -1;
  object_set->anchors[size_t(index)] = {-1, -1, player > 0 ? 1 : 0, player};
  land_set->land_count = index + 1;
  object_set->anchor_count = std::max(object_set->anchor_count, index + 1);
  return true;
}

void KVO_Random_Map_Script::land_command(int32_t code) {
  Random_Map_Land_Set& s = *land_set;
  // Outside braces a command creates lands and selects the range land_first to land_last, both
  // ends included. Inside braces each attribute is applied to every land of that range.
  if (!brace) {
    switch (code) {
      case 19:
        if (terrain_ok(int_args[0])) s.base_terrain = uint8_t(int_args[0]);
        return;
      case 20: {
        land_first = s.land_count;
        // Starts at 1, so slot 0 gets no land. If the set fills up, the lands made so far remain
        // selected.
        for (int32_t p = 1; p < players(); ++p)
          if (!new_land(s.land_count, p)) break;
        land_last = s.land_count - 1;
        // No land was made, so nothing is selected and attributes that follow are reported.
        if (land_last < land_first) land_first = land_last = -1;
        player_lands = true;
        single_land = false;
        return;
      }
      case 32:
        if (!new_land(s.land_count, 0)) return;
        land_first = land_last = s.land_count - 1;
        single_land = true;
        player_lands = false;
        return;
      default: log("ERROR: Command is not valid in this frame of referance."); return;
    }
  }
  static constexpr int32_t ATTRIBUTES[] = {18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 71, 72, 73, 74, 86};
  // Foreign commands are sorted out before the check for a selected land, so they get the message
  // about the section and not the one about a missing create command.
  if (std::find(std::begin(ATTRIBUTES), std::end(ATTRIBUTES), code) == std::end(ATTRIBUTES)) {
    log("ERROR: Command is not valid in this frame of referance.");
    return;
  }
  if (land_first < 0) {
    log("ERROR: Must use a create command before braces.");
    return;
  }
  const int32_t N = int_args[0];
  const int32_t lands = land_last - land_first + 1;
  if (code == 33) {
    if (!single_land) {
      log("ERROR: Cannot set land to a certain player.");
      return;
    }
    if (N >= 0 && N <= 9 && N < players()) {
      object_set->anchors[size_t(land_first)].player = N;
      object_set->anchors[size_t(land_first)].zone = 1;
    } else if (N >= 0 && N <= 9) {
      log("NOTE: %d player does not exist, removing land.", N);
      // The selected land is the newest one, so lowering both counts removes it without moving
      // others. Nothing is selected afterwards, and further attributes in the same braces are
      // reported.
      --s.land_count;
      --object_set->anchor_count;
      land_first = land_last = -1;
      single_land = false;
    } else {
      log("ERROR: %d invalid player number.", N);
    }
    return;
  }
  if (code == 71) {
    if (!single_land) {
      log("ERROR: Cannot set player land start location.");
      return;
    }
    // Percent of the map to tiles: 25 on a map 200 wide gives x = 50. A position set here is kept
    // by random_positions() if it is not negative.
    s.lands[size_t(land_first)].x = int32_t(int64_t(N) * width / 100);
    s.lands[size_t(land_first)].y = int32_t(int64_t(int_args[1]) * height / 100);
    return;
  }
  // Numbered zones are stored shifted by 10, which keeps them clear of the small zone numbers, and
  // the land's zone is a single byte. N may therefore run from 0 to 243.
  if ((code == 28 || code == 72) && (N < 0 || N + 10 >= 254)) {
    log("ERROR: %d invalid zone.", N);
    return;
  }
  // Checked once before the loop, so a bad terrain is logged once and not for each land.
  if (code == 21 && !terrain_ok(N)) return;
  for (int32_t i = land_first; i <= land_last; ++i) {
    Random_Map_Land_Info& l = s.lands[size_t(i)];
    const int32_t player = object_set->anchors[size_t(i)].player;
    switch (code) {
      // The share is split between the selected lands: 60 percent of a 100 by 100 map for 4 lands
      // gives 10000 * 60 / 400 = 1500 tiles each. The product is 64-bit and capped before it is
      // stored.
      case 18: l.tiles = int32_t(std::clamp<int64_t>(int64_t(width) * height * N / (int64_t(lands) * 100), 0, INT32_MAX)); break;
      case 21: l.terrain = N; break;
      case 22: l.base_size = std::clamp(N, 0, 1000); break;
      // A border is a share of the map: past a whole map it means nothing more, and the
      // land frames computed from it must not overflow.
      case 23: l.area_left = width * std::clamp(N, -100, 100) / 100; break;
      // Measured from the far edge: 10 on a map 200 wide puts the right border at 180, while code
      // 23 with 10 puts the left one at 20.
      case 24: l.area_right = width - width * std::clamp(N, -100, 100) / 100; break;
      case 25: l.area_top = height * std::clamp(N, -100, 100) / 100; break;
      case 26: l.area_bottom = height - height * std::clamp(N, -100, 100) / 100; break;
      case 27: l.fuzz = uint8_t(std::clamp(N, 0, 255)); break;
      case 28: l.zone = uint8_t(N + 10); break;
      case 29:
        if (player > 0) {
          // Player 3 allied with player 1 gets zone 2, the same as player 1 itself, so both lands
          // share a zone. A player without a lower-numbered ally gets its own number plus 1.
          int32_t lowest = player;
          for (int32_t q = 1; q < player; ++q)
            if (is_ally(player, q)) {
              lowest = q;
              break;
            }
          l.zone = uint8_t(1 + lowest);
        }
        break;
      // Drawn anew for each land. The base of 2 is the zone that player 1 gets in the case above.
      case 30: l.zone = uint8_t(2 + rm_draw(players() - 1)); break;
      case 31: l.spacing = std::clamp(N, 0, 1000); break;
      // Changes the anchor and not the land: this is the number that an object entry's placement,
      // also stored as N + 10, refers to.
      case 72: object_set->anchors[size_t(i)].zone = N + 10; break;
      case 73: l.clumping = N; break;
      case 74: l.tiles = N; break;
      case 86: land_min_distance[size_t(i)] = N; break;
      default: break;
    }
  }
}

void KVO_Random_Map_Script::terrain_command(int32_t code) {
  Random_Map_Terrain_Set& s = *terrain_set;
  if (!brace) {
    if (code != 43) return;
    if (s.entry_count >= RANDOM_MAP_SET_SIZE) {
      log("ERROR: Too many terrain entries; entry ignored.");
      // With no entry selected, the attributes in the braces that follow are reported instead of
      // changing the previous entry.
      terrain_entry = -1;
      return;
    }
    if (!terrain_ok(int_args[0])) {
      terrain_entry = -1;
      return;
    }
    terrain_entry = s.entry_count++;
    Random_Map_Terrain_Info& e = s.entries[size_t(terrain_entry)];
    e = Random_Map_Terrain_Info{};
    e.tiles = width;
    e.terrain = int_args[0];
    terrain_scale[size_t(terrain_entry)] = 0;
    return;
  }
  static constexpr int32_t ATTRIBUTES[] = {18, 19, 45, 46, 73, 74, 75, 76, 77, 88, 89};
  if (std::find(std::begin(ATTRIBUTES), std::end(ATTRIBUTES), code) == std::end(ATTRIBUTES)) {
    log("ERROR: Command is not valid in this frame of referance.");
    return;
  }
  if (terrain_entry < 0) {
    log("ERROR: Must use a create command before braces.");
    return;
  }
  Random_Map_Terrain_Info& e = s.entries[size_t(terrain_entry)];
  const int32_t N = int_args[0];
  switch (code) {
    // A negative count marks a percentage. post_process() turns -10 on a 100 by 100 map into 1000
    // tiles; until then the sign tells it from the plain count of code 74.
    case 18: e.tiles = -std::clamp(N, 0, 100); break;
    case 19:
      if (terrain_ok(N)) e.base_terrain = N;
      break;
    case 45: e.clumps = N; break;
    case 46: e.spacing = std::clamp(N, 0, 1000); break;
    case 73: e.clumping = N; break;
    case 74: e.tiles = N; break;
    // Scale 2 makes post_process() scale both tiles and clumps by map area; scale 1, set by the
    // next case, scales tiles alone.
    case 75: terrain_scale[size_t(terrain_entry)] = 2; break;
    case 76: terrain_scale[size_t(terrain_entry)] = 1; break;
    case 77: e.avoid_mode = 1; break;
    case 88: e.min_elevation = N, e.max_elevation = int_args[1]; break;
    case 89: e.avoid_occupied = 1; break;
    default: break;
  }
}

void KVO_Random_Map_Script::cliff_command(int32_t code) {
  Random_Map_Cliff_Set& s = *cliff_set;
  // There are no entries here: each command sets a value of the one cliff set, with or without
  // braces, and the last one wins.
  const int32_t N = std::clamp(int_args[0], 0, 100000);
  switch (code) {
    case 35: s.min_count = N; break;
    case 36: s.max_count = N; break;
    case 37: s.min_length = N; break;
    case 38: s.max_length = N; break;
    case 39: s.turn_chance = N; break;
    case 40: s.cliff_distance = N; break;
    case 41: s.terrain_distance = N; break;
    default: log("ERROR: Command is not valid in this frame of referance."); break;
  }
}

void KVO_Random_Map_Script::object_command(int32_t code) {
  Random_Map_Object_Set& s = *object_set;
  if (!brace) {
    if (code != 48) return;
    if (s.entry_count >= RANDOM_MAP_SET_SIZE) {
      log("ERROR: Too many object entries; entry ignored.");
      object_entry = -1;
      return;
    }
    object_entry = s.entry_count++;
    Random_Map_Object_Info& e = s.entries[size_t(object_entry)];
    e = Random_Map_Object_Info{};
    e.object = int_args[0];
    return;
  }
  static constexpr int32_t ATTRIBUTES[] = {49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 78, 87, 91, 93, 94};
  if (std::find(std::begin(ATTRIBUTES), std::end(ATTRIBUTES), code) == std::end(ATTRIBUTES)) {
    log("ERROR: Command is not valid in this frame of referance.");
    return;
  }
  if (object_entry < 0) {
    log("ERROR: Must use a create command before braces.");
    return;
  }
  Random_Map_Object_Info& e = s.entries[size_t(object_entry)];
  const int32_t N = int_args[0];
  // Before grouping, count is the number of single objects. Grouping turns it into the size of one
  // group: a count of 5 becomes per_group 5 and count 1. A later change of kind leaves the numbers
  // alone.
  auto group = [&](uint8_t kind) {
    if (e.grouping == 0) {
      e.per_group = e.count;
      e.count = 1;
    }
    e.grouping = kind;
  };
  switch (code) {
    case 49: e.scaling = 1; break;
    case 50:
      // Asking for a number of groups implies tight groups if no kind was given yet. After a count
      // of 5, a 3 here means 3 groups of 5.
      if (e.grouping == 0) {
        e.per_group = e.count;
        e.grouping = 1;
      }
      e.count = N;
      break;
    case 51:
      // The same command sets the group size once grouping is on and the number of objects before
      // that, so the size may be given on either side of the grouping command.
      if (e.grouping) e.per_group = N;
      else e.count = N;
      break;
    case 52: e.group_variance = std::max(0, N); break;
    case 53: e.group_area = std::clamp(N, 0, 1000); break;
    case 54: group(1); break;
    case 55: group(2); break;
    case 56:
      if (terrain_ok(N)) e.terrain = N;
      break;
    case 57: e.owner = 0; break;
    // Zone 1 is the one that anchors of player lands carry.
    case 58: e.placement = 1; break;
    case 59:
      if (N < 0 || N + 10 >= 254) log("ERROR: %d invalid zone.", N);
      else e.placement = N + 10;
      break;
    case 60: e.min_distance = N; break;
    case 61: e.max_distance = N; break;
    case 78: e.avoid_radius = std::clamp(N, 0, 1000); break;
    case 87: e.scaling = 2; break;
    case 91: e.free_radius = std::clamp(N, 0, 1000); break;
    case 93: e.spacing = std::clamp(N, 0, 1000); break;
    case 94: e.use_variant = 1; break;
    default: break;
  }
}

void KVO_Random_Map_Script::connection_command(int32_t code) {
  Random_Map_Connection_Set& s = *connection_set;
  if (!brace) {
    if (code < 63 || code > 66) {
      log("ERROR: Command is not valid in this frame of referance.");
      return;
    }
    if (s.connection_count >= RANDOM_MAP_SET_SIZE) {
      log("ERROR: Too many connections; connection ignored.");
      connection = -1;
      return;
    }
    connection = s.connection_count++;
    s.connections[size_t(connection)] = Random_Map_Connection_Info{};
    // Kept beside the connection because the lands it joins are known only in post_process(),
    // which picks them by this code.
    connection_type[size_t(connection)] = code;
    return;
  }
  if (code < 82 || code > 85) return;
  if (connection < 0) {
    log("ERROR: Must use a create command before braces.");
    return;
  }
  Random_Map_Connection_Info& c = s.connections[size_t(connection)];
  const int32_t T = int_args[0];
  // T is used as an index into the arrays below, so it has to be in range before any of them is
  // written.
  if (!terrain_ok(T)) return;
  switch (code) {
    // Overwrites the replacement of every terrain, including single ones set before by code 83, so
    // the order in the script matters.
    case 82: c.replacement.fill(T); break;
    case 83:
      if (terrain_ok(int_args[1])) c.replacement[size_t(T)] = int_args[1];
      break;
    case 84: c.cost[size_t(T)] = float(int_args[1]); break;
    case 85:
      c.width[size_t(T)] = std::clamp(int_args[1], 0, 100);
      c.variation[size_t(T)] = std::clamp(int_args[2], 0, 100);
      break;
    default: break;
  }
}

void KVO_Random_Map_Script::elevation_command(int32_t code) {
  Random_Map_Elevation_Set& s = *elevation_set;
  if (!brace) {
    if (code != 80) return;
    const int32_t n = std::clamp(int_args[0], 0, RANDOM_MAP_SET_SIZE);
    if (s.layer_count + n > RANDOM_MAP_SET_SIZE) log("ERROR: Too many hill layers; layers ignored.");
    elevation_first = s.layer_count;
    // Makes as many layers as fit, even after the message above.
    for (int32_t k = 0; k < n && s.layer_count < RANDOM_MAP_SET_SIZE; ++k) {
      Random_Map_Elevation_Info& l = s.layers[size_t(s.layer_count)];
      // The second value rises with the layer, 1, 2, 3 and so on up to 7, and the fourth is 2 for
      // the first layer and 1 for the rest.
      l = Random_Map_Elevation_Info{width, std::min(k + 1, 7), 1, k == 0 ? 2 : 1, k, 0};
      elevation_scale[size_t(s.layer_count)] = 0;
      ++s.layer_count;
    }
    // One past the last layer, unlike land_last, which is the last land itself.
    elevation_end = s.layer_count;
    if (elevation_end <= elevation_first) elevation_first = elevation_end = -1;
    return;
  }
  static constexpr int32_t ATTRIBUTES[] = {19, 45, 74, 75, 76, 77, 81};
  if (std::find(std::begin(ATTRIBUTES), std::end(ATTRIBUTES), code) == std::end(ATTRIBUTES)) {
    log("ERROR: Command is not valid in this frame of referance.");
    return;
  }
  if (elevation_first < 0) {
    log("ERROR: Must use a create command before braces.");
    return;
  }
  const int32_t N = int_args[0];
  if (code == 19 && !terrain_ok(N)) return;
  for (int32_t i = elevation_first; i < elevation_end; ++i) {
    Random_Map_Elevation_Info& l = s.layers[size_t(i)];
    switch (code) {
      case 19: l.terrain = N; break;
      case 45: l.clumps = N; break;
      case 74: l.tiles = N; break;
      case 75: elevation_scale[size_t(i)] = 1; break;
      case 76: elevation_scale[size_t(i)] = 2; break;
      case 81:
        // The first layer keeps its own spacing; the command reaches just the layers made after it
        // in the same command.
        if (i > elevation_first) l.spacing = std::clamp(N, 0, 1000);
        break;
      default: break;
    }
  }
}

// ---- post-processing ----

void KVO_Random_Map_Script::post_process() {
  const int32_t P = players();
  teams.fill(0);
  int32_t next_team = 1;
  for (int32_t p = 1; p < P && p < int32_t(teams.size()); ++p) {
    // Teams of lower players are already set, so a player can take over the team of its lowest
    // ally. With 1 and 3 allied and 2 alone the teams are 1, 2, 1 and next_team ends at 3.
    for (int32_t q = 1; q < p; ++q)
      if (is_ally(p, q)) {
        teams[size_t(p)] = teams[size_t(q)];
        break;
      }
    if (!teams[size_t(p)]) teams[size_t(p)] = next_team++;
  }
  Random_Map_Land_Set& lands = *land_set;
  Random_Map_Object_Set& objects = *object_set;
  // Player lands go first. random_positions() then skips every land that has a position and keeps
  // the others away from them.
  place_player_lands();
  random_positions();
  const int32_t land_count = std::clamp(lands.land_count, 0, RANDOM_MAP_SET_SIZE);
  for (int32_t i = 0; i < land_count; ++i) {
    objects.anchors[size_t(i)].x = lands.lands[size_t(i)].x;
    objects.anchors[size_t(i)].y = lands.lands[size_t(i)].y;
    // Cliffs keep away from every land, while terrain and elevation below avoid just the lands
    // that belong to a player.
    if (cliff_set->avoid_count < RANDOM_MAP_SET_SIZE)
      cliff_set->avoid[size_t(cliff_set->avoid_count++)] = {lands.lands[size_t(i)].x, lands.lands[size_t(i)].y, 15};
  }
  auto add_avoid = [](auto& set, int32_t x, int32_t y) {
    if (set.avoid_count < RANDOM_MAP_SET_SIZE) set.avoid[size_t(set.avoid_count++)] = {x, y, 13, 20};
  };
  if (land_count == 0 && world) {
    // Without lands the objects gather round the starts the players already have.
    objects.anchor_count = 0;
    for (int32_t p = 1; p < int32_t(world->players.size()) && objects.anchor_count < RANDOM_MAP_SET_SIZE; ++p) {
      KVO_Player* player = world->get_player(p);
      // A player without a start view gives no anchor, so the index of an anchor need not match
      // the player number; the number is stored in the anchor.
      if (!player || player->view_tile_x < 0 || player->view_tile_y < 0) continue;
      const int32_t x = player->view_tile_x, y = player->view_tile_y;
      objects.anchors[size_t(objects.anchor_count++)] = {x, y, 1, p};
      add_avoid(*terrain_set, x, y);
      add_avoid(*elevation_set, x, y);
      if (cliff_set->avoid_count < RANDOM_MAP_SET_SIZE) cliff_set->avoid[size_t(cliff_set->avoid_count++)] = {x, y, 15};
    }
  }
  const int64_t area = int64_t(width) * height;
  for (int32_t i = 0; i < std::clamp(terrain_set->entry_count, 0, RANDOM_MAP_SET_SIZE); ++i) {
    Random_Map_Terrain_Info& e = terrain_set->entries[size_t(i)];
    // Scaled counts are meant for a map of 100 by 100 tiles: 50 tiles become 200 on a map of 200
    // by 200. Percentages, being negative, are left out.
    if (terrain_scale[size_t(i)] && e.tiles > 0) e.tiles = int32_t(std::min<int64_t>(int64_t(e.tiles) * area / 10000, INT32_MAX));
    if (terrain_scale[size_t(i)] == 2 && e.clumps > 0)
      e.clumps = int32_t(std::min<int64_t>(int64_t(e.clumps) * area / 10000, INT32_MAX));
    // Has to follow the scaling. Resolved earlier, the percentage would be a positive count and
    // would be scaled by the area a second time.
    if (e.tiles < 0) e.tiles = int32_t(std::min<int64_t>(-int64_t(e.tiles) * area / 100, INT32_MAX));
  }
  for (int32_t i = 0; i < land_count; ++i)
    if (objects.anchors[size_t(i)].player > 0) add_avoid(*terrain_set, lands.lands[size_t(i)].x, lands.lands[size_t(i)].y);
  for (int32_t i = 0; i < std::clamp(elevation_set->layer_count, 0, RANDOM_MAP_SET_SIZE); ++i) {
    Random_Map_Elevation_Info& l = elevation_set->layers[size_t(i)];
    if (elevation_scale[size_t(i)] == 1 && l.tiles > 0) l.tiles = int32_t(std::min<int64_t>(int64_t(l.tiles) * area / 10000, INT32_MAX));
    if (elevation_scale[size_t(i)] == 2 && l.clumps > 0)
      l.clumps = int32_t(std::min<int64_t>(int64_t(l.clumps) * area / 10000, INT32_MAX));
  }
  for (int32_t i = 0; i < land_count; ++i)
    if (objects.anchors[size_t(i)].player > 0) add_avoid(*elevation_set, lands.lands[size_t(i)].x, lands.lands[size_t(i)].y);
  // Connections: the points of their lands; one copy of a team connection per team.
  Random_Map_Connection_Set& links = *connection_set;
  // Fixed before the loop, which appends copies to the same list. The copies are already filled
  // and must not be visited again.
  const int32_t original = std::clamp(links.connection_count, 0, RANDOM_MAP_SET_SIZE);
  for (int32_t n = 0; n < original; ++n) {
    const int32_t type = connection_type[size_t(n)];
    auto fill = [&](Random_Map_Connection_Info& c, int32_t team) {
      c.point_count = 0;
      for (int32_t i = 0; i < land_count; ++i) {
        const int32_t player = objects.anchors[size_t(i)].player;
        const bool player_land = player > 0;
        // Codes 65 and 66 join all lands, 63 all player lands, and 64 just the player lands of the
        // given team.
        const bool wanted = type >= 65 || (player_land && (type == 63 || teams[size_t(std::min(player, RANDOM_MAP_SET_SIZE))] == team));
        if (wanted && c.point_count < RANDOM_MAP_SET_SIZE)
          c.points[size_t(c.point_count++)] = {lands.lands[size_t(i)].x, lands.lands[size_t(i)].y};
      }
    };
    if (type != 64) {
      fill(links.connections[size_t(n)], 0);
      continue;
    }
    const Random_Map_Connection_Info model = links.connections[size_t(n)];
    // The entry itself serves team 1 and copies are added for the others: with teams 1, 2, 1 there
    // is one copy, for team 2. When the set is full the remaining teams get none.
    fill(links.connections[size_t(n)], 1);
    for (int32_t team = 2; team < next_team && links.connection_count < RANDOM_MAP_SET_SIZE; ++team) {
      Random_Map_Connection_Info& copy = links.connections[size_t(links.connection_count++)];
      copy = model;
      fill(copy, team);
    }
  }
}

void KVO_Random_Map_Script::random_positions() {
  Random_Map_Land_Set& s = *land_set;
  const int32_t count = std::clamp(s.land_count, 0, RANDOM_MAP_SET_SIZE);
  for (int32_t i = 0; i < count; ++i) {
    Random_Map_Land_Info& l = s.lands[size_t(i)];
    // Already placed by the script or by place_player_lands().
    if (l.x >= 0 && l.y >= 0) continue;
    // The base reaches base_size to each side, so both margins are taken off: an area from 0 to
    // 100 with a base of 3 leaves a range of 94, and offset 0 puts the centre at 3.
    const int32_t rx = l.area_right - l.area_left - 2 * l.base_size;
    const int32_t ry = l.area_bottom - l.area_top - 2 * l.base_size;
    bool placed = false;
    for (int32_t tries = 0; tries < 990 && !placed; ++tries) {
      int32_t ox = 0, oy = 0;
      // A corner ninth is drawn again; a range below 1 takes offset 0 without a draw.
      for (int32_t redraw = 0; redraw < 990; ++redraw) {
        ox = rx >= 1 ? rm_draw(rx) : 0;
        oy = ry >= 1 ? rm_draw(ry) : 0;
        // For a range of 94 the middle third is 31 to 62. One coordinate in its middle third is
        // enough, which rules out the four corner squares of the area and keeps the edges.
        const bool middle_x = ox >= rx / 3 && ox <= 2 * rx / 3, middle_y = oy >= ry / 3 && oy <= 2 * ry / 3;
        if (middle_x || middle_y || (rx < 1 && ry < 1)) break;
      }
      const int32_t x = l.area_left + l.base_size + ox, y = l.area_top + l.base_size + oy;
      bool clear = true;
      for (int32_t j = 0; j < count && clear; ++j) {
        const Random_Map_Land_Info& o = s.lands[size_t(j)];
        // Lands without a position yet are passed over; when their turn comes they are tested
        // against this one.
        if (j == i || o.x < 0 || o.y < 0) continue;
        // A minimum distance given for this land replaces the computed one, even when it is
        // smaller. Otherwise bases of 3 and 4 with spacings of 2 and 5 need 3 + 4 + 5 = 12 tiles.
        const int32_t D = land_min_distance[size_t(i)] >= 0 ? land_min_distance[size_t(i)]
                                                            : l.base_size + o.base_size + std::max(l.spacing, o.spacing);
        // The distance is measured per axis, so the blocked area is a square: being D tiles apart
        // in x alone is enough.
        if (std::abs(x - o.x) < D && std::abs(y - o.y) < D) clear = false;
      }
      if (clear) {
        l.x = x;
        l.y = y;
        placed = true;
      }
    }
    // No free position was found in all the tries, so the land goes to the centre of the map
    // without a distance test. Every land thus has a position when post_process() copies them.
    if (!placed) {
      l.x = width / 2;
      l.y = height / 2;
    }
  }
}
