// What the panel classes need from the window layer and the application object, in one
// place: window messages, invalidation, mouse capture, key state, the clock, strings,
// fonts and sounds. ui/panel_host.cpp binds these to the platform layer and basegame.
#pragma once

#include <cstdint>
#include <string>

#include <functional>

#include "platform/input.h"
#include "platform/window.h"
#include "ui/panel_types.h"

namespace ui {

using Window_Ref = platform::Window;   // the window whose messages a render area's panels accept
using Font_Ref = void*;     // a font of the application's font table
using Sound_Ref = void*;    // a wave buffer of the application's sound table

// Message, key and mouse-flag numbers are the window layer's own.
using platform::WM_PAINT, platform::WM_KEYDOWN, platform::WM_KEYUP, platform::WM_CHAR,
    platform::WM_SYSKEYDOWN, platform::WM_SYSKEYUP, platform::WM_COMMAND, platform::WM_TIMER,
    platform::WM_HSCROLL, platform::WM_VSCROLL, platform::WM_MOUSEMOVE, platform::WM_LBUTTONDOWN,
    platform::WM_LBUTTONUP, platform::WM_LBUTTONDBLCLK, platform::WM_RBUTTONDOWN,
    platform::WM_RBUTTONUP, platform::WM_RBUTTONDBLCLK, platform::WM_MBUTTONDOWN,
    platform::WM_MBUTTONUP, platform::WM_MBUTTONDBLCLK, platform::WM_MOUSEWHEEL,
    platform::WM_XBUTTONDOWN, platform::WM_XBUTTONUP, platform::WM_USER;
using platform::VK_BACK, platform::VK_TAB, platform::VK_RETURN, platform::VK_SHIFT,
    platform::VK_CONTROL, platform::VK_MENU, platform::VK_ESCAPE, platform::VK_SPACE,
    platform::VK_PRIOR, platform::VK_NEXT, platform::VK_END, platform::VK_HOME, platform::VK_LEFT,
    platform::VK_UP, platform::VK_RIGHT, platform::VK_DOWN, platform::VK_INSERT, platform::VK_DELETE;
using platform::MK_SHIFT, platform::MK_CONTROL;

inline uint32_t make_lparam(int x, int y) { return (uint32_t(y & 0xFFFF) << 16) | uint32_t(x & 0xFFFF); }

namespace host {

// Window layer.
void invalidate_rect(Window_Ref window, const Rect& r);   // no erase; brings a WM_PAINT
void validate_rect(Window_Ref window, const Rect& r);
void update_window(Window_Ref window);                    // paint now when something is invalid
bool window_minimised(Window_Ref window);
void set_capture(Window_Ref window);
void release_capture();
bool key_is_down(int vk);
// Sends a message to a window at once (the window procedure runs before this returns).
intptr_t send_message(Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam);
void message_beep();
uint32_t caret_blink_time();
// The clipboard's text, empty when there is none.
bool clipboard_text(std::string& out);
bool set_clipboard_text(const std::string& text);

// The multimedia clock, milliseconds.
uint32_t now_ms();

// Application object.
bool application_active();
// Copies string resource `id` into buf (at most size bytes with the terminator); empty
// when there is no such string.
void copy_string(int id, char* buf, int size);
Font_Ref get_font(int index, int* average_width, int* line_height);
Sound_Ref get_sound(int index);
void play_sound(Sound_Ref sound);        // stopped first when still playing
void play_sound_index(int index);        // through the application's table, pan and volume 0
// Palettes (the palette reader of the draw system). system_colours as the reader takes it.
void* load_palette(const char* file_name, int resource_id, int system_colours);
void free_palette(void* palette);
// Copies entries 1-9 and 246-254 of src into dst.
void copy_reserved_palette_entries(void* dst, const void* src);
bool display_full_screen();
// Text input (the stand-in for the input method) on or off for the game window.
void set_text_input(bool on);
// The main game window, for edit controls that hand the focus back.
Window_Ref game_window();

// The application object's side, installed by the application at set-up (and by tests).
// Every hook may be empty; the panels then get no strings, fonts or sounds.
struct App_Hooks {
  std::function<bool()> application_active;
  std::function<void(int id, char* buf, int size)> copy_string;
  std::function<Font_Ref(int index, int* average_width, int* line_height)> get_font;
  std::function<Sound_Ref(int index)> get_sound;
  std::function<void(Sound_Ref)> play_sound;
  std::function<void(int index)> play_sound_index;
  std::function<void()> message_beep;
  std::function<void*(const char* file, int id, int system_colours)> load_palette;
  std::function<void(void*)> free_palette;
  std::function<void(void*, const void*)> copy_reserved_palette_entries;
  std::function<bool()> display_full_screen;
  std::function<void(bool)> set_text_input;
  // Voices of messages through the stream manager: a stream id, -1 when it cannot be opened.
  std::function<int(const char* path)> open_voice;
  std::function<bool(int voice)> voice_playing;
  std::function<void(int voice)> close_voice;
  Window_Ref game_window;
};
App_Hooks& app_hooks();

}  // namespace host
}  // namespace ui
