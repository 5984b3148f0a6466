// The main map view: presses, drags and releases by interface mode, picking with cycling,
// the target for the selection, the right-click order, scrolling and destination markers.
#include "view/kvo_main_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/basegame.h"
#include "media/kvo_tile_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "ui/panel_system.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_player.h"

namespace {

// In do_right_click_command, actors with a type code below this skip the range check. Buildings
// use code 80, so they lie above it and are checked too.
constexpr int TYPE_UNIT = 70;

// The cut to 32 bits is harmless for intervals: two of these values subtracted as unsigned still
// give the right difference across a wrap.
uint32_t now_ms() { return uint32_t(platform::time_ms()); }

// A null object or one without a master gets level 0 here and class -1 below, so callers can pass
// the result of a failed lookup straight in.
int level_of(const KVO_Static_Object* o) { return o && o->master ? o->master->selection_level : 0; }
int class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }

}  // namespace

// Yields 0 to 32767. next_placement_variant divides by 32767, so a change to this range must be
// made there too.
int view_interface_rand() {
  // xorshift, seeded from the clock once: the world's generator stays the simulation's alone,
  // so a click between two steps never changes what the next step draws.
  static uint32_t state = 0;
  // The low bit is forced on because xorshift maps zero to zero: a zero seed would return 0 for
  // good, and this test would reseed on each call.
  if (!state) state = uint32_t(platform::time_ms()) | 1u;
  state ^= state << 13, state ^= state >> 17, state ^= state << 5;
  return int(state % 32768u);
}

bool has_placement_variants(const KVO_Master_Static_Object& m) { return (m.flags & 4) != 0; }

// Frames within a facet win over facets: a sprite with 5 frames per facet has 5 variants whatever
// its facet count. The result is at least 1, so the random choice never works with an empty range.
int32_t placement_variant_count(const KVO_Master_Static_Object& m) {
  const KVO_Sprite* s = m.standing_sprite;
  if (!s) return 1;
  if (s->frames_per_facet > 1) return s->frames_per_facet;
  return std::max<int32_t>(s->facet_count, 1);
}

// Scales the random number to 0..count-1. With 4 variants, 16000 gives 64000 / 32767 = 1, while
// the top value 32767 gives exactly 4, which is past the end; the min brings that back to 3.
int16_t next_placement_variant(const KVO_Master_Static_Object& m) {
  const int32_t count = placement_variant_count(m);
  return int16_t(std::min(view_interface_rand() * count / 32767, count - 1));
}

KVO_Main_View::KVO_Main_View() {
  // -1 means that no sprite number is recorded for the slot, and marker_live rejects such a slot
  // before it looks at anything else in it.
  marker_sprites.fill(-1);
  scroll_pause_enabled = view_game_state().no_scroll_pause ? 0 : 1;
  drag_threshold = 10;
  flashes.assign(41, View_Flash{});
}

// Markers are sprites in the world's own list, so they are taken out here. The world pointer must
// therefore still be valid, or null, when the view is destroyed.
KVO_Main_View::~KVO_Main_View() { clear_destination_markers(); }

// ---- gates ------------------------------------------------------------------------------------

bool KVO_Main_View::gate() const {
  // Modes outside 4 to 7 ignore the mouse and scrolling: the handlers ask this first and return 0
  // before they touch any state.
  const int m = view_game_state().game_mode;
  return m >= 4 && m <= 7;
}

bool KVO_Main_View::paused() const { return view_game_state().paused; }

// Used when a pause cuts into a press. mouse_drag_end gives the mouse back itself, so both
// branches end with the capture released.
void KVO_Main_View::end_drag_or_release() {
  if (drag_kind) mouse_drag_end();
  else release_mouse();
}

// Needs bit 1 set and bit 8 clear in the selected flags. A null object gives false, so a failed
// pick can be passed in.
bool KVO_Main_View::selected_alone(const KVO_Static_Object* o) const {
  return o && (o->selected & 1) && !(o->selected & 8);
}

// Null comes back as null, since the cast of a null pointer fails and the argument is returned.
// flash_target and candidates rely on that.
KVO_Static_Object* KVO_Main_View::main_object(KVO_Static_Object* o) const {
  // Every part of a building stands for its main building.
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) return b->main_building();
  return o;
}

// ---- drawing ----------------------------------------------------------------------------------

void KVO_Main_View::draw() {
  // The view position lives in the player, so it is bounded before the base class draws from it.
  // Without a world or a player the frame is still opened and closed, just with nothing in it.
  if (world && player) {
    keep_view_on_map();
    view::draw();
    return;
  }
  begin_draw(1);
  end_draw();
}

// The edge goes first and gives way while key_scrolling is set from an earlier pass. The bound
// comes after both, so whatever they moved is back on the map before the next draw.
int KVO_Main_View::handle_idle() {
  do_edge_scroll();
  do_key_scroll();
  if (world) keep_view_on_map();
  return panel::handle_idle();
}

int KVO_Main_View::mouse_move_action(int x, int y, int, int) {
  if (!gate()) return 0;
  View_Game_State& g = view_game_state();
  // The position is kept in the shared game state, not in the view, and handle_left_move writes
  // the same fields while the button is down.
  g.mouse_known = true, g.mouse_x = x, g.mouse_y = y;
  const int m = g.interface_mode;
  // Previews follow the cursor (a line not yet dragged shows its first tile there).
  if (m == 1 || m == 7 || m == 8 || m == 21) set_redraw(1);
  return 1;
}

KVO_Static_Object* KVO_Main_View::hover_target(int x, int y) {
  // Action type -1 accepts any task, and with no acting object given the whole selection is
  // judged. The answer is therefore what the selection could act on here, not simply what lies
  // under the cursor.
  return find_command_target(x, y, nullptr, -1, 0, nullptr, 0, 0);
}

bool KVO_Main_View::hover_pick(int x, int y, int32_t& id) {
  View_Pick_Result r;
  // The visibility test stays on, so hovering does not give away an object the player cannot see.
  // The id is written on success alone.
  if (pick(41, minimum_pick_level, x, y, r, nullptr, 0) != MAIN_PICK_OBJECT || !r.object) return false;
  id = r.object->id;
  return true;
}

bool KVO_Main_View::get_help_message(char* text_out, int* help_page_out, int x, int y) {
  View_Pick_Result r;
  if (pick(41, 2, x, y, r, nullptr, 1) == MAIN_PICK_OBJECT && r.object && r.object->master) {
    // The caller's buffer must hold at least 12 bytes: the longest 32-bit number, -2147483648,
    // takes 11 characters and the terminator.
    if (text_out) std::snprintf(text_out, 12, "%d", int(r.object->master->help_string_id));   // the number: no string table here
    if (help_page_out) *help_page_out = r.object->master->help_page_id;
    return true;
  }
  return panel::get_help_message(text_out, help_page_out, x, y);
}

// ---- drags ------------------------------------------------------------------------------------

int KVO_Main_View::mouse_drag_start(int kind, int x, int y, int m1, int m2) {
  // The base class decides whether the drag really starts, so drag_kind is read after it. A
  // refused start captures nothing and pauses nothing.
  const int r = view::mouse_drag_start(kind, x, y, m1, m2);
  if (drag_kind) capture_mouse();   // the release ends the drag wherever it happens
  if (mini_map) mini_map->set_redraw(1);
  // Drag kind 2 is the one handle_left_move starts in mode 0. It pauses at a slower frame time
  // than edge or key scrolling does: 80 ms against 40.
  if (kind == 2 && drag_kind == 2) scroll_pause(true, 80, false);
  return r;
}

int KVO_Main_View::mouse_drag_move(int x, int y) {
  const int r = view::mouse_drag_move(x, y);
  if (r && mini_map) mini_map->set_redraw(1);
  return r ? 1 : 0;
}

int KVO_Main_View::mouse_drag_end() {
  // The kind is looked at before the base class ends the drag, because afterwards it may no longer
  // tell which drag this was.
  if (drag_kind == 2) scroll_pause(false, 80, false);
  const int r = view::mouse_drag_end();
  release_mouse();
  return r;
}

// ---- picking ----------------------------------------------------------------------------------

int KVO_Main_View::candidates(int x, int y, int first_layer, int last_layer, bool substitute,
                              std::array<View_Pick_Entry, 63>& out) {
  // The base class fills the shared view_pick_table. The count is capped at 63, the size of the
  // local arrays, before anything is copied.
  const int n = std::min(pick_objects_at(x, y, first_layer, last_layer, 15, 4, 1), 63);
  std::array<View_Pick_Entry, 63> table;
  for (int i = 0; i < n; ++i) {
    // The entry is copied, so putting in a main building's id below leaves the shared table as the
    // base class filled it.
    table[size_t(i)] = view_pick_table[size_t(i)];
    if (substitute && world) {
      // With substitution a building's parts all carry the main building's id, so the same object
      // can turn up several times in the result.
      KVO_Static_Object* o = world->get_object(table[size_t(i)].object_id);
      if (KVO_Static_Object* m = o ? main_object(o) : nullptr) table[size_t(i)].object_id = m->id;
    }
  }
  int k = 0;
  auto cls = [&](int i) { return class_of(world ? world->get_object(table[size_t(i)].object_id) : nullptr); };
  // Class 31 goes to the front in reverse order, and the rest follow in table order. Entries
  // A(31), B, C(31), D come out as C, A, B, D. The order matters because both pick and
  // find_command_target settle ties in favour of the earlier entry.
  for (int i = n - 1; i >= 0; --i)
    if (cls(i) == 31) out[size_t(k++)] = table[size_t(i)];
  for (int i = 0; i < n; ++i)
    if (cls(i) != 31) out[size_t(k++)] = table[size_t(i)];
  return k;
}

// Function 41 looks for an object, 42 for an object and then the ground, and any other value for
// the ground. The result is cleared first, so after a ground hit or a miss its object is null.
int KVO_Main_View::pick(int function, int minimum_level, int x, int y, View_Pick_Result& result,
                        KVO_Static_Object* cycle_past, int no_visibility_test) {
  result = View_Pick_Result{};
  if (function == 42) {
    // Function 42 passes 1 for the visibility argument whatever the caller gave, so a hidden
    // object can come back. selection_click_style1 therefore checks the tile itself before it
    // selects.
    const int r = pick(41, minimum_level, x, y, result, cycle_past, 1);
    if (r == MAIN_PICK_OBJECT) return r;
    return pick(40, minimum_level, x, y, result, cycle_past, 1);
  }
  if (function != 41) {
    View_Pick_Result ground;
    // The base class reports ground with 3, which is translated to this class's own result codes.
    // The point is not clamped here; ground_point does that.
    if (view::pick(40, minimum_level, x, y, ground) != 3) return MAIN_PICK_NOTHING;
    result.x = ground.x, result.y = ground.y;
    result.screen_x = ground.screen_x, result.screen_y = ground.screen_y;
    result.tile = ground.tile;
    return MAIN_PICK_GROUND;
  }
  if (!world) return MAIN_PICK_NOTHING;
  std::array<View_Pick_Entry, 63> c;
  // A minimum level above zero narrows the search to layers 10 to 31. Level 0, used by the editing
  // modes, opens layers 0 to 40.
  const int n = minimum_level > 0 ? candidates(x, y, 10, 31, true, c) : candidates(x, y, 0, 40, true, c);
  const bool revealed = map && map->all_visible;
  auto visible = [&](KVO_Static_Object* o) {
    // The cheap answers come first. The per-player visibility is asked last, and nothing but the
    // value 15 passes.
    return no_visibility_test || revealed || is_object_always_visible(o) || o->get_visibility_for(player) == 15;
  };
  auto counts = [&](KVO_Static_Object* o) {
    // States from 7 up are skipped. A lifted object is put in state 7, so it cannot be picked from
    // under the cursor that carries it.
    return o && o->state < 7 && level_of(o) >= minimum_level && (minimum_level <= 0 || o->master) && visible(o);
  };
  int best = -1, best_score = 0;
  KVO_Static_Object* best_object = nullptr;
  // Without cycling the highest score wins, and a tie keeps the earlier candidate. The first one
  // that counts is taken even at score zero, because best is still -1 then.
  if (!cycle_past) {
    for (int i = 0; i < n; ++i) {
      KVO_Static_Object* o = world->get_object(c[size_t(i)].object_id);
      if (!counts(o)) continue;
      bool hovered = false;
      const int s = pick_score(o, c[size_t(i)].quality, hovered);
      if (best < 0 || s > best_score) best = i, best_score = s, best_object = o;
    }
  } else {
    // Cycling goes by order and not by score. With A, B, C under the cursor, past B gives C, and
    // past C finds nothing after it and wraps to A. If the object to pass is the lone candidate,
    // it is returned again; if it is not there at all, the first one is.
    int first = -1, past = -1, after = -1;
    for (int i = 0; i < n; ++i) {
      KVO_Static_Object* o = world->get_object(c[size_t(i)].object_id);
      if (o == cycle_past && past < 0) {
        past = i;
        continue;
      }
      bool hovered = false;
      // The null test has to stand first, since pick_score is handed the object next.
      if (!o || pick_score(o, c[size_t(i)].quality, hovered) <= 0 || !counts(o)) continue;
      if (first < 0) first = i;
      if (past >= 0 && after < 0) after = i;
    }
    best = after >= 0 ? after : first >= 0 ? first : past;
    if (best >= 0) best_object = world->get_object(c[size_t(best)].object_id);
  }
  if (best < 0 || !best_object) return MAIN_PICK_NOTHING;
  result.object = best_object;
  result.x = best_object->x, result.y = best_object->y;
  // Table coordinates count from the clip rectangle, so its corner is added to get the screen
  // position.
  result.screen_x = int16_t(c[size_t(best)].x + get_clip_rect().left);
  result.screen_y = int16_t(c[size_t(best)].y + get_clip_rect().top);
  return MAIN_PICK_OBJECT;
}

// On a map 120 wide, x = 120.0 becomes 119, while 119.7 is left alone: the limit is the last
// tile's index, applied to points off the map and not to fractions within the last tile.
void KVO_Main_View::clamp_to_map(View_Pick_Result& p) const {
  if (!map) return;
  if (p.x < 0) p.x = 0;
  if (p.x >= float(map->width)) p.x = float(map->width - 1);
  if (p.y < 0) p.y = 0;
  if (p.y >= float(map->height)) p.y = float(map->height - 1);
}

// The usual way from a click to a spot that may be sent in an order. On 0 the point must not be
// used, as pick has reset it.
int KVO_Main_View::ground_point(int x, int y, View_Pick_Result& out) {
  if (pick(40, 0, x, y, out, nullptr, 0) != MAIN_PICK_GROUND) return 0;
  clamp_to_map(out);
  return 1;
}

// ---- the target for the selection -------------------------------------------------------------

namespace {
// Checks the answer of find_task_for_target against the wanted type. A null task never fits, and
// -1 accepts any type.
bool fits(const KVO_Task* task, int action_type) {
  return task && (action_type == -1 || task->action_type == action_type);
}

// A unit of a task group takes the prototype of its group that does the work (a worker sent at
// ore becomes an ore miner), so the first such prototype of the player stands in for the judging
// one when that has no task for the target. Returns that prototype's list and its task.
KVO_Task_List* group_tasks(KVO_Static_Object* a, KVO_Master_Static_Object* by, KVO_Static_Object* t, int action_type,
                           int value, KVO_Task*& task) {
  task = nullptr;
  const auto* am = dynamic_cast<const KVO_Master_Action_Object*>(by);
  // Group 0 means the master belongs to no group, and the prototypes come from the owner, so an
  // object without an owner has none to try.
  if (!am || !am->task_swap_group || !a->owner) return nullptr;
  for (const auto& m : a->owner->masters) {
    auto* s = dynamic_cast<KVO_Master_Action_Object*>(m.get());
    if (!s || s == am || s->unit_class != am->unit_class || s->type_code != am->type_code ||
        s->task_swap_group != am->task_swap_group || !s->task_list)
      continue;
    // The acting object stays the same and just the prototype changes. The search follows the
    // order of the owner's masters and stops at the first fit.
    KVO_Task* found = s->task_list->find_task_for_target(a, s, t, -1, -1, -1, action_type, value);
    if (fits(found, action_type)) {
      task = found;
      return s->task_list;
    }
  }
  return nullptr;
}
}  // namespace

// Each acting object adds its pick score to every candidate it has a task for, and the highest sum
// wins. Three units that can work on a target scoring 20 give it 60, which beats a target scoring
// 50 that one of them can use.
KVO_Static_Object* KVO_Main_View::find_command_target(int x, int y, int* attack, int action_type, int hit_score_only,
                                                      KVO_Static_Object* acting, int value, int,
                                                      KVO_Master_Static_Object* judge) {
  // Cleared before any return, so the caller reads 0 whenever no target is found.
  if (attack) *attack = 0;
  if (!world || !player) return nullptr;
  std::array<View_Pick_Entry, 63> c;
  // Parts are not replaced by their main building here, so the tasks are judged against the very
  // part that was hit. Callers that want the building pass the result through main_object.
  const int n = candidates(x, y, 10, 31, false, c);
  std::vector<KVO_Static_Object*> actors;
  if (acting) actors.push_back(acting);
  else {
    KVO_Static_Object** list = nullptr;
    int16_t count = 0;
    if (player->find_selected_objects(list, count, 0, -1, -1, -1, false, 0, 0))
      actors.assign(list, list + count);
  }
  if (actors.empty() || n == 0) return nullptr;
  std::array<int, 63> totals{}, attacks{};
  for (KVO_Static_Object* a : actors)
    for (int i = 0; i < n; ++i) {
      KVO_Static_Object* t = world->get_object(c[size_t(i)].object_id);
      if (!t || t->state >= 7) continue;
      bool hovered = false;
      const int score = pick_score(t, c[size_t(i)].quality, hovered);
      // In this mode tasks do not matter: the bare score is added and the attack flag stays 0.
      if (hit_score_only) {
        totals[size_t(i)] += score;
        continue;
      }
      KVO_Master_Static_Object* by = judge ? judge : a->master;
      auto* m = dynamic_cast<Action_Master_Fields*>(by);
      KVO_Task_List* tasks = m ? m->task_list : nullptr;
      if (!tasks) continue;
      KVO_Task* task = tasks->find_task_for_target(a, by, t, -1, -1, -1, action_type, value);
      if (!fits(task, action_type)) {
        task = nullptr;
        // The list is replaced along with the task, because is_attack_task below must be asked of
        // the list the task came from.
        tasks = group_tasks(a, by, t, action_type, value, task);
      }
      if (!task) continue;
      // A candidate with a fitting task counts for at least 1. Without that, a pick score of zero
      // would leave its total at 0 and the choice below would pass it over.
      totals[size_t(i)] += std::max(score, 1);
      // One attacker among the actors is enough to mark the target as attacked.
      if (tasks->is_attack_task(task)) attacks[size_t(i)] = 1;
    }
  int best = -1;
  // The strict comparison keeps the earlier candidate on a tie, which favours the class 31 entries
  // that candidates puts in front.
  for (int i = 0; i < n; ++i)
    if (totals[size_t(i)] > 0 && (best < 0 || totals[size_t(i)] > totals[size_t(best)])) best = i;
  if (best < 0) return nullptr;
  if (attack) *attack = attacks[size_t(best)];
  return world->get_object(c[size_t(best)].object_id);
}

// Any part may be passed; the flash goes to the main building.
void KVO_Main_View::flash_target(KVO_Static_Object* target) {
  if (KVO_Static_Object* m = main_object(target)) flash_object(m->id, 1500, 2, 2);
}

void KVO_Main_View::move_marker(float x, float y) {
  // The last argument clears the older markers, so a plain move leaves one on the map, while
  // waypoints pass 0 and build up a trail.
  place_destination_marker(view_game_state().move_marker_sprite, x, y, 0, 0, 1);
}

// ---- the right-click order --------------------------------------------------------------------

int KVO_Main_View::do_right_click_command(int x, int y, int allow_ground, int action_type, int force) {
  // Done before any test, so even a click that sends nothing takes the old markers away.
  clear_destination_markers();
  if (!player || !world) return 0;
  View_Game_State& g = view_game_state();
  KVO_Static_Object** list = nullptr;
  int16_t count = 0;
  if (!player->find_selected_objects(list, count, 0, -1, -1, -1, false, 0, 0) || count <= 0) return 0;
  // Copied by value, so the loops below do not depend on how long the player's array lasts;
  // find_command_target asks the player for the selection again.
  std::vector<KVO_Static_Object*> selected(list, list + count);
  if (g.force_order) force = 1;
  int attack = 0;
  KVO_Static_Object* target = find_command_target(x, y, &attack, action_type, 0, nullptr, 0, force);
  // A click that just misses a moving target still takes it, if it falls less than 20 pixels off
  // on both axes and at most 300 ms later. With the last target at (400, 300), a click at (415,
  // 310) after 250 ms hits; one at (420, 300) does not. The attack flag remains 0 on this path, so
  // the range messages are skipped.
  if (!target && g.last_target_id != -1 && std::abs(x - g.last_target_x) < 20 && std::abs(y - g.last_target_y) < 20 &&
      now_ms() - g.last_target_time <= 300) {
    // Looked up again by id, since the object may have left the world in the meantime.
    KVO_Static_Object* t = world->get_object(g.last_target_id);
    if (t && t->is_moving()) target = t;
  }
  if (target) {
    if (attack)
      for (KVO_Static_Object* a : selected) {
        // Objects without a unit AI do not take part in the range check, so they never cause a
        // message.
        if (!a->master || a->master->type_code < TYPE_UNIT || !a->get_unit_ai()) continue;
        const float d = a->distance_to_object(main_object(target));
        // The message does not stop the order. The break leaves the loop, so the player gets one
        // message at most, and the order is still sent below.
        if (d < a->get_min_range()) {
          view_player_message(world, player, 3067);
          break;
        }
        // Too far matters just for something that cannot move; anything with speed can close the
        // distance first.
        if (d > a->get_max_range() && a->get_max_speed() <= 0) {
          // Buildings that cannot shoot that far and send units out: the click sets their
          // gather point instead.
          const bool buildings_only = std::all_of(selected.begin(), selected.end(), [](KVO_Static_Object* o) {
            return level_of(o) == 3;
          });
          const bool none_shoots = std::none_of(selected.begin(), selected.end(), [](KVO_Static_Object* o) {
            return o->get_max_range() > 0;
          });
          const bool sender = std::any_of(selected.begin(), selected.end(), [&](KVO_Static_Object* o) { return sends_units(o); });
          if (g.mouse_style == 2 && buildings_only && none_shoots && sender) {
            g.interface_mode = 111, g.interface_sub_value = 1;
            do_command_mode_click(0, x, y, 0, 0);
            return 1;
          }
          view_player_message(world, player, 3068);
          break;
        }
      }
    // A forced order on what the selection could also enter goes as the group order onto
    // it (a class-8 object as itself, any other building through its main building).
    if (force && find_command_target(x, y, nullptr, 3, 0, nullptr, 0, force) == target)
      if (auto* gp = dynamic_cast<VORSK_Player*>(player)) {
        KVO_Static_Object* on = target->master && target->master->unit_class == 8 ? target : main_object(target);
        const bool sent = gp->send_group_order_on(on);
        if (sent) flash_target(on);
        return sent ? 1 : 0;
      }
    // The coordinates sent are those of the main building as well, so object and point agree
    // whichever part was clicked.
    KVO_Static_Object* to = main_object(target);
    const bool sent = player->send_order_selected(to, to->x, to->y);
    if (sent) flash_target(to);
    return sent ? 1 : 0;
  }
  // selection_click_style1 passes 0 here first, so that a click finding no task can go on to
  // select the object instead of moving the selection.
  if (!allow_ground) return 0;
  // One selected object that is not a level 3 building is enough to make this a move order for the
  // whole selection.
  const bool mover = std::any_of(selected.begin(), selected.end(), [](KVO_Static_Object* o) { return level_of(o) != 3; });
  if (mover) {
    View_Pick_Result p;
    if (!ground_point(x, y, p)) return 0;
    const bool sent = player->send_move_command(nullptr, p.x, p.y);
    if (sent) move_marker(p.x, p.y);
    return sent ? 1 : 0;
  }
  // Only buildings: a right click on ground sets the gather point of those that send units
  // out.
  if (g.mouse_style == 2 && std::any_of(selected.begin(), selected.end(), [&](KVO_Static_Object* o) {
        return level_of(o) >= 3 && sends_units(o);
      })) {
    g.interface_mode = 111, g.interface_sub_value = 1;
    do_command_mode_click(0, x, y, 0, 0);
  }
  return 0;
}

bool KVO_Main_View::sends_units(KVO_Static_Object* o) const {
  // It trains units, or it is a building that holds units and lets them out.
  if (!o || !o->master) return false;
  std::vector<VORSK_Cost_Entry> made;
  // An owner that is null or not a VORSK_Player leaves the list empty, so the garrison test alone
  // decides.
  if (auto* gp = dynamic_cast<VORSK_Player*>(o->owner)) gp->list_masters_made_by(o->master->id, made);
  return !made.empty() || (o->master->type_code == 80 && o->master->garrison_capacity > 0);
}

// With nothing selected the mode stays as it is. Otherwise one click uses the mode up, whether or
// not a command went out.
int KVO_Main_View::do_move_mode_click(int x, int y) {
  clear_destination_markers();
  View_Game_State& g = view_game_state();
  if (!player || player->selection_count <= 0) return 0;
  int sent = 0;
  View_Pick_Result p;
  if (pick(42, 1, x, y, p, nullptr, 1) != MAIN_PICK_NOTHING) {
    // This point comes straight from pick and not through ground_point, so it has to be clamped
    // here before it is sent.
    clamp_to_map(p);
    // After a ground hit p.object is null, which makes this a move to the point; after an object
    // hit the object goes along with its position.
    sent = player->send_move_command(p.object, p.x, p.y) ? 1 : 0;
    if (sent) move_marker(p.x, p.y);
  }
  g.interface_mode = 0, g.interface_sub_value = 0;
  return sent;
}

int KVO_Main_View::do_order_mode_click(int x, int y) {
  clear_destination_markers();
  View_Game_State& g = view_game_state();
  if (!player || player->selection_count <= 0) return 0;
  int sent = 0;
  // The target is sent as it was hit, without going to the main building; just the flash does
  // that.
  if (KVO_Static_Object* t = find_command_target(x, y, nullptr, -1, 0, nullptr, 0, 0)) {
    sent = player->send_order_units_command(t, t->x, t->y) ? 1 : 0;
    if (sent) flash_target(t);
  } else {
    View_Pick_Result p;
    if (!ground_point(x, y, p)) {
      // The mode is given up even when the click is off the ground, as on the other ways out past
      // the selection test.
      g.interface_mode = 0, g.interface_sub_value = 0;
      return 0;
    }
    sent = player->send_order_units_command(nullptr, p.x, p.y) ? 1 : 0;
    if (sent) move_marker(p.x, p.y);
    set_redraw(1);
  }
  g.interface_mode = 0, g.interface_sub_value = 0;
  return sent;
}

void KVO_Main_View::send_waypoint_at(int x, int y) {
  View_Pick_Result p;
  // The marker is placed after the command is accepted, so a refused waypoint leaves no mark.
  if (!player || !ground_point(x, y, p)) return;
  if (player->send_waypoint_command(p.x, p.y))
    place_destination_marker(view_game_state().waypoint_marker_sprite, p.x, p.y, 0, 0, 0);
}

// ---- presses and releases ---------------------------------------------------------------------

int KVO_Main_View::handle_left_down(int x, int y, int, int) {
  if (!gate()) return 0;
  if (paused()) {
    // A pause may begin in the middle of a drag, so the press is wound up here and not merely
    // ignored.
    end_drag_or_release();
    return 0;
  }
  View_Game_State& g = view_game_state();
  switch (g.interface_mode) {
    case 1: {
      View_Pick_Result p;
      // The mode is left as it is after a placement, so further presses can place the same master
      // again.
      if (!ground_point(x, y, p) || !player || g.held_master < 0) break;
      player->send_place_object_command(g.held_master, p.x, p.y, 0);
      break;
    }
    case 2:
    case 3:
    case 17:
      // Modes 2, 3 and 17 begin a new selection, so the old one goes before the drag starts.
      if (player && player->selection_count > 0) {
        player->clear_selection();
        set_redraw(1);
      }
      mouse_drag_start(3, x, y, 0, 0);
      break;
    case 21: mouse_drag_start(3, x, y, 0, 0); break;
    case 9:
    case 10:
    case 19:
    case 22:
      // Where edits are not allowed the press is still captured, so its release comes back to this
      // view; the world is left alone.
      if (!world_edits_allowed()) {
        capture_mouse();
        break;
      }
      if (player && player->selection_count > 0) {
        player->clear_selection();
        set_redraw(1);
      }
      // Mode 19 keeps the button in the sub value: 0 for the left one here, 1 for the right one in
      // handle_right_down. Both then run the same kind of drag.
      if (g.interface_mode == 19) g.interface_sub_value = 0;
      mouse_drag_start(9, x, y, 0, 0);
      break;
    case 15: {
      View_Pick_Result r;
      // The order of these tests matters: r.object may be read just after pick has reported an
      // object. Passing last_selected lets repeated presses reach things that lie underneath.
      // Class 34 cannot be lifted.
      if (!world_edits_allowed() || !player ||
          pick(41, 0, x, y, r, player->last_selected, 1) != MAIN_PICK_OBJECT || !r.object->master ||
          r.object->master->unit_class == 34) {
        capture_mouse();
        break;
      }
      // The object is lifted: its owner plays until it is put down, and it is carried (state 7).
      KVO_Static_Object* o = r.object;
      // Kept before set_player switches to the owner; drop_carried uses it to switch back.
      saved_player = player;
      if (o->owner) set_player(o->owner);
      g.held_master = o->master->id, g.held_variant = 0;
      carried = o;
      // Saved before the change to 7, since drop_carried puts this value back whether or not the
      // object found a new place.
      carried_state = o->state;
      o->held_state = o->state;
      o->state = 7;
      o->held_by_hand = 1;
      carried_parts.fill(nullptr);
      if (auto* b = dynamic_cast<VORSK_Building_Object*>(o))
        for (size_t i = 0; i < b->parts.size(); ++i)
          if (VORSK_Building_Object* part = b->parts[i]) {
            // Each part keeps its own state, because the parts need not be in the state of the
            // main building. The slot index ties the pointer to its saved state.
            carried_parts[i] = part;
            carried_part_states[i] = part->state;
            part->held_state = part->state;
            part->state = 7;
            part->held_by_hand = 1;
          }
      set_redraw(2);
      // Mode 8 with sub value 1 tells place_held_object to move the carried object and not to make
      // a new one from held_master.
      g.interface_mode = 8, g.interface_sub_value = 1;
      mouse_drag_start(9, x, y, 0, 0);
      break;
    }
    case 18: {
      View_Pick_Result r;
      if (!world_edits_allowed() || !player || pick(41, 0, x, y, r, player->last_selected, 1) != MAIN_PICK_OBJECT) {
        capture_mouse();
        break;
      }
      // The picked object becomes the sole selection and so the last selected one, which
      // do_key_scroll nudges with the arrow keys in this mode.
      player->clear_selection();
      player->select_object(r.object, 1);
      set_redraw(1);
      if (r.object->sprite) mouse_drag_start(4, x, y, 0, 0);
      else capture_mouse();
      break;
    }
    case 24: {
      View_Pick_Result r;
      const int found = pick(42, 1, x, y, r, nullptr, 0);
      if (found == MAIN_PICK_OBJECT) {
        // The parent gets the object with code 25, or the ground tile with code 26, before the
        // mode is reset. Tile coordinates are cut to whole numbers, so 12.7 goes out as 12.
        if (parent) parent->action(this, 25, intptr_t(r.object), 0);
        if (player) player->select_object(r.object, 0);
      } else if (found == MAIN_PICK_GROUND) {
        if (parent) parent->action(this, 26, intptr_t(int(r.x)), intptr_t(int(r.y)));
        set_marked_area(int(r.x), int(r.y), int(r.x), int(r.y));
      }
      set_redraw(1);
      g.interface_mode = 0, g.interface_sub_value = 0;
      capture_mouse();
      break;
    }
    default: capture_mouse(); break;
  }
  return 1;
}

// True when playing alone or in the editor, mode 7. The editing modes change objects directly and
// not through player commands, so each of them has to ask this first.
bool KVO_Main_View::world_edits_allowed() const {
  const View_Game_State& g = view_game_state();
  return g.single_player || g.game_mode == 7;
}

void KVO_Main_View::drop_carried() {
  View_Game_State& g = view_game_state();
  // Position is not touched. After a refused placement nothing has moved, so restoring the states
  // leaves the object standing where it was lifted.
  if (carried) carried->state = carried_state, carried->held_by_hand = 0;
  carried = nullptr;
  for (size_t i = 0; i < carried_parts.size(); ++i)
    if (KVO_Static_Object* part = carried_parts[i]) part->state = carried_part_states[i], part->held_by_hand = 0;
  carried_parts.fill(nullptr);
  // Back to mode 15, so the next press can lift another object straight away.
  g.interface_mode = 15, g.interface_sub_value = 0;
  // Reverses the switch to the owner made at the lift. Clearing the pointer afterwards keeps a
  // later call from switching again.
  if (saved_player) set_player(saved_player);
  saved_player = nullptr;
}

int KVO_Main_View::handle_left_move(int x, int y, int ctrl, int shift) {
  if (!gate()) return 0;
  // With the button held the preview still follows the cursor (an object carried, a
  // building placed while the press lasts).
  View_Game_State& g = view_game_state();
  g.mouse_known = true, g.mouse_x = x, g.mouse_y = y;
  if (paused()) {
    end_drag_or_release();
    return 0;
  }
  // A running drag takes every move, so the tests below concern a press that has not become a drag
  // yet.
  if (drag_kind) return mouse_drag_move(x, y);
  const int m = g.interface_mode;
  if (m == 0) {
    release_mouse();
    capture_mouse();
    // The drag begins at the point of the press, not at the current one, and the move after it
    // brings it up to the cursor. Starting here instead would lose the distance already covered.
    mouse_drag_start(2, panel::press_x, panel::press_y, ctrl, shift);
    mouse_drag_move(x, y);
  } else if (m == 1 || m == 7 || m == 8) {
    set_redraw(1);
  }
  return 1;
}

int KVO_Main_View::handle_left_up(int x, int y, int ctrl, int shift) {
  if (!gate()) return 0;
  View_Game_State& g = view_game_state();
  if (drag_kind) {
    // The drag is closed first, which also frees the mouse; the interface mode read afterwards
    // tells what the drag was for.
    mouse_drag_end();
    if (g.interface_mode == 21) {
      int c0, r0, c1, r1;
      if (get_marked_area(c0, r0, c1, r1, 0)) apply_area_mark(c0, r0, c1, r1, !ctrl && !shift);
    } else if (g.interface_mode == 0 && g.interface_sub_value == 5) {
      if (parent) parent->action(this, 0, 0, 0);
      set_redraw(1);
    } else if (g.interface_mode == 8) {
      // A carried object is put down where the drag ends.
      place_held_object(x, y, 1);
      // Must follow the placing: drop_carried empties carried, leaves mode 8 and gives the player
      // back, and place_held_object needs all three.
      if (g.interface_sub_value == 1) drop_carried();
    }
    return 1;
  }
  // Comes before the pause test, so a press that ends during a pause does not keep the mouse
  // captured.
  release_mouse();
  if (paused()) return 0;
  if (!player) return 1;
  const int alt = platform::get_key_state(platform::VK_MENU) < 0;
  const int mode = g.interface_mode;
  // Ctrl or Shift toggles the object in the selection. If no object is hit, the code goes on to
  // the ordinary mode handling below.
  if ((ctrl || shift) && mode != 7 && mode != 21 && player) {
    View_Pick_Result r;
    if (pick(41, 2, x, y, r, nullptr, 0) == MAIN_PICK_OBJECT) {
      KVO_Static_Object* o = r.object;
      if (selected_alone(o)) {
        player->unselect_object(o);
      } else {
        // A selection is extended just with objects of its own level, and not when its last object
        // belongs to another player. With level 3 buildings selected, adding an object of another
        // level first clears the buildings.
        if ((player->last_selected && player->last_selected->owner != player) ||
            (player->selection_count > 0 && player->get_min_selection_level() != level_of(o)))
          player->clear_selection();
        player->select_object(o, 1);
      }
      set_redraw(1);
      return 1;
    }
  }
  if ((ctrl || shift) && mode == 0 && g.interface_sub_value == 5) {
    if (parent) parent->action(this, 0, 0, 0);
    set_redraw(1);
    return 1;
  }
  if (mode >= 25) return 1;
  switch (mode) {
    case 6:
      // Mode 6 ends with this click and then counts as an ordinary selection click.
      g.interface_mode = 0, g.interface_sub_value = 0;
      [[fallthrough]];
    case 0:
      if (g.mouse_style == 1) selection_click_style1(x, y, ctrl, shift, alt);
      else selection_click_style2(x, y, ctrl, shift);
      break;
    case 4: do_move_mode_click(x, y); break;
    case 5: do_order_mode_click(x, y); break;
    case 7: place_held_object(x, y, (ctrl || shift) ? 0 : 1); break;
    case 16: {
      View_Pick_Result r;
      if (pick(41, 1, x, y, r, nullptr, 0) == MAIN_PICK_OBJECT && player) {
        if (parent) parent->action(this, 16, intptr_t(r.object), 0);
        player->select_object(r.object, 0);
      }
      set_redraw(1);
      g.interface_mode = 0, g.interface_sub_value = 0;
      break;
    }
    case 17:
      if (parent) parent->action(this, 17, 0, 0);
      set_redraw(1);
      break;
    case 8: {
      if (!world_edits_allowed()) break;
      View_Pick_Result r;
      // Picked before the placing, which may put a new object under the cursor and would then
      // change the answer.
      const bool hit = pick(41, 1, x, y, r, nullptr, 0) == MAIN_PICK_OBJECT;
      if (place_held_object(x, y, 1) == 9 && hit) {
        player->clear_selection();
        player->select_object(r.object, 0);
      }
      if (g.interface_sub_value == 1) drop_carried();
      break;
    }
    case 14: {
      View_Pick_Result r;
      // Cycling past the last selected object lets a click reach the one below it.
      if (!world_edits_allowed() || pick(41, 0, x, y, r, player->last_selected, 0) != MAIN_PICK_OBJECT) break;
      // In the editor an object goes without a trace; in a game alone it dies.
      if (g.game_mode == 7) r.object->remove_from_world();
      else r.object->kill();
      set_redraw(2);
      break;
    }
    case 20: {
      View_Pick_Result r;
      if (!world_edits_allowed() || pick(41, 0, x, y, r, nullptr, 0) != MAIN_PICK_OBJECT) break;
      if (r.object != player->last_selected) {
        player->clear_selection();
        player->select_object(r.object, 0);
      }
      // One facet forward; the right button turns it one back in handle_right_up.
      r.object->rotate_facet(1);
      set_redraw(1);
      break;
    }
    case 23: {
      View_Pick_Result r;
      if (!world_edits_allowed() || pick(41, 0, x, y, r, nullptr, 0) != MAIN_PICK_OBJECT) break;
      r.object->clear_hit_points();
      r.object->set_state(3);
      set_redraw(2);
      break;
    }
    default: break;
  }
  return 1;
}

int KVO_Main_View::selection_click_style2(int x, int y, int, int) {
  View_Game_State& g = view_game_state();
  // A second click on the very same pixel steps to the next object in the stack. One pixel off
  // starts over with the best score.
  KVO_Static_Object* cycle = (x == last_click_x && y == last_click_y) ? player->last_selected : nullptr;
  View_Pick_Result r;
  const int found = pick(41, 2, x, y, r, cycle, 0);
  // Forgotten first and set again on a hit alone, so a click on empty ground breaks the cycle.
  last_click_x = last_click_y = -1;
  if (found == MAIN_PICK_OBJECT) {
    KVO_Static_Object* o = r.object;
    // Clicking one member of a larger selection narrows it to that object alone. Any other click
    // selects the object together with its group.
    if (selected_alone(o) && player->selection_count > 1) {
      player->clear_selection();
      player->select_object(o, 1);
    } else {
      player->clear_selection();
      player->select_object_and_group(o, 1);
    }
    set_redraw(1);
    last_click_x = x, last_click_y = y;
  } else {
    player->clear_selection();
    set_redraw(1);
  }
  if (g.interface_sub_value == 5) {
    if (parent) parent->action(this, 0, 0, 0);
    set_redraw(1);
    // The sub value stays 5, so the next click reports to the parent again.
    g.interface_mode = 0, g.interface_sub_value = 5;
  }
  return 1;
}

// In this style the left button both selects and orders: an order on the object is tried first,
// and selecting is what remains when none is sent.
int KVO_Main_View::selection_click_style1(int x, int y, int, int shift, int alt) {
  View_Game_State& g = view_game_state();
  const bool at_last = x == last_click_x && y == last_click_y;
  KVO_Static_Object* cycle = at_last ? player->last_selected : nullptr;
  View_Pick_Result r;
  const int found = pick(42, 1, x, y, r, cycle, 1);
  // When cycling moves on to another object, the old selection is dropped first. Otherwise the
  // order attempt below could send the object just selected to act on the one beneath it.
  if (found == MAIN_PICK_OBJECT && at_last && r.object != player->last_selected) player->clear_selection();
  last_click_x = last_click_y = -1;
  const bool ordering = g.game_mode != 5 && g.game_mode != 7;
  if (found == MAIN_PICK_OBJECT) {
    KVO_Static_Object* o = r.object;
    // Ground is not allowed in this attempt, so without a target for the selection the click falls
    // through to selecting.
    if (ordering && player->selection_count > 0 && do_right_click_command(x, y, 0, -1, alt)) return 1;
    if (selected_alone(o)) {
      if (player->selection_count > 1) {
        player->clear_selection();
        player->select_object(o, 1);
        last_click_x = x, last_click_y = y;
      }
      return 1;
    }
    // For another player's object a second attempt allows the ground, so the selection may at
    // least move to that spot.
    if (o->owner != player && player->selection_count > 0 && ordering && do_right_click_command(x, y, 1, -1, alt))
      return 1;
    if (level_of(o) < 2) return 1;
    // The pick above ran without the visibility test, so this keeps the click from selecting
    // something on a tile the player does not see.
    if (!(map && map->all_visible) && tile_state(int(o->x), int(o->y)) != 15) return 1;
    player->clear_selection();
    player->select_object_and_group(o, 1);
    set_redraw(1);
    last_click_x = x, last_click_y = y;
  } else if (found == MAIN_PICK_GROUND && ordering) {
    // A plain click goes out as a normal order with no force. With Shift it adds a waypoint,
    // provided something is selected.
    if (!shift) do_right_click_command(x, y, 1, -1, 0);
    else if (player->selection_count > 0) send_waypoint_at(x, y);
  }
  return 1;
}

int KVO_Main_View::handle_right_down(int x, int y, int, int) {
  if (!gate()) return 0;
  if (paused()) {
    end_drag_or_release();
    return 0;
  }
  View_Game_State& g = view_game_state();
  // Mode 19 is the one mode in which the right button starts a drag of its own. Any other press is
  // just captured until its release.
  if (g.interface_mode == 19 && world_edits_allowed()) {
    if (player && player->selection_count > 0) {
      player->clear_selection();
      set_redraw(1);
    }
    g.interface_sub_value = 1;
    mouse_drag_start(9, x, y, 0, 0);
    return 1;
  }
  capture_mouse();
  return 1;
}

int KVO_Main_View::handle_right_move(int x, int y, int, int) {
  if (!gate()) return 0;
  if (paused()) {
    end_drag_or_release();
    return 0;
  }
  if (drag_kind) mouse_drag_move(x, y);
  return 1;
}

int KVO_Main_View::handle_right_up(int x, int y, int, int shift) {
  if (!gate()) return 0;
  if (drag_kind) {
    mouse_drag_end();
    return 1;
  }
  release_mouse();
  View_Game_State& g = view_game_state();
  // Handled before the pause test, so turning an object back also works while the game is paused.
  if (g.interface_mode == 20) {
    View_Pick_Result r;
    if (world_edits_allowed() && player && pick(41, 2, x, y, r, player->last_selected, 0) == MAIN_PICK_OBJECT) {
      r.object->rotate_facet(-1);
      set_redraw(1);
    }
    return 1;
  }
  if (paused()) return 0;
  // Without a press recorded by this panel the release belongs to something else and gives no
  // order.
  if (press_state != 1 && press_state != 2) return 0;
  const int alt = platform::get_key_state(platform::VK_MENU) < 0;
  if (g.mouse_style == 2 && g.game_mode != 5 && g.game_mode != 7) {
    // In this style a right click first cancels a running mode. No order goes out with that click,
    // so it takes a second one to command.
    if (g.interface_mode != 0) {
      if (g.interface_mode == 21) {
        set_marked_area(-1, -1, -1, -1);
        set_redraw(1);
      }
      g.interface_mode = 0, g.interface_sub_value = 0;
    } else if (shift) {
      KVO_Static_Object** list = nullptr;
      int16_t count = 0;
      if (player && player->find_selected_objects(list, count, 0, -1, -1, -1, false, 0, 0) && count > 0)
        send_waypoint_at(x, y);
    } else {
      do_right_click_command(x, y, 1, -1, alt);
    }
  } else if (g.mouse_style == 1 && g.game_mode != 7) {
    // In this style the right button never orders: it leaves the current mode or, when there is
    // none, clears the selection.
    clear_destination_markers();
    if (g.interface_mode != 0) g.interface_mode = 0, g.interface_sub_value = 0;
    else if (player) {
      player->clear_selection();
      set_redraw(1);
    }
  }
  return 1;
}

void KVO_Main_View::stand_finished(KVO_Static_Object* o) {
  // The editor's buildings stand finished, as a scenario's stored ones start.
  if (o && o->master && o->master->type_code == 80) o->add_construction_progress(10000);
}

// Gives 0 when nothing was placed, 1 when the object stands or the command was sent, and
// PLACE_GARRISON when it went into another one. The argument leave matters in mode 1 alone, where
// it ends the mode after a successful placement.
int KVO_Main_View::place_held_object(int x, int y, int leave) {
  View_Game_State& g = view_game_state();
  View_Pick_Result p;
  if (!ground_point(x, y, p) || !player || !map || g.held_master < 0) return 0;
  KVO_Master_Static_Object* m = player->get_master(g.held_master);
  if (!m) return 0;
  const int mode = g.interface_mode;
  if (mode == 8 && !world_edits_allowed()) return 0;
  // Comes before the check, so that the query below is made for the fitted spot and not for the
  // raw cursor point.
  m->fit_to_map(p.x, p.y, *map, g.interface_sub_value == 3 ? 0 : 1);
  int32_t blocking = -1;
  Placement_Query q;
  q.player = player, q.x = p.x, q.y = p.y, q.blocking_id = &blocking;
  // Placing by hand in mode 8 may use ground the player has not explored; other modes may not.
  q.must_be_explored = mode == 8 ? 0 : 1;
  q.check_objects = q.check_flat_objects = 1;
  if (mode == 8 && g.game_mode == 7) q.editor_master = g.held_master;
  const int32_t placed = m->check_placement(q);
  if (placed == PLACE_FREE) {
    if (mode == 1) {
      // Mode 1 asks through a player command and makes nothing here, whereas mode 8 below changes
      // the world at once.
      player->send_place_object_command(g.held_master, p.x, p.y, 0);
      if (leave) g.interface_mode = 0, g.interface_sub_value = 0;
      return 1;
    }
    if (mode != 8) return 0;
    if (g.interface_sub_value == 1) {
      if (!carried) return 0;
      // The parts keep their places round the building.
      for (KVO_Static_Object* part : carried_parts)
        if (part) part->set_position(p.x + (part->x - carried->x), p.y + (part->y - carried->y), 0);
      // Moved last, because the offsets above are measured from its old position. With the
      // building at (10, 10) and a part at (11, 10), a drop at (20, 15) puts the part at (21, 15);
      // had the building moved first, the part would land at (11, 10).
      carried->set_position(p.x, p.y, 0);
      set_redraw(1);
      return 1;
    }
    KVO_Static_Object* made = player->make_object(g.held_master, p.x, p.y, 0);
    if (!made) return 0;
    stand_finished(made);
    if (has_placement_variants(*m)) {
      if (auto* b = dynamic_cast<VORSK_Building_Object*>(made)) {
        b->placement_variant = uint8_t(g.held_variant);
        made->set_sprite_frame(b->placement_variant);
      } else {
        made->set_facet(uint8_t(g.held_variant));
      }
      // The next variant is drawn right after this one is used, so it is already settled before
      // the next click.
      g.held_variant = next_placement_variant(*m);
    }
    set_redraw(made->sprite && made->sprite->get_lowest_layer() == 0 ? 2 : 1);
    return 1;
  }
  // In the editor a blocked object goes into the one that blocks it (a unit into a building).
  if (placed == PLACE_GARRISON && mode == 8) {
    // The check has written the id of the blocking object into this variable through the query.
    KVO_Static_Object* into = world ? world->get_object(blocking) : nullptr;
    if (!into) return 0;
    into = main_object(into);
    if (KVO_Static_Object* made = player->make_object(g.held_master, p.x, p.y, 0)) made->enter_object(into, 1);
    set_redraw(2);
    return PLACE_GARRISON;
  }
  return 0;
}

int KVO_Main_View::apply_area_mark(int, int, int, int, int) {
  set_marked_area(-1, -1, -1, -1);
  set_redraw(1);
  return 0;
}

// ---- scrolling --------------------------------------------------------------------------------

int KVO_Main_View::timed_step(int horizontal, int vertical, bool key) {
  // Edge and key scrolling share this code but keep separate flags and times, so the references
  // pick the pair that this call reads and writes.
  int32_t& on = key ? key_scrolling : edge_scrolling;
  uint32_t& last = key ? last_key_scroll_time : last_edge_scroll_time;
  const uint32_t t = now_ms();
  // The first step after a standstill is one whole step and does not look at the clock, so the
  // view reacts at once and a stale time cannot cause a jump.
  float s = 1.0f;
  if (!on) {
    if (key) set_key_scrolling(1);
    else set_edge_scrolling(1);
  } else {
    // The time unit is raised to at least 1 so that a zero setting does not divide by zero.
    const double q = double(t - last) / double(std::max(scroll_settings.time_unit, 1));
    s = float(std::trunc(q));
    // Steps are rounded down to halves: 2.7 units of time give 2.5, and 2.3 give 2.
    if (q - std::trunc(q) >= 0.5) s += 0.5f;
  }
  const float max_step = key ? scroll_settings.max_key_step : scroll_settings.max_edge_step;
  s = std::min(s, max_step);
  // Below half a unit nothing moves, and the return comes before last is updated, so the time goes
  // on adding up until it is enough.
  if (s <= 0 || !player) return 0;
  // Vertical steps are doubled but held to the same limit. With s = 1.5 and a limit of 2, v is 2
  // and not 3.
  const float v = std::min(2 * s, max_step);
  // The map lies diagonally on screen: sideways changes x and y together, up and down changes them
  // in opposite directions. Both may apply in one call, since each line reads the position left by
  // the one before.
  if (horizontal < 0) player->set_view_position(player->view_x - s, player->view_y - s, 0);
  if (horizontal > 0) player->set_view_position(player->view_x + s, player->view_y + s, 0);
  if (vertical < 0) player->set_view_position(player->view_x + v, player->view_y - v, 0);
  if (vertical > 0) player->set_view_position(player->view_x - v, player->view_y + v, 0);
  set_redraw(1);
  if (mini_map) mini_map->set_redraw(1);
  last = t;
  return 1;
}

void KVO_Main_View::keep_view_on_map() {
  // The scenario editor keeps every tile under the centre: the designer works up to the edges.
  const basegame* g = world ? world->game_object : nullptr;
  if (view_game_state().game_mode == 7 || (g && g->game_mode == 7)) return;
  if (!player || !map || full_map_mode || tile_width <= 0 || tile_height <= 0 || map->width <= 0 || map->height <= 0)
    return;
  // The panel's centre shows the point half a tile past the view position. An edge midpoint
  // lies half the view's width (or height) away on screen: in tiles, w / 2 / tile width
  // along both axes (or h / 2 / tile height, one axis up and one down).
  const float margin = std::max(float(get_width()) / 2.0f / float(tile_width),
                                float(get_height()) / 2.0f / float(tile_height));
  auto bounded = [margin](float v, int32_t size) {
    // With a margin of 10 tiles on a map 120 wide the bounds are 9.5 and 109.5, so a view at 3
    // moves to 9.5. On a map 16 wide they would be 9.5 and 5.5, which cross, and the view stays at
    // 7.5. The crossing has to be caught before std::clamp, which needs low not above high.
    const float low = margin - 0.5f, high = float(size) - margin - 0.5f;
    // A map narrower than the view stays in its middle.
    if (low > high) return float(size - 1) / 2.0f;
    return std::clamp(v, low, high);
  };
  const float x = bounded(player->view_x, map->width), y = bounded(player->view_y, map->height);
  // This runs on every idle pass and every draw, so an unchanged position returns before the mini
  // map is asked to redraw.
  if (x == player->view_x && y == player->view_y) return;
  // Straight into the player: a bound is no move of the player's own, so it leaves the view
  // history alone, and a replay's view keeps it too.
  player->view_x = x, player->view_y = y;
  if (mini_map) mini_map->set_redraw(1);
}

int KVO_Main_View::do_edge_scroll() {
  View_Game_State& g = view_game_state();
  panel* capture = the_panel_system.capture_panel;
  if (!gate() || g.paused || !g.in_front || !scroll_settings.edge_enabled || the_panel_system.modal_panel ||
      (capture && capture != this) || key_scrolling || drag_kind == 2) {
    // Stopping goes through the setter and not through the bare flag, because that also lifts a
    // pause which edge scrolling caused.
    set_edge_scrolling(0);
    return 0;
  }
  // The game window's client rectangle; a view drawing off screen uses its own rectangle.
  platform::Rect wr;
  if (render_area && ui::area_has_window(render_area)) {
    wr = platform::get_client_rect(ui::area_window(render_area));
  } else {
    ui::Rect r;
    get_rect(&r);
    // The panel's own rectangle includes its last pixel, so one is added to match a client
    // rectangle, whose right and bottom lie just outside.
    wr = platform::Rect{r.left, r.top, r.right + 1, r.bottom + 1};
  }
  const platform::Point c = platform::get_cursor_pos();
  const int e = scroll_settings.edge_width;
  // With an edge of 3 on a window from 0 to 1024, x from 0 to 2 scrolls left and x from 1022
  // scrolls right.
  const int h = c.x < wr.left + e ? -1 : c.x > wr.right - e ? 1 : 0;
  const int v = c.y < wr.top + e ? -1 : c.y > wr.bottom - e ? 1 : 0;
  if (h || v) timed_step(h, v, false);
  else set_edge_scrolling(0);
  return edge_scrolling;
}

int KVO_Main_View::do_key_scroll() {
  View_Game_State& g = view_game_state();
  if (!gate() || g.paused || !g.in_front || !player) return 0;
  // A negative key state has its top bit set, which means the key is down.
  auto held = [](int vk) { return platform::get_key_state(vk) < 0; };
  if (g.interface_mode == 18) {
    // Moving an object by hand changes the world outside the commands: only alone or in the
    // editor, never in a session, where the machines would differ.
    KVO_Static_Object* o = player->last_selected;
    if (!o || (!g.single_player && g.game_mode != 7)) return 0;
    const float n = scroll_settings.nudge_step;
    float x = o->x, y = o->y;
    // The same diagonal axes as the view's. Up and Right together add 2n to x and leave y alone,
    // while opposite keys cancel out, which the comparison below catches before anything is moved.
    if (held(platform::VK_UP)) x += n, y -= n;
    if (held(platform::VK_DOWN)) x -= n, y += n;
    if (held(platform::VK_LEFT)) x -= n, y -= n;
    if (held(platform::VK_RIGHT)) x += n, y += n;
    if (x == o->x && y == o->y) return 0;
    o->set_position(x, y, 0);
    set_redraw(1);
    return 1;
  }
  // If opposite keys are held, Left wins over Right and Up over Down.
  const int h = held(platform::VK_LEFT) ? -1 : held(platform::VK_RIGHT) ? 1 : 0;
  const int v = held(platform::VK_UP) ? -1 : held(platform::VK_DOWN) ? 1 : 0;
  if (!h && !v) {
    set_key_scrolling(0);
    return 0;
  }
  return timed_step(h, v, true);
}

// The scroll pause: a slow game alone pauses while the view scrolls and resumes when both
// kinds of scrolling have stopped.
void KVO_Main_View::scroll_pause(bool on, int32_t threshold_ms, bool other_scrolling) {
  View_Game_State& g = view_game_state();
  if (!scroll_pause_enabled || g.no_scroll_pause || !g.single_player) return;
  if (on) {
    // A frame time of 55 ms pauses the game for edge and key scrolling, whose limit is 40, but not
    // for a drag, whose limit is 80. The wish then stays set until scrolling stops, even if frames
    // get faster.
    if (g.average_frame_ms > threshold_ms) scroll_pause_wanted = 1;
    if (scroll_pause_wanted && !g.paused && !g.scroll_paused) {
      // Remembers that this view caused the pause, so the end of scrolling does not lift one that
      // came from elsewhere.
      g.scroll_paused = true, paused_by_scrolling = 1;
      if (world && world->game_object) world->game_object->set_pause(1, 1);
    }
  } else if (!other_scrolling) {
    scroll_pause_wanted = 0;
    if (paused_by_scrolling) {
      g.scroll_paused = false, paused_by_scrolling = 0;
      if (world && world->game_object) world->game_object->set_pause(0, 0);
    }
  }
}

void KVO_Main_View::set_edge_scrolling(int on) {
  // Called on every idle pass, so nothing but a real change goes on to the pause logic.
  if ((edge_scrolling != 0) == (on != 0)) return;
  edge_scrolling = on ? 1 : 0;
  // The key flag is handed over as the other scrolling, so stopping at the edge while keys are
  // held keeps the game paused.
  scroll_pause(on != 0, 40, key_scrolling != 0);
}

void KVO_Main_View::set_key_scrolling(int on) {
  if ((key_scrolling != 0) == (on != 0)) return;
  key_scrolling = on ? 1 : 0;
  scroll_pause(on != 0, 40, edge_scrolling != 0);
}

// ---- destination markers ----------------------------------------------------------------------

namespace {
// The sprite list may have dropped the marker and used its slot for something else. The slot must
// be in use and still show the recorded sprite before it is treated as ours, or a foreign sprite
// would be removed.
bool marker_live(KVO_Game_World* world, KVO_Tile_Sprite* s, int32_t number) {
  return world && s && number >= 0 && (s->flags & KVO_Tile_Sprite_List::IN_USE) && s->sprite == world->sprite(number);
}
}  // namespace

void KVO_Main_View::place_destination_marker(int32_t sprite, float x, float y, int extra_flags, int32_t loop,
                                             int remove_all) {
  if (remove_all) clear_destination_markers();
  // The ten slots are used in a ring, so the eleventh waypoint takes the place of the first.
  if (marker_index >= 10) marker_index = 0;
  const size_t i = size_t(marker_index);
  // Needed when the others are kept: the slot about to be reused may still hold a live marker, and
  // overwriting the pointer would leave that sprite on the map.
  if (!remove_all && marker_live(world, markers[i], marker_sprites[i]) && world->tile_sprites)
    world->tile_sprites->remove_sprite(markers[i]);
  markers[i] = nullptr;
  marker_sprites[i] = -1;
  // Moves the start back by the full duration so that the flash counts as over. One begun at 5000
  // for 1500 ms now starts at 3500. Just flashes with bit 2 are ended, so a new marker replaces
  // the highlight of an earlier target.
  for (View_Flash& f : flashes)
    if (f.active && (f.bits & 2)) f.start -= f.duration;
  if (world && world->tile_sprites && sprite >= 0) {
    // Extra flags replace the default and are not added to it. The waypoint sprite also gets bit
    // 1, so by default it goes out with 0x23.
    uint8_t flags = uint8_t(extra_flags ? extra_flags : 0x22);
    if (sprite == view_game_state().waypoint_marker_sprite) flags |= 1;
    markers[i] = world->tile_sprites->add_sprite_by_index(sprite, x, y, 0, 0, flags, loop);
  }
  // Recorded next to the pointer, because marker_live compares the two to tell whether the marker
  // is still this one.
  marker_sprites[i] = sprite;
  ++marker_index;
}

// Each slot is forgotten even if its sprite has already gone, and the ring starts again at slot 0.
// With no world nothing is removed and the pointers are simply dropped.
void KVO_Main_View::clear_destination_markers() {
  for (size_t i = 0; i < markers.size(); ++i) {
    if (marker_live(world, markers[i], marker_sprites[i]) && world->tile_sprites)
      world->tile_sprites->remove_sprite(markers[i]);
    markers[i] = nullptr;
    marker_sprites[i] = -1;
  }
  marker_index = 0;
}

// Counts the markers still present in the world, not the used slots: one that has already left the
// sprite list no longer counts, although its pointer is still held here.
int KVO_Main_View::live_markers() const {
  int n = 0;
  for (size_t i = 0; i < markers.size(); ++i) n += marker_live(world, markers[i], marker_sprites[i]);
  return n;
}
