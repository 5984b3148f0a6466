// Scripted input: raw events queued with the clock time they are due at.
#include "platform/scripted_input.h"

#include "platform/input.h"
#include "platform/window_core.h"

#include <cctype>
#include <cstring>

namespace platform {

using namespace detail;

namespace {

using K = Raw_Event::Kind;

// The due time for the next event, never earlier than now. With script_time at 1500, a call at
// 1000 gives 1500, and one at 1600 moves it up to 1600. Events added without a wait between them
// can thus share one time.
Millis due_time() {
  Core& c = core();
  const Millis now = time_ms();
  if (!c.script_time_set || time_diff(c.script_time, now) < 0) {
    c.script_time = now;
    c.script_time_set = true;
  }
  return c.script_time;
}

void add(Raw_Event e) {
  // The target is fixed when the event is queued; a later script_target does not redirect it.
  if (!e.window) e.window = core().script_window;
  schedule_event(e, due_time());
}

Raw_Event make(K kind) {
  Raw_Event e;
  e.kind = kind;
  return e;
}

// The key and the need for Shift that type a character on a US layout.
bool key_for_char(char ch, int& vk, bool& shift) {
  shift = false;
  const unsigned char u = static_cast<unsigned char>(ch);
  if (u >= 'a' && u <= 'z') { vk = std::toupper(u); return true; }
  // For letters and digits the key code equals the upper-case character, so 'a' and 'A' both give
  // 65 and differ only in shift.
  if (u >= 'A' && u <= 'Z') { vk = u; shift = true; return true; }
  if (u >= '0' && u <= '9') { vk = u; return true; }
  if (ch == ' ') { vk = VK_SPACE; return true; }
  // The three tables run in step: '?' is at index 5 of shifted, so it gives VK_OEM_2 with Shift,
  // the key that types '/' alone. Keep their order and length equal.
  static const char plain[] = ";=,-./`[\\]'";
  static const char shifted[] = ":+<_>?~{|}\"";
  static const int keys[] = {VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,
                             VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
  for (int i = 0; plain[i]; ++i) {
    if (ch == plain[i]) { vk = keys[i]; return true; }
    if (ch == shifted[i]) { vk = keys[i]; shift = true; return true; }
  }
  // The position is the digit on the same key: '@' at index 2 is Shift and '2'.
  static const char digits_shifted[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (ch == digits_shifted[i]) { vk = '0' + i; shift = true; return true; }
  return false;
}

}  // namespace

// Successive waits add up, because each starts from the time the last one left, unless the clock
// has already passed it.
void script_wait(Millis ms) { core().script_time = due_time() + ms; }
void script_target(Window w) { core().script_window = w; }

void script_mouse_move(int x, int y) {
  Raw_Event e = make(K::mouse_move);
  e.x = x;
  e.y = y;
  add(e);
}

namespace {
// Starts from the real pointer and lets each queued mouse event override it; the last one in the
// queue decides. Button events count too, as they carry a position.
Point script_cursor() {
  // Where the pointer will be once the moves already scripted have happened.
  Point p = core().cursor;
  for (const Scheduled& s : core().scheduled)
    if (s.event.kind == K::mouse_move || s.event.kind == K::button_down || s.event.kind == K::button_up)
      p = Point{s.event.x, s.event.y};
  return p;
}
}  // namespace

void script_button(int button, bool down) {
  Raw_Event e = make(down ? K::button_down : K::button_up);
  const Point p = script_cursor();
  e.x = p.x;
  e.y = p.y;
  e.button = button;
  add(e);
}

void script_click(int button, int x, int y) {
  // The move must be queued first, since script_button takes its position from the queue: a click
  // at (40, 30) presses and releases there.
  script_mouse_move(x, y);
  script_button(button, true);
  script_button(button, false);
}

void script_wheel(int notches) {
  Raw_Event e = make(K::wheel);
  e.delta = notches;
  add(e);
}

void script_key(int vk, bool down, const std::string& chars) {
  Raw_Event e = make(down ? K::key_down : K::key_up);
  e.vk = vk;
  // Only the press carries text; chars given with a release are dropped.
  if (down) e.text = chars;
  add(e);
}

void script_key_press(int vk, const std::string& chars) {
  script_key(vk, true, chars);
  script_key(vk, false);
}

void script_type(const std::string& text) {
  for (char ch : text) {
    int vk = 0;
    bool shift = false;
    if (!key_for_char(ch, vk, shift)) {
      // Characters with no key in the tables, such as a newline or an accented letter, arrive as
      // bare text without key events.
      Raw_Event e = make(K::text);
      e.text = std::string(1, ch);
      add(e);
      continue;
    }
    // 'A' becomes Shift down, A down with the text "A", A up, Shift up, so Shift is held for the
    // whole stroke.
    if (shift) script_key(VK_SHIFT, true);
    script_key(vk, true, std::string(1, ch));
    script_key(vk, false);
    if (shift) script_key(VK_SHIFT, false);
  }
}

void script_close() { add(make(K::close_request)); }
void script_activate(bool active) { add(make(active ? K::activate : K::deactivate)); }
void script_minimize() { add(make(K::minimized)); }
void script_restore() { add(make(K::restored)); }

int scripted_events_pending() { return scheduled_event_count(); }
void clear_script() { clear_scheduled_events(); }

}  // namespace platform
