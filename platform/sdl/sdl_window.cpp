// The SDL window backend: top-level windows as SDL windows, the SDL event pump turned into
// raw input in the windows' logical coordinates, the cursor, clipboard and message boxes.
#include "platform/sdl/sdl_window_access.h"
#include "platform/sdl/sdl_message_window.h"
#include "platform/window_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace platform::detail {
namespace {

// Keeps one record for each live window, found by handle id, and a second map from SDL's window id
// back to the handle, so that events can be matched to windows. pump drains SDL's queue through
// translate, which turns an event into at most one Raw_Event; mouse places pass through
// event_point and mapping to become logical coordinates. While the mouse is captured, pump also
// asks the X server for the pointer and adds a move SDL left out. Video starts on the first call
// that needs it, through init, and many other calls do nothing before that.
struct Sdl_Rec {
  SDL_Window* window = nullptr;
  // The size the program works in. For a popup it differs from the real window size, and mapping
  // bridges the two.
  int logical_w = 0, logical_h = 0;
  Window_Style style = Window_Style::framed;
};

class Sdl_Window_Backend final : public Window_Backend {
 public:
  ~Sdl_Window_Backend() override {
    for (auto& [shape, cursor] : cursors_) SDL_FreeCursor(cursor);
  }

  // The window starts hidden and appears only through show or raise.
  bool create(Window w, const Window_Desc& desc) override {
    if (!init()) return false;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int width = std::max(1, desc.rect.width()), height = std::max(1, desc.rect.height());
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (desc.style == Window_Style::popup) {
      // Placed over the whole desktop as well, for desktops without a window manager to
      // honour the full-screen request.
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
      // Preset with the requested size, which stands if the display's bounds cannot be read.
      SDL_Rect bounds{0, 0, width, height};
      SDL_GetDisplayBounds(0, &bounds);
      x = bounds.x, y = bounds.y, width = bounds.w, height = bounds.h;
    }
    SDL_Window* sw = SDL_CreateWindow(codepage_to_utf8(desc.title).c_str(), x, y, width, height, flags);
    if (!sw) {
      std::fprintf(stderr, "platform: cannot create a window: %s\n", SDL_GetError());
      return false;
    }
    // The logical size stays as requested even when a popup was widened to the desktop, so a
    // 640x480 popup is scaled and not enlarged in logical terms.
    windows_[w.id] = Sdl_Rec{sw, desc.rect.width(), desc.rect.height(), desc.style};
    by_sdl_id_[SDL_GetWindowID(sw)] = w;
    return true;
  }

  // Events still queued for the window find no handle afterwards, while sdl_window can still reach
  // it through retired_.
  void destroy(Window w) override {
    auto it = windows_.find(w.id);
    if (it == windows_.end()) return;
    // Hidden, not destroyed: a renderer made on it may still be released later.
    SDL_HideWindow(it->second.window);
    // The SDL id is read from the record, so this must come before the record is erased.
    by_sdl_id_.erase(SDL_GetWindowID(it->second.window));
    retired_[w.id] = it->second.window;
    windows_.erase(it);
  }

  void set_title(Window w, const std::string& title) override {
    if (Sdl_Rec* r = rec(w)) SDL_SetWindowTitle(r->window, codepage_to_utf8(title).c_str());
  }

  // A popup keeps covering the desktop; only its scale changes.
  void set_logical_size(Window w, int width, int height) override {
    Sdl_Rec* r = rec(w);
    if (!r) return;
    r->logical_w = width;
    r->logical_h = height;
    if (r->style != Window_Style::popup) SDL_SetWindowSize(r->window, std::max(1, width), std::max(1, height));
  }

  void show(Window w, Show how) override {
    Sdl_Rec* r = rec(w);
    if (!r) return;
    switch (how) {
      case Show::hide: SDL_HideWindow(r->window); break;
      case Show::show: SDL_ShowWindow(r->window); break;
      case Show::show_normal:
      case Show::restore:
        SDL_ShowWindow(r->window);
        SDL_RestoreWindow(r->window);
        break;
      case Show::minimize: SDL_MinimizeWindow(r->window); break;
    }
  }

  // Raising alone would not bring up a hidden or minimised window, so it is shown and restored
  // first.
  void raise(Window w) override {
    if (Sdl_Rec* r = rec(w)) {
      SDL_ShowWindow(r->window);
      SDL_RestoreWindow(r->window);
      SDL_RaiseWindow(r->window);
    }
  }

  void pump(std::vector<Raw_Event>& out) override {
    if (!initialised_) return;
    SDL_Event ev;
    // Marks where this pump's events begin, as the caller's list may already hold older ones.
    const std::size_t before = out.size();
    while (SDL_PollEvent(&ev)) translate(ev, out);
    if (captured_) follow_captured_pointer(out, before);
  }

  // The null event leaves whatever arrived in the queue for pump. A wait is cut to one second
  // (5000 becomes 1000), and true says only that video is running, not that an event came.
  bool wait(Millis timeout_ms) override {
    if (!initialised_) return false;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<Millis>(timeout_ms, 1000)));
    return true;
  }

  int screen_width() override { return desktop().w; }
  int screen_height() override { return desktop().h; }

  void set_capture(bool on) override {
    if (initialised_) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    captured_ = on;
    // Only moves from here on count: the place now is where the pointer already was.
    captured_root_ = {-1000000, -1000000};
    Point local;
    // If no window has the mouse, or the driver is not X11, the far-off place stays and the first
    // place read later counts as a move.
    if (SDL_Window* sw = on && initialised_ ? SDL_GetMouseFocus() : nullptr) pointer_now(sw, captured_root_, local);
  }

  // Turns a logical place into window pixels, the reverse of to_logical.
  bool warp_cursor(Window w, int x, int y) override {
    Sdl_Rec* r = rec(w);
    if (!r) return false;
    const Mapping m = mapping(*r);
    SDL_WarpMouseInWindow(r->window, static_cast<int>(std::lround(x * m.scale + m.off_x)),
                          static_cast<int>(std::lround(y * m.scale + m.off_y)));
    return true;
  }

  bool live_cursor(Window w, Point& p) override {
    Sdl_Rec* r = rec(w);
    if (!r) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    // While the pointer is over the window its own state is current; the global state is
    // only refreshed on some servers (a virtual X display keeps an old value).
    if (SDL_GetMouseFocus() == r->window) {
      // Refreshes SDL's mouse state without taking events out of the queue.
      SDL_PumpEvents();
      SDL_GetMouseState(&gx, &gy);
      p = to_logical(*r, gx, gy);
      return true;
    }
    // Desktop place less window origin gives window pixels; the result may lie outside the logical
    // picture.
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(r->window, &wx, &wy);
    p = to_logical(*r, gx - wx, gy - wy);
    return true;
  }

  // The rectangle is in logical coordinates; null lifts the limit.
  void clip_cursor(Window w, const Rect* rect) override {
    Sdl_Rec* r = rec(w);
    if (!r) return;
    if (!rect) {
      SDL_SetWindowMouseRect(r->window, nullptr);
      return;
    }
    const Mapping m = mapping(*r);
    // At scale 2.25 and offset 240, left 10 and width 100 become 262 and 225. Sizes are kept to at
    // least 1 pixel so that a small rectangle does not vanish.
    SDL_Rect sr{static_cast<int>(rect->left * m.scale + m.off_x), static_cast<int>(rect->top * m.scale + m.off_y),
                std::max(1, static_cast<int>(rect->width() * m.scale)),
                std::max(1, static_cast<int>(rect->height() * m.scale))};
    SDL_SetWindowMouseRect(r->window, &sr);
  }

  void show_cursor(bool show) override {
    shown_ = show;
    apply_cursor();
  }

  void set_cursor_shape(Cursor c) override {
    shape_ = c;
    apply_cursor();
  }

  // The text is left untouched when false is returned.
  bool get_clipboard(std::string& text) override {
    if (!init() || !SDL_HasClipboardText()) return false;
    char* s = SDL_GetClipboardText();
    if (!s) return false;
    text = utf8_to_codepage(s);
    SDL_free(s);
    return true;
  }

  bool set_clipboard(const std::string& text) override {
    return init() && SDL_SetClipboardText(codepage_to_utf8(text).c_str()) == 0;
  }

  // Returns a position in the buttons list, not a button number. The message also goes to stderr,
  // before any box is tried.
  int message_box(Window owner, const std::string& text, const std::string& caption, unsigned flags,
                  const std::vector<int>& buttons, int default_index) override {
    // Indexed by button number, 1 to 7; a number outside that range is labelled OK.
    static const char* const names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      SDL_MessageBoxButtonData b{};
      b.buttonid = static_cast<int>(i);
      b.text = names[buttons[i] >= 1 && buttons[i] <= 7 ? buttons[i] : 1];
      if (static_cast<int>(i) == default_index) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      // Escape picks Cancel, or the only button when there is just one.
      if (buttons[i] == 2 || (buttons.size() == 1)) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back(b);
    }
    // The box keeps bare pointers into these strings and into data, so they must live until SDL
    // has shown it.
    const std::string t = codepage_to_utf8(text), c = codepage_to_utf8(caption);
    SDL_MessageBoxData box{};
    // Only these four bits choose the icon: flags 0x34 give 0x30, a warning.
    const unsigned icon = flags & 0xF0;
    box.flags = icon == 0x10 ? SDL_MESSAGEBOX_ERROR : icon == 0x30 ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    Sdl_Rec* r = rec(owner);
    box.window = r ? r->window : nullptr;
    box.title = c.c_str();
    box.message = t.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    std::fprintf(stderr, "[message box] %s: %s\n", caption.c_str(), text.c_str());
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
      // No box from the desktop: one of our own, so that the message is seen on screen too.
      std::vector<std::string> labels;
      for (const auto& b : data) labels.push_back(b.text);
      // Gets the texts unconverted, since show_message_window takes them in the program's code
      // page.
      chosen = show_message_window(text, caption, labels, default_index);
    }
    // A negative value means the box was closed without a choice or could not be shown; the
    // default button is then the answer.
    return chosen < 0 ? default_index : chosen;
  }

  // Live windows are looked up first, then the hidden ones destroy set aside.
  SDL_Window* sdl_window(Window w) {
    if (Sdl_Rec* r = rec(w)) return r->window;
    auto it = retired_.find(w.id);
    return it == retired_.end() ? nullptr : it->second;
  }

 private:
  // SDL reports a motion only when the pointer's place in the window changes. A window that
  // follows a captured pointer (dragged by its title) keeps that place while the pointer
  // moves on the desktop, so every other step of a steady drag would be lost: while the
  // mouse is captured the pointer's desktop place is asked for, and a move SDL left out is
  // made here.
  void follow_captured_pointer(std::vector<Raw_Event>& out, std::size_t first_new) {
    // With no window under the mouse, the one with the keyboard stands in.
    SDL_Window* sw = SDL_GetMouseFocus();
    if (!sw) sw = SDL_GetKeyboardFocus();
    if (!sw) return;
    const Window w = window_of(SDL_GetWindowID(sw));
    Sdl_Rec* r = rec(w);
    if (!r) return;
    Point root, local;
    if (!pointer_now(sw, root, local)) return;
    // The desktop place is compared, because the place in the window stays the same while the
    // window follows the pointer.
    const bool moved = root != captured_root_;
    // Stored even when SDL delivered the move itself, or the next pump would report the same step
    // again.
    captured_root_ = root;
    if (!moved) return;
    // A move already reported in this pump is enough; a second one would repeat it.
    for (std::size_t i = first_new; i < out.size(); ++i)
      if (out[i].kind == Raw_Event::Kind::mouse_move) return;
    Raw_Event e;
    e.kind = Raw_Event::Kind::mouse_move;
    e.window = w;
    const Point p = event_point(*r, local.x, local.y);
    e.x = p.x;
    e.y = p.y;
    out.push_back(e);
  }
  // The pointer's place on the desktop and in the window as the display server has it now:
  // a move reported late or twice then still lands where the pointer is.
  static bool pointer_now(SDL_Window* sw, Point& root, Point& local) {
    // Returns false on drivers other than X11, with both points left as they were.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Window root_window = 0, child = 0;
    unsigned mask = 0;
    return XQueryPointer(info.info.x11.display, info.info.x11.window, &root_window, &child, &root.x, &root.y, &local.x,
                         &local.y, &mask);
  }

  // A window pixel is the logical coordinate times scale plus the offset. The defaults change
  // nothing.
  struct Mapping {
    double scale = 1, off_x = 0, off_y = 0;
  };

  bool init() {
    if (initialised_) return true;
    // A close box's request reaches the program once, as the window's close event: SDL's
    // own quit event after the last window's close would be a second request, and the
    // second request is the one that closes without asking.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The program's own handler takes SIGTERM and SIGINT: SDL's would make them a close
    // request, which asks the player whether to quit and waits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL reads the signal hint while it starts, so the hints are set before this call. After a
    // failure initialised_ stays false and the next call tries again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "platform: cannot start the video system: %s\n", SDL_GetError());
      return false;
    }
    initialised_ = true;
    return true;
  }

  // Falls back to 1024x768 when the desktop's mode cannot be read.
  SDL_DisplayMode desktop() {
    SDL_DisplayMode mode{};
    if (!init() || SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = 1024, mode.h = 768;
    return mode;
  }

  // Null for unknown and destroyed windows. The pointer holds until destroy erases the record, as
  // adding to a std::map does not move its entries.
  Sdl_Rec* rec(Window w) {
    auto it = windows_.find(w.id);
    return it == windows_.end() ? nullptr : &it->second;
  }

  // The logical picture fills the window as far as it can keeping its aspect, centred.
  Mapping mapping(const Sdl_Rec& r) {
    Mapping m;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(r.window, &ww, &wh);
    // Without a usable size the mapping stays at scale 1, which also keeps to_logical from
    // dividing by zero.
    if (r.logical_w <= 0 || r.logical_h <= 0 || ww <= 0 || wh <= 0) return m;
    // A 640x480 picture in a 1920x1080 window: the smaller of 3 and 2.25 is taken, leaving bars
    // 240 wide left and right and none above or below.
    m.scale = std::min(static_cast<double>(ww) / r.logical_w, static_cast<double>(wh) / r.logical_h);
    m.off_x = (ww - r.logical_w * m.scale) / 2;
    m.off_y = (wh - r.logical_h * m.scale) / 2;
    return m;
  }

  // Rounds down instead of towards zero: with offset 240 and scale 2.25, pixel 239 gives -0.44 and
  // so -1, outside the picture, where a plain cast would give 0.
  Point to_logical(const Sdl_Rec& r, int x, int y) {
    const Mapping m = mapping(r);
    return Point{static_cast<int>(std::floor((x - m.off_x) / m.scale)),
                 static_cast<int>(std::floor((y - m.off_y) / m.scale))};
  }

  // Mouse event coordinates: a renderer with a logical size has already mapped them.
  Point event_point(const Sdl_Rec& r, int x, int y) {
    if (SDL_Renderer* ren = SDL_GetRenderer(r.window)) {
      int lw = 0, lh = 0;
      SDL_RenderGetLogicalSize(ren, &lw, &lh);
      if (lw > 0 && lh > 0) {
        if (lw == r.logical_w && lh == r.logical_h) return Point{x, y};
        // The renderer's logical size differs from the window's, so the place is rescaled: x 100
        // of 1280 becomes 50 of 640.
        return Point{x * r.logical_w / lw, y * r.logical_h / lh};
      }
    }
    return to_logical(r, x, y);
  }

  // An unknown id gives an empty handle, which tests as false.
  Window window_of(Uint32 sdl_id) {
    auto it = by_sdl_id_.find(sdl_id);
    return it == by_sdl_id_.end() ? Window{} : it->second;
  }

  // Shape and visibility are combined here, so the pointer shows only if both allow it. Before
  // video starts only the stored values change.
  void apply_cursor() {
    if (!initialised_) return;
    const bool visible = shown_ && shape_ != Cursor::none;
    if (visible) {
      const SDL_SystemCursor id = shape_ == Cursor::wait   ? SDL_SYSTEM_CURSOR_WAIT
                                  : shape_ == Cursor::help ? SDL_SYSTEM_CURSOR_HAND
                                                           : SDL_SYSTEM_CURSOR_ARROW;
      // A reference into the map: each system cursor is made once, kept for reuse and freed by the
      // destructor. A failed creation leaves null and is tried again next time.
      SDL_Cursor*& c = cursors_[id];
      if (!c) c = SDL_CreateSystemCursor(id);
      if (c) SDL_SetCursor(c);
    }
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  // Returns 0 for a key without a match. right marks the right-hand Shift, Ctrl and Alt; extended
  // separates keys that share a code, such as the arrow Left and keypad 4 with Num Lock off.
  // Letters and digits go by what the layout produces, the rest by position.
  static int vk_of(const SDL_Keysym& k, bool& right, bool& extended) {
    right = false;
    extended = false;
    const SDL_Keycode code = k.sym;
    // SDL's letter codes are lower case and the virtual key codes upper case, so q gives 'Q'.
    if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
    // The keypad's position does not tell digit from navigation key; the Num Lock state decides.
    const bool numlock = (SDL_GetModState() & KMOD_NUM) != 0;
    switch (k.scancode) {
      case SDL_SCANCODE_KP_0: return numlock ? VK_NUMPAD0 : VK_INSERT;
      case SDL_SCANCODE_KP_1: return numlock ? VK_NUMPAD1 : VK_END;
      case SDL_SCANCODE_KP_2: return numlock ? VK_NUMPAD2 : VK_DOWN;
      case SDL_SCANCODE_KP_3: return numlock ? VK_NUMPAD3 : VK_NEXT;
      case SDL_SCANCODE_KP_4: return numlock ? VK_NUMPAD4 : VK_LEFT;
      case SDL_SCANCODE_KP_5: return numlock ? VK_NUMPAD5 : VK_CLEAR;
      case SDL_SCANCODE_KP_6: return numlock ? VK_NUMPAD6 : VK_RIGHT;
      case SDL_SCANCODE_KP_7: return numlock ? VK_NUMPAD7 : VK_HOME;
      case SDL_SCANCODE_KP_8: return numlock ? VK_NUMPAD8 : VK_UP;
      case SDL_SCANCODE_KP_9: return numlock ? VK_NUMPAD9 : VK_PRIOR;
      case SDL_SCANCODE_KP_PERIOD: return numlock ? VK_DECIMAL : VK_DELETE;
      case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
      case SDL_SCANCODE_KP_PLUS: return VK_ADD;
      case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
      case SDL_SCANCODE_KP_DIVIDE: extended = true; return VK_DIVIDE;
      case SDL_SCANCODE_KP_ENTER: extended = true; return VK_RETURN;
      case SDL_SCANCODE_LSHIFT: return VK_SHIFT;
      case SDL_SCANCODE_RSHIFT: right = true; return VK_SHIFT;
      case SDL_SCANCODE_LCTRL: return VK_CONTROL;
      case SDL_SCANCODE_RCTRL: right = extended = true; return VK_CONTROL;
      case SDL_SCANCODE_LALT: return VK_MENU;
      case SDL_SCANCODE_RALT: right = extended = true; return VK_MENU;
      case SDL_SCANCODE_LGUI: return VK_LWIN;
      case SDL_SCANCODE_RGUI: return VK_RWIN;
      case SDL_SCANCODE_APPLICATION: return VK_APPS;
      case SDL_SCANCODE_BACKSPACE: return VK_BACK;
      case SDL_SCANCODE_TAB: return VK_TAB;
      case SDL_SCANCODE_RETURN: return VK_RETURN;
      case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
      case SDL_SCANCODE_SPACE: return VK_SPACE;
      case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
      case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
      case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
      case SDL_SCANCODE_PAUSE: return VK_PAUSE;
      case SDL_SCANCODE_PRINTSCREEN: extended = true; return VK_SNAPSHOT;
      case SDL_SCANCODE_INSERT: extended = true; return VK_INSERT;
      case SDL_SCANCODE_DELETE: extended = true; return VK_DELETE;
      case SDL_SCANCODE_HOME: extended = true; return VK_HOME;
      case SDL_SCANCODE_END: extended = true; return VK_END;
      case SDL_SCANCODE_PAGEUP: extended = true; return VK_PRIOR;
      case SDL_SCANCODE_PAGEDOWN: extended = true; return VK_NEXT;
      case SDL_SCANCODE_LEFT: extended = true; return VK_LEFT;
      case SDL_SCANCODE_RIGHT: extended = true; return VK_RIGHT;
      case SDL_SCANCODE_UP: extended = true; return VK_UP;
      case SDL_SCANCODE_DOWN: extended = true; return VK_DOWN;
      case SDL_SCANCODE_HELP: return VK_HELP;
      case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
      case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
      case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
      case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
      case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
      case SDL_SCANCODE_SLASH: return VK_OEM_2;
      case SDL_SCANCODE_GRAVE: return VK_OEM_3;
      case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
      case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
      case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
      case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
      case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
      default: break;
    }
    // F5 gives VK_F1 + 4. F13 and up need their own range because SDL's scancodes do not run on
    // from F12.
    if (k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F12) return VK_F1 + (k.scancode - SDL_SCANCODE_F1);
    if (k.scancode >= SDL_SCANCODE_F13 && k.scancode <= SDL_SCANCODE_F24)
      return VK_F13 + (k.scancode - SDL_SCANCODE_F13);
    // Layouts that put letters on other keys: fall back to the key's position.
    if (k.scancode >= SDL_SCANCODE_A && k.scancode <= SDL_SCANCODE_Z) return 'A' + (k.scancode - SDL_SCANCODE_A);
    // On a French layout the key for 1 produces an ampersand, misses the digit test above and
    // becomes '1' here. SDL numbers 0 after 9, so it is tested apart.
    if (k.scancode >= SDL_SCANCODE_1 && k.scancode <= SDL_SCANCODE_9) return '1' + (k.scancode - SDL_SCANCODE_1);
    if (k.scancode == SDL_SCANCODE_0) return '0';
    return 0;
  }

  // A branch that returns before adding to out drops the event.
  void translate(const SDL_Event& ev, std::vector<Raw_Event>& out) {
    using K = Raw_Event::Kind;
    Raw_Event e;
    switch (ev.type) {
      // A request to quit belongs to no window, so its handle stays empty.
      case SDL_QUIT:
        e.kind = K::close_request;
        out.push_back(e);
        return;
      case SDL_WINDOWEVENT: {
        e.window = window_of(ev.window.windowID);
        // Drops late events of a window that has been destroyed.
        if (!e.window) return;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: e.kind = K::close_request; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = K::activate; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = K::deactivate; break;
          case SDL_WINDOWEVENT_MINIMIZED: e.kind = K::minimized; break;
          case SDL_WINDOWEVENT_RESTORED: e.kind = K::restored; break;
          // A new size is passed on as a need to repaint; the size itself is not reported.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: e.kind = K::expose; break;
          default: return;
        }
        out.push_back(e);
        return;
      }
      case SDL_MOUSEMOTION: {
        // SDL also makes mouse events out of touches; those are left out here and for the buttons.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
        e.window = window_of(ev.motion.windowID);
        Sdl_Rec* r = rec(e.window);
        if (!r) return;
        Point at{ev.motion.x, ev.motion.y}, root;
        // When the server cannot be asked because the driver is not X11, the event's own place
        // stands.
        if (captured_) pointer_now(r->window, root, at);
        const Point p = event_point(*r, at.x, at.y);
        e.kind = K::mouse_move;
        e.x = p.x;
        e.y = p.y;
        out.push_back(e);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) return;
        e.window = window_of(ev.button.windowID);
        Sdl_Rec* r = rec(e.window);
        if (!r) return;
        const int b = ev.button.button == SDL_BUTTON_LEFT    ? 1
                      : ev.button.button == SDL_BUTTON_RIGHT ? 2
                      : ev.button.button == SDL_BUTTON_MIDDLE ? 3
                                                              : 0;
        if (!b) return;
        const Point p = event_point(*r, ev.button.x, ev.button.y);
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::button_down : K::button_up;
        e.button = b;
        e.x = p.x;
        e.y = p.y;
        out.push_back(e);
        return;
      }
      case SDL_MOUSEWHEEL: {
        e.window = window_of(ev.wheel.windowID);
        int dy = ev.wheel.y;
        // A flipped wheel reports the opposite sign, so -1 becomes 1 and the direction is the same
        // for both settings.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy == 0) return;
        e.kind = K::wheel;
        e.delta = dy;
        out.push_back(e);
        return;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        e.window = window_of(ev.key.windowID);
        // Fills right_side and extended as well. A key without a code is dropped, but one without
        // a known window still goes out with an empty handle.
        e.vk = vk_of(ev.key.keysym, e.right_side, e.extended);
        if (!e.vk) return;
        e.kind = ev.type == SDL_KEYDOWN ? K::key_down : K::key_up;
        e.repeat = ev.key.repeat != 0;
        // SDL's own scancode, cut to its low byte.
        e.scancode = static_cast<int>(ev.key.keysym.scancode) & 0xFF;
        out.push_back(e);
        return;
      }
      case SDL_TEXTINPUT: {
        e.window = window_of(ev.text.windowID);
        e.kind = K::text;
        // Text that converts to nothing is not sent.
        e.text = utf8_to_codepage(ev.text.text);
        if (!e.text.empty()) out.push_back(e);
        return;
      }
      default:
        return;
    }
  }

  bool initialised_ = false;
  bool captured_ = false;
  // The desktop place last seen during capture, against which the next one is compared.
  Point captured_root_;
  // Keyed by the handle's id, as is retired_; a window is in one or the other, moved across by
  // destroy.
  std::map<std::uint32_t, Sdl_Rec> windows_;
  std::map<std::uint32_t, SDL_Window*> retired_;
  std::map<Uint32, Window> by_sdl_id_;
  std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
  bool shown_ = true;
  Cursor shape_ = Cursor::arrow;
};

}  // namespace

// Makes the object only; SDL's video is not started here.
Window_Backend* make_sdl_window_backend() { return new Sdl_Window_Backend(); }

}  // namespace platform::detail

namespace platform {

SDL_Window* sdl_window_of(Window w) {
  // Gives null when the backend in use is not the SDL one, and the caller then gets null as for an
  // unknown window.
  auto* b = dynamic_cast<detail::Sdl_Window_Backend*>(&detail::window_backend());
  return b ? b->sdl_window(w) : nullptr;
}

}  // namespace platform
