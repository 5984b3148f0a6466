// Windows, the message queue, timers and painting: the part that is the same on every
// backend. The backends only deliver raw input and show top-level windows.
#include "platform/window.h"

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/window_core.h"

#include <algorithm>
#include <csignal>
#include <chrono>
#include <thread>
#include <cstdio>
#include <optional>

namespace platform {
namespace detail {

// Built on the first call and shared by every function here. reset_windows_for_tests assigns over
// this same object, so a reference taken earlier stays usable after a reset.
Core& core() {
  static Core c;
  return c;
}

// The choice of backend is made once, on the first call; a change of current_backend() after that
// has no effect on the object returned here.
Window_Backend& window_backend() {
  static std::unique_ptr<Window_Backend> b(current_backend() == Backend::sdl ? make_sdl_window_backend()
                                                                             : make_null_window_backend());
  return *b;
}

// The pointer is to a record owned by the window table and dies when destroy_window erases it.
// Code that has sent a message must look the handle up again before using the record, since the
// procedure may have destroyed the window. The null handle and handles of destroyed windows give
// null.
Window_Rec* find_rec(Window w) {
  if (!w) return nullptr;
  auto& ws = core().windows;
  auto it = ws.find(w.id);
  return it == ws.end() ? nullptr : it->second.get();
}

Window main_window() {
  for (auto& [id, rec] : core().windows)
    if (!rec->parent && !rec->destroying) return rec->handle;
  return {};
}

namespace {

Window top_level_of(Window w) {
  Window_Rec* r = find_rec(w);
  while (r && r->parent) {
    Window_Rec* p = find_rec(r->parent);
    if (!p) break;
    r = p;
  }
  return r ? r->handle : Window{};
}

// A top-level record holds a null parent handle, for which find_rec gives null, and that ends the
// climb. An unknown w is under nothing, not even itself.
bool is_ancestor_or_self(Window ancestor, Window w) {
  for (Window_Rec* r = find_rec(w); r; r = find_rec(r->parent))
    if (r->handle == ancestor) return true;
  return false;
}

// Only visible flags count here, those of the window and of each ancestor; a minimized window
// still passes. A null record would pass as shown, so callers check it first.
bool shown_on_screen(const Window_Rec* r) {
  while (r) {
    if (!r->visible) return false;
    r = find_rec(r->parent);
  }
  return true;
}

Rect whole(const Window_Rec* r) { return Rect{0, 0, r->rect.width(), r->rect.height()}; }

// Stamps the message with the current time and cursor. Callers that need other values, such as
// translate_message, overwrite them afterwards.
Message make_message(Window w, std::uint32_t code, Wparam wp, Lparam lp) {
  Message m;
  m.window = w;
  m.message = code;
  m.wparam = wp;
  m.lparam = lp;
  m.time = time_ms();
  m.pt = core().cursor;
  return m;
}

// A window filter lets through messages of that window's descendants too, and stops messages that
// have no window. A range of 0 to 0 means every code.
bool filter_ok(const Message& m, Window filter, std::uint32_t first, std::uint32_t last) {
  if (filter && !is_ancestor_or_self(filter, m.window)) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

bool range_ok(std::uint32_t code, std::uint32_t first, std::uint32_t last) {
  return (first == 0 && last == 0) || (code >= first && code <= last);
}

// The deepest visible child of top under p (top's client coordinates), and p in its client.
Window child_at(Window top, Point p, Point& local) {
  // The record must exist, as it is used without a check; the one caller has already looked it up.
  Window_Rec* r = find_rec(top);
  local = p;
  for (;;) {
    Window_Rec* hit = nullptr;
    // Children are searched from the last added to the first, so of two overlapping siblings the
    // newer one gets the mouse.
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) {
      Window_Rec* c = find_rec(*it);
      if (c && c->visible && !c->destroying && c->rect.contains(local)) {
        hit = c;
        break;
      }
    }
    if (!hit) return r->handle;
    // The child's corner is taken off at each level: a point at (50, 40) inside a child placed at
    // (30, 20) becomes (20, 20) there, and the search goes on among that child's own children.
    local.x -= hit->rect.left;
    local.y -= hit->rect.top;
    r = hit;
  }
}

// Keys go to the focus, then to the active window, then to the window the event came with. The
// last may itself be gone or null, which is why callers test the result with find_rec.
Window key_target(Window top) {
  Core& c = core();
  if (find_rec(c.focus) && !find_rec(c.focus)->destroying) return c.focus;
  if (find_rec(c.active) && !find_rec(c.active)->destroying) return c.active;
  return top;
}

// The key fields travel with the message so that peek_internal can update key_state when the
// message is taken. A vk of 0, as for moves and characters, means there is no key change to apply.
void push_input(const Message& m, int vk = 0, int side_vk = 0, bool down = false, bool repeat = false) {
  core().input.push_back(Queued{m, vk, side_vk, down, repeat});
}

// Zero says the key has no left and right versions, which sends apply_key down its plain branch.
int side_key(int vk, bool right) {
  switch (vk) {
    case VK_SHIFT: return right ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return right ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return right ? VK_RMENU : VK_LMENU;
    default: return 0;
  }
}

int button_vk(int button) { return button == 1 ? VK_LBUTTON : button == 2 ? VK_RBUTTON : VK_MBUTTON; }

// Works because the down, up and double-click codes of a button follow one another: button 2 with
// kind 2 gives WM_RBUTTONDOWN + 2, which is WM_RBUTTONDBLCLK.
std::uint32_t button_message(int button, int kind /*0 down, 1 up, 2 double*/) {
  const std::uint32_t base = button == 1 ? WM_LBUTTONDOWN : button == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  return base + static_cast<std::uint32_t>(kind);
}

// Characters a key makes without a text event: the control characters of the editing keys
// and of Control+letter.
std::string implied_chars(int vk) {
  // Reads the state after the key-down has been applied to it, so a modifier pressed earlier and
  // still held counts.
  const auto& a = core().async_state;
  const bool ctrl = a[VK_CONTROL] & 0x80, alt = a[VK_MENU] & 0x80;
  if (alt && !ctrl) return {};
  switch (vk) {
    case VK_BACK: return "\b";
    case VK_TAB: return ctrl ? std::string() : std::string("\t");
    case VK_RETURN: return "\r";
    case VK_ESCAPE: return "\x1b";
    default: break;
  }
  // Letters map to 1 through 26: Control+C gives 'C' - 'A' + 1 = 3.
  if (ctrl && !alt && vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 1));
  return {};
}

// The last element always stays 0, so longer text is cut and translate_message finds an end to
// stop at.
void set_chars(Message& m, const std::string& s) {
  m.chars.fill(0);
  for (std::size_t i = 0; i < s.size() && i + 1 < m.chars.size(); ++i) m.chars[i] = s[i];
}

Point clamp_to_clip(Point p) {
  const Core& c = core();
  if (!c.clipped) return p;
  // The right and bottom edges are outside the clip area: with left 0 and right 640 the cursor
  // stops at 639. The inner max keeps the upper bound from falling below the lower one for an
  // empty area, which std::clamp does not allow.
  p.x = std::clamp(p.x, c.clip.left, std::max(c.clip.left, c.clip.right - 1));
  p.y = std::clamp(p.y, c.clip.top, std::max(c.clip.top, c.clip.bottom - 1));
  return p;
}

void post_to_top_levels(std::uint32_t code, Wparam wp, Lparam lp) {
  for (auto& [id, rec] : core().windows)
    if (!rec->parent && !rec->destroying && rec->visible)
      core().posted.push_back(Queued{make_message(rec->handle, code, wp, lp)});
}

}  // namespace

// Uses the state as the raw events left it, not key_state, so the flags describe the moment of the
// event rather than that of the last message taken.
Wparam mouse_key_flags() {
  const auto& a = core().async_state;
  Wparam f = 0;
  if (a[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (a[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (a[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (a[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (a[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// In each entry bit 0x80 means held and bit 0x01 flips with every fresh press. The same rules
// serve two tables: async_state, changed as raw events arrive, and key_state, changed when the
// program takes the message.
void apply_key(std::array<std::uint8_t, 256>& t, int vk, int side_vk, bool down, bool repeat) {
  auto set = [&](int k) {
    if (k <= 0 || k > 255) return;
    if (down) {
      // Auto-repeat and a press of a key already held leave the toggle bit alone, so holding a key
      // flips it once.
      if (!repeat && !(t[k] & 0x80)) t[k] ^= 0x01;
      t[k] |= 0x80;
    } else {
      t[k] &= static_cast<std::uint8_t>(~0x80);
    }
  };
  if (side_vk) {
    set(side_vk);
    // The generic modifier is down while either side is.
    int left = 0, right = 0;
    if (vk == VK_SHIFT) left = VK_LSHIFT, right = VK_RSHIFT;
    if (vk == VK_CONTROL) left = VK_LCONTROL, right = VK_RCONTROL;
    if (vk == VK_MENU) left = VK_LMENU, right = VK_RMENU;
    const bool any = (t[left] & 0x80) || (t[right] & 0x80);
    // The generic key toggles only when it goes from up to down. With left Shift held, pressing
    // right Shift does not flip VK_SHIFT again, and releasing the left one then leaves it down
    // because the right one still is.
    if (any && !(t[vk] & 0x80) && !repeat) t[vk] ^= 0x01;
    t[vk] = static_cast<std::uint8_t>((t[vk] & 0x01) | (any ? 0x80 : 0));
  } else {
    set(vk);
  }
}

// Turns one raw event into queued messages. Input goes to the input queue, while window state
// changes go to the posted queue; no window procedure is called from here directly, so the
// receiver sees them only when it fetches messages.
void process_raw_event(const Raw_Event& e) {
  Core& c = core();
  using K = Raw_Event::Kind;
  // Events that name no window are taken as meant for the main one. There may be none, so top_rec
  // can be null below.
  Window top = e.window ? e.window : main_window();
  Window_Rec* top_rec = find_rec(top);
  switch (e.kind) {
    case K::mouse_move:
    case K::button_down:
    case K::button_up: {
      if (e.kind == K::mouse_move) c.cursor = clamp_to_clip(Point{e.x, e.y});
      if (e.kind != K::mouse_move) {
        c.cursor = clamp_to_clip(Point{e.x, e.y});
        // Done before the flags are read, so a button-down message carries its own button's MK_
        // flag and a button-up message no longer does. The state changes even if no window turns
        // out to be under the cursor.
        apply_key(c.async_state, button_vk(e.button), 0, e.kind == K::button_down, false);
      }
      Window target;
      Point local;
      // While a window holds the capture it gets the mouse wherever the cursor is, so its client
      // coordinates can be negative or beyond its size.
      if (find_rec(c.capture)) {
        target = c.capture;
        local = screen_to_client(target, c.cursor);
      } else {
        if (!top_rec || top_rec->destroying || !top_rec->visible || !whole(top_rec).contains(c.cursor)) return;
        target = child_at(top, c.cursor, local);
      }
      const Wparam flags = mouse_key_flags();
      const Lparam lp = make_lparam(local.x, local.y);
      if (e.kind == K::mouse_move) {
        // Moves coalesce: only the newest position of a run of moves is kept.
        if (!c.input.empty() && c.input.back().msg.message == WM_MOUSEMOVE && c.input.back().msg.window == target &&
            c.input.back().msg.wparam == flags) {
          // Only a move still at the back of the queue is updated; a click in between ends the
          // run, so a click keeps its place between the moves before and after it. A change of
          // target or of flags ends the run too.
          c.input.back().msg.lparam = lp;
          c.input.back().msg.pt = c.cursor;
          c.input.back().msg.time = time_ms();
          return;
        }
        push_input(make_message(target, WM_MOUSEMOVE, flags, lp));
        return;
      }
      const int vk = button_vk(e.button);
      if (e.kind == K::button_up) {
        push_input(make_message(target, button_message(e.button, 1), flags, lp), vk, 0, false);
        return;
      }
      Window_Rec* tr = find_rec(target);
      const Millis now = time_ms();
      // A double click needs the same button on the same window, within the double-click time and
      // at most 2 pixels away on each axis. After a first press at (100, 100), one at (102, 98)
      // counts and one at (103, 100) starts a new first press.
      const bool dbl = tr && tr->double_clicks && c.last_down_button == e.button && c.last_down_window == target &&
                       time_diff(now, c.last_down_time) >= 0 &&
                       static_cast<Millis>(time_diff(now, c.last_down_time)) <= get_double_click_time() &&
                       std::abs(c.cursor.x - c.last_down_pos.x) <= 2 && std::abs(c.cursor.y - c.last_down_pos.y) <= 2;
      if (dbl) {
        c.last_down_button = 0;  // a third click starts over
        push_input(make_message(target, button_message(e.button, 2), flags, lp), vk, 0, true);
      } else {
        c.last_down_button = e.button;
        c.last_down_time = now;
        c.last_down_pos = c.cursor;
        c.last_down_window = target;
        push_input(make_message(target, button_message(e.button, 0), flags, lp), vk, 0, true);
      }
      return;
    }
    case K::wheel: {
      // The wheel follows the keyboard target, not the window under the cursor, and its position
      // is the cursor itself, not converted to the target's client area.
      Window target = key_target(top);
      if (!find_rec(target)) return;
      // A step of -1 becomes -120, packed with the button flags into wparam.
      const int delta = e.delta * WHEEL_DELTA;
      push_input(make_message(target, WM_MOUSEWHEEL, make_wparam(static_cast<int>(mouse_key_flags()), delta),
                              make_lparam(c.cursor.x, c.cursor.y)));
      return;
    }
    case K::key_down:
    case K::key_up: {
      const bool down = e.kind == K::key_down;
      const int side = side_key(e.vk, e.right_side);
      // Must be read before apply_key changes the entry; it tells a first press from a repeat for
      // bit 30 and for the queued repeat flag.
      const bool was_down = c.async_state[e.vk & 0xFF] & 0x80;
      apply_key(c.async_state, e.vk, side, down, e.repeat);
      const bool alt = c.async_state[VK_MENU] & 0x80, ctrl = c.async_state[VK_CONTROL] & 0x80;
      bool sys;
      // Alt without Control makes a system key, and F10 is always one. On the release of Alt
      // itself the state already shows Alt up, so that case has to be named separately or it would
      // come out as WM_KEYUP.
      if (down) sys = (alt && !ctrl) || e.vk == VK_F10;
      else sys = (alt && !ctrl) || e.vk == VK_F10 || (e.vk == VK_MENU && !ctrl);
      std::uint32_t code = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      // Packs the usual key lparam: count 1, scancode in bits 16 to 23, then extended (24), Alt
      // held (29), was down before (30) and being released (31). A first press of F4, scancode
      // 0x3E, with Alt held gives 0x203E0001.
      std::uint32_t lp = 1u | (static_cast<std::uint32_t>(e.scancode & 0xFF) << 16);
      if (e.extended) lp |= 1u << 24;
      if (alt) lp |= 1u << 29;
      if (!down || was_down || e.repeat) lp |= 1u << 30;
      if (!down) lp |= 1u << 31;
      Window target = key_target(top);
      if (!find_rec(target)) return;
      Message m = make_message(target, code, static_cast<Wparam>(e.vk), static_cast<Lparam>(lp));
      // The characters ride inside the key-down message and become character messages only if the
      // program calls translate_message. Text supplied with the event wins over the implied
      // control character.
      if (down) set_chars(m, e.text.empty() ? implied_chars(e.vk) : e.text);
      push_input(m, e.vk, side, down, e.repeat || was_down);
      return;
    }
    case K::text: {
      if (e.text.empty()) return;
      // Text belongs to the key-down just before it, which translate_message turns into
      // characters; text without one (an input method) arrives as characters.
      if (!c.input.empty()) {
        Message& last = c.input.back().msg;
        // An empty first character means the key-down has no text yet. One that already has some
        // is left alone, and the new text then arrives as separate WM_CHAR messages.
        if ((last.message == WM_KEYDOWN || last.message == WM_SYSKEYDOWN) && last.chars[0] == 0) {
          set_chars(last, e.text);
          return;
        }
      }
      Window target = key_target(top);
      if (!find_rec(target)) return;
      // The unsigned type keeps bytes above 127 positive: 0xE9 arrives as 233 and is not
      // sign-extended in wparam.
      for (unsigned char ch : e.text)
        push_input(make_message(target, WM_CHAR, ch, 1));
      return;
    }
    case K::close_request:
      // Closing starts as a system command, which def_window_proc turns into WM_CLOSE and then
      // into destruction, so the window's procedure can step in at either stage.
      if (top_rec && !top_rec->destroying) c.posted.push_back(Queued{make_message(top, WM_SYSCOMMAND, SC_CLOSE, 0)});
      return;
    case K::activate:
      // A second activation without a deactivation between does nothing; show_window sets the same
      // flag, so activation reported after the first window is shown posts no messages.
      if (c.app_active) return;
      c.app_active = true;
      if (top_rec) c.active = top;
      post_to_top_levels(WM_ACTIVATEAPP, 1, 0);
      if (top_rec) c.posted.push_back(Queued{make_message(top, WM_ACTIVATE, WA_ACTIVE, 0)});
      // The old focus comes back only if its window still exists and nothing else took the focus
      // while the program was inactive.
      if (is_window(c.focus_before_deactivation) && !is_window(c.focus)) {
        c.focus = c.focus_before_deactivation;
        c.posted.push_back(Queued{make_message(c.focus, WM_SETFOCUS, 0, 0)});
      }
      c.focus_before_deactivation = {};
      return;
    case K::deactivate:
      if (!c.app_active) return;
      c.app_active = false;
      if (top_rec) c.posted.push_back(Queued{make_message(top, WM_ACTIVATE, WA_INACTIVE, 0)});
      post_to_top_levels(WM_ACTIVATEAPP, 0, 0);
      // An inactive program has no keyboard focus.
      if (is_window(c.focus)) {
        c.posted.push_back(Queued{make_message(c.focus, WM_KILLFOCUS, 0, 0)});
        // Remembered for the next activation. The focus is cleared at once while WM_KILLFOCUS
        // waits in the queue, so get_focus already gives null when the window handles it.
        c.focus_before_deactivation = c.focus;
        c.focus = {};
      }
      return;
    case K::minimized:
      // The flag filters repeats, so each change posts one WM_SIZE. show_window sets the same
      // flag, and a backend event that follows its change is therefore ignored.
      if (!top_rec || top_rec->minimized) return;
      top_rec->minimized = true;
      c.posted.push_back(Queued{make_message(top, WM_SIZE, SIZE_MINIMIZED, 0)});
      return;
    case K::restored:
      if (!top_rec || !top_rec->minimized) return;
      top_rec->minimized = false;
      c.posted.push_back(
          Queued{make_message(top, WM_SIZE, SIZE_RESTORED, make_lparam(top_rec->rect.width(), top_rec->rect.height()))});
      invalidate_rect(top, nullptr, true);
      return;
    case K::expose:
      if (top_rec) invalidate_rect(top, nullptr, true);
      return;
  }
}

namespace {
// A signal handler may do very little, so it only raises this flag; pump_events notices it on its
// next run and asks for the quit in ordinary code.
volatile std::sig_atomic_t end_requested = 0;
void note_end_request(int) { end_requested = 1; }
}  // namespace

// The one place where raw events, scheduled events and hooks enter the program; peek_internal
// calls it before each look at the queues.
void pump_events() {
  Core& c = core();
  if (end_requested) {
    end_requested = 0;
    post_quit_message(0);
  }
  // A hook that fetches messages comes back here while the outer call is still running. The inner
  // call returns at once, so neither events nor hooks are run nested.
  if (c.pumping) return;
  c.pumping = true;
  std::vector<Raw_Event> events;
  window_backend().pump(events);
  for (const Raw_Event& e : events) process_raw_event(e);
  const Millis now = time_ms();
  // Only the front is looked at, so events run in the order they were scheduled; one with an
  // earlier due time waits behind a later one ahead of it.
  while (!c.scheduled.empty() && time_reached(now, c.scheduled.front().due)) {
    // Copied out first, since pop_front destroys the element.
    Raw_Event e = c.scheduled.front().event;
    c.scheduled.pop_front();
    process_raw_event(e);
  }
  // The hooks are copied before any is called, so a hook may add or remove hooks without upsetting
  // the loop. One removed during the round still runs once more; one added starts with the next
  // round.
  std::vector<std::function<void()>> hooks;
  for (auto& [token, hook] : c.pump_hooks) hooks.push_back(hook);
  for (auto& hook : hooks) hook();
  c.pumping = false;
}

void schedule_event(const Raw_Event& event, Millis due) { core().scheduled.push_back(Scheduled{event, due}); }
int scheduled_event_count() { return static_cast<int>(core().scheduled.size()); }
void clear_scheduled_events() {
  core().scheduled.clear();
  core().script_time_set = false;
}

}  // namespace detail

using namespace detail;

// ---- Windows ----------------------------------------------------------------------------------

Window create_window(const Window_Desc& desc) {
  Core& c = core();
  Window_Rec* parent = nullptr;
  // A child style or a given parent both make a child window, whatever style was asked for, and
  // creation fails if that parent is unknown or being destroyed.
  if (desc.style == Window_Style::child || desc.parent) {
    parent = find_rec(desc.parent);
    if (!parent || parent->destroying) return {};
  }
  auto rec = std::make_unique<Window_Rec>();
  rec->handle = Window{c.next_id++};
  rec->class_name = desc.class_name;
  rec->title = desc.title;
  rec->style = parent ? Window_Style::child : desc.style;
  rec->rect = desc.rect;
  // A rectangle turned inside out becomes an empty one, so width and height are never negative.
  if (rec->rect.right < rec->rect.left) rec->rect.right = rec->rect.left;
  if (rec->rect.bottom < rec->rect.top) rec->rect.bottom = rec->rect.top;
  // Top-level windows sit at the origin whatever position was asked for: (100, 50)-(740, 530) is
  // kept as (0, 0)-(640, 480). The coordinate functions rely on this.
  if (!parent) rec->rect = Rect{0, 0, rec->rect.width(), rec->rect.height()};
  rec->parent = parent ? parent->handle : Window{};
  rec->proc = desc.proc;
  rec->double_clicks = desc.double_clicks;
  const Window w = rec->handle;
  Window_Rec* r = rec.get();
  // The window must be in the table before WM_CREATE is sent, because send_message does nothing
  // for an unknown handle. If the backend fails, the entry is taken out again.
  c.windows.emplace(w.id, std::move(rec));
  if (parent) {
    parent->children.push_back(w);
  } else {
    Window_Desc d = desc;
    d.rect = r->rect;
    if (!window_backend().create(w, d)) {
      c.windows.erase(w.id);
      return {};
    }
  }
  // A procedure that answers -1 to WM_CREATE refuses the window; it then gets WM_DESTROY like any
  // other.
  if (send_message(w, WM_CREATE, 0, 0) == -1) {
    destroy_window(w);
    return {};
  }
  // The procedure may have destroyed the window during WM_CREATE, in which case the handle
  // returned is no longer valid.
  if (desc.visible && is_window(w)) show_window(w, Show::show);
  return w;
}

bool destroy_window(Window w) {
  Core& c = core();
  Window_Rec* r = find_rec(w);
  if (!r || r->destroying) return false;
  // Set before any message goes out, so a nested call from a handler returns false instead of
  // tearing the window down twice.
  r->destroying = true;
  if (r->visible && !r->parent) window_backend().show(w, Show::hide);
  // Released while the window can still receive messages, so it hears WM_CAPTURECHANGED before
  // WM_DESTROY.
  if (c.capture == w) release_capture();
  send_message(w, WM_DESTROY, 0, 0);
  r = find_rec(w);
  if (!r) return true;
  // Each child removes itself from this list as it goes, so the loop works on a copy. The parent
  // has had its WM_DESTROY before its children get theirs.
  const std::vector<Window> kids = r->children;
  for (Window k : kids) destroy_window(k);
  r = find_rec(w);
  if (!r) return true;
  // From here on nothing may refer to the handle any more: waiting messages, timers, focus, active
  // window and capture all go before the record does.
  auto drop = [&](std::deque<Queued>& q) {
    q.erase(std::remove_if(q.begin(), q.end(), [&](const Queued& m) { return m.msg.window == w; }), q.end());
  };
  drop(c.posted);
  drop(c.input);
  std::erase_if(c.timers, [&](const Timer& t) { return t.window == w; });
  if (c.focus == w) c.focus = {};
  if (c.active == w) c.active = {};
  if (c.capture == w) c.capture = {};
  if (c.last_down_window == w) c.last_down_button = 0;
  if (Window_Rec* p = find_rec(r->parent)) std::erase(p->children, w);
  if (!r->parent) window_backend().destroy(w);
  c.windows.erase(w.id);
  return true;
}

// Still a window while it handles its WM_DESTROY.
bool is_window(Window w) { return find_rec(w) != nullptr; }

// An empty class name or title matches every window. Children and windows being destroyed are not
// found.
Window find_window(const std::string& class_name, const std::string& title) {
  for (auto& [id, r] : core().windows) {
    if (r->parent || r->destroying) continue;
    if (!class_name.empty() && r->class_name != class_name) continue;
    if (!title.empty() && r->title != title) continue;
    return r->handle;
  }
  return {};
}

Window get_parent(Window w) {
  Window_Rec* r = find_rec(w);
  return r ? r->parent : Window{};
}

std::string get_window_title(Window w) {
  Window_Rec* r = find_rec(w);
  return r ? r->title : std::string();
}

bool set_window_title(Window w, const std::string& title) {
  Window_Rec* r = find_rec(w);
  if (!r) return false;
  r->title = title;
  if (!r->parent) window_backend().set_title(w, title);
  return true;
}

void set_window_proc(Window w, Window_Proc proc) {
  // send_message runs a copy of the procedure, so a replacement made from inside the old one takes
  // effect with the next message.
  if (Window_Rec* r = find_rec(w)) r->proc = std::move(proc);
}

// The result is whether the window was visible before, not whether the call worked; false also
// stands for an unknown window.
bool show_window(Window w, Show how) {
  Core& c = core();
  Window_Rec* r = find_rec(w);
  if (!r) return false;
  const bool was_visible = r->visible;
  switch (how) {
    case Show::hide:
      r->visible = false;
      // Focus on the hidden window or on a descendant is dropped quietly, with no WM_KILLFOCUS.
      if (c.focus && is_ancestor_or_self(w, c.focus)) c.focus = {};
      break;
    case Show::show:
    case Show::show_normal:
    case Show::restore:
      r->visible = true;
      // Show::show makes a minimized window visible but leaves it minimized; show_normal and
      // restore bring it back.
      if (r->minimized && how != Show::show) {
        r->minimized = false;
        send_message(w, WM_SIZE, SIZE_RESTORED, make_lparam(r->rect.width(), r->rect.height()));
      }
      if (!was_visible || how != Show::show) invalidate_rect(w, nullptr, true);
      // With no active window yet, the first top-level window shown becomes the active one and
      // marks the program as active.
      if (!r->parent && !c.active) {
        c.active = w;
        c.app_active = true;
      }
      break;
    case Show::minimize:
      r->visible = true;
      if (!r->minimized) {
        r->minimized = true;
        send_message(w, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
  }
  if (!r->parent) window_backend().show(w, how);
  return was_visible;
}

bool is_visible(Window w) {
  Window_Rec* r = find_rec(w);
  return r && shown_on_screen(r);
}

bool is_iconic(Window w) {
  Window_Rec* r = find_rec(w);
  return r && r->minimized;
}

Rect get_client_rect(Window w) {
  Window_Rec* r = find_rec(w);
  return r ? whole(r) : Rect{};
}

// For a child this is its place within its parent, not on the screen; for a top-level window it
// always starts at (0, 0).
Rect get_window_rect(Window w) {
  Window_Rec* r = find_rec(w);
  return r ? r->rect : Rect{};
}

bool set_window_rect(Window w, const Rect& rect) {
  Window_Rec* r = find_rec(w);
  if (!r || rect.right < rect.left || rect.bottom < rect.top) return false;
  // Compared before the stored rectangle is overwritten. A pure move sends no WM_SIZE and asks for
  // no repaint.
  const bool resized = rect.width() != r->rect.width() || rect.height() != r->rect.height();
  if (r->parent) {
    r->rect = rect;
  } else {
    // Only the size of a top-level window is taken over; a new position is ignored.
    r->rect = Rect{0, 0, rect.width(), rect.height()};
    if (resized) window_backend().set_logical_size(w, rect.width(), rect.height());
  }
  if (resized) {
    send_message(w, WM_SIZE, SIZE_RESTORED, make_lparam(rect.width(), rect.height()));
    invalidate_rect(w, nullptr, true);
  }
  return true;
}

int screen_width() { return window_backend().screen_width(); }
int screen_height() { return window_backend().screen_height(); }

bool set_foreground_window(Window w) {
  // Given a child, the top-level window above it is activated. The keyboard focus is left as it
  // is, and no WM_ACTIVATE is sent here.
  Window top = top_level_of(w);
  if (!is_window(top)) return false;
  core().active = top;
  window_backend().raise(top);
  return true;
}

Window get_active_window() { return is_window(core().active) ? core().active : Window{}; }

// ---- Messages ---------------------------------------------------------------------------------

bool post_message(Window w, std::uint32_t message, Wparam wparam, Lparam lparam) {
  // A null window is allowed: the message reaches only callers that fetch without a window filter,
  // and dispatch_message ignores it.
  if (w && !is_window(w)) return false;
  core().posted.push_back(Queued{make_message(w, message, wparam, lparam)});
  return true;
}

Lresult send_message(Window w, std::uint32_t message, Wparam wparam, Lparam lparam) {
  Window_Rec* r = find_rec(w);
  if (!r) return 0;
  // A copy: the procedure may replace itself or destroy its window while it runs.
  Window_Proc proc = r->proc;
  if (!proc) return def_window_proc(w, message, wparam, lparam);
  return proc(w, message, wparam, lparam);
}

void catch_end_requests() {
  // Zero-initialised, so sa_flags has no SA_RESTART, and a system call that can be interrupted may
  // return early when one of these signals comes.
  struct sigaction a {};
  a.sa_handler = detail::note_end_request;
  sigemptyset(&a.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &a, nullptr);
}

void post_quit_message(int exit_code) {
  // Quitting is a flag, not a queued message, so peek_internal can hand out WM_QUIT after all
  // matching posted messages and input. A second call before that only replaces the exit code.
  core().quit_pending = true;
  core().quit_code = exit_code;
}

namespace {

std::optional<Queued> take_from(std::deque<Queued>& q, Window filter, std::uint32_t first, std::uint32_t last,
                                Peek remove) {
  // The oldest match wins, and messages the filter rejects keep their places for a later call.
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!filter_ok(it->msg, filter, first, last)) continue;
    Queued found = *it;
    if (remove == Peek::remove) q.erase(it);
    return found;
  }
  return std::nullopt;
}

// The timer due soonest (ties: the one set first), or null.
Timer* next_timer(Window filter, bool due_only) {
  Core& c = core();
  const Millis now = time_ms();
  Timer* best = nullptr;
  std::int64_t best_left = 0;
  for (Timer& t : c.timers) {
    if (filter && !is_ancestor_or_self(filter, t.window)) continue;
    // Time left until the timer is due, negative when overdue. With last at 1000, a period of 50
    // and now at 1060 it is -10, which beats a timer at -3.
    const std::int64_t left = time_diff(t.last + t.period, now);
    if (due_only && left > 0) continue;
    if (!best || left < best_left || (left == best_left && t.order < best->order)) {
      best = &t;
      best_left = left;
    }
  }
  return best;
}

// The order of the branches is the priority: posted messages, input, quit, painting, timers.
// Painting and timers are worked out from window and timer state instead of being queued, so they
// never pile up.
bool peek_internal(Message& msg, Window filter, std::uint32_t first, std::uint32_t last, Peek remove) {
  Core& c = core();
  pump_events();
  if (auto q = take_from(c.posted, filter, first, last, remove)) {
    msg = q->msg;
  } else if (auto in = take_from(c.input, filter, first, last, remove)) {
    msg = in->msg;
    // key_state moves only when the message is really taken, so it matches the messages the
    // program has seen while async_state may already be ahead.
    if (remove == Peek::remove && in->vk) apply_key(c.key_state, in->vk, in->side_vk, in->down, in->repeat);
  } else if (c.quit_pending && range_ok(WM_QUIT, first, last)) {
    msg = make_message({}, WM_QUIT, static_cast<Wparam>(c.quit_code), 0);
    if (remove == Peek::remove) c.quit_pending = false;
  } else {
    bool found = false;
    if (range_ok(WM_PAINT, first, last)) {
      for (auto& [id, r] : c.windows) {
        // A hidden window, or one under a hidden parent, keeps its update area and gets its
        // WM_PAINT once it is shown.
        if (!r->has_update || r->destroying || !shown_on_screen(r.get())) continue;
        if (filter && !is_ancestor_or_self(filter, r->handle)) continue;
        msg = make_message(r->handle, WM_PAINT, 0, 0);
        found = true;  // stays until the window is validated
        break;
      }
    }
    if (!found && range_ok(WM_TIMER, first, last)) {
      if (Timer* t = next_timer(filter, true)) {
        msg = make_message(t->window, WM_TIMER, t->id, 0);
        // The next period counts from now, so missed ones are dropped: a timer of 50 ms due at
        // 1050 but taken at 1180 is next due at 1230.
        if (remove == Peek::remove) t->last = time_ms();
        found = true;
      }
    }
    if (!found) return false;
  }
  if (remove == Peek::remove) {
    // Peeking without removing leaves these alone, so they describe the last message actually
    // taken.
    c.message_time = msg.time;
    c.message_pos = msg.pt;
  }
  return true;
}

// Waits for something to happen; false when nothing ever can.
bool wait_for_more(Window filter) {
  Core& c = core();
  std::optional<Millis> next;
  if (Timer* t = next_timer(filter, false)) next = t->last + t->period;
  if (!c.scheduled.empty()) {
    const Millis s = c.scheduled.front().due;
    // The earlier of the next timer and the next scheduled event decides how long to wait.
    if (!next || time_diff(s, *next) < 0) next = s;
  }
  const Millis now = time_ms();
  if (manual_clock_active()) {
    if (next) {
      // With a manual clock the time jumps straight to the next due moment instead of passing. It
      // is never set back, as an overdue moment leaves it alone.
      if (time_diff(*next, now) > 0) set_manual_time(*next);
      return true;
    }
    // Outside events only: real waiting.
    if (window_backend().wait(20)) return true;
    if (c.waking_hooks > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return true;
    }
    return false;
  }
  Millis timeout = 100;  // the pump hooks are looked at this often at least
  // An overdue timer gives 0 and one 500 ms away gives 100, so the loop comes round to the pump
  // hooks in between.
  if (next) timeout = static_cast<Millis>(std::clamp<std::int64_t>(time_diff(*next, now), 0, 100));
  if (!window_backend().wait(timeout)) {
    if (!next && c.waking_hooks == 0) return false;
    sleep_ms(timeout);
  }
  return true;
}

}  // namespace

bool peek_message(Message& msg, Window window, std::uint32_t first, std::uint32_t last, Peek remove) {
  return peek_internal(msg, window, first, last, remove);
}

bool get_message(Message& msg, Window window, std::uint32_t first, std::uint32_t last) {
  for (;;) {
    // False only for WM_QUIT, which ends the usual message loop; the exit code is then in
    // msg.wparam.
    if (peek_internal(msg, window, first, last, Peek::remove)) return msg.message != WM_QUIT;
    if (!wait_for_more(window)) {
      std::fprintf(stderr, "platform: get_message would wait forever (no timer, no input); quitting\n");
      // A made-up quit with exit code 1 ends the caller's loop where it would otherwise hang.
      msg = make_message({}, WM_QUIT, 1, 0);
      return false;
    }
  }
}

void wait_message() {
  Message m;
  for (;;) {
    // The message is left where it is, for the caller's next peek or get.
    if (peek_internal(m, {}, 0, 0, Peek::no_remove)) return;
    if (!wait_for_more({})) return;
  }
}

bool wait_message_for(Millis ms) {
  Message m;
  if (peek_internal(m, {}, 0, 0, Peek::no_remove)) return true;
  // Manual time does not pass by itself, so a deadline would never come; the answer is given at
  // once.
  if (manual_clock_active()) return false;
  const Millis deadline = time_ms() + ms;
  for (;;) {
    const Millis now = time_ms();
    std::int64_t left = time_diff(deadline, now);
    if (left <= 0) return false;
    // A window timer due sooner ends the sleep there, as its message then waits.
    if (Timer* t = next_timer({}, false)) left = std::min<std::int64_t>(left, std::max<std::int64_t>(time_diff(t->last + t->period, now), 0));
    if (!core().scheduled.empty())
      left = std::min<std::int64_t>(left, std::max<std::int64_t>(time_diff(core().scheduled.front().due, now), 0));
    if (left > 0 && !window_backend().wait(static_cast<Millis>(left))) sleep_ms(static_cast<Millis>(left));
    if (peek_internal(m, {}, 0, 0, Peek::no_remove)) return true;
  }
}

bool translate_message(const Message& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // Keys that make no character, and other messages, leave the queues untouched and give false.
  if (msg.chars[0] == 0) return false;
  const std::uint32_t code = msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // Characters go ahead of the input that follows, as posted messages do.
  for (char ch : msg.chars) {
    if (ch == 0) break;
    Message m = make_message(msg.window, code, static_cast<unsigned char>(ch), msg.lparam);
    // The character keeps the time and cursor position of its key, not those of the moment of
    // translation.
    m.time = msg.time;
    m.pt = msg.pt;
    core().posted.push_back(Queued{m});
  }
  return true;
}

Lresult dispatch_message(const Message& msg) {
  // Messages without a window, such as WM_QUIT, have no procedure to go to.
  if (!msg.window) return 0;
  return send_message(msg.window, msg.message, msg.wparam, msg.lparam);
}

Lresult def_window_proc(Window w, std::uint32_t message, Wparam wparam, Lparam lparam) {
  switch (message) {
    case WM_CLOSE:
      destroy_window(w);
      return 0;
    case WM_PAINT:
      // Without this a window that ignores WM_PAINT would keep its update area, and peek_internal
      // would report the same paint again and again, keeping timers from being reached.
      validate_rect(w, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero tells begin_paint that erasing is dealt with, so its erase flag comes out false.
      return 1;
    case WM_QUERYOPEN:
      return 1;
    case WM_POWERBROADCAST:
      return 1;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of the command, so 0xF063 is handled as
      // SC_CLOSE, 0xF060.
      switch (wparam & 0xFFF0) {
        case SC_CLOSE: send_message(w, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: show_window(w, Show::minimize); break;
        case SC_RESTORE: show_window(w, Show::restore); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 is the Alt flag that process_raw_event sets. The close request goes to the
      // top-level window even when a child has the focus.
      if (wparam == static_cast<Wparam>(VK_F4) && (static_cast<std::uint32_t>(lparam) & (1u << 29)))
        post_message(top_level_of(w), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_MOUSEWHEEL:
      // An unhandled wheel message climbs parent by parent, each one's procedure getting its
      // chance, until one deals with it or the top is reached.
      if (Window p = get_parent(w)) return send_message(p, message, wparam, lparam);
      return 0;
    default:
      return 0;
  }
}

Millis get_message_time() { return core().message_time; }
Point get_message_pos() { return core().message_pos; }

// ---- Timers -----------------------------------------------------------------------------------

std::uintptr_t set_timer(Window w, std::uintptr_t id, Millis period_ms) {
  // Zero is the failure result, so it cannot serve as an id.
  if (!is_window(w) || id == 0) return 0;
  Core& c = core();
  if (period_ms < 10) period_ms = 10;  // the shortest period a window timer has
  for (Timer& t : c.timers) {
    if (t.window == w && t.id == id) {
      // Setting a timer that exists restarts its period and keeps its place among timers due at
      // the same moment.
      t.period = period_ms;
      t.last = time_ms();
      return id;
    }
  }
  c.timers.push_back(Timer{w, id, period_ms, time_ms(), c.timer_order++});
  return id;
}

bool kill_timer(Window w, std::uintptr_t id) {
  // No WM_TIMER waits in a queue, so once the timer is gone no more of its messages are made here.
  const std::size_t n = std::erase_if(core().timers, [&](const Timer& t) { return t.window == w && t.id == id; });
  return n > 0;
}

// ---- Painting ---------------------------------------------------------------------------------

bool invalidate_rect(Window w, const Rect* rect, bool erase) {
  Window_Rec* r = find_rec(w);
  if (!r) return false;
  Rect area = whole(r);
  if (rect) {
    // Cut to the client area; a rectangle wholly outside it succeeds without marking anything.
    area = Rect{std::max(area.left, rect->left), std::max(area.top, rect->top), std::min(area.right, rect->right),
                std::min(area.bottom, rect->bottom)};
    if (area.empty()) return true;
  }
  if (area.empty()) return true;
  if (!r->has_update) {
    r->update = area;
    r->has_update = true;
  } else {
    // Grows to the smallest rectangle around both areas: (0, 0)-(10, 10) joined with (90,
    // 90)-(100, 100) becomes (0, 0)-(100, 100).
    r->update = Rect{std::min(r->update.left, area.left), std::min(r->update.top, area.top),
                     std::max(r->update.right, area.right), std::max(r->update.bottom, area.bottom)};
  }
  // Once an erase has been asked for it stays due until the window is validated, even if later
  // calls do not ask for it.
  r->erase = r->erase || erase;
  return true;
}

bool validate_rect(Window w, const Rect* rect) {
  Window_Rec* r = find_rec(w);
  if (!r) return false;
  if (!r->has_update) return true;
  // The update area is kept as one rectangle: a validation that leaves part of it keeps all
  // of it, which may paint a little more than needed but never less.
  if (!rect || (rect->left <= r->update.left && rect->top <= r->update.top && rect->right >= r->update.right &&
                rect->bottom >= r->update.bottom)) {
    r->has_update = false;
    r->erase = false;
    r->update = Rect{};
  }
  return true;
}

bool get_update_rect(Window w, Rect* rect) {
  Window_Rec* r = find_rec(w);
  // Only reports; unlike begin_paint it leaves the area waiting.
  if (!r || !r->has_update) {
    if (rect) *rect = Rect{};
    return false;
  }
  if (rect) *rect = r->update;
  return true;
}

bool update_window(Window w) {
  Window_Rec* r = find_rec(w);
  if (!r) return false;
  // Goes straight to the procedure, ahead of everything queued, and does nothing when no area is
  // waiting or the window is not shown.
  if (r->has_update && shown_on_screen(r)) send_message(w, WM_PAINT, 0, 0);
  return true;
}

Paint_Info begin_paint(Window w) {
  Paint_Info info;
  Window_Rec* r = find_rec(w);
  if (!r) return info;
  info.rect = r->has_update ? r->update : Rect{};
  info.erase = r->erase;
  // Validated before the drawing starts, so an area invalidated while painting is kept and leads
  // to another WM_PAINT. The rectangle and erase flag are saved first because this clears them.
  validate_rect(w, nullptr);
  // Stays true only if the procedure returned 0, which means the background is still to be erased
  // by whoever paints.
  if (info.erase) info.erase = send_message(w, WM_ERASEBKGND, 0, 0) == 0;
  return info;
}

// Nothing is left to do, as begin_paint has already validated the window.
void end_paint(Window, const Paint_Info&) {}

// ---- Capture and focus ------------------------------------------------------------------------

Window set_capture(Window w) {
  Core& c = core();
  const Window old = is_window(c.capture) ? c.capture : Window{};
  // An invalid handle does not end the present capture; release_capture does that.
  if (!is_window(w)) return old;
  c.capture = w;
  window_backend().set_capture(true);
  // The loser is told after the change, so get_capture already gives the new holder, whose id is
  // also in lparam.
  if (old && old != w) send_message(old, WM_CAPTURECHANGED, 0, static_cast<Lparam>(w.id));
  return old;
}

bool release_capture() {
  Core& c = core();
  const Window old = c.capture;
  // Cleared before the message is sent, so the old holder sees no capture while handling it and
  // may take it again.
  c.capture = {};
  window_backend().set_capture(false);
  if (is_window(old)) send_message(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

Window get_capture() { return is_window(core().capture) ? core().capture : Window{}; }

Window set_focus(Window w) {
  Core& c = core();
  const Window old = is_window(c.focus) ? c.focus : Window{};
  // An unknown handle changes nothing, while the null handle takes the focus away from every
  // window.
  if (w && !is_window(w)) return old;
  if (old == w) return old;
  c.focus = w;
  if (old) send_message(old, WM_KILLFOCUS, to_wparam(w), 0);
  // The handler of WM_KILLFOCUS may have moved the focus elsewhere; the window is told it has the
  // focus only if that is still so.
  if (w && c.focus == w) send_message(w, WM_SETFOCUS, to_wparam(old), 0);
  return old;
}

Window get_focus() { return is_window(core().focus) ? core().focus : Window{}; }

// ---- Coordinates ------------------------------------------------------------------------------

Point client_to_screen(Window w, Point p) {
  // Adds up the offsets of the child levels and stops at the top-level window, which lies at the
  // origin. For a child at (30, 20) inside another at (100, 50), the point (5, 5) becomes (135,
  // 75).
  for (Window_Rec* r = find_rec(w); r && r->parent; r = find_rec(r->parent)) {
    p.x += r->rect.left;
    p.y += r->rect.top;
  }
  return p;
}

Point screen_to_client(Window w, Point p) {
  // The exact reverse of client_to_screen. For an unknown window both give the point back
  // unchanged.
  for (Window_Rec* r = find_rec(w); r && r->parent; r = find_rec(r->parent)) {
    p.x -= r->rect.left;
    p.y -= r->rect.top;
  }
  return p;
}

// ---- Hooks ------------------------------------------------------------------------------------

int add_pump_hook(std::function<void()> hook, bool wakes) {
  Core& c = core();
  const int token = c.next_hook++;
  c.pump_hooks.emplace(token, std::move(hook));
  c.hook_wakes[token] = wakes;
  // While this count is above zero, wait_for_more goes on waiting even with no timer or scheduled
  // event, since such a hook may still bring something.
  if (wakes) ++c.waking_hooks;
  return token;
}

void remove_pump_hook(int token) {
  Core& c = core();
  // An unknown or already removed token ends here, so the count of waking hooks is not lowered
  // twice.
  if (!c.pump_hooks.erase(token)) return;
  if (c.hook_wakes[token]) --c.waking_hooks;
  c.hook_wakes.erase(token);
}

void reset_windows_for_tests() {
  Core& c = core();
  // Only top-level windows have a backend window to destroy. No WM_DESTROY is sent, as the records
  // simply vanish with the old state.
  std::vector<Window> tops;
  for (auto& [id, r] : c.windows)
    if (!r->parent) tops.push_back(r->handle);
  for (Window w : tops) window_backend().destroy(w);
  const std::uint32_t next = c.next_id;
  // Moved out before the state is replaced and put back after, together with the count and the
  // next token, so tokens held by others can still be removed.
  auto hooks = std::move(c.pump_hooks);
  auto wakes = std::move(c.hook_wakes);
  const int next_hook = c.next_hook, waking = c.waking_hooks;
  c = Core();
  c.next_id = next;  // handles stay unique across resets
  c.pump_hooks = std::move(hooks);  // hooks belong to other modules, which stay
  c.hook_wakes = std::move(wakes);
  c.waking_hooks = waking;
  c.next_hook = next_hook;
}

}  // namespace platform
