// The control tree and the skinned controls on a host without a screen: hit tests, paint
// order, focus, capture and hover, command routing, shared views, and how each control draws.
#include "launcher/clt_controls.h"
#include "launcher/clt_image_filter.h"
#include "launcher/clt_sound.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/text_coverage.h"
#include "platform/true_colour_window.h"
#include "testing/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the tests below and written in the order things happen, so one comparison covers both
// what was sent and its order. Tests that read it clear it first.
std::vector<std::string> g_log;

// A control that writes down what happens to it, and takes the commands that reach it.
class Probe : public CltControl {
 public:
  std::string Name() const { return "c" + std::to_string(Id()); }
  void OnLButtonDown(std::uintptr_t, std::int32_t, std::int32_t) override { g_log.push_back(Name() + " down"); }
  void OnMouseEnter() override { g_log.push_back(Name() + " enter"); }
  void OnMouseLeave() override { g_log.push_back(Name() + " leave"); }
  void OnMouseMove(std::uintptr_t, std::int32_t, std::int32_t) override { g_log.push_back(Name() + " move"); }
  void Draw(CltBitmapView&, const CltRect&) override { g_log.push_back(Name() + " draw"); }
  void OnFocusChanged(bool gained) override { g_log.push_back(Name() + (gained ? " gained" : " lost")); }
  bool OnCommand(std::uint32_t id, CltControl*) override {
    g_log.push_back(Name() + " command " + std::to_string(id));
    return true;
  }
};

// The class record that CreateChild uses to make a Probe. If Create refuses, the control belongs
// to no parent and is deleted here; otherwise the tree owns it and deletes it with the host.
const CltControlClass PROBE{[](CltControl* parent, const CltRect& bounds, std::uint32_t flags,
                               std::uint32_t id) -> CltControl* {
  auto* c = new Probe;
  if (c->Create(parent, bounds, flags, id)) return c;
  delete c;
  return nullptr;
}};

platform::Lparam at(int x, int y) { return platform::make_lparam(x, y); }

struct Tree : ::testing::Test {
  CltHost host;
  void SetUp() override {
    g_log.clear();
    host.Create(nullptr, {0, 0, 640, 480}, CLT_VISIBLE, 0);
  }
  // Rectangles are in the host's coordinates, for children of children too. The cast holds because
  // PROBE makes nothing but Probe objects.
  Probe* add(CltControl* parent, CltRect r, std::uint32_t id, std::uint32_t flags = CLT_VISIBLE) {
    return static_cast<Probe*>(parent->CreateChild(PROBE, r, flags, id));
  }
};

TEST_F(Tree, EdgesHitAndTheEarlierOfOverlappingSiblingsTakesTheMouseWhileTheLaterIsDrawnOnTop) {
  add(&host, {10, 10, 20, 20}, 1);
  add(&host, {15, 15, 30, 30}, 2);
  struct Case {
    // The right and bottom edges belong to a control: (20, 20) hits the first and (30, 30) the
    // second, while (31, 30) falls through to the host. At (16, 16) both contain the point and the
    // earlier one wins.
    int x, y;
    std::uint32_t id;  // 0: the host itself
  } cases[] = {{20, 20, 1}, {20, 15, 1}, {10, 10, 1}, {16, 16, 1}, {25, 25, 2}, {30, 30, 2}, {31, 30, 0}, {9, 10, 0}};
  for (const Case& c : cases) {
    CltControl* found = host.FindControlAt(c.x, c.y);
    ASSERT_TRUE(found);
    EXPECT_EQ(found == &host ? 0u : found->Id(), c.id) << c.x << "," << c.y;
  }
  host.HandleMessage(platform::WM_LBUTTONDOWN, 0, at(17, 17));
  CltBitmapView target;
  ASSERT_TRUE(target.CreateBackBuffer(nullptr, {0, 0, 640, 480}));
  host.Paint(target, {0, 0, 640, 480});
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1 down", "c1 draw", "c2 draw"}));
}

TEST_F(Tree, AChildOutsideItsParentIsDrawnOnlyWhenTheParentMeetsTheRectangle) {
  Probe* parent = add(&host, {0, 0, 100, 100}, 1);
  add(parent, {200, 200, 250, 250}, 2);
  add(&host, {300, 0, 320, 20}, 3, 0);  // not visible: its children are still painted
  add(host.LastChild(), {300, 0, 310, 10}, 4);
  CltBitmapView target;
  ASSERT_TRUE(target.CreateBackBuffer(nullptr, {0, 0, 640, 480}));
  // This rectangle meets the child but not its parent, whose 0 to 100 ends before 150, so the
  // whole branch is skipped. The next one meets both.
  host.Paint(target, {150, 150, 260, 260});
  EXPECT_TRUE(g_log.empty());
  host.Paint(target, {50, 50, 260, 260});
  host.Paint(target, {300, 0, 305, 5});
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1 draw", "c2 draw", "c4 draw"}));
  // The search goes into a control only if the point is inside it, so a child lying outside its
  // parent is out of reach of the mouse.
  EXPECT_EQ(host.FindControlAt(220, 220), &host);  // never hit either
}

TEST_F(Tree, TabAndTheArrowsCycleAmongTheFocusedControlsSiblings) {
  testing_support::Headless_Session session;
  platform::Window_Desc desc;
  desc.class_name = "TreeKeys";
  desc.proc = [&](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) {
    host.HandleMessage(m, wp, lp);
    return platform::def_window_proc(w, m, wp, lp);
  };
  const platform::Window window = platform::create_window(desc);
  platform::show_window(window, platform::Show::show);
  platform::set_focus(window);
  Probe* a = add(&host, {0, 0, 10, 10}, 1, CLT_FOCUSABLE);
  add(&host, {20, 0, 30, 10}, 2, 0);
  Probe* c = add(&host, {40, 0, 50, 10}, 3, CLT_FOCUSABLE);
  Probe* d = add(&host, {60, 0, 70, 10}, 4, CLT_FOCUSABLE);
  add(d, {60, 0, 65, 5}, 5, CLT_FOCUSABLE);  // a child is never reached from its parent's level
  platform::script_key_press(platform::VK_TAB);
  session.dispatch_pending();
  EXPECT_EQ(host.GetFocus(), nullptr) << "Tab with no focus does nothing";
  host.SetFocus(a);
  // Each step starts from the focus the last one left. Tab, Right and Down go forward, Shift+Tab,
  // Left and Up go back, and both directions wrap at the ends: Shift+Tab from a gives d.
  struct Step {
    int vk;
    bool shift;
    Probe* then;
  } steps[] = {{platform::VK_TAB, true, d},    {platform::VK_TAB, false, a},   {platform::VK_RIGHT, false, c},
               {platform::VK_DOWN, false, d},  {platform::VK_LEFT, false, c},  {platform::VK_UP, false, a},
               {platform::VK_UP, false, d},    {platform::VK_TAB, false, a}};
  for (const Step& s : steps) {
    if (s.shift) platform::script_key(platform::VK_SHIFT, true);
    platform::script_key_press(s.vk);
    if (s.shift) platform::script_key(platform::VK_SHIFT, false);
    session.dispatch_pending();
    EXPECT_EQ(host.GetFocus(), s.then) << s.vk << (s.shift ? " with Shift" : "");
  }
  EXPECT_EQ(host.FocusId(), 1u);
  // Alone among its siblings, a focusable control keeps the focus.
  host.SetFocus(d->FirstChild());
  platform::script_key_press(platform::VK_TAB);
  session.dispatch_pending();
  EXPECT_EQ(host.GetFocus(), d->FirstChild());
}

TEST_F(Tree, MovesAtTheSamePlaceSendNothingAndTheFirstAtTheOriginIsIgnored) {
  add(&host, {0, 0, 10, 10}, 1);
  add(&host, {20, 0, 30, 10}, 2);
  // The origin is inside c1, yet no enter is sent, as if the pointer had already been at (0, 0)
  // before the first move.
  host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(0, 0));
  EXPECT_TRUE(g_log.empty());
  host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(5, 5));
  host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(5, 5));
  host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(25, 5));
  // The second move to (5, 5) adds nothing, and a change of control sends the leave before the
  // enter.
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1 enter", "c1 leave", "c2 enter"}));
  // With a capture the captured control follows the pointer, entering and leaving itself.
  g_log.clear();
  host.SetCapture(host.FirstChild());
  host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(26, 5));
  host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(5, 5));
  // At (26, 5) the captured c1 gets the move though the pointer is over c2, and c2, entered before
  // the capture, is sent no leave. At (5, 5) the pointer comes inside c1, which gets the move
  // first and then the enter.
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1 move", "c1 move", "c1 enter"}));
  // A release over no control sends nothing.
  host.ReleaseCapture();
  g_log.clear();
  host.HandleMessage(platform::WM_LBUTTONUP, 0, at(700, 5));
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Tree, CommandsRouteUpToTheFirstControlThatTakesThem) {
  Probe* parent = add(&host, {0, 0, 100, 100}, 7);
  auto* button = static_cast<CltTextButton*>(parent->CreateChild(CLT_TEXT_BUTTON_CLASS, {0, 0, 50, 50},
                                                                 CLT_VISIBLE, 9));
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->RouteCommand(0, nullptr));
  EXPECT_EQ(g_log, (std::vector<std::string>{"c7 command 9"}));
  // A control that already has a host cannot be created again under a parent.
  EXPECT_EQ(button->Create(parent, {0, 0, 1, 1}, 0, 1), nullptr);
  EXPECT_FALSE(host.RemoveChild(button)) << "not the host's child";
  EXPECT_TRUE(parent->RemoveChild(button));
  EXPECT_EQ(parent->FirstChild(), nullptr);
}

// A picture prototype whose pictures count their ends.
int g_images_freed = 0;
class Counted_Image : public CltImage {
 public:
  ~Counted_Image() override { ++g_images_freed; }
};
// LoadFile asks the prototype for the image it fills, so the pictures are counted ones. The
// prototype itself derives from CltImage and not from Counted_Image, so the end of the temporary
// passed in is not counted.
class Counted_Prototype : public CltImage {
 public:
  std::unique_ptr<CltImage> NewInstance() const override { return std::make_unique<Counted_Image>(); }
};

TEST(BitmapViews, SharingWithItselfChangesNothingAndTwoSharersFreeTheBitmapOnce) {
  g_images_freed = 0;
  {
    CltBitmapView a, b;
    a.LoadFile(Counted_Prototype(), SKARN_LAUNCHER_DATA "/close.tga");
    ASSERT_TRUE(a.Image() && a.Image()->m_nWidth > 0);
    // With one reference held, letting go of the old picture before taking the new one would free
    // it here.
    a.Share(a);
    EXPECT_EQ(a.Refs(), 1);
    b.Share(a);
    EXPECT_EQ(a.Refs(), 2);
    EXPECT_EQ(a.Image(), b.Image());
    a.Release();
    EXPECT_EQ(g_images_freed, 0);
    EXPECT_EQ(b.Refs(), 1);
  }
  // a had already let go, so leaving the scope ends the picture through b alone: one, not two.
  EXPECT_EQ(g_images_freed, 1);
  // A file no loader reads leaves a usable, empty view.
  CltBitmapView missing;
  EXPECT_FALSE(missing.LoadFile(CltDibImage(), SKARN_LAUNCHER_DATA "/no-such.tga"));
  // After a failed load Image() still gives an image, 0 wide, instead of null.
  ASSERT_TRUE(missing.Image());
  EXPECT_EQ(missing.Image()->m_nWidth, 0);
}

TEST(Host, DeletingItDeletesTheTreeAndPlaysNoSound) {
  g_images_freed = 0;
  const std::size_t sounds = clt_StartedSounds().size();
  CltBitmapView view;
  view.LoadFile(Counted_Prototype(), SKARN_LAUNCHER_DATA "/close.tga");
  auto* host = new CltHost;
  host->Create(nullptr, {0, 0, 100, 100}, CLT_VISIBLE, 0);
  auto* button = static_cast<CltImageButton*>(
      host->CreateChild(CLT_IMAGE_BUTTON_CLASS, {}, CLT_VISIBLE | CLT_FOCUSABLE, 5));
  button->SetCells(view, view.Image(), {}, {}, {});
  button->SetSound(SKARN_LAUNCHER_DATA "/HOVER");
  auto* title = static_cast<CltTitleBar*>(button->CreateChild(CLT_TITLE_BAR_CLASS, {0, 0, 5, 5}, CLT_VISIBLE, 6));
  title->SetLook(view, CltString("x"), nullptr);
  host->SetFocus(button);
  platform::null_audio_render(22050);  // the focus sound has ended
  const std::size_t after_focus = clt_StartedSounds().size();
  EXPECT_EQ(after_focus, sounds + 1) << "taking the focus plays the button's sound";
  EXPECT_EQ(view.Refs(), 3);
  // The focused button goes down with the host. Losing the focus in this way must not start its
  // sound again, and the title bar, a child of the button, has to go with it.
  delete host;
  EXPECT_EQ(view.Refs(), 1) << "the button and the title bar let go of the picture";
  EXPECT_EQ(clt_StartedSounds().size(), after_focus);
  view.Release();
  EXPECT_EQ(g_images_freed, 1);
}

// ---- Controls ---------------------------------------------------------------------------------

// A 32-bit picture of one colour (blue, green, red, alpha).
void fill(CltImage& image, int w, int h, std::uint32_t bgra) {
  ASSERT_TRUE(image.Create(*clt_BuiltInFormat(PF_BGRA32), w, h, 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.PixelAddress(x, y);
      for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(bgra >> (8 * k));
    }
}

std::uint32_t pixel(const CltImage& image, int x, int y) {
  const std::uint8_t* p = image.PixelAddress(x, y);
  // The inverse of fill. The alpha byte is made unsigned before the shift, since 0x80 or more
  // shifted by 24 does not fit a signed int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

TEST(TextButton, ItsMaskIsTheHalvedDrawingAndItsTextColourIsTheStateColourScaled) {
  CltHost host;
  host.Create(nullptr, {0, 0, 640, 480}, CLT_VISIBLE, 0);
  CltImage normal, pressed, focused;
  fill(normal, 240, 60, 0);  // alpha 0: the plates leave the target as it is
  fill(pressed, 240, 60, 0);
  fill(focused, 240, 60, 0);
  auto* button = static_cast<CltTextButton*>(host.CreateChild(CLT_TEXT_BUTTON_CLASS, {100, 50, 0, 0},
                                                              CLT_VISIBLE | CLT_FOCUSABLE, 101));
  const CltFont font{"DejaVuSans.ttf", 30};
  button->Setup(font, CltString("Play"), &normal, &pressed, &focused);
  // The rectangle given had no size; it comes from the 240 x 60 plates. The mask leaves out 10
  // pixels on each side, hence 220 x 40.
  EXPECT_EQ(button->Bounds().Width(), 240);
  EXPECT_EQ(button->Bounds().Height(), 60);
  ASSERT_EQ(button->Mask().m_nWidth, 220);
  ASSERT_EQ(button->Mask().m_nHeight, 40);
  // The drawing, made here at 440 x 80 from (0, 3) and averaged by 2 x 2 blocks.
  std::vector<std::uint8_t> big(440 * 80, 0);
  ASSERT_TRUE(platform::draw_text_coverage({big.data(), 440, 80, 440}, "DejaVuSans.ttf", 30, "Play", {0, 3, 440, 83},
                                           true));
  int full = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 220; ++x) {
      // The mean is rounded down, so 255 comes out only where all four pixels of the block are
      // fully covered.
      const int sum = big[(2 * y) * 440 + 2 * x] + big[(2 * y) * 440 + 2 * x + 1] + big[(2 * y + 1) * 440 + 2 * x] +
                      big[(2 * y + 1) * 440 + 2 * x + 1];
      ASSERT_EQ(*button->Mask().PixelAddress(x, y), sum / 4) << x << "," << y;
      full += sum / 4 == 255;
    }
  ASSERT_GT(full, 0);
  // Over black, a fully covered pixel shows (c * 255) >> 8 of the text colour c, and the
  // text colour is each byte of the state colour scaled by 255/256: 255 as 254, 173 as 172.
  struct Case {
    bool pressed;
    // Worked out: 172, 163 and 82 give 171, 162 and 81 in blue, green and red; the pressed 254
    // gives 253 in all three, which the factor 0x010101 spreads over the bytes.
    std::uint32_t drawn;  // at a full pixel: blue, green, red
  } cases[] = {{false, ((172 * 255) >> 8) | ((163 * 255) >> 8) << 8 | ((82 * 255) >> 8) << 16},
               {true, ((254 * 255) >> 8) * 0x010101u}};
  for (const Case& c : cases) {
    if (c.pressed) button->OnLButtonDown(0, 110, 60);
    CltBitmapView target;
    ASSERT_TRUE(target.CreateBackBuffer(nullptr, {0, 0, 640, 480}));
    host.Paint(target, {0, 0, 640, 480});
    // Mask pixel (x, y) is looked for at (111 + x, 61 + y), 11 in from the button's corner at
    // (100, 50). Each full pixel replaces the one before, so the last in row order is compared,
    // without its alpha.
    std::uint32_t brightest = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 220; ++x)
        if (*button->Mask().PixelAddress(x, y) == 255) brightest = pixel(*target.Image(), 111 + x, 61 + y) & 0xFFFFFF;
    EXPECT_EQ(brightest, c.drawn) << c.pressed;
    // (105, 55) is on the button but in the margin around the mask, where only the plates with
    // alpha 0 are drawn.
    EXPECT_EQ(pixel(*target.Image(), 105, 55) & 0xFFFFFF, 0u) << "no text outside the mask";
  }
}

TEST(Buttons, PressAndReleaseOutsideRouteNothingAndADoubleClickRoutesTwice) {
  for (const bool focusable : {true, false}) {
    g_log.clear();
    CltHost host;
    host.Create(nullptr, {0, 0, 640, 480}, CLT_VISIBLE, 0);
    Probe* parent = static_cast<Probe*>(host.CreateChild(PROBE, {0, 0, 640, 480}, CLT_VISIBLE, 1));
    auto* button = static_cast<CltButton*>(
        parent->CreateChild(CLT_TEXT_BUTTON_CLASS, {10, 10, 50, 30}, CLT_VISIBLE | (focusable ? CLT_FOCUSABLE : 0), 42));
    host.HandleMessage(platform::WM_LBUTTONDOWN, 0, at(20, 20));
    EXPECT_EQ(button->State(), CltButton::PRESSED);
    // The pointer leaves before the release, so the press is given up; a focusable button stays
    // highlighted afterwards and another goes back to normal.
    host.HandleMessage(platform::WM_MOUSEMOVE, 0, at(200, 200));
    host.HandleMessage(platform::WM_LBUTTONUP, 0, at(200, 200));
    EXPECT_EQ(button->State(), focusable ? CltButton::HIGHLIGHTED : CltButton::NORMAL) << focusable;
    std::vector<std::string> commands;
    for (const auto& line : g_log)
      if (line.find("command") != std::string::npos) commands.push_back(line);
    EXPECT_TRUE(commands.empty()) << focusable;
    g_log.clear();
    // Windows sends the second press of a double click as WM_LBUTTONDBLCLK in place of
    // WM_LBUTTONDOWN. The button has to take it as a press, or the second release would route
    // nothing.
    for (std::uint32_t m : {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP, platform::WM_LBUTTONDBLCLK,
                            platform::WM_LBUTTONUP})
      host.HandleMessage(m, 0, at(20, 20));
    commands.clear();
    for (const auto& line : g_log)
      if (line.find("command") != std::string::npos) commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"c1 command 42", "c1 command 42"})) << focusable;
  }
}

TEST(ImageButton, WithoutCellsTheWholePictureIsDrawnLeavingOutTheKeyColour) {
  CltHost host;
  host.Create(nullptr, {0, 0, 100, 100}, CLT_VISIBLE, 0);
  // BACK has an alpha of its own, so a keyed pixel must leave all four bytes of the target alone,
  // not just the colour.
  constexpr std::uint32_t KEY = 0xFF00FF00, INK = 0xFF2040C0, BACK = 0x11223344;
  CltBitmapView view;
  // The file only gives the view an image to work on; fill makes it anew as 4 x 3.
  view.LoadFile(CltDibImage(), SKARN_LAUNCHER_DATA "/close.tga");
  CltImage& picture = *view.Image();
  fill(picture, 4, 3, INK);
  // One keyed pixel in each row, in a pattern that changes when the picture is mirrored either
  // way, so a flipped copy fails.
  for (auto [x, y] : {std::pair{0, 1}, {3, 0}, {2, 2}}) {
    std::uint8_t* p = picture.PixelAddress(x, y);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(KEY >> (8 * k));
  }
  auto* button = static_cast<CltImageButton*>(host.CreateChild(CLT_IMAGE_BUTTON_CLASS, {}, CLT_VISIBLE, 5));
  // Empty cells stand for the whole picture, which also gives the button its size, since the
  // rectangle at creation was empty.
  button->SetCells(view, &picture, {}, {}, {});
  button->SetPosition(10, 20);
  EXPECT_EQ(button->Bounds().left, 10);
  EXPECT_EQ(button->Bounds().Width(), 4);
  EXPECT_EQ(button->Bounds().Height(), 3);
  CltBitmapView target;
  ASSERT_TRUE(target.CreateBackBuffer(nullptr, {0, 0, 100, 100}));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      for (int k = 0; k < 4; ++k) target.Image()->PixelAddress(x, y)[k] = static_cast<std::uint8_t>(BACK >> (8 * k));
  host.Paint(target, {0, 0, 100, 100});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool keyed = (x == 0 && y == 1) || (x == 3 && y == 0) || (x == 2 && y == 2);
      EXPECT_EQ(pixel(*target.Image(), 10 + x, 20 + y), keyed ? BACK : INK) << x << "," << y;
    }
}

TEST(TitleBar, DraggingKeepsTheGrabbedPointUnderThePointer) {
  testing_support::Headless_Session session;
  CltWindowHost host;
  platform::Window_Desc desc;
  desc.class_name = "TitleDrag";
  desc.rect = {0, 0, 500, 400};
  desc.proc = [&](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) {
    host.HandleMessage(m, wp, lp);
    return platform::def_window_proc(w, m, wp, lp);
  };
  const platform::Window window = platform::create_window(desc);
  platform::show_window(window, platform::Show::show);
  ASSERT_TRUE(platform::make_borderless_at(window, 262, 184));
  platform::set_focus(window);
  host.Create(nullptr, {0, 0, 500, 400}, CLT_VISIBLE, 0);
  host.AttachWindow(window);
  auto* bar = static_cast<CltTitleBar*>(host.CreateChild(CLT_TITLE_BAR_CLASS, {0, 0, 500, 30}, CLT_VISIBLE, 0xE003));
  ASSERT_TRUE(bar);
  // The pointer's places on the desktop, given to the window as its places in the window; a
  // steady pace brings the same place in the window twice.
  const platform::Point grab{300, 200};
  const auto pointer_to = [&](platform::Point p) {
    // Asked for anew on each call, because the window moves during the drag and the same desktop
    // point then has other window coordinates.
    const platform::Point w = platform::window_position(window);
    platform::script_mouse_move(p.x - w.x, p.y - w.y);
    session.dispatch_pending();
  };
  pointer_to(grab);
  platform::script_button(1, true);
  session.dispatch_pending();
  // The window moves with the pointer, so (360, 255) and (410, 305) both arrive as (88, 66) in the
  // window, and the second must still move it by 50. The repeated (460, 355) must move nothing,
  // and (-40, 10) takes the window's x below zero, to -78.
  const platform::Point path[] = {{310, 205}, {360, 255}, {410, 305}, {460, 355}, {460, 355}, {200, 100}, {-40, 10}};
  for (const platform::Point p : path) {
    pointer_to(p);
    const platform::Point w = platform::window_position(window);
    EXPECT_EQ(w.x, 262 + p.x - grab.x) << p.x;
    EXPECT_EQ(w.y, 184 + p.y - grab.y) << p.y;
  }
  platform::script_button(1, false);
  session.dispatch_pending();
  pointer_to({500, 500});
  EXPECT_EQ(platform::window_position(window).x, 262 - 40 - grab.x) << "released: the window stays";
}

}  // namespace

namespace {

// Drawing surfaces: selections undone in their order, copies between window origins, text
// measured as it is laid out.
TEST(CltDC, SelectionsAreUndoneInOrderAndCopiesHonourEachOrigin) {
  CltImage a, b;
  fill(a, 4, 4, 0xFF010203);
  fill(b, 4, 4, 0xFF0A0B0C);
  const CltFont f1{"DejaVuSans.ttf", 15}, f2{"DejaVuSans-Bold.ttf", 15};
  {
    CltDC dc;
    dc.CreateScreenCompatible();
    ASSERT_TRUE(dc.Handle());
    dc.SelectBitmap(&a);
    dc.SelectBitmap(&b);
    dc.SelectFont(&f1);
    dc.SelectFont(&f2);
    dc.SelectFont(nullptr);  // nothing
    EXPECT_EQ(dc.Handle()->bitmap, &b);
    EXPECT_EQ(dc.Handle()->font, &f2);
    dc.RestoreBitmap();
    EXPECT_EQ(dc.Handle()->bitmap, &a);
    // One restore leads back to f1, so selecting null above put nothing on the stack.
    dc.RestoreFont();
    EXPECT_EQ(dc.Handle()->font, &f1);
    // Release undoes the newest selection of each stack, then drops the context it made.
    dc.Release();
    EXPECT_EQ(dc.Handle(), nullptr);
    dc.RestoreBitmap();  // nothing without a context
  }
  // A context the wrapper did not make survives it, its selections undone.
  CltDeviceContext kept;
  {
    // The destructor undoes the selection and leaves the context itself alone, since it was handed
    // in and not made by the wrapper.
    CltDC over(&kept);
    over.SelectBitmap(&a);
  }
  EXPECT_EQ(kept.bitmap, nullptr);

  CltDC from, to;
  from.CreateScreenCompatible();
  to.CreateScreenCompatible();
  from.SelectBitmap(&a);
  to.SelectBitmap(&b);
  from.Handle()->origin_x = 10, from.Handle()->origin_y = 20;  // a's (0, 0) is (10, 20)
  to.Handle()->origin_x = -1, to.Handle()->origin_y = 0;
  std::uint8_t* p = a.PixelAddress(1, 1);
  p[0] = 0x77;
  // A place in a context less its origin is the pixel in the bitmap. The source (11, 21) is a's
  // (1, 1); the target (0, 0) with origin (-1, 0) is b's (1, 0). So a's pixels 1 to 2 both ways
  // land in b's columns 1 to 2, rows 0 to 1.
  EXPECT_EQ(to.BitBlt(0, 0, 2, 2, from.Handle(), 11, 21), 1);
  EXPECT_EQ(pixel(b, 1, 0), pixel(a, 1, 1));
  EXPECT_EQ(pixel(b, 0, 0), 0xFF0A0B0Cu) << "left of the copy stays";
  EXPECT_EQ(pixel(b, 2, 1), pixel(a, 2, 2));
  EXPECT_EQ(to.BitBlt(0, 0, 1, 1, nullptr, 0, 0), 0);
  // Measuring: the rectangle takes the line's width and height.
  CltDC text;
  text.CreateScreenCompatible();
  text.SelectFont(&f2);
  // An empty rectangle with a corner away from 0: measuring keeps left and top and sets right and
  // bottom from them.
  CltRect r{25, 6, 25, 6};
  int w = 0, h = 0;
  ASSERT_TRUE(platform::measure_text_coverage("DejaVuSans-Bold.ttf", 15, "Play", w, h));
  EXPECT_EQ(text.DrawText(CltString("Play"), r, CLT_DT_CALCRECT), h);
  EXPECT_EQ(r.right, 25 + w);
  EXPECT_EQ(r.bottom, 6 + h);
  EXPECT_GT(w, 0);
}

}  // namespace
