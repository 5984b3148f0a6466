// The strategy module: the player's rule set, its reading, the error dialog, the update that
// evaluates the rules, the victory-type resets and the saved record.
#include "ai/vorsk_strategy_ai.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/kvo_rule_actions.h"
#include "ai/kvo_rule_script_state.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_master_static_object.h"
#include "platform/files.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "world/kvo_player.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_world.h"

namespace {
// Ties a group number to the strategic numbers that go back to their defaults with it.
struct Group_Reset {
  int32_t group;
  std::vector<int32_t> numbers;
};
// Both ends are included, so span(50, 56) gives seven numbers; when a is greater than b the list
// is empty.
std::vector<int32_t> span(int32_t a, int32_t b) {
  std::vector<int32_t> v;
  for (int32_t i = a; i <= b; ++i) v.push_back(i);
  return v;
}
std::vector<int32_t> join(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
// The strategic numbers each resettable group puts back, in the order they are set.
const std::vector<Group_Reset>& group_table() {
  // Built on the first call and shared after that. Groups 28, 30 and 41 have no numbers but keep
  // their rows, because reset_group reports success for a group it finds here. Number 229 is in no
  // row, since reset_group sets it separately.
  static const std::vector<Group_Reset> table = {
      {1, {162, 161, 0,   1,   2,   3,   4,   5,   35,  100, 225, 117, 118, 119, 120, 156, 159, 158, 157, 160, 142, 148, 149,
           203, 163, 164, 166, 165, 167, 179, 222, 212, 213, 214, 224, 169, 170, 171, 172, 173, 190, 191, 192, 193, 204}},
      {2, join({{16, 26, 36, 17, 27, 40, 37, 93, 94, 98, 131, 143, 21, 226, 227, 228, 223}, span(230, 240), {6, 241}})},
      {12, {18}},
      {13, {19}},
      {14, {20}},
      {16, {22, 72, 57, 92}},
      {17, {23}},
      {18, {24}},
      {21, {25, 28, 38, 39}},
      {22, {29}},
      {23, {32, 145}},
      {24, {34}},
      {25, {75}},
      {26, {41}},
      {27, {43, 44, 42, 45}},
      {28, {}},
      {30, {}},
      {41, {}},
      {29, {102, 103, 104, 134}},
      {31, {135, 136, 200}},
      {32, join({span(50, 56), {70}})},
      {33, {58, 59, 60}},
      {34, {61, 62, 63}},
      {35, {66, 216}},
      {36, {67, 68, 69}},
      {37, {71}},
      {38, {73, 74}},
      {39, {76}},
      {40, join({span(77, 83), span(106, 111), {89, 90, 122, 123, 144, 184, 185}})},
      {42, {86, 87, 202, 168}},
      {43, {101, 155, 186, 187, 194, 196, 197, 188, 195, 189, 198, 199, 215, 217, 218, 219, 221}},
      {44, {99}},
      {45, {105}},
      {46, {112}},
      {47, {114, 115, 116, 146, 147}},
      {48, join({span(124, 130), {132, 133, 178, 201}})},
      {49, {138, 139, 140, 141}},
  };
  return table;
}

// A value already present keeps its first position, so the order of first insertion survives.
void add_unique(std::vector<int32_t>& list, int32_t v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

// Gives null for a null AI, for an AI without a world and for a world of another type, so callers
// test the result before using it.
VORSK_World* world_of(const VORSK_Main_Decision_AI* ai) { return ai ? dynamic_cast<VORSK_World*>(ai->world()) : nullptr; }

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
}  // namespace

VORSK_Strategy_AI::VORSK_Strategy_AI(int32_t player) : VORSK_AI_Member(1008, "Strategy AI", player) {}

// A restored AI asks the reader for no new rule set, because load takes the index of its set from
// the record. Without a world or its rule system the reader stays null, and update then evaluates
// nothing.
void VORSK_Strategy_AI::attach(VORSK_Main_Decision_AI* owner, bool restored) {
  main_ai = owner;
  VORSK_World* w = world_of(owner);
  reader = w ? w->rule_system : nullptr;
  if (reader && !restored) rule_set = reader->new_rule_set(RULES);
}

// The path only decides whether base becomes the rule file name; its text is not kept here. The
// two names are handled separately: an empty name returns 0 and leaves the set name alone, yet the
// file name may already have changed.
int VORSK_Strategy_AI::set_rule_file(const std::string& name, const std::string& path, const std::string& base) {
  if (!path.empty()) rule_file_name = cut(base, LONGEST_NAME);
  if (name.empty()) return 0;
  rule_set_name = cut(name, LONGEST_SET_NAME);
  return 1;
}

// Tries the program's AI folder first by opening the file there, then falls back to the world's
// rule folder without checking that the file exists. A missing file therefore shows up only when
// the reader opens it. The "RandomGame" test looks at the player's own rule file, not at the name
// asked for, so it sends every lookup made for that rule file straight to the world's folder.
char* VORSK_Strategy_AI::find_rule_file(char* buffer, size_t size, const char* name) const {
  const VORSK_World* w = world_of(main_ai);
  const basegame* g = w ? w->game_object : nullptr;
  if (rule_file_name != "RandomGame" && g && g->prog_info) {
    std::snprintf(buffer, size, "%s%s.per", g->prog_info->folder(program_info::AI_FOLDER), name);
    if (std::FILE* f = platform::open_file(buffer, "rb")) {
      std::fclose(f);
      return buffer;
    }
  }
  std::snprintf(buffer, size, "%s%s.per", VORSK_World::rule_folder().c_str(), name);
  return buffer;
}

// Returns 1 when the rules were read or when no rule file is named, and 0 on failure. A failure is
// not shown here: it sets error_pending, and the next update that has a reader opens the dialog.
int VORSK_Strategy_AI::load_rules() {
  error_pending = 0;
  if (rule_file_name.empty()) return 1;
  // Starts from an empty record so that the line or word of an earlier failure cannot appear in
  // the new message.
  error = KVO_Rule_Reader::Error_Record{};
  if (reader && rule_set >= 0 &&
      reader->read_rules(player_number, rule_set, rule_file_name.c_str(),
                         [this](char* b, size_t n, const char* name) { return find_rule_file(b, n, name); }, error))
    return 1;
  if (reader && rule_set >= 0) reader->clear_rule_set(rule_set);
  // Without a reader nothing could be read: report it as the file that would not open.
  if (!reader || rule_set < 0) error.file = rule_file_name, error.code = KVO_Rule_Reader::OPEN_FAILED;
  error_pending = 1;
  return 0;
}

int32_t VORSK_Strategy_AI::update(int32_t) {
  ++refresh_counter;
  // A negative counter postpones the refresh: from -3 the next updates give -2, -1 and 0, and the
  // third one refreshes. The refresh sets the counter to 0, so from then on it runs at every
  // update.
  if (refresh_counter >= 0) refresh_victory_condition();
  VORSK_World* w = world_of(main_ai);
  KVO_Player* p = main_ai ? main_ai->player : nullptr;
  // The context belongs to the world, not to this module, so it is pointed at this player before
  // the rules are evaluated.
  if (w && w->rule_context) {
    w->rule_context->set_rule_context(p);
    set_action_context(*w->rule_context);
  }
  if (!reader) return 1;
  // The update that shows the error evaluates no rules. Showing it clears the flag, so later
  // updates go on to the evaluation.
  if (error_pending) {
    show_script_error();
    return 1;
  }
  if (!p || p->game_status != 0 || rule_set < 0) return 1;
  const uint32_t start = w ? w->ai_time_ms() : 0;
  reader->evaluate_rules(rule_set, &evaluation_result);
  last_evaluation_ms = w ? int32_t(w->ai_time_ms() - start) : 0;
  return 1;
}

// Only the first objective counts. With no player, victory data or objectives the type is 11, and
// the targets, corners and values keep what they held.
void VORSK_Strategy_AI::refresh_victory_condition() {
  refresh_counter = 0;
  KVO_Player* p = main_ai ? main_ai->player : nullptr;
  const KVO_Victory_Objective* o =
      p && p->victory && !p->victory->objectives.empty() ? &p->victory->objectives.front() : nullptr;
  int32_t type = 11;
  if (o) {
    type = o->kind;
    if (o->object) target_a = o->object->id, target_a_master = o->object->master ? o->object->master->id : -1;
    if (o->second_object)
      target_b = o->second_object->id, target_b_master = o->second_object->master ? o->second_object->master->id : -1;
    corner_1 = {o->x0, o->y0, 1.0f, corner_1[3]};
    corner_2 = {o->x1, o->y1, 1.0f, corner_2[3]};
    value_1 = o->count, value_2 = o->amount;
  }
  // Resets happen only when the type changes. Resetting at every update would overwrite the
  // strategic numbers that the player's rules have set since.
  if (type != victory_type) apply_victory_type(type);
}

void VORSK_Strategy_AI::apply_victory_type(int32_t type) {
  victory_type = type;
  groups = join({{1, 2}, span(12, 14), span(16, 18), span(21, 49)});
  // Every group listed above has a row in the table, so with a main AI and a type from 0 to 12,
  // including the default 11, all of them are reset. A type outside that range changes no number
  // and puts them all in kept_groups.
  for (int32_t g : groups) add_unique(reset_group(g, type) ? reset_groups : kept_groups, g);
}

int VORSK_Strategy_AI::reset_group(int32_t group, int32_t type) {
  if (type < 0 || type > 12 || !main_ai) return 0;
  VORSK_Tactical_AI& t = main_ai->tactical_ai;
  // Number 229 goes first because it governs how the others are set, the same order as in
  // set_default_strategic_numbers.
  t.set_strategic_number(229, default_strategic_number(229));
  for (const Group_Reset& g : group_table())
    if (g.group == group) {
      for (int32_t n : g.numbers) t.set_strategic_number(n, default_strategic_number(n));
      return 1;
    }
  return 0;
}

std::string VORSK_Strategy_AI::script_error_text() const {
  char text[1024];
  const char* message = KVO_Rule_Reader::error_message(error.code);
  // A line of -1 means the error has no line, as when the file would not open, so the text leaves
  // the line number out.
  if (error.line != -1)
    std::snprintf(text, sizeof text, "                                           %s\n\n    %s %d\n    %s  %s.per\n    %s %d: %s",
                  "AI Script Error", "Player", int(player_number), "File", error.file.c_str(), "Line", int(error.line),
                  message);
  else
    std::snprintf(text, sizeof text, "                                           %s\n\n    %s %d\n    %s  %s.per\n    %s",
                  "AI Script Error", "Player", int(player_number), "File", error.file.c_str(), message);
  std::string s = text;
  // Added after the formatting, so the fixed buffer does not limit the word.
  if (!error.word.empty()) s += ": " + error.word;
  return s;
}

void VORSK_Strategy_AI::show_script_error() {
  // Cleared first, so each failed load is shown once. The text and the count are kept even when
  // the current panel is not a panel_ez and no dialog opens.
  error_pending = 0;
  last_error_text = script_error_text();
  ++errors_shown;
  if (auto* p = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel()))
    p->popup_ok_dialog(last_error_text.c_str(), "OKDialog", 450, 180, 1);
}

// ---- saved record ------------------------------------------------------------------------------

namespace {
void write_list(KVO_Byte_Writer& w, const std::vector<int32_t>& list) {
  w.i32(int32_t(list.size()));
  for (int32_t v : list) w.i32(v);
}
bool read_list(KVO_Byte_Reader& r, std::vector<int32_t>& list) {
  list.clear();
  const int32_t n = r.i32();
  // The count is checked before the loop, so a damaged one cannot drive a huge read.
  if (!r.ok() || n < 0 || n > VORSK_Strategy_AI::MAX_LOADED_LIST) return false;
  // Repeated values are dropped, so the list can end up shorter than its stored count.
  for (int32_t i = 0; i < n; ++i) add_unique(list, r.i32());
  return r.ok();
}
}  // namespace

// The fields have no tags, so load must read them in exactly this order. The name is stored as its
// length and then its bytes, without a terminator.
void VORSK_Strategy_AI::save(KVO_Byte_Writer& w) const {
  w.i32(victory_type);
  w.i32(target_a), w.i32(target_b), w.i32(target_b_master);
  for (float f : corner_1) w.f32(f);
  for (float f : corner_2) w.f32(f);
  w.i32(value_1), w.i32(value_2), w.i32(refresh_counter);
  w.i32(spare_word);
  w.i32(int32_t(rule_set_name.size()));
  w.write(rule_set_name.data(), uint32_t(rule_set_name.size()));
  write_list(w, groups);
  write_list(w, reset_groups);
  write_list(w, kept_groups);
  w.i32(rule_set);
}

bool VORSK_Strategy_AI::load(KVO_Byte_Reader& r) {
  victory_type = r.i32();
  target_a = r.i32(), target_b = r.i32(), target_b_master = r.i32();
  for (float& f : corner_1) f = r.f32();
  for (float& f : corner_2) f = r.f32();
  value_1 = r.i32(), value_2 = r.i32(), refresh_counter = r.i32();
  spare_word = r.i32();
  const int32_t n = r.i32();
  // Far longer than any name is damage; a long one is cut as the set-up cuts it.
  if (!r.ok() || n < 0 || n > MAX_LOADED_NAME) return false;
  std::string name(size_t(n), '\0');
  if (n > 0) r.bytes(name.data(), uint32_t(n));
  // Going through c_str() ends the name at its first zero byte before it is cut to length.
  rule_set_name = cut(name.c_str(), LONGEST_SET_NAME);
  if (!read_list(r, groups) || !read_list(r, reset_groups) || !read_list(r, kept_groups)) return false;
  rule_set = r.i32();
  // The record holds no rule file name, so load_rules after a load returns 1 without reading
  // anything.
  rule_file_name.clear();
  evaluation_result = 0, last_evaluation_ms = 0, error_pending = 0;
  // An index of -1 means no rule set, and update skips the evaluation for it; anything outside -1
  // to 7 refuses the record.
  return r.ok() && rule_set >= -1 && rule_set < 8;
}
