// The player's selection (40 slots, groups 0..9, formation mates) and its view (centre,
// history of large moves, smooth scroll).
#include <cmath>

#include "app/basegame.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_sound.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// Only b is tested for membership, so callers must have checked that a is in a formation before
// they compare ids.
bool mates_with(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  return b->is_formation_member() && b->formation_id == a->formation_id;
}
}  // namespace

bool KVO_Player::is_replaying(const KVO_Game_World*) {
  // The recorder is the application's one; a world without it replays nothing.
  return the_comm_recorder && the_comm_recorder->replaying > 0;
}

// Returns 1 when the object ends up selected, including when it already was, and 0 for null or a
// full selection. An object already in plain selection returns early, so no sound plays again.
int KVO_Player::select_object(KVO_Static_Object* o, int play_sound) {
  if (!o) return 0;
  if (o->selected & 1) {
    // With bit 8 set the flags drop to plain 1, for example from 9 to 1. No slot is added here,
    // which keeps the object from being listed twice.
    if (!(o->selected & 8)) return 1;
    o->selected = 1;
  } else {
    if (selection_count >= MAX_SELECTED) return 0;
    selection[size_t(selection_count++)] = o;
    last_selected = o;
    o->selected = 1;
    if (o->is_formation_member() && objects) {
      // Formation mates join until the slots run out. Mates that no longer fit stay unselected,
      // yet the call still returns 1 because o itself got in.
      for (KVO_Static_Object* m : objects->listed()) {
        if (selection_count >= MAX_SELECTED) break;
        if (m == o || (m->selected & 1) || !mates_with(o, m)) continue;
        selection[size_t(selection_count++)] = m;
        m->selected = 1;
      }
    }
  }
  if (play_sound && o->state <= 2 && o->master && o->master->selection_sound && o->owner &&
      (o->owner == this || o->owner->player_number == 0))
    o->master->selection_sound->play(0, 0, 0, 0, 0);
  return 1;
}

// Widens a selection made by select_object to the object's group. Something owned by another
// player stops after the plain selection, because group words are matched for this player's
// objects.
int KVO_Player::select_object_and_group(KVO_Static_Object* o, int play_sound) {
  if (!o) return 0;
  if (o->selected & 1) return 1;
  if (!select_object(o, play_sound)) return 0;
  if (o->owner != this) return 1;
  int32_t g = 0;
  // The lowest set bit from 1 up wins, so a group_word of 0x0006 gives g = 1. If no such bit is
  // set, g stays 0 and the group test below is skipped.
  for (int32_t n = 1; n <= 15; ++n)
    if (o->group_word & (1u << n)) {
      g = n;
      break;
    }
  if (o->is_formation_member() && objects) {
    for (KVO_Static_Object* m : objects->listed()) {
      if (m == o || (m->selected & 1) || m->state > 2) continue;
      // m is neither null nor selected here, so a 0 from select_object means that the slots are
      // full and further looping is pointless.
      if ((g != 0 && (m->group_word & (1u << g))) || mates_with(o, m))
        if (!select_object(m, 0)) break;
    }
  }
  // Each object added above made itself last_selected, so the one asked for has to be put back.
  last_selected = o;
  return 1;
}

void KVO_Player::clear_selection() {
  if (selection_count == 0) return;
  // The flags on the objects must be cleared before the pointers go. An object left with bit 1 set
  // would be taken as already selected by select_object and get no slot.
  for (int32_t i = 0; i < selection_count; ++i)
    if (selection[size_t(i)]) selection[size_t(i)]->selected = 0;
  selection.fill(nullptr);
  selection_count = 0;
  last_selected = nullptr;
}

void KVO_Player::unselect_object(KVO_Static_Object* o) {
  int32_t slot;
  if (o && find_selected(o, slot)) unselect_slot(int16_t(slot));
}

// Keeps the slots packed, since the other methods read just the first selection_count entries.
// Formation mates of the removed object stay selected.
void KVO_Player::unselect_slot(int16_t i) {
  if (i < 0 || i >= MAX_SELECTED || !selection[size_t(i)]) return;
  KVO_Static_Object* o = selection[size_t(i)];
  o->selected = 0;
  for (int32_t j = i; j + 1 < MAX_SELECTED; ++j) selection[size_t(j)] = selection[size_t(j + 1)];
  selection[MAX_SELECTED - 1] = nullptr;
  --selection_count;
  if (last_selected == o) {
    last_selected = nullptr;
    // Slot i now holds the object that followed, so the search starts there and walks down. With
    // A, B, C, removing B picks C, while removing C finds slot 2 empty and picks B.
    for (int32_t j = std::min<int32_t>(i, MAX_SELECTED - 1); j >= 0; --j)
      if (selection[size_t(j)]) {
        last_selected = selection[size_t(j)];
        break;
      }
  }
}

// Unlike clear_selection, this does not follow the old pointers, so the selected flags on those
// objects keep their values.
void KVO_Player::reset_selection_storage() {
  selection_marks.fill(-1);
  selection_count = 0;
  last_selected = nullptr;
  selection.fill(nullptr);
}

void KVO_Player::reset_selection_marks() {
  for (size_t i = 0; i < 4; ++i) selection_marks[i] = -1;
}

// Makes the selection the whole content of group n. With nothing selected it returns 0 before the
// clearing loop, so an existing group survives.
int KVO_Player::assign_selection_group(int32_t n) {
  if (selection_count == 0) return 0;
  const uint16_t mask = group_number_to_mask(n);
  // The group is first taken from every listed object, so former members that are not selected now
  // drop out of it.
  if (objects)
    for (KVO_Static_Object* o : objects->listed()) o->group_word = uint16_t(o->group_word & ~mask);
  for (int32_t i = 0; i < selection_count; ++i) {
    KVO_Static_Object* o = selection[size_t(i)];
    // The word is replaced rather than combined, which moves a unit out of whatever other group it
    // was in.
    if (o && o->owner == this && !(o->selected & 8)) o->group_word = mask;
  }
  return 1;
}

// Adds the group's members to the selection or replaces it, as decided at the first member found
// outside a container. The return value reports such members; selecting just a container still
// gives 0.
int KVO_Player::select_group(int32_t n) {
  const uint16_t mask = group_number_to_mask(n);
  if (!objects) return 0;
  KVO_Static_Object* container = nullptr;
  bool any = false;
  for (KVO_Static_Object* o : objects->listed()) {
    if (!(o->group_word & mask)) continue;
    if (o->container) {
      // The first container met is remembered as a fallback, used below when no member outside a
      // container was selected.
      if (!container) container = o->container;
      continue;
    }
    if (!any) {
      const uint8_t level = o->master ? o->master->selection_level : 0;
      // The old selection is kept if it has no last_selected, or if that object is ours and the
      // lowest selected level equals this member's. With a lowest level of 3 and a member of level
      // 4, the old selection is cleared.
      const bool keep = !last_selected || (last_selected->owner == this && get_min_selection_level() == level);
      if (!keep) clear_selection();
      any = select_object(o, 1) != 0;
    } else {
      select_object(o, 0);
    }
  }
  if (!any && container) select_object(container, 1);
  return any ? 1 : 0;
}

void KVO_Player::clear_selected_group_bits() {
  for (int32_t i = 0; i < selection_count; ++i)
    if (selection[size_t(i)]) selection[size_t(i)]->group_word = 0;
}

bool KVO_Player::selection_has_flagged_prototype() const {
  for (int32_t i = 0; i < selection_count; ++i) {
    const KVO_Static_Object* o = selection[size_t(i)];
    if (o && o->master && (o->master->flags & 1)) return true;
  }
  return false;
}

// slot is written on success alone, so the caller must test the result before using it.
bool KVO_Player::find_selected_of_kind(uint8_t kind, int32_t& slot) const {
  for (int32_t i = 0; i < selection_count; ++i) {
    const KVO_Static_Object* o = selection[size_t(i)];
    if (o && o->master && o->master->kind_byte == kind) {
      slot = i;
      return true;
    }
  }
  return false;
}

bool KVO_Player::find_selected(const KVO_Static_Object* object, int32_t& slot) const {
  for (int32_t i = 0; i < selection_count; ++i)
    if (selection[size_t(i)] == object) {
      slot = i;
      return true;
    }
  return false;
}

// Returns 0 for an empty or mixed selection, and an object without a master counts as kind 0.
// Kinds 3, 3, 5 give 0, while 3, 3 give 3.
uint8_t KVO_Player::get_common_selection_kind() const {
  uint8_t kind = 0;
  for (int32_t i = 0; i < selection_count; ++i) {
    const KVO_Static_Object* o = selection[size_t(i)];
    const uint8_t k = o && o->master ? o->master->kind_byte : 0;
    if (i == 0) kind = k;
    else if (k != kind) return 0;
  }
  return kind;
}

// Here -1 means that no object has been seen yet. Levels 7, 3, 4 give 3; an empty selection, or
// one where the lowest level is 255, gives 0.
uint8_t KVO_Player::get_min_selection_level() const {
  int32_t level = -1;
  for (int32_t i = 0; i < selection_count; ++i) {
    const KVO_Static_Object* o = selection[size_t(i)];
    const int32_t l = o && o->master ? o->master->selection_level : 0;
    if (level < 0 || l < level) level = l;
  }
  return level < 0 || level == 255 ? 0 : uint8_t(level);
}

// Filters the selection into found_objects, and list points into that member array. The next call
// overwrites it, so callers must copy what they want to keep. For unit_class, prototype_id and
// kind, -1 means no filter; for min_level it means 3.
bool KVO_Player::find_selected_objects(KVO_Static_Object**& list, int16_t& count, int32_t min_level,
                                       int32_t unit_class, int32_t prototype_id, int32_t kind, bool other_owners,
                                       int32_t mode, uint32_t flag_mask) {
  list = found_objects.data();
  count = 0;
  if (selection_count == 0) return false;
  if (min_level == -1) min_level = 3;
  for (int32_t i = 0; i < selection_count; ++i) {
    KVO_Static_Object* o = selection[size_t(i)];
    const KVO_Master_Static_Object* m = o ? o->master : nullptr;
    if (!m || o->state != 2) continue;
    if (o->owner != this && !other_owners) continue;
    // Player 0 is exempt from the level limit.
    if (m->selection_level < min_level && player_number != 0) continue;
    if (unit_class != -1 && m->unit_class != unit_class) continue;
    if (prototype_id != -1 && m->id != prototype_id) continue;
    // Kind 2 stands for a family and also accepts 10 and 11; other kinds must match exactly.
    if (kind == 2) {
      if (m->kind_byte != 2 && m->kind_byte != 10 && m->kind_byte != 11) continue;
    } else if (kind != -1 && m->kind_byte != kind) {
      continue;
    }
    if (m->type_code < 40) continue;
    if (mode == 1 && m->unit_class == 1) continue;
    if (mode == 2 && o->is_formation_member()) continue;
    // One shared bit is enough to pass; the object need not have the whole mask.
    if (flag_mask && !(m->flags & flag_mask)) continue;
    found_objects[size_t(count++)] = o;
  }
  return count > 0;
}

// ---- view -----------------------------------------------------------------------------------

void KVO_Player::set_view_position(float x, float y, int force) {
  // During a replay the view holds still unless the caller forces it or the world is in state 1.
  if (is_replaying(world) && !force && !(world && world->world_state == 1)) return;
  const float w = world && world->map ? float(world->map->width) : 0.0f;
  const float h = world && world->map ? float(world->map->height) : 0.0f;
  // On a map 100 wide, 120 becomes 99. Without a map w is 0, and the outer max turns the resulting
  // -1 into 0.
  x = std::max(0.0f, std::min(x, w - 1));
  y = std::max(0.0f, std::min(y, h - 1));
  const float dx = x - view_x, dy = y - view_y;
  // A move of more than 3 on either axis stores the position being left, so small steps don't fill
  // the history. A move of exactly 3 is not stored.
  if (dx < -3 || dx > 3 || dy < -3 || dy > 3) {
    if (view_history_count >= VIEW_HISTORY) {
      // When the history is full the oldest entry is shifted out to free the last slot.
      for (int32_t i = 0; i + 1 < VIEW_HISTORY; ++i) view_history[size_t(i)] = view_history[size_t(i + 1)];
      view_history_count = VIEW_HISTORY - 1;
    }
    if (view_history_count >= 0) view_history[size_t(view_history_count)] = {view_x, view_y};
    ++view_history_count;
  }
  view_x = x;
  view_y = y;
}

// Pops the newest entry without storing the current position, so repeated calls walk further back.
bool KVO_Player::restore_previous_view() {
  if (view_history_count < 1) return false;
  --view_history_count;
  view_x = view_history[size_t(view_history_count)][0];
  view_y = view_history[size_t(view_history_count)][1];
  return true;
}

// Fills scroll for update_view_scroll: 0 and 1 hold the delta, 2 and 3 the target, 4 and 5 the
// start, 6 the distance and 7 the progress. From (10, 10) to (13, 14) the delta is 3, 4 and the
// distance 5.
void KVO_Player::set_view_scroll_target(float x, float y) {
  const float w = world && world->map ? float(world->map->width) : 0.0f;
  const float h = world && world->map ? float(world->map->height) : 0.0f;
  scroll[4] = view_x;
  scroll[5] = view_y;
  if (x < 0) x = 0;
  if (x >= w) x = w - 0.05f;
  if (y < 0) y = 0;
  if (y >= h) y = h - 0.05f;
  scroll[2] = x;
  scroll[3] = y;
  scroll[7] = 0;
  scroll[0] = x - scroll[4];
  scroll[1] = y - scroll[5];
  scroll[6] = std::sqrt(scroll[0] * scroll[0] + scroll[1] * scroll[1]);
}

void KVO_Player::update_view_scroll() {
  const float distance = scroll[6];
  // A distance of 0 means that no scroll is running.
  if (!(distance > 0)) return;
  const float progress = scroll[7];
  // b is the distance to the nearer end, which eases the motion in and out. It turns negative once
  // progress has passed the target, and then the view snaps there and the scroll ends.
  const float b = progress <= distance / 2 ? progress : distance - progress;
  if (b < 0) {
    view_x = scroll[2];
    view_y = scroll[3];
    view_tile_x = int16_t(view_x);
    view_tile_y = int16_t(view_y);
    scroll[6] = 0;
    return;
  }
  const float speed = world && world->game_object ? world->game_object->get_game_speed() : 1.0f;
  // The factor is 0.5 at the ends and 2.0 halfway. The 0.5 is needed because b is 0 at the start
  // and the scroll would not move. Scaling by distance makes long and short scrolls take the same
  // number of updates at equal speed.
  scroll[7] = progress + (3 * b / distance + 0.5f) * (speed * distance);
  view_x = scroll[4] + (scroll[7] / distance) * scroll[0];
  view_y = scroll[5] + (scroll[7] / distance) * scroll[1];
  view_tile_x = int16_t(std::trunc(view_x));
  view_tile_y = int16_t(std::trunc(view_y));
}
