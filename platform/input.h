// Keyboard and mouse state: virtual-key codes, key state as of the message being handled and
// as of now, the cursor (position, clipping, show/hide, the system arrow and wait shapes),
// double-click and caret blink times.
#pragma once

#include "platform/window.h"

#include <cstdint>

namespace platform {

// Virtual-key codes. Their values are stored in hotkey files, so they are fixed.
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
              VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
              VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C,
              VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr int VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_SLEEP = 0x5F;
constexpr int VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63,
              VK_NUMPAD4 = 0x64, VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67,
              VK_NUMPAD8 = 0x68, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
              VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
              VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79,
              VK_F11 = 0x7A, VK_F12 = 0x7B, VK_F13 = 0x7C, VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
              VK_LMENU = 0xA4, VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
              VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
              VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_8 = 0xDF,
              VK_OEM_102 = 0xE2;
constexpr int VK_ATTN = 0xF6, VK_ZOOM = 0xFB, VK_NONAME = 0xFC, VK_PA1 = 0xFD,
              VK_OEM_CLEAR = 0xFE;

// State of a key: bit 15 (the value is negative) while down, bit 0 toggled on each press
// (Caps Lock and Num Lock use it as their on state). get_key_state is the state as of the
// last message taken from the queue; get_async_key_state as of the latest input.
std::int16_t get_key_state(int vk);
std::int16_t get_async_key_state(int vk);
inline bool key_down(int vk) { return get_key_state(vk) < 0; }

// Cursor position in the main window's logical coordinates; may lie outside it.
Point get_cursor_pos();
// Moves the cursor (the sdl backend warps the real pointer).
bool set_cursor_pos(int x, int y);
// Keeps the cursor inside rect (main window coordinates); null frees it.
bool clip_cursor(const Rect* rect);
bool get_clip_cursor(Rect* rect);  // false when the cursor is free

// Show counter: the cursor is shown while the counter is >= 0 (it starts at 0).
int show_cursor(bool show);

enum class Cursor { none, arrow, wait, help };
// Sets the cursor shape and returns the previous one; none hides the shape.
Cursor set_cursor(Cursor cursor);
Cursor get_cursor();

// A window's input method open state (composition on), false for a window that does not
// exist. SDL has no switch for it apart from text input itself, which plain typing needs, so
// the platform keeps the state the program set.
bool get_input_method_open(Window w);
bool set_input_method_open(Window w, bool open);

Millis get_double_click_time();  // 500 ms
Millis get_caret_blink_time();   // 530 ms

}  // namespace platform
