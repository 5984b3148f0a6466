// The technology tree: both file forms, states, civilisation marking and the layout.
#include "world/vorsk_tech_tree.h"

#include <algorithm>
#include <string>

#include "app/core/compressed_stream.h"
#include "app/core/record_io.h"
#include "world/vorsk_research.h"
#include "world/world_text_report.h"

using cs = compressed_stream;

// Appends one link as a pair at the same index in ids and kinds. A full list, or one whose count
// is negative, is left unchanged and gives false, so count never leads past the arrays.
bool Tech_Link_List::add(std::int32_t id, std::int32_t kind) {
  if (count < 0 || count >= MAX) return false;
  ids[static_cast<std::size_t>(count)] = id;
  kinds[static_cast<std::size_t>(count)] = kind;
  ++count;
  return true;
}

// ---- Data-file form ----------------------------------------------------------------------

namespace {

// The length goes out as one byte, which is why the text loader caps its list counts at 255. A
// longer list would record a wrapped length and put the reader out of step.
void write_ids(int s, const Tech_Id_List& ids) {
  cs::write_u8(s, static_cast<std::uint8_t>(ids.size()));
  for (auto id : ids) cs::write_i32(s, id);
}
void read_ids(int s, Tech_Id_List& ids) {
  ids.resize(cs::read_u8(s));
  for (auto& id : ids) id = cs::read_i32(s);
}
// Every slot is written whatever the count, so a link list takes a fixed 41 integers: the count,
// 20 ids, then 20 kinds. read_links depends on that size and on ids and kinds being separate
// blocks.
void write_links(int s, const Tech_Link_List& l) {
  cs::write_i32(s, l.count);
  for (auto id : l.ids) cs::write_i32(s, id);
  for (auto k : l.kinds) cs::write_i32(s, k);
}
void read_links(int s, Tech_Link_List& l) {
  l.count = cs::read_i32(s);
  for (auto& id : l.ids) id = cs::read_i32(s);
  for (auto& k : l.kinds) k = cs::read_i32(s);
  // A link count beyond the 20 stored links is a damaged record.
  if (l.count < 0 || l.count > Tech_Link_List::MAX) {
    // Zeroing the count keeps later loops out of the slots, and raising the shared flag makes the
    // constructor's node loops stop at this record.
    l.count = 0;
    stream_read_failed = 1;
  }
}
void write_bytes(int s, const std::uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) cs::write_u8(s, p[i]);
}
void read_bytes(int s, std::uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) p[i] = cs::read_u8(s);
}

}  // namespace

// Reads the binary form: four node counts, the column counter, then the ages, buildings, units and
// researches in full. The field order and widths have to match write() exactly, since nothing in
// the stream marks where a field begins. The constructor returns no result, so a caller learns of
// a short or damaged record from stream_read_failed.
VORSK_Tech_Tree::VORSK_Tech_Tree(int s) {
  ages.resize(cs::read_u8(s));
  buildings.resize(cs::read_u8(s));
  // The units, up to 65,535, grow as they are read: a damaged count costs only what the file holds.
  const int unit_count = cs::read_u16(s);
  researches.resize(cs::read_u8(s));
  column_counter = cs::read_i32(s);
  // The counts can't be relied on if the header itself was cut short, so the tree is left empty
  // instead of holding blank nodes.
  if (stream_read_failed) {
    ages.clear(), buildings.clear(), units.clear(), researches.clear();
    return;
  }
  for (auto& a : ages) {
    a.id = cs::read_i32(s);
    a.state = cs::read_u8(s);
    read_ids(s, a.buildings);
    read_ids(s, a.units);
    read_ids(s, a.researches);
    read_links(s, a.links);
    a.display_a = cs::read_u8(s);
    read_bytes(s, a.display_b.data(), 20);
    read_bytes(s, a.display_c.data(), 20);
    a.display_d = cs::read_u8(s);
    a.laid_out = cs::read_i32(s);
    if (stream_read_failed) break;   // the record ended: what follows would read as zeros
  }
  for (auto& b : buildings) {
    b.id = cs::read_i32(s);
    b.state = cs::read_u8(s);
    read_ids(s, b.children);
    read_ids(s, b.units);
    read_ids(s, b.researches);
    read_links(s, b.links);
    b.depth = cs::read_u8(s);
    read_bytes(s, b.age_counts.data(), 5);
    read_bytes(s, b.age_widths.data(), 5);
    b.display_kind = cs::read_i32(s);
    b.value = cs::read_i32(s);
    if (stream_read_failed) break;   // the record ended: what follows would read as zeros
  }
  for (int k = 0; k < unit_count; ++k) {
    // The node is added before its fields are read, so a failure leaves the partly read unit as
    // the last element.
    Tech_Unit_Node& u = units.emplace_back();
    u.id = cs::read_i32(s);
    u.state = cs::read_u8(s);
    u.building = cs::read_i32(s);
    read_links(s, u.links);
    u.column = cs::read_i32(s);
    read_ids(s, u.successors);
    u.depth = cs::read_i32(s);
    u.enabling_research = cs::read_i32(s);
    u.display_kind = cs::read_i32(s);
    u.value = cs::read_i32(s);
    if (stream_read_failed) break;
  }
  for (auto& r : researches) {
    r.id = cs::read_i32(s);
    r.state = cs::read_u8(s);
    r.building = cs::read_i32(s);
    read_ids(s, r.list_a);
    read_ids(s, r.list_b);
    read_ids(s, r.successors);
    read_links(s, r.links);
    r.column = cs::read_i32(s);
    r.depth = cs::read_i32(s);
    r.display_kind = cs::read_i32(s);
    if (stream_read_failed) break;   // the record ended: what follows would read as zeros
  }
}

// Mirrors the constructor field by field, so a change here needs the same change there. Besides
// the links between nodes it stores states and layout results, which the text form leaves out. The
// header has one byte each for ages, buildings and researches and two for units; the text loader's
// limits of 255 and 32767 stay within that.
void VORSK_Tech_Tree::write(int s) const {
  cs::write_u8(s, static_cast<std::uint8_t>(ages.size()));
  cs::write_u8(s, static_cast<std::uint8_t>(buildings.size()));
  cs::write_u16(s, static_cast<std::uint16_t>(units.size()));
  cs::write_u8(s, static_cast<std::uint8_t>(researches.size()));
  cs::write_i32(s, column_counter);
  for (const auto& a : ages) {
    cs::write_i32(s, a.id);
    cs::write_u8(s, static_cast<std::uint8_t>(a.state));
    write_ids(s, a.buildings);
    write_ids(s, a.units);
    write_ids(s, a.researches);
    write_links(s, a.links);
    cs::write_u8(s, a.display_a);
    write_bytes(s, a.display_b.data(), 20);
    write_bytes(s, a.display_c.data(), 20);
    cs::write_u8(s, a.display_d);
    cs::write_i32(s, a.laid_out);
  }
  for (const auto& b : buildings) {
    cs::write_i32(s, b.id);
    cs::write_u8(s, static_cast<std::uint8_t>(b.state));
    write_ids(s, b.children);
    write_ids(s, b.units);
    write_ids(s, b.researches);
    write_links(s, b.links);
    cs::write_u8(s, b.depth);
    write_bytes(s, b.age_counts.data(), 5);
    write_bytes(s, b.age_widths.data(), 5);
    cs::write_i32(s, b.display_kind);
    cs::write_i32(s, b.value);
  }
  for (const auto& u : units) {
    cs::write_i32(s, u.id);
    cs::write_u8(s, static_cast<std::uint8_t>(u.state));
    cs::write_i32(s, u.building);
    write_links(s, u.links);
    cs::write_i32(s, u.column);
    write_ids(s, u.successors);
    cs::write_i32(s, u.depth);
    cs::write_i32(s, u.enabling_research);
    cs::write_i32(s, u.display_kind);
    cs::write_i32(s, u.value);
  }
  for (const auto& r : researches) {
    cs::write_i32(s, r.id);
    cs::write_u8(s, static_cast<std::uint8_t>(r.state));
    cs::write_i32(s, r.building);
    write_ids(s, r.list_a);
    write_ids(s, r.list_b);
    write_ids(s, r.successors);
    write_links(s, r.links);
    cs::write_i32(s, r.column);
    cs::write_i32(s, r.depth);
    cs::write_i32(s, r.display_kind);
  }
}

// ---- Text form ---------------------------------------------------------------------------

namespace {

// Wraps the scanner with checks that return false on failure, so that a whole record can be read
// as one && chain that stops at the first bad field. After a failure the flag stays set and ends
// the node loops in load_text.
struct Tree_Text {
  KVO_Text_Scanner& in;
  std::string_view file;
  World_Text_Report* report;
  bool failed = false;

  // The line of the next field (the scanner's own position may still be on the line before).
  int next_line() {
    in.at_end();
    return in.line();
  }
  bool fail(int line, const std::string& what) {
    // Only the first failure is reported. Returning false lets callers write "return fail(...)" or
    // put it after ||.
    if (!failed) report->error(file, line, what);
    failed = true;
    return false;
  }
  bool number(std::int32_t& v, const char* what) {
    int line = next_line();
    return in.integer(v) || fail(line, std::string("technology tree: expected ") + what);
  }
  bool count(std::int32_t& v, std::int32_t limit, const char* what) {
    // The line is taken before the number is consumed, so a range error names the line the value
    // stands on and not the one after it.
    int line = next_line();
    if (!number(v, what)) return false;
    if (v < 0 || v > limit) return fail(line, std::string("technology tree: ") + what + " " + std::to_string(v) +
                                                  " outside 0.." + std::to_string(limit));
    return true;
  }
  // Expects n to have passed count() already, because a negative n would turn into a huge size in
  // resize.
  bool ids(Tech_Id_List& out, std::int32_t n) {
    out.resize(static_cast<std::size_t>(n));
    for (auto& id : out) {
      if (!number(id, "an id")) return false;
    }
    return true;
  }
  bool links(Tech_Link_List& out) {
    std::int32_t n = 0;
    // In text, each link is an id followed by its kind, unlike the separate blocks of the binary
    // form. With n limited to MAX and a fresh list passed in, the add below has room for each
    // pair.
    if (!count(n, Tech_Link_List::MAX, "link count")) return false;
    for (int i = 0; i < n; ++i) {
      std::int32_t id = 0, kind = 0;
      int line = next_line();
      if (!number(id, "a link id") || !number(kind, "a link kind")) return false;
      if (kind < TECH_LINK_AGE || kind > TECH_LINK_RESEARCH) return fail(line, "technology tree: link kind outside 0..3");
      out.add(id, kind);
    }
    return true;
  }
};

}  // namespace

// Replaces the whole tree with the one in the text file and then lays it out. The text carries no
// states or display values, so these come from the node defaults and from lay_out. On a syntax
// error the nodes completed before it are kept and laid out, but the result is false.
bool VORSK_Tech_Tree::load_text(std::string_view file_name, World_Text_Report* report, Tech_Tree_World* world) {
  World_Text_Report local;
  // Tree_Text calls the report without a null check, so a caller that passes none gets a local one
  // whose messages are dropped.
  if (!report) report = &local;
  *this = VORSK_Tech_Tree();
  auto text = read_world_text(file_name, report);
  if (!text) {
    lay_out(world);
    return false;
  }
  KVO_Text_Scanner in(*text);
  Tree_Text t{in, file_name, report};
  std::int32_t na = 0, nb = 0, nu = 0, nr = 0;
  // The four counts come first in the file, in this order. The && chains here and below fix the
  // file order: list lengths must be read before the ids they size.
  if (t.count(na, MAX_AGES, "age count") && t.count(nb, 255, "building count") && t.count(nu, 32767, "unit count") &&
      t.count(nr, 255, "research count")) {
    for (int i = 0; i < na && !t.failed; ++i) {
      Tech_Age_Node a;
      std::int32_t c1 = 0, c2 = 0, c3 = 0;
      if (t.number(a.id, "an age id") && t.count(c1, 255, "list count") && t.count(c2, 255, "list count") &&
          t.count(c3, 255, "list count") && t.ids(a.buildings, c1) && t.ids(a.units, c2) && t.ids(a.researches, c3) &&
          t.links(a.links))
        ages.push_back(std::move(a));
    }
    for (int i = 0; i < nb && !t.failed; ++i) {
      Tech_Building_Node b;
      std::int32_t c1 = 0, c2 = 0, c3 = 0;
      if (t.number(b.id, "a building id") && t.number(b.value, "a value") && t.count(c1, 255, "list count") &&
          t.count(c2, 255, "list count") && t.count(c3, 255, "list count") && t.ids(b.children, c1) &&
          t.ids(b.units, c2) && t.ids(b.researches, c3) && t.links(b.links))
        buildings.push_back(std::move(b));
    }
    for (int i = 0; i < nu && !t.failed; ++i) {
      Tech_Unit_Node u;
      std::int32_t c = 0;
      if (t.number(u.id, "a unit id") && t.number(u.value, "a value") && t.number(u.building, "a building") &&
          t.number(u.enabling_research, "an enabling research") && t.count(c, 255, "successor count") &&
          t.ids(u.successors, c) && t.links(u.links))
        units.push_back(std::move(u));
    }
    for (int i = 0; i < nr && !t.failed; ++i) {
      Tech_Research_Node r;
      std::int32_t c1 = 0, c2 = 0, c3 = 0;
      if (t.number(r.id, "a research id") && t.number(r.building, "a building") && t.count(c1, 255, "list count") &&
          t.count(c2, 255, "list count") && t.count(c3, 255, "list count") && t.ids(r.list_a, c1) &&
          t.ids(r.list_b, c2) && t.ids(r.successors, c3) && t.links(r.links))
        researches.push_back(std::move(r));
    }
  }
  lay_out(world);
  return !t.failed;
}

// ---- Lookups -----------------------------------------------------------------------------

namespace {
// Linear search that returns the first match, so a second node with the same id can't be reached
// through it. The pointer refers into the vector and is valid only until that vector grows or is
// replaced.
template <class Node>
Node* find_node(std::vector<Node>& nodes, int id) {
  for (auto& n : nodes) {
    if (n.id == id) return &n;
  }
  return nullptr;
}
}  // namespace

Tech_Age_Node* VORSK_Tech_Tree::find_age(int id) { return find_node(ages, id); }
Tech_Building_Node* VORSK_Tech_Tree::find_building(int id) { return find_node(buildings, id); }
Tech_Unit_Node* VORSK_Tech_Tree::find_unit(int id) { return find_node(units, id); }
Tech_Research_Node* VORSK_Tech_Tree::find_research(int id) { return find_node(researches, id); }

// Returns the id of the first link of the given kind, or -1 if there is none. The second bound
// keeps the loop inside the arrays even if count is too large.
int VORSK_Tech_Tree::first_link(const Tech_Link_List& links, int kind) {
  for (int i = 0; i < links.count && i < Tech_Link_List::MAX; ++i) {
    if (links.kinds[static_cast<std::size_t>(i)] == kind) return links.ids[static_cast<std::size_t>(i)];
  }
  return -1;
}

// The width is that of the widest age, not the sum over the ages: widths of 2, 3, 1, 0, 0 give 3.
// The value means something only once lay_out_buildings has run or the widths were read from a
// file.
int VORSK_Tech_Tree::get_building_width(const Tech_Building_Node& n) const {
  return *std::max_element(n.age_widths.begin(), n.age_widths.end());
}

// Takes a link's kind and id and gives the state of the node it points to, or -1 for an unknown
// kind or a missing node.
int VORSK_Tech_Tree::state_of(int kind, int id) {
  switch (kind) {
    case TECH_LINK_AGE: {
      auto* n = find_age(id);
      return n ? n->state : -1;
    }
    case TECH_LINK_BUILDING: {
      auto* n = find_building(id);
      return n ? n->state : -1;
    }
    case TECH_LINK_UNIT: {
      auto* n = find_unit(id);
      return n ? n->state : -1;
    }
    case TECH_LINK_RESEARCH: {
      auto* n = find_research(id);
      return n ? n->state : -1;
    }
  }
  return -1;
}

// ---- Requirements ------------------------------------------------------------------------

namespace {
// Linked buildings other than own (when with_buildings), and linked units and researches
// whose building is set and differs from own.
template <class Tree>
bool requirements(Tree& tree, const Tech_Link_List& links, int own, bool with_buildings, Tech_Link_List& out) {
  // The output is cleared first, so earlier contents never mix in. For a node in building 10,
  // links to building 10 and to a unit of building 10 are dropped, while a link to building 12 or
  // to a research of building 15 is kept. Units and researches missing from the tree, or with a
  // negative building, are dropped too.
  out = Tech_Link_List();
  for (int i = 0; i < links.count && i < Tech_Link_List::MAX; ++i) {
    int id = links.ids[static_cast<std::size_t>(i)], kind = links.kinds[static_cast<std::size_t>(i)];
    bool take = false;
    if (kind == TECH_LINK_BUILDING) {
      take = with_buildings && id != own;
    } else if (kind == TECH_LINK_UNIT) {
      auto* u = tree.find_unit(id);
      take = u && u->building >= 0 && u->building != own;
    } else if (kind == TECH_LINK_RESEARCH) {
      auto* r = tree.find_research(id);
      take = r && r->building >= 0 && r->building != own;
    }
    if (take) out.add(id, kind);
  }
  return out.count > 0;
}
}  // namespace

bool VORSK_Tech_Tree::get_unit_requirements(const Tech_Unit_Node* node, Tech_Link_List& out) {
  // The comma expression clears the output and then returns false, so a null node leaves no stale
  // requirements for the caller.
  if (!node) return out = Tech_Link_List(), false;
  return requirements(*this, node->links, node->building, true, out);
}
bool VORSK_Tech_Tree::get_research_requirements(const Tech_Research_Node* node, Tech_Link_List& out) {
  if (!node) return out = Tech_Link_List(), false;
  return requirements(*this, node->links, node->building, true, out);
}
bool VORSK_Tech_Tree::get_building_requirements(const Tech_Building_Node* node, Tech_Link_List& out) {
  if (!node) return out = Tech_Link_List(), false;
  // Here own is the parent building, and plain building links are left out altogether. What
  // remains are the units and researches that come from some building other than the parent.
  return requirements(*this, node->links, get_building_parent(*node), false, out);
}

// ---- States ------------------------------------------------------------------------------

bool VORSK_Tech_Tree::set_node_state(int kind, int id, int state) {
  // Accepts states 1 to 5, one fewer than set_all_states. The kind counts from 1 here (age,
  // building, unit, research), whereas links use 0 to 3, so a link kind can't be passed on
  // unchanged.
  if (state < 1 || state > 5) return false;
  std::int32_t* target = nullptr;
  if (kind == 1) {
    if (auto* n = find_age(id)) target = &n->state;
  } else if (kind == 2) {
    if (auto* n = find_building(id)) target = &n->state;
  } else if (kind == 3) {
    if (auto* n = find_unit(id)) target = &n->state;
  } else if (kind == 4) {
    if (auto* n = find_research(id)) target = &n->state;
  }
  if (!target) return false;
  *target = state;
  return true;
}

// Overwrites the state of every node except those already in the state kept. A state outside 1 to
// 6 makes the call do nothing.
void VORSK_Tech_Tree::set_all_states(int state, int kept) {
  if (state < 1 || state > 6) return;
  auto set = [&](auto& nodes) {
    for (auto& n : nodes) {
      if (n.state != kept) n.state = state;
    }
  };
  set(ages);
  set(buildings);
  set(units);
  set(researches);
}

// Marks a node not available as soon as one of its links points to a node that is. Each group is
// walked once in stored order, buildings before units before researches, so a node sees the marks
// given earlier in the same call. Ages are read as a source but never changed.
void VORSK_Tech_Tree::propagate_disabled() {
  auto pass = [&](auto& nodes) {
    for (auto& n : nodes) {
      for (int i = 0; i < n.links.count && i < Tech_Link_List::MAX; ++i) {
        if (state_of(n.links.kinds[static_cast<std::size_t>(i)], n.links.ids[static_cast<std::size_t>(i)]) ==
            TECH_NOT_AVAILABLE) {
          n.state = TECH_NOT_AVAILABLE;
          break;
        }
      }
    }
  };
  pass(buildings);
  pass(units);
  pass(researches);
}

// Applies a civilisation's own effect commands to the tree, then marks what belongs to other
// civilisations. It doesn't reset states first, so marks from an earlier call stay unless a
// command sets them again. False means the index was out of range or no effect was found, and the
// tree is then untouched.
bool VORSK_Tech_Tree::apply_civilization(int civ, Tech_Tree_World& world) {
  std::vector<Tech_Effect_Command> commands;
  if (civ < 0 || civ >= world.civilization_count() || !world.civilization_tree_effect(civ, commands)) return false;
  const VORSK_Research_List* list = world.research_list();
  auto mark_unit = [&](int id) {
    if (auto* u = find_unit(id)) u->state = TECH_NOT_AVAILABLE;
  };
  // The units a research would bring: not available when the research is not.
  auto mark_effect_units = [&](int effect) {
    std::vector<Tech_Effect_Command> own;
    if (effect < 0 || !world.effect_commands(effect, own)) return;
    for (const auto& c : own) {
      // The affected unit sits in a different operand for each code: a for code 2, b for code 3.
      if (c.code == 2) mark_unit(c.a);
      if (c.code == 3) mark_unit(c.b);
    }
  };
  for (const auto& c : commands) {
    if (c.code == 2) {
      // Only the low byte of b is compared, so 1 gives possible and 0 or 2 gives not available.
      // The id is looked up among both buildings and units because the command doesn't say which
      // it means.
      int state = static_cast<std::uint8_t>(c.b) == 1 ? TECH_POSSIBLE : TECH_NOT_AVAILABLE;
      if (auto* b = find_building(c.a)) b->state = state;
      if (auto* u = find_unit(c.a)) u->state = state;
    } else if (c.code == 102) {
      // The research number is held in d. If the tree shows that research, its node is marked; if
      // not, the units its effect would bring are marked instead, so that a research without a
      // node still has its result shown.
      int n = static_cast<int>(c.d);
      if (auto* r = find_research(n)) {
        r->state = TECH_NOT_AVAILABLE;
      } else if (list && list->get(n)) {
        mark_effect_units(list->get(n)->effect);
      }
    }
  }
  if (list) {
    for (int n = 0; n < list->count(); ++n) {
      const auto* d = list->get(n);
      // A civilization of 0 or less isn't tied to one civilisation, so those researches are passed
      // over.
      if (d->civilization > 0 && d->civilization != civ) mark_effect_units(d->effect);
    }
  }
  // Has to come last, because it spreads the marks set above to the nodes linked to them.
  propagate_disabled();
  return true;
}

// Brings the states up to date with what the player has. Buildings go first because units without
// an enabling research look at their building's fresh state. Nodes whose prototype the
// civilisation lacks keep their state.
void VORSK_Tech_Tree::refresh_from_player(Tech_Tree_Player& player) {
  const VORSK_Player_Research* research = player.research();
  auto research_state = [&](int n) { return research ? research->get_state(n) : -1; };
  for (auto& b : buildings) {
    if (!player.civilization_has_prototype(b.id)) continue;
    // This id is set as had before the other tests, even if it was marked not available and
    // whatever the player's prototype says.
    if (b.id == 109) {
      b.state = TECH_HAD;
    } else if (b.state != TECH_NOT_AVAILABLE) {
      b.state = player.prototype_available(b.id) ? TECH_HAD : TECH_POSSIBLE;
    }
  }
  for (auto& u : units) {
    if (!player.civilization_has_prototype(u.id)) continue;
    // A unit with an enabling research follows that research alone, and any state other than in
    // progress or done leaves it as it was. The remaining units need both their own prototype and
    // a building that is already had.
    if (u.enabling_research >= 0) {
      int s = research_state(u.enabling_research);
      if (s == RESEARCH_IN_PROGRESS) u.state = TECH_RESEARCHING;
      if (s == RESEARCH_DONE) u.state = TECH_HAD;
    } else if (u.state == TECH_POSSIBLE && player.prototype_available(u.id)) {
      auto* b = find_building(u.building);
      if (b && b->state == TECH_HAD) u.state = TECH_HAD;
    }
  }
  if (research) {
    for (auto& r : researches) {
      // The tree may name researches outside the player's list, so the id is checked before it is
      // used as an index.
      if (r.id < 0 || r.id >= research->count()) continue;
      int s = research->get_state(r.id);
      if (s == RESEARCH_IN_PROGRESS) r.state = TECH_RESEARCHING;
      if (s == RESEARCH_DONE) r.state = TECH_HAD;
    }
  }
  propagate_disabled();
}

int VORSK_Tech_Tree::count_technologies() const {
  auto counted = [](int s) { return s == TECH_POSSIBLE || s == TECH_RESEARCHING || s == TECH_HAD; };
  int n = 0;
  for (const auto& r : researches) n += counted(r.state);
  // A unit counts only if it has an enabling research, that is, if it is itself something to be
  // researched. Each comparison adds 0 or 1.
  for (const auto& u : units) n += u.enabling_research >= 0 && counted(u.state);
  return n;
}

// ---- Layout ------------------------------------------------------------------------------

void VORSK_Tech_Tree::clear_layout() {
  // Zero in column and depth is what lay_out_chains and lay_out_buildings take to mean "not placed
  // yet", so this must run before a layout that is to place nodes afresh. column_counter and
  // laid_out keep their values.
  for (auto& a : ages) {
    a.display_a = a.display_d = 0;
    a.display_b.fill(0);
    a.display_c.fill(0);
  }
  for (auto& b : buildings) {
    b.depth = 0;
    b.age_counts.fill(0);
    b.age_widths.fill(0);
  }
  for (auto& u : units) u.column = u.depth = 0;
  for (auto& r : researches) r.column = r.depth = 0;
}

namespace {

// Columns and depths of the units or the researches of one age: a new column for each node
// without one, shared along its chain of single successors; depth 1 at each chain start in
// its building, growing along the successors of the same age.
template <class Node, class Find>
void lay_out_chains(const Tech_Id_List& list, int age, int link_kind, std::int32_t& counter, Find find) {
  auto age_of = [](const Node& n) { return VORSK_Tech_Tree::first_link(n.links, TECH_LINK_AGE); };
  // With the counter at 4, a chain A to B and a lone C give A and B column 5 and C column 6. The
  // walk doesn't check the age, so a chain that runs into a later age keeps its column there. A
  // node with two or more successors ends the sharing, and the test for an existing column also
  // stops a loop of successors.
  for (auto id : list) {
    Node* n = find(id);
    if (!n || n->column > 0) continue;
    n->column = counter + 1;
    Node* cur = n;
    while (cur->successors.size() == 1) {
      Node* next = find(cur->successors[0]);
      if (!next || next->column > 0) break;
      next->column = n->column;
      cur = next;
    }
    ++counter;
  }
  // Depths are given in a second pass, because a node can be a chain start whether or not it got
  // its column from another node. A chain A to B to C within one age and building gets depths 1, 2
  // and 3.
  for (auto id : list) {
    Node* n = find(id);
    if (!n || n->depth != 0) continue;
    bool chained = false;
    for (int i = 0; i < n->links.count && i < Tech_Link_List::MAX && !chained; ++i) {
      if (n->links.kinds[static_cast<std::size_t>(i)] != link_kind) continue;
      Node* p = find(n->links.ids[static_cast<std::size_t>(i)]);
      // Such a node is left for the walk from its predecessor; starting it here would give it
      // depth 1 in the middle of a chain.
      chained = p && age_of(*p) == age && p->building == n->building;
    }
    if (chained) continue;
    n->depth = 1;
    // Successors of the same building first, then of any building within the age.
    std::vector<Node*> work;
    for (auto s : n->successors) {
      Node* m = find(s);
      if (m && m->building == n->building && age_of(*m) == age && m->depth == 0) {
        m->depth = 2;
        work.push_back(m);
      }
    }
    while (!work.empty()) {
      Node* m = work.back();
      work.pop_back();
      for (auto s : m->successors) {
        Node* k = find(s);
        // A node keeps the first depth it receives, which also makes the walk end when successors
        // form a loop.
        if (k && age_of(*k) == age && k->depth == 0) {
          k->depth = m->depth + 1;
          work.push_back(k);
        }
      }
    }
  }
}

}  // namespace

void VORSK_Tech_Tree::lay_out_researches(Tech_Age_Node& age) {
  for (auto id : age.researches) {
    if (auto* r = find_research(id)) r->display_kind = 4;
  }
  // Researches and units draw columns from the same counter, so no column number is given to both.
  lay_out_chains<Tech_Research_Node>(age.researches, age.id, TECH_LINK_RESEARCH, column_counter,
                                     [&](int id) { return find_research(id); });
}

void VORSK_Tech_Tree::lay_out_units(Tech_Age_Node& age) {
  for (auto id : age.units) {
    // A unit that needs a research is displayed as kind 3, any other as kind 2.
    if (auto* u = find_unit(id)) u->display_kind = u->enabling_research >= 0 ? 3 : 2;
  }
  lay_out_chains<Tech_Unit_Node>(age.units, age.id, TECH_LINK_UNIT, column_counter,
                                 [&](int id) { return find_unit(id); });
}

// A unit fits if there is no world to ask, if its style is zero or negative, or if the tree's
// civilization is 0. Otherwise the two must be equal: style 7 fits civilization 7 but not 6, and a
// civilization of -1 takes no styled unit.
bool VORSK_Tech_Tree::fits_civilization(int unit_id, Tech_Tree_World* world) {
  int style = world ? world->prototype_style(unit_id) : -1;
  if (style < 0 || style == 0 || civilization == 0) return true;
  if (civilization == -1) return false;
  return style == civilization;
}

void VORSK_Tech_Tree::set_building_depth(Tech_Building_Node& b, int age, int depth, int guard) {
  // The depth is stored before the children are visited, so a building that is its own descendant
  // is found with a non-zero depth and not entered again. The guard is a second limit on the
  // recursion.
  b.depth = static_cast<std::uint8_t>(depth);
  if (guard > static_cast<int>(buildings.size())) return;
  for (auto c : b.children) {
    Tech_Building_Node* child = find_building(c);
    if (child && child->depth == 0 && get_building_age(*child) == age) set_building_depth(*child, age, depth + 1, guard + 1);
  }
}

void VORSK_Tech_Tree::lay_out_buildings(Tech_Age_Node& age, Tech_Tree_World* world) {
  // The binary form can hold up to 255 ages, while the per-age arrays are limited in size, so
  // further ages get no slot.
  int n_ages = std::min(static_cast<int>(ages.size()), MAX_AGES);
  for (auto id : age.buildings) {
    Tech_Building_Node* b = find_building(id);
    if (!b) continue;
    b->display_kind = (b->children.empty() && b->units.empty() && b->researches.empty()) ? 6 : 5;
    std::vector<Tech_Unit_Node*> units_here;
    for (auto u : b->units) {
      Tech_Unit_Node* n = find_unit(u);
      if (n && fits_civilization(n->id, world)) units_here.push_back(n);
    }
    std::vector<Tech_Research_Node*> researches_here;
    for (auto r : b->researches) {
      if (Tech_Research_Node* n = find_research(r)) researches_here.push_back(n);
    }
    // Counts every unit and research of this building by age. The slot is the age's position in
    // ages, not its id.
    for (int i = 0; i < n_ages; ++i) {
      int age_id = ages[static_cast<std::size_t>(i)].id;
      int count = 0;
      for (auto* u : units_here) count += get_unit_age(*u) == age_id;
      for (auto* r : researches_here) count += research_age(*r) == age_id;
      b->age_counts[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count);
    }
    // A building linked to another of the same age is not started here; it gets its depth through
    // that building's children. A depth already set means such a walk has reached it.
    if (b->depth == 0) {
      bool chained = false;
      for (int i = 0; i < b->links.count && i < Tech_Link_List::MAX && !chained; ++i) {
        if (b->links.kinds[static_cast<std::size_t>(i)] != TECH_LINK_BUILDING) continue;
        Tech_Building_Node* p = find_building(b->links.ids[static_cast<std::size_t>(i)]);
        chained = p && get_building_age(*p) == age.id;
      }
      if (!chained) set_building_depth(*b, age.id, 1, 0);
    }
    // A chain start has no unit or research link to a node of its own age and building.
    auto links_within = [&](const Tech_Link_List& links, int node_age) {
      for (int i = 0; i < links.count && i < Tech_Link_List::MAX; ++i) {
        int lid = links.ids[static_cast<std::size_t>(i)], kind = links.kinds[static_cast<std::size_t>(i)];
        if (kind == TECH_LINK_UNIT) {
          auto* u = find_unit(lid);
          if (u && get_unit_age(*u) == node_age && u->building == b->id) return true;
        } else if (kind == TECH_LINK_RESEARCH) {
          auto* r = find_research(lid);
          if (r && research_age(*r) == node_age && r->building == b->id) return true;
        }
      }
      return false;
    };
    for (int i = 0; i < n_ages; ++i) {
      int age_id = ages[static_cast<std::size_t>(i)].id;
      int width = 0;
      // Each chain needs one column, so only chain starts add to the width. Units A to B plus a
      // lone C in the same age count as 3 but are 2 wide.
      for (auto* u : units_here) width += get_unit_age(*u) == age_id && !links_within(u->links, age_id);
      for (auto* r : researches_here) width += research_age(*r) == age_id && !links_within(r->links, age_id);
      b->age_widths[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width);
    }
    // A chain that continues in a later age passes through the ages between.
    auto widen_between = [&](int from, int to) {
      // From age 1 to age 3 this widens age 2 alone; neighbouring ages widen nothing. The slot is
      // taken as the age id minus 1, which matches the slots filled above only while ages are
      // stored in order with ids 1, 2, 3 and so on.
      for (int k = from + 1; k < to; ++k) {
        if (k >= 1 && k <= MAX_AGES) ++b->age_widths[static_cast<std::size_t>(k - 1)];
      }
    };
    for (auto* u : units_here) {
      if (u->successors.empty()) continue;
      // Only the first successor is followed, so a node that branches widens the ages between for
      // one branch. This must come after the loop above, which assigns the widths afresh.
      if (auto* s = find_unit(u->successors[0])) widen_between(get_unit_age(*u), get_unit_age(*s));
    }
    for (auto* r : researches_here) {
      if (r->successors.empty()) continue;
      if (auto* s = find_research(r->successors[0])) widen_between(research_age(*r), research_age(*s));
    }
  }
}

// Lays out the ages in stored order, with the column counter running on from one to the next.
// Repeating it without clear_layout keeps existing columns and depths, while the building counts
// and widths are worked out again. The world may be null; it serves only to filter units by
// civilisation.
void VORSK_Tech_Tree::lay_out(Tech_Tree_World* world) {
  for (auto& a : ages) {
    lay_out_researches(a);
    lay_out_units(a);
    a.laid_out = 1;
    lay_out_buildings(a, world);
  }
}
