// The panels' host: the window layer from platform/, the application's services through
// the hooks the application installs.
#include "ui/panel_host.h"

#include <cstring>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/panel_system.h"

namespace ui::host {

// The table is built on the first call, so hooks can be installed from other static initialisers
// whatever order they run in. The wrappers test a hook before calling it because calling an empty
// std::function throws.
App_Hooks& app_hooks() {
  static App_Hooks hooks;
  return hooks;
}

namespace {
// Panel rectangles include their right and bottom edges, while the window layer's stop just short
// of them. Left 10 and right 19 become 10 and 20, ten pixels wide; without the added one the last
// column and row would be left out.
platform::Rect exclusive(const Rect& r) { return platform::Rect{r.left, r.top, r.right + 1, r.bottom + 1}; }
}  // namespace

void invalidate_rect(Window_Ref w, const Rect& r) {
  // The panel system's destructor raises this flag before it deletes the panels, so a call made
  // during that teardown ends here and does not reach the window layer.
  if (panel_system_exiting) return;
  platform::Rect pr = exclusive(r);
  platform::invalidate_rect(w, &pr, false);
}
void validate_rect(Window_Ref w, const Rect& r) {
  if (panel_system_exiting) return;
  platform::Rect pr = exclusive(r);
  platform::validate_rect(w, &pr);
}
void update_window(Window_Ref w) {
  if (panel_system_exiting) return;
  if (w) platform::update_window(w);
}
bool window_minimised(Window_Ref w) { return w && platform::is_iconic(w); }
void set_capture(Window_Ref w) {
  if (!panel_system_exiting) platform::set_capture(w);
}
void release_capture() {
  if (!panel_system_exiting) platform::release_capture();
}
bool key_is_down(int vk) { return platform::key_down(vk); }
intptr_t send_message(Window_Ref w, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (panel_system_exiting) return 0;
  return platform::send_message(w, message, wparam, lparam);
}
void message_beep() {
  if (app_hooks().message_beep) app_hooks().message_beep();
}
uint32_t caret_blink_time() { return platform::get_caret_blink_time(); }
bool clipboard_text(std::string& out) { return platform::get_clipboard_text(out); }
bool set_clipboard_text(const std::string& text) { return platform::set_clipboard_text(text); }
uint32_t now_ms() { return platform::time_ms(); }

bool application_active() {
  return app_hooks().application_active ? app_hooks().application_active() : true;
}
void copy_string(int id, char* buf, int size) {
  if (!buf || size <= 0) return;
  // Terminating first leaves an empty string when there is no hook or the hook writes nothing. The
  // last byte is set afterwards in case the hook fills the whole buffer, so a size of 8 keeps at
  // most 7 characters.
  buf[0] = 0;
  if (app_hooks().copy_string) app_hooks().copy_string(id, buf, size);
  buf[size - 1] = 0;
}
Font_Ref get_font(int index, int* average_width, int* line_height) {
  // Cleared first, so a caller without a font hook reads 0 and not an unset value.
  if (average_width) *average_width = 0;
  if (line_height) *line_height = 0;
  return app_hooks().get_font ? app_hooks().get_font(index, average_width, line_height) : nullptr;
}
Sound_Ref get_sound(int index) { return app_hooks().get_sound ? app_hooks().get_sound(index) : nullptr; }
void play_sound(Sound_Ref s) {
  if (s && app_hooks().play_sound) app_hooks().play_sound(s);
}
void play_sound_index(int index) {
  if (app_hooks().play_sound_index) app_hooks().play_sound_index(index);
}
void* load_palette(const char* file, int id, int system_colours) {
  return app_hooks().load_palette ? app_hooks().load_palette(file, id, system_colours) : nullptr;
}
void free_palette(void* p) {
  if (p && app_hooks().free_palette) app_hooks().free_palette(p);
}
void copy_reserved_palette_entries(void* dst, const void* src) {
  if (app_hooks().copy_reserved_palette_entries) app_hooks().copy_reserved_palette_entries(dst, src);
}
// Without a hook this reports windowed mode, and get_palette then skips its second load.
bool display_full_screen() { return app_hooks().display_full_screen && app_hooks().display_full_screen(); }
void set_text_input(bool on) {
  if (app_hooks().set_text_input) app_hooks().set_text_input(on);
}
Window_Ref game_window() { return app_hooks().game_window; }

}  // namespace ui::host
