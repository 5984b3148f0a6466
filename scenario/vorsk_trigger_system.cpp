// The trigger system (see the header): the field-use tables, the records' file form by
// version, the once-a-second update, and what the conditions test and the effects do.
#include "scenario/vorsk_trigger_system.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/compressed_stream.h"
#include "ai/kvo_rule_script_state.h"
#include "comm/kvo_command.h"
#include "media/kvo_stream_manager.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_notices.h"
#include "units/unit_ai/unit_ai_module.h"
#include "view/kvo_main_view.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_world.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"

using cs = compressed_stream;

namespace {

// ---- the field-use tables -----------------------------------------------------------------------

struct Uses {
  // One line of a table: a type and the fields it needs or may have. Fields not named are unused
  // by that type.
  int32_t type;
  std::initializer_list<int32_t> required, optional;
};

// Rows start zeroed, and zero is what the validators take as unused. The constructor indexes
// without checks, so each type and field listed must be below Types and Fields.
template <int32_t Types, int32_t Fields>
struct Use_Table {
  std::array<std::array<uint8_t, Fields>, Types> rows{};
  Use_Table(std::initializer_list<Uses> list) {
    for (const Uses& u : list) {
      for (int32_t f : u.required) rows[size_t(u.type)][size_t(f)] = FIELD_REQUIRED;
      for (int32_t f : u.optional) rows[size_t(u.type)][size_t(f)] = FIELD_OPTIONAL;
    }
  }
  uint8_t at(int32_t type, int32_t field) const {
    // Types come straight from files and may be anything; out of range simply means unused.
    if (type < 0 || type >= Types || field < 0 || field >= Fields) return FIELD_UNUSED;
    return rows[size_t(type)][size_t(field)];
  }
};

// Decides which fields can be set and read, which must be present and which are wiped in
// validation. A type without a row uses no fields. Adding a type to evaluate without a row here
// would leave its fields at -1.
const Use_Table<VORSK_Trigger_Condition::TYPES, VORSK_Trigger_Condition::FIELDS>& condition_uses() {
  static const Use_Table<VORSK_Trigger_Condition::TYPES, VORSK_Trigger_Condition::FIELDS> table{
      {1, {2, 9, 10, 11, 12}, {}},       {2, {2, 3}, {}},
      {3, {0, 5}, {4, 13, 14}},          {4, {0, 5}, {4, 13, 14}},
      {5, {0, 5, 9, 10, 11, 12}, {4, 13, 14}},
      {6, {2}, {}},                      {7, {2, 5}, {}},
      {8, {0, 1, 5}, {}},                {9, {5, 6}, {}},
      {10, {7}, {}},                     {11, {2}, {}},
      {12, {15}, {}},                    {13, {5}, {}},
      {14, {2}, {3, 4, 13, 14}},         {15, {2}, {}},
      {16, {2}, {}},                     {17, {5, 6}, {}},
      {18, {0, 2}, {}},                  {19, {0}, {}},
      {20, {0, 5}, {4, 13, 14}},         {21, {0, 5, 9, 10, 11, 12}, {4, 13}},
      {22, {0, 5, 9, 10, 11, 12}, {4, 13, 14}},
      {23, {5}, {}},
  };
  return table;
}

// Types 23 and 31 have no row: they need nothing and validate clears all their fields. A field
// that execute reads must be listed for its type, or it will be -1 by then.
const Use_Table<VORSK_Trigger_Effect::TYPES, VORSK_Trigger_Effect::FIELDS>& effect_uses() {
  // The object filters: the list, the prototype, the source player and the area with class
  // and kind byte.
#define FILTERS 4, 6, 7, 16, 17, 18, 19, 20, 21
  static const Use_Table<VORSK_Trigger_Effect::TYPES, VORSK_Trigger_Effect::FIELDS> table{
      {1, {3, 7, 8}, {}},
      {2, {7, 9}, {}},
      {3, {7}, {10, 11}},
      {4, {7, 11}, {}},
      {5, {1, 2, 7, 8}, {}},
      {6, {4}, {}},
      {7, {4}, {}},
      {8, {13}, {}},
      {9, {13}, {}},
      {10, {0, 7}, {}},
      {11, {6, 7, 14, 15}, {}},
      {12, {}, {4, 5, 6, 7, 14, 15, 16, 17, 18, 19, 20, 21}},
      {13, {7}, {}},
      {14, {}, {FILTERS}},
      {15, {}, {FILTERS}},
      {16, {7, 14, 15}, {}},
      {17, {14, 15}, {FILTERS}},
      {18, {8}, {FILTERS}},
      {19, {}, {4, 14, 15}},
      {20, {12}, {10, 11, 22}},
      {21, {}, {22}},
      {22, {}, {FILTERS}},
      {24, {}, {1, FILTERS}},
      {25, {6, 7, 14, 15}, {}},
      {26, {4, 10}, {}},
      {27, {1}, {FILTERS}},
      {28, {1}, {FILTERS}},
      {29, {}, {FILTERS}},
      {30, {7, 14, 15}, {}},
      {32, {7, 9}, {}},
      {33, {7, 9}, {}},
      {34, {6, 7}, {}},
      {35, {6, 7}, {}},
      {36, {7}, {4, 6, 16, 17, 18, 19, 20, 21}},
  };
#undef FILTERS
  return table;
}

// ---- the file form --------------------------------------------------------------------------------

constexpr int32_t MAX_TRIGGERS = 1 << 16, MAX_RECORDS = 1 << 16, MAX_FIELDS = 1024, MAX_TEXT = 1 << 16,
                  MAX_OBJECTS = 1 << 16;

// Nothing is thrown: the shared flag is set and the reading loops test it to stop.
void fail() { stream_read_failed = 1; }

// The eight bytes are put together lowest first, so the result does not depend on the machine's
// byte order.
double read_f64(int h) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(cs::read_u8(h)) << (8 * i);
  return std::bit_cast<double>(bits);
}
void write_f64(int h, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) cs::write_u8(h, uint8_t(bits >> (8 * i)));
}

// A count read from the stream, refused outside 0..limit.
int32_t read_count(int h, int32_t limit) {
  const int32_t n = cs::read_i32(h);
  // The limit itself is accepted. A count feeds loops and allocations, so a bad one becomes 0 and
  // marks the stream as failed.
  if (n < 0 || n > limit || stream_read_failed) {
    fail();
    return 0;
  }
  return n;
}

// A text: its length including the terminating zero (0 for none), then the bytes.
std::string read_text(int h) {
  const int32_t n = read_count(h, MAX_TEXT);
  if (n == 0) return {};
  std::string s(size_t(n), '\0');
  cs::read(h, s.data(), uint32_t(n));
  // The text ends at its first zero byte, even before the stored length: length 4 with the bytes
  // a, b, zero, c gives "ab". With no zero at all the full length stays.
  s.resize(std::min(s.find('\0'), s.size()));
  return s;
}
void write_text(int h, const std::string& s) {
  if (s.empty()) {
    cs::write_i32(h, 0);
    return;
  }
  // Leaves room for the terminating zero, so the length written is at most MAX_TEXT and read_count
  // accepts it.
  const std::string cut = s.substr(0, MAX_TEXT - 1);
  cs::write_i32(h, int32_t(cut.size() + 1));
  cs::write(h, cut.c_str(), uint32_t(cut.size() + 1));
}

// A display order: count entries, each an index below count, every index once; before the
// version that stores it, the identity.
std::vector<int32_t> read_order(int h, size_t count, bool stored) {
  std::vector<int32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = stored ? cs::read_i32(h) : int32_t(i);
  // As many entries as records, each in range and none twice, is exactly a permutation. For three
  // records 2, 0, 1 passes and 2, 0, 2 fails. The other code indexes records by these values
  // without checking again.
  std::vector<uint8_t> seen(count, 0);
  for (int32_t v : order) {
    if (v < 0 || size_t(v) >= count || seen[size_t(v)]) {
      fail();
      return std::vector<int32_t>(count, 0);
    }
    seen[size_t(v)] = 1;
  }
  return order;
}
void write_order(int h, const std::vector<int32_t>& order) {
  for (int32_t v : order) cs::write_i32(h, v);
}

// n stored fields; the first `into.size()` kept, later ones -1.
template <size_t N>
void read_fields(int h, std::array<int32_t, N>& into, int32_t n) {
  // Fields an older file does not have stay -1, which means unset. Surplus ones are read and
  // dropped so that the next record starts at the right place.
  into.fill(-1);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = cs::read_i32(h);
    if (size_t(i) < N) into[size_t(i)] = v;
  }
}

void read_effect(int h, double version, VORSK_Trigger_Effect& e, KVO_Game_World* world) {
  e.type = cs::read_i32(h);
  // Version 1.0 stores no count; its effects have 16 fields.
  const int32_t n = version > 1.0 ? read_count(h, MAX_FIELDS) : 16;
  read_fields(h, e.fields, n);
  e.message = read_text(h);
  e.sound = read_text(h);
  if (version > 1.1) {
    // Field 4 holds the length of the object list that follows the texts. At -1 the loop below
    // does not run.
    if (e.fields[4] > MAX_OBJECTS) return fail();
    for (int32_t i = 0; i < e.fields[4] && !stream_read_failed; ++i) e.objects.push_back(cs::read_i32(h));
  } else {
    // Field 4 held one object id, which becomes the only entry of the list.
    const int32_t id = e.fields[4];
    e.fields[4] = -1;
    // add_object accepts the id only when the type uses field 4 and the world has the object;
    // otherwise the list stays empty and the field -1. The type must therefore be read first.
    if (id >= 0) e.add_object(id, world);
  }
}

// Reads in the order VORSK_Trigger_System::write uses. Records are filled in place after
// emplace_back, so a failure leaves a partly read trigger behind and the failed flag is what
// counts.
void read_trigger(int h, double version, VORSK_Trigger& t, KVO_Game_World* world) {
  t.state = cs::read_i32(h);
  t.looping = cs::read_u8(h);
  t.description_id = cs::read_i32(h);
  t.objective = cs::read_u8(h);
  t.objective_order = cs::read_i32(h);
  if (version >= 1.6) t.seconds_on = cs::read_i32(h);
  t.description = read_text(h);
  t.name = read_text(h);
  const int32_t effects = read_count(h, MAX_RECORDS);
  // Testing the flag on each round keeps a large count in a short file from creating records with
  // nothing behind them.
  for (int32_t i = 0; i < effects && !stream_read_failed; ++i) {
    VORSK_Trigger_Effect& e = t.effects.emplace_back();
    e.index = i;
    read_effect(h, version, e, world);
  }
  if (stream_read_failed) return;
  // The display orders are stored from version 1.3 on, each right after its records, since its
  // length is theirs.
  t.effect_order = read_order(h, t.effects.size(), version >= 1.3);
  const int32_t conditions = read_count(h, MAX_RECORDS);
  for (int32_t i = 0; i < conditions && !stream_read_failed; ++i) {
    VORSK_Trigger_Condition& c = t.conditions.emplace_back();
    c.index = i;
    c.read(h, version);
  }
  if (stream_read_failed) return;
  t.condition_order = read_order(h, t.conditions.size(), version >= 1.3);
}

// ---- helpers of the conditions and effects -----------------------------------------------------

bool in_area(const KVO_Static_Object& o, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // An object inside another is where its container is. Positions are cut to whole tiles and both
  // edges belong to the area: x = 12.9 is still inside an area ending at 12.
  const KVO_Static_Object& at = o.container ? *o.container : o;
  const int32_t x = int32_t(at.x), y = int32_t(at.y);
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// The player's objects in both of its lists matching the prototype, else the class, else the
// kind byte, in the state, inside the area when x0 is set.
std::vector<KVO_Static_Object*> matching(const KVO_Player& p, int32_t prototype, int32_t cls, int32_t kind,
                                         int32_t state, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                         int test = 0) {
  std::vector<KVO_Static_Object*> out;
  for (const KVO_Object_List* list : {p.objects.get(), p.sleeping_objects.get()}) {
    if (!list) continue;
    // Sized for the whole list, as many as a search of it can find; only the first n entries are
    // filled.
    std::vector<KVO_Static_Object*> found(size_t(list->get_count()));
    const int32_t n =
        list->find_objects(prototype, cls, state, x0, y0, x1, y1, kind, found.data(), test);
    out.insert(out.end(), found.begin(), found.begin() + n);
  }
  return out;
}

// How many objects `matching` would give, without gathering them: the count conditions run
// every second over every trigger.
int32_t count_matching(const KVO_Player& p, int32_t prototype, int32_t cls, int32_t kind, int32_t state, int32_t x0,
                       int32_t y0, int32_t x1, int32_t y1, int test) {
  int32_t n = 0;
  // Must search the same two lists with the same arguments as `matching`, or counts and gathered
  // objects would differ.
  for (const KVO_Object_List* list : {p.objects.get(), p.sleeping_objects.get()})
    if (list) n += list->find_objects(prototype, cls, state, x0, y0, x1, y1, kind, nullptr, test);
  return n;
}

}  // namespace

const Trigger_Object_Counts::Table& Trigger_Object_Counts::find_or_make(const KVO_Player& p,
                                                                         const std::array<int32_t, 5>& key) {
  // One table per player and filter, built at the first question and shared by later ones until
  // the counts are cleared. last_ remembers the table found or made last.
  for (size_t i = 0; i < tables_.size(); ++i)
    if (is(tables_[i], p, key)) return tables_[last_ = i];
  last_ = tables_.size();
  Table& t = tables_.emplace_back();
  t.player = &p;
  t.key = key;
  std::vector<std::pair<int32_t, int32_t>> at;
  // Gathers without an area, so one table can answer for any area. Key entries 0 to 3 are
  // prototype, class, kind and state; entry 4 is the extra test.
  for (KVO_Static_Object* o : matching(p, key[0], key[1], key[2], key[3], -1, -1, -1, -1, key[4])) {
    // The same rule as in_area: the container's place, cut to whole tiles.
    const KVO_Static_Object& where = o->container ? *o->container : *o;
    at.emplace_back(int32_t(where.x), int32_t(where.y));
  }
  t.total = int32_t(at.size());
  // With no objects total is 0, and the bounds and sums are not built.
  if (at.empty()) return t;
  int32_t x1 = at[0].first, y1 = at[0].second;
  t.left = x1, t.top = y1;
  for (auto [x, y] : at) {
    t.left = std::min(t.left, x), t.top = std::min(t.top, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  t.right = x1, t.bottom = y1;
  // The sums cover only the rectangle that holds objects, plus a row and a column of zeros at the
  // top and left, so cells at the edge need no special case. Objects from x 3 to 7 and y 2 to 4
  // give rows of 6, a height of 3 and 24 cells.
  const size_t row = t.row = size_t(x1 - t.left) + 2;
  const size_t height = size_t(y1 - t.top) + 1;
  t.sums.assign(row * (height + 1), 0);
  for (auto [x, y] : at) ++t.sums[size_t(y - t.top + 1) * row + size_t(x - t.left + 1)];
  // Turns counts per tile into totals of everything above and to the left: own count plus above
  // plus left, less the corner counted twice. Objects at (3, 2) and (4, 2) make the row 0, 1, 2.
  // Rows and columns must go upwards, as each cell needs its finished neighbours.
  for (size_t y = 1; y <= height; ++y)
    for (size_t x = 1; x < row; ++x)
      t.sums[y * row + x] += t.sums[(y - 1) * row + x] + t.sums[y * row + x - 1] - t.sums[(y - 1) * row + x - 1];
  return t;
}

namespace {

// Null for no player, another player type or one without research state, so callers can use
// research_state after one test.
VORSK_Player* research_player(KVO_Player* p) {
  auto* v = dynamic_cast<VORSK_Player*>(p);
  return v && v->research_state ? v : nullptr;
}

std::string string_of(KVO_Game_World* w, int32_t id) {
  if (!w || !w->game_object || id < 0) return {};
  const char* s = w->game_object->get_string(int(id));
  return s ? std::string(s) : std::string();
}

// For what only one person should see or hear, such as sounds and messages. It must not decide
// anything that changes the world, since the answer differs between machines.
bool is_local(KVO_Game_World* w, const KVO_Player* p) {
  return w && w->game_object && p && w->game_object->get_player() == p;
}

constexpr uint8_t MISSILE_TYPE = 60;

// Orders of the triggers are carried out at once: the triggers run in every machine's world
// step alike, so each machine carries out its own copy.
template <class F>
void carry_out(KVO_Game_World* w, F&& send) {
  auto* c = w ? dynamic_cast<VORSK_Command*>(w->command) : nullptr;
  if (!c) return;
  // The former value is put back rather than false, so a call made while it is already on leaves
  // it on.
  const bool before = c->carry_out_at_once;
  c->carry_out_at_once = true;
  send(*c);
  c->carry_out_at_once = before;
}

void play_scenario_sound(KVO_Game_World* w, const std::string& name) {
  KVO_Stream_Manager* streams = w && w->game_object ? w->game_object->stream_manager : nullptr;
  if (!streams) return;
  int id = -1;
  // The first extension that opens is played. A name that scenario_sound_path refuses ends the
  // attempt at once, and if neither opens there is no sound.
  for (const char* ext : {".wav", ".mp3"}) {
    const std::string path = VORSK_Trigger_Effect::scenario_sound_path(name, ext);
    if (path.empty()) return;
    id = streams->open_stream(path.c_str(), 1, 1, 6);
    if (id != -1) break;
  }
  if (id != -1) streams->play(id);
}

// An object of the player's prototype at the tile; the 24 neighbours are tried in turn when
// `search`, else only the tile itself. An axis whose size is not 1 or 2 tiles centres on the
// tile.
void make_at(KVO_Player& p, int16_t prototype, int32_t tx, int32_t ty, bool search) {
  KVO_Master_Static_Object* m = p.get_master(prototype);
  if (!m) return;
  // With a radius of 0.5, tile 10 gives 10.5; with a radius of 1.0 it gives 10.0.
  const float cx = m->x_radius == 1.0f || m->x_radius == 2.0f ? 0.0f : 0.5f;
  const float cy = m->y_radius == 1.0f || m->y_radius == 2.0f ? 0.0f : 0.5f;
  const auto try_at = [&](int32_t x, int32_t y) {
    Placement_Query q;
    q.player = &p;
    q.x = float(x) + cx;
    q.y = float(y) + cy;
    q.check_objects = 1;
    // The test and the creation use the same position, and nothing is made unless the answer is
    // PLACE_FREE.
    if (m->check_placement(q) != PLACE_FREE) return false;
    p.make_object(prototype, q.x, q.y, 0, search ? 1 : 0);
    return true;
  };
  // The tile itself comes first. The table below has a fixed order and the first free tile wins,
  // so the same world gives the same tile.
  if (try_at(tx, ty) || !search) return;
  static constexpr int8_t offsets[24][2] = {{-1, 0},  {0, -1},  {1, 0},  {0, 1},   {-1, -1}, {1, -1},
                                            {-1, 1},  {1, 1},   {-2, -1}, {2, -1}, {-2, 0},  {2, 0},
                                            {-2, 1},  {2, 1},   {0, -2},  {-1, -2}, {1, -2}, {-2, -2},
                                            {2, -2},  {0, 2},   {-1, 2},  {1, 2},  {-2, 2},  {2, 2}};
  for (const auto& d : offsets)
    if (try_at(tx + d[0], ty + d[1])) return;
}

// Damage from a trigger: the shield takes it first, then the hit points, which stop at 0.
void take_trigger_damage(KVO_Static_Object& o, float amount) {
  // A building the scenario file would leave out becomes an ordinary one once it is hurt.
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(&o)) b->not_saved = 0;
  // With a shield of 10, damage of 25 empties the shield and takes 15 hit points, while damage of
  // 6 leaves a shield of 4 and no loss. A negative amount goes past the shield and adds hit
  // points.
  if (o.shield > 0 && amount > 0) {
    if (amount > o.shield) {
      amount -= o.shield;
      o.shield = 0;
    } else {
      o.shield -= amount;
      return;
    }
  }
  o.hit_points -= amount;
  // Less than one hit point counts as none: 5.5 less 5 leaves 0.5, which becomes 0.
  if (o.hit_points < 1) o.hit_points = 0;
}

}  // namespace

// ---- conditions ---------------------------------------------------------------------------------

uint8_t VORSK_Trigger_Condition::use(int32_t type, int32_t field) { return condition_uses().at(type, field); }

void VORSK_Trigger_Condition::reset() {
  type = 0;
  fields.v_.fill(-1);
  // A null world marks that no earlier check stands; validate_on then checks the fields in full.
  checked_.world = nullptr;
}

// The earlier check need not be dropped here, because validate_on compares the type too. The type
// has to be set before the fields, as set_field asks the table for it.
void VORSK_Trigger_Condition::set_type(int32_t t) { type = t; }

bool VORSK_Trigger_Condition::set_field(int32_t field, int32_t value) {
  if (!use(type, field)) return false;
  fields.v_[size_t(field)] = value;
  checked_.world = nullptr;
  return true;
}

void VORSK_Trigger_Condition::read(int h, double version) {
  type = cs::read_i32(h);
  // Version 1.0 has 13 fields and no count, so fields 13 and up stay unset.
  const int32_t n = version > 1.0 ? read_count(h, MAX_FIELDS) : 13;
  read_fields(h, fields.v_, n);
  checked_.world = nullptr;
}

bool VORSK_Trigger_Condition::get_field(int32_t field, int32_t& value) const {
  // When the type does not use the field, the caller's variable is left untouched.
  if (!use(type, field)) return false;
  value = fields[size_t(field)];
  return true;
}

bool VORSK_Trigger_Condition::validate(KVO_Game_World* w, KVO_Static_Object*& object, KVO_Static_Object*& second,
                                       KVO_Player*& player) {
  // For callers outside a pass: the map size is asked of the world each time. Without a world it
  // is 0 and no range is checked.
  return validate_on(w, w ? w->map_width() : 0, w ? w->map_height() : 0, object, second, player);
}

// Every trigger's conditions are validated every second: a check stands while the fields are
// unwritten and the type and map the same, and that test stays in line in the pass.
bool VORSK_Trigger_Condition::validate_on(KVO_Game_World* w, int32_t width, int32_t height, KVO_Static_Object*& object,
                                          KVO_Static_Object*& second, KVO_Player*& player) {
  object = second = nullptr;
  player = nullptr;
  if (type <= 0 || type >= TYPES) return false;
  // The short way needs no object lookup, because validate_fields remembers a check only when
  // fields 2 and 3 are unset. Both object results are then rightly null.
  if (w && checked_.world == w && checked_.type == type && checked_.width == width && checked_.height == height) {
    // The player is asked again: the world's players are its own to replace.
    if (fields[5] != -1 && !(player = w->get_player(fields[5]))) return false;
    return true;
  }
  return validate_fields(w, width, height, object, second, player);
}

bool VORSK_Trigger_Condition::validate_fields(KVO_Game_World* w, int32_t width, int32_t height,
                                              KVO_Static_Object*& object, KVO_Static_Object*& second,
                                              KVO_Player*& player) {
  // Dropped first, so every early return below leaves no old check standing.
  checked_.world = nullptr;
  const auto& uses = condition_uses().rows[size_t(type)];
  for (int32_t f = 0; f < FIELDS; ++f) {
    int32_t& v = fields.v_[size_t(f)];
    const uint8_t u = uses[size_t(f)];
    // Validation changes the record: a field the type does not use is wiped, and a later write
    // stores -1 for it.
    if (!u) v = -1;
    if (v == -1) {
      if (u == FIELD_REQUIRED) return false;
      continue;
    }
    // A coordinate below unset would reach the area tests and the placing as a tile
    // outside the map.
    if (v < -1 && f >= 9 && f <= 12) return false;
    // Without a world only presence and the sign of coordinates are tested.
    if (!w) continue;
    switch (f) {
      case 2:
      case 3: {
        KVO_Static_Object* o = w->get_object(v);
        // Type 6 is true when its object is gone, so for it a missing object is an answer and not
        // an error.
        if (!o && !(type == 6 && f == 2)) return false;
        (f == 2 ? object : second) = o;
        break;
      }
      case 5:
        if (v < 0 || v >= int32_t(w->players.size())) return false;
        player = w->get_player(v);
        if (!player) return false;
        break;
      case 9:
      case 11:
        // Only the upper edge is left to test; negative coordinates have been dealt with above.
        if (v >= width) return false;
        break;
      case 10:
      case 12:
        if (v >= height) return false;
        break;
      default: break;
    }
  }
  // Objects can disappear from one second to the next, so a condition that names one is checked in
  // full every time.
  if (w && fields[2] == -1 && fields[3] == -1) checked_ = {w, type, width, height};
  return true;
}

// INVALID means the fields do not hold up in this world, FALSE only that the condition is not met
// yet; VORSK_Trigger::update treats the two differently. With counts, the map size and object
// tables of the running pass are used, else everything is asked afresh.
int32_t VORSK_Trigger_Condition::evaluate(int32_t seconds_on, KVO_Game_World* w, Trigger_Object_Counts* counts) {
  KVO_Static_Object *object = nullptr, *second = nullptr;
  KVO_Player* player = nullptr;
  const bool valid = counts && w ? validate_on(w, counts->map_width, counts->map_height, object, second, player)
                                  : validate(w, object, second, player);
  if (!valid) return INVALID;
  const int32_t amount = fields[0];
  // A game alone (not multiplayer) with its application: what only this machine sees may
  // be asked.
  const auto alone = [w] { return w && w->game_object && !w->game_object->is_multiplayer(); };
  // Passing -1 as the left edge switches the area off, and the other three edges then do not
  // matter. Both ways of counting get the same arguments, so the result is the same in and out of
  // a pass.
  const auto count = [&](int32_t state, bool area, int test = 0) {
    if (!player) return int32_t(0);
    if (counts)
      return counts->count(*player, fields[4], fields[13], fields[14], state, area ? fields[9] : -1, fields[10],
                           fields[11], fields[12], test);
    return count_matching(*player, fields[4], fields[13], fields[14], state, area ? fields[9] : -1, fields[10],
                          fields[11], fields[12], test);
  };
  // An amount of 0 asks for none at all: with 3 objects, amount 2 is met and amount 0 is not. A
  // negative amount is never met.
  const auto at_least = [&](int32_t n) {
    if (amount < 0) return false;
    return amount == 0 ? n == 0 : n >= amount;
  };
  bool result = false;
  switch (type) {
    case 1: result = object && in_area(*object, fields[9], fields[10], fields[11], fields[12]); break;
    case 2:
      if (object && second && object->master && second->master) {
        // Near means within both radii plus two tiles on each axis, with fractions cut off. Radii
        // of 0.5 and 2.0 give a reach of 4, and a distance of 4.7 still passes because it is cut
        // to 4.
        const int32_t r = int32_t(object->master->x_radius + second->master->x_radius) + 2;
        const int32_t dx = int32_t(object->x - second->x), dy = int32_t(object->y - second->y);
        result = std::abs(dx) <= r && std::abs(dy) <= r;
      }
      break;
    case 3: result = at_least(count(2, false)); break;
    // The opposite of type 3: at most the amount, so 0 again means none.
    case 4: result = amount >= 0 && count(2, false) <= amount; break;
    case 5: result = at_least(count(2, true)); break;
    case 6: result = object == nullptr; break;
    case 7: result = object && player && object->owner == player; break;
    case 8: result = player && player->attribute(fields[1]) >= float(amount); break;
    case 9:
    case 17: {
      const VORSK_Player* p = research_player(player);
      // Both types ask for the state of the technology in field 6: type 9 wants state 3, type 17
      // state 2.
      result = p && p->research_state_of(fields[6]) == (type == 9 ? 3 : 2);
      break;
    }
    // The time the trigger has been on since it last fired, as update sets it back to 0 after the
    // effects.
    case 10: result = seconds_on >= fields[7]; break;
    case 11: {
      // What the player at this machine has selected differs between machines: a session
      // never asks.
      KVO_Player* local = alone() ? w->game_object->get_player() : nullptr;
      int32_t slot = 0;
      result = object && local && local->find_selected(object, slot);
      break;
    }
    case 12: {
      // Outside a game alone v is null, so the signal is never asked for and the result is false.
      const auto* v = alone() ? dynamic_cast<VORSK_World*>(w) : nullptr;
      result = v && v->rule_context && v->rule_context->get_signal(fields[15]) != 0;
      break;
    }
    case 13: result = player && player->game_status == 2; break;
    case 14: {
      // Without a filter any target counts; with one, the target must be object 3 or of the
      // prototype of field 4 or 13 (field 14 is read but compares with nothing).
      KVO_Static_Object* t = object ? object->get_action_target() : nullptr;
      if (t) {
        const bool filtered = second || fields[4] != -1 || fields[13] != -1;
        const int32_t proto = t->master ? t->master->id : -1;
        result = !filtered || t == second || (fields[4] != -1 && proto == fields[4]) ||
                 (fields[13] != -1 && proto == fields[13]);
      }
      break;
    }
    case 15:
    case 16: {
      // Without a view neither type is true, so type 16 is not simply the negation of type 15.
      KVO_Main_View* view = alone() ? w->game_object->get_main_view() : nullptr;
      if (object && view) result = view->is_object_drawn(object->id, false) == (type == 15);
      break;
    }
    case 18: result = object && object->get_contained_count() >= amount; break;
    case 19: result = w && w->game_object && w->game_object->get_difficulty() >= amount; break;
    case 20: result = amount >= 0 && count(0, false) <= amount; break;
    case 21: {
      KVO_Static_Object** found = nullptr;
      int16_t n = 0;
      // Too few selected objects end the test before any position is looked at.
      if (!player || !player->find_selected_objects(found, n, -1, fields[13], fields[4], -1, false, 0, 0) ||
          n < amount)
        break;
      int32_t counted = 0;
      // Without an area every selected object that matched counts; with one, in_area applies its
      // container rule.
      for (int16_t i = 0; i < n; ++i)
        if (fields[9] < 0 || in_area(*found[i], fields[9], fields[10], fields[11], fields[12])) ++counted;
      result = at_least(counted);
      break;
    }
    // Counts as type 5 does, but passes test 1 on to find_objects.
    case 22: result = at_least(count(2, true, 1)); break;
    // The resource panel warns of this machine's player's shortages only: a session never
    // asks, or the machines would part ways.
    case 23: result = alone() && vorsk_resource_panel_flag() != 0; break;
    default: result = false; break;
  }
  return result ? TRUE : FALSE;
}

// ---- effects ------------------------------------------------------------------------------------

uint8_t VORSK_Trigger_Effect::use(int32_t type, int32_t field) { return effect_uses().at(type, field); }

std::string VORSK_Trigger_Effect::scenario_sound_path(const std::string& name, const char* extension) {
  // The name comes from the scenario. Without separators or ".." the path stays in the scenario
  // folder: "horn" with ".wav" gives scenario\horn.wav and "a/b" gives an empty string, which
  // callers take as a refusal. Dots are allowed singly, hence the separate test.
  if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos) return {};
  const bool plain = std::all_of(name.begin(), name.end(), [](char ch) {
    // isalnum is undefined for negative values, which a plain char above 127 may be.
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == ' ' || ch == '.';
  });
  return plain ? "scenario\\" + name + extension : std::string();
}

void VORSK_Trigger_Effect::reset() {
  type = 0;
  fields.fill(-1);
  objects.clear();
  message.clear();
  sound.clear();
}

void VORSK_Trigger_Effect::set_type(int32_t t) { type = t; }

bool VORSK_Trigger_Effect::set_field(int32_t field, int32_t value) {
  if (!use(type, field)) return false;
  // These fields belong to a set or have data beside them and go through their own setters:
  // add_object for 4, set_message for 10, set_sound for 11, set_location and set_area for 14 to
  // 19.
  if (field == 4 || field == 10 || field == 11 || (field >= 14 && field <= 19)) return false;
  fields[size_t(field)] = value;
  return true;
}

bool VORSK_Trigger_Effect::get_field(int32_t field, int32_t& value) const {
  if (!use(type, field)) return false;
  value = fields[size_t(field)];
  return true;
}

bool VORSK_Trigger_Effect::set_location(int32_t x, int32_t y) {
  // Testing field 14 is enough, because every row of the table that lists 14 also lists 15.
  if (!use(type, 14)) return false;
  fields[14] = x;
  fields[15] = y;
  return true;
}

bool VORSK_Trigger_Effect::set_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Fields 16 to 19 likewise appear together in the table.
  if (!use(type, 16)) return false;
  fields[16] = x1;
  fields[17] = y1;
  fields[18] = x2;
  fields[19] = y2;
  return true;
}

// Text and string id are stored together. When the effect shows a message, an id of 0 or more is
// used and the text is ignored; -1 selects the text.
bool VORSK_Trigger_Effect::set_message(const std::string& text, int32_t id) {
  if (!use(type, 10)) return false;
  message = text;
  fields[10] = id;
  return true;
}

bool VORSK_Trigger_Effect::set_sound(const std::string& name, int32_t id) {
  if (!use(type, 11)) return false;
  sound = name;
  fields[11] = id;
  return true;
}

// Needs the type set and the object present in the world. Field 4 follows the size of the list,
// which is also its meaning in the file. The same id may be added twice.
bool VORSK_Trigger_Effect::add_object(int32_t id, KVO_Game_World* w) {
  if (!use(type, 4) || !w || !w->get_object(id)) return false;
  objects.push_back(id);
  fields[4] = int32_t(objects.size());
  return true;
}

void VORSK_Trigger_Effect::clear_objects() {
  objects.clear();
  fields[4] = -1;
}

// Clears what the type does not use, checks the rest and turns ids into pointers for execute. The
// pointers hold only for the moment, so each execution validates again. A false result may leave
// the outputs partly filled.
bool VORSK_Trigger_Effect::validate(KVO_Game_World* w, std::vector<KVO_Static_Object*>& out, KVO_Static_Object*& object,
                                    KVO_Player*& source, KVO_Player*& target) {
  out.clear();
  object = nullptr;
  source = target = nullptr;
  if (type <= 0 || type >= TYPES) return false;
  for (int32_t f = 0; f < FIELDS; ++f) {
    int32_t& v = fields[size_t(f)];
    const uint8_t u = use(type, f);
    if (!u) {
      v = -1;
      // The list and the texts belong to their fields and are wiped along with them.
      if (f == 4) objects.clear();
      if (f == 10) message.clear();
      if (f == 11) sound.clear();
    }
    // A message or sound given as text counts as present although its id is -1.
    const bool set = v != -1 || (f == 10 && !message.empty()) || (f == 11 && !sound.empty());
    if (!set) {
      if (u == FIELD_REQUIRED) return false;
      continue;
    }
    // -1 was dealt with above as unset, so any other negative value is a tile outside the map.
    if (v < -1 && f >= 14 && f <= 19) return false;
    if (!w) continue;
    switch (f) {
      case 4: {
        KVO_Static_Object* last = nullptr;
        for (int32_t id : objects) {
          last = w->get_object(id);
          // Ids whose object is gone are passed over.
          if (last) out.push_back(last);
        }
        // The effect fails when the last listed object is gone; the others still count.
        if (!last) return false;
        break;
      }
      case 5:
        object = w->get_object(v);
        if (!object) return false;
        break;
      case 7:
      case 8: {
        KVO_Player* p = v >= 0 && v < int32_t(w->players.size()) ? w->get_player(v) : nullptr;
        if (!p) return false;
        (f == 7 ? source : target) = p;
        break;
      }
      case 14:
      case 16:
      case 18:
        if (v >= w->map_width()) return false;
        break;
      case 15:
      case 17:
      case 19:
        if (v >= w->map_height()) return false;
        break;
      default: break;
    }
  }
  // With no objects listed, the filter fields choose among the source player's objects in state 2.
  // Types without a source player, such as 19, have nothing to search and keep an empty list.
  if (use(type, 4) && out.empty() && source) {
    const bool area = fields[16] != -1;
    out = matching(*source, fields[6], fields[20], fields[21], 2, area ? fields[16] : -1, fields[17], fields[18],
                   fields[19]);
  }
  return true;
}

void VORSK_Trigger_Effect::execute(KVO_Game_World* w, VORSK_Trigger_System& system) {
  std::vector<KVO_Static_Object*> list;
  KVO_Static_Object* object = nullptr;
  KVO_Player *source = nullptr, *target = nullptr;
  // An effect that does not hold up in this world does nothing and gives no message; the trigger's
  // other effects still run.
  if (!validate(w, list, object, source, target)) return;
  const auto other_trigger = [&]() { return system.get_trigger(fields[13]); };
  // Unset coordinates arrive here as -1.
  const float lx = float(fields[14]), ly = float(fields[15]);
  const auto missile = [](const KVO_Static_Object* o) { return o->type_code == MISSILE_TYPE; };
  switch (type) {
    case 1:
      if (source && target) carry_out(w, [&](VORSK_Command& c) {
          c.send_diplomacy(source->player_number, target->player_number, int16_t(fields[3]));
        });
      break;
    case 4:
      // Heard only at the machine of the source player.
      if (is_local(w, source)) play_scenario_sound(w, sound);
      break;
    case 6:
    case 7:
      for (KVO_Static_Object* o : list) o->set_gate_lock(type == 7 ? 1 : 0);
      break;
    case 10:
      if (auto* v = dynamic_cast<VORSK_World*>(w); v && v->rule_context) v->rule_context->set_event(fields[0]);
      break;
    case 11:
    case 25:
      // Type 11 moves on to a neighbouring tile when the place is taken, type 25 gives up.
      if (source) make_at(*source, int16_t(fields[6]), fields[14], fields[15], type == 11);
      break;
    case 12:
      for (KVO_Static_Object* o : list)
        if (!missile(o)) o->act_on_target(object, lx, ly, 0);
      break;
    case 17:
      for (KVO_Static_Object* o : list) {
        if (dynamic_cast<VORSK_Building_Object*>(o)) {
          // Empties the building from the end of its list. When an object finds no place the loop
          // must stop, as the count would not fall and it would never end.
          while (o->contents && o->contents->count > 0) {
            KVO_Static_Object* u = o->contents->items[size_t(o->contents->count - 1)];
            if (!o->place_object_outside(u)) break;
            u->garrison_flag = 0;
          }
        } else if (dynamic_cast<VORSK_Combat_Object*>(o) && o->owner) {
          o->clear_command_group_ids();
          const float n = float(o->owner->player_number);
          const float values[10] = {721, float(o->id), n, lx, ly, 0, 1.0f, 1, 0, 100};
          o->owner->notify_object_ai(o->owner->player_number, o->id, values);
        }
      }
      break;
    case 18:
      for (KVO_Static_Object* o : list) {
        o->change_owner(target);
        // A locked building changes hands quietly: it is one the scenario holds in place.
        const bool locked_building = dynamic_cast<VORSK_Building_Object*>(o) && o->get_gate_lock() != 0;
        // Only the machine of the new owner plays the sound and flashes the object. is_local also
        // guarantees that the world and its application exist.
        if (is_local(w, target) && !locked_building) {
          w->game_object->play_sound(38, 0, 0);
          vorsk_flash_object(o->id, 1500, 2, 4);
        }
      }
      break;
    case 19: {
      // The count is the units handed out, so a listed unit that is gone leaves no hole.
      std::vector<KVO_Static_Object*> units;
      for (KVO_Static_Object* o : list)
        if (!missile(o)) units.push_back(o);
      if (!units.empty())
        carry_out(w, [&](VORSK_Command& c) {
          c.send_patrol(units.data(), int16_t(std::min<size_t>(units.size(), 0x7fff)), 1, &lx, &ly);
        });
      break;
    }
    case 22:
    case 29:
      for (KVO_Static_Object* o : list)
        if (!missile(o) && o->get_unit_ai()) o->get_unit_ai()->end_order(1);
      break;
    case 24:
      for (KVO_Static_Object* o : list) take_trigger_damage(*o, float(fields[1]));
      break;
    case 26:
    case 27:
    case 28:
      for (KVO_Static_Object* o : list) {
        auto* c = dynamic_cast<VORSK_Combat_Object*>(o);
        // Name, hit points and attacks are written into the object's master, so the object must
        // first have one of its own. Objects that cannot get one are passed over.
        if (!c || !c->make_private_master() || !c->master) continue;
        KVO_Master_Static_Object& m = *c->master;
        if (type == 26) {
          m.name_string_id = int16_t(fields[10]);
          m.name = message;
        } else if (type == 27) {
          const float before = float(m.hit_points);
          // Added as int32 and limited afterwards, since the sum can leave the int16 range.
          m.hit_points = int16_t(std::clamp(int32_t(m.hit_points) + fields[1], -32768, 32767));
          // Keeps the share of health: 20 of 40 with 20 added becomes 30 of 60. A former maximum
          // of 0 is left out because it would be the divisor.
          if (before > 0) c->hit_points = c->hit_points * float(m.hit_points) / before;
        } else if (auto* a = dynamic_cast<KVO_Master_Combat_Object*>(&m)) {
          // Only attack entries of class 3 or 4 change; the others keep their amount.
          for (auto& [cls, amount] : a->attacks)
            if (cls == 3 || cls == 4) amount = int16_t(std::clamp(int32_t(amount) + fields[1], -32768, 32767));
        }
      }
      break;
    case 30:
      if (source) {
        source->set_view_position(lx, ly, 0);
        source->set_view_scroll_target(lx, ly);
        if (KVO_Main_View* view = w->game_object ? w->game_object->get_main_view() : nullptr) view->set_redraw(1);
      }
      break;
    case 34:
    case 35:
      if (KVO_Master_Static_Object* m = source ? source->get_master(int16_t(fields[6])) : nullptr) {
        // The two flags are always opposite here: type 34 makes the prototype available and
        // unlocks it, type 35 locks it and makes it unavailable.
        m->availability_lock = type == 35;
        m->available = type == 34;
      }
      break;
    case 36: {
      const auto show = [](KVO_Static_Object* o) {
        vorsk_flash_object(o->id, 2000, 2, 4);
        vorsk_signal_object(o, 1);
      };
      for (KVO_Static_Object* o : list) show(o);
      // With an area set, the source player's matching objects there are shown too, in addition to
      // those in the list. Player 0 is left out.
      if (fields[16] != -1 && source && source->player_number != 0)
        for (KVO_Static_Object* o :
             matching(*source, fields[6], fields[20], fields[21], 2, fields[16], fields[17], fields[18], fields[19]))
          show(o);
      break;
    }
    case 2:
      if (VORSK_Player* p = research_player(source)) p->research_state->complete(fields[9]);
      break;
    case 3:
      // Scenario texts are outside input: the chat log bounds and reads their colour tags.
      if (is_local(w, source) && the_chat_log) {
        // A string id takes precedence; the effect's own text is used only when the id is
        // negative. An empty result adds no line to the log.
        const std::string text = fields[10] >= 0 ? string_of(w, fields[10]) : message;
        if (!text.empty()) the_chat_log->add_message(nullptr, text.c_str(), -1, 1, false);
      }
      // Tested apart from the message, so the sound plays even without a chat log.
      if (is_local(w, source)) play_scenario_sound(w, sound);
      break;
    case 5:
      if (auto* p = dynamic_cast<VORSK_Player*>(source); p && target) p->give_tribute(target->player_number, fields[2], float(fields[1]));
      break;
    case 8:
      // Also brings back a trigger that is done or was found invalid. seconds_on is not reset: one
      // switched off after 30 seconds goes on counting from 30.
      if (VORSK_Trigger* t = other_trigger(); t && t->state != VORSK_Trigger::ON) t->set_state(VORSK_Trigger::ON);
      break;
    case 9:
      if (VORSK_Trigger* t = other_trigger(); t && t->state != VORSK_Trigger::OFF) t->set_state(VORSK_Trigger::OFF);
      break;
    case 13:
      if (source) source->declare_won();
      break;
    case 14:
      for (KVO_Static_Object* o : list) o->clear_hit_points();
      break;
    case 15:
      for (KVO_Static_Object* o : list) o->kill();
      break;
    case 16:
      if (source) source->set_view_tile(int16_t(fields[14]), int16_t(fields[15]));
      break;
    case 32:
      // Enabling touches only a technology in state -1, so one already past that state is not set
      // back; type 33 is the mirror image.
      if (VORSK_Player* p = research_player(source); p && p->research_state->get_state(fields[9]) == -1)
        p->research_state->enable(fields[9]);
      break;
    case 33:
      if (VORSK_Player* p = research_player(source); p && p->research_state->get_state(fields[9]) != -1)
        p->research_state->disable(fields[9]);
      break;
    case 20: {
      const std::string text = fields[10] >= 0 ? string_of(w, fields[10]) : message;
      // This type has no player field, so the instruction is shown on every machine.
      vorsk_show_instruction(text.c_str(), sound.c_str(), fields[12], fields[22]);
      break;
    }
    case 21: vorsk_clear_instruction(fields[22]); break;
    case 23:
    case 31:
      if (w && w->game_object) w->game_object->command_panel_mode = type == 23 ? 1 : 0;
      vorsk_rebuild_command_panel(type == 23 ? 1 : 0);
      break;
    default: break;
  }
}

// ---- triggers -----------------------------------------------------------------------------------

namespace {
// The records are in a deque, where adding at the end leaves references to the others valid.
// Callers hold such references while more are added, but must not keep them across a removal.
template <class Record>
Record* record_at(std::deque<Record>& records, int32_t i) {
  return i >= 0 && size_t(i) < records.size() ? &records[size_t(i)] : nullptr;
}

// Removes entry i and the order's naming of it; those above move down one.
template <class Record>
bool remove_at(std::deque<Record>& records, std::vector<int32_t>& order, int32_t i) {
  if (i < 0 || size_t(i) >= records.size()) return false;
  records.erase(records.begin() + i);
  // The order must stay a permutation of the remaining indices. Order 2, 0, 1 without record 0 is
  // first 2, 1 and then 1, 0.
  order.erase(std::remove(order.begin(), order.end(), i), order.end());
  for (int32_t& v : order)
    if (v > i) --v;
  return true;
}

bool move_in(std::vector<int32_t>& order, int32_t from, int32_t to) {
  const int32_t n = int32_t(order.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  const int32_t v = order[size_t(from)];
  // Only the display order changes, the records keep their indices. `to` is the final position, as
  // the entry is taken out first: moving 0 to 2 in 0, 1, 2, 3 gives 1, 2, 0, 3.
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, v);
  return true;
}
}  // namespace

// The new record is empty and last in the display order. The reference stays good while more are
// added, but not after a removal.
VORSK_Trigger_Condition& VORSK_Trigger::add_condition() {
  VORSK_Trigger_Condition& c = conditions.emplace_back();
  c.index = int32_t(conditions.size()) - 1;
  condition_order.push_back(c.index);
  return c;
}

VORSK_Trigger_Effect& VORSK_Trigger::add_effect() {
  VORSK_Trigger_Effect& e = effects.emplace_back();
  e.index = int32_t(effects.size()) - 1;
  effect_order.push_back(e.index);
  return e;
}

VORSK_Trigger_Condition* VORSK_Trigger::get_condition(int32_t i) { return record_at(conditions, i); }
VORSK_Trigger_Effect* VORSK_Trigger::get_effect(int32_t i) { return record_at(effects, i); }
bool VORSK_Trigger::remove_condition(int32_t i) { return remove_at(conditions, condition_order, i); }
bool VORSK_Trigger::remove_effect(int32_t i) { return remove_at(effects, effect_order, i); }
bool VORSK_Trigger::move_condition_order(int32_t from, int32_t to) { return move_in(condition_order, from, to); }
bool VORSK_Trigger::move_effect_order(int32_t from, int32_t to) { return move_in(effect_order, from, to); }

void VORSK_Trigger::set_state(int32_t s) {
  // Setting the same state again does nothing, so notice_objective hears only of real changes.
  if (state == s) return;
  state = s;
  if (system) system->notice_objective(*this);
}

// A trigger with neither conditions nor effects is not valid. The check is not read-only:
// validating wipes fields that the types do not use. The objects and players found are thrown
// away.
bool VORSK_Trigger::is_valid(KVO_Game_World* w) {
  if (conditions.empty() && effects.empty()) return false;
  std::vector<KVO_Static_Object*> list;
  KVO_Static_Object *a = nullptr, *b = nullptr;
  KVO_Player *p = nullptr, *q = nullptr;
  for (VORSK_Trigger_Effect& e : effects)
    if (!e.validate(w, list, a, p, q)) return false;
  for (VORSK_Trigger_Condition& c : conditions)
    if (!c.validate(w, a, b, p)) return false;
  return true;
}

// All conditions must be true in the same second; the first that is not ends the turn. They are
// tested, and the effects run, in the order of the records and not in the display order.
void VORSK_Trigger::update(int32_t seconds) {
  if (state != ON || !system) return;
  // Time runs on even while the conditions are false.
  seconds_on += seconds;
  for (VORSK_Trigger_Condition& c : conditions) {
    // The shared counts are valid only inside a pass; a call from elsewhere makes each condition
    // count for itself.
    const int32_t r = c.evaluate(seconds_on, system->world, system->in_pass ? &system->counts : nullptr);
    if (r == VORSK_Trigger_Condition::FALSE) return;
    if (r == VORSK_Trigger_Condition::INVALID) {
      // Takes the trigger out of later passes until something sets its state again.
      set_state(INVALID);
      return;
    }
  }
  // Effects may add triggers but never remove this one while it runs.
  for (size_t i = 0; i < effects.size(); ++i) effects[i].execute(system->world, *system);
  // Triggers later in the same pass would otherwise decide by numbers from before these effects.
  if (!effects.empty()) system->start_counts();   // the world may have changed
  // A looping trigger with a 30 second timer therefore fires about every 30 seconds and not every
  // second after the first time.
  seconds_on = 0;
  if (!looping) set_state(DONE);
}

// ---- the system ---------------------------------------------------------------------------------

VORSK_Trigger_System::VORSK_Trigger_System(KVO_Game_World* w) : world(w) {}

VORSK_Trigger_System::VORSK_Trigger_System(int h, KVO_Game_World* w) : world(w) {
  const double version = read_f64(h);
  // Written as a negated range so that a NaN is refused as well. The small margin allows for
  // rounding in the stored double.
  if (!(version >= 1.0 && version <= VERSION + 1e-9)) {
    fail();
    return;
  }
  if (version >= 1.5) notified = cs::read_u8(h);
  const int32_t n = read_count(h, MAX_TRIGGERS);
  for (int32_t i = 0; i < n && !stream_read_failed; ++i) {
    VORSK_Trigger& t = triggers.emplace_back();
    // Each trigger points back at the system, so the system has to stay at its address while it
    // holds triggers.
    t.system = this;
    read_trigger(h, version, t, w);
  }
  if (stream_read_failed) return;
  trigger_order = read_order(h, triggers.size(), version >= 1.4);
}

void VORSK_Trigger_System::write(int h) const {
  // Writes the newest form only, without version tests. A change of order or fields needs a new
  // VERSION and a matching branch in the readers above.
  write_f64(h, VERSION);
  cs::write_u8(h, notified);
  cs::write_i32(h, int32_t(triggers.size()));
  for (const VORSK_Trigger& t : triggers) {
    cs::write_i32(h, t.state);
    cs::write_u8(h, t.looping);
    cs::write_i32(h, t.description_id);
    cs::write_u8(h, t.objective);
    cs::write_i32(h, t.objective_order);
    cs::write_i32(h, t.seconds_on);
    write_text(h, t.description);
    write_text(h, t.name);
    cs::write_i32(h, int32_t(t.effects.size()));
    for (const VORSK_Trigger_Effect& e : t.effects) {
      cs::write_i32(h, e.type);
      // The field count goes out with each record, so a reader with more or fewer fields can still
      // find the next one.
      cs::write_i32(h, VORSK_Trigger_Effect::FIELDS);
      // The list's count is what field 4 says; the list itself is what is written.
      for (int32_t f = 0; f < VORSK_Trigger_Effect::FIELDS; ++f)
        cs::write_i32(h, f == 4 && !e.objects.empty() ? int32_t(e.objects.size()) : e.fields[size_t(f)]);
      write_text(h, e.message);
      write_text(h, e.sound);
      for (int32_t id : e.objects) cs::write_i32(h, id);
    }
    write_order(h, t.effect_order);
    cs::write_i32(h, int32_t(t.conditions.size()));
    for (const VORSK_Trigger_Condition& c : t.conditions) {
      cs::write_i32(h, c.type);
      cs::write_i32(h, VORSK_Trigger_Condition::FIELDS);
      for (int32_t v : c.fields) cs::write_i32(h, v);
    }
    write_order(h, t.condition_order);
  }
  write_order(h, trigger_order);
}

void VORSK_Trigger_System::update(float step_seconds) {
  // Turns away zero, negative and NaN steps before they reach the unsigned sum.
  if (!(step_seconds > 0)) return;
  pending_ms_ += uint32_t(std::lround(double(step_seconds) * 1000.0));
  // Exactly 1000 still waits for the next step. Steps of 0.4 seconds give 400, 800, 1200: the
  // third runs one second and keeps 200.
  if (pending_ms_ <= 1000) return;
  const int32_t whole = int32_t(pending_ms_ / 1000);
  pending_ms_ %= 1000;
  // A long step makes a single pass: 3500 ms passes 3 seconds to it and keeps 500.
  run_second(whole);
}

void VORSK_Trigger_System::start_counts() {
  // The map size is taken once here, so the conditions of a pass need not ask the world for it.
  counts.clear();
  counts.map_width = world ? world->map_width() : 0;
  counts.map_height = world ? world->map_height() : 0;
}

void VORSK_Trigger_System::run_second(int32_t seconds) {
  start_counts();
  in_pass = true;
  // Effects may add triggers as they run; those wait for the next second.
  const size_t n = triggers.size();
  // The limit taken beforehand leaves out triggers added in this pass; the second test covers a
  // list that has become shorter.
  for (size_t i = 0; i < n && i < triggers.size(); ++i) triggers[i].update(seconds);
  in_pass = false;
  // The tables hold player pointers and counts of this moment, so none may outlive the pass.
  counts.clear();
}

void VORSK_Trigger_System::resume_at(uint32_t world_ms) {
  pending_ms_ = world_ms % 1000;
  // At a full second update would not have run yet, so it is still owed: 5000 gives 1000 and the
  // next step runs it, while 5250 gives 250. At time 0 nothing is owed.
  if (pending_ms_ == 0 && world_ms > 0) pending_ms_ = 1000;
}

VORSK_Trigger& VORSK_Trigger_System::add_trigger() {
  // A deque keeps the other triggers in place, so an effect may add one while its own trigger is
  // running.
  VORSK_Trigger& t = triggers.emplace_back();
  t.system = this;
  trigger_order.push_back(int32_t(triggers.size()) - 1);
  return t;
}

VORSK_Trigger* VORSK_Trigger_System::get_trigger(int32_t i) { return record_at(triggers, i); }

void VORSK_Trigger_System::remove_trigger(int32_t i) {
  if (!remove_at(triggers, trigger_order, i)) return;
  for (VORSK_Trigger& t : triggers)
    for (VORSK_Trigger_Effect& e : t.effects) {
      // Types 8 and 9 name another trigger by index in field 13, which must follow the shift.
      // After removing 2, a 5 becomes 4 and a 2 becomes -1; that field is required, so such an
      // effect fails validation and does nothing.
      if (e.type != 8 && e.type != 9) continue;
      int32_t& named = e.fields[13];
      if (named == i) named = -1;
      else if (named > i) --named;
    }
}

bool VORSK_Trigger_System::move_trigger_order(int32_t from, int32_t to) { return move_in(trigger_order, from, to); }

void VORSK_Trigger_System::notice_objective(const VORSK_Trigger& t) {
  // Told once per game for the first objective whose state changes. The flag is written to the
  // file, so loading does not bring the notice back.
  if (!t.objective || notified) return;
  if (world && world->game_object) world->game_object->notify(138, -1, 0, 0, 0);
  notified = 1;
}

// Must come before the first next_objective of a listing. 999999 stands for no higher order seen
// yet.
void VORSK_Trigger_System::begin_objectives() {
  objective_order_ = 0;
  objective_position_ = 0;
  objective_next_ = 999999;
}

bool VORSK_Trigger_System::next_objective(std::string& text, bool& done,
                                          const std::function<std::string(int32_t)>& text_of) {
  // Goes through the triggers once for each order number, rising from 0, and notes the next higher
  // one on the way. Orders 2, 0, 5 come out as 0, 2, 5; equal ones by index. The position lives in
  // members, so each call goes on where the last one stopped. Negative orders and those from
  // 999999 up are not given out.
  for (;;) {
    for (; objective_position_ < triggers.size(); ++objective_position_) {
      const VORSK_Trigger& t = triggers[objective_position_];
      // Objectives that are switched off or invalid are not listed.
      if (!t.objective || (t.state != VORSK_Trigger::ON && t.state != VORSK_Trigger::DONE)) continue;
      if (t.objective_order == objective_order_) {
        // Moved on before returning, or the next call would give the same trigger again.
        ++objective_position_;
        done = t.state == VORSK_Trigger::DONE;
        // The string of the id is preferred; the trigger's own description stands in when there is
        // no id, no lookup or an empty string.
        text = t.description_id >= 0 && text_of ? text_of(t.description_id) : std::string();
        if (text.empty()) text = t.description;
        return true;
      }
      if (t.objective_order > objective_order_ && t.objective_order < objective_next_) objective_next_ = t.objective_order;
    }
    // No higher order was found in the whole pass, so the listing is finished.
    if (objective_next_ == 999999) return false;
    objective_order_ = objective_next_;
    objective_next_ = 999999;
    objective_position_ = 0;
  }
}
