// The message loop, the window procedure and its handlers, idle processing and paint.
#include <cstring>

#include "app/basegame.h"
#include "app/core/app_time.h"
#include "app/setup_seams.h"
#include "platform/clock.h"
#include "platform/input.h"

using namespace platform;

namespace {

// Times one step into a bucket of the application object.
template <typename F>
void timed(basegame& g, int bucket, F&& step) {
  // The step runs in place between the two clock readings, so lambdas passed here may capture
  // locals by reference, and whatever the step calls counts towards the bucket.
  std::uint32_t start = app_time_ms();
  step();
  g.add_timing(bucket, app_time_ms() - start);
}

// These codes travel in the wparam of WM_USER. handle_key_down posts the first two,
// handle_user_message tests the dropped, resigned, paused and resumed codes itself, and every code
// goes on to handle_comm_message.
constexpr std::uint32_t COMM_UPDATE_PLAYERS = 6061;
constexpr std::uint32_t COMM_PLAYER_KICKED = 6068;
constexpr std::uint32_t COMM_OTHER_PLAYER_DROPPED = 6077;
constexpr std::uint32_t KVO_WM_COMM_PLAYER_RESIGNED = 6078;
constexpr std::uint32_t KVO_WM_COMM_PAUSED = 6050;
constexpr std::uint32_t KVO_WM_COMM_RESUMED = 6051;

}  // namespace

int basegame::run() {
  Message msg{};
  for (;;) {
    // Polling is chosen while the editor is busy, or while the active program is in mode 2 or 4
    // and no comm handler reports a pause. Otherwise the loop blocks in get_message, and idle work
    // then comes from WM_TIMER and mouse moves through wnd_proc.
    bool poll = editor_busy ||
                (application_active && (game_mode == 2 || game_mode == 4) &&
                 (!comm_handler || !seam::comm_is_paused(*this)));
    if (!poll) {
      if (!get_message(msg)) break;
      translate_message(msg);
      dispatch_message(msg);
      continue;
    }
    // Idle work runs only when the queue is empty, so waiting messages are handled before the next
    // idle pass.
    if (!peek_message(msg)) {
      handle_idle();
      // Rest until the next message, timer, frame or turn is due instead of spinning.
      if (std::uint32_t rest = idle_wait_ms()) wait_message_for(rest);
      // Headless runs on the manual clock: each idle pass of a polling loop counts as one
      // millisecond, so timers and time-outs still come due.
      if (platform::manual_clock_active()) platform::advance_manual_time(1);
      continue;
    }
    // Peeking hands over WM_QUIT like an ordinary message, so it needs its own test here; msg then
    // still holds the exit code that run returns. A message that filter_message refuses is dropped
    // without being translated or dispatched.
    if (msg.message == WM_QUIT) break;
    if (filter_message(msg)) {
      translate_message(msg);
      dispatch_message(msg);
    }
  }
  return int(msg.wparam);
}

// A message passes the sound hook first, then the current panel tree, then the switch below.
// panel_result starts at 0 and is also what a handler's 0 returns, so a handler can stop the
// default procedure without losing the panel's answer.
bg_lresult basegame::wnd_proc(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) {
  // The sound driver and the music player see every message.
  seam::sound_message_hook(*this, w, m, wp, lp);

  // The current screen's panel tree.
  Lresult panel_result = 0;
  if (seam::has_current_panel(*this)) {
    // Mouse moves and timer messages go on even when a panel has handled them, because the switch
    // below refreshes the cursor and runs handle_idle on them.
    if (seam::panel_handle_message(*this, w, m, wp, lp, &panel_result) && m != WM_MOUSEMOVE &&
        m != WM_TIMER)
      return panel_result;
  }

  // Our handlers: nonzero passes on to the default procedure, 0 ends with the panel's
  // result.
  auto pass = [&](int handled) -> Lresult {
    return handled ? def_window_proc(w, m, wp, lp) : panel_result;
  };
  switch (m) {
    case WM_DESTROY:
      return pass(handle_destroy(w, m, wp, lp));
    case WM_SIZE:
      // While the display mode is changing, handle_size must not resize the surfaces or overwrite
      // the stored screen size, so the message goes straight to the default procedure.
      if (seam::display_mode_changing(*this)) return def_window_proc(w, m, wp, lp);
      return pass(handle_size(w, m, wp, lp));
    case WM_ACTIVATE:
      if (main_window) {
        // The low word of wp tells how activation changed and the high word is nonzero for a
        // minimized window. When the main window loses activation, lp names the window taking it,
        // which is remembered; activation while minimized forgets it again.
        if (low_word(wp) == WA_INACTIVE) {
          Window other = window_from_param(std::uintptr_t(lp));
          if (other && other != main_window) activation_taker = other;
        } else if (low_word(wp) && high_word(wp)) {
          activation_taker = {};
        }
      }
      return def_window_proc(w, m, wp, lp);
    case WM_PAINT: {
      Window focus = get_focus();
      if (!focus) return def_window_proc(w, m, wp, lp);
      if (w == main_window || get_parent(focus) == w)
        return pass(handle_paint(w, m, wp, lp));
      return def_window_proc(w, m, wp, lp);
    }
    case WM_CLOSE:
      return pass(handle_close(w, m, wp, lp));
    case WM_QUERYOPEN:
      if (main_window) seam::save_input_method(*this);
      return def_window_proc(w, m, wp, lp);
    case WM_ACTIVATEAPP:
      if (main_window) {
        if (wp) {
          // The deactivated flag pairs the two branches: sound is closed once on leaving and
          // reopened once on return, and a repeated notice of the same kind does nothing here.
          // Mode 1 leaves sound alone in both directions.
          if (deactivated) {
            platform::set_cursor(platform::Cursor::none);
            if (game_mode != 1) reopen_sound();
            deactivated = 0;
            if (draw_system) {
              seam::restore_surfaces_after_activation(*this);
              full_redraw = 1;
              seam::mark_all_panels_for_redraw(*this);
            }
            seam::restore_input_method(*this);
            if (game_mode != 1) {
              seam::clear_primary(*this, false);
              seam::reset_palette_entries(*this);
              full_redraw = 1;
              seam::mark_all_panels_for_redraw(*this);
              invalidate_rect(main_window, nullptr, true);
              // Restarting this clock makes handle_idle wait another 250 ms before it reapplies
              // the palette that was reset just above.
              last_display_check = app_time_ms();
              // handle_paint consumes this flag at the end of the next complete frame, where it
              // brings the pointer back.
              reactivation_redraw = 1;
            }
          }
        } else if (!deactivated) {
          if (game_mode != 1) close_sound();
          deactivated = 1;
          if (game_mode != 1) seam::pointer_release_surfaces(*this);
        }
      }
      // This runs after sound and surfaces are back, so the hooks and a resumed game find them
      // ready. On leaving, sound is already closed when the game is paused.
      return pass(handle_activate_app(w, m, wp, lp));
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return pass(handle_key_down(w, m, wp, lp));
    case WM_KEYUP:
      // Windows reports the Print Screen key only on release, so the key-down handler would not
      // see it.
      if (int(wp) == VK_SNAPSHOT) take_screenshot();
      return def_window_proc(w, m, wp, lp);
    case WM_SYSKEYUP:
      if (int(wp) == VK_MENU && seam::has_current_panel(*this)) seam::panel_restore_window_focus(*this);
      return def_window_proc(w, m, wp, lp);
    case WM_COMMAND:
      return pass(handle_command(w, m, wp, lp));
    // The system uses the low four bits of wp for itself, so they are masked off before the
    // compare: 0xF105 becomes 0xF100, which is SC_KEYMENU.
    case WM_SYSCOMMAND:
      // In full screen the system menu never opens.
      if ((wp & 0xFFF0) == SC_KEYMENU && prog_info->full_screen && !is_iconic(main_window)) return 0;
      return def_window_proc(w, m, wp, lp);
    case WM_TIMER:
      // The timer keeps idle work going while run is blocked in get_message, or while a menu or
      // dialog runs its own message loop.
      handle_idle();
      return def_window_proc(w, m, wp, lp);
    case WM_INITMENU:
      return pass(handle_init_menu(w, m, wp, lp));
    case WM_MOUSEMOVE: {
      int handled = handle_mouse_move(w, m, wp, lp);
      // cursor_refresh_request is a one-shot request, cleared below. With the system cursor in use
      // it is simply set again; otherwise the system cursor is hidden and the game pointer shown,
      // or, when there is no game pointer, current_cursor is put back.
      if (handled && cursor_refresh_request) {
        if (windows_cursor_in_use) {
          platform::set_cursor(cursor_visible ? current_cursor : platform::Cursor::none);
        } else {
          platform::set_cursor(platform::Cursor::none);
          if (!cursor_visible) {
            if (game_pointer) seam::pointer_show(*this);
            else platform::set_cursor(current_cursor);
            cursor_visible = 1;
          }
        }
        cursor_refresh_request = 0;
      }
      return def_window_proc(w, m, wp, lp);
    }
    case WM_MOUSEWHEEL:
      return pass(handle_mouse_wheel(w, m, wp, lp));
    case WM_EXITMENULOOP:
      return pass(handle_exit_menu_loop(w, m, wp, lp));
    case WM_POWERBROADCAST:
      if (wp == PBT_APMQUERYSUSPEND) return BROADCAST_QUERY_DENY;
      return def_window_proc(w, m, wp, lp);
    case WM_QUERYNEWPALETTE:
      return pass(handle_query_new_palette(w, m, wp, lp));
    case WM_PALETTECHANGED:
      return pass(handle_palette_changed(w, m, wp, lp));
    case MM_MCINOTIFY:
      return pass(handle_mci_notify(w, m, wp, lp));
    case WM_USER:
      return pass(handle_user_message(w, m, wp, lp));
    default:
      return def_window_proc(w, m, wp, lp);
  }
}

// ---- Handlers -------------------------------------------------------------------------------

int basegame::handle_mouse_move(bg_window, unsigned, bg_wparam wp, bg_lparam lp) {
  if (!window_created || !main_window) return 1;
  if (game_pointer && !windows_cursor_in_use) {
    if (seam::pointer_shown(*this)) seam::pointer_poll(*this);
    else seam::pointer_draw(*this, false);
  }
  // Positions left of or above the window arrive as large unsigned words.
  int x = low_word(std::uintptr_t(lp));
  int y = high_word(std::uintptr_t(lp));
  // A position of -5 arrives as 65531, and 65531 - 65536 gives -5 again. Values up to 60000 are
  // taken as true positive positions.
  if (x > 60000) x -= 65536;
  if (y > 60000) y -= 65536;
  mouse_hook(x, y, (wp & MK_LBUTTON) != 0, (wp & MK_RBUTTON) != 0, (wp & MK_CONTROL) != 0,
             (wp & MK_SHIFT) != 0);
  // A steady stream of mouse moves can keep the queue from emptying, and run idles only on an
  // empty queue; this call keeps sound, panels and comm polling alive meanwhile.
  handle_idle();
  return 1;
}

int basegame::handle_mouse_wheel(bg_window, unsigned, bg_wparam wp, bg_lparam) {
  if (!window_created || !main_window) return 1;
  // The high word is the wheel movement. Any turn makes it nonzero, so wnd_proc passes the message
  // on to the default procedure.
  return high_word(wp);
}

int basegame::handle_key_down(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) {
  if (!window_created || !main_window) return 1;
  last_key = int(wp);
  last_key_repeat = low_word(std::uintptr_t(lp));
  // A negative key state means that the key is down.
  last_control = get_key_state(VK_CONTROL) < 0;
  last_alt = get_key_state(VK_MENU) < 0;
  last_shift = get_key_state(VK_SHIFT) < 0;
  // In full screen, Alt, Alt+Space and F10 stop here: returning 0 keeps them from key_hook and
  // from the default procedure, which would otherwise enter the menu.
  if (m == WM_SYSKEYDOWN && (last_key == VK_MENU || last_key == VK_SPACE || last_key == VK_F10) &&
      w == main_window && prog_info->full_screen && !is_iconic(main_window))
    return 0;
  // leave_status_screen is called only for Escape, but then even without a comm handler. The two
  // notices are posted, not sent, so they are handled after this key press, which still goes on to
  // key_hook.
  if (last_key == VK_ESCAPE && seam::leave_status_screen(*this) && comm_handler) {
    seam::comm_unlink_to_level(*this, 5);
    post_message(main_window, WM_USER, COMM_UPDATE_PLAYERS, 0);
    post_message(main_window, WM_USER, COMM_PLAYER_KICKED, 0);
  }
  return key_hook(last_key, last_key_repeat, last_control, last_alt, last_shift) != 0;
}

int basegame::handle_user_message(bg_window, unsigned, bg_wparam wp, bg_lparam lp) {
  // The last argument tells world_player_left which case it has: 1 for a dropped player, 0 for one
  // who resigned, with the player taken from lp.
  if (comm_handler && seam::comm_link_state(*this) >= 13 && !seam::comm_player_wait(*this)) {
    if (wp == COMM_OTHER_PLAYER_DROPPED) seam::world_player_left(*this, int(lp), 1);
    else if (wp == KVO_WM_COMM_PLAYER_RESIGNED) seam::world_player_left(*this, int(lp), 0);
  }
  if (world) {
    if (wp == KVO_WM_COMM_PAUSED) seam::world_stop_sounds_if(*this, 1);
    else if (wp == KVO_WM_COMM_RESUMED) seam::world_stop_sounds_if(*this, 0);
  }
  return handle_comm_message(int(wp), int(lp)) != 0;
}

int basegame::handle_command(bg_window, unsigned, bg_wparam wp, bg_lparam lp) {
  return command_hook(wp, lp) != 0;
}
int basegame::handle_mci_notify(bg_window, unsigned, bg_wparam, bg_lparam) { return mci_hook() != 0; }
int basegame::handle_init_menu(bg_window, unsigned, bg_wparam, bg_lparam) { return init_menu_hook() != 0; }
int basegame::handle_exit_menu_loop(bg_window, unsigned, bg_wparam, bg_lparam) {
  return exit_menu_loop_hook() != 0;
}

int basegame::handle_activate_app(bg_window, unsigned, bg_wparam wp, bg_lparam) {
  application_active = wp ? 1 : 0;
  const bool in_game = game_mode == 4 || game_mode == 6 || game_mode == 7;
  if (application_active) {
    if (in_game && auto_pause) {
      // auto_pause is set only when this handler did the pausing. If the player had paused before
      // switching away, it stays 0 and the game is still paused on return.
      auto_pause = 0;
      int paused = game_mode == 7 ? 0 : is_paused(1);
      // toggle_pause flips the state, so the current state is asked first; toggling a game that
      // already runs again would pause it.
      if (paused) {
        auto_pause_flag = 0;
        toggle_pause();
      }
    }
    seam::panel_restore_window_focus(*this);
    activated_hook();
  } else {
    if (in_game && is_single_player() && !editor_busy) {
      int paused = game_mode == 7 ? 0 : is_paused(1);
      if (!paused) {
        auto_pause = 1;
        auto_pause_flag = 1;
        toggle_pause();
      }
    }
    deactivated_hook();
  }
  return 1;
}

int basegame::handle_size(bg_window, unsigned, bg_wparam wp, bg_lparam) {
  // A minimized window has no useful size, so the surfaces, the stored screen size and the panels
  // keep their old dimensions.
  if (wp == SIZE_MINIMIZED) return 1;
  if (draw_system) {
    int width = 0, height = 0;
    // The new size is stored only when the resize succeeds and yields a nonzero width. The panels
    // below are then laid out from the stored size, old or new.
    if (seam::resize_surfaces(*this, &width, &height) && width) {
      prog_info->screen_width = width;
      prog_info->screen_height = height;
    }
  }
  if (seam::has_current_panel(*this))
    seam::panel_handle_size(*this, prog_info->screen_width, prog_info->screen_height);
  size_hook();
  return 1;
}

int basegame::handle_palette_changed(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) {
  seam::palette_changed(*this, wp);
  // Windows also sends this message to the window that caused the change. Answering our own change
  // by realizing the palette again could go round without end.
  if (window_from_param(wp) == main_window) return 1;
  if (!draw_system || seam::draws_through_gdi(*this) || !prog_info->full_screen)
    handle_query_new_palette(w, m, wp, lp);
  else if (game_mode != 1)
    seam::reset_palette_entries(*this);
  return 1;
}

int basegame::handle_query_new_palette(bg_window, unsigned, bg_wparam, bg_lparam) {
  // The palette belongs to the draw system; the window only needs painting again.
  if (main_window) invalidate_rect(main_window, nullptr, false);
  return draw_system ? seam::query_new_palette(*this) : 1;
}

int basegame::handle_close(bg_window, unsigned, bg_wparam, bg_lparam) {
  // A refusal returns 0, which keeps WM_CLOSE from the default procedure; that procedure would
  // destroy the window. The primary surface is cleared only after the close is accepted, while the
  // window still exists.
  if (!close_hook()) return 0;
  if (primary_area && draw_system) seam::clear_primary(*this, true);
  return 1;
}

int basegame::handle_destroy(bg_window w, unsigned, bg_wparam, bg_lparam) {
  // Clearing this first makes the mouse, key and idle handlers return early for messages that
  // still arrive during destruction. The posted quit message then ends run with exit code 0.
  window_created = 0;
  if (timer_id) {
    kill_timer(w, 1);
    timer_id = 0;
  }
  main_window = {};
  post_quit_message(0);
  return 1;
}

// ---- Idle -----------------------------------------------------------------------------------

int basegame::handle_idle() {
  if (!window_created || !main_window) return 0;
  if (application_active && game_mode != 1 && draw_system) {
    std::uint32_t now = app_time_ms();
    // The palette is reapplied at most once every 250 ms, however often idle passes, timer
    // messages and mouse moves call this method.
    if (now - last_display_check >= 250) {
      seam::reapply_palette(*this);
      last_display_check = now;
    }
  }
  if (sound_driver) {
    timed(*this, 15, [&] { seam::sound_driver_idle(*this); });
    // The stream manager is looked at only inside the driver test, since setup_sound creates it
    // only with a driver and close_sound deletes it first.
    if (stream_manager) timed(*this, 16, [&] { seam::stream_manager_idle(*this); });
  }
  seam::panel_handle_idle(*this);
  if (comm_handler && is_multiplayer()) timed(*this, 14, [&] { seam::comm_poll_messages(*this); });
  if (idle_hook_1_flag) idle_hook_1();
  if (idle_hook_2_flag) idle_hook_2();
  return 1;
}

// ---- Paint ----------------------------------------------------------------------------------

int basegame::handle_paint(bg_window w, unsigned, bg_wparam, bg_lparam) {
  if (game_mode == 1) {
    // Windows keeps sending WM_PAINT until the update region is validated, so an exit that skips
    // drawing has to validate it.
    validate_rect(w, nullptr);
    return application_active;
  }
  // Prepare the frame.
  std::uint32_t prepare_start = app_time_ms();
  if (!window_created) {
    if (main_window) seam::fill_window_black(*this);
    validate_rect(w, nullptr);
    add_timing(5, app_time_ms() - prepare_start);
    return 0;
  }
  if (is_iconic(main_window)) {
    validate_rect(w, nullptr);
    add_timing(5, app_time_ms() - prepare_start);
    return 0;
  }
  if (!application_active) {
    // In the background nothing is drawn anew: only the damaged rectangle is presented again.
    Rect update;
    if (get_update_rect(w, &update)) seam::present_rect(*this, update);
    validate_rect(w, nullptr);
    add_timing(5, app_time_ms() - prepare_start);
    return 0;
  }
  int restored = seam::restore_surfaces(*this);
  add_timing(5, app_time_ms() - prepare_start);
  // Result 1 leaves the window unvalidated on purpose of retrying: WM_PAINT comes again and asks
  // restore_surfaces once more. Result 3 gives up and destroys the window, and result 2 goes on
  // but has everything redrawn.
  if (restored == 1) return 0;
  if (restored == 3) {
    validate_rect(w, nullptr);
    destroy_window(main_window);
    return 0;
  }
  if (restored == 2) {
    full_redraw = 1;
    seam::mark_all_panels_for_redraw(*this);
  }

  // MSYNC: wait for the primary surface, but never more than 100 ms for the whole run.
  if ((game_mode == 4 || game_mode == 6 || game_mode == 7) && draw_system &&
      !seam::draws_through_gdi(*this) && game_pointer && msync) {
    std::uint32_t start = app_time_ms();
    while (seam::primary_still_drawing(*this)) {
      if (app_time_ms() - start > 100) {
        // Clearing msync makes later frames skip the wait. A surface that is free after 8 ms costs
        // 8 ms in its frame, while one that stays busy costs about 100 ms once.
        msync = 0;
        break;
      }
    }
  }

  // Queued sounds.
  timed(*this, 10, [&] { seam::play_queued_sounds(*this); });

  // The background under the game pointer.
  std::uint32_t pointer_time = 0;
  if (cursor_drawn) {
    std::uint32_t start = app_time_ms();
    // The pixels under the old pointer go back before the panels paint, or the pointer would leave
    // a trail. A full redraw covers them anyway, so the restore is skipped.
    if (!full_redraw) seam::pointer_restore_background(*this);
    cursor_drawn = 0;
    pointer_time += app_time_ms() - start;
  }

  // The screen.
  timed(*this, 2, [&] {
    if (seam::has_current_panel(*this)) seam::panel_handle_paint(*this, full_redraw != 0);
    else seam::fill_window_black(*this);
  });

  // Frame statistics, once a second.
  if (frame_stats_due) {
    frame_stats_due = 0;
    if ((game_mode == 4 || game_mode == 5) && show_frame_stats_flag) show_frame_stats();
  }

  // The game pointer on top.
  if (game_pointer && !windows_cursor_in_use) {
    std::uint32_t start = app_time_ms();
    seam::pointer_draw(*this, true);
    cursor_drawn = 1;
    pointer_time += app_time_ms() - start;
  }
  // Bucket 8 gets one entry a frame, the sum of restoring the background and drawing the pointer,
  // and 0 when neither was done.
  add_timing(8, pointer_time);

  // Present.
  timed(*this, 3, [&] {
    seam::present(*this);
    validate_rect(w, nullptr);
    // The request is dropped only after a frame has been presented, so a paint that returned early
    // leaves it standing for the next one.
    full_redraw = 0;
  });

  // Count the frame; roll the timing once a second.
  ++frame_counters[0];
  std::uint32_t now = app_time_ms();
  if (now - last_timing_roll >= 1000) {
    update_timing_stats();
    // The next second counts from this frame, not from a fixed grid: with a roll at 0 and frames
    // at 990 and 1030, the next roll is at 1030 and the one after is due from 2030.
    last_timing_roll = now;
    frame_stats_due = 1;
  }

  // After a reactivation the pointer comes back.
  if (reactivation_redraw && mouse_pointer) {
    seam::pointer_reattach(*this);
    if (cursor_visible) {
      if (game_pointer) {
        seam::pointer_show(*this);
        seam::pointer_draw(*this, true);
      } else {
        platform::set_cursor(current_cursor);
      }
    }
    // The window was validated when the frame was presented, so it is invalidated again to get one
    // more frame with the pointer in place. Clearing the flag below stops this from repeating.
    invalidate_rect(main_window, nullptr, false);
  }
  reactivation_redraw = 0;
  return 1;
}
