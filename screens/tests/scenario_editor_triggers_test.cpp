// The Scenario Editor's Triggers tab on the headless backend: its lists and buttons, the
// record fields by type, the map view's picks by real clicks and drags, the object classes,
// the two trigger dumps and their file names, and triggers made in the tab saved and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/core/game_options_block.h"
#include "objects/kvo_static_object.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "screens/scr_sed.h"
#include "screens/scr_sed_trigger_tab.h"
#include "screens/tests/stored_screens_fixture.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_world.h"

namespace fs = std::filesystem;

namespace {

using T = Sed_Trigger_Tab;

// Fixture for tests that work the tab as a user would, through buttons, lists and scripted input,
// and then read the result both from the controls and from the trigger system behind them.
class Trigger_Tab : public Stored_Screens {
 protected:
  void SetUp() override {
    Stored_Screens::SetUp();
    // A skip raised in the base SetUp only ends that function, so it has to be looked for here
    // before the folder is used.
    if (IsSkipped()) return;
    // remove takes away a plain file, an empty directory or a link without touching the link's
    // target, and throws on a directory with contents. create_directories then makes a real
    // directory that the test can write into.
    fs::remove(folder / "scenario");
    fs::create_directories(folder / "scenario");
  }
  // The editor on a new scenario, in its Triggers tab (Ctrl+R).
  scr_sed* open_tab(const char* file = nullptr) {
    // The game is started once per test. A second call, as in the save and read back test, opens
    // another editor in the running game. The 800 x 600 size matters, because the layout numbers
    // checked below depend on it.
    if (!game && !start(800, 600)) return nullptr;
    game->start_scenario_editor(file, 0, 0);
    // Destroys put off while the screens changed are carried out here, before the editor is looked
    // up.
    ui::flush_deferred_destroys();
    scr_sed* e = the_scenario_editor();
    if (!e) return nullptr;
    ctrl_key('R');
    // 10 is the Triggers tab. A null result covers both an editor that did not open and a Ctrl+R
    // that did not reach it, so callers need only one check.
    return e->current_tab == 10 ? e : nullptr;
  }
  // Scripted input does nothing to the controls until its messages are dispatched here. The limit
  // of 1000 keeps a handler that goes on posting messages from hanging the test, and the destroys
  // wait until every handler has returned.
  void pump() {
    platform::Message m;
    for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    ui::flush_deferred_destroys();
  }
  // The press and both changes of Ctrl are scripted before the pump, so the key comes between Ctrl
  // going down and coming up.
  void ctrl_key(int vk) {
    platform::script_key(platform::VK_CONTROL, true);
    platform::script_key_press(vk);
    platform::script_key(platform::VK_CONTROL, false);
    pump();
  }
  // The reference belongs to the world of the editor passed in. After another open_tab it has to
  // be fetched again from the new editor.
  static VORSK_Trigger_System& triggers(scr_sed* e) { return *dynamic_cast<VORSK_World*>(e->world)->trigger_system; }
  static T& tab(scr_sed* e) { return *e->triggers; }
  // A line of a list clicked: it becomes current, then the list reports the click.
  void click_line(scr_sed* e, pnl_lst* list, int line) {
    list->set_current_line(line);
    act(e, list, 2);
  }
  // A line of a drop-down list chosen: the list closes on it.
  void choose(scr_sed* e, T::Field_Control f, int id) {
    pnl_drop* d = tab(e).drop(f);
    const int line = d->find_line_by_id(id);
    ASSERT_GE(line, 0) << f << " " << id;
    d->set_current_line(line);
    act(e, d, 2);
    act(e, d, 0);
  }
  std::vector<std::string> lines(pnl_txt* list) {
    std::vector<std::string> out;
    for (int k = 0; k < list->get_line_count(); ++k) out.emplace_back(list->get_line_text(k));
    return out;
  }
  // A new trigger with a record of each type given, through the buttons and type lists.
  void add_records(scr_sed* e, int condition_type, int effect_type) {
    // A negative type means no record of that kind. The effect is made last, so when both are
    // given it is the effect whose fields are on show afterwards.
    if (condition_type >= 0) {
      act(e, tab(e).new_condition, 1);
      choose(e, T::CONDITION_TYPE, condition_type);
    }
    if (effect_type >= 0) {
      act(e, tab(e).new_effect, 1);
      choose(e, T::EFFECT_TYPE, effect_type);
    }
  }
  std::string file_text(const fs::path& p) {
    // Binary mode keeps line ends as written, so the text can be compared byte for byte. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Trigger_Tab, NewTriggersAreNumberedAndTheTabFollowsTheScreensHeight) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  EXPECT_EQ(lines(t.trigger_list), std::vector<std::string>{text(10101)}) << "no triggers";
  // The line shown for an empty list carries id -1, which cannot be mistaken for trigger 0.
  EXPECT_EQ(t.trigger_list->get_line_id(0), -1);
  act(e, t.new_trigger, 1);
  act(e, t.new_trigger, 1);
  const std::string word = text(10735);
  EXPECT_EQ(lines(t.trigger_list), (std::vector<std::string>{word + " 0", word + " 1"}));
  EXPECT_EQ(t.trigger_list->get_current_line(), 1) << "the new trigger is current";
  EXPECT_STREQ(t.name_field->get_text(), (word + " 1").c_str());
  ASSERT_EQ(triggers(e).get_trigger_count(), 2);
  EXPECT_EQ(triggers(e).get_trigger(1)->name, word + " 1");
  EXPECT_TRUE(t.name_field->get_active());
  EXPECT_FALSE(t.description_id_field->get_active()) << "the id field is the developer's";
  // The side column is the view's left neighbour, 225 wide; its trigger list is as high as
  // the screen allows at 800 x 600, (600 - 256) / 3.
  const ui::Rect& column = t.trigger_caption->rect;
  // Rectangles include their right and bottom edges, so a width or height is the difference plus
  // one.
  EXPECT_EQ(column.right - column.left + 1, 225);
  EXPECT_EQ(column.top, e->menu_button->rect.bottom + 11);
  EXPECT_GT(e->map_view->rect.left, column.right);
  // 344 / 3 is 114.67, cut down to 114.
  EXPECT_EQ(t.trigger_list->rect.bottom - t.trigger_list->rect.top + 1, 114);
  EXPECT_LT(t.delete_record->rect.bottom, e->tool_panel->rect.top);
  EXPECT_GT(t.record_list->rect.bottom - t.record_list->rect.top + 1, 99);
  // Another tab has no column: the view takes the width again.
  ctrl_key('M');
  EXPECT_FALSE(t.trigger_list->get_active());
  EXPECT_LT(e->map_view->rect.left, column.right);
}

// A click on a field gives it the keys; a click on the map view or another control gives
// them back, and the editor's keys work again.
TEST_F(Trigger_Tab, AClickedFieldTakesTheKeysUntilAClickElsewhere) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  const ui::Rect& v = e->map_view->rect;
  const int view_x = (v.left + v.right) / 2, view_y = (v.top + v.bottom) / 2;
  struct Case {
    const char* what;
    int x, y;   // the click that gives the keys back
  } cases[] = {{"the map view", view_x, view_y},
               {"another control", (t.new_trigger->rect.left + t.new_trigger->rect.right) / 2,
                (t.new_trigger->rect.top + t.new_trigger->rect.bottom) / 2}};
  // Each case ends in another tab, so each begins with Ctrl+R to come back to this one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctrl_key('R');
    ASSERT_EQ(e->current_tab, 10);
    pnl_edit* name = t.name_field;
    const ui::Rect& r = name->rect;
    // Four pixels inside the right edge, half way down: still on the field.
    platform::script_click(1, r.right - 4, (r.top + r.bottom) / 2);
    pump();
    // Focus is kept at two levels. The screen points to the tool panel and the panel to the field,
    // and both must be right for typed keys to arrive.
    EXPECT_EQ(e->focused_child, e->tool_panel);
    EXPECT_EQ(e->tool_panel->focused_child, name);
    EXPECT_TRUE(name->has_focus());
    const std::string before = name->get_text();
    // The digit is chosen on purpose: were the screen to get it, it would act as a player key and
    // move current_player away from 1.
    platform::script_type("x7");
    pump();
    const std::string after = name->get_text();
    // Only the length and the presence of the two characters are checked, so the test does not
    // depend on where the click put the caret.
    EXPECT_EQ(after.size(), before.size() + 2) << after;
    EXPECT_NE(after.find("x7"), std::string::npos) << "the typed keys are the field's: " << after;
    EXPECT_EQ(e->current_player, 1) << "the digit is not the screen's player key";
    platform::script_click(1, c.x, c.y);
    pump();
    // Both cases end with the map view in focus, even when it was a button that was clicked.
    EXPECT_EQ(e->focused_child, e->map_view);
    EXPECT_FALSE(name->has_focus());
    ctrl_key('M');
    EXPECT_EQ(e->current_tab, 1) << "Ctrl+M reaches the screen again";
  }
}

TEST_F(Trigger_Tab, RecordsAreListedInDisplayOrderColouredByTheirValidity) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  add_records(e, 10, 20);   // seconds passed (unset: invalid), display instructions
  act(e, t.new_effect, 1);  // a second effect, without a type: invalid
  act(e, t.new_condition, 1);
  const std::string c = text(10740), f = text(10741);
  EXPECT_EQ(lines(t.record_list), (std::vector<std::string>{c + " 0", c + " 1", f + " 0", f + " 1"}));
  // The first condition given its time: valid now.
  click_line(e, t.record_list, 0);
  // A condition keeps its time in fields[7], while an effect keeps it in fields[12], the one
  // cleared further down.
  t.edit(T::TIME)->set_text("20");
  act(e, t.apply, 1);
  EXPECT_EQ(triggers(e).get_trigger(0)->conditions[0].fields[7], 20);
  // The second effect moved up above the first.
  click_line(e, t.record_list, 3);
  act(e, t.record_up, 1);
  EXPECT_EQ(lines(t.record_list), (std::vector<std::string>{c + " 0", c + " 1", f + " 1", f + " 0"}));
  EXPECT_EQ(t.record_list->get_current_line(), 2);
  // C1 has no type; E1 none either; E0's instruction lacks its time.
  VORSK_Trigger& trigger = *triggers(e).get_trigger(0);
  // Written straight into the record, not through the tab. The second effect is the current one,
  // so the Apply that follows commits that one, leaves this -1 in place and colours the list anew.
  trigger.effects[0].fields[12] = -1;
  act(e, t.apply, 1);
  // In display order: the first condition, the second condition, the second effect, the first
  // effect. White text marks a valid record.
  const bool valid[] = {true, false, false, false};
  for (int k = 0; k < 4; ++k) {
    ui::Rgb colour = 0, shadow = 0;
    ASSERT_TRUE(t.record_list->get_line_info(k, nullptr, nullptr, &colour, &shadow, false));
    EXPECT_EQ(colour == ui::make_rgb(255, 255, 255), valid[k]) << k;
  }
}

TEST_F(Trigger_Tab, ATypeChangeClearsTheFieldsAndAnInstructionWithoutTimeShows10) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  add_records(e, 10, -1);
  t.edit(T::TIME)->set_text("35");
  act(e, t.apply, 1);
  VORSK_Trigger& trigger = *triggers(e).get_trigger(0);
  ASSERT_EQ(trigger.conditions[0].fields[7], 35);
  click_line(e, t.record_list, 0);
  // The type goes from 10 to 19 and back to 10. Returning to the first type must not bring the old
  // 35 back: every field is -1, the mark of an unset value, and the time control is empty.
  choose(e, T::CONDITION_TYPE, 19);
  EXPECT_TRUE(t.controls[T::DIFFICULTY]->get_active());
  EXPECT_FALSE(t.controls[T::TIME]->get_active());
  choose(e, T::CONDITION_TYPE, 10);
  EXPECT_EQ(trigger.conditions[0].type, 10);
  for (int32_t v : trigger.conditions[0].fields) EXPECT_EQ(v, -1);
  EXPECT_STREQ(t.edit(T::TIME)->get_text(), "");
  // Display instructions without a time: the field shows 10, and a commit keeps 10.
  act(e, t.new_effect, 1);
  choose(e, T::EFFECT_TYPE, 20);
  EXPECT_STREQ(t.edit(T::TIME)->get_text(), "10");
  EXPECT_STREQ(t.edit(T::PANEL)->get_text(), "0");
  EXPECT_TRUE(t.controls[T::MESSAGE]->get_active());
  act(e, t.apply, 1);
  // The 10 shown as a default becomes part of the record through the commit, without anything
  // having been typed.
  EXPECT_EQ(trigger.effects[0].fields[12], 10);
}

TEST_F(Trigger_Tab, ThePlayerListsLeaveGaiaOutForSomeEffectTypes) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  act(e, t.new_effect, 1);
  // One effect is taken through all the types, so each turn also checks that the lists are built
  // anew after the type before. Type 0 is left out, as it stands for no type.
  for (int type = 1; type < VORSK_Trigger_Effect::TYPES; ++type) {
    choose(e, T::EFFECT_TYPE, type);
    const bool without = type == 1 || type == 2 || type == 16 || type == 30 || (type >= 32 && type <= 35);
    // Each list is paired with the index of the record field it edits: 7 for the player and 8 for
    // the second player.
    for (auto [list, field] : {std::pair{T::PLAYER, 7}, std::pair{T::SECOND_PLAYER, 8}}) {
      const bool used = VORSK_Trigger_Effect::use(type, field) != FIELD_UNUSED;
      EXPECT_EQ(bool(t.controls[list]->get_active()), used) << type << " " << field;
      // The contents of a list that the type does not use are not checked.
      if (!used) continue;
      // The two lists follow different rules: the first leaves Gaia out for all the types in the
      // set above, the second only for type 1. With nine players in the world a list has nine
      // lines starting at id 0, or eight starting at id 1.
      const bool gaia = field == 7 ? !without : type != 1;
      EXPECT_EQ(t.drop(list)->get_line_id(0), gaia ? 0 : 1) << type << " " << field;
      EXPECT_EQ(t.drop(list)->get_line_count(), int(e->world->players.size()) - (gaia ? 0 : 1)) << type;
    }
  }
}

// ---- picks on the map view ----

class Trigger_Picks : public Trigger_Tab {
 protected:
  // The ground tile under a view point, as the view picks it.
  std::pair<int, int> tile_at(scr_sed* e, int x, int y) {
    // The pick gives a position with fractions, and cutting it to whole numbers gives the tile.
    // The EXPECT also catches a point where something other than ground is picked.
    View_Pick_Result r;
    EXPECT_EQ(e->map_view->pick(42, 1, x, y, r, nullptr, 0), MAIN_PICK_GROUND) << x << "," << y;
    return {int(r.x), int(r.y)};
  }
  // Finds a view point at which a click would pick this very object. It starts from the object's
  // tile on the screen and tries points outward in steps of 2, up to 40 to each side and 60 up and
  // down. Comparing the object itself rules out a neighbour drawn over it. When nothing is found,
  // px and py stay as they were. Tests draw the map view after making objects and before calling
  // this.
  bool point_on(scr_sed* e, KVO_Static_Object* o, int& px, int& py) {
    VORSK_Main_View* v = e->map_view;
    int sx = 0, sy = 0;
    if (!v->tile_to_screen(int(o->x), int(o->y), sx, sy, 0)) return false;
    // Half a tile's width is added to move the starting point across the tile before the search
    // begins.
    sx += v->half_width;
    for (int dy = 0; dy <= 60; dy += 2)
      for (int sign : {1, -1})
        for (int dx = 0; dx <= 40; dx += 2)
          for (int xs : {1, -1}) {
            const int qx = sx + xs * dx, qy = sy + sign * dy;
            View_Pick_Result r;
            if (v->pick(41, 1, qx, qy, r, nullptr, 0) == MAIN_PICK_OBJECT && r.object == o) {
              px = qx, py = qy;
              return true;
            }
          }
    return false;
  }
  // The pointer is in place before the button goes down and stops half way, so the view sees a
  // press, movement with the button held and a release at the end point. All of it is scripted
  // first and handled by one pump.
  void drag(int x0, int y0, int x1, int y1) {
    platform::script_mouse_move(x0, y0);
    platform::script_button(1, true);
    platform::script_mouse_move((x0 + x1) / 2, (y0 + y1) / 2);
    platform::script_mouse_move(x1, y1);
    platform::script_button(1, false);
    pump();
  }
  KVO_Player& me(scr_sed* e) { return *e->world->get_player(1); }
};

TEST_F(Trigger_Picks, SetAreaThenADragGivesTheMarkedArea) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  add_records(e, 5, -1);   // owns objects in an area
  ASSERT_TRUE(t.set_buttons[T::AREA]->get_active());
  // The button only starts the marking. Interface mode 17 tells the view what the next drag means,
  // and it must be back at 0 once the area is taken.
  act(e, t.set_buttons[T::AREA], 1);
  EXPECT_EQ(game->interface_mode, 17);
  const ui::Rect& v = e->map_view->rect;
  const int x0 = v.left + 200, y0 = v.top + 80, x1 = v.left + 300, y1 = v.top + 160;
  // The tiles under both corners are read before the drag, giving the expected area independently
  // of the marking.
  const auto [c0, r0] = tile_at(e, x0, y0);
  const auto [c1, r1] = tile_at(e, x1, y1);
  // Dragged from the lower right up to the upper left: the area's corners in order.
  drag(x1, y1, x0, y0);
  // Smallest and largest are taken for each axis on its own, so the expected area is the same
  // whichever corner the drag starts from.
  const std::array<int32_t, 4> want{std::min(c0, c1), std::min(r0, r1), std::max(c0, c1), std::max(r0, r1)};
  EXPECT_EQ(t.pick_mode, T::PICK_AREA) << "marking goes on until the view reports or the record is kept";
  // The view's report of a marked rectangle takes it.
  {
    // This call does not come through the message pump, so the guard is set up around it by hand.
    ui::Dispatch_Guard guard;
    e->action(e->map_view, 17, 0, 0);
  }
  EXPECT_EQ(t.area, want);
  EXPECT_EQ(t.pick_mode, T::PICK_NONE);
  EXPECT_EQ(game->interface_mode, 0);
  act(e, t.apply, 1);
  const auto& fields = triggers(e).get_trigger(0)->conditions[0].fields;
  // A condition holds its area in fields 9 to 12: the low corner's two coordinates, then the high
  // corner's.
  EXPECT_EQ((std::array<int32_t, 4>{fields[9], fields[10], fields[11], fields[12]}), want);
  // Marked again and kept by Apply, without a report; Go to area looks at its centre.
  click_line(e, t.record_list, 0);
  act(e, t.set_buttons[T::AREA], 1);
  drag(v.left + 100, v.top + 60, v.left + 140, v.top + 100);
  int a0 = 0, b0 = 0, a1 = 0, b1 = 0;
  // The marked area is read before Apply, to compare what the view had marked with what the record
  // received.
  ASSERT_TRUE(e->map_view->get_marked_area(a0, b0, a1, b1, 1));
  act(e, t.apply, 1);
  EXPECT_EQ((std::array<int32_t, 4>{fields[9], fields[10], fields[11], fields[12]}), (std::array<int32_t, 4>{a0, b0, a1, b1}));
  click_line(e, t.record_list, 0);
  act(e, t.go_buttons[T::AREA], 1);
  KVO_Player& p = *e->world->get_player(e->current_player);
  // The halving is cut down before it is taken from the high corner, so an odd span lands nearer
  // that corner: for 10 to 13 this gives 13 - 1 = 12, where (10 + 13) / 2 would give 11.
  EXPECT_EQ(p.view_tile_x, a1 - (a1 - a0) / 2);
  EXPECT_EQ(p.view_tile_y, b1 - (b1 - b0) / 2);
}

TEST_F(Trigger_Picks, SetLocationTakesAGroundTileOrAnObject) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  KVO_Player& p = me(e);
  // The half added puts the worker in the middle of the tile the view looks at, away from the
  // view's corner where the ground is clicked.
  KVO_Static_Object* worker = p.make_object(83, float(p.view_tile_x) + 0.5f, float(p.view_tile_y) + 0.5f, 0);
  ASSERT_NE(worker, nullptr);
  e->map_view->draw();
  act(e, t.new_trigger, 1);
  add_records(e, -1, 11);   // create object: a location
  ASSERT_TRUE(t.set_buttons[T::LOCATION]->get_active());
  const ui::Rect& v = e->map_view->rect;
  const int gx = v.left + 40, gy = v.top + 40;
  const auto tile = tile_at(e, gx, gy);
  act(e, t.set_buttons[T::LOCATION], 1);
  EXPECT_EQ(game->interface_mode, 24);
  platform::script_click(1, gx, gy);
  pump();
  EXPECT_EQ(t.location, (std::array<int32_t, 2>{tile.first, tile.second}));
  EXPECT_EQ(game->interface_mode, 0);
  int wx = 0, wy = 0;
  ASSERT_TRUE(point_on(e, worker, wx, wy));
  act(e, t.set_buttons[T::LOCATION], 1);
  platform::script_click(1, wx, wy);
  pump();
  // A location is either a tile or an object, never both: picking the worker sets the tile to -1,
  // -1, and picking the ground afterwards drops the worker.
  EXPECT_EQ(t.second, worker);
  EXPECT_EQ(t.second_id, worker->id);
  EXPECT_EQ(t.location, (std::array<int32_t, 2>{-1, -1}));
  // The ground again: the object is let go.
  act(e, t.set_buttons[T::LOCATION], 1);
  platform::script_click(1, gx, gy);
  pump();
  EXPECT_EQ(t.second, nullptr);
  act(e, t.apply, 1);
  // An effect holds its location in fields 14 and 15.
  EXPECT_EQ(triggers(e).get_trigger(0)->effects[0].fields[14], tile.first);
  EXPECT_EQ(triggers(e).get_trigger(0)->effects[0].fields[15], tile.second);
}

TEST_F(Trigger_Picks, SetUnitsByABoxKeepsTheFirst25InSelectionOrder) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  KVO_Player& p = me(e);
  // Thirty workers in five rows of six around the tile in view: k = 7 stands at column -3 + 1 = -2
  // and row -2 + 1 = -1 from it. That is five more than a record takes, which puts the limit to
  // the test.
  for (int k = 0; k < 30; ++k)
    ASSERT_NE(p.make_object(83, float(p.view_tile_x - 3 + k % 6) + 0.5f, float(p.view_tile_y - 2 + k / 6) + 0.5f, 0), nullptr);
  e->map_view->draw();
  act(e, t.new_trigger, 1);
  add_records(e, -1, 24);   // kill object: a unit list
  ASSERT_TRUE(t.set_buttons[T::UNITS]->get_active());
  act(e, t.set_buttons[T::UNITS], 1);
  // Units are picked with the ordinary selection, so the mode stays 0 and the sub value 5 is what
  // sets this pick apart.
  EXPECT_EQ(game->interface_mode, 0);
  EXPECT_EQ(game->interface_sub_value, 5);
  const ui::Rect& v = e->map_view->rect;
  drag(v.left + 2, v.top + 2, v.right - 2, v.bottom - 2);
  // Without more than 25 selected the limit would not be reached and the checks below would prove
  // little, so the test stops here.
  ASSERT_GT(p.selection_count, 25) << "the box takes them all";
  std::vector<int32_t> want;
  // Empty slots of the selection are passed over and do not count towards the 25.
  for (KVO_Static_Object* o : p.selection)
    if (o && want.size() < 25) want.push_back(o->id);
  EXPECT_EQ(t.unit_count, 25);
  EXPECT_EQ(std::vector<int32_t>(t.units.begin(), t.units.end()), want);
  act(e, t.apply, 1);
  EXPECT_EQ(triggers(e).get_trigger(0)->effects[0].objects, want);
}

// ---- lists and buttons ----

TEST_F(Trigger_Tab, ClickingTheCurrentTriggerKeepsItsRecord) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  add_records(e, 10, 13);
  act(e, t.new_trigger, 1);
  click_line(e, t.trigger_list, 0);
  click_line(e, t.record_list, 1);
  ASSERT_TRUE(t.controls[T::EFFECT_TYPE]->get_active());
  click_line(e, t.trigger_list, 0);
  EXPECT_EQ(t.record_list->get_current_line(), 1);
  EXPECT_TRUE(t.controls[T::EFFECT_TYPE]->get_active()) << "the effect is still on show";
  EXPECT_EQ(t.drop(T::EFFECT_TYPE)->get_current_line_id(), 13);
  // Another trigger starts from its first line, no record shown.
  click_line(e, t.trigger_list, 1);
  EXPECT_FALSE(t.controls[T::EFFECT_TYPE]->get_active());
  // -1 stands for no record on show.
  EXPECT_EQ(t.record_line, -1);
}

TEST_F(Trigger_Tab, DeletingARecordSelectsTheLineBeforeAndEndsDoNotMove) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  act(e, t.new_trigger, 1);
  add_records(e, 10, 13);
  add_records(e, 19, 20);
  add_records(e, -1, 3);
  // Lines: C0 C1 E0 E1 E2.
  VORSK_Trigger& trigger = *triggers(e).get_trigger(0);
  const struct {
    int line;
    bool up;
  } ends[] = {{0, true}, {1, false}, {2, true}, {4, false}};
  for (const auto& c : ends) {
    click_line(e, t.record_list, c.line);
    // Copies, since the vectors themselves are what a wrong move would change.
    const std::vector<int32_t> conditions = trigger.condition_order, effects = trigger.effect_order;
    act(e, c.up ? t.record_up : t.record_down, 1);
    EXPECT_EQ(trigger.condition_order, conditions) << c.line;
    EXPECT_EQ(trigger.effect_order, effects) << c.line;
  }
  click_line(e, t.trigger_list, 0);
  act(e, t.trigger_up, 1);
  act(e, t.trigger_down, 1);
  EXPECT_EQ(triggers(e).trigger_order, std::vector<int32_t>{0});
  // Deleting E1 (line 3) selects E0 (line 2); deleting C0 (line 0) selects line 0.
  click_line(e, t.record_list, 3);
  act(e, t.delete_record, 1);
  EXPECT_EQ(trigger.effects.size(), 2u);
  EXPECT_EQ(t.record_list->get_current_line(), 2);
  // A line's id is the index of its record in the conditions or effects, so it leads from the
  // current line back to the record.
  EXPECT_EQ(trigger.effects[size_t(t.record_list->get_current_line_id())].type, 13);
  EXPECT_EQ(trigger.effects[1].type, 3) << "the later effect moved down";
  click_line(e, t.record_list, 0);
  act(e, t.delete_record, 1);
  EXPECT_EQ(trigger.conditions.size(), 1u);
  EXPECT_EQ(t.record_list->get_current_line(), 0);
  EXPECT_EQ(trigger.conditions[0].type, 19);
}

TEST_F(Trigger_Tab, DeletingATriggerRenumbersTheEffectsThatNameLaterOnes) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  for (int k = 0; k < 3; ++k) act(e, t.new_trigger, 1);
  // Trigger 0 activates trigger 2 and deactivates trigger 1.
  click_line(e, t.trigger_list, 0);
  // Each call makes one effect, and Apply is pressed only after the second. The first effect's
  // choice of trigger must therefore already have been kept when the second effect was made.
  add_records(e, -1, 8);
  choose(e, T::TRIGGER, 2);
  add_records(e, -1, 9);
  choose(e, T::TRIGGER, 1);
  act(e, t.apply, 1);
  VORSK_Trigger_System& s = triggers(e);
  ASSERT_EQ(s.get_trigger(0)->effects[0].fields[13], 2);
  ASSERT_EQ(s.get_trigger(0)->effects[1].fields[13], 1);
  click_line(e, t.trigger_list, 1);
  act(e, t.delete_trigger, 1);
  ASSERT_EQ(s.get_trigger_count(), 2);
  // Effects name a trigger by index. With trigger 1 gone, a reference to 2 becomes 1 and a
  // reference to 1 becomes -1, while the triggers' own names stay as they were.
  EXPECT_EQ(s.get_trigger(0)->effects[0].fields[13], 1) << "the third is the second now";
  EXPECT_EQ(s.get_trigger(0)->effects[1].fields[13], -1) << "the deleted one is named no more";
  EXPECT_EQ(t.trigger_list->get_current_line(), 0) << "the line above";
  const std::string word = text(10735);
  EXPECT_EQ(lines(t.trigger_list), (std::vector<std::string>{word + " 0", word + " 2"}));
}

TEST_F(Trigger_Tab, ClassOfMasterByKind) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  KVO_Player& gaia = *e->world->get_player(0);
  // Masters of our own at the end of Gaia's table, one per kind of the table.
  struct Row {
    uint8_t type;
    int16_t id, unit_class;
    uint8_t special, hidden;
    int want;
  };
  const Row rows[] = {
      {70, 901, 6, 0, 0, 1},    // a unit
      {70, 285, 6, 0, 0, 3},    // the one unit listed with the others
      {70, 902, 6, 1, 0, 4},    // a special unit
      {80, 903, 34, 0, 0, 1},   // buildings of classes 34 and 36 list with the units
      {80, 904, 36, 0, 0, 1},
      {80, 905, 3, 0, 0, 2},    // other buildings
      {10, 906, 0, 0, 0, 3},    // any other type
      {70, 907, 6, 1, 1, 1},    // hidden: not found
      {70, 999, 6, 0, 0, 1},    // none of that id (not added)
  };
  for (const Row& r : rows) {
    // This row is left out of the table on purpose: the lookup of an id that is not there must
    // still answer 1.
    if (r.id == 999) continue;
    std::unique_ptr<KVO_Master_Static_Object> m;
    if (r.type == 70) {
      auto* c = new VORSK_Master_Combat_Object;
      c->flag_l = r.special;
      m.reset(c);
    } else {
      m = std::make_unique<KVO_Master_Static_Object>();
      m->type_code = r.type;
    }
    m->id = r.id;
    m->unit_class = r.unit_class;
    m->value_d = r.hidden;
    // The table takes ownership. The places at its end need not match the ids, so a row is found
    // by the id it carries.
    gaia.masters.push_back(std::move(m));
  }
  // If the table already has a master 285 in its own place, that one is hidden. Hidden masters are
  // passed over, so the lookup comes to the row added above.
  if (gaia.masters.size() > 286 && gaia.masters[285] && gaia.masters[285]->id == 285) gaia.masters[285]->value_d = 1;
  for (const Row& r : rows) EXPECT_EQ(e->class_of_master(r.id), r.want) << r.id;
  // The object-type list of class 4 has the special unit, after its none line.
  choose(e, T::OBJECT_CLASS, 4);
  pnl_drop* types = tab(e).drop(T::OBJECT_TYPE);
  EXPECT_GE(types->find_line_by_id(-1), 0) << "the none line, sorted among the others";
  EXPECT_GE(types->find_line_by_id(902), 0);
  EXPECT_LT(types->find_line_by_id(901), 0);
}

// ---- the dumps ----

TEST_F(Trigger_Tab, TheTextDumpOfEachTrigger) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  for (int k = 0; k < 3; ++k) act(e, t.new_trigger, 1);
  VORSK_Trigger_System& s = triggers(e);
  // Trigger 0 nameless; 1 an objective with a description; 2 with a chat without a message,
  // and two instructions, one valid.
  s.get_trigger(0)->name.clear();
  s.get_trigger(1)->objective = 1;
  // The percent signs here and in the message must come out unchanged, which shows that the texts
  // are written as data and not used as formats.
  s.get_trigger(1)->description = "Build a house %s%n";
  s.get_trigger(1)->description_id = -1;
  click_line(e, t.trigger_list, 2);
  add_records(e, -1, 3);
  choose(e, T::PLAYER, 1);
  add_records(e, -1, 20);
  // The time is left at the 10 the tab shows by default, and that is enough to make this
  // instruction valid.
  t.edit(T::MESSAGE)->set_text("Gather 100%d food");
  add_records(e, -1, 20);
  t.edit(T::TIME)->set_text("");   // an instruction needs its time
  act(e, t.apply, 1);
  e->world->scenario_info->set_file_name("coast.scx");
  game->options.set_byte(game_options_block::CHEAT_OVERRIDE, 1);
  ctrl_key('Z');
  // The whole file is compared, down to the spaces before line ends and the places without a line
  // end, so a change of wording in the dump has to be made here too.
  const std::string want =
      "coast.txt\n"
      " unknown trigger \n"
      "      No description \n"
      "\n\ntrigger #1  trigger name :" + text(10735) + " 1\n"
      "\n      **Description String Id:-1\n      Build a house %s%n\n"
      "\n\ntrigger #2  trigger name :" + text(10735) + " 2\n"
      "      No description \n"
      "\n  effect #0 is chat type and is valid \n"
      "    " + text(10341) + " culture " + text(10231) + " \n"
      "    *string table id : not used \n"
      "    *message : is not there"
      "    *sound resource id : not used \n"
      "    *sound file : is not there\n"
      "\n  effect #1 is instructional type and is valid \n"
      "    *string table id : not used \n"
      "    *message : Gather 100%d food \n"
      "    *sound resource id : not used \n"
      "    *sound file : is not there\n"
      "\n  effect #2 is instructional type is not valid \n"
      "    *string table id : not used \n"
      "    *message : is not there"
      "    *sound resource id : not used \n"
      "    *sound file : is not there\n";
  EXPECT_EQ(file_text(folder / "coast.txt"), want);
}

TEST_F(Trigger_Tab, DumpNamesAndTheDeveloperSwitch) {
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  act(e, tab(e).new_trigger, 1);
  // The dump's name is the scenario's up to its first dot, so my.map.scx gives my.txt. An empty
  // name, one without a dot, or one holding a slash, a backslash or a colon falls back to the
  // fixed name.
  const struct {
    const char* scenario;
    const char* dump;
  } names[] = {{"coast.scx", "coast.txt"}, {"", "trigger_text.txt"}, {"../x.scx", "trigger_text.txt"},
               {"a/b.scx", "trigger_text.txt"}, {"c:x.scx", "trigger_text.txt"}, {"..\\x.scx", "trigger_text.txt"},
               {"my.map.scx", "my.txt"}, {"nodot", "trigger_text.txt"}};
  for (const auto& n : names) EXPECT_EQ(scr_sed::trigger_text_dump_name(n.scenario), n.dump) << n.scenario;
  // Without the developer byte neither key writes anything.
  e->world->scenario_info->set_file_name("../x.scx");
  ctrl_key('Z');
  ctrl_key('Y');
  platform::script_key(platform::VK_CONTROL, true);
  platform::script_key_press(platform::VK_F10);
  platform::script_key_press(platform::VK_F11);
  platform::script_key(platform::VK_CONTROL, false);
  pump();
  EXPECT_FALSE(fs::exists(folder / "trigger_text.txt"));
  EXPECT_FALSE(fs::exists(folder / "trigger_info.txt"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "x.txt"));
  game->options.set_byte(game_options_block::CHEAT_OVERRIDE, 1);
  ctrl_key('Z');
  EXPECT_TRUE(fs::exists(folder / "trigger_text.txt")) << "a path falls back to the plain name";
  EXPECT_FALSE(fs::exists(folder.parent_path() / "x.txt"));
  platform::script_key(platform::VK_CONTROL, true);
  platform::script_key_press(platform::VK_F10);
  platform::script_key(platform::VK_CONTROL, false);
  pump();
  // A trigger without records gives only its heading in the information dump.
  EXPECT_EQ(file_text(folder / "trigger_info.txt"), "\n\ntrigger #0  trigger name :" + text(10735) + " 0\n");
  // Called without the byte, the information dump still writes nothing.
  fs::remove(folder / "trigger_info.txt");
  game->options.set_byte(game_options_block::CHEAT_OVERRIDE, 0);
  // Called directly, past the key handling, to show that the dump looks at the byte itself.
  e->write_trigger_info_dump();
  EXPECT_FALSE(fs::exists(folder / "trigger_info.txt"));
}

// ---- a trigger of every type, saved and read back ----

class Trigger_Round_Trip : public Trigger_Picks {
 protected:
  // Every field control the record shows gets a value through its control: a list its
  // last line, a number field 7, the message a text; the picks by clicks and a drag.
  void fill_shown_fields(scr_sed* e, KVO_Static_Object* first, KVO_Static_Object* second) {
    T& t = tab(e);
    // Whether a control is active depends on the record's type, so the same loop serves every
    // type. The object class is left as it stands, because choosing one fills the object type list
    // anew.
    for (int f = T::PLAYER; f < T::FIELD_CONTROLS; ++f) {
      if (!t.controls[size_t(f)]->get_active()) continue;
      if (f == T::MESSAGE) {
        t.edit(T::MESSAGE)->set_text("Hold the ford");
      } else if (f == T::AMOUNT || f == T::TIME || f == T::PANEL || f == T::SOUND_ID || f == T::MESSAGE_ID) {
        t.edit(T::Field_Control(f))->set_text("7");
      } else if (f != T::OBJECT_CLASS) {
        pnl_drop* d = t.drop(T::Field_Control(f));
        // The last line's id is handed to choose, which turns it back into a line and reports the
        // choice as a click would.
        choose(e, T::Field_Control(f), d->get_line_id(d->get_line_count() - 1));
      }
    }
    int x = 0, y = 0;
    const ui::Rect& v = e->map_view->rect;
    // The search for a clickable point runs only when the button is active. If it finds none the
    // pick is passed over without a failure here; the id checks in the test below would show it.
    if (t.set_buttons[T::OBJECT]->get_active() && point_on(e, first, x, y)) {
      act(e, t.set_buttons[T::OBJECT], 1);
      platform::script_click(1, x, y);
      pump();
    }
    if (t.set_buttons[T::UNITS]->get_active() && point_on(e, first, x, y)) {
      act(e, t.set_buttons[T::UNITS], 1);
      platform::script_click(1, x, y);
      pump();
    }
    if (t.set_buttons[T::SECOND_OBJECT]->get_active() && point_on(e, second, x, y)) {
      act(e, t.set_buttons[T::SECOND_OBJECT], 1);
      platform::script_click(1, x, y);
      pump();
    }
    if (t.set_buttons[T::LOCATION]->get_active()) {
      act(e, t.set_buttons[T::LOCATION], 1);
      platform::script_click(1, v.left + 30, v.top + 30);
      pump();
    }
    if (t.set_buttons[T::AREA]->get_active()) {
      act(e, t.set_buttons[T::AREA], 1);
      // No report from the view follows this drag, so the Apply below is what takes the marked
      // area into the record.
      drag(v.left + 20, v.top + 20, v.left + 90, v.top + 70);
    }
    act(e, t.apply, 1);
  }
  // A record copied out by value, so it can still be compared after the world it came from is
  // gone.
  struct Record {
    int32_t type;
    std::vector<int32_t> fields, objects;
    std::string message, sound;
    bool operator==(const Record&) const = default;
  };
  static std::vector<Record> records(VORSK_Trigger& t) {
    std::vector<Record> out;
    for (auto& c : t.conditions) out.push_back({c.type, {c.fields.begin(), c.fields.end()}, {}, {}, {}});
    for (auto& f : t.effects)
      out.push_back({100 + f.type, {f.fields.begin(), f.fields.end()}, f.objects, f.message, f.sound});
    return out;
  }
};

TEST_F(Trigger_Round_Trip, ATriggerOfEveryTypeMadeInTheTabIsReadBackAsMade) {
  // Written before the editor opens, so that the sound is there to be chosen. The record keeps its
  // name without the extension, as checked below.
  std::ofstream(folder / "scenario" / "horn.wav") << "RIFF";
  scr_sed* e = open_tab();
  ASSERT_NE(e, nullptr);
  T& t = tab(e);
  KVO_Player& p = me(e);
  KVO_Static_Object* first = p.make_object(83, float(p.view_tile_x) + 0.5f, float(p.view_tile_y) + 0.5f, 0);
  KVO_Static_Object* second = p.make_object(83, float(p.view_tile_x) + 3.5f, float(p.view_tile_y) + 0.5f, 0);
  ASSERT_TRUE(first && second);
  e->map_view->draw();
  act(e, t.new_trigger, 1);
  t.name_field->set_text("Every kind");
  t.description_field->set_text("Hold the ford\nand the hill");
  t.order_field->set_text("3");
  act(e, t.objective[0], 1);
  t.objective[0]->select_in_group();
  t.looping[0]->select_in_group();
  // Records are made in order of type from 1, so a condition's index is its type less one:
  // conditions[9] is type 10. The checks below rely on it.
  for (int type = 1; type < VORSK_Trigger_Condition::TYPES; ++type) {
    act(e, t.new_condition, 1);
    choose(e, T::CONDITION_TYPE, type);
    fill_shown_fields(e, first, second);
  }
  for (int type = 1; type < VORSK_Trigger_Effect::TYPES; ++type) {
    // Types without a name are skipped.
    if (VORSK_Trigger_Effect::name_id(type) < 0) continue;
    act(e, t.new_effect, 1);
    choose(e, T::EFFECT_TYPE, type);
    fill_shown_fields(e, first, second);
  }
  VORSK_Trigger& made = *triggers(e).get_trigger(0);
  // Copies, because opening the editor again does away with the world that made refers to. Neither
  // made, t nor the two workers may be used after that.
  const std::vector<Record> want = records(made);
  const std::vector<int32_t> order = made.condition_order;
  ASSERT_EQ(made.conditions.size(), 23u);
  // Each kind of value reached its record: a list's, a number's, the picks' and the texts'.
  EXPECT_EQ(made.conditions[9].fields[7], 7);                       // seconds passed
  EXPECT_EQ(made.conditions[1].fields[2], first->id);               // object near object
  EXPECT_EQ(made.conditions[1].fields[3], second->id);
  // The high corner is not below the low one, which an area left at -1 would also meet; the exact
  // values are covered by the area test.
  EXPECT_GE(made.conditions[0].fields[11], made.conditions[0].fields[9]);   // an area
  EXPECT_EQ(made.conditions[18].fields[0], 4);                      // difficulty's last line
  EXPECT_EQ(made.effects[2].message, "Hold the ford");              // chat
  EXPECT_EQ(made.effects[3].sound, "horn");                         // play sound
  EXPECT_EQ(made.effects[5].objects, std::vector<int32_t>{first->id});   // a gate: one object
  EXPECT_NE(made.effects[10].fields[14], -1);                       // create object: a tile
  EXPECT_EQ(made.name, "Every kind");
  e->world->scenario_info->set_file_name("round.scx");
  e->save(0, scr_sed::NONE);
  ASSERT_TRUE(fs::exists(folder / "scenario" / "round.scx"));
  ASSERT_EQ(e->is_modified(), 0);

  // Opened again in a new editor (which empties the world `made` was in).
  e = open_tab("round.scx");
  ASSERT_NE(e, nullptr);
  VORSK_Trigger_System& s = triggers(e);
  ASSERT_EQ(s.get_trigger_count(), 1);
  VORSK_Trigger& read = *s.get_trigger(0);
  EXPECT_EQ(read.name, "Every kind");
  EXPECT_EQ(read.description, "Hold the ford\nand the hill");
  EXPECT_EQ(read.objective, 1);
  EXPECT_EQ(read.objective_order, 3);
  EXPECT_EQ(read.looping, 1);
  // All types, fields, unit lists and texts are compared at once, unset values included.
  EXPECT_EQ(records(read), want);
  EXPECT_EQ(read.condition_order, order);
  // The tab lists it with its records.
  EXPECT_EQ(lines(tab(e).trigger_list), std::vector<std::string>{"Every kind"});
  // The trigger has to be chosen before its records are listed, one line for each condition and
  // effect.
  click_line(e, tab(e).trigger_list, 0);
  EXPECT_EQ(tab(e).record_list->get_line_count(), int(want.size()));
}

}  // namespace
