// panel-demo: opens the screen that holds one of every interface control and runs it like
// the game runs its screens: messages to the screen, idle passes, painting and presenting.
// Every notification of a control is printed ("action NAME CODE VALUE1 VALUE2").
//
//   panel-demo [--popup] [--snapshot FILE] [--exit-after-snapshot]
//
// The default data (palette, control and button shapes) is read from the build's staging
// folder given by --data DIR (default: drs-src/interfac beside the program's build).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/core/bitmap_file.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "media/palette_file.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/tests/demo_screen.h"

namespace {

// Opens a 640 by 480 window, builds one screen of controls in it and feeds that screen messages
// until a quit message arrives. main fills the shared demo object from the command line and sets
// up the drawing system; proc passes messages to the current panel and paints; take_snapshot saves
// the back buffer. The state is global because the window procedure gets nothing but the message.
// Order matters: the drawing system needs the window, and the screen is built on the drawing
// system's back buffer.
struct Demo {
  std::unique_ptr<KVO_Draw_System> system;
  Demo_Screen* screen = nullptr;
  std::string snapshot;
  bool exit_after_snapshot = false;
  bool snapshot_done = false;
};
Demo demo;

// Saves the back buffer and not the window's own pixels, so whatever covers the window stays out
// of the picture. A null result from lock means there are no rows to write and nothing to unlock.
void take_snapshot() {
  KVO_Draw_Area* area = demo.system->back_buffer;
  uint8_t* rows = area->lock("panel-demo");
  if (rows) {
    write_bmp8(demo.snapshot, area->width, area->height, area->rows[0], area->pitch, demo.system->palette);
    area->unlock("panel-demo");
  }
  // Ends the snapshot work after one attempt, so later paints do not write the file again.
  demo.snapshot_done = true;
  std::printf("snapshot %s\n", demo.snapshot.c_str());
  std::fflush(stdout);
}

platform::Lresult proc(platform::Window w, uint32_t m, platform::Wparam wp, platform::Lparam lp) {
  // Null until main has set a current panel; a paint before that draws nothing and other messages
  // get the default handling.
  panel* cur = the_panel_system.get_current_panel();
  switch (m) {
    case platform::WM_PAINT: {
      platform::Paint_Info pi = platform::begin_paint(w);
      if (cur) {
        cur->handle_paint();
        demo.system->present();
      }
      platform::end_paint(w, pi);
      // Comes after handle_paint and present, so the back buffer already holds the painted screen.
      if (!demo.snapshot.empty() && !demo.snapshot_done) {
        take_snapshot();
        if (demo.exit_after_snapshot) platform::post_quit_message(0);
      }
      return 0;
    }
    case platform::WM_DESTROY: platform::post_quit_message(0); return 0;
    default: break;
  }
  if (cur) {
    intptr_t r = cur->handle_message(w, m, wp, lp);
    // A nonzero result means the panel used the message. Mouse moves and timer ticks go on to the
    // default handling even then.
    if (r && m != platform::WM_MOUSEMOVE && m != platform::WM_TIMER) return r;
  }
  return platform::def_window_proc(w, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  bool popup = false;
  std::string data = std::string(SKARN_DEMO_DATA);
  // An option that takes a value counts only when another argument follows, so a trailing
  // --snapshot ends in the usage message and status 2.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--popup")) popup = true;
    else if (!std::strcmp(argv[i], "--snapshot") && i + 1 < argc) demo.snapshot = argv[++i];
    else if (!std::strcmp(argv[i], "--exit-after-snapshot")) demo.exit_after_snapshot = true;
    else if (!std::strcmp(argv[i], "--data") && i + 1 < argc) data = argv[++i];
    else {
      std::fprintf(stderr, "usage: panel-demo [--popup] [--snapshot FILE] [--exit-after-snapshot] [--data DIR]\n");
      return 2;
    }
  }
  platform::Window_Desc desc;
  desc.class_name = "panel demo";
  desc.title = "Panel demo";
  desc.style = popup ? platform::Window_Style::popup : platform::Window_Style::framed;
  desc.rect = platform::Rect{0, 0, 640, 480};
  desc.visible = true;
  desc.proc = proc;
  platform::Window window = platform::create_window(desc);
  if (!window) {
    std::fprintf(stderr, "panel-demo: no window\n");
    return 1;
  }
  platform::set_foreground_window(window);
  demo.system = std::make_unique<KVO_Draw_System>();
  demo.system->enumerate_modes(0);
  if (!demo.system->setup(0, window, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 640,
                          480, 0)) {
    std::fprintf(stderr, "panel-demo: no display\n");
    return 1;
  }
  auto palette = read_palette_file((data + "/bina_50500.pal").c_str(), -1, 0);
  if (palette) demo.system->set_palette_entries(0, 256, palette->entries().data());
  platform::Font_Spec face_desc;
  face_desc.face = "Arial";
  face_desc.height = 14;
  auto font = platform::create_font(face_desc);
  // The same description is used again, so the bold font differs from the plain one in weight
  // alone.
  face_desc.weight = platform::FONT_WEIGHT_BOLD;
  auto bold = platform::create_font(face_desc);
  if (!font || !bold) {
    std::fprintf(stderr, "panel-demo: no font\n");
    return 1;
  }
  auto controls = std::make_unique<KVO_Shape>((data + "/slp_50770.slp").c_str(), -1);
  auto buttons = std::make_unique<KVO_Shape>((data + "/slp_50761.slp").c_str(), -1);
  auto& hooks = ui::host::app_hooks();
  hooks.game_window = window;
  hooks.message_beep = [] {
    std::printf("beep\n");
    std::fflush(stdout);
  };
  demo.screen = new Demo_Screen("Panel Demo");
  demo.screen->log = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (line.rfind("action quit 1", 0) == 0) platform::post_quit_message(0);
  };
  // A shape file that did not load is passed as null, so the screen is still built without it;
  // missing fonts, by contrast, end the program above.
  if (!demo.screen->build(demo.system->back_buffer, font.get(), bold.get(), font->metrics().ave_char_width,
                          font->metrics().height, controls->is_loaded() ? controls.get() : nullptr,
                          buttons->is_loaded() ? buttons.get() : nullptr)) {
    std::fprintf(stderr, "panel-demo: the screen could not be built\n");
    return 1;
  }
  the_panel_system.set_current_panel("Panel Demo", 0);
  std::printf("ready\n");
  std::fflush(stdout);
  // A tick every 20 milliseconds ends the wait in get_message below, so idle passes continue while
  // the user does nothing.
  platform::set_timer(window, 1, 20);
  platform::Message m;
  for (;;) {
    while (platform::peek_message(m)) {
      // A plain break would leave the inner loop alone, hence the jump.
      if (m.message == platform::WM_QUIT) goto done;
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    // Idle work runs once the queue is empty. The panel is asked for again on each pass because a
    // message may have changed it.
    if (panel* cur = the_panel_system.get_current_panel()) cur->handle_idle();
    if (!platform::get_message(m)) break;
    platform::translate_message(m);
    platform::dispatch_message(m);
  }
done:
  // Taken down in reverse order of set-up: the panels first, then the window, then the drawing
  // system they drew with.
  the_panel_system.shutdown();
  platform::destroy_window(window);
  demo.system.reset();
  std::printf("bye\n");
  return 0;
}
