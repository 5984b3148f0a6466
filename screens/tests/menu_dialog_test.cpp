// The in-game Menu Dialog: its buttons by kind of game, and leaving it.
#include <gtest/gtest.h>

#include "screens/menu_dialog.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/pnl_btn.h"

namespace {

std::vector<std::pair<int, int>> texts_and_tops(const MenuDialog::Conditions& c) {
  std::vector<std::pair<int, int>> out;
  for (const MenuDialog::Button& b : MenuDialog::layout(c)) out.push_back({b.text_id, b.y});
  return out;
}

TEST(Menu_Dialog, ButtonsByKindOfGame) {
  using V = std::vector<std::pair<int, int>>;
  MenuDialog::Conditions single;
  EXPECT_EQ(texts_and_tops(single),
            (V{{9273, 26}, {9272, 66}, {9276, 99}, {9279, 132}, {9274, 165}, {9209, 198}, {9275, 238}}));
  MenuDialog::Conditions lost;
  lost.multiplayer = true;
  lost.playing = false;
  EXPECT_EQ(texts_and_tops(lost), (V{{9273, 61}, {9271, 101}, {9274, 134}, {9209, 167}, {9275, 207}}));
  MenuDialog::Conditions replaying;
  replaying.multiplayer = true;
  replaying.replaying = true;
  const V r = texts_and_tops(replaying);
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0], (std::pair<int, int>{9273, 9}));
  EXPECT_EQ(r[1].first, 9280);
  EXPECT_EQ(r[2].first, 9271);
  EXPECT_EQ(r[3].first, 9272);
  MenuDialog::Conditions recording;
  recording.recording = true;
  EXPECT_EQ(texts_and_tops(recording).front().second, 9);
}

class Menu_Dialog_Screen : public Front_Door {};

// Pausing belongs to the session, which is not built: what is checked is that the menu
// remembers the state from before the opener's pause, and that Back closes it.
TEST_F(Menu_Dialog_Screen, BackKeepsThePauseStateFromBeforeTheMenu) {
  ASSERT_TRUE(start());
  for (bool paused_before : {false, true}) {
    game->auto_paused_state = paused_before ? 1 : 0;
    auto* menu_dialog = new MenuDialog(menu());
    EXPECT_EQ(menu_dialog->was_paused, paused_before);
    ASSERT_NE(menu_dialog->buttons[6], nullptr);
    EXPECT_EQ(menu_dialog->buttons[7], nullptr);
    pnl_btn* back = menu_dialog->buttons[6];
    EXPECT_EQ(back->get_state_value(), 6);
    EXPECT_EQ(back->hotkey, ui::VK_ESCAPE);
    {
      ui::Dispatch_Guard guard;
      menu_dialog->action(back, 1, 6, 0);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
  }
}

TEST_F(Menu_Dialog_Screen, SaveOpensTheSaveGameScreen) {
  ASSERT_TRUE(start());
  auto* menu_dialog = new MenuDialog(menu());
  pnl_btn* save = menu_dialog->buttons[1];
  ASSERT_EQ(save->get_state_value(), 1);
  {
    ui::Dispatch_Guard guard;
    menu_dialog->action(save, 1, 1, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
  auto* screen = dynamic_cast<VORSK_Screen_Save_Game*>(the_panel_system.find_panel("Save Game Screen"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen);
  EXPECT_EQ(screen->kind, 0);
}

}  // namespace
