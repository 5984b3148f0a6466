// The rule engine at run time (see the header).
#include "ai/kvo_rule_system.h"

#include <utility>

#include "app/core/compressed_stream.h"

using cs = compressed_stream;

namespace {
// Checked only when a saved engine is read; the other constructor takes the set count it is given.
constexpr int32_t MAX_SLOTS = 8;
// Shared by add_string, which cuts to it, and the restoring constructor, which refuses longer
// strings. The two must agree, or a saved engine could fail to load.
constexpr int32_t MAX_STRING = 255;
// get_string returns a reference, so its answer for a bad index has to be an object that outlives
// the call.
const std::string EMPTY;
}  // namespace

// A kind 1 fact calls back at every use. A kind 2 fact calls back once and then repeats its value
// until evaluate_rules clears the evaluated flag. For other kinds the cached value is returned
// untouched; refresh_facts updates it for kind 3. A fact without a callback gives 0.
int32_t KVO_Rule_Fact::evaluate(const int32_t* args) {
  if (kind == 1) {
    value = callback ? callback(parameter_count & 0xff, args) : 0;
  } else if (kind == 2 && !evaluated) {
    value = callback ? callback(0, args) : 0;
    evaluated = 1;
  }
  return value;
}

// An element carries four argument words, so an action that declares more is skipped rather than
// run with too few.
void KVO_Rule_Action::perform(const int32_t* args) const {
  if (parameter_count <= 4 && callback) callback(parameter_count, args);
}

// The capacities are limits for the add functions, not reservations. groups_ runs parallel to
// sets_: the same slot number indexes both, so they must stay the same size.
KVO_Rule_System::KVO_Rule_System(int32_t strings, int32_t facts, int32_t actions, int32_t sets)
    : string_capacity_(strings), fact_capacity_(facts), action_capacity_(actions) {
  sets_.resize(size_t(sets < 0 ? 0 : sets));
  groups_.resize(sets_.size());
  for (size_t i = 0; i < sets_.size(); ++i) sets_[i].slot = int32_t(i);
}

bool KVO_Rule_System::valid_slot(int32_t slot) const {
  return slot >= 0 && slot < int32_t(sets_.size()) && sets_[size_t(slot)].in_use;
}

const KVO_Rule_Set* KVO_Rule_System::rule_set(int32_t slot) const {
  return valid_slot(slot) ? &sets_[size_t(slot)] : nullptr;
}

const KVO_Rule_Group_Index* KVO_Rule_System::rule_groups(int32_t slot) const {
  return valid_slot(slot) ? &groups_[size_t(slot)] : nullptr;
}

// Returns the string's index. Text is cut to 255 bytes, so a 300-byte string loses its last 45,
// and a full table gives -1.
int32_t KVO_Rule_System::add_string(const std::string& text) {
  if (int32_t(strings_.size()) >= string_capacity_) return -1;
  strings_.push_back(text.substr(0, MAX_STRING));
  return int32_t(strings_.size()) - 1;
}

// The returned id is the fact's position, and rule elements refer to it by that number.
// Registration order therefore decides what a stored rule means.
int32_t KVO_Rule_System::add_fact(int32_t kind, int32_t parameter_count, KVO_Rule_Callback callback) {
  if (int32_t(facts_.size()) >= fact_capacity_) return -1;
  KVO_Rule_Fact f;
  f.kind = kind;
  f.parameter_count = parameter_count;
  f.callback = std::move(callback);
  facts_.push_back(std::move(f));
  return int32_t(facts_.size()) - 1;
}

int32_t KVO_Rule_System::add_action(int32_t parameter_count, KVO_Rule_Callback callback) {
  if (int32_t(actions_.size()) >= action_capacity_) return -1;
  KVO_Rule_Action a;
  // The count is kept in one byte, so -1 becomes 255, which perform then refuses as being over
  // four.
  a.parameter_count = uint8_t(parameter_count);
  a.callback = std::move(callback);
  actions_.push_back(std::move(a));
  return int32_t(actions_.size()) - 1;
}

int32_t KVO_Rule_System::new_rule_set(int32_t capacity) {
  // Rule ids and group links are int16, so a set may not hold more rules than that type can
  // number.
  if (capacity < 0 || capacity > INT16_MAX) return -1;
  for (size_t i = 0; i < sets_.size(); ++i) {
    if (sets_[i].in_use) continue;
    sets_[i] = KVO_Rule_Set{1, int32_t(i), int16_t(capacity), {}};
    groups_[i] = KVO_Rule_Group_Index{KVO_Rule_Group_Index::STEP, 0,
                                      std::vector<int16_t>(size_t(KVO_Rule_Group_Index::STEP), -1)};
    return int32_t(i);
  }
  return -1;
}

// The slot stays in use and keeps its capacity, so new_rule_set will not hand it out again. Group
// numbers given out earlier lapse, because the group count returns to 0.
int KVO_Rule_System::clear_rule_set(int32_t slot) {
  if (!valid_slot(slot)) return 0;
  KVO_Rule_Set& s = sets_[size_t(slot)];
  s.rules.clear();
  groups_[size_t(slot)] = KVO_Rule_Group_Index{KVO_Rule_Group_Index::STEP, 0,
                                               std::vector<int16_t>(size_t(KVO_Rule_Group_Index::STEP), -1)};
  return 1;
}

// Stores a copy of the rule and returns its id, which is its index in the set. The in_use, id and
// next fields of the argument are overwritten, while enabled is kept as given. A group number that
// does not exist is no error: the rule is added without a group.
int32_t KVO_Rule_System::add_rule(int32_t slot, int32_t group, const KVO_Rule& rule) {
  if (!valid_slot(slot)) return -1;
  KVO_Rule_Set& s = sets_[size_t(slot)];
  if (int32_t(s.rules.size()) >= s.capacity) return -1;
  KVO_Rule r = rule;
  r.in_use = 1;
  r.id = int16_t(s.rules.size());
  r.next = -1;
  KVO_Rule_Group_Index& g = groups_[size_t(slot)];
  if (group >= 0 && group < g.count) {
    // New rules go to the front of the group's list. With rules 0 and 3 added to one group, the
    // head is 3, rule 3 links to 0 and rule 0 ends with -1. The list only serves switching groups
    // on and off; evaluation follows the ids.
    r.next = g.heads[size_t(group)];
    g.heads[size_t(group)] = r.id;
  }
  s.rules.push_back(r);
  return r.id;
}

int32_t KVO_Rule_System::new_rule_group(int32_t slot) {
  if (!valid_slot(slot)) return -1;
  KVO_Rule_Group_Index& g = groups_[size_t(slot)];
  if (g.count >= g.capacity) {
    // Heads grow by 100 at a time. The 101st group raises the capacity from 100 to 200, and once
    // it stands at 2000 a further group is refused with -1.
    if (g.capacity + KVO_Rule_Group_Index::STEP > KVO_Rule_Group_Index::MAX) return -1;
    g.capacity = int16_t(g.capacity + KVO_Rule_Group_Index::STEP);
    g.heads.resize(size_t(g.capacity), -1);
  }
  return g.count++;
}

const std::string& KVO_Rule_System::get_string(int32_t index) const {
  return index >= 0 && index < int32_t(strings_.size()) ? strings_[size_t(index)] : EMPTY;
}

int32_t KVO_Rule_System::get_current_rule_id() const { return current_rule_ ? current_rule_->id : -1; }

// Works only from a callback during evaluate_rules; outside a pass there is no current rule and it
// returns 0. The enabled flag is read before a rule's conditions, so the running rule still
// finishes its remaining actions and is passed over from the next pass on.
int KVO_Rule_System::disable_current_rule() {
  if (!current_rule_) return 0;
  current_rule_->enabled = 0;
  return 1;
}

namespace {
// Follows the group's linked rules and sets their enabled flag. A null set, which is the state
// outside a pass, or an unknown group gives 0; an empty group succeeds without changing anything.
int set_group(KVO_Rule_Set* set, KVO_Rule_Group_Index* groups, int32_t group, int32_t enabled) {
  if (!set || !groups || group < 0 || group >= groups->count) return 0;
  // A loaded list is checked to stay inside its set; the bound also ends a cycle.
  size_t steps = 0;
  for (int16_t id = groups->heads[size_t(group)]; id >= 0 && size_t(id) < set->rules.size() && steps <= set->rules.size();
       id = set->rules[size_t(id)].next, ++steps)
    set->rules[size_t(id)].enabled = enabled;
  return 1;
}
}  // namespace

// The group number belongs to the set being evaluated. A change made by an action reaches rules
// later in the same pass, since each rule's flag is read when its turn comes.
int KVO_Rule_System::disable_rule_group(int32_t group) { return set_group(current_set_, current_groups_, group, 0); }
int KVO_Rule_System::enable_rule_group(int32_t group) { return set_group(current_set_, current_groups_, group, 1); }

// evaluate_rules does not call this, so kind 3 facts keep the value of the last refresh across
// passes until the caller refreshes them.
void KVO_Rule_System::refresh_facts() {
  for (KVO_Rule_Fact& f : facts_)
    if (f.kind == 3) f.value = f.callback ? f.callback(0, nullptr) : 0;
}

bool KVO_Rule_System::evaluate_condition(KVO_Rule& rule, int32_t& i) {
  if (i < 0 || i >= rule.element_count) return false;
  const KVO_Rule_Element& e = rule.elements[size_t(i++)];
  switch (e.kind) {
    case KVO_Rule_Element::FACT:
      if (e.id < 0 || e.id >= int32_t(facts_.size())) return false;
      return facts_[size_t(e.id)].evaluate(e.args.data()) != 0;
    // Operands follow their operator directly. The elements AND, NOT, fact 5, fact 7 read as (not
    // 5) and 7, and the cursor moves from 0 to 4. NOT must return before the second read, or it
    // would swallow the next condition.
    case KVO_Rule_Element::LOGIC: {
      const bool a = evaluate_condition(rule, i);
      if (e.id == NOT) return !a;
      // Both operands always run: facts may count or bind on every call.
      const bool b = evaluate_condition(rule, i);
      switch (e.id) {
        case AND: return a && b;
        case XOR: return a != b;
        case OR: return a || b;
        case NOR: return !a && !b;
        case XNOR: return a == b;
        case NAND: return !(a && b);
        default: return false;
      }
    }
    case KVO_Rule_Element::LIST: {
      if (i >= rule.element_count || rule.elements[size_t(i)].kind != KVO_Rule_Element::COUNT) return false;
      const int32_t n = rule.elements[size_t(i++)].id;
      bool all = true, any = false;
      for (int32_t k = 0; k < n; ++k) {
        // The operand is evaluated before it is combined, so the cursor passes all n operands even
        // when the result is already settled. With n of 0, AND_LIST gives true and OR_LIST false.
        const bool v = evaluate_condition(rule, i);
        all = all && v;
        any = any || v;
      }
      return e.id == AND_LIST ? all : any;
    }
    default:
      return false;
  }
}

int KVO_Rule_System::evaluate_rules(int32_t slot, int32_t* out) {
  if (!valid_slot(slot)) return 0;
  current_set_ = &sets_[size_t(slot)];
  current_groups_ = &groups_[size_t(slot)];
  // Facts are shared by all slots, so a once-per-pass value left from another set's pass must not
  // be reused here.
  for (KVO_Rule_Fact& f : facts_)
    if (f.kind == 2) f.evaluated = 0;
  int32_t fired = 0;
  for (KVO_Rule& rule : current_set_->rules) {
    if (!rule.enabled) continue;
    current_rule_ = &rule;
    int32_t i = 0;
    // Top-level conditions are joined by "and", and the first false one ends the rule. A rule
    // without conditions passes whenever it is enabled.
    bool pass = true;
    // The condition count is in elements: whole conditions run until the cursor reaches it.
    while (pass && i < rule.condition_count) pass = evaluate_condition(rule, i);
    if (!pass) continue;
    // The elements after the conditions are the actions, run in stored order. Entries of another
    // kind or with an unregistered id are passed over, and the rule still counts as fired.
    for (int32_t a = rule.condition_count; a < rule.element_count && a < KVO_Rule::ELEMENTS; ++a) {
      const KVO_Rule_Element& e = rule.elements[size_t(a)];
      if (e.kind == KVO_Rule_Element::ACTION && e.id >= 0 && e.id < int32_t(actions_.size()))
        actions_[size_t(e.id)].perform(e.args.data());
    }
    ++fired;
  }
  // With 3 rules fired in a set of 40, the result is 3 * 65536 + 40 = 196648.
  if (out) *out = int32_t(uint32_t(fired) << 16 | (uint32_t(current_set_->rules.size()) & 0xffff));
  // These pointers lead into sets_ and groups_ and mark a running pass. Clearing them makes the
  // current-rule and group functions report failure between passes.
  current_rule_ = nullptr;
  current_set_ = nullptr;
  current_groups_ = nullptr;
  return 1;
}

// ---- checking a restored engine ----------------------------------------------------------------

bool KVO_Rule_System::skip_condition(const KVO_Rule& rule, int32_t& i, int32_t end) const {
  if (i >= end) return false;
  const KVO_Rule_Element& e = rule.elements[size_t(i++)];
  switch (e.kind) {
    case KVO_Rule_Element::FACT:
      return e.id >= 0 && e.id < int32_t(facts_.size());
    case KVO_Rule_Element::LOGIC:
      if (e.id < NOT || e.id > NAND) return false;
      return skip_condition(rule, i, end) && (e.id == NOT || skip_condition(rule, i, end));
    case KVO_Rule_Element::LIST: {
      if (e.id != AND_LIST && e.id != OR_LIST) return false;
      if (i >= end || rule.elements[size_t(i)].kind != KVO_Rule_Element::COUNT) return false;
      const int32_t n = rule.elements[size_t(i++)].id;
      if (n < 0) return false;
      for (int32_t k = 0; k < n; ++k)
        if (!skip_condition(rule, i, end)) return false;
      return true;
    }
    default:
      return false;
  }
}

// Needed after a restore because the constructor checks only the record's frame and the rule ids;
// fact and action ids can be judged only once both are registered.
int KVO_Rule_System::check_rules() const {
  for (size_t s = 0; s < sets_.size(); ++s) {
    const KVO_Rule_Set& set = sets_[s];
    if (!set.in_use) continue;
    for (const KVO_Rule& r : set.rules) {
      if (r.element_count > KVO_Rule::ELEMENTS || r.condition_count > r.element_count) return 0;
      if (r.next < -1 || r.next >= int32_t(set.rules.size())) return 0;
      int32_t i = 0;
      while (i < r.condition_count)
        if (!skip_condition(r, i, r.condition_count)) return 0;
      for (int32_t a = r.condition_count; a < r.element_count; ++a) {
        const KVO_Rule_Element& e = r.elements[size_t(a)];
        if (e.kind != KVO_Rule_Element::ACTION || e.id < 0 || e.id >= int32_t(actions_.size())) return 0;
      }
    }
    // In an empty set the only head accepted is -1.
    for (int16_t h : groups_[s].heads)
      if (h < -1 || h >= int32_t(set.rules.size())) return 0;
  }
  return 1;
}

// ---- saving and restoring ----------------------------------------------------------------------

namespace {
// Writes a 16-byte head and 24 elements of 24 bytes, unused ones included: 16 + 576 = 592.
// read_rule must take the same fields in the same order.
void write_rule(int h, const KVO_Rule& r) {
  cs::write_i32(h, r.in_use);
  cs::write_i32(h, r.enabled);
  cs::write_i16(h, r.id);
  cs::write_i16(h, r.next);
  cs::write_u8(h, r.condition_count);
  cs::write_u8(h, r.element_count);
  cs::write_i16(h, 0);
  for (const KVO_Rule_Element& e : r.elements) {
    cs::write_i32(h, e.kind);
    cs::write_i16(h, e.id);
    cs::write_i16(h, 0);
    for (int32_t a : e.args) cs::write_i32(h, a);
  }
}

KVO_Rule read_rule(int h) {
  KVO_Rule r;
  r.in_use = cs::read_i32(h);
  r.enabled = cs::read_i32(h);
  r.id = cs::read_i16(h);
  r.next = cs::read_i16(h);
  r.condition_count = cs::read_u8(h);
  r.element_count = cs::read_u8(h);
  (void)cs::read_i16(h);
  for (KVO_Rule_Element& e : r.elements) {
    e.kind = cs::read_i32(h);
    e.id = cs::read_i16(h);
    (void)cs::read_i16(h);
    for (int32_t& a : e.args) a = cs::read_i32(h);
  }
  return r;
}
}  // namespace

// Of the facts and actions only the capacities are written, since callbacks cannot be stored. The
// order of fields must match the restoring constructor exactly.
int KVO_Rule_System::save(int h) const {
  cs::write_i16(h, int16_t(string_capacity_));
  cs::write_i16(h, int16_t(strings_.size()));
  cs::write_i32(h, 0);
  for (const std::string& s : strings_) {
    cs::write_i32(h, int32_t(s.size()));
    if (!s.empty()) cs::write(h, s.data(), uint32_t(s.size()));
  }
  cs::write_i16(h, int16_t(fact_capacity_));
  cs::write_i16(h, int16_t(action_capacity_));
  cs::write_i16(h, int16_t(sets_.size()));
  for (const KVO_Rule_Set& s : sets_) {
    cs::write_i32(h, s.in_use);
    cs::write_i32(h, s.slot);
    cs::write_i16(h, s.capacity);
    cs::write_i16(h, int16_t(s.rules.size()));
    cs::write_i32(h, 0);
  }
  for (const KVO_Rule_Set& s : sets_)
    if (s.in_use)
      for (const KVO_Rule& r : s.rules) write_rule(h, r);
  for (const KVO_Rule_Group_Index& g : groups_) {
    cs::write_i16(h, g.capacity);
    cs::write_i16(h, g.count);
    cs::write_i32(h, 0);
  }
  // Only heads of existing groups are written; the reader fills the rest of the capacity with -1.
  for (size_t i = 0; i < groups_.size(); ++i)
    if (sets_[i].in_use)
      for (int16_t k = 0; k < groups_[i].count; ++k) cs::write_i16(h, groups_[i].heads[size_t(k)]);
  return 1;
}

// Each count is checked before it sizes anything or drives a loop. On failure ok is cleared and
// reading stops, leaving the engine partly filled, so the caller must look at ok before using it.
KVO_Rule_System::KVO_Rule_System(int h) : string_capacity_(0), fact_capacity_(0), action_capacity_(0) {
  // An earlier short read of the stream also refuses the record.
  string_capacity_ = cs::read_i16(h);
  const int16_t strings = cs::read_i16(h);
  (void)cs::read_i32(h);
  ok = !stream_read_failed && string_capacity_ >= 0 && strings >= 0 && strings <= string_capacity_;
  for (int16_t i = 0; i < strings && ok; ++i) {
    const int32_t n = cs::read_i32(h);
    ok = !stream_read_failed && n >= 0 && n <= MAX_STRING;
    if (!ok) break;
    std::string s(size_t(n), '\0');
    if (n > 0) cs::read(h, s.data(), uint32_t(n));
    ok = !stream_read_failed;
    strings_.push_back(std::move(s));
  }
  if (!ok) return;
  fact_capacity_ = cs::read_i16(h);
  action_capacity_ = cs::read_i16(h);
  const int16_t slots = cs::read_i16(h);
  ok = !stream_read_failed && fact_capacity_ >= 0 && action_capacity_ >= 0 && slots >= 0 && slots <= MAX_SLOTS;
  if (!ok) return;
  sets_.resize(size_t(slots));
  groups_.resize(size_t(slots));
  // The rule counts are held here because all slot headers come before the first rule.
  std::vector<int16_t> counts(static_cast<size_t>(slots));
  for (size_t i = 0; i < sets_.size() && ok; ++i) {
    KVO_Rule_Set& s = sets_[i];
    s.in_use = cs::read_i32(h);
    s.slot = cs::read_i32(h);
    s.capacity = cs::read_i16(h);
    counts[i] = cs::read_i16(h);
    (void)cs::read_i32(h);
    // Slot ids are indices: the rule system finds a set by its place.
    ok = !stream_read_failed && (s.in_use == 0 || s.in_use == 1) && s.slot == int32_t(i) && s.capacity >= 0 &&
         counts[i] >= 0 && counts[i] <= s.capacity && (s.in_use || counts[i] == 0);
  }
  for (size_t i = 0; i < sets_.size() && ok; ++i) {
    if (!sets_[i].in_use) continue;
    sets_[i].rules.reserve(size_t(counts[i]));
    for (int16_t k = 0; k < counts[i] && ok; ++k) {
      KVO_Rule r = read_rule(h);
      // Group heads and next links use ids as indices into the rules, so each id must equal its
      // position.
      ok = !stream_read_failed && r.id == k;
      sets_[i].rules.push_back(r);
    }
  }
  for (size_t i = 0; i < groups_.size() && ok; ++i) {
    KVO_Rule_Group_Index& g = groups_[i];
    g.capacity = cs::read_i16(h);
    g.count = cs::read_i16(h);
    (void)cs::read_i32(h);
    ok = !stream_read_failed && g.capacity >= 0 && g.capacity <= KVO_Rule_Group_Index::MAX && g.count >= 0 &&
         g.count <= g.capacity && (sets_[i].in_use || g.count == 0);
  }
  for (size_t i = 0; i < groups_.size() && ok; ++i) {
    if (!sets_[i].in_use) {
      // An unused slot has no heads in the record; new_rule_set gives it a fresh index when it is
      // taken.
      groups_[i] = KVO_Rule_Group_Index{};
      continue;
    }
    KVO_Rule_Group_Index& g = groups_[i];
    g.heads.assign(size_t(g.capacity), -1);
    for (int16_t k = 0; k < g.count; ++k) g.heads[size_t(k)] = cs::read_i16(h);
    ok = !stream_read_failed;
  }
}
