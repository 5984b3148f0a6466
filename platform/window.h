// Windows and the message queue: the main window (framed, or a borderless full-screen
// popup of the program's logical size scaled to the desktop), child windows, posting and
// sending messages, peek/get/translate/dispatch, window timers, the update rectangle and
// synchronous painting, mouse capture and keyboard focus.
//
// One thread owns all of it. Message priority follows the usual rules: sent messages run at
// once; then posted messages; then input (mouse and keys) in arrival order; then the quit
// request; WM_PAINT and WM_TIMER are made only when nothing else waits.
#pragma once

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using Wparam = std::uintptr_t;
using Lparam = std::intptr_t;
using Lresult = std::intptr_t;

// A window handle. Handles are never reused in a run, so a stale one is simply not a window.
struct Window {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(Window, Window) = default;
};
inline Wparam to_wparam(Window w) { return w.id; }
inline Window window_from_param(std::uintptr_t v) { return Window{static_cast<std::uint32_t>(v)}; }

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// ---- Message codes ------------------------------------------------------------------------
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUERYOPEN = 0x0013;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_POWERBROADCAST = 0x0218;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_SYSCHAR = 0x0106;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_HSCROLL = 0x0114;
constexpr std::uint32_t WM_VSCROLL = 0x0115;
constexpr std::uint32_t WM_INITMENU = 0x0116;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr std::uint32_t WM_XBUTTONUP = 0x020C;
constexpr std::uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr std::uint32_t WM_MOUSEFIRST = WM_MOUSEMOVE;
constexpr std::uint32_t WM_MOUSELAST = WM_XBUTTONDBLCLK;
constexpr std::uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr std::uint32_t WM_EXITMENULOOP = 0x0212;
constexpr std::uint32_t WM_PASTE = 0x0302;
constexpr std::uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr std::uint32_t WM_PALETTECHANGED = 0x0311;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t MM_MCINOTIFY = 0x03B9;

// WM_SIZE wParam.
constexpr Wparam SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_ACTIVATE low word of wParam.
constexpr Wparam WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// WM_SYSCOMMAND wParam (low four bits are reserved and masked off by receivers).
constexpr Wparam SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100, SC_MINIMIZE = 0xF020, SC_RESTORE = 0xF120;
// WM_POWERBROADCAST: never sent on this platform; the codes exist for the handler.
constexpr Wparam PBT_APMQUERYSUSPEND = 0;
constexpr Lresult BROADCAST_QUERY_DENY = 0x424D5144;
// Mouse message wParam flags.
constexpr Wparam MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
                 MK_MBUTTON = 0x10;
constexpr int WHEEL_DELTA = 120;

// Parameter packing as the messages carry it.
inline Lparam make_lparam(int low, int high) {
  return static_cast<Lparam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
inline Wparam make_wparam(int low, int high) { return static_cast<Wparam>(make_lparam(low, high)) & 0xFFFFFFFFu; }
inline std::uint16_t low_word(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
inline std::uint16_t high_word(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }

struct Message {
  Window window;
  std::uint32_t message = WM_NULL;
  Wparam wparam = 0;
  Lparam lparam = 0;
  Millis time = 0;      // clock time when the message was made
  Point pt;             // cursor position (main window coordinates) when it was made
  // Characters the key produced (8-bit code page, zero-terminated), filled for key-down
  // messages by the input layer and posted as WM_CHAR by translate_message.
  std::array<char, 8> chars{};
};

using Window_Proc = std::function<Lresult(Window, std::uint32_t, Wparam, Lparam)>;

enum class Window_Style {
  framed,  // a window with a caption, of the logical size
  popup,   // borderless, full screen: the logical size scaled to the desktop
  child,   // a rectangle inside its parent's client area (no window of its own on screen)
};

struct Window_Desc {
  std::string class_name;  // together with the title, what find_window matches
  std::string title;
  Window_Style style = Window_Style::framed;
  Rect rect;               // client rectangle; for a child, in its parent's client coordinates
  Window parent;
  Window_Proc proc;        // null: def_window_proc
  bool double_clicks = true;  // the class asks for double-click messages
  bool visible = false;
};

// ---- Windows --------------------------------------------------------------------------------
// Creates a window and sends it WM_CREATE (a result of -1 destroys it again and fails).
Window create_window(const Window_Desc& desc);
// Sends WM_DESTROY to the window (children first), then removes it; its queued messages,
// timers, capture and focus go with it.
bool destroy_window(Window w);
bool is_window(Window w);
// The first live top-level window whose class and title match exactly (an empty argument
// matches anything).
Window find_window(const std::string& class_name, const std::string& title);
Window get_parent(Window w);
std::string get_window_title(Window w);
bool set_window_title(Window w, const std::string& title);
void set_window_proc(Window w, Window_Proc proc);

enum class Show { hide, show, show_normal, minimize, restore };
bool show_window(Window w, Show how);
bool is_visible(Window w);
bool is_iconic(Window w);
// Client rectangle, always (0, 0, width, height) in logical pixels.
Rect get_client_rect(Window w);
// Window rectangle: for a child its place in the parent, else (0, 0, width, height).
Rect get_window_rect(Window w);
// Changes the logical client size (a child: also its place) and sends WM_SIZE; a popup stays
// scaled to the desktop.
bool set_window_rect(Window w, const Rect& rect);
// Size of the desktop the program runs on (the null backend reports 1024 x 768).
int screen_width();
int screen_height();

// Brings the top-level window to the front and makes it the active window.
bool set_foreground_window(Window w);
Window get_active_window();

// ---- Messages -------------------------------------------------------------------------------
// Queues a message; a null window makes a thread message that dispatch ignores.
bool post_message(Window w, std::uint32_t message, Wparam wparam, Lparam lparam);
// Calls the window procedure at once and returns its result (0 for a dead window).
Lresult send_message(Window w, std::uint32_t message, Wparam wparam, Lparam lparam);
void post_quit_message(int exit_code);
// A terminal's or the system's request to end the program (SIGTERM, SIGINT, SIGHUP) posts
// WM_QUIT with code 0 at the next message look-up, without asking the player anything.
void catch_end_requests();

enum class Peek { no_remove, remove };
// Looks for a message without waiting. window filters by window (null: any); first..last
// filters by code (0, 0: any). WM_QUIT is returned like any other message.
bool peek_message(Message& msg, Window window = {}, std::uint32_t first = 0, std::uint32_t last = 0,
                  Peek remove = Peek::remove);
// Waits for a message; returns false for WM_QUIT (msg then holds it). On the manual clock
// the wait moves time forward to the next timer or scripted event; when nothing can ever
// arrive it reports that on stderr and returns a WM_QUIT with code 1 instead of hanging.
bool get_message(Message& msg, Window window = {}, std::uint32_t first = 0, std::uint32_t last = 0);
// Waits until a message is available (without removing it).
void wait_message();
// Waits until a message is available or ms milliseconds have passed, whichever is first;
// true when a message is there. On the manual clock it returns at once: headless runs count
// their idle passes instead.
bool wait_message_for(Millis ms);
// Posts WM_CHAR (or WM_SYSCHAR) for a key-down that produced characters; true when it did.
bool translate_message(const Message& msg);
// Calls the window procedure of the message's window; WM_TIMER and WM_PAINT included.
Lresult dispatch_message(const Message& msg);
// What a window procedure passes on: WM_CLOSE destroys the window, WM_PAINT validates,
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, Alt+F4 closes, WM_ERASEBKGND answers 1.
Lresult def_window_proc(Window w, std::uint32_t message, Wparam wparam, Lparam lparam);
// The time and cursor position of the message last retrieved.
Millis get_message_time();
Point get_message_pos();

// ---- Timers ---------------------------------------------------------------------------------
// Starts (or restarts) timer id of the window; WM_TIMER (wParam id) comes when it is due and
// the queue is otherwise empty, at most one pending per timer. Returns id, 0 on failure.
std::uintptr_t set_timer(Window w, std::uintptr_t id, Millis period_ms);
bool kill_timer(Window w, std::uintptr_t id);

// ---- Painting -------------------------------------------------------------------------------
// A null rect means the whole client area.
bool invalidate_rect(Window w, const Rect* rect, bool erase);
bool validate_rect(Window w, const Rect* rect);
// The bounding rectangle of what needs painting; false when nothing does.
bool get_update_rect(Window w, Rect* rect);
// Sends WM_PAINT at once when something needs painting (the paint runs inside the call).
bool update_window(Window w);
struct Paint_Info {
  Rect rect;
  bool erase = false;
};
// Inside WM_PAINT: takes the update rectangle (sending WM_ERASEBKGND when asked) and
// validates it.
Paint_Info begin_paint(Window w);
void end_paint(Window w, const Paint_Info& info);

// ---- Capture and focus ----------------------------------------------------------------------
// While a window holds the capture every mouse message goes to it, also outside its area.
Window set_capture(Window w);
bool release_capture();
Window get_capture();
// Keyboard focus; sends WM_KILLFOCUS to the old window and WM_SETFOCUS to the new one.
Window set_focus(Window w);
Window get_focus();

// ---- Coordinates ----------------------------------------------------------------------------
// "Screen" coordinates are the logical coordinates of the top-level window that holds w.
Point client_to_screen(Window w, Point p);
Point screen_to_client(Window w, Point p);

// ---- Hooks for other platform modules -------------------------------------------------------
// Called every time the queue looks for outside events (peek, get). A hook that brings
// events from outside the program (wakes: the single-instance listener) also keeps a wait
// with nothing else to wait for looking at it in real time. Returns a token for
// remove_pump_hook.
int add_pump_hook(std::function<void()> hook, bool wakes = false);
void remove_pump_hook(int token);

// Destroys every window and forgets all queue state; for tests between cases.
void reset_windows_for_tests();

}  // namespace platform
