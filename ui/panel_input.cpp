// How window messages reach panels: routing through capture, focus, modal panel and
// screen; the press, hold, drag, release and double-click bookkeeping; keys and Tab.
#include <cstdlib>

#include "ui/panel.h"
#include "ui/panel_system.h"
#include "ui/render_area.h"

using namespace ui;

// The low 16 bits of lparam hold x and the next 16 hold y. Each output pointer may be null when
// the caller has no use for that value.
void panel::decode_mouse_params(uintptr_t wparam, intptr_t lparam, int* px, int* py, int* control,
                                int* shift) {
  int lx = int(uint32_t(lparam) & 0xFFFF);
  int ly = int((uint32_t(lparam) >> 16) & 0xFFFF);
  // Coordinates left of or above a captured window arrive as large unsigned values.
  if (lx > 60000) lx -= 65536;
  // Only values above 60000 count as negative, so 65531 becomes -5 and the range reaches down to
  // -5535. A coordinate of exactly 60000 or less stays as it is.
  if (ly > 60000) ly -= 65536;
  if (px) *px = lx;
  if (py) *py = ly;
  if (control) *control = int(wparam & MK_CONTROL);
  if (shift) *shift = int(wparam & MK_SHIFT);
}

// The first panel to ask gets the mouse; the result is 1 when this panel holds it afterwards and 0
// when another one does. Setting pressed makes the mouse button and move handlers skip the inside
// test and the children, so a drag can go on outside the panel's bounds.
int panel::capture_mouse() {
  panel_system& ps = the_panel_system;
  if (!ps.capture_panel) {
    if (render_area && area_has_window(render_area)) host::set_capture(area_window(render_area));
    ps.capture_panel = this;
    pressed = 1;
    return 1;
  }
  return ps.capture_panel == this ? 1 : 0;
}

void panel::release_mouse() {
  if (!pressed) return;
  panel_system& ps = the_panel_system;
  // Capture is given up only by its holder, but pressed is cleared either way, so a panel that has
  // lost the capture to another still leaves the pressed state.
  if (ps.capture_panel == this) {
    ps.capture_panel = nullptr;
    host::release_capture();
  }
  pressed = 0;
}

// Mouse and key messages go to a single target and end there. Other messages walk the whole tree,
// last child first and children before their parent, until a handler returns nonzero.
intptr_t panel::handle_message(Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (!active) return 0;
  panel_system& ps = the_panel_system;
  const bool own_window = render_area && area_window(render_area) == window;
  // This relies on the mouse messages being numbered in one unbroken run from WM_MOUSEMOVE to
  // WM_XBUTTONUP, wheel included. A number in the run without a case below returns 0 and is not
  // offered to the children.
  if (message >= WM_MOUSEMOVE && message <= WM_XBUTTONUP) {
    if (!own_window || !ps.input_enabled) return 0;
    // Capture outranks the rest so that the panel which took the press also sees the moves and the
    // release. With no capture or focus panel set, a modal panel takes the message in place of
    // this one, which keeps the mouse from panels outside it.
    panel* target = ps.capture_panel ? ps.capture_panel
                    : ps.focus_panel ? ps.focus_panel
                    : ps.modal_panel ? ps.modal_panel
                                     : this;
    int mx, my, control, shift;
    decode_mouse_params(wparam, lparam, &mx, &my, &control, &shift);
    switch (message) {
      case WM_MOUSEMOVE: return target->handle_mouse_move(mx, my, control, shift);
      case WM_LBUTTONDOWN: return target->handle_mouse_down(1, mx, my, control, shift);
      case WM_RBUTTONDOWN: return target->handle_mouse_down(2, mx, my, control, shift);
      case WM_MBUTTONDOWN: return target->handle_mouse_down(3, mx, my, control, shift);
      case WM_LBUTTONUP: return target->handle_mouse_up(1, mx, my, control, shift);
      case WM_RBUTTONUP: return target->handle_mouse_up(2, mx, my, control, shift);
      case WM_MBUTTONUP: return target->handle_mouse_up(3, mx, my, control, shift);
      case WM_LBUTTONDBLCLK: return target->handle_mouse_dbl_click(1, mx, my, control, shift);
      case WM_RBUTTONDBLCLK: return target->handle_mouse_dbl_click(2, mx, my, control, shift);
      case WM_MBUTTONDBLCLK: return target->handle_mouse_dbl_click(3, mx, my, control, shift);
      case WM_MOUSEWHEEL: return target->handle_mouse_wheel(message, wparam, lparam);
      case WM_XBUTTONDOWN:
      case WM_XBUTTONUP: return target->handle_mouse_xbutton(message, wparam, lparam);
      default: return 0;
    }
  }
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR) {
    if (!own_window || !ps.input_enabled) return 0;
    // Keys ignore the mouse capture. The target then passes the key down through its children,
    // where panels without the focus flag turn it away.
    panel* target = ps.focus_panel ? ps.focus_panel : ps.modal_panel ? ps.modal_panel : this;
    if (message == WM_CHAR) return target->handle_char(int(wparam), lparam);
    return target->handle_key_down(int(wparam), lparam, host::key_is_down(VK_MENU) ? 1 : 0,
                                   host::key_is_down(VK_CONTROL) ? 1 : 0,
                                   host::key_is_down(VK_SHIFT) ? 1 : 0);
  }
  for (panel_node* n = last_child_node; n;) {
    panel_node* prev = n->prev;   // a handler may delete the child
    intptr_t r = n->item->handle_message(window, message, wparam, lparam);
    if (r) return r;
    n = prev;
  }
  switch (message) {
    case WM_COMMAND: return handle_command(wparam, lparam);
    case WM_TIMER: return handle_timer(wparam, lparam);
    case WM_HSCROLL:
    // The low word becomes the first argument and the high word the second, so a wparam of
    // 0x00050004 arrives as 4 and 5.
    case WM_VSCROLL: return handle_scroll(int(wparam & 0xFFFF), int((wparam >> 16) & 0xFFFF));
    case WM_USER: return handle_user_command(wparam, lparam);
    default: return 0;
  }
}

// A panel that is not pressed tests the point and offers the press to its children first, keeping
// it only when none of them takes it. A panel that is already pressed skips all that and keeps the
// record of its first press.
int panel::handle_mouse_down(int button, int mx, int my, int control, int shift) {
  if (!active || !mouse_input) return 0;
  if (!pressed) {
    if (!is_inside(mx, my)) return 0;
    for (panel_node* n = last_child_node; n; n = n->prev) {
      int r = n->item->handle_mouse_down(button, mx, my, control, shift);
      if (r) return r;
    }
    if (!mouse_actions) return 0;
    pressed_button = uint8_t(button);
    press_x = mx;
    press_y = my;
    press_control = control;
    press_shift = shift;
    press_time = host::now_ms();
    // press_state is 0 with no press, 1 after the button goes down, 2 once the hold action has run
    // and 3 while dragging. handle_idle and handle_mouse_move make the later steps.
    press_state = 1;
    // A left press on a tab stop moves the parent's focus here, taking it from the old child
    // first. When the parent itself has no focus only focused_child changes, so that two branches
    // of the tree do not hold the focus at once.
    if (tab_stop && parent && button == 1 && parent->focused_child != this) {
      if (parent->focused_child && parent->focus) parent->focused_child->set_focus(0);
      parent->focused_child = this;
      if (parent->focus) set_focus(1);
    }
  }
  if (!mouse_actions) return 0;
  if (pressed_button == 1) return mouse_left_down_action(mx, my, control, shift);
  if (pressed_button == 2) return mouse_right_down_action(mx, my, control, shift);
  return 0;
}

// Without a press this is plain hovering, and the last child under the point that takes the move
// wins. With a press the move belongs to this panel alone and may become a drag.
int panel::handle_mouse_move(int mx, int my, int control, int shift) {
  if (!active || !mouse_input) return 0;
  if (!pressed) {
    if (!is_inside(mx, my)) return 0;
    for (panel_node* n = last_child_node; n; n = n->prev) {
      int r = n->item->handle_mouse_move(mx, my, control, shift);
      if (r) return r;
    }
    if (!mouse_actions) return 0;
    return mouse_move_action(mx, my, control, shift);
  }
  if (!mouse_actions) return 0;
  if (press_state == 1 || press_state == 2) {
    if (pressed_button == 2) return 1;
    // Small movements during a left press are swallowed so that an unsteady click does not turn
    // into a drag. With a threshold of 4 and a press at x 100, a move to 104 is ignored and one to
    // 105 starts the drag.
    if (pressed_button == 1 && std::abs(mx - press_x) <= drag_threshold &&
        std::abs(my - press_y) <= drag_threshold)
      return 1;
  }
  // State 3 skips the threshold from now on, so a drag goes on even when the mouse returns to its
  // starting point. It also keeps handle_idle from running the hold action.
  press_state = 3;
  if (pressed_button == 1) mouse_left_move_action(mx, my, control, shift);
  else if (pressed_button == 2) mouse_right_move_action(mx, my, control, shift);
  else mouse_move_action(mx, my, control, shift);
  return 1;
}

// The up actions run only while pressed is set, so a panel that wants the release should call
// capture_mouse from its down action. Otherwise the message just passes through the children and
// returns 0.
int panel::handle_mouse_up(int button, int mx, int my, int control, int shift) {
  if (!active || !mouse_input) return 0;
  if (!pressed) {
    if (!is_inside(mx, my)) return 0;
    for (panel_node* n = last_child_node; n; n = n->prev) {
      int r = n->item->handle_mouse_up(button, mx, my, control, shift);
      if (r) return r;
    }
    return 0;
  }
  if (!mouse_actions) return 0;
  int r = (pressed_button == 1) ? mouse_left_up_action(mx, my, control, shift)
                                : mouse_right_up_action(mx, my, control, shift);
  // The result has the opposite sense to the other handlers: a nonzero value from the up action
  // makes this return 0 and leaves the press record untouched.
  if (r) return 0;
  if (button == pressed_button) {
    pressed_button = 0;
    press_state = 0;
  }
  return 1;
}

int panel::handle_mouse_dbl_click(int button, int mx, int my, int control, int shift) {
  if (!active || !mouse_input) return 0;
  if (!pressed) {
    if (!is_inside(mx, my)) return 0;
    for (panel_node* n = last_child_node; n; n = n->prev) {
      int r = n->item->handle_mouse_dbl_click(button, mx, my, control, shift);
      if (r) return r;
    }
  }
  if (!mouse_actions) return 0;
  int r = 0;
  if (button == 1) r = mouse_left_dbl_click_action(mx, my, control, shift);
  else if (button == 2) r = mouse_right_dbl_click_action(mx, my, control, shift);
  if (r) return r;
  // The window layer sends a double-click in place of the second button-down. A panel with no use
  // for it must treat it as an ordinary press, or every second click of a fast series would be
  // lost.
  return handle_mouse_down(button, mx, my, control, shift);
}

int panel::handle_idle() {
  // The unsigned subtraction stays right when the millisecond clock wraps: a press at 0xFFFFFFF0
  // checked at 0x00000010 gives 32.
  if (active && press_state == 1 && int32_t(host::now_ms() - press_time) >= hold_delay) {
    // Set before the action runs, so that one press gives one hold action. The action receives the
    // position and modifier keys of the press, not the current ones.
    press_state = 2;
    if (pressed_button == 1) mouse_left_hold_action(press_x, press_y, press_control, press_shift);
    else mouse_right_hold_action(press_x, press_y, press_control, press_shift);
  }
  for (panel_node* n = last_child_node; n;) {
    panel_node* prev = n->prev;
    int r = n->item->handle_idle();
    if (r) return r;
    n = prev;
  }
  return 0;
}

// The wheel goes by focus and not by the mouse position. A panel without focus also shuts out its
// children; the extra buttons and the keys below follow the same rule.
int panel::handle_mouse_wheel(unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (!focus) return 0;
  for (panel_node* n = last_child_node; n; n = n->prev) {
    int r = n->item->handle_mouse_wheel(message, wparam, lparam);
    if (r) return r;
  }
  return mouse_wheel_action(message, wparam, lparam);
}

int panel::handle_mouse_xbutton(unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (!focus) return 0;
  for (panel_node* n = last_child_node; n; n = n->prev) {
    int r = n->item->handle_mouse_xbutton(message, wparam, lparam);
    if (r) return r;
  }
  return mouse_xbutton_action(message, wparam, lparam);
}

int panel::handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) {
  if (!focus) return 0;
  for (panel_node* n = last_child_node; n; n = n->prev) {
    int r = n->item->handle_key_down(key, lparam, alt, control, shift);
    if (r) return r;
  }
  int r = key_down_action(key, lparam, alt, control, shift);
  if (r) return r;
  // Tab is handled by the focused tab stop itself, and only after its children and its own key
  // action have declined it. With no neighbour in that direction the result is 0, so the parent
  // can still use the key.
  if (!alt && !control && key == VK_TAB && tab_stop && parent) {
    panel* next = shift ? tab_previous : tab_next;
    if (!next) return 0;
    if (parent->focused_child == next) return 1;
    // The old child loses the focus before the new one gains it, and neither is told when the
    // parent has no focus itself.
    if (parent->focused_child && parent->focus) parent->focused_child->set_focus(0);
    parent->focused_child = next;
    if (parent->focus) next->set_focus(1);
    return 1;
  }
  return 0;
}

int panel::handle_char(int character, intptr_t lparam) {
  if (!focus) return 0;
  for (panel_node* n = last_child_node; n; n = n->prev) {
    int r = n->item->handle_char(character, lparam);
    if (r) return r;
  }
  return char_action(character, lparam);
}

// The defaults from here on return 0, meaning not handled, so the message moves on to the next
// sibling or the parent.
int panel::handle_command(uintptr_t, intptr_t) { return 0; }
int panel::handle_user_command(uintptr_t, intptr_t) { return 0; }
int panel::handle_timer(uintptr_t, intptr_t) { return 0; }
int panel::handle_scroll(int, int) { return 0; }
int panel::mouse_wheel_action(unsigned, uintptr_t, intptr_t) { return 0; }
int panel::mouse_xbutton_action(unsigned, uintptr_t, intptr_t) { return 0; }
int panel::mouse_move_action(int, int, int, int) { return 0; }
int panel::mouse_left_down_action(int, int, int, int) { return 0; }
// The callers ignore the results of the hold actions and of moves made during a drag.
int panel::mouse_left_hold_action(int, int, int, int) { return 0; }
int panel::mouse_left_move_action(int, int, int, int) { return 0; }
int panel::mouse_left_up_action(int, int, int, int) { return 0; }
int panel::mouse_left_dbl_click_action(int, int, int, int) { return 0; }
int panel::mouse_right_down_action(int, int, int, int) { return 0; }
int panel::mouse_right_hold_action(int, int, int, int) { return 0; }
int panel::mouse_right_move_action(int, int, int, int) { return 0; }
int panel::mouse_right_up_action(int, int, int, int) { return 0; }
int panel::mouse_right_dbl_click_action(int, int, int, int) { return 0; }
int panel::key_down_action(int, intptr_t, int, int, int) { return 0; }
int panel::char_action(int, intptr_t) { return 0; }
