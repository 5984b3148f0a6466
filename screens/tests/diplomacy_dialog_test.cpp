// The diplomacy dialog of the Game Screen on the headless backend: its rows, what locked
// teams and a finished game leave, planning tributes with their fee, and the commands OK
// sends (read back from the bytes the communications handler was given).
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_shape.h"
#include "comm/kvo_command_records.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "screens/diplomacy_dialog.h"
#include "screens/tests/game_dialogs_fixture.h"
#include "ui/pnl_btn.h"
#include "ui/render_area.h"
#include "ui/pnl_txt.h"

namespace {

constexpr int FOOD = 0, NOVA = 3;
constexpr int FOOD_COLUMN = 1, NOVA_COLUMN = 2;

class Diplomacy_Test : public Game_Dialogs_Test {
 protected:
  void SetUp() override {
    Game_Dialogs_Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Player 2 an ally, 3 neutral, 4 an enemy of player 1; player 1 holds 250 of each.
    for (int n = 2; n <= 4; ++n) {
      const std::string name = "player " + std::to_string(n);
      world->players.push_back(std::make_unique<VORSK_Player>(world.get(), world->civilizations[0].get(), int16_t(n),
                                                              name.c_str(), 1, false, true));
    }
    for (auto& p : world->players) p->stances.assign(9, 1);
    set_stance(1, 2, 0);
    set_stance(1, 4, 3);
    set_stance(2, 1, 0);
    for (int r = 0; r < 4; ++r) me().attributes[size_t(r)] = 250;
  }
  KVO_Player& me() { return *world->players[1]; }
  void set_stance(int from, int to, int stance) { world->players[size_t(from)]->stances[size_t(to)] = uint8_t(stance); }
  void build_market() { ASSERT_NE(me().make_object(84, 5, 5, 0), nullptr); }
  DiplomacyDialog* dialog() {
    return dynamic_cast<DiplomacyDialog*>(the_panel_system.find_panel("Diplomacy Dialog"));
  }
  DiplomacyDialog* open() {
    screen->handle_command_button(14, 0, 0);
    return dialog();
  }
  static void click(DiplomacyDialog* d, panel* from) {
    {
      ui::Dispatch_Guard guard;
      d->action(from, 1, 0, 0);
    }
    ui::flush_deferred_destroys();
  }
  // A click with a modifier held, as the keyboard reports it.
  void click_with(DiplomacyDialog* d, panel* from, int key) {
    platform::script_key(key, true);
    pump();
    click(d, from);
    platform::script_key(key, false);
    pump();
  }
  static void pump() {
    platform::Message m;
    for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
  }
  static std::string text_of(pnl_txt* t) { return t && t->get_line_text(0) ? t->get_line_text(0) : ""; }
  static std::string button_text(pnl_btn* b) {
    const char *first = nullptr, *second = nullptr;
    return b && b->get_text(0, &first, &second) && first ? first : "";
  }

  // The records OK sent, decoded field by field.
  struct Record {
    int kind, sub, a, b;
    float value;
  };
  std::vector<Record> records(size_t from) const {
    std::vector<Record> out;
    for (size_t i = from; i < handler->sent.size(); ++i) {
      const std::vector<uint8_t>& r = handler->sent[i];
      if (r.empty()) continue;
      if (r[0] == VORSK_CMD_PLAYER_SETTING && r.size() >= 16)
        out.push_back({r[0], r[1], load_le_i16(&r[2]), load_le_i16(&r[4]),
                       std::bit_cast<float>(load_le32(&r[8]))});
      else if (r[0] == VORSK_CMD_TRIBUTE && r.size() >= 12)
        out.push_back({r[0], r[3], r[1], r[2], std::bit_cast<float>(load_le32(&r[4]))});
    }
    return out;
  }
};

TEST_F(Diplomacy_Test, TheButtonOpensThePausedDialogWithARowPerPlayer) {
  screen->set_diplomacy_blink(1);
  ASSERT_EQ(game->is_paused(1), 0);
  DiplomacyDialog* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(game->is_paused(1), 1);
  EXPECT_EQ(screen->diplomacy_blink, 0);
  EXPECT_EQ(the_panel_system.get_modal_panel(), d);
  EXPECT_EQ(d->get_width(), 799);
  ASSERT_EQ(d->row_count, 4);
  EXPECT_EQ(d->own_row, 0);
  EXPECT_EQ(text_of(d->rows[1].name), "player 2");
  EXPECT_EQ(d->rows[1].name->get_y() - d->get_y(), 166);
  // Their stance toward us; our own row has no stance and no radios.
  EXPECT_EQ(d->rows[0].stance->get_active(), 0);
  EXPECT_EQ(d->rows[0].stances[0], nullptr);
  EXPECT_EQ(text_of(d->rows[1].stance), text(9853));
  EXPECT_EQ(text_of(d->rows[3].stance), text(9854));
  // Our stance toward them is the radio chosen.
  const int chosen[] = {-1, 0, 1, 2};
  for (int k = 1; k < 4; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d->rows[size_t(k)].stances[size_t(i)]->get_state(), i == chosen[k] ? 1 : 0);
  EXPECT_EQ(d->cancel_button->hotkey, ui::VK_ESCAPE);
  const size_t before = handler->sent.size();
  click(d, d->cancel_button);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(game->is_paused(1), 0);
  EXPECT_EQ(handler->sent.size(), before);
}

TEST_F(Diplomacy_Test, TributesNeedAMarket) {
  DiplomacyDialog* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->has_market);
  EXPECT_EQ(d->market_note->get_active(), 1);
  EXPECT_EQ(d->fee_label->get_active(), 0);
  ASSERT_NE(d->rows[1].tribute[0], nullptr);
  EXPECT_EQ(d->rows[1].tribute[0]->get_active(), 0);
  EXPECT_EQ(d->stock_labels[0]->get_active(), 0);
  click(d, d->cancel_button);
  build_market();
  me().attributes[46] = 0.3f;
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->has_market);
  EXPECT_EQ(d->market_note->get_active(), 0);
  EXPECT_EQ(d->fee_label->get_active(), 1);
  EXPECT_EQ(text_of(d->fee_label), "Tribute fee: 30%");
  EXPECT_EQ(d->rows[1].tribute[0]->get_active(), 1);
  EXPECT_EQ(text_of(d->stock_labels[FOOD_COLUMN]), "250");
  // Players out of the game, and our own row, get no tribute buttons.
  EXPECT_EQ(d->rows[0].tribute[0], nullptr);
  click(d, d->cancel_button);
  world->players[3]->game_status = 2;
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rows[2].tribute[0], nullptr);
  EXPECT_NE(d->rows[3].tribute[0], nullptr);
}

// Each row stands on a bar of its player's colour: short beside the tribute columns with a
// market, the whole row's width without one; the tribute buttons show their resources.
TEST_F(Diplomacy_Test, RowsStandOnBarsOfTheirPlayersColourWideWithoutAMarket) {
  world->players[2]->set_color(5);
  KVO_Draw_Area* area = game->main_render_area();
  auto pixel = [&](DiplomacyDialog* d, int x, int y) {
    d->set_redraw(2);
    platform::update_window(game->main_window);
    if (!area->lock("test")) return -1;
    const int v = area->rows[d->get_y() + y][d->get_x() + x];
    area->unlock("test");
    return v;
  };
  auto in_colour = [](int v, int c) { return v >= 32 + 16 * c && v < 48 + 16 * c; };
  // Row 1 (player 2): its bar's middle, and a point past the short bar's end.
  const int row_y = 139 + 30 + 12;
  for (bool market : {false, true}) {
    SCOPED_TRACE(market);
    if (market) build_market();
    DiplomacyDialog* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->colour_bars, nullptr) << "colbar.slp is in the default data";
    ASSERT_NE(d->tribute_pictures, nullptr) << "tradicon.shp is in the default data";
    EXPECT_EQ(d->colour_bars->frame_count(), 16);
    EXPECT_EQ(d->tribute_pictures->frame_count(), 4);
    EXPECT_TRUE(in_colour(pixel(d, 143, row_y), 5));
    EXPECT_EQ(in_colour(pixel(d, 534, row_y), 5), !market);
    click(d, d->cancel_button);
  }
}

// Every name the game gives its computer players fits the name column in the row's font
// (the real one), and the civilisation and stance columns keep their texts whole beside it.
TEST_F(Diplomacy_Test, TheLongestNamesFitTheirColumn) {
  auto width_in = [&](int font, const std::string& t) {
    ui::Text_Context dc(nullptr, "test");
    dc.select_font(game->get_font(font)->font);
    return dc.width(t);
  };
  std::string longest;
  for (int id = 4400; id < 4500; ++id) {
    const std::string name = text(id);
    if (!name.empty() && width_in(11, name) > width_in(11, longest)) longest = name;
  }
  ASSERT_FALSE(longest.empty()) << "the computer players' names are in the language file";
  world->players[2]->name = longest;
  DiplomacyDialog* d = open();
  ASSERT_NE(d, nullptr);
  const auto& row = d->rows[1];
  // A label insets its text by a few pixels on each side.
  auto fits = [&](pnl_txt* label, int font, const std::string& t) {
    return width_in(font, t) + 8 <= label->get_width();
  };
  EXPECT_EQ(text_of(row.name), longest);
  EXPECT_TRUE(fits(row.name, 11, longest)) << longest << " is " << width_in(11, longest) << " pixels";
  EXPECT_LE(row.name->get_x() + row.name->get_width(), row.civilization->get_x());
  EXPECT_TRUE(fits(row.civilization, 11, text_of(row.civilization)));
  EXPECT_LE(row.civilization->get_x() + row.civilization->get_width(), row.stance->get_x());
  for (int id : {9853, 9854, 9855}) EXPECT_TRUE(fits(row.stance, 11, text(id))) << text(id);
  EXPECT_LE(row.stance->get_x() + row.stance->get_width(), row.stances[0]->get_x());
  click(d, d->cancel_button);
}

TEST_F(Diplomacy_Test, TributesArePlannedWithTheirFeeUntilTheStockRunsOut) {
  build_market();
  me().attributes[46] = 0.3f;
  DiplomacyDialog* d = open();
  ASSERT_NE(d, nullptr);
  pnl_btn* food = d->rows[1].tribute[FOOD_COLUMN];
  ASSERT_NE(food, nullptr);
  click(d, food);
  EXPECT_FLOAT_EQ(d->planned[1][FOOD], 100);
  EXPECT_FLOAT_EQ(d->planned_total[FOOD], 130);
  EXPECT_EQ(text_of(d->stock_labels[FOOD_COLUMN]), "120");
  EXPECT_EQ(button_text(food), "100");
  // Only 120 / 1.3 more can be paid: everything left goes.
  click(d, food);
  EXPECT_NEAR(d->planned[1][FOOD], 100 + 120 / 1.3f, 0.01);
  EXPECT_FLOAT_EQ(d->planned_total[FOOD], 250);
  EXPECT_EQ(button_text(food), "192");
  EXPECT_EQ(text_of(d->stock_labels[FOOD_COLUMN]), "0");
  EXPECT_EQ(food->get_disabled(), 1);
  EXPECT_EQ(d->rows[3].tribute[FOOD_COLUMN]->get_disabled(), 1);
  EXPECT_EQ(d->rows[3].tribute[NOVA_COLUMN]->get_disabled(), 0);
  click(d, food);
  EXPECT_FLOAT_EQ(d->planned_total[FOOD], 250);
  // Without a fee: Shift plans 500 at a time (here all 250 there are), Ctrl all that is left.
  me().attributes[46] = 0;
  me().attributes[NOVA] = 1000;
  click(d, d->clear_button);
  EXPECT_EQ(button_text(food), "");
  EXPECT_EQ(text_of(d->stock_labels[FOOD_COLUMN]), "250");
  EXPECT_EQ(food->get_disabled(), 0);
  pnl_btn* nova = d->rows[2].tribute[NOVA_COLUMN];
  click_with(d, nova, platform::VK_SHIFT);
  EXPECT_FLOAT_EQ(d->planned[2][NOVA], 500);
  click(d, nova);
  EXPECT_FLOAT_EQ(d->planned[2][NOVA], 600);
  click_with(d, d->rows[3].tribute[NOVA_COLUMN], platform::VK_CONTROL);
  EXPECT_FLOAT_EQ(d->planned[3][NOVA], 400);
  EXPECT_EQ(text_of(d->stock_labels[NOVA_COLUMN]), "0");
}

TEST_F(Diplomacy_Test, OkSendsOnlyWhatChangedInItsOrder) {
  build_market();
  me().attributes[46] = 0.25f;
  // Unchanged: nothing is sent.
  DiplomacyDialog* d = open();
  ASSERT_NE(d, nullptr);
  size_t before = handler->sent.size();
  click(d, d->ok_button);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(game->is_paused(1), 0);
  EXPECT_TRUE(records(before).empty());
  // Allied victory, a stance toward player 3, and tributes to player 4 of Food and Nova.
  d = open();
  ASSERT_NE(d, nullptr);
  d->allied_victory->set_state(1);
  d->rows[2].stances[2]->select_in_group();
  click(d, d->rows[3].tribute[FOOD_COLUMN]);
  click(d, d->rows[3].tribute[NOVA_COLUMN]);
  before = handler->sent.size();
  click(d, d->ok_button);
  EXPECT_EQ(dialog(), nullptr);
  const std::vector<Record> sent = records(before);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].kind, VORSK_CMD_PLAYER_SETTING);
  EXPECT_EQ(sent[0].sub, VORSK_SET_ALLIED_VICTORY);
  EXPECT_EQ(sent[0].a, 1);
  EXPECT_EQ(sent[0].b, 1);
  EXPECT_EQ(sent[1].sub, VORSK_SET_DIPLOMACY);
  EXPECT_EQ(sent[1].a, 1);
  EXPECT_EQ(sent[1].b, 3);
  EXPECT_FLOAT_EQ(sent[1].value, 3);
  // Nova goes before Food; the giver, the receiver, the amount (fee not included).
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(sent[i].kind, VORSK_CMD_TRIBUTE);
    EXPECT_EQ(sent[i].a, 1);
    EXPECT_EQ(sent[i].b, 4);
    EXPECT_FLOAT_EQ(sent[i].value, 100);
  }
  EXPECT_EQ(sent[2].sub, NOVA);
  EXPECT_EQ(sent[3].sub, FOOD);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(load_le32(&handler->sent.back()[8])), 0.25f);
}

TEST_F(Diplomacy_Test, LockedTeamsAndAFinishedGameLeaveLess) {
  build_market();
  game->options.set_byte(game_options_block::TEAMS_LOCKED, 1);
  DiplomacyDialog* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rows[1].stances[0]->get_disabled(), 1);
  EXPECT_EQ(d->allied_victory->get_disabled(), 1);
  // Only the ally gets tribute buttons.
  EXPECT_NE(d->rows[1].tribute[0], nullptr);
  EXPECT_EQ(d->rows[2].tribute[0], nullptr);
  EXPECT_EQ(d->rows[3].tribute[0], nullptr);
  click(d, d->cancel_button);
  game->options.set_byte(game_options_block::TEAMS_LOCKED, 0);
  // Once the game is over here the dialog only shows: no OK, no clear, no tributes.
  game->game_mode = 5;
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ok_button, nullptr);
  EXPECT_EQ(d->clear_button, nullptr);
  EXPECT_EQ(d->rows[1].tribute[0], nullptr);
  EXPECT_EQ(d->rows[1].stances[0]->get_disabled(), 1);
  EXPECT_EQ(d->get_focused_child(), d->cancel_button);
  click(d, d->cancel_button);
  EXPECT_EQ(dialog(), nullptr);
  game->game_mode = 4;
}

}  // namespace
