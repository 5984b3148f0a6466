// Window lifetimes: creation refused by WM_CREATE, finding by class and title, destruction
// order and what dies with a window, sizes and the update rectangle.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// Windows made here run a procedure that writes into this fixture's lists, so they must not
// outlive it; TearDown resets them while the lists still exist.
class Window_Life_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_windows_for_tests();
    use_manual_clock(0);
  }
  void TearDown() override { reset_windows_for_tests(); }

  // A window with a parent becomes a child, one without becomes framed. The procedure answers
  // WM_CREATE with on_create, so a test passes -1 to have the creation refused.
  Window make(const std::string& cls, const std::string& title, Window parent = {}, Rect r = {0, 0, 200, 100},
              Lresult on_create = 0) {
    Window_Desc d;
    d.class_name = cls;
    d.title = title;
    d.parent = parent;
    d.style = parent ? Window_Style::child : Window_Style::framed;
    d.rect = r;
    d.visible = true;
    d.proc = [this, on_create, title](Window w, std::uint32_t m, Wparam wp, Lparam lp) -> Lresult {
      if (m == WM_CREATE) return on_create;
      if (m == WM_DESTROY) {
        destroyed.push_back(title);
        EXPECT_TRUE(is_window(w));  // still one while it handles this
      }
      // The lparam packs the new client width and height, which the size test compares with
      // make_lparam.
      if (m == WM_SIZE) sizes.push_back(lp);
      return def_window_proc(w, m, wp, lp);
    };
    return create_window(d);
  }

  std::vector<std::string> destroyed;
  std::vector<Lparam> sizes;
};

TEST_F(Window_Life_Test, CreateRefusedByItsProcedure) {
  EXPECT_FALSE(make("c", "refused", {}, {0, 0, 10, 10}, -1));
  EXPECT_FALSE(find_window("c", "refused"));
  EXPECT_FALSE(make("c", "orphan", Window{9999}));  // a child of no window
}

TEST_F(Window_Life_Test, FindByClassAndTitle) {
  Window a = make("game", "One"), b = make("game", "Two");
  make("other", "Two");
  EXPECT_EQ(find_window("game", "Two"), b);
  EXPECT_EQ(find_window("game", ""), a);
  EXPECT_FALSE(find_window("game", "two"));  // exact, letter case too
  set_window_title(b, "Three");
  EXPECT_EQ(find_window("game", "Three"), b);
  EXPECT_EQ(get_window_title(b), "Three");
}

TEST_F(Window_Life_Test, DestroyTakesChildrenQueueTimersCaptureAndFocus) {
  Window top = make("c", "top");
  Window kid = make("c", "kid", top, {10, 10, 50, 50});
  Window grandkid = make("c", "grandkid", kid, {1, 1, 5, 5});
  EXPECT_EQ(get_parent(grandkid), kid);
  set_focus(grandkid);
  set_capture(kid);
  set_timer(kid, 1, 10);
  post_message(grandkid, WM_USER, 1, 2);
  ASSERT_TRUE(destroy_window(top));
  // Each parent hears WM_DESTROY before its children, so the titles run from the top window down.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"top", "kid", "grandkid"}));
  EXPECT_FALSE(is_window(kid));
  EXPECT_FALSE(get_focus());
  EXPECT_FALSE(get_capture());
  // A dead handle is harmless to use: posting and destroying report false, and sending returns 0.
  EXPECT_FALSE(post_message(kid, WM_USER, 0, 0));
  EXPECT_EQ(send_message(kid, WM_USER, 0, 0), 0);
  EXPECT_FALSE(destroy_window(top));
  // This passes the 10 ms period of the kid's timer. Neither that timer nor the message posted to
  // the grandkid may appear, as both went with their windows.
  advance_manual_time(100);
  Message m;
  EXPECT_FALSE(peek_message(m));
  // A new window never gets an old handle.
  Window again = make("c", "again");
  EXPECT_NE(again, top);
  EXPECT_NE(again, kid);
}

TEST_F(Window_Life_Test, SizesAndChildPlaces) {
  Window top = make("c", "top", {}, {0, 0, 800, 600});
  Window kid = make("c", "kid", top, {100, 50, 300, 150});
  // Drops sizes recorded while the windows were made, so that the list holds just what
  // set_window_rect causes.
  sizes.clear();
  ASSERT_TRUE(set_window_rect(top, {0, 0, 1024, 768}));
  EXPECT_EQ(get_client_rect(top), (Rect{0, 0, 1024, 768}));
  set_window_rect(top, {0, 0, 1024, 768});  // same size: no message
  EXPECT_EQ(sizes, (std::vector<Lparam>{make_lparam(1024, 768)}));
  // A client rectangle starts at 0,0: 300 - 100 gives the width 200 and 150 - 50 the height 100.
  EXPECT_EQ(get_client_rect(kid), (Rect{0, 0, 200, 100}));
  EXPECT_EQ(get_window_rect(kid), (Rect{100, 50, 300, 150}));
  // The top window lies at the screen's origin, so the kid's own corner is the whole offset: 100 +
  // 5 and 50 + 6.
  EXPECT_EQ(client_to_screen(kid, {5, 6}), (Point{105, 56}));
  EXPECT_EQ(screen_to_client(kid, {105, 56}), (Point{5, 6}));
  // The right edge 5 lies left of the left edge 10, and such a rectangle is refused.
  EXPECT_FALSE(set_window_rect(kid, {10, 10, 5, 5}));
}

TEST_F(Window_Life_Test, UpdateRectangleGrowsAndClips) {
  Window top = make("c", "top", {}, {0, 0, 100, 100});
  // Clears the whole window first, so that the update rectangle below comes from the two
  // invalidations alone.
  validate_rect(top, nullptr);
  Rect r;
  EXPECT_FALSE(get_update_rect(top, &r));
  const Rect a{10, 10, 20, 20}, b{50, 60, 200, 200};
  invalidate_rect(top, &a, false);
  invalidate_rect(top, &b, true);
  ASSERT_TRUE(get_update_rect(top, &r));
  // Together a and b span 10,10 to 200,200, and the client size cuts that to 100,100.
  EXPECT_EQ(r, (Rect{10, 10, 100, 100}));  // the bounding box, cut to the window
  const Rect part{10, 10, 20, 20};
  validate_rect(top, &part);  // leaves part of it: all of it stays
  EXPECT_TRUE(get_update_rect(top, &r));
  // Beginning to paint hands over the update rectangle and validates it, so the next query finds
  // none.
  Paint_Info p = begin_paint(top);
  EXPECT_EQ(p.rect, (Rect{10, 10, 100, 100}));
  EXPECT_FALSE(get_update_rect(top, &r));
  // Hidden windows get no paint.
  invalidate_rect(top, nullptr, false);
  show_window(top, Show::hide);
  Message m;
  EXPECT_FALSE(peek_message(m));
  EXPECT_FALSE(is_visible(top));
}

}  // namespace
