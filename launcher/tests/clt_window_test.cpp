// Window objects: bound before creation returns, messages routed to them, unbound at the
// window's end.
#include "launcher/clt_system.h"
#include "launcher/clt_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Notes each message before passing it to the base class. WM_USER + 5 ends here with 42, so that
// result proves that a sent message reached this object.
struct Recorder final : CltWindow {
  std::vector<std::uint32_t> messages;
  platform::Window handle_at_create;
  platform::Lresult HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) override {
    messages.push_back(message);
    // The handle is copied while Create is still running, which lets the test tell that the
    // binding came before the return.
    if (message == platform::WM_CREATE) handle_at_create = m_hWnd;
    if (message == platform::WM_USER + 5) return 42;
    return CltWindow::HandleMessage(message, wparam, lparam);
  }
};

}  // namespace

TEST(CltWindow, TheObjectIsBoundBeforeCreateReturnsAndForgetsItsWindowAtTheEnd) {
  platform::reset_windows_for_tests();
  CltString name;
  ASSERT_TRUE(clt_RegisterWindowClass(name, 0x8, 0, 0, 0));
  Recorder window;
  EXPECT_FALSE(window.m_hWnd);
  EXPECT_EQ(window.HandleMessage(platform::WM_USER, 0, 0), 0);
  // The direct call above was recorded too; without this, front() would be WM_USER and not
  // WM_CREATE.
  window.messages.clear();
  ASSERT_TRUE(window.Create(nullptr, CLT_WS_POPUP, 0, name));
  ASSERT_FALSE(window.messages.empty());
  EXPECT_EQ(window.messages.front(), platform::WM_CREATE);
  EXPECT_TRUE(window.handle_at_create);
  EXPECT_EQ(window.handle_at_create, window.m_hWnd);
  EXPECT_TRUE(platform::is_visible(window.m_hWnd));
  EXPECT_EQ(platform::find_window(name.c_str(), ""), window.m_hWnd);
  EXPECT_EQ(platform::send_message(window.m_hWnd, platform::WM_USER + 5, 0, 0), 42);
  // Destroying the window clears m_hWnd, but the object lives on and keeps its recorded messages.
  platform::destroy_window(window.m_hWnd);
  EXPECT_EQ(window.messages.back(), platform::WM_DESTROY);
  EXPECT_FALSE(window.m_hWnd);
}
