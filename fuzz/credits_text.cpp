// The credits text on any bytes, as the Credits Screen reads it into its rising text on the
// headless backend: never more rows than the limit, an empty text gives none, and the text
// rises and draws without harm.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/gdi.h"
#include "screens/vorsk_screen_credits.h"
#include "testing/draw_session.h"
#include "ui/panel.h"
#include "ui/panel_system.h"

namespace {
// The screen and its font, made once: each input makes only the rising text.
struct Screen {
  testing_support::Headless_Draw_Session draw{800, 600, "credits fuzz", {}, false, 1000};
  std::shared_ptr<platform::Font> font;
  panel* parent = nullptr;
  Screen() {
    if (!draw.ok()) return;
    platform::Font_Spec spec;
    spec.face = "Arial";
    spec.height = 14;
    font = platform::create_font(spec);
    auto* p = new panel("Credits Fuzz Screen");
    if (!font || p->setup(draw.system->back_buffer, nullptr, 0, 0, 800, 600, 0) != 1) return;
    the_panel_system.set_current_panel("Credits Fuzz Screen", 0);
    parent = p;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Screen& s = *new Screen;
  if (!s.parent) return 0;
  // The screen hands the text on as a C string: it ends at its first zero byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto* t = new credits_scroll_panel(s.parent, s.draw.system->back_buffer, 300, 131, 500, 310, 47, 2,
                                     static_cast<ui::Font_Ref>(s.font.get()), 8, 16, text.c_str());
  if (!t->error) {
    if (t->get_line_count() < 0 || t->get_line_count() > 30000) __builtin_trap();
    if (text.c_str()[0] == '\0' && t->get_line_count() != 0) __builtin_trap();
    for (int i = 0; i < 3; ++i) {
      platform::advance_manual_time(500);
      t->handle_idle();
      t->draw();
    }
  }
  delete t;
  return 0;
}
