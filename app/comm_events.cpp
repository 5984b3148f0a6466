// The game layer's rules for the communications handler's notices.
#include "app/comm_events.h"

#include "comm/kvo_comm_handler.h"

namespace {
// Turns a notice code and its value into calls on the caller's record of actions, counts down a
// player's pauses, and waits out the end of a session. handle_comm_event tests the launch state
// first, then the game mode, then the code, so an earlier test hides the later ones. The
// out-of-sync record is the one piece of state it writes itself; everything else happens through
// the actions.
constexpr int CHAT_RECEIVED = 6101, KVO_WM_CHAT_NOTICE = 6102, UNRESPONSIVE = 6087, RELOAD_DEMO = 6092;
constexpr int COMM_BAD_VERSION = 6080, COMM_PLAYER_SERVICE_ERROR = 6081;

// Calling an empty std::function throws, so an action the caller left unset is skipped here.
template <typename F, typename... A>
void run(const F& f, A... a) {
  if (f) f(a...);
}
}  // namespace

int handle_comm_event(Comm_Event_State& s, const Comm_Event_Actions& act, int mode, int launch_state, int code,
                      int value) {
  if (launch_state == 2) {
    run(act.launch_event, code, value);
    return 1;
  }
  // The popup opens on the current screen, so it comes after leaving the game and taking the wait
  // screens down.
  auto leave_with = [&](int text) {
    run(act.leave_game);
    run(act.destroy_wait_screens);
    run(act.popup, text);
  };
  if (mode == 3) {
    switch (code) {
      case KVO_WM_COMM_DP_FAILURE:
      case COMM_PLAYER_SERVICE_ERROR:
        // These two failures rebuild the handler, then share the leave and popup 9673 below.
        run(act.rebuild_comm);
        [[fallthrough]];
      case COMM_CANCEL_GAME: case COMM_HOST_EXITED: case COMM_PLAYER_KICKED: case KVO_WM_COMM_CANT_ADD_PLAYER:
      case COMM_PLAYER_DROPPED: case COMM_BAD_VERSION:
        leave_with(9673);
        break;
      case KVO_WM_COMM_GAME_SAVED:
        leave_with(9718);
        break;
      default:
        break;
    }
    return 1;
  }
  if (mode < 4 || mode > 6) return 1;
  const bool screen = act.game_screen_exists && act.game_screen_exists();
  switch (code) {
    case KVO_WM_COMM_PAUSED:
    case KVO_WM_COMM_RESUMED:
      run(act.show_pause, code == KVO_WM_COMM_PAUSED);
      if (act.multiplayer) run(act.pause_notice, value, code == KVO_WM_COMM_PAUSED);
      break;
    case KVO_WM_COMM_OUT_OF_SYNC:
      // A second report before the first is shown keeps the first one's time.
      if (!s.out_of_sync_pending) {
        s.out_of_sync_pending = true;
        s.out_of_sync_shown = false;
        s.out_of_sync_turn = std::uint32_t(value);
        s.out_of_sync_time = act.now ? act.now() : 0;
      }
      break;
    case KVO_WM_COMM_HOST_MIGRATED:
      run(act.request_ai_setup);
      break;
    case COMM_PLAYER_DROPPED:
      if (screen) {
        run(act.local_player_lost);
        run(act.popup, 9673);
      }
      break;
    case UNRESPONSIVE:
      if (screen) run(act.unresponsive_notice, value);
      break;
    case KVO_WM_COMM_GAME_SAVED:
      run(act.forget_menu_page);
      leave_with(9718);
      break;
    case RELOAD_DEMO:
      run(act.reload_recorded_game);
      break;
    case CHAT_RECEIVED:
    case KVO_WM_CHAT_NOTICE:
      // The dialogs get the line even when there is no game screen; the sound and the display need
      // one.
      run(act.pass_chat_line, value);
      if (screen) {
        if (code == CHAT_RECEIVED) run(act.play_chat_sound);
        run(act.show_chat_line, value);
      }
      break;
    default:
      break;
  }
  return 1;
}

bool count_pause_request(int* allowance, bool multiplayer, bool already_paused,
                         const std::function<void(int)>& announce) {
  if (!multiplayer || already_paused) return true;
  // With an allowance of 2, three pauses pass, announcing 2, 1 and 0; the count is then -1 and the
  // fourth is refused. The pointer must be valid for a multiplayer pause, as it is not tested.
  if (*allowance < 0) {
    if (announce) announce(-1);
    return false;
  }
  if (announce) announce(*allowance);
  --*allowance;
  return true;
}

std::uint32_t drain_session(const std::function<void()>& step, const std::function<int()>& left,
                            const std::function<bool()>& world_open, const std::function<std::uint32_t()>& now,
                            const std::function<void(std::uint32_t)>& sleep) {
  const std::uint32_t start = now();
  std::uint32_t last_look = start;
  while (left() > 0) {
    const std::uint32_t t = now();
    // Unsigned subtraction stays right when the millisecond clock wraps: start 0xFFFFFF00 and t
    // 0x100 give 512.
    if (std::int32_t(t - start) >= 15000) break;
    if (world_open()) step();
    if (std::int32_t(t - last_look) >= 500) {
      last_look = t;
      if (left() == 0) break;
    }
    sleep(10);
  }
  return now() - start;
}
