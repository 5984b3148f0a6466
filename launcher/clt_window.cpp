// Window objects on the platform's windows.
#include "launcher/clt_window.h"

// Ties a C++ object to a platform window: Create installs a procedure that passes messages through
// clt_WindowProc to the virtual HandleMessage. The handle in m_hWnd is the shared state, set on
// binding and cleared after WM_DESTROY.
CltWindow::~CltWindow() {
  // The object outlives its window only by design; a window still open goes with it.
  if (platform::is_window(m_hWnd)) {
    // The procedure holds a pointer to this object, so it is taken off first; otherwise messages
    // sent during destruction would reach a half-destroyed object.
    platform::set_window_proc(m_hWnd, {});
    platform::destroy_window(m_hWnd);
  }
}

platform::Lresult CltWindow::HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) {
  if (!m_hWnd) return 0;
  return platform::def_window_proc(m_hWnd, message, wparam, lparam);
}

platform::Lresult clt_WindowProc(CltWindow* object, platform::Window window, std::uint32_t message,
                                 platform::Wparam wparam, platform::Lparam lparam) {
  if (!object) return platform::def_window_proc(window, message, wparam, lparam);
  // Messages can arrive before create_window returns, and HandleMessage answers 0 without a
  // handle.
  if (!object->m_hWnd) object->m_hWnd = window;
  const platform::Lresult result = object->HandleMessage(message, wparam, lparam);
  // Cleared only after the handler ran, so it can still use the window during WM_DESTROY.
  if (message == platform::WM_DESTROY) object->m_hWnd = {};
  return result;
}

bool CltWindow::Create(CltWindow* parent, std::uint32_t style, std::uint32_t ex_style, const CltString& class_name) {
  (void)ex_style;  // the platform's windows have no extended styles
  platform::Window_Desc desc;
  desc.class_name = class_name.c_str();
  // Child is tested first and wins if both bits are set.
  desc.style = (style & CLT_WS_CHILD)   ? platform::Window_Style::child
               : (style & CLT_WS_POPUP) ? platform::Window_Style::popup
                                        : platform::Window_Style::framed;
  if (parent) desc.parent = parent->m_hWnd;
  desc.proc = [this](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) {
    return clt_WindowProc(this, w, m, wp, lp);
  };
  const platform::Window made = platform::create_window(desc);
  if (!made) return false;
  m_hWnd = made;
  platform::show_window(made, platform::Show::show_normal);
  platform::update_window(made);
  return true;
}
