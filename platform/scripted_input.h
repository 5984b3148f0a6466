// Scripted input: mouse, key and window events fed in by a test (or a smoke run) as if the
// user made them. They go through the same path as real input, on either backend. Each event
// is due at a clock time; by default at once, or after script_wait.
#pragma once

#include "platform/window.h"

#include <string>

namespace platform {

// Later events are due this many milliseconds after the previous one (or after now).
void script_wait(Millis ms);
// Events go to this top-level window (default: the main window, the first one created).
void script_target(Window w);

void script_mouse_move(int x, int y);
void script_button(int button, bool down);  // 1 left, 2 right, 3 middle
void script_click(int button, int x, int y);  // move, down, up
void script_wheel(int notches);               // positive: away from the user
// A key press as the keyboard makes it; chars are what it types (8-bit code page), if any.
void script_key(int vk, bool down, const std::string& chars = {});
void script_key_press(int vk, const std::string& chars = {});  // down then up
// Types printable text: a key down (with the character) and up for each character, Shift
// held around upper-case letters and shifted signs, on a US keyboard layout.
void script_type(const std::string& text);
void script_close();            // the close box of the window (or the desktop asks to quit)
void script_activate(bool active);  // another program takes or gives back the foreground
void script_minimize();
void script_restore();

int scripted_events_pending();
void clear_script();

}  // namespace platform
