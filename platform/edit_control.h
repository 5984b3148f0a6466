// An edit control of our own: a child window holding one line (or several) of 8-bit text
// with a caret, a selection, undo and the clipboard. It keeps the state and the editing
// behaviour; its owner draws it (draw_edit_control) into whatever surface shows it. Keys
// and characters reach it while it has the keyboard focus, like any focused window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"
#include "platform/window.h"

namespace platform {

// Messages an edit control answers (besides keys, characters, mouse and focus).
constexpr std::uint32_t WM_SETTEXT = 0x000C;
constexpr std::uint32_t WM_GETTEXT = 0x000D;
constexpr std::uint32_t WM_GETTEXTLENGTH = 0x000E;
constexpr std::uint32_t WM_SETFONT = 0x0030;
constexpr std::uint32_t WM_CUT = 0x0300;
constexpr std::uint32_t WM_COPY = 0x0301;
constexpr std::uint32_t WM_CLEAR = 0x0303;
constexpr std::uint32_t EM_GETSEL = 0x00B0;     // gives start | end << 16; wParam/lParam may point at ints
constexpr std::uint32_t EM_SETSEL = 0x00B1;     // wParam start, lParam end (-1: to the end)
constexpr std::uint32_t EM_LIMITTEXT = 0x00C5;  // wParam bytes, 0: no limit
constexpr std::uint32_t EM_UNDO = 0x00C7;
// Notifications sent to the parent as WM_COMMAND (code << 16 | control id, lParam = window).
constexpr std::uint16_t EN_CHANGE = 0x0300;
constexpr std::uint16_t EN_UPDATE = 0x0400;

struct Edit_Control_Desc {
  Window parent;
  Rect rect;                 // in the parent's client coordinates
  bool multi_line = false;   // Enter inserts a line break; lines are kept as typed
  int control_id = 1;
  bool visible = false;
};

Window create_edit_control(const Edit_Control_Desc& desc);
bool is_edit_control(Window w);
// The control's own window procedure: a replacement procedure passes messages on to it.
Lresult edit_control_proc(Window w, std::uint32_t message, Wparam wparam, Lparam lparam);

// Convenience forms of the messages.
std::string get_edit_text(Window w);
void set_edit_text(Window w, const std::string& text);
void get_edit_selection(Window w, int& start, int& end);

// Draws the control's text into dc at the control's place, offset by (origin_x, origin_y):
// the text, the selection in inverted colours and, while it has the focus and the caret is
// in its shown phase, the caret.
void draw_edit_control(Window w, Device_Context& dc, int origin_x, int origin_y, Color_Ref text,
                       Color_Ref background, bool opaque_background);

}  // namespace platform
