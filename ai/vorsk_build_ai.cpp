// The build module: the build list's items, the walk for the next thing to build, what the
// player tells of placed, finished and lost buildings, the log lines and the saved record.
#include "ai/vorsk_build_ai.h"

#include <algorithm>
#include <cstdio>

#include "ai/kvo_diplomacy_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

namespace {
std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
// Drop sites are costly to try again and again: a skipped one waits six times as long.
bool is_drop_site(const KVO_Build_List_Item& i) {
  return i.category == 0 && (i.type == 68 || i.type == 323 || i.type == 562 || i.type == 584);
}
// Decides which new objects object_created passes to main_ai's building_placed: classes 6 to 10
// and class 18. Other classes can still mark a list item there.
bool is_building_class(int32_t c) { return (c >= 6 && c <= 10) || c == 18; }
}  // namespace

VORSK_Build_AI::VORSK_Build_AI(int32_t player) : VORSK_AI_Member(1001, "Build AI", player) {}

// The id comes from unique_counter, which is saved with the list, so items added after a load
// don't reuse an id. Without main_ai, a player or a known master the item is still added, with a
// stock name and its default size.
int VORSK_Build_AI::add_item(int32_t category, int32_t master, int32_t built_from, int32_t cap, int32_t value) {
  KVO_Build_List_Item item;
  item.type = master;
  item.unique_id = unique_counter++;
  item.category = category;
  item.built_from = built_from;
  item.cap = cap;
  item.value = value;
  const KVO_Player* p = main_ai ? main_ai->player : nullptr;
  const KVO_Master_Static_Object* m = p && master >= 0 ? p->get_master(master) : nullptr;
  if (category == 6) item.name = "SetGatherPercentage";
  else if (m) item.name = cut(m->name, LONGEST_ITEM_NAME);
  else item.name = "AddedBuildListItem";
  // The master holds radii and the item full widths: a radius of 1.5 gives a size of 3.
  if (m) item.size_x = m->x_radius * 2.0f, item.size_y = m->y_radius * 2.0f;
  items.push_back(item);
  return 1;
}

// Lets through one open request per building type: a second call for the same master returns 0
// until building_finished or object_removed lowers the count. The range check must come first,
// since master indexes requested.
int VORSK_Build_AI::add_build_request(int32_t master, int32_t value) {
  if (master < 0 || master >= MASTERS) return 0;
  const KVO_Player* p = main_ai ? main_ai->player : nullptr;
  const KVO_Master_Static_Object* m = p ? p->get_master(master) : nullptr;
  if (!m || m->type_code != 80 || requested[size_t(master)] > 0) return 0;
  ++requested[size_t(master)];
  ++requested_total;
  return add_item(0, master, -1, 1, value);
}

int32_t VORSK_Build_AI::requested_count(int32_t master) const {
  return master >= 0 && master < MASTERS ? requested[size_t(master)] : 0;
}

// built is set as soon as object_created matches the item, and building_finished erases it, so
// this counts work placed or under way, not buildings that already stand.
int32_t VORSK_Build_AI::count_items(int32_t master, int32_t category) const {
  int32_t n = 0;
  for (const KVO_Build_List_Item& i : items)
    if (i.type == master && i.category == category && (i.built || i.in_progress)) ++n;
  return n;
}

std::vector<std::string> VORSK_Build_AI::build_list_lines() const {
  std::vector<std::string> lines{"Build list '" + list_name + "':"};
  char line[512];
  for (const KVO_Build_List_Item& i : items) {
    std::snprintf(line, sizeof line,
                  "%sType=%-4d %-20s gID=%-4d Cat=%d uID=%-3d inProg=%d bldAtt=%-2d skip=%d #blds=%d cap=%d bldFrom=%d "
                  "permSkip=%d skipCy=%d.",
                  i.built ? "BLT " : "    ", int(i.type), i.name.c_str(), int(i.object_id), int(i.category),
                  int(i.unique_id), int(i.in_progress), int(i.attempts), int(i.skip), int(i.built_count), int(i.cap),
                  int(i.built_from), int(i.permanent_skip), int(i.skip_cycles));
    lines.emplace_back(line);
  }
  return lines;
}

void VORSK_Build_AI::log_build_list() const {
  if (!main_ai) return;
  for (const std::string& l : build_list_lines()) main_ai->log_history(l);
}

// Answers false, not an error, when main_ai is not set, the player is not a VORSK_Player or the
// master is not a combat object, so the walk just passes over such an item.
bool VORSK_Build_AI::affordable(int32_t master) const {
  auto* p = main_ai ? dynamic_cast<VORSK_Player*>(main_ai->player) : nullptr;
  const auto* u = p ? dynamic_cast<const VORSK_Master_Combat_Object*>(p->get_master(master)) : nullptr;
  if (!u) return false;
  // Four entries, one per resource: the resource module pays nothing from a shorter list.
  KVO_Resource_List costs(4);
  for (const Cost_Entry& c : u->costs)
    if (c.type >= 0 && c.type < 4) costs.add(c.type, c.amount);
  return main_ai->resource_ai.can_pay(&costs) != 0;
}

bool VORSK_Build_AI::has_place(const KVO_Build_List_Item& item) const {
  return main_ai && main_ai->plan_has_place(item);
}

// Walks the list from the front and returns the first item that is enabled, affordable and has a
// place. n counts only items really considered, and the limit is tested before each step: with
// number 115 at 3, up to four are considered. The category asked for only decides whose attempts
// go up; an item of another category can be returned too.
KVO_Build_List_Item* VORSK_Build_AI::next_item_to_build(int32_t category) {
  if (!main_ai) return nullptr;
  const int32_t most = main_ai->get_strategic_number(115), tries = main_ai->get_strategic_number(114);
  int32_t n = 0;
  for (size_t k = 0; k < items.size() && n <= most; ++k) {
    KVO_Build_List_Item& i = items[k];
    if (i.built || i.in_progress) continue;
    if (i.category == 5) {
      // A marker takes effect only once no item before it was considered in this walk; until then
      // it stays unbuilt and is met again next time.
      if (n == 0) marker_flag = 1, i.built = 1;
      continue;
    }
    if (i.category == 6) {
      // Here the item's fields carry a setting, not a building: type 2 with built_from 40 sets
      // strategic number 158 to 40. Like the marker, it waits until nothing ahead of it is
      // considered.
      if (n <= 0) main_ai->tactical_ai.set_strategic_number(i.type + 156, i.built_from), i.built = 1;
      continue;
    }
    if (i.cap != -1 && i.cap < i.built_count) continue;
    // While skip is set, attempts runs backwards as a waiting time, one less for each walk that
    // reaches the item. From 3, three walks bring it to 0 and the fourth clears skip below. A
    // permanent skip never gets past this point.
    if ((i.skip == 1 && i.attempts > 0) || i.permanent_skip) {
      i.attempts = std::max(0, i.attempts - 1);
      continue;
    }
    if (i.skip == 1) {
      i.skip = 0;
      // A drop site gets a single new try after its wait. With tries at 3 it restarts at 2, goes
      // to 3 and is tried, and the next counted walk makes 4 and skips it again. Other items
      // restart from 0 and get all their tries.
      if (is_drop_site(i)) i.attempts = tries - 1;
    }
    ++n;
    if (i.category == category) ++i.attempts;
    const KVO_Player* p = main_ai->player;
    if (i.attempts <= tries || i.skip || i.permanent_skip || (i.category == 0 && i.type < 0)) {
      if (p && i.type >= 0 && p->is_master_enabled(i.type) && affordable(i.type) && has_place(i)) {
        // The names and the id are taken before the rotation, because afterwards i refers to
        // whatever item has moved into slot k.
        current_name = i.name;
        next_name = k + 1 < items.size() ? items[k + 1].name : "None";
        current_unique_id = i.unique_id;
        // Moves the chosen item to the front and keeps the order of the rest: A B C D with k at 2
        // becomes C A B D. The returned pointer goes into the vector, so adding or erasing items
        // can invalidate it.
        std::rotate(items.begin(), items.begin() + std::ptrdiff_t(k), items.begin() + std::ptrdiff_t(k) + 1);
        return &items.front();
      }
      continue;
    }
    // Out of tries: attempts changes from a count of tries to the length of the wait. With tries
    // at 5 that is 5 walks, or 30 for a drop site.
    i.skip = 1;
    i.attempts = is_drop_site(i) ? tries * 6 : tries;
  }
  return nullptr;
}

// Marks the first open item of this type when its object appears and stores the object's id, by
// which building_finished and object_removed find it later. quiet leaves the list alone, but
// main_ai still hears of a new building.
int VORSK_Build_AI::object_created(KVO_Static_Object* o, bool quiet) {
  if (!o || !o->master) return 0;
  if (is_building_class(o->master->unit_class) && main_ai) main_ai->building_placed(o);
  if (quiet) return 0;
  for (KVO_Build_List_Item& i : items)
    if (!i.built && i.type == o->master->id) {
      i.built = 1, i.object_id = o->id, i.in_progress = 0, ++i.built_count;
      return 1;
    }
  return 0;
}

int VORSK_Build_AI::building_finished(KVO_Static_Object* o, int32_t unique_id) {
  if (!o || !o->master) return 0;
  // The item whose foundation this was, else the first still to do that it answers.
  auto placed = std::find_if(items.begin(), items.end(), [&](const KVO_Build_List_Item& i) {
    return i.built && i.object_id == o->id;
  });
  for (size_t k = 0; k < items.size(); ++k) {
    KVO_Build_List_Item& i = items[k];
    // With a placed item only that one matches. Otherwise built items are passed over and the
    // unique id decides, or the type when the id is -1.
    if (placed != items.end() ? &i != &*placed
                              : i.built || (unique_id != -1 ? i.unique_id != unique_id : i.type != o->master->id))
      continue;
    i.built = 1, i.object_id = o->id, ++i.built_count;
    // Name and id are copied out before the erase below, which ends the life of what i refers to.
    last_finished = i.name;
    current_unique_id = i.unique_id;
    if (requested_total > 0) --requested_total;
    if (i.type >= 0 && i.type < MASTERS && requested[size_t(i.type)] > 0) --requested[size_t(i.type)];
    if (main_ai) main_ai->tell_allies_of(o);
    items.erase(items.begin() + std::ptrdiff_t(k));
    return 1;
  }
  return 0;
}

int VORSK_Build_AI::object_removed(int32_t id) {
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].object_id == id) {
      // A foundation lost before it stood ends its request as a finished one does, or the
      // rules could never ask for that building again.
      const int32_t type = items[k].type;
      if (type >= 0 && type < MASTERS && requested[size_t(type)] > 0) {
        --requested[size_t(type)];
        if (requested_total > 0) --requested_total;
      }
      items.erase(items.begin() + std::ptrdiff_t(k));
      return 1;
    }
  return 0;
}

int32_t VORSK_Build_AI::unique_id_in_progress(int32_t master) const {
  for (const KVO_Build_List_Item& i : items)
    if (i.in_progress && !i.built && i.type == master) return i.unique_id;
  return -1;
}

// Closes a placement attempt whatever its outcome: the builder is freed, the site released and the
// item reopened. Codes 1 to 7 and 10 count as failures for the release.
void VORSK_Build_AI::placement_result(int32_t code, int32_t object_id, float x, float y, int32_t unique_id,
                                      int32_t builder) {
  if (!main_ai) return;
  if (builder != -1) main_ai->detask_unit(builder);
  const bool failed = (code >= 1 && code <= 7) || code == 10;
  VORSK_Construction_AI& con = main_ai->construction_ai;
  if (code == 8 && object_id != -1 && main_ai->get_object(object_id) && !main_ai->is_ordinary_class(object_id))
    con.add_to_item(x, y, 10);
  con.release_item_at(x, y, failed ? 0 : 1);
  for (KVO_Build_List_Item& i : items)
    if (unique_id != -1 && i.unique_id == unique_id) {
      // next_item_to_build passes over items in progress, so without this reset an unbuilt item
      // would not be tried again.
      i.in_progress = 0;
      main_ai->information_ai.change_placement_hint(i.type, int32_t(x), int32_t(y), code == -1 ? 0 : 2);
      break;
    }
}

// ---- saved record ------------------------------------------------------------------------------

namespace {
void write_name(KVO_Byte_Writer& w, const std::string& s) {
  w.i32(int32_t(s.size()));
  w.write(s.data(), uint32_t(s.size()));
}
// Far longer than any name is damage; a long one is cut to what the list keeps.
bool read_name(KVO_Byte_Reader& r, std::string& s, size_t keep) {
  const int32_t n = r.i32();
  if (!r.ok() || n < 0 || n > 4096) return false;
  std::string t(size_t(n), '\0');
  if (n > 0) r.bytes(t.data(), uint32_t(n));
  // Going through c_str ends the name at its first zero byte, before it is cut to length.
  s = cut(t.c_str(), keep);
  return r.ok();
}
}  // namespace

// The record has no field tags, so load must read the same fields in the same order and widths; a
// change here needs its twin there.
void VORSK_Build_AI::save(KVO_Byte_Writer& w) const {
  w.i32(unique_counter);
  for (const std::string* s : {&list_name, &last_finished, &current_name, &next_name}) write_name(w, *s);
  w.i32(current_unique_id);
  w.i32(int32_t(items.size()));
  for (const KVO_Build_List_Item& i : items) {
    write_name(w, i.name);
    for (int32_t v : {i.type, i.object_id, i.unique_id}) w.i32(v);
    for (float f : {i.x, i.y, i.z, i.size_x, i.size_y, i.size_z}) w.f32(f);
    for (int32_t v : {i.skip, i.category, i.in_progress, i.built, i.attempts, i.built_from, i.spares[0], i.spares[1],
                      i.spares[2], i.spare, i.built_count, i.cap, i.skip_cycles})
      w.i32(v);
    w.u8(i.permanent_skip);
    w.i32(i.value);
  }
  // Written without a length, so the size of requested is part of the record's layout.
  for (int32_t v : requested) w.i32(v);
  w.i32(requested_total);
  w.i32(game_spare);
}

// Fills the module as it reads, so a false return leaves it partly overwritten, perhaps with a
// half-filled list.
bool VORSK_Build_AI::load(KVO_Byte_Reader& r) {
  unique_counter = r.i32();
  for (std::string* s : {&list_name, &last_finished, &current_name, &next_name})
    if (!read_name(r, *s, LONGEST_NAME)) return false;
  current_unique_id = r.i32();
  const int32_t n = r.i32();
  // The count is checked before the old items are dropped and before it drives the loop, so a
  // damaged number cannot make the list grow without bound.
  if (!r.ok() || n < 0 || n > MAX_LOADED_ITEMS) return false;
  items.clear();
  for (int32_t k = 0; k < n; ++k) {
    KVO_Build_List_Item i;
    if (!read_name(r, i.name, LONGEST_ITEM_NAME)) return false;
    for (int32_t* v : {&i.type, &i.object_id, &i.unique_id}) *v = r.i32();
    for (float* f : {&i.x, &i.y, &i.z, &i.size_x, &i.size_y, &i.size_z}) *f = r.f32();
    for (int32_t* v : {&i.skip, &i.category, &i.in_progress, &i.built, &i.attempts, &i.built_from, &i.spares[0],
                       &i.spares[1], &i.spares[2], &i.spare, &i.built_count, &i.cap, &i.skip_cycles})
      *v = r.i32();
    i.permanent_skip = r.u8();
    i.value = r.i32();
    // A built item stays until its building finishes: that finish lowers the requests, and the
    // counts of what is built or under way read it, so a loaded game goes on as the saved one.
    items.push_back(i);
  }
  for (int32_t& v : requested) v = r.i32();
  requested_total = r.i32();
  game_spare = r.i32();
  return r.ok();
}
