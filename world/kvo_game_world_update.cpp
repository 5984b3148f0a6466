// The world step: the clock and the turn driver decide whether a step is due and how long it
// is; a recording takes the step down, a replay takes it from the recording; then the whole
// simulation of the step runs in one fixed order from the world's random value, so that
// every machine of a game computes the same result.
//
// The simulation runs in single-precision SSE arithmetic without contraction (the build's
// -ffp-contract=off and no fast-math), which gives every machine the same rounding; there is
// no mode to switch around it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/basegame.h"
#include "app/setup_seams.h"
#include "app/core/chat_log.h"
#include "app/core/random.h"
#include "app/core/string_resources.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "scenario/kvo_scenario.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "view/kvo_diamond_map_view.h"
#include "view/view.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

uint8_t world_forced_step = 0;
uint32_t world_forced_step_length = 100;
uint8_t world_coverage_display = 0;

std::string world_text(int id) {
  char buffer[1024] = {};
  if (the_game) the_game->copy_string(id, buffer, sizeof buffer);
  else load_string_resource(string_library_handle, id, buffer, sizeof buffer);
  return buffer;
}

namespace {

// The sounds' random variants follow the random value of the world that steps.
KVO_Game_World* sound_world = nullptr;
int sound_world_random() { return sound_world ? sound_world->random_value : 0; }

// The step's messages go to the current panel; without one nothing is shown.
void show_step_message(int text_id, uint32_t time, bool with_time) {
  auto* p = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel());
  if (!p) return;
  const std::string text = world_text(text_id);
  if (!with_time) {
    p->popup_ok_dialog(text.c_str(), "OK Dialog", 450, 100, 1);
    return;
  }
  char line[512];
  std::snprintf(line, sizeof line, "%s - worldtime: %ld", text.c_str(), long(time));
  p->popup_ok_dialog(line, "OK Dialog", 450, 100, 1);
}

// Marks bit p-1 in mask m of every map tile of the radius-r circle around tile (x, y).
void mark_circle(KVO_Map& map, int32_t x, int32_t y, int32_t r, int32_t p, int m) {
  if (p <= 0 || p > 8) return;
  const uint8_t bit = uint8_t(1u << (p - 1));
  for (const KVO_Sight_Row& row : KVO_Visible_Map::get_sight_table(std::min(r, max_sight_radius), false)) {
    if (row.dy == sight_table_end) break;
    const int32_t ty = y + row.dy;
    if (ty < 0 || ty >= map.height) continue;
    const int32_t x0 = std::max(0, x + row.first), x1 = std::min(map.width - 1, x + row.last);
    for (int32_t tx = x0; tx <= x1; ++tx) map.get_tile(tx, ty)->coverage[size_t(m)] |= bit;
  }
}

int32_t trunc_attribute(const KVO_Player& p, int32_t n) { return int32_t(p.attribute(n)); }

// An object's marker sprite is its prototype's walking sprite, which the objects that mark
// coverage (buildings) have no other use for.
KVO_Sprite* marker_sprite(const KVO_Static_Object& o) {
  const auto* m = dynamic_cast<const Moving_Master_Fields*>(o.master);
  return m ? m->walking_sprite : nullptr;
}
void show_marker(KVO_Static_Object& o, bool shown) {
  KVO_Sprite* s = marker_sprite(o);
  KVO_Object_Sprite_List* list = o.attached_sprites;
  if (!s || !list) return;
  if (shown) {
    if (!list->has_sprite(s)) list->add_sprite(s, 30, 0, 0, o.facet);
  } else {
    while (list->has_sprite(s)) list->remove_sprite(s);
  }
}

}  // namespace

void KVO_Game_World::mark_coverage(int32_t players, bool mark_c) {
  if (!map) return;
  for (KVO_Tile& t : map->tiles) t.coverage.fill(0);
  for (int32_t p = 1; p <= players; ++p) {
    KVO_Player* owner = get_player(p);
    if (!owner || !owner->objects) continue;
    for (KVO_Static_Object* o : owner->objects->listed()) {
      if (o->state != KVO_Static_Object::STATE_ALIVE || !o->master) continue;
      if (o->master->id == 12) {
        show_marker(*o, mark_c && owner->is_ally(local_player));
        const int32_t r = trunc_attribute(*owner, 18);
        if (r >= 1) mark_circle(*map, int32_t(o->x), int32_t(o->y), std::min(r, 20), p, 0);
      }
      if (o->has_class_ability()) mark_circle(*map, int32_t(o->x), int32_t(o->y), 10, p, 2);
    }
  }
  for (int32_t p = 1; p <= players; ++p) {
    KVO_Player* owner = get_player(p);
    if (!owner || !owner->objects) continue;
    for (KVO_Static_Object* o : owner->objects->listed()) {
      if (o->state != KVO_Static_Object::STATE_ALIVE || !o->master) continue;
      const bool scout = o->master->unit_class == 57;
      if (!scout && o->master->id != 335) continue;
      if (!scout) {
        const bool covered = o->is_covered(1);
        show_marker(*o, covered);
        if (!covered) continue;
      }
      const int32_t r = trunc_attribute(*owner, scout ? 29 : 24);
      if (r != 0) mark_circle(*map, int32_t(o->x), int32_t(o->y), std::min(r, 20), p, 1);
    }
  }
}

void KVO_Game_World::compute_ally_masks(int32_t players) {
  for (int32_t i = 1; i <= players; ++i) {
    KVO_Player* pi = get_player(i);
    if (!pi) continue;
    pi->ally_mask = 0;
    for (int32_t j = 1; j <= players && j <= 8; ++j) {
      KVO_Player* pj = get_player(j);
      if (pj && pj->is_ally(i)) pi->ally_mask |= uint8_t(1u << (j - 1));
    }
  }
}

int32_t KVO_Game_World::settings_player_count() const {
  if (game_object) return game_object->get_number_players();
  return std::max<int32_t>(0, int32_t(players.size()) - 1);
}

void forget_step_world(KVO_Game_World* world) {
  if (sound_world != world) return;
  sound_world = nullptr;
  set_sound_step_random_source(nullptr);
}

uint8_t KVO_Game_World::update() {
  if (sound_world != this) {
    sound_world = this;
    set_sound_step_random_source(&sound_world_random);
  }
  KVO_Comm_Recorder* rec = the_comm_recorder;
  const bool recording = rec && rec->recording > 0;
  const bool replaying = rec && rec->replaying > 0;
  // Clock.
  ai_allowance = int32_t(float(ai_allowance_base) * game_speed);
  ai_clock_readings = 0;
  const uint32_t t0 = platform::time_ms();
  KVO_Comm_Handler* driver = command ? command->comm_handler() : nullptr;
  int32_t s = driver ? driver->do_turn(int32_t(time)) : -1;
  if (game_object) game_object->add_timing(14, platform::time_ms() - t0);
  if (s == 0 && !world_forced_step) {
    step = 0;
    return world_state;
  }
  const uint32_t now = platform::time_ms();
  if (world_forced_step) s = int32_t(world_forced_step_length);
  // One sound and one sprite definition give back what they have not used for a while.
  if (!sounds.empty()) {
    if (sound_cursor >= int32_t(sounds.size()) || sound_cursor < 0) sound_cursor = 0;
    if (KVO_Sound* snd = sounds[size_t(sound_cursor)].get()) snd->release_idle_variants(now);
    ++sound_cursor;
  }
  if (!sprites.empty()) {
    for (size_t tried = 0; tried < sprites.size(); ++tried) {
      if (sprite_cursor >= int32_t(sprites.size()) || sprite_cursor < 0) sprite_cursor = 0;
      KVO_Sprite* spr = sprites[size_t(sprite_cursor)].get();
      ++sprite_cursor;
      if (spr) {
        spr->release_idle_shape(now);
        break;
      }
    }
  }
  uint32_t e = 0;
  if (s == -1) {
    if (last_real_time == 0) {
      first_update_mark = 1;
    } else {
      e = now - last_real_time;
      if (e > 100) e = 100;
      if (e < 50 && !replaying) return world_state;
    }
  } else {
    e = uint32_t(s);
  }
  last_real_time = now;
  const uint32_t before = time;
  previous_time = time;
  const uint32_t advance = uint32_t(float(e) * game_speed);
  if (hold_clock) {
    if (s != -1) time += advance;
    hold_clock = 0;
  } else {
    time += advance;
  }

  if (recording) {
    KVO_Player* local = get_player(local_player);
    const int a = rec->full_time ? rec->write_world_time(time, previous_time, 0) : rec->write_world_step(time - previous_time);
    const int b = rec->write_view(local ? local->view_x : 0, local ? local->view_y : 0, local_player);
    if (a != 1 || b != 1) {
      if (game_object && game_object->is_multiplayer()) recording_failed = 1;
      else show_step_message(9011, time, false);
      rec->close_recording();
    }
  }

  if (replaying) {
    time = before;
    if (replay_last_real_time != 0 &&
        float(platform::time_ms() - replay_last_real_time) * game_speed < float(replay_wait))
      return world_state;
    if (replay_stop_time > 0 && time >= replay_stop_time) {
      replay_stop_time = 0;
      if (game_object) game_object->toggle_pause();
      return world_state;
    }
    uint32_t d = 0;
    int code;
    if (rec->full_time) {
      code = rec->read_world_time(time, previous_time, d);
    } else {
      code = rec->read_world_step(d);
      previous_time = time;
      time += d;
    }
    replay_last_real_time = platform::time_ms();
    if (rec->speed_mode == 0) replay_wait = 2 * d;
    else if (rec->speed_mode == 1) replay_wait = d;
    if (replay_wait > 1000) replay_wait = 1000;
    if (rec->speed_mode == 2 || code != 1) replay_last_real_time = 0;
    // Every recorded step begins with its time step and its view. A difference or a count
    // out of order lets the step run and pauses after it; anything else ends the replay.
    using Rec = KVO_Comm_Recorder;
    if (code != 1 && code != Rec::CHECKPOINT_DIFFERS && code != Rec::SEQUENCE_ERROR) return replay_runs_out();
    replay_pause = code == Rec::CHECKPOINT_DIFFERS ? 9013 : code == Rec::SEQUENCE_ERROR ? 9014 : 0;
    if (command) command->follow_replay_view(-1, -1, -1.0f, -1.0f);
    float vx = 0, vy = 0;
    int32_t who = -1;
    const int view = rec->read_view(vx, vy, who);
    if ((view != 1 && view != Rec::SEQUENCE_ERROR) || !rec->step_is_whole()) {
      // The step does not run: the clock stays where the last whole step left it.
      time = before;
      return replay_runs_out();
    }
    if (view == Rec::SEQUENCE_ERROR && replay_pause == 0) replay_pause = 9014;
    KVO_Player* local = get_player(local_player);
    if (rec->follow && who == local_player && local) local->set_view_position(vx, vy, 1);
  }

  // Simulation.
  step = time - previous_time;
  skarn_srand(uint32_t(random_value));
  if (tile_sprites) tile_sprites->update();
  if (step != 0 || first_update_mark) simulate();
  random_value = skarn_rand();
  if (driver && driver->sync) driver->sync->set_random_value(random_value);

  // Chat lines of a recording: the player lines ("@#") written since the last step.
  if (recording && rec->recording > 0 && the_chat_log) {
    const int32_t index = the_chat_log->get_position();
    if (index == chat_position) return world_state;
    auto write_lines = [&](int32_t from, int32_t to) {
      for (int32_t n = from; n <= to; ++n) {
        const char* line = the_chat_log->get_line(n);
        if (line && line[0] == '@' && line[1] == '#') rec->write_chat(line);
      }
    };
    if (index < chat_position) {
      write_lines(chat_position + 1, the_chat_log->get_max_lines());
      chat_position = -1;
    }
    write_lines(chat_position + 1, index);
    chat_position = index;
  }
  if (replaying && rec->replaying > 0) {
    for (;;) {
      std::string text;
      int32_t sender = 0;
      const int code = rec->read_chat(text, sender);
      if (code == KVO_Comm_Recorder::SEQUENCE_ERROR && replay_pause == 0) replay_pause = 9014;
      if (code == 1 || code == KVO_Comm_Recorder::SEQUENCE_ERROR) {
        // An empty line only marks the end of a step's own records.
        if (!text.empty() && rec->followed_player == local_player && the_chat_log)
          the_chat_log->add_message(nullptr, text.c_str(), sender, 0, true);
        continue;
      }
      if (code == KVO_Comm_Recorder::OTHER_KIND) break;
      // The end of the recording, and a chat record that cannot be read: a retry would read
      // the same bad record again, so the replay ends.
      return replay_runs_out();
    }
    // A command record of this step that could not be read whole ends the replay too.
    const int32_t problem = rec->take_problem();
    if (problem == KVO_Comm_Recorder::CUT || problem == KVO_Comm_Recorder::DAMAGED) return stop_replay(problem);
    // The player can look at where the replay went apart, then go on.
    if (problem == KVO_Comm_Recorder::DIFFERS) replay_pause = 9013;
    if (problem == KVO_Comm_Recorder::OUT_OF_ORDER && replay_pause == 0) replay_pause = 9014;
    if (replay_pause != 0) {
      replay_notice = replay_pause;
      replay_pause = 0;
      if (game_object) game_object->toggle_pause();
      show_step_message(replay_notice, time, true);
    }
  }
  return world_state;
}

uint8_t KVO_Game_World::replay_runs_out() {
  KVO_Comm_Recorder* rec = the_comm_recorder;
  return stop_replay(rec ? rec->replay_end() : KVO_Comm_Recorder::NO_PROBLEM);
}

uint8_t KVO_Game_World::stop_replay(int32_t why) {
  replay_ended_early = why != KVO_Comm_Recorder::NO_PROBLEM ? 1 : 0;
  return end_replay(why == KVO_Comm_Recorder::CUT ? 9019 : why == KVO_Comm_Recorder::DAMAGED ? 9012 : 0);
}

uint8_t KVO_Game_World::end_replay(int text_id) {
  KVO_Comm_Recorder* rec = the_comm_recorder;
  if (text_id != 0) {
    replay_notice = text_id;
    if (game_object) game_object->toggle_pause();
    show_step_message(text_id, time, text_id != 9012);
  }
  if (rec) rec->close_replay();
  return 4;
}

// Work for this machine's own screen, kept apart from what every machine simulates alike:
// nothing simulated may read it. The coverage display and the markers follow the local
// player's selection; the view copies and the view scale serve the sounds and the drawing.
bool KVO_Game_World::note_selection_marks() {
  const uint8_t was = world_coverage_display;
  bool mark_ab = false, mark_c = false;
  if (KVO_Player* local = get_player(local_player)) {
    for (KVO_Static_Object* o : local->selection) {
      if (!o || !o->master || o->owner != local) continue;
      if (o->master->unit_class == 57 || o->master->id == 335) mark_ab = true;
      if (o->master->id == 12) mark_c = true;
    }
    // A building being placed asks for the markers as its selection would.
    if (game_object && game_object->interface_mode == 7)
      if (KVO_Master_Static_Object* m = local->get_master(view_game_state().held_master); m && m->type_code == 80)
        mark_c = true;
  }
  world_coverage_display = mark_ab || mark_c ? 1 : 0;
  // The mini-map follows the coverage while it is shown, and once more when it goes.
  if (world_coverage_display || was)
    if (KVO_Diamond_Map_View* d = game_object ? game_object->get_diamond_map() : nullptr) d->set_redraw(2);
  return mark_c;
}

void KVO_Game_World::note_local_view() {
  if (KVO_Player* local = get_player(local_player)) {
    local_view_x = local->view_x;
    local_view_y = local->view_y;
  }
  view_scale = map ? float(map->tile_width / 2) * 2000.0f / float(display_width()) : 0.0f;
}

// This machine's pointer, whose poll also runs the session's idle work.
void KVO_Game_World::poll_local_pointer() {
  if (game_object && game_object->mouse_pointer) seam::pointer_poll(*game_object);
}

void KVO_Game_World::simulate() {
  const int32_t n = settings_player_count();
  compute_ally_masks(n);
  mark_coverage(n, note_selection_marks());
  note_local_view();
  step_seconds = float(step) * 0.001f;
  if (command) command->do_commands();
  if (scenario_info) scenario_info->update_timed_script();
  ++world_update_counter;
  merge_formations();
  update_players();
  // Moving objects report their visibility as they update; the lists follow resting ones.
  for (auto& p : players)
    if (p && p->unit_visibility_list) p->unit_visibility_list->update();
  poll_local_pointer();
  // The ghosts may draw any number of random numbers without changing the sequence.
  const int32_t r = skarn_rand();
  for (auto& p : players)
    if (p) p->update_dopplegangers();
  for (auto& p : players)
    if (p && p->ghost_watch_list) p->ghost_watch_list->update();
  skarn_srand(uint32_t(r));
  if (!players.empty()) {
    if (round_robin_player >= 0 && round_robin_player < 9) player_time[size_t(round_robin_player)] = 0;
    ++round_robin_player;
    if (round_robin_player >= int32_t(players.size())) round_robin_player = 0;
  }
  check_game_over();
}

void KVO_Game_World::update_players() {
  const int32_t count = int32_t(players.size());
  std::array<uint8_t, 9> gates{};
  auto mutual = [&](int32_t a, int32_t b) {
    KVO_Player* pa = get_player(a);
    KVO_Player* pb = get_player(b);
    return pa && pb && pa->is_ally(b) && pb->is_ally(a);
  };
  for (int32_t b = 0; b < count; ++b) {
    KVO_Player* p = players[size_t(b)].get();
    if (!p) continue;
    if (b < 9) player_time[size_t(b)] += int32_t(step);
    if (command) command->clear_batched_commands();
    if (b != 0)
      for (int32_t j = 1; j < count && j < 9; ++j)
        if (!gates[size_t(j)] && (j == b || mutual(j, b))) {
          if (KVO_Player* pj = get_player(j)) pj->open_gates_for(b);
          gates[size_t(j)] = 1;
        }
    update_formations(b);
    p->update();
    if (b != 0)
      for (int32_t j = 1; j < count && j < 9; ++j)
        if (gates[size_t(j)] && (b == count - 1 || !mutual(b + 1, j))) {
          if (KVO_Player* pj = get_player(j)) pj->close_gates_for(b);
          gates[size_t(j)] = 0;
        }
    if (command) command->flush_unit_ai_orders();
    if (p->explored_tiles) p->explored_tiles->clear();
  }
}
