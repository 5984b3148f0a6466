// Screen information files, the easy panel's scaling and rollovers, the screen and dialog
// bases, and the message and list choice dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/dialog_panel.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"
#include "ui/screen_panel.h"
#include "ui/sin_file.h"
#include "ui/tests/panel_fixture.h"

namespace {

// Tests the screen information parser on plain strings, then the easy screen and its dialogs on a
// running panel system. Ez_Fixture lays an Ez_Screen over the render area of Panel_Fixture and
// makes it the current panel, so the dialogs opened on it have a live owner. A button press enters
// the dialog's action, which reports to the owner's action, where Ez_Screen notes the sender's
// name and the code for the test to compare. Hooks and the object list sources outlive a single
// test, so each TearDown puts back what its tests replaced.
const char* const FULL_SIN =
    "background1 back800 none 50100 -1\n"
    "background2 back1024\nnone 50101 -1\n"
    "background3 back1280 none 50102 -1\n"
    "palette pal 50500 cursor mcursors 51000 shade x 30 controls ctrl 50760 popup dlg 50010\n"
    "placement 1 colour 42 bevel 1 2 3 4 5 6\n"
    "text 255 255 0 shadow 1 2 3 highlight 256 257 -1 hshadow 0 0 0 selected 9 8 7 sshadow 6 5 4\n";

TEST(Screen_Info, FullFileAcrossLines) {
  screen_info info;
  // The result counts the words read, labels included: 15 for the three backgrounds, 15 for the
  // five groups from palette to popup, 11 for placement, colour and bevel, and 24 for the six
  // colour groups, 65 in all. The line break inside the second background makes no difference to
  // the count.
  EXPECT_EQ(parse_screen_info(FULL_SIN, std::strlen(FULL_SIN), info), 65);
  EXPECT_EQ(info.backgrounds[0].name, "back800");
  EXPECT_EQ(info.backgrounds[1].id, 50101);
  EXPECT_EQ(info.backgrounds[2].second_id, -1);
  EXPECT_EQ(info.palette_id, 50500);
  EXPECT_EQ(info.cursor_name, "mcursors");
  EXPECT_EQ(info.shade_level, 30);
  EXPECT_EQ(info.control_shape_id, 50760);
  EXPECT_EQ(info.popup_name, "dlg");
  EXPECT_EQ(info.placement, 1);
  EXPECT_EQ(info.colour, 42);
  EXPECT_EQ(info.bevel[5], 6);
  EXPECT_EQ(info.text.red, 255);
  EXPECT_EQ(info.text.blue, 0);
  EXPECT_EQ(info.selected_shadow.blue, 4);
}

TEST(Screen_Info, PartialAndBadTexts) {
  struct Case {
    const char* text;
    int tokens;
  } cases[] = {
      {"", 0},
      {"   \n\t", 0},
      {"label", 1},
      {"b1 a b 5 6", 5},
      {"b1 a b x 6", 3},     // a word where a number belongs ends the scan
      {"b1 a b 5", 4},
      {"b1 a b -7 +8 b2", 6},
  };
  for (const Case& c : cases) {
    // A fresh structure per case keeps values of the previous text out of the next scan.
    screen_info info;
    // A text that stops halfway is not refused, it just yields a smaller count: "b1 a b 5" gives
    // 4, and in "b1 a b -7 +8 b2" the label of the next group already counts, which makes 6.
    EXPECT_EQ(parse_screen_info(c.text, std::strlen(c.text), info), c.tokens) << c.text;
  }
  screen_info info;
  parse_screen_info("b1 a b -7 +8", 12, info);
  EXPECT_EQ(info.backgrounds[0].id, -7);
  EXPECT_EQ(info.backgrounds[0].second_id, 8);
  EXPECT_EQ(info.backgrounds[1].name, "none");   // untouched defaults
}

TEST(Screen_Info, ZeroByteEndsTheText) {
  const char text[] = "b1 a b 5\0 6";
  screen_info info;
  // The size passed covers the bytes behind the embedded zero as well, so a parser that went by
  // length alone would also read the 6 and answer 5.
  EXPECT_EQ(parse_screen_info(text, sizeof text, info), 4);
}

TEST(Screen_Info, LongNamesAreCut) {
  std::string text = "b1 " + std::string(400, 'n') + " b 1 2";
  screen_info info;
  // The 400 letters are consumed as one word although 259 are stored. If the rest of the name were
  // left in the text, it would be taken as the second name and the count would fall short of 5.
  EXPECT_EQ(parse_screen_info(text.data(), text.size(), info), 5);
  EXPECT_EQ(info.backgrounds[0].name.size(), 259u);
}

TEST(Screen_Info, NamesAndExtensions) {
  EXPECT_TRUE(sin_is_none("NoNe"));
  EXPECT_FALSE(sin_is_none("nonesuch"));
  EXPECT_EQ(sin_file_name("xmain", ".sin"), "xmain.sin");
  // The default extension is added to a bare name; a name that already has one keeps it, even a
  // different one.
  EXPECT_EQ(sin_file_name("xmain.txt", ".sin"), "xmain.txt");
}

// An easy screen that writes down what reaches its action before closing popups.
class Ez_Screen : public screen_panel {
 public:
  explicit Ez_Screen(const char* n) : screen_panel(n) {}
  intptr_t action(panel* from, int code, intptr_t v1, intptr_t v2) override {
    // The name is copied into a string before the base class runs, because the base may close the
    // popup that sent the action. A stored panel pointer would be of no use to the test after
    // that.
    seen.push_back({from ? (from->get_name() ? from->get_name() : "?") : "", code});
    return screen_panel::action(from, code, v1, v2);
  }
  std::vector<std::pair<std::string, int>> seen;
};

class Ez_Fixture : public Panel_Fixture {
 protected:
  void SetUp() override {
    Panel_Fixture::SetUp();
    // A hook that does nothing takes the place of the screen fade while the screens of these tests
    // are switched.
    set_screen_fade_hook([](KVO_Draw_Area*, int, const void*) {});
    // Gives each of the dialog button string ids a distinct text, "B4001" and so on, so that a
    // test can tell from a button's text which id it was built with.
    for (int id : {4001, 4002, 4003, 4004, 4005, 4007}) strings[id] = "B" + std::to_string(id);
    ez = new Ez_Screen("Ez Screen");
    ASSERT_TRUE(ez->setup(area, nullptr, -1));
    ASSERT_EQ(the_panel_system.set_current_panel("Ez Screen", 0), 1);
  }
  void TearDown() override {
    // Destroys that were put off must be carried out while the panel system and the draw area
    // still exist; the base TearDown shuts both down.
    ui::flush_deferred_destroys();
    set_screen_fade_hook(nullptr);
    Panel_Fixture::TearDown();
  }
  Ez_Screen* ez = nullptr;
};

TEST_F(Ez_Fixture, ScreenCoversTheArea) {
  EXPECT_EQ(ez->get_width(), W);
  EXPECT_EQ(ez->get_height(), H);
  EXPECT_EQ(ez->get_design_width(), W);
  EXPECT_EQ(ez->bevel_look, 0);   // no information file read
}

TEST_F(Ez_Fixture, CreatedControlsAreScaledFromTheDesignSpace) {
  ez->set_design_size(512, 384);   // 640 x 480 is 1.25 times that
  pnl_btn* b = nullptr;
  // Position and size are both multiplied by 1.25: 320 becomes 400 and 240 becomes 300. The height
  // 30 gives 37.5, and the fraction is dropped to 37.
  ASSERT_EQ(ez->create_button(ez, &b, "Go", nullptr, 320, 240, 100, 30, 0, -1, 5), 1);
  EXPECT_EQ(b->get_x(), 400);
  EXPECT_EQ(b->get_y(), 300);
  EXPECT_EQ(b->get_width(), 125);
  EXPECT_EQ(b->get_height(), 37);
  EXPECT_EQ(b->get_state_value(), 5);
}

TEST_F(Ez_Fixture, RolloverTableHoldsSeventyEntries) {
  pnl_txt* t = nullptr;
  ASSERT_TRUE(ez->create_label(ez, &t, "x", 0, 0, 10, 10, 0, 0, 0, 0));
  // One add more than the table holds: the 71st must be ignored, not written past the end or put
  // in place of an earlier entry's count.
  for (int i = 0; i < 71; ++i) ez->add_rollover(t, i, -1);
  EXPECT_EQ(ez->get_rollover_count(), 70);
}

TEST_F(Ez_Fixture, RolloverSoundPlaysOncePerEntry) {
  pnl_btn* b = nullptr;
  ASSERT_TRUE(ez->create_button(ez, &b, "A", nullptr, 10, 10, 100, 30, 0, -1, 0));
  int plays = 0;
  ui::host::app_hooks().play_sound_index = [&](int) { ++plays; };
  ez->add_rollover(b, -1, 35);
  ez->handle_mouse_move(20, 20, 0, 0);
  // The second move stays inside the button, so the entry is still the current one and no new
  // sound is due. Leaving for 300,300 ends that, and coming back plays the sound again.
  ez->handle_mouse_move(30, 25, 0, 0);
  EXPECT_EQ(plays, 1);
  ez->handle_mouse_move(300, 300, 0, 0);
  ez->handle_mouse_move(20, 20, 0, 0);
  EXPECT_EQ(plays, 2);
}

TEST_F(Ez_Fixture, DialogIsCentredModalAndGivesFocusBack) {
  auto* d = new dialog_panel("Test Dialog");
  ASSERT_TRUE(d->setup(area, ez, 200, 100, nullptr, -1, 1));
  EXPECT_EQ(d->get_x(), 220);   // 640 / 2 - 100
  EXPECT_EQ(d->get_y(), 190);
  EXPECT_EQ(the_panel_system.get_modal_panel(), d);
  EXPECT_EQ(ez->get_focused_child(), d);
  auto* upper = new dialog_panel("Upper Dialog");
  ASSERT_TRUE(upper->setup(area, d, 50, 50, nullptr, -1, 1));
  // Modality nests: the newest dialog holds it, and destroying that dialog hands it back to the
  // one beneath, then to nobody. The dialogs are destroyed from the top down for this.
  EXPECT_EQ(the_panel_system.get_modal_panel(), upper);
  the_panel_system.destroy_panel("Upper Dialog");
  EXPECT_EQ(the_panel_system.get_modal_panel(), d);
  the_panel_system.destroy_panel("Test Dialog");
  EXPECT_EQ(the_panel_system.get_modal_panel(), nullptr);
}

TEST_F(Ez_Fixture, ADialogOutlivingTheControlItTookTheFocusFromGivesNoFocusBack) {
  // A screen that deletes its own controls before the base deletes its open dialogs: the
  // dialog must not hand the focus back to a deleted edit box.
  pnl_edit* edit = nullptr;
  ASSERT_TRUE(ez->create_edit(ez, &edit, "name", 20, 0, 10, 10, 100, 20, 0, 0, 0, 0));
  ez->set_focused_child(edit);
  auto* d = new dialog_panel("Question");
  ASSERT_TRUE(d->setup(area, ez, 200, 100, nullptr, -1, 1));
  ASSERT_EQ(d->previously_focused, edit);
  // Deleting the edit box has to clear the dialog's pointer to it at once. The later destroy reads
  // previously_focused, and a stale value there would put the focus on freed memory.
  delete edit;
  EXPECT_EQ(d->previously_focused, nullptr);
  the_panel_system.destroy_panel("Question");
  EXPECT_EQ(ez->get_focused_child(), nullptr);
}

// One button set: the type passed to setup, the string ids of its buttons from left to right, and
// the index of the button that answers to Escape.
struct Set_Case {
  int type;
  std::vector<int> texts;
  int escape_button;   // -1 none
};

TEST_F(Ez_Fixture, MessageDialogButtonSets) {
  const Set_Case cases[] = {
      {0, {4001}, -1},
      {1, {4001, 4002}, 1},
      {2, {4003, 4004}, 1},
      {3, {4005, 4007}, 1},
      {4, {4003, 4004, 4002}, 2},
  };
  for (const Set_Case& c : cases) {
    auto* d = new MessageDialog("Box");
    ASSERT_EQ(d->setup(ez, nullptr, -1, 400, 200, c.type, "Hello", 120, 30, 1, 1), 1) << c.type;
    const int n = int(c.texts.size());
    for (int i = 0; i < 3; ++i) {
      pnl_btn* b = d->buttons[size_t(i)];
      // Slots beyond the size of the set must stay null, since callers can tell from that which
      // buttons exist.
      if (i >= n) {
        EXPECT_EQ(b, nullptr);
        continue;
      }
      ASSERT_NE(b, nullptr);
      const char* first = nullptr;
      const char* second = nullptr;
      b->get_text(0, &first, &second);
      EXPECT_EQ(std::string(first), "B" + std::to_string(c.texts[size_t(i)])) << c.type << " " << i;
      // For type 0 the expected index is -1, which no i equals, so the single button must not have
      // the Escape hotkey.
      EXPECT_EQ(b->hotkey == ui::VK_ESCAPE, i == c.escape_button) << c.type << " " << i;
      // The space left over is split evenly before, between and after the buttons. With a width of
      // 400, one button gets gaps of 140, two get 160 / 3 = 53, and three get 40 / 4 = 10.
      const int gap = (400 - n * 120) / (n + 1);
      EXPECT_EQ(b->get_x() - d->get_x(), gap + i * (120 + gap));
      EXPECT_EQ(b->get_y() - d->get_y(), 200 - 30 - 7);
    }
    EXPECT_EQ(d->get_focused_child(), d->buttons[0]);
    // The name "Box" must be free again before the next round builds a dialog with it.
    delete d;
  }
  auto* bad = new MessageDialog("Box");
  EXPECT_EQ(bad->setup(ez, nullptr, -1, 400, 200, 5, "x", 120, 30, 1, 1), 0);
  delete bad;
}

TEST(Message_Dialog_Layout, NarrowDialogHasNoGap) {
  // Two buttons of 120 need 240, more than the 200 there are, so the gap is held at 0 instead of
  // going negative. The second button then starts at 120 and runs past the dialog's edge.
  EXPECT_EQ(MessageDialog::button_x(200, 2, 120, 0), 0);
  EXPECT_EQ(MessageDialog::button_x(200, 2, 120, 1), 120);
  EXPECT_EQ(MessageDialog::button_x(400, 3, 120, 2), 10 + 2 * 130);
  EXPECT_EQ(MessageDialog::button_count(5), 0);
}

TEST_F(Ez_Fixture, PopupsReportTheButtonAndClose) {
  ui::Dispatch_Guard guard;
  ASSERT_EQ(ez->popup_yes_no_cancel_dialog("Sure?", nullptr, 400, 200), 1);
  auto* d = static_cast<MessageDialog*>(the_panel_system.find_panel("YesNoCancelDialog"));
  ASSERT_NE(d, nullptr);
  // Passes the third button to the dialog as if it had been pressed. The owner receives the index
  // of that button, 2, and not the press code 1.
  d->action(d->buttons[2], 1, 0, 0);
  ASSERT_EQ(ez->seen.size(), 1u);
  EXPECT_EQ(ez->seen[0], (std::pair<std::string, int>{"YesNoCancelDialog", 2}));
  // The name is already free while the dispatch guard is still in force, so a handler could open
  // the same popup again.
  EXPECT_EQ(the_panel_system.find_panel("YesNoCancelDialog"), nullptr);
}

TEST_F(Ez_Fixture, OkPopupReplacesAnOpenOne) {
  ASSERT_EQ(ez->popup_ok_dialog("one", nullptr, 300, 100, 0), 1);
  ASSERT_EQ(ez->popup_ok_dialog("two", nullptr, 300, 100, 0), 1);
  auto* box = static_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
  ASSERT_NE(box, nullptr);
  // The box found under the standard name carries the second text, so the first one was really
  // replaced and not just covered.
  EXPECT_STREQ(box->text->get_line_text(0), "two");
  EXPECT_EQ(the_panel_system.get_modal_panel(), box);
  // A second yes/no box under the standard name leaves the first one registered.
  ASSERT_EQ(ez->popup_yes_no_dialog("q1", nullptr, 300, 100), 1);
  panel* yes_no = the_panel_system.find_panel("YesNoDialog");
  ez->popup_yes_no_dialog("q2", nullptr, 300, 100);
  EXPECT_EQ(the_panel_system.find_panel("YesNoDialog"), yes_no);
}

TEST_F(Ez_Fixture, EscapeAnswersTheLastButton) {
  ASSERT_EQ(ez->popup_yes_no_dialog("Quit?", "QuitDialog", 400, 200), 1);
  auto* d = static_cast<MessageDialog*>(the_panel_system.find_panel("QuitDialog"));
  ASSERT_NE(d, nullptr);
  {
    ui::Dispatch_Guard guard;
    ez->handle_message(window, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    ez->handle_message(window, ui::WM_KEYUP, ui::VK_ESCAPE, 0);
  }
  std::vector<int> answers;
  // Other panels may report to the screen as well, so the answers of this box are picked out by
  // name. A key down and a key up together must give one answer.
  for (const auto& s : ez->seen)
    if (s.first == "QuitDialog") answers.push_back(s.second);
  EXPECT_EQ(answers, std::vector<int>{1});
  // A box under the caller's own name stays until the caller deletes it.
  EXPECT_NE(the_panel_system.find_panel("QuitDialog"), nullptr);
}

TEST_F(Ez_Fixture, GetTextBoundsTheBuffer) {
  auto* d = new MessageDialog("Box");
  ASSERT_EQ(d->setup(ez, nullptr, -1, 600, 200, 0, "", 120, 30, 0, 1), 1);
  const char* lines[] = {"abc", "de", "fghij"};
  d->text->set_text_lines(lines, 3);
  char buf[10] = "";
  EXPECT_EQ(d->get_text(buf, sizeof buf), 1);
  // "abc" and "de" with their line ends take 7 characters. "fghij" would bring that to 13, more
  // than the ten bytes hold, so the line is left out whole instead of being cut.
  EXPECT_STREQ(buf, "abc\nde\n");
  const char* long_first[] = {"abcdefgh", "x"};
  d->text->set_text_lines(long_first, 2);
  char empty[10] = "";
  EXPECT_EQ(d->get_text(empty, sizeof empty), 1);
  EXPECT_STREQ(empty, "");
  char held[10] = "1234567";   // a buffer that already holds text is never overrun
  d->text->set_text_lines(lines, 3);
  // Text already in the buffer counts against the limit: 7 characters and the 4 of the first line
  // would make 11, too many for ten bytes.
  EXPECT_EQ(d->get_text(held, sizeof held), 1);
  EXPECT_LT(std::strlen(held), sizeof held);
  EXPECT_EQ(d->get_text(nullptr, 10), 0);
  delete d;
}

TEST_F(Ez_Fixture, ListChoiceReportsTheLine) {
  const char* lines[] = {"alpha", "beta", "gamma"};
  auto* d = new ListChoiceDialog("Pick");
  ASSERT_EQ(d->setup(ez, nullptr, -1, 310, 400, 10, 10, 290, 25, "", 10, 45, 270, 305, lines, 3, 1, 10, 160, 360,
                     140, 30),
            1);
  EXPECT_EQ(d->caption, nullptr);
  EXPECT_EQ(d->get_selected_line(), 1);
  // The starting line is known from setup, but the text is not there until OK is pressed.
  EXPECT_EQ(d->get_selected_text(), nullptr);
  d->list->set_current_line(2);
  // Moving the list's own line does not change the dialog's answer by itself; OK takes over the
  // line, here 2, and its text.
  d->action(d->ok_button, 1, 0, 0);
  EXPECT_EQ(d->get_selected_line(), 2);
  EXPECT_STREQ(d->get_selected_text(), "gamma");
  EXPECT_EQ(ez->seen.back(), (std::pair<std::string, int>{"Pick", 1}));
  d->action(d->cancel_button, 1, 0, 0);
  // The owner tells the two buttons apart by the code: 1 for OK and 2 for Cancel.
  EXPECT_EQ(ez->seen.back(), (std::pair<std::string, int>{"Pick", 2}));
  EXPECT_EQ(d->cancel_button->hotkey, ui::VK_ESCAPE);
  delete d;
}

}  // namespace

#include "ui/object_list_dialog.h"

namespace {

class Object_List_Fixture : public Ez_Fixture {
 protected:
  void TearDown() override {
    // The sources are shared by all tests, so the functions installed by give are dropped before
    // the screen is taken down.
    object_list_sources() = object_list_source{};
    Ez_Fixture::TearDown();
  }
  void give(std::vector<object_list_entry> protos, int remembered) {
    // The list is captured by value because the function is called after give has returned and its
    // parameter is gone.
    object_list_sources().current_player_prototypes = [protos](std::vector<object_list_entry>& out) {
      out = protos;
      return true;
    };
    object_list_sources().remembered_type = [remembered] { return remembered; };
  }
};

TEST_F(Object_List_Fixture, SortedWithNoneFirstAndThePreselectedType) {
  give({{true, "", "wall"}, {false, "Hidden", "x"}, {true, "Archer", "arch"}, {true, "barracks", "b"}}, 3);
  auto* d = new object_list_dialog("Object List Dialog");
  ASSERT_EQ(d->setup(ez, nullptr, -1, 1, "Pick"), 1);
  std::vector<std::string> names;
  for (const auto& it : d->items) names.push_back(it.name);
  EXPECT_EQ(names, (std::vector<std::string>{" <None> ", "Archer", "barracks", "wall"}));
  // The remembered type is an index into the prototypes as given, not a row. Type 3 is "barracks",
  // which stands in row 2 once the hidden type is dropped, the rest sorted and the none entry put
  // on top.
  EXPECT_EQ(d->preselected, 2);
  d->list->set_current_line(0);
  d->action(d->ok_button, 1, 0, 0);
  // Row 0 is the none entry and has no prototype behind it, hence -1. Row 3 holds "wall", the
  // first prototype given, so its id is 0.
  EXPECT_EQ(d->get_selected_id(), -1);
  d->list->set_current_line(3);
  d->action(d->ok_button, 1, 0, 0);
  EXPECT_EQ(d->get_selected_id(), 0);
  delete d;
}

TEST_F(Object_List_Fixture, AllHiddenAndForgottenTypes) {
  give({{false, "", "a"}, {false, "", "b"}}, 7);
  auto* d = new object_list_dialog("Object List Dialog");
  ASSERT_EQ(d->setup(ez, nullptr, -1, 1, "Pick"), 1);
  ASSERT_EQ(d->items.size(), 1u);
  // With both types hidden just the none entry is left. Type 7 is not in the list, so the
  // selection falls back to row 0.
  EXPECT_EQ(d->preselected, 0);
  delete d;
  auto* other = new object_list_dialog("Object List Dialog");
  EXPECT_EQ(other->setup(ez, nullptr, -1, 2, "Pick"), 0);   // only kind 1 is filled
  delete other;
  object_list_sources() = object_list_source{};
  auto* none = new object_list_dialog("Object List Dialog");
  EXPECT_EQ(none->setup(ez, nullptr, -1, 1, "Pick"), 0);    // no current player
  delete none;
}

}  // namespace
