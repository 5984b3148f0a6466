// The construction module (see the header): the city plan's reader, its origin, the free
// place test, the placement through the information module, and the saved record.
#include "ai/vorsk_construction_ai.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "ai/vorsk_build_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "platform/files.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace {
// The set is a function-local static, so it exists at its first use, whichever part of the program
// asks first. The construction modules of all players share it, it lasts as long as the program
// runs, and the saved record does not hold it.
std::set<std::string>& own_temp_files() {
  static std::set<std::string> files;
  return files;
}
std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
// The comparison is exact, without tolerance, so callers have to hand back the very coordinates a
// place was stored with: 54.5 finds the place at 54.5, 54.4 does not.
bool same_place(const KVO_Plan_Item& i, float x, float y) { return i.x == x && i.y == y; }
}  // namespace

VORSK_Construction_AI::VORSK_Construction_AI(int32_t player) : VORSK_AI_Member(1002, "ConAI", player) {}

void VORSK_Construction_AI::remember_own_temp_file(const std::string& path) { own_temp_files().insert(path); }
bool VORSK_Construction_AI::is_own_temp_file(const std::string& path) { return own_temp_files().count(path) != 0; }

// Gives 1 when a plan was read or none was wanted, 0 when the name is refused or the file cannot
// be read. The former plan and the found places are dropped in either case, so after a 0 the plan
// is empty and has_free_place answers 1.
int VORSK_Construction_AI::load_city_plan(const std::string& name, int32_t width, int32_t height, float x, float y,
                                          float z) {
  // The origin has to be set before the file is read, because read_plan_text adds it to the places
  // it keeps. The shift this gives the former plan has no effect, as that plan is cleared next.
  set_origin(width, height, x, y, z);
  plan.clear();
  found.clear();
  // The cut applies to the name kept for the log and the saved record; the file is looked up by
  // the full name.
  plan_name = cut(name.empty() ? std::string("NULL") : name, LONGEST_ITEM_NAME);
  auto say = [this](const std::string& line) {
    if (main_ai) main_ai->log_history(line);
  };
  if (name.empty() || name == "NONE") {
    say("There is no construction plan to load.");
    return 1;
  }
  say("Loading construction plan in file '" + plan_name + "'.");
  std::string path;
  const bool own = is_own_temp_file(name);
  if (own || platform::is_private_file(name)) {
    // A plan this program wrote: a scenario's embedded plan in the private folder stays there
    // for the scenario to remove with the game.
    path = name;
  } else {
    // A name from the settings or a scenario is outside data: only a plain name, in the AI
    // folder. A scenario hands a plan of the AI folder on as its path there.
    const VORSK_World* w = main_ai ? dynamic_cast<const VORSK_World*>(main_ai->world()) : nullptr;
    const basegame* g = w ? w->game_object : nullptr;
    const std::string folder = g && g->prog_info ? g->prog_info->folder(program_info::AI_FOLDER) : "";
    std::string plain = name;
    static constexpr std::string_view EXTENSION = ".cty";
    // Takes folder and extension off a full path: with the folder "ai/", the name "ai/fort.cty"
    // has 11 characters, and 11 - 3 - 4 leaves the 4 of "fort". The strict comparison demands at
    // least one character between the two.
    if (plain.size() > folder.size() + EXTENSION.size() && plain.starts_with(folder) && plain.ends_with(EXTENSION))
      plain = plain.substr(folder.size(), plain.size() - folder.size() - EXTENSION.size());
    // The test runs on the stripped name and before the path is built, so a refused name opens no
    // file.
    if (!VORSK_World::is_plain_rule_name(plain)) return 0;
    path = folder + plain + ".cty";
  }
  const std::optional<std::vector<uint8_t>> bytes = platform::read_whole_file(path);
  // A remembered temporary file is removed and forgotten even when reading it failed, so its path
  // counts as ours for one load unless it is remembered again.
  if (own) {
    platform::remove_file(path);
    own_temp_files().erase(name);
  }
  if (!bytes) return 0;
  read_plan_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return 1;
}

// Adds to the plan without clearing it; load_city_plan does that beforehand. The result counts the
// lines logged as skipped, while blank lines, comment lines and repeated places are passed over
// uncounted.
int32_t VORSK_Construction_AI::read_plan_text(std::string_view text) {
  int32_t skipped = 0, number = 0;
  auto skip = [&](const char* why) {
    ++skipped;
    log.push_back("Plan line " + std::to_string(number) + " skipped: " + why + ".");
    if (main_ai) main_ai->log_history(log.back());
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    at = end + 1;
    // Blank and comment lines are numbered too, so that a number in the log is the line's number
    // in the file.
    ++number;
    // Files with CR LF line ends leave a CR here; it goes before the length test and so does not
    // count towards the 255.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
    if (line.size() > size_t(LONGEST_LINE)) {
      skip("longer than 255 characters");
      continue;
    }
    float v[6];
    int master = 0;
    char name[256] = {};
    // The name ends at the first white space and the rest of the line is ignored. A line with
    // seven numbers and no name converts 7 fields and is skipped.
    if (std::sscanf(line.c_str(), "%f %f %f %f %f %f %d %255s", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &master,
                    name) != 8) {
      skip("it does not hold all eight fields");
      continue;
    }
    // sscanf reads "nan" and "inf" as numbers. A NaN equals no value, not even itself, so
    // same_place could not find such a place again.
    if (!std::all_of(std::begin(v), std::end(v), [](float f) { return std::isfinite(f); })) {
      skip("a number is not finite");
      continue;
    }
    if (int32_t(plan.size()) >= MAX_ITEMS) {
      skip("the plan is full");
      continue;
    }
    KVO_Plan_Item item;
    // With an origin x of 60, a plan x of -5.5 becomes 54.5. Without a valid origin the
    // coordinates stay as written.
    item.x = v[0] + std::max(0.0f, origin_valid() ? origin_x : 0.0f);
    item.y = v[1] + std::max(0.0f, origin_valid() ? origin_y : 0.0f);
    item.z = v[2];
    item.size_x = v[3], item.size_y = v[4], item.third = v[5];
    item.master = master;
    item.name = cut(name, LONGEST_ITEM_NAME);
    // Of several lines for one position the first wins, since later lookups by position would
    // reach that one alone.
    if (find_item(item.x, item.y)) continue;
    plan.push_back(item);
  }
  return skipped;
}

// Zero counts as no origin, as do the -1 defaults and a position on or beyond the far map edge.
bool VORSK_Construction_AI::origin_valid() const {
  return origin_x > 0 && origin_y > 0 && origin_x < float(map_width) && origin_y < float(map_height);
}

// Expects places still relative to the origin, because each call adds the origin to what the plan
// holds. An invalid origin empties the plan; the found places are left as they are.
void VORSK_Construction_AI::set_origin(int32_t width, int32_t height, float x, float y, float z) {
  map_width = width, map_height = height;
  origin_x = x, origin_y = y, origin_z = z;
  if (!origin_valid()) {
    plan.clear();
    return;
  }
  std::vector<KVO_Plan_Item> kept;
  for (KVO_Plan_Item i : plan) {
    i.x += x, i.y += y, i.z += z;
    // A place has to lie on the map with its whole area: on a map 120 wide, a place of size 4 is
    // kept for x from 2 to 117, as 117 + 2 just reaches 119.
    const float hx = i.size_x / 2, hy = i.size_y / 2;
    if (i.x - hx >= 0 && i.y - hy >= 0 && i.x + hx <= float(width - 1) && i.y + hy <= float(height - 1))
      kept.push_back(i);
  }
  plan = std::move(kept);
}

// Where the plan has no say (no valid origin, type 45, an empty plan) the answer is 1. Otherwise a
// place must be unused, with state and occupant both 0, and either name the item's type or have
// master -1 and exactly its size. A type the plan does not provide for therefore gets 0.
int VORSK_Construction_AI::has_free_place(const KVO_Build_List_Item& item) const {
  if (!origin_valid() || item.type == 45 || plan.empty()) return 1;
  for (const KVO_Plan_Item& i : plan)
    if ((i.master == item.type || (i.master == -1 && i.size_x == item.size_x && i.size_y == item.size_y)) &&
        i.state == 0 && i.occupant == 0)
      return 1;
  return 0;
}

// On success the item's x and y are overwritten with the site. The dock branch answers within one
// call and sets result; the building branch leaves result alone and keeps its progress in search,
// so an empty answer there is final once placement_in_progress() is false.
std::optional<VORSK_Information_AI::Placed_Site> VORSK_Construction_AI::find_placement(KVO_Build_List_Item& item,
                                                                                      int32_t, uint32_t start_time) {
  if (!main_ai) return std::nullopt;
  VORSK_Information_AI& info = main_ai->information_ai;
  VORSK_Information_AI::Placement_Item wanted{item.type, item.size_x, item.name, false};
  if (item.type == 45 && origin_valid()) {
    const auto site = info.find_dock_placement(wanted, int32_t(origin_x), int32_t(origin_y),
                                               [this](int32_t x, int32_t y) { return find_item(float(x), float(y)) != nullptr; });
    if (!site) {
      result = 5;
      return std::nullopt;
    }
    result = 0;
    KVO_Plan_Item placed;
    placed.master = item.type, placed.name = item.name, placed.x = site->x, placed.y = site->y;
    placed.size_x = item.size_x, placed.size_y = item.size_y;
    // A dock's site is remembered in found, not in plan, so find_item and the two count methods
    // reach it, while release_item_at, which walks the plan, does not.
    found.push_back(placed);
    item.x = site->x, item.y = site->y;
    return site;
  }
  // A search left for another item is dropped: this one starts afresh.
  if (search.phase == 1 && search_item != item.unique_id) search = VORSK_Information_AI::Placement_Request{};
  search_item = item.unique_id;
  const auto site = info.find_building_placement(&wanted, -1, item.type, item.size_x, item.name, 0, 0, 0, 0, search,
                                                 start_time);
  if (search.phase == 0) search_item = -1;
  if (!site) return std::nullopt;
  item.x = site->x, item.y = site->y;
  return site;
}

// Adds to unseen and missing without resetting them, so the caller sets them to 0 first. Each
// coordinate stops at its own end: from (2,2) to (5,3) the walk visits (2,2), (3,3), (4,3) and
// (5,3). Gives -1 without a player or a wall master.
int32_t VORSK_Construction_AI::count_line_tiles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t& unseen,
                                                int32_t& missing) const {
  KVO_Player* p = main_ai ? main_ai->player : nullptr;
  KVO_Master_Static_Object* wall = p ? p->get_master(WALL) : nullptr;
  if (!wall) return -1;
  const int32_t sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  int32_t x = x1, y = y1, answer = -1;
  for (;;) {
    Placement_Query q;
    q.player = p, q.x = float(x) + 0.5f, q.y = float(y) + 0.5f;
    q.must_be_explored = 1, q.check_objects = 1, q.check_flat_objects = 1;
    answer = wall->check_placement(q);
    if (answer == PLACE_UNEXPLORED) ++unseen;
    else if (answer == PLACE_FREE) ++missing;
    if (x == x2 && y == y2) break;
    if (x != x2) x += sx;
    if (y != y2) y += sy;
  }
  return answer;
}

// Marks the first plan place with this master at this exact position; a value other than 0 closes
// it to has_free_place. The hint goes to the information module even when no place matched.
void VORSK_Construction_AI::building_placed(KVO_Static_Object* o, int32_t value) {
  if (!o || !o->master) return;
  for (KVO_Plan_Item& i : plan)
    if (i.master == o->master->id && same_place(i, o->x, o->y)) {
      i.occupant = value;
      break;
    }
  if (main_ai) main_ai->information_ai.set_placement_hint(o->master->id, int32_t(o->x), int32_t(o->y), 1);
}

// Looks through the plan before the found places. The pointer leads into a vector, so it must not
// be kept across a call that adds, loads or clears places.
KVO_Plan_Item* VORSK_Construction_AI::find_item(float x, float y) {
  for (auto* list : {&plan, &found})
    for (KVO_Plan_Item& i : *list)
      if (same_place(i, x, y)) return &i;
  return nullptr;
}

// Opens a plan place again by setting state and occupant to 0, and gives the second object id it
// held. A -1 can mean that no place matched or that the place held no such id.
int32_t VORSK_Construction_AI::release_item_at(float x, float y, int decrement) {
  for (KVO_Plan_Item& i : plan)
    if (same_place(i, x, y)) {
      const int32_t former = i.second_object_id;
      i.state = 0, i.occupant = 0, i.second_object_id = -1;
      if (decrement == 1) i.count = std::max(0, i.count - 1);
      return former;
    }
  return -1;
}

void VORSK_Construction_AI::add_to_item(float x, float y, int32_t n) {
  if (KVO_Plan_Item* i = find_item(x, y)) i->count += n;
}
// The count stops at 0: taking 3 from 2 leaves 0. A position without a place changes nothing.
void VORSK_Construction_AI::take_from_item(float x, float y, int32_t n) {
  if (KVO_Plan_Item* i = find_item(x, y)) i->count = std::max(0, i->count - n);
}

// ---- saved record ------------------------------------------------------------------------------

namespace {
void write_name(KVO_Byte_Writer& w, const std::string& s) {
  w.i32(int32_t(s.size()));
  w.write(s.data(), uint32_t(s.size()));
}
bool read_name(KVO_Byte_Reader& r, std::string& s) {
  // The length is checked before memory is set aside for it, so a damaged record cannot ask for a
  // huge or negative size.
  const int32_t n = r.i32();
  // Far longer than any name is damage; a long one is cut to what a place keeps.
  if (!r.ok() || n < 0 || n > 4096) return false;
  std::string t(size_t(n), '\0');
  if (n > 0) r.bytes(t.data(), uint32_t(n));
  // Going through c_str() ends the name at its first zero byte, so a name padded with zeros loses
  // its padding.
  s = cut(t.c_str(), VORSK_Construction_AI::LONGEST_ITEM_NAME);
  return r.ok();
}
// The order of the fields is the saved format. read_items reads them in the same order, so the two
// must change together.
void write_item(KVO_Byte_Writer& w, const KVO_Plan_Item& i) {
  write_name(w, i.name);
  for (int32_t v : {i.master, i.object_id, i.second_object_id}) w.i32(v);
  for (float f : {i.x, i.y, i.z, i.size_x, i.size_y, i.third}) w.f32(f);
  for (int32_t v : {i.spare, i.state, i.occupant, i.count}) w.i32(v);
}
bool read_items(KVO_Byte_Reader& r, int32_t n, std::vector<KVO_Plan_Item>& out) {
  out.clear();
  if (n < 0 || n > VORSK_Construction_AI::MAX_ITEMS) return false;
  for (int32_t k = 0; k < n; ++k) {
    KVO_Plan_Item i;
    if (!read_name(r, i.name)) return false;
    for (int32_t* v : {&i.master, &i.object_id, &i.second_object_id}) *v = r.i32();
    for (float* f : {&i.x, &i.y, &i.z, &i.size_x, &i.size_y, &i.third}) *f = r.f32();
    for (int32_t* v : {&i.spare, &i.state, &i.occupant, &i.count}) *v = r.i32();
    out.push_back(i);
  }
  return r.ok();
}
}  // namespace

// The plan's count stands ahead of the name and origin, apart from its places, so load has to hold
// it until those are read.
void VORSK_Construction_AI::save(KVO_Byte_Writer& w) const {
  w.i32(int32_t(plan.size()));
  write_name(w, plan_name);
  for (float f : {origin_x, origin_y, origin_z}) w.f32(f);
  w.i32(map_width), w.i32(map_height);
  for (const KVO_Plan_Item& i : plan) write_item(w, i);
  w.i32(int32_t(found.size()));
  for (const KVO_Plan_Item& i : found) write_item(w, i);
}

// The places were saved with the origin already added, so the origin is assigned directly; going
// through set_origin would shift them a second time. After a false the module may be partly
// filled.
bool VORSK_Construction_AI::load(KVO_Byte_Reader& r) {
  const int32_t n = r.i32();
  if (!r.ok() || !read_name(r, plan_name)) return false;
  origin_x = r.f32(), origin_y = r.f32(), origin_z = r.f32();
  map_width = r.i32(), map_height = r.i32();
  if (!read_items(r, n, plan)) return false;
  const int32_t m = r.i32();
  return r.ok() && read_items(r, m, found);
}
