// Research definitions and a player's research state.
#include "world/vorsk_research.h"

#include <algorithm>

#include "app/core/compressed_stream.h"
#include "app/core/record_io.h"
#include "world/world_text_report.h"

namespace {

// Written at both ends of the research list and of a player's state. The stream constructors read
// these bytes past, so leaving one out would shift the fields that follow.
constexpr std::uint8_t MARKER = 11;
constexpr int ATTR_RESEARCHES_DONE = 21;
constexpr int ATTR_NOTHING_LEFT = 39;
// A value of 0 or below in this attribute leaves costs unscaled, as scaled() passes the amount
// through then.
constexpr int ATTR_COST_FACTOR = 85;
constexpr int ATTR_TIME_FACTOR = 86;
constexpr int ATTR_SPENT_ON_RESEARCH = 99;
// Works as a switch: a value above 0 halves the price of research 62, however large the value is.
constexpr int ATTR_HALF_RIVAL_COST = 197;
constexpr int RIVAL_RESEARCH = 62;
// Ids 0 to this one skip the cost factor. The id itself is also refused by can_afford and
// add_progress, so it is reached through complete() or a scan and not by being started.
constexpr int LAST_AGE = 3;

// Applied to the display name alone; the script name keeps its underscores.
std::string spaces_for_underscores(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

}  // namespace

// ---- The list ------------------------------------------------------------------------------

VORSK_Research_List::VORSK_Research_List(int stream) {
  using cs = compressed_stream;
  cs::read_u8(stream);
  int n = cs::read_i16(stream);
  // With a count of zero or less there are no records, so the closing marker comes next and the
  // list stays empty.
  if (n <= 0 || stream_read_failed) {
    cs::read_u8(stream);
    return;
  }
  // Grown as records are read: a damaged count costs only the records the file holds.
  for (int k = 0; k < n; ++k) {
    VORSK_Research_Def& d = defs_.emplace_back();
    // The reads from here on must keep the field order of write(), which differs from the field
    // order of the text source.
    for (auto& r : d.required) r = cs::read_i16(stream);
    for (int i = 0; i < 3; ++i) {
      d.cost_resource[i] = cs::read_i16(stream);
      d.cost_amount[i] = cs::read_i16(stream);
      d.cost_used[i] = cs::read_u8(stream);
    }
    d.required_count = cs::read_i16(stream);
    d.civilization = cs::read_i16(stream);
    d.kept_without_bonuses = cs::read_i16(stream);
    d.location = cs::read_i16(stream);
    d.name_string_id = cs::read_i16(stream);
    d.command_string_id = cs::read_i16(stream);
    d.research_time = cs::read_i16(stream);
    d.effect = cs::read_i16(stream);
    d.research_kind = cs::read_i16(stream);
    d.icon = cs::read_i16(stream);
    d.button = cs::read_u8(stream);
    d.help_string_id = cs::read_i32(stream);
    d.help_page_id = cs::read_i32(stream);
    d.hotkey_id = cs::read_i32(stream);
    d.name = cs::read_counted_text(stream);
    d.script_name = cs::read_counted_text(stream);
    if (stream_read_failed) break;
  }
  cs::read_u8(stream);
  // Completing a research completes its prerequisites first: a cycle would never end.
  if (stream_read_failed || find_cycle() >= 0) {
    defs_.clear();
    stream_read_failed = 1;
  }
}

void VORSK_Research_List::write(int stream) const {
  using cs = compressed_stream;
  cs::write_u8(stream, MARKER);
  // The count is stored in 16 signed bits, which is why load_text refuses more than 32767
  // researches.
  cs::write_i16(stream, count());
  for (const auto& d : defs_) {
    for (auto r : d.required) cs::write_i16(stream, r);
    for (int i = 0; i < 3; ++i) {
      cs::write_i16(stream, d.cost_resource[i]);
      cs::write_i16(stream, d.cost_amount[i]);
      cs::write_u8(stream, d.cost_used[i]);
    }
    cs::write_i16(stream, d.required_count);
    cs::write_i16(stream, d.civilization);
    cs::write_i16(stream, d.kept_without_bonuses);
    cs::write_i16(stream, d.location);
    cs::write_i16(stream, d.name_string_id);
    cs::write_i16(stream, d.command_string_id);
    cs::write_i16(stream, d.research_time);
    cs::write_i16(stream, d.effect);
    cs::write_i16(stream, d.research_kind);
    cs::write_i16(stream, d.icon);
    cs::write_u8(stream, d.button);
    cs::write_i32(stream, d.help_string_id);
    cs::write_i32(stream, d.help_page_id);
    cs::write_i32(stream, d.hotkey_id);
    // A name that is empty is stored as none (length 0).
    if (d.name.empty()) cs::write_i16(stream, 0); else cs::write_counted_text(stream, d.name);
    if (d.script_name.empty()) cs::write_i16(stream, 0); else cs::write_counted_text(stream, d.script_name);
  }
  cs::write_u8(stream, MARKER);
}

// The new table is built aside and moved in as the last step, so a failed load leaves the
// definitions this list already had. Checks run in this order: header, each definition, gaps in
// the numbering, then cycles.
bool VORSK_Research_List::load_text(std::string_view file_name, World_Text_Report* report) {
  World_Text_Report local;
  // A caller may pass no report; the local one takes its place so that the error calls below need
  // no null check.
  if (!report) report = &local;
  auto text = read_world_text(file_name, report);
  if (!text) return false;
  KVO_Text_Scanner in(*text);
  std::int32_t size = 0, lines = 0;
  // Called for its side effect of moving on to the first field, so that the header's line number
  // is the right one for the missing-definition error further down.
  in.at_end();
  const int header_line = in.line();
  if (!in.integer(size) || !in.integer(lines)) {
    if (in.at_end()) {  // an empty file is an empty table
      defs_.clear();
      return true;
    }
    report->error(file_name, in.line(), "research header: expected the count and the number of lines");
    return false;
  }
  if (size < 0 || size > 32767) {
    report->error(file_name, in.line(), "research count out of range 0..32767");
    return false;
  }
  // Sized up front because definitions may come in any order: each is stored under the number it
  // carries, and the flags show repeats and gaps.
  std::vector<VORSK_Research_Def> defs(static_cast<std::size_t>(size));
  std::vector<bool> defined(defs.size(), false);
  for (int l = 0; l < lines; ++l) {
    in.at_end();  // to the next field, so that the line is the definition's own
    in.clear_failure();
    int line = in.line();
    std::int32_t number = 0;
    VORSK_Research_Def d;
    std::string name, script;
    std::int16_t button = 0;
    // The chain stops at the first field that fails. This order is the text file's own: location
    // comes last in this group and the required ids follow it, while the stream puts the required
    // ids first.
    bool ok = in.integer(number) && in.word(name) && in.word(script) && in.short_integer(d.required_count) &&
              in.short_integer(d.civilization) && in.short_integer(d.kept_without_bonuses) &&
              in.short_integer(d.research_time) && in.short_integer(d.effect) && in.short_integer(d.research_kind) &&
              in.short_integer(d.icon) && in.short_integer(button) && in.short_integer(d.location);
    for (auto& r : d.required) ok = ok && in.short_integer(r);
    for (int i = 0; i < 3; ++i) {
      std::int16_t used = 0;
      ok = ok && in.short_integer(d.cost_resource[i]) && in.short_integer(d.cost_amount[i]) && in.short_integer(used);
      d.cost_used[i] = static_cast<std::uint8_t>(used);
    }
    ok = ok && in.short_integer(d.name_string_id) && in.short_integer(d.command_string_id) &&
         in.integer(d.help_string_id) && in.integer(d.help_page_id) && in.integer(d.hotkey_id);
    if (!ok) {
      // The scanner's own line is the more exact one when it has it, since a definition may run
      // over several lines; otherwise the line where the definition began is reported.
      if (in.failure_line() > 0)
        report->error(file_name, in.failure_line(), "research definition cannot be read: " + in.failure());
      else
        report->error(file_name, line, "research definition cannot be read");
      return false;
    }
    // Must come before the number is used as an index below. With a count of 2 the accepted
    // numbers are 0 and 1.
    if (number < 0 || number >= size) {
      report->error(file_name, line, "research number " + std::to_string(number) + " outside 0.." +
                                         std::to_string(size - 1));
      return false;
    }
    if (defined[static_cast<std::size_t>(number)]) {
      report->error(file_name, line, "research " + std::to_string(number) + " defined twice");
      return false;
    }
    d.button = static_cast<std::uint8_t>(button);
    d.name = spaces_for_underscores(name);
    // The word None stands for no script name, because a field read as a word cannot be left
    // blank; the member then stays empty.
    if (script != "None") d.script_name = script;
    defs[static_cast<std::size_t>(number)] = std::move(d);
    defined[static_cast<std::size_t>(number)] = true;
  }
  // Every declared research needs its definition: an empty slot would be a research that
  // nothing describes, completed at once in every game.
  auto missing = std::find(defined.begin(), defined.end(), false);
  if (missing != defined.end()) {
    report->error(file_name, header_line,
                  "research " + std::to_string(missing - defined.begin()) + " is not defined (the header declares " +
                      std::to_string(size) + " researches and " + std::to_string(lines) + " definitions)");
    return false;
  }
  // find_cycle works on a list's own table, so the candidate definitions go into a temporary list
  // first and this one is not touched until they pass.
  VORSK_Research_List check;
  check.defs_ = std::move(defs);
  int cycle = check.find_cycle();
  if (cycle >= 0) {
    report->error(file_name, 0, "research " + std::to_string(cycle) + " requires itself through its prerequisites");
    return false;
  }
  defs_ = std::move(check.defs_);
  return true;
}

// Uses its own stack, so a long prerequisite chain costs heap and not call depth. If 4 requires 5
// and 5 requires 4, the walk marks 4, then 5, meets 4 still marked 1 and returns 4. A research
// that lists itself is found in the same way.
int VORSK_Research_List::find_cycle() const {
  // Depth-first over the required ids: 0 unvisited, 1 on the current path, 2 finished.
  std::vector<std::uint8_t> mark(defs_.size(), 0);
  std::vector<std::pair<int, int>> stack;  // research, next required slot
  for (int start = 0; start < count(); ++start) {
    if (mark[start]) continue;
    stack.push_back({start, 0});
    mark[start] = 1;
    while (!stack.empty()) {
      // These are references into the stack's top element. The push below may move the elements,
      // so neither name may be used after it; the slot is advanced before that point.
      auto& [n, slot] = stack.back();
      if (slot >= 6) {
        mark[n] = 2;
        stack.pop_back();
        continue;
      }
      int r = defs_[n].required[slot++];
      // Unused slots hold -1, and ids outside the table count as no prerequisite here.
      if (!valid(r)) continue;
      // Mark 2 falls through both tests: two researches sharing one finished prerequisite are no
      // cycle.
      if (mark[r] == 1) return r;
      if (mark[r] == 0) {
        mark[r] = 1;
        stack.push_back({r, 0});
      }
    }
  }
  return -1;
}

bool VORSK_Research_List::apply_effect(int n, Research_Player& player) const {
  if (!valid(n)) return false;
  if (defs_[n].effect >= 0) player.apply_effect(defs_[n].effect);
  return true;
}

std::string VORSK_Research_List::get_name(int n) const { return valid(n) ? defs_[n].name : std::string(); }
std::string VORSK_Research_List::get_script_name(int n) const {
  return valid(n) ? defs_[n].script_name : std::string();
}
// The number getters from here on answer -1 for an id outside the table; the two name getters
// above answer an empty string.
int VORSK_Research_List::get_name_string_id(int n) const { return valid(n) ? defs_[n].name_string_id : -1; }
int VORSK_Research_List::get_command_string_id(int n) const { return valid(n) ? defs_[n].command_string_id : -1; }
int VORSK_Research_List::get_button(int n) const { return valid(n) ? defs_[n].button : -1; }
int VORSK_Research_List::get_help_string_id(int n) const { return valid(n) ? defs_[n].help_string_id : -1; }
int VORSK_Research_List::get_help_page_id(int n) const { return valid(n) ? defs_[n].help_page_id : -1; }
int VORSK_Research_List::get_hotkey_id(int n) const { return valid(n) ? defs_[n].hotkey_id : -1; }
int VORSK_Research_List::get_icon(int n) const { return valid(n) ? defs_[n].icon : -1; }

// Read straight from the definition. A player's price comes from VORSK_Player_Research::get_cost,
// which adds that player's changes and factor.
Research_Costs VORSK_Research_List::get_costs(int n) const {
  Research_Costs out;
  if (!valid(n)) return out;
  const auto& d = defs_[n];
  for (int i = 0; i < 3; ++i) {
    if (!d.cost_used[i]) continue;
    out[i].amount = d.cost_amount[i];
    out[i].resource = d.cost_amount[i] < 1 ? std::int16_t(-1) : d.cost_resource[i];
  }
  return out;
}

// ---- A player's state ----------------------------------------------------------------------

VORSK_Player_Research::VORSK_Player_Research(const VORSK_Research_List& list, Research_Player& player, bool update)
    : entries_(static_cast<std::size_t>(list.count())), list_(&list), player_(&player) {
  // The scan can complete researches at once, for example one with no prerequisites and a research
  // time of 0. Effects are then applied to the player within this constructor, so the player must
  // be ready for such calls.
  if (update) update_states();
}

// Takes the saved states as they stand and runs no scan, so loading applies no effect to the
// player. The entry count comes from the stream and may differ from the list's; valid() therefore
// checks both.
VORSK_Player_Research::VORSK_Player_Research(int stream, const VORSK_Research_List& list, Research_Player& player)
    : list_(&list), player_(&player) {
  using cs = compressed_stream;
  cs::read_u8(stream);
  int n = cs::read_i16(stream);
  // The test for a positive count has to precede the resize, as a negative one would turn into a
  // huge unsigned size.
  if (n > 0 && !stream_read_failed) {
    entries_.resize(static_cast<std::size_t>(n));
    for (auto& e : entries_) {
      e.progress = cs::read_f32(stream);
      e.state = cs::read_i16(stream);
      for (auto& c : e.cost_change) c = cs::read_i16(stream);
      e.time_change = cs::read_i16(stream);
      if (stream_read_failed) break;
    }
  }
  cs::read_u8(stream);
}

void VORSK_Player_Research::write(int stream) const {
  using cs = compressed_stream;
  cs::write_u8(stream, MARKER);
  cs::write_i16(stream, count());
  for (const auto& e : entries_) {
    cs::write_f32(stream, e.progress);
    cs::write_i16(stream, e.state);
    for (auto c : e.cost_change) cs::write_i16(stream, c);
    cs::write_i16(stream, e.time_change);
  }
  cs::write_u8(stream, MARKER);
}

std::int16_t VORSK_Player_Research::get_state(int n) const {
  // Both out-of-range answers are -1, the value of RESEARCH_DISABLED (0xffff is -1 in 16 signed
  // bits). An empty prerequisite slot thus never looks done.
  if (n < 0) return -1;
  if (n >= count()) return static_cast<std::int16_t>(0xffff);
  return entries_[n].state;
}

float VORSK_Player_Research::cost_factor(int n, bool with_rivals) {
  // A factor of 0 tells scaled() to leave the amount alone, so the ages cost their base amount
  // plus the player's change, whatever attribute 85 says.
  if (n >= 0 && n <= LAST_AGE) return 0;
  float factor = player_->get_attribute(ATTR_COST_FACTOR);
  if (!with_rivals || n != RIVAL_RESEARCH) return factor;
  // The lower bound of 1 keeps the price from dropping to nothing without rivals. With a total of
  // 40 and a cost factor of 0, which counts as 1 here, the result is 40, or 20 when attribute 197
  // is positive.
  int rivals = std::clamp(player_->get_rival_total(), 1, 150);
  float f = static_cast<float>(rivals) * (factor > 0 ? factor : 1.0f);
  if (player_->get_attribute(ATTR_HALF_RIVAL_COST) > 0) f /= 2;
  return f;
}

namespace {
// The product is cut towards zero: 75 at a factor of 0.5 gives 37.
std::int16_t scaled(int amount, float factor) {
  if (factor > 0) return static_cast<std::int16_t>(static_cast<std::int32_t>(static_cast<float>(amount) * factor));
  return static_cast<std::int16_t>(amount);
}
}  // namespace

Research_Costs VORSK_Player_Research::get_cost(int n) {
  Research_Costs out;
  if (!valid(n)) return out;
  const auto& d = *list_->get(n);
  float factor = cost_factor(n, true);
  for (int i = 0; i < 3; ++i) {
    if (!d.cost_used[i]) continue;
    std::int16_t amount = d.cost_amount[i];
    if (d.cost_resource[i] >= 0) amount = scaled(d.cost_amount[i] + entries_[n].cost_change[i], factor);
    out[i].amount = amount;
    // An amount reduced below 1 loses its resource, and can_afford and start skip such a cost. A
    // large reduction therefore makes a cost free but does not pay the player.
    out[i].resource = amount < 1 ? std::int16_t(-1) : d.cost_resource[i];
  }
  return out;
}

bool VORSK_Player_Research::can_afford(int n, int* blocking, bool less_reserved, bool less_escrow) {
  if (!valid(n) || n == LAST_AGE || entries_[n].state != RESEARCH_AVAILABLE) {
    // Here -1 means that no resource is to blame: the id is invalid, is age 3, or is not in the
    // available state.
    if (blocking) *blocking = -1;
    return false;
  }
  for (const auto& c : get_cost(n)) {
    if (c.resource < 0) continue;
    float stock = player_->get_attribute(c.resource);
    // Reserved and escrow amounts exist for resources 0 to 3; a cost may name a higher attribute,
    // which must not be passed to those calls.
    if (c.resource <= 3) {
      if (less_reserved) stock -= player_->get_reserved_amount(c.resource);
      if (less_escrow) stock -= player_->get_escrow_amount(c.resource);
    }
    if (stock < static_cast<float>(c.amount)) {
      // The first short cost in slot order is the one reported. On success the caller's variable
      // is left as it was.
      if (blocking) *blocking = c.resource;
      return false;
    }
  }
  return true;
}

bool VORSK_Player_Research::start(int n, bool pay, int* blocking, int location) {
  if (!valid(n)) {
    if (blocking) *blocking = -1;
    return false;
  }
  const auto& d = *list_->get(n);
  // The check applies when both sides name a location; a negative value on either side lets the
  // research start anywhere.
  if (location >= 0 && d.location >= 0 && location != d.location) return false;
  if (!can_afford(n, blocking, false, false)) {
    if (blocking) *blocking = -1;
    return false;
  }
  // Without pay this is a plain test: neither the stock nor the research state changes.
  if (pay) {
    for (const auto& c : get_cost(n)) {
      if (c.resource < 0) continue;
      float stock = player_->get_attribute(c.resource);
      float amount = static_cast<float>(c.amount);
      if (stock < amount) {
        // What the stock lacks is paid from Nova.
        player_->set_attribute(c.resource, 0);
        player_->set_attribute(3, player_->get_attribute(3) - (amount - stock));
      } else {
        player_->set_attribute(c.resource, stock - amount);
      }
    }
    entries_[n].state = RESEARCH_IN_PROGRESS;
  }
  return true;
}

// True means that the research goes on. False covers both a refused call and a research that has
// just been completed, so a caller that must tell them apart has to look at the state.
bool VORSK_Player_Research::add_progress(int n, float amount) {
  if (!valid(n) || n == LAST_AGE || entries_[n].state != RESEARCH_IN_PROGRESS) return false;
  auto& e = entries_[n];
  e.progress += amount;
  float total = static_cast<float>(list_->get(n)->research_time);
  float time_factor = player_->get_attribute(ATTR_TIME_FACTOR);
  if (time_factor > 0) total *= time_factor;
  // The player's change is added after scaling: a time of 60, a factor of 0.5 and a change of 10
  // need 40 progress. Reaching the total exactly completes the research.
  total += static_cast<float>(e.time_change);
  if (total > e.progress) return true;
  complete(n);
  return false;
}

bool VORSK_Player_Research::cancel(int n, bool refund) {
  if (!valid(n) || entries_[n].state != RESEARCH_IN_PROGRESS) return false;
  auto& e = entries_[n];
  if (refund) {
    const auto& d = *list_->get(n);
    // The rival count is left out: research 62 with a base of 100 and a factor of 1 gives back
    // 100, whatever the count was.
    float factor = cost_factor(n, false);
    for (int i = 0; i < 3; ++i) {
      if (!d.cost_used[i] || d.cost_resource[i] < 0) continue;
      // Worked out from the present change and factor, since an entry does not record what was
      // paid.
      std::int16_t back = scaled(d.cost_amount[i] + e.cost_change[i], factor);
      player_->set_attribute(d.cost_resource[i], player_->get_attribute(d.cost_resource[i]) + back);
    }
  }
  e.state = RESEARCH_AVAILABLE;
  // Scans compare progress with the research time, so progress left behind would still count after
  // the cancel.
  e.progress = 0;
  return true;
}

// Refusing done and disabled researches keeps an effect from being applied a second time when a
// completion is asked for again.
bool VORSK_Player_Research::completable(int n) const {
  if (!valid(n)) return false;
  std::int16_t s = entries_[n].state;
  return s == RESEARCH_NOT_AVAILABLE || s == RESEARCH_AVAILABLE || s == RESEARCH_IN_PROGRESS;
}

bool VORSK_Player_Research::complete(int n) {
  if (!completable(n)) return false;
  std::vector<Cascade_Step> work;
  begin_complete(n, work);
  run_cascade(work);
  return true;
}

// The state is set first so that the queued scan sees n as a finished prerequisite. The list is
// worked from its end, so the scan, pushed last, runs before the finish step. Callers must have
// made sure that n may be completed.
void VORSK_Player_Research::begin_complete(int n, std::vector<Cascade_Step>& work) {
  entries_[n].state = RESEARCH_DONE;
  list_->apply_effect(n, *player_);
  work.push_back({Cascade_Step::FINISH, n});
  work.push_back({Cascade_Step::SCAN, 0});
}

void VORSK_Player_Research::finish_complete(int n) {
  const auto& d = *list_->get(n);
  // Researches without a location or a button are left out of both totals.
  if (d.location >= 0 && d.button != 0) {
    player_->set_attribute(ATTR_RESEARCHES_DONE, player_->get_attribute(ATTR_RESEARCHES_DONE) + 1);
    int spent = 0;
    // The cost is computed afresh after the effect and the nested scan have run, so it reflects
    // any changes they made, and it is counted even if nothing was paid.
    for (const auto& c : get_cost(n)) spent += c.amount;
    player_->set_attribute(ATTR_SPENT_ON_RESEARCH,
                           player_->get_attribute(ATTR_SPENT_ON_RESEARCH) + static_cast<float>(spent));
  }
  if (n >= 1 && n <= LAST_AGE) player_->record_age_event(n - 1);
  if (n >= 0 && n <= LAST_AGE && player_->is_computer_player() && player_->difficulty() == 0) {
    // The hardest computer players get a bonus at every age.
    int first = n == 0 ? 91 : 0;
    for (int a = first; a < first + 4; ++a) player_->set_attribute(a, player_->get_attribute(a) + 500);
  }
}

// Suppose 6 needs just 5 and takes no time. Completing 5 queues finish 5 and a scan; the scan
// reaches 6, stays on the list and has finish 6 and a new scan put above it. The new scan ends, 6
// is finished, the old scan resumes after 6, and 5 is finished last.
void VORSK_Player_Research::run_cascade(std::vector<Cascade_Step>& work) {
  while (!work.empty()) {
    if (work.back().kind == Cascade_Step::SCAN) {
      run_scan(work);
    } else {
      int n = work.back().n;
      work.pop_back();
      finish_complete(n);
    }
  }
}

void VORSK_Player_Research::run_scan(std::vector<Cascade_Step>& work) {
  // The step is copied: completing a research pushes onto the list and may move it.
  const std::size_t at = work.size() - 1;
  Cascade_Step step = work[at];
  int civ = player_->civilization();
  // j refers to the step's own position, so saving the step also saves where to resume. The list
  // is checked as well because a loaded state may hold more entries than it.
  for (int& j = step.n; j < count() && list_->valid(j); ++j) {
    auto& e = entries_[j];
    if (step.resume) {
      // Back from completing j: its state decides what is left, as after a nested call.
      step.resume = false;
      if (e.state == RESEARCH_NOT_AVAILABLE || e.state == RESEARCH_AVAILABLE) step.left = true;
      continue;
    }
    if (e.state == RESEARCH_IN_PROGRESS) step.left = true;
    if (e.state == RESEARCH_DISABLED || e.state == RESEARCH_IN_PROGRESS || e.state == RESEARCH_DONE) continue;
    const auto& d = *list_->get(j);
    // A civilization of 0 or less is open to everyone. A research of the player's own civilization
    // is still foreign when bonuses are off and it is not marked as kept.
    bool foreign = d.civilization > 0 &&
                   (d.civilization != civ || (!player_->civilization_bonuses() && d.kept_without_bonuses == 0));
    int type = player_->game_type();
    if (foreign || (j == RIVAL_RESEARCH && (type == 1 || type == 2))) {
      // Later scans pass over a disabled research, so it stays that way until enable() or
      // reset_all() lifts it.
      e.state = RESEARCH_DISABLED;
      continue;
    }
    int done = 0;
    for (auto r : d.required) {
      if (r != -1 && get_state(r) == RESEARCH_DONE && list_->valid(r)) ++done;
    }
    // The required count may be lower than the number of listed ids: with three listed and a count
    // of 2, any two will do. A count of 0 is met at once.
    if (done < d.required_count) {
      // Takes back availability after a prerequisite has lost its done state.
      if (e.state == RESEARCH_AVAILABLE) e.state = RESEARCH_NOT_AVAILABLE;
    } else if (static_cast<float>(d.research_time + e.time_change) <= e.progress) {
      step.resume = true;
      // The step must be stored before begin_complete pushes onto the list. The scan it queues
      // starts again at 0, so lower ids that j has just unlocked are picked up too.
      work[at] = step;
      begin_complete(j, work);
      return;
    } else if (e.state == RESEARCH_NOT_AVAILABLE) {
      e.state = RESEARCH_AVAILABLE;
    }
    if (e.state == RESEARCH_NOT_AVAILABLE || e.state == RESEARCH_AVAILABLE) step.left = true;
  }
  // This scan is the last element again here, since whatever was pushed above it has been worked
  // off.
  work.pop_back();
  // Written once: a value of 1 or more is left alone, and nothing in this class lowers it again.
  if (!step.left && player_->get_attribute(ATTR_NOTHING_LEFT) < 1) player_->set_attribute(ATTR_NOTHING_LEFT, 1);
}

void VORSK_Player_Research::complete_with_prerequisites(int n) {
  // Depth first over the required researches, each completed after its own prerequisites.
  // The list refuses prerequisite cycles; the depth bound keeps a damaged state finite.
  if (!valid(n)) return;
  struct Visit {
    int n;
    int slot;
  };
  std::vector<Visit> stack{{n, 0}};
  while (!stack.empty()) {
    Visit& v = stack.back();
    if (v.slot < 6) {
      // The slot moves on before the push below, which may move the stack's elements and leave v
      // dangling. All listed prerequisites are visited, even when the required count asks for
      // fewer.
      int r = list_->get(v.n)->required[static_cast<std::size_t>(v.slot++)];
      std::int16_t s = get_state(r);
      if (valid(r) && s >= RESEARCH_NOT_AVAILABLE && s <= RESEARCH_IN_PROGRESS &&
          static_cast<int>(stack.size()) <= count())
        stack.push_back({r, 0});
      continue;
    }
    int done = v.n;
    stack.pop_back();
    // Does nothing when the cascade of an earlier completion has already finished this research,
    // or when it is disabled.
    complete(done);
  }
}

// Covers the researches that list n directly, together with whatever else those require. Research
// 62 is left out. The result is true for a valid id even if n was already done.
bool VORSK_Player_Research::complete_with_dependents(int n) {
  if (!valid(n)) return false;
  complete(n);
  for (int j = 0; j < count(); ++j) {
    if (j == RIVAL_RESEARCH || !list_->valid(j)) continue;
    const auto& req = list_->get(j)->required;
    if (std::find(req.begin(), req.end(), n) != req.end()) complete_with_prerequisites(j);
  }
  return true;
}

// A negative id means all researches. Done ones keep their state.
void VORSK_Player_Research::disable(int n) {
  for (int j = 0; j < count(); ++j) {
    if ((n < 0 || j == n) && entries_[j].state != RESEARCH_DONE) entries_[j].state = RESEARCH_DISABLED;
  }
}

// Puts the research back to not available; the next update_states decides whether its
// prerequisites make it available or its civilization disables it again.
void VORSK_Player_Research::enable(int n) {
  for (int j = 0; j < count(); ++j) {
    if ((n < 0 || j == n) && entries_[j].state == RESEARCH_DISABLED) entries_[j].state = RESEARCH_NOT_AVAILABLE;
  }
}

bool VORSK_Player_Research::clear_state(int n) {
  if (!valid(n) || entries_[n].state <= 0) return false;
  entries_[n].state = RESEARCH_NOT_AVAILABLE;
  return true;
}

// clear_state changes one entry alone; the scan then rates the other researches against the new
// state.
bool VORSK_Player_Research::make_unavailable(int n) {
  if (!clear_state(n)) return false;
  update_states();
  return true;
}

// Progress and the cost and time changes stay. Disabled researches are reset too, and a call to
// update_states is needed to work out which are available.
void VORSK_Player_Research::reset_all() {
  for (auto& e : entries_) e.state = RESEARCH_NOT_AVAILABLE;
}

void VORSK_Player_Research::set_cost_change(int n, int resource, int amount, bool add) {
  if (!valid(n)) return;
  const auto& d = *list_->get(n);
  for (int i = 0; i < 3; ++i) {
    if (!d.cost_used[i] || d.cost_resource[i] != resource) continue;
    // Without add, the amount is the wanted base price and is stored as a difference: a base of
    // 100 and an amount of 80 store -20. Either way the former change is replaced, and the first
    // cost using the resource is the one changed.
    entries_[n].cost_change[i] = static_cast<std::int16_t>(add ? amount : amount - d.cost_amount[i]);
    return;
  }
}

void VORSK_Player_Research::set_time_change(int n, int time, bool add) {
  if (!valid(n)) return;
  // Same rule as for costs: a base time of 60 set to 45 stores -15. No scan runs here, so a
  // research that this makes complete waits for the next scan or progress step.
  entries_[n].time_change = static_cast<std::int16_t>(add ? time : time - list_->get(n)->research_time);
}

// More than a refresh: researches whose time is already covered are completed on the way, with
// their effects and attribute changes.
void VORSK_Player_Research::update_states() {
  std::vector<Cascade_Step> work{{Cascade_Step::SCAN, 0}};
  run_cascade(work);
}

int VORSK_Player_Research::get_progress_percent(int n) const {
  if (!valid(n)) return 0;
  const auto& e = entries_[n];
  int total = list_->get(n)->research_time + e.time_change;
  // A time of 50, a change of -10 and a progress of 10 give 25. The test for a positive total
  // keeps the division from a zero divisor; such a research reads 0 until it is done.
  if (e.state == RESEARCH_IN_PROGRESS && total > 0) return static_cast<int>(e.progress * 100.0f / static_cast<float>(total));
  if (e.state == RESEARCH_DONE) return 100;
  return 0;
}
