// Internal state shared by window.cpp, input.cpp and scripted_input.cpp: the windows, the
// queues, timers, key and cursor state. Not for use outside platform/.
#pragma once

#include "platform/input.h"
#include "platform/window.h"
#include "platform/window_backend.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::detail {

struct Window_Rec {
  Window handle;
  std::string class_name, title;
  Window_Style style = Window_Style::framed;
  Rect rect;  // children: in the parent's client coordinates; top-level: (0, 0, w, h)
  Window parent;
  std::vector<Window> children;  // in z order, bottom first
  Window_Proc proc;
  bool double_clicks = true;
  bool visible = false;
  bool minimized = false;
  bool destroying = false;
  bool has_update = false;
  bool erase = false;
  bool input_method_open = false;
  Rect update;
};

// A queued message and the key-state change it carries (applied when it is taken).
struct Queued {
  Message msg;
  int vk = 0;        // 0: no key-state change
  int side_vk = 0;   // VK_LSHIFT etc. for modifiers, else 0
  bool down = false;
  bool repeat = false;
};

struct Timer {
  Window window;
  std::uintptr_t id = 0;
  Millis period = 0;
  Millis last = 0;   // when it was set or last delivered
  std::uint64_t order = 0;
};

struct Scheduled {
  Raw_Event event;
  Millis due = 0;
};

struct Core {
  std::map<std::uint32_t, std::unique_ptr<Window_Rec>> windows;  // by id = creation order
  std::uint32_t next_id = 1;
  std::deque<Queued> posted, input;
  bool quit_pending = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  std::uint64_t timer_order = 0;
  Window capture, focus, active;
  Window focus_before_deactivation;  // gets the focus back when the program is active again
  bool app_active = false;
  std::array<std::uint8_t, 256> key_state{}, async_state{};  // 0x80 down, 0x01 toggled
  Point cursor;
  bool clipped = false;
  Rect clip;
  int show_count = 0;
  Cursor cursor_shape = Cursor::arrow;
  // Double clicks: the last button-down that could start one.
  int last_down_button = 0;
  Millis last_down_time = 0;
  Point last_down_pos;
  Window last_down_window;
  Millis message_time = 0;
  Point message_pos;
  std::deque<Scheduled> scheduled;
  Millis script_time = 0;
  bool script_time_set = false;
  Window script_window;
  std::map<int, std::function<void()>> pump_hooks;
  int waking_hooks = 0;  // how many of them bring events from outside
  std::map<int, bool> hook_wakes;
  int next_hook = 1;
  bool pumping = false;
};

Core& core();
Window_Rec* find_rec(Window w);
// Reads outside events (backend and script) into the queues and runs the pump hooks.
void pump_events();
// Turns one raw event into messages (and state changes).
void process_raw_event(const Raw_Event& e);
void apply_key(std::array<std::uint8_t, 256>& table, int vk, int side_vk, bool down, bool repeat);
Wparam mouse_key_flags();

}  // namespace platform::detail
