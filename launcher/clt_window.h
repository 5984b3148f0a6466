// The base of every object that owns a window: the framework's window procedure binds the
// object to its window at the window's first message and routes every message to it.
#pragma once

#include "launcher/clt_string.h"
#include "platform/window.h"

#include <cstdint>

// Window styles the framework maps onto the platform's kinds of window.
constexpr std::uint32_t CLT_WS_CHILD = 0x40000000u, CLT_WS_POPUP = 0x80000000u;

class CltWindow {
 public:
  CltWindow() = default;
  virtual ~CltWindow();
  CltWindow(const CltWindow&) = delete;
  CltWindow& operator=(const CltWindow&) = delete;

  // The default passes the message to the platform's default procedure; 0 without a window.
  virtual platform::Lresult HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam);
  // Answers false in every window object of the launcher.
  virtual bool PreTranslate(std::uintptr_t argument) {
    (void)argument;
    return false;
  }
  // Owner-drawn items: no window object of the launcher draws any.
  virtual platform::Lresult DrawItem(const void* record) {
    (void)record;
    return 0;
  }

  // Makes the window (empty title, no size: the caller places it), bound to this object
  // before its first message, then shows and updates it. True on success.
  bool Create(CltWindow* parent, std::uint32_t style, std::uint32_t ex_style, const CltString& class_name);

  platform::Window m_hWnd;
};

// Routes one message of a window to the object bound to it (bound on the window's first
// message); after WM_DESTROY the object forgets its window.
platform::Lresult clt_WindowProc(CltWindow* object, platform::Window window, std::uint32_t message,
                                 platform::Wparam wparam, platform::Lparam lparam);
