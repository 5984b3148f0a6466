// The computer players' rule files: the one rule engine of a game, the 54 built-in files
// written to "data\load\" for a game with computer players, their checksum in a
// multiplayer game, their deletion in every game, the copies a scenario embeds, and the
// default recipients of the local player's chat.
//
// Names of embedded files come from scenario files, which are outside data: only plain
// names of 1 to 64 characters from [A-Za-z0-9_-] are written out; any other name's content
// is read and dropped.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/kvo_rule_actions.h"
#include "ai/kvo_rule_constants.h"
#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_strategy_ai.h"
#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/compressed_stream.h"
#include "app/core/program_info.h"
#include "app/core/resource_file.h"
#include "app/setup_seams.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

namespace {
constexpr const char* RULE_FILES[VORSK_World::RULE_FILE_COUNT] = {
    "age-advancement", "aggressive", "airbase", "animal", "attack", "building-count", "carbon", "cheats",
    "civ-loads", "combat-arm", "constants", "deathmatch", "defensive", "difficulty-loads", "dip-boomer",
    "dip-bully", "dip-feeder", "diplomacy", "fishboat", "food", "fortress", "ground", "groups",
    "heavy-weapons", "homebase", "init-goals", "veyl-temple", "map-loads", "map-terms", "mech-factory",
    "military-population", "monument", "no-diplomacy", "nova", "ore", "population", "randomgame",
    "research-center", "research", "rush", "shipyard", "sn-gather", "sn-homebase", "sn-soldiers", "spaceport",
    "supplement", "tower", "troop-center", "war-center", "warboat-island", "warboat", "monument-kill",
    "monument-rush", "resign"};
// An embedded file larger than this is damage: no rule file comes near it.
constexpr int32_t MAX_EMBEDDED_SIZE = 1 << 24;
constexpr int32_t RULE_SET_CAPACITY = 1000;

std::string ai_folder(basegame* g) {
  return g && g->prog_info ? g->prog_info->folder(program_info::AI_FOLDER) : "";
}

bool has_computer_player(const VORSK_World& w) {
  for (size_t i = 1; i < w.players.size(); ++i)
    if (w.players[i] && w.players[i]->is_computer_player()) return true;
  return false;
}

// XOR of the file's whole little-endian 32-bit words; a tail of fewer than 4 bytes is not read.
uint32_t file_checksum(const std::string& path) {
  std::FILE* f = platform::open_file(path, "rb");
  if (!f) return 0;
  uint32_t sum = 0;
  uint8_t w[4];
  while (std::fread(w, 1, 4, f) == 4) sum ^= uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24;
  std::fclose(f);
  return sum;
}

std::vector<uint8_t> read_whole(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = platform::open_file(path, "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < size_t(MAX_EMBEDDED_SIZE))
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  if (bytes.size() > size_t(MAX_EMBEDDED_SIZE)) bytes.resize(size_t(MAX_EMBEDDED_SIZE));
  return bytes;
}
}  // namespace

const char* VORSK_World::rule_file_name(int32_t i) { return i >= 0 && i < RULE_FILE_COUNT ? RULE_FILES[i] : nullptr; }

bool VORSK_World::is_plain_rule_name(std::string_view name) { return KVO_Rule_Reader::is_plain_name(name); }

namespace {
// Unit names in a player's rules convert to the units of its civilisation's style.
void set_player_styles(VORSK_World& w) {
  w.rule_system->player_style = [&w](int32_t player) -> int32_t {
    const KVO_Player* p = player >= 0 && size_t(player) < w.players.size() ? w.players[size_t(player)].get() : nullptr;
    return p ? p->style : 0;
  };
}
}  // namespace

void VORSK_World::create_rule_system() {
  delete_rule_system();
  rule_system = new KVO_Rule_Reader(2500, 120, 100, 8);
  rule_context = create_ai_rule_system(this, rule_system);
  set_player_styles(*this);
  register_ai_script_facts(this, rule_system);
  register_ai_script_actions(this, rule_system);
  rule_system->refresh_facts();
}

bool VORSK_World::register_rule_words() {
  if (!rule_system || !rule_system->ok || !rule_context) return false;
  set_player_styles(*this);
  register_ai_script_facts(this, rule_system);
  register_ai_script_actions(this, rule_system);
  rule_system->refresh_facts();
  if (!rule_system->check_rules()) return false;
  // Each computer player's strategy module names its own set; a set that is not in use, or
  // that another player names, is damage.
  player_rule_sets.fill(-1);
  std::vector<int32_t> taken;
  for (size_t i = 1; i < players.size() && i < player_rule_sets.size(); ++i) {
    auto* p = dynamic_cast<VORSK_Player*>(players[i].get());
    if (!p || !p->is_computer_player() || !p->ai) continue;
    const int32_t slot = p->ai->strategy_ai.rule_set;
    if (slot < 0) continue;
    if (!rule_system->rule_set(slot) || std::find(taken.begin(), taken.end(), slot) != taken.end()) return false;
    taken.push_back(slot);
    player_rule_sets[i] = slot;
    p->ai->strategy_ai.reader = rule_system;
  }
  return true;
}

void VORSK_World::delete_rule_system() {
  // The state points at the engine: it goes first.
  delete_ai_rule_system(rule_context);
  rule_context = nullptr;
  delete rule_system;
  rule_system = nullptr;
  player_rule_sets.fill(-1);
}

void VORSK_World::define_rule_symbols() { define_ai_script_symbols(*this, true, player_rule_sets); }

std::string VORSK_World::rule_folder() {
  const std::string own = platform::private_folder();
  return own.empty() ? std::string("data\\load\\") : own + "load/";
}

int32_t VORSK_World::extract_rule_files() {
  const std::string folder = rule_folder();
  platform::create_directories(folder);
  int32_t written = 0;
  for (int32_t i = 0; i < RULE_FILE_COUNT; ++i)
    if (extract_resource_to_file(resource_type_bina, uint32_t(FIRST_RULE_FILE + i), folder,
                                 std::string(RULE_FILES[i]) + ".per"))
      ++written;
  return written;
}

namespace {
// Every computer player's strategy module holds a rule set; the players' words are defined,
// then each reads its rules from the rule folder (the built-in files and a scenario's embedded
// ones) or the AI folder. A script that fails leaves its player without rules and shows the
// error at the player's next strategy update. With `only` set, just those players read theirs:
// the others keep the rules (and the rule state) they play with.
void load_rule_scripts(VORSK_World& w, const std::vector<int32_t>* only = nullptr) {
  if (!w.rule_system) return;
  KVO_Rule_Reader& r = *w.rule_system;
  std::vector<VORSK_Player*> readers;
  for (size_t i = 1; i < w.players.size() && i < w.player_rule_sets.size(); ++i) {
    auto* p = dynamic_cast<VORSK_Player*>(w.players[i].get());
    if (!p || !p->is_computer_player() || !p->ai) continue;
    VORSK_Strategy_AI& s = p->ai->strategy_ai;
    if (s.reader != &r || s.rule_set < 0) s.attach(p->ai.get(), false);
    w.player_rule_sets[i] = s.rule_set;
    if (s.rule_set < 0) continue;
    if (only && std::find(only->begin(), only->end(), int32_t(i)) == only->end()) continue;
    r.clear_rule_set(s.rule_set);
    readers.push_back(p);
  }
  define_ai_script_symbols(w, false, w.player_rule_sets);
  for (VORSK_Player* p : readers) {
    VORSK_Strategy_AI& s = p->ai->strategy_ai;
    s.load_rules();
    w.rule_read_errors[size_t(p->player_number)] = s.error.bytes();
  }
}
}  // namespace

void VORSK_World::reload_rule_files() {
  extract_rule_files();
  load_rule_scripts(*this);
}

void VORSK_World::read_rule_files_of(const std::vector<int32_t>& numbers) {
  if (numbers.empty()) return;
  extract_rule_files();
  load_rule_scripts(*this, &numbers);
}

void VORSK_World::take_rule_files() {
  const bool computers = has_computer_player(*this);
  if (rule_system) {
    extract_rule_files();
    load_rule_scripts(*this);
  } else if (computers) {
    extract_rule_files();
  }
  const bool checksum = game_object && game_object->is_multiplayer() && computers;
  const std::string folder = rule_folder();
  std::vector<platform::File_Info> listed = platform::list_directory(folder + "*.per");
  if (listed.size() > size_t(MAX_LISTED_RULE_FILES)) listed.resize(size_t(MAX_LISTED_RULE_FILES));
  for (const platform::File_Info& f : listed) {
    if (f.is_directory) continue;
    const std::string path = folder + f.name;
    if (checksum) rule_file_checksum ^= int32_t(file_checksum(path));
    platform::remove_file(path);
  }
}

char* VORSK_World::note_included_rule_file(char* buffer, size_t size, const char* name) {
  std::snprintf(buffer, size, "%s%s.per", ai_folder(game_object).c_str(), name ? name : "");
  const std::string n = name ? name : "";
  const bool known = std::any_of(included_rule_files.begin(), included_rule_files.end(),
                                 [&](const std::string& s) { return s == n; });
  if (!known && included_rule_files.size() < MAX_INCLUDED_RULE_FILES && n.size() < 260) included_rule_files.push_back(n);
  return buffer;
}

void VORSK_World::write_embedded_rule_files(int h) {
  included_rule_files.clear();
  rule_error = KVO_Rule_Reader::Error_Record{}.bytes();
  rule_error_flag = 0;
  // A rule engine of its own reads each player's rules, so the files they take are known.
  KVO_Rule_Reader reader(2500, 120, 100, 8);
  const std::unique_ptr<KVO_Rule_Script_State, void (*)(KVO_Rule_Script_State*)> context(
      create_ai_rule_system(this, &reader), delete_ai_rule_system);
  if (game_object) context->copy_game_settings(*game_object);
  register_ai_script_facts(this, &reader);
  register_ai_script_actions(this, &reader);
  reader.refresh_facts();
  const KVO_Scenario* info = scenario_info;
  for (int32_t c = 1; info && c < int32_t(players.size()) && c < 9; ++c) {
    const std::string file = info->get_file_kind_name(KVO_Scenario::RULES, c - 1);
    const uint8_t choice = info->get_rules_choice(c - 1);
    if (file.empty() || choice == 1 || choice == 2) continue;
    const int32_t set = reader.add_rule_set(RULE_SET_CAPACITY);
    KVO_Rule_Reader::Error_Record error;
    if (!reader.read_rule_file(c, set, file.c_str(),
                               [this](char* b, size_t n, const char* name) { return note_included_rule_file(b, n, name); },
                               error)) {
      rule_error_flag = 1;
      rule_error = error.bytes();
    }
    reader.clear_rule_set(set);
  }
  cs::write_i32(h, included_rule_files.empty() ? 0 : 1);
  cs::write_i32(h, rule_error_flag);
  if (rule_error_flag) cs::write(h, rule_error.data(), uint32_t(rule_error.size()));
  if (!included_rule_files.empty()) {
    cs::write_i32(h, int32_t(included_rule_files.size()));
    const std::string folder = ai_folder(game_object);
    for (const std::string& name : included_rule_files) {
      cs::write_i32(h, int32_t(name.size() + 1));
      cs::write(h, name.c_str(), uint32_t(name.size() + 1));
      const std::vector<uint8_t> content = read_whole(folder + name + ".per");
      cs::write_i32(h, int32_t(content.size()));
      if (!content.empty()) cs::write(h, content.data(), uint32_t(content.size()));
    }
  }
  included_rule_files.clear();
}

bool VORSK_World::read_embedded_rule_files(int h) {
  const int32_t files = cs::read_i32(h);
  const int32_t error = cs::read_i32(h);
  if (stream_read_failed || (files != 0 && files != 1) || (error != 0 && error != 1)) return false;
  rule_error_flag = uint8_t(error);
  if (error) cs::read(h, rule_error.data(), uint32_t(rule_error.size()));
  if (!files) return !stream_read_failed;
  const int32_t count = cs::read_i32(h);
  if (stream_read_failed || count < 0 || count > int32_t(MAX_INCLUDED_RULE_FILES)) return false;
  const bool editor = game_object && game_object->game_mode == 7;
  std::vector<uint8_t> content;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = cs::read_i32(h);
    // A name with its end lies within the 260 bytes of a table entry.
    if (stream_read_failed || n < 1 || n > 260) return false;
    std::string name(size_t(n), '\0');
    cs::read(h, name.data(), uint32_t(n));
    name.resize(std::strlen(name.c_str()));
    const int32_t size = cs::read_i32(h);
    if (stream_read_failed || size < 0 || size > MAX_EMBEDDED_SIZE) return false;
    content.resize(size_t(size));
    if (size > 0) cs::read(h, content.data(), uint32_t(size));
    if (stream_read_failed) return false;
    if (editor || !is_plain_rule_name(name)) continue;
    const std::string folder = rule_folder();
    platform::create_directories(folder);
    const std::string path = folder + name + ".per";
    std::FILE* f = platform::open_file(path, "wb");
    if (!f) continue;
    const bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    if (std::fclose(f) != 0 || !ok) platform::remove_file(path);
  }
  return true;
}

void VORSK_World::record_chat_taunt(int sender_slot, const char* recipients, const std::string& text) {
  if (!rule_context || !game_object || !recipients) return;
  // Read as the taunt player reads a line's number.
  const char* p = !text.empty() && text[0] == '!' ? text.c_str() + 1 : text.c_str();
  const long taunt = std::strtol(p, nullptr, 10);
  if (taunt < 1 || taunt > 256) return;
  const int sender = game_object->get_slot_player(sender_slot);
  for (int slot = 1; slot <= 9; ++slot)
    if (recipients[slot - 1] == 'Y') rule_context->record_taunt(sender, game_object->get_slot_player(slot), int32_t(taunt));
}

void VORSK_World::set_chat_groups() {
  basegame* g = game_object;
  if (!g) return;
  const int m = seam::comm_my_player_number(*g);
  auto active = [&](int slot) {
    const int s = seam::comm_player_state(*g, slot);
    return s == 2 || s == 4;
  };
  const int t = m >= 1 && m <= 9 ? g->get_team(m - 1) : 1;
  const int p = m >= 1 ? g->get_slot_player(m) : -1;
  bool grouped = false;
  for (int j = 1; j <= 8; ++j)
    if (j != m && active(j) && ((t > 1 && g->get_team(j - 1) == t) || g->get_slot_player(j) == p)) grouped = true;
  if (the_chat_log)
    for (int k = 1; k <= 8; ++k) {
      if (!active(k)) continue;
      const bool to = !grouped || g->get_team(k - 1) == t || g->get_slot_player(k) == p;
      the_chat_log->set_recipient(k, to ? 1 : 0);
    }
  for (size_t i = 0; i < players.size() && i < 9; ++i) g->clear_player_countdown(int(i));
}
