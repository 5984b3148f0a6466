// Opens a window, runs a message loop with a 50 ms timer and ends when the window is closed.
//   platform_smoke [--ticks N] [--popup] [--instance NAME] [--title TEXT]
// --ticks N   close the window (through the scripted close box) after N timer ticks; on the
//             null backend the default is 10, elsewhere a person closes it.
// --echo-input  print mouse moves, button and key messages and characters as they come
//             (logical coordinates); Escape closes the window.
// --renderer  present through an SDL renderer with the window's logical size, as the display
//             does (sdl backend only); mouse positions must come out the same.
// --instance  hold the single-instance lock NAME: print "ready" once held and run until
//             another process asks to raise the window; when another copy holds it, ask that
//             one to raise its window, print "raised" or "refused" and exit 3.
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/scripted_input.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "platform/sdl/sdl_window_access.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace platform;

int ticks = 0, paints = 0, wanted_ticks = 0;
bool close_scripted = false, destroyed = false, instance_mode = false, echo_input = false;
SDL_Renderer* renderer = nullptr;

void echo(const char* what, Wparam wp, Lparam lp) {
  const auto lw = static_cast<std::uintptr_t>(lp);
  std::printf("%s %d %d,%d\n", what, static_cast<int>(wp), static_cast<std::int16_t>(low_word(lw)),
              static_cast<std::int16_t>(high_word(lw)));
  std::fflush(stdout);
}

Lresult smoke_proc(Window w, std::uint32_t msg, Wparam wp, Lparam lp) {
  if (echo_input) {
    switch (msg) {
      case WM_MOUSEMOVE: echo("move", 0, lp); break;
      case WM_LBUTTONDOWN: echo("down", 1, lp); break;
      case WM_LBUTTONUP: echo("up", 1, lp); break;
      case WM_LBUTTONDBLCLK: echo("dbl", 1, lp); break;
      case WM_RBUTTONDOWN: echo("down", 2, lp); break;
      case WM_RBUTTONUP: echo("up", 2, lp); break;
      case WM_KEYDOWN: echo("key", wp, 0); break;
      case WM_CHAR: echo("char", wp, 0); break;
      default: break;
    }
    if (msg == WM_KEYDOWN && wp == 0x1B && !close_scripted) {
      close_scripted = true;
      script_close();
    }
  }
  switch (msg) {
    case WM_TIMER:
      ++ticks;
      if (wanted_ticks > 0 && ticks >= wanted_ticks && !close_scripted) {
        close_scripted = true;
        script_close();
      }
      if (instance_mode && served_raise_requests() > 0 && !close_scripted) {
        std::printf("was raised\n");
        std::fflush(stdout);
        close_scripted = true;
        script_close();
      }
      return 0;
    case WM_PAINT: {
      ++paints;
      Paint_Info p = begin_paint(w);
      if (renderer) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 96, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
      }
      end_paint(w, p);
      return 0;
    }
    case WM_DESTROY:
      destroyed = true;
      kill_timer(w, 1);
      post_quit_message(0);
      return 0;
    default:
      return def_window_proc(w, msg, wp, lp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool popup = false, use_renderer = false;
  std::string instance, title = "Skarnhold platform smoke";
  wanted_ticks = current_backend() == Backend::null ? 10 : 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ticks" && i + 1 < argc) wanted_ticks = std::atoi(argv[++i]);
    else if (a == "--popup") popup = true;
    else if (a == "--echo-input") echo_input = true;
    else if (a == "--renderer") use_renderer = true;
    else if (a == "--instance" && i + 1 < argc) instance = argv[++i];
    else if (a == "--title" && i + 1 < argc) title = argv[++i];
    else {
      std::fprintf(stderr, "usage: platform_smoke [--ticks N] [--popup] [--echo-input] [--renderer] [--instance NAME] [--title TEXT]\n");
      return 2;
    }
  }
  if (!instance.empty()) {
    instance_mode = true;
    wanted_ticks = 0;
    use_real_clock();  // waits for another process, so real time must pass
    const int got = acquire_single_instance(instance);
    if (got < 0) {
      std::fprintf(stderr, "platform_smoke: cannot make the instance lock\n");
      return 1;
    }
    if (got == 0) {
      const bool raised = raise_running_instance(instance, "skarn_smoke", title);
      std::printf("%s\n", raised ? "raised" : "refused");
      return 3;
    }
  }
  begin_timer_resolution(1);
  Window_Desc d;
  d.class_name = "skarn_smoke";
  d.title = title;
  d.style = popup ? Window_Style::popup : Window_Style::framed;
  d.rect = Rect{0, 0, 640, 480};
  d.proc = smoke_proc;
  d.visible = true;
  const Window w = create_window(d);
  if (!w) {
    std::fprintf(stderr, "platform_smoke: no window\n");
    return 1;
  }
  if (use_renderer) {
    SDL_Window* sw = sdl_window_of(w);
    renderer = sw ? SDL_CreateRenderer(sw, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
      std::fprintf(stderr, "platform_smoke: no renderer\n");
      return 1;
    }
    SDL_RenderSetLogicalSize(renderer, 640, 480);
  }
  if (!set_timer(w, 1, 50)) {
    std::fprintf(stderr, "platform_smoke: no timer\n");
    return 1;
  }
  if (instance_mode) {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  Message m;
  while (get_message(m)) {
    translate_message(m);
    dispatch_message(m);
  }
  end_timer_resolution(1);
  if (renderer) SDL_DestroyRenderer(renderer);
  const int code = static_cast<int>(m.wparam);
  std::printf("platform_smoke: %d ticks, %d paints, exit code %d\n", ticks, paints, code);
  // A close asked for by another process may come before the first paint.
  if (code != 0 || !destroyed || (paints < 1 && !instance_mode) ||
      (wanted_ticks > 0 && ticks < wanted_ticks && !echo_input))
    return 1;
  return 0;
}
