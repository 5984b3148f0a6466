// The recorded-game controls (see the header).
#include "screens/replay_controls.h"

#include "comm/kvo_comm_recorder.h"

namespace replay_controls {

// Turns clicks on the recorded-game controls into changes of the recorder and calls on the game,
// and keeps the button states for the screen to copy. click writes a choice to the recorder and
// sync_with_recorder reads the recorder back; both send the map choice through apply_show_map. The
// layout is a fixed table moved by an origin that is picked by exact screen width. Replay_View
// works apart from the buttons and holds the clock players and the game mode between start and
// end.
Point origin(int screen_width) {
  if (screen_width == 1280) return {24, 800};
  if (screen_width == 1024) return {15, 587};
  return {4, 434};
}

std::array<Rect, CONTROL_COUNT> layout(int screen_width) {
  const Point o = origin(screen_width);
  std::array<Rect, CONTROL_COUNT> r{};
  r[PLAYER_LIST] = {0, 0, 165, 20};
  r[FOLLOW_VIEW] = {5, 30, 25, 20};
  r[FOLLOW_VIEW_LABEL] = {40, 30, 85, 20};
  r[SHOW_MAP] = {5, 50, 25, 20};
  r[SHOW_MAP_LABEL] = {40, 50, 85, 20};
  r[LOOP] = {5, 70, 25, 20};
  r[LOOP_LABEL] = {40, 70, 85, 20};
  r[RESTART] = {130, 50, 30, 30};
  r[SNAPSHOT_BACK] = {5, 95, 30, 30};
  r[SNAPSHOT_FORWARD] = {35, 95, 30, 30};
  r[PAUSE] = {5, 130, 30, 30};
  r[SLOW] = {35, 130, 30, 30};
  r[NORMAL] = {65, 130, 30, 30};
  r[FAST] = {95, 130, 30, 30};
  // The table is relative to the origin: at width 1024 PAUSE moves from (5, 130) to (20, 717).
  for (Rect& c : r) c.x += o.x, c.y += o.y;
  return r;
}

Map_Flags wanted_map_flags(bool on, int32_t visibility) {
  if (!on) return {false, true};
  // Setting 1 gives neither flag, and 3 gives the whole map without fog.
  return {visibility == 0 || visibility == 2, visibility == 2 || visibility == 3};
}

void Controls::apply_show_map(bool previous) {
  const Map_Flags want = wanted_map_flags(show_map, rec.map_visibility);
  // Without a map_flags function the map counts as already right, so no permission is asked for.
  const Map_Flags have = game.map_flags ? game.map_flags() : want;
  const bool may = game.playing_back() || (!game.multiplayer() && game.cheats());
  if (!(want == have)) {
    if (!may) {
      show_map = previous;
      return;
    }
    if (game.set_map_flags) game.set_map_flags(want);
  }
  // Not reached after a refusal, so the recorder's map_view then stays as it was. Setting 3 with
  // the button on also leaves it alone.
  if (!show_map) rec.map_view = 0;
  else if (rec.map_visibility != 3) rec.map_view = 1;
}

void Controls::click(Control c) {
  switch (c) {
    case FOLLOW_VIEW:
      follow_view = !follow_view;
      rec.follow = follow_view ? 1 : 0;
      break;
    case SHOW_MAP: {
      const bool previous = show_map;
      show_map = !show_map;
      apply_show_map(previous);
      break;
    }
    case LOOP:
      loop = !loop;
      rec.loop = loop ? 1 : 0;
      if (game.game_mode() == 5) game.post(RESTART_REPLAY);
      break;
    case PAUSE:
      game.toggle_pause();
      // Read after the toggle, so the button shows the state the game really took.
      speed_button = game.paused() ? PAUSE : rec.speed_mode == 0 ? SLOW : rec.speed_mode == 1 ? NORMAL : FAST;
      break;
    case RESTART:
      if (game.game_mode() == 5) {
        game.post(RESTART_REPLAY);
      } else {
        if (!game.multiplayer() && !game.paused()) game.toggle_pause();
        game.ask_restart(RESTART_TEXT);
      }
      break;
    case SLOW:
    case NORMAL:
    case FAST:
      rec.speed_mode = c == SLOW ? 0 : c == NORMAL ? 1 : 2;
      // A speed chosen while paused also resumes the playback.
      if (game.paused()) game.toggle_pause();
      speed_button = c;
      break;
    case SNAPSHOT_BACK:
      rec.snapshot_back();
      sync_with_recorder();
      break;
    case SNAPSHOT_FORWARD:
      rec.snapshot_forward();
      sync_with_recorder();
      break;
    default:
      break;
  }
}

void Controls::sync_with_recorder() {
  show_map = rec.map_view != 0;
  // Passing the current value as the previous one makes a refusal leave the button unchanged.
  apply_show_map(show_map);
  loop = rec.loop != 0;
  follow_view = rec.follow != 0;
  // Follows the speed mode alone; Replay_Control_Set::show_speed puts PAUSE back while the game is
  // paused.
  speed_button = rec.speed_mode == 0 ? SLOW : rec.speed_mode == 1 ? NORMAL : FAST;
  snapshot_back_enabled = rec.has_previous_snapshot();
  snapshot_forward_enabled = rec.has_next_snapshot();
}

void Replay_View::start(std::vector<Clock_Panel>& clocks, int& game_mode) {
  // Both copies are taken before the originals are overwritten. A second start without an end
  // would keep mode 0 and empty players instead.
  kept_mode = game_mode;
  game_mode = 0;
  kept = clocks;
  for (Clock_Panel& c : clocks) c.player = -1;
}

void Replay_View::end(std::vector<Clock_Panel>& clocks, int& game_mode) {
  // The mode is the clock's present one and only the player comes from the copy. Clocks beyond the
  // shorter list are left alone.
  for (size_t i = 0; i < clocks.size() && i < kept.size(); ++i) clocks[i] = {clocks[i].mode, kept[i].player};
  game_mode = kept_mode;
}

}  // namespace replay_controls
