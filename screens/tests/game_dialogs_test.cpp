// The dialogs the Game Screen opens from its buttons and keys, on the headless backend: the
// objective dialog (its tabs, its texts, leaving it and the close request), the debug tools'
// object list and the save key.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/map_print.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "comm/tests/command_test_world.h"
#include "objects/kvo_static_object.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "screens/chat_dialogs.h"
#include "screens/debug_tool_panel.h"
#include "screens/game_messages.h"
#include "screens/config_dialog.h"
#include "screens/objective_dialog.h"
#include "screens/vorsk_screen_options.h"
#include "screens/send_message_dialog.h"
#include "screens/tpnl_btn.h"
#include "screens/tests/game_dialogs_fixture.h"
#include "screens/tests/game_screen_fixture.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vote_dialog.h"
#include "ui/object_list_dialog.h"
#include "ui/panel_host.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "view/view.h"
#include "ui/help_tag_source.h"
#include "world/kvo_civilization.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

namespace {


// ---- the objective dialog ---------------------------------------------------------------

TEST_F(Game_Dialogs_Test, TheObjectivesButtonOpensThePausedDialogAndOkResumes) {
  // By default the texts are the running scenario's: its instructions on tab 0.
  ObjectiveDialog::texts_source() = saved_source;
  world->new_scenario_info()->set_message(0, "Hold the ford.");
  ASSERT_EQ(game->is_paused(1), 0);
  ObjectiveDialog* d = open_objectives();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(game->is_paused(1), 1);
  EXPECT_EQ(the_panel_system.get_modal_panel(), d);
  EXPECT_EQ(d->get_width(), 607);
  EXPECT_EQ(std::string(d->title->get_line_text(0)), text(10910));
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Hold the ford."}));
  EXPECT_EQ(d->ok_button->hotkey, ui::VK_ESCAPE);
  {
    ui::Dispatch_Guard guard;
    d->action(d->ok_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(objectives(), nullptr);
  EXPECT_EQ(game->is_paused(1), 0);
  // A game paused before the button stays paused after OK.
  game->set_pause(1, 0);
  d = open_objectives();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->was_paused);
  {
    ui::Dispatch_Guard guard;
    d->action(d->ok_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(game->is_paused(1), 1);
}

TEST_F(Game_Dialogs_Test, TheGamesScenarioGivesTheTabsAndItsTriggersTheObjectives) {
  ObjectiveDialog::texts_source() = saved_source;
  KVO_Scenario* scenario = world->new_scenario_info();
  scenario->set_message(0, "Hold the ford.");
  scenario->set_message(1, "Hints: archers shoot far.");
  scenario->set_message(5, "History: the ford was lost.");
  world->trigger_system = new VORSK_Trigger_System();
  VORSK_Trigger_System& triggers = *world->trigger_system;
  auto add = [&](const char* text, int32_t state, int32_t order) {
    VORSK_Trigger& t = triggers.add_trigger();
    t.description = text, t.state = state, t.objective = 1, t.objective_order = order;
    return &t;
  };
  VORSK_Trigger* later = add("Then build a tower.", 1, 2);
  add("Never listed: off.", 0, 0);
  add("First take the hill.", 1, 0);
  triggers.set_state(*later, 2);
  ASSERT_EQ(triggers.notified, 1);
  ObjectiveDialog* d = open_objectives();
  ASSERT_NE(d, nullptr);
  // The walk lists by order; each goes on top, so the last is read first, marked done.
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Then build a tower.", " ", "First take the hill."}));
  EXPECT_EQ(d->text->get_line_data(1), 1);
  EXPECT_EQ(d->text->get_line_data(3), 0);
  EXPECT_EQ(triggers.notified, 0) << "the objectives were read";
  EXPECT_TRUE(d->tabs[1]->get_active() && d->tabs[2]->get_active());
  d->action(d->tabs[1], 1, 0, 0);
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Hints: archers shoot far."}));
  d->action(d->tabs[2], 1, 0, 0);
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "History: the ford was lost."}));
  close_objectives();
  // Without an objective on or done, tab 0 shows the instructions.
  for (VORSK_Trigger& t : triggers.triggers) t.state = 0;
  triggers.notified = 1;
  d = open_objectives();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Hold the ford."}));
  close_objectives();
}

// Changed objectives make the objectives button and the warning line blink once a second
// until the objectives are read.
TEST_F(Game_Dialogs_Test, ChangedObjectivesBlinkTheButtonUntilRead) {
  ObjectiveDialog::texts_source() = saved_source;
  delete world->trigger_system;
  world->trigger_system = new VORSK_Trigger_System(world.get());
  VORSK_Trigger& goal = world->trigger_system->add_trigger();
  goal.objective = 1;
  goal.description = "Take the hill.";
  tpnl_btn* button = screen->game_button(168);
  ASSERT_NE(button, nullptr);
  pnl_txt* warning = screen->warning_line;
  ASSERT_NE(warning, nullptr);
  auto frame = [&] { return button->state_frames[0]; };
  screen->update_blink();
  EXPECT_EQ(frame(), 8);
  EXPECT_FALSE(warning->get_active());

  goal.set_state(VORSK_Trigger::DONE);
  ASSERT_EQ(world->trigger_system->notified, 1);
  struct Step {
    uint32_t after_ms;
    int16_t frame;
    ui::Rgb colour;
  };
  // The first blink comes at once; then at most one change per 1000 ms.
  const Step steps[] = {{0, 10, 0xffffff}, {999, 10, 0xffffff}, {1, 8, 0x6464ff}, {400, 8, 0x6464ff}, {600, 10, 0xffffff}};
  for (const Step& st : steps) {
    platform::advance_manual_time(st.after_ms);
    screen->update_blink();
    EXPECT_EQ(frame(), st.frame) << "after " << st.after_ms << " ms";
    EXPECT_EQ(button->state_pictures[0], screen->game_pictures_2x);
    EXPECT_TRUE(warning->get_active());
    EXPECT_EQ(std::string(warning->get_line_text(0)), text(3117));
    EXPECT_EQ(warning->text_colour, st.colour);
  }
  // Reading the objectives clears the flag: the button and the line go back.
  ObjectiveDialog* d = open_objectives();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(world->trigger_system->notified, 0);
  close_objectives();
  platform::advance_manual_time(1000);
  screen->update_blink();
  EXPECT_EQ(frame(), 8);
  EXPECT_FALSE(warning->get_active());
  EXPECT_EQ(screen->game_button(15)->state_frames[0], 0) << "the menu button keeps its picture";
}

TEST_F(Game_Dialogs_Test, TabsWithoutTextsAreHidden) {
  struct Case {
    const char *second, *third;
    bool tab0, tab1, tab2;
  } const cases[] = {
      {"", "", false, false, false},
      {"hints", "", true, true, false},
      {"", "history", true, false, true},
      {"hints", "history", true, true, true},
  };
  for (const Case& c : cases) {
    texts.second = c.second;
    texts.third = c.third;
    ObjectiveDialog* d = open_objectives();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tabs[0]->get_active() != 0, c.tab0) << c.second << "/" << c.third;
    EXPECT_EQ(d->tabs[1]->get_active() != 0, c.tab1) << c.second << "/" << c.third;
    EXPECT_EQ(d->tabs[2]->get_active() != 0, c.tab2) << c.second << "/" << c.third;
    EXPECT_EQ(d->tabs[0]->get_state(), 1);
    close_objectives();
  }
}

TEST_F(Game_Dialogs_Test, TabsReplaceTheTextAndObjectivesComeFirst) {
  texts.instructions = "Take the hill.";
  texts.second = "Archers shoot far.";
  texts.third = "Long ago.";
  texts.has_triggers = true;
  texts.objectives = {{"Build a tower.", true}, {"Train ten archers.", false}};
  ObjectiveDialog* d = open_objectives();
  ASSERT_NE(d, nullptr);
  // Each objective goes on top: the last one is read first, a done one is marked.
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Train ten archers.", " ", "Build a tower."}));
  EXPECT_EQ(d->text->get_line_data(1), 0);
  EXPECT_EQ(d->text->get_line_data(3), 1);
  struct Step {
    int tab;
    int title;
    std::vector<std::string> shown;
  } const steps[] = {
      {2, 10913, {" ", "Long ago."}},
      {1, 10912, {" ", "Archers shoot far."}},
      {0, 10910, {" ", "Train ten archers.", " ", "Build a tower."}},
  };
  for (const Step& s : steps) {
    d->action(d->tabs[size_t(s.tab)], 1, 0, 0);
    EXPECT_EQ(lines(d->text), s.shown) << "tab " << s.tab;
    EXPECT_EQ(std::string(d->title->get_line_text(0)), text(s.title)) << "tab " << s.tab;
    EXPECT_EQ(d->get_focused_child(), d->text);
  }
  // At the start of a scenario, and with no objective, tab 0 shows the instructions.
  d->show_tab(0, 1);
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Take the hill."}));
  texts.objectives.clear();
  close_objectives();
  d = open_objectives();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Take the hill."}));
}

TEST_F(Game_Dialogs_Test, AScenarioPlayedAloneStartsWithItsInstructions) {
  texts.instructions = "Cross the river.";
  texts.has_triggers = true;
  texts.objectives = {{"Build a bridge.", false}};
  struct Case {
    const char* what;
    int game_type, loaded, from_editor, alone;
    const char* instructions;
    bool opens;
  } const cases[] = {
      {"a scenario", 3, 0, 0, 1, "Cross the river.", true},
      {"a campaign's scenario", 4, 0, 0, 1, "Cross the river.", true},
      {"a random map", 0, 0, 0, 1, "Cross the river.", false},
      {"a loaded game", 3, 1, 0, 1, "Cross the river.", false},
      {"the editor's test game", 3, 0, 1, 1, "Cross the river.", false},
      {"a session", 3, 0, 0, 0, "Cross the river.", false},
      {"no instructions", 3, 0, 0, 1, "", false},
  };
  for (const Case& c : cases) {
    game->settings().game_type = c.game_type;
    game->set_loaded_from_save(c.loaded);
    std::snprintf(game->editor_return_name, sizeof game->editor_return_name, "%s", c.from_editor ? "test" : "");
    game->set_single_player(c.alone);
    game->set_multiplayer(!c.alone);
    texts.instructions = c.instructions;
    EXPECT_EQ(open_start_objectives(screen), c.opens) << c.what;
    ObjectiveDialog* d = objectives();
    EXPECT_EQ(d != nullptr, c.opens) << c.what;
    if (!d) {
      EXPECT_EQ(game->is_paused(1), 0) << c.what;
      continue;
    }
    // The start shows the instructions, not the objectives; OK lets the game begin.
    EXPECT_EQ(game->is_paused(1), 1) << c.what;
    EXPECT_EQ(lines(d->text), (std::vector<std::string>{" ", "Cross the river."})) << c.what;
    {
      ui::Dispatch_Guard guard;
      d->action(d->ok_button, 1, 0, 0);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(objectives(), nullptr);
    EXPECT_EQ(game->is_paused(1), 0) << c.what;
  }
  game->set_multiplayer(0);
  game->set_single_player(1);
  game->settings().game_type = 0;
}

TEST_F(Game_Dialogs_Test, ACloseRequestOverTheDialogAsksOnce) {
  ObjectiveDialog* d = open_objectives();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 1);
  panel* prompt = the_panel_system.find_panel("CloseProgramDialog");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(d->close_confirmation, 1);
  // While the question is up a second request goes on (the window closes).
  EXPECT_EQ(d->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 0);
  // "No" keeps the dialog, and the next request asks again.
  {
    ui::Dispatch_Guard guard;
    d->action(prompt, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("CloseProgramDialog"), nullptr);
  EXPECT_EQ(d->close_confirmation, 0);
  EXPECT_EQ(objectives(), d);
  EXPECT_EQ(d->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 1);
  EXPECT_NE(the_panel_system.find_panel("CloseProgramDialog"), nullptr);
}

// ---- the debug tools' object list -------------------------------------------------------

TEST_F(Game_Dialogs_Test, TheObjToolPlacesTheTypeChosenFromTheList) {
  debug_tool_panel* tools = screen->debug_panel;
  ASSERT_NE(tools, nullptr);
  game->set_interface_mode(18, 0);
  tools->select_tool_button(18, 18);
  tools->action(tools->buttons[debug_tool_panel::OBJ], 1, 0, 0);
  auto* list = dynamic_cast<object_list_dialog*>(the_panel_system.find_panel("Object List Dialog"));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> names;
  for (const auto& it : list->items) names.push_back(it.name);
  EXPECT_EQ(names, (std::vector<std::string>{" <None> ", "archer", "centre", "market", "worker"}));
  // Cancel keeps the mode in force and selects its button again, not Obj's.
  tools->buttons[debug_tool_panel::OBJ]->set_state(1);
  {
    ui::Dispatch_Guard guard;
    list->action(list->cancel_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Object List Dialog"), nullptr);
  EXPECT_EQ(game->interface_mode, 18);
  EXPECT_EQ(tools->buttons[debug_tool_panel::MOVE]->get_state(), 1);
  EXPECT_EQ(tools->buttons[debug_tool_panel::OBJ]->get_state(), 0);
  // OK holds the chosen type for placing and enters the place-object mode.
  tools->action(tools->buttons[debug_tool_panel::OBJ], 1, 0, 0);
  list = dynamic_cast<object_list_dialog*>(the_panel_system.find_panel("Object List Dialog"));
  ASSERT_NE(list, nullptr);
  list->list->set_current_line(2);   // "centre"
  {
    ui::Dispatch_Guard guard;
    list->action(list->ok_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Object List Dialog"), nullptr);
  EXPECT_EQ(tools->list, nullptr);
  EXPECT_EQ(view_game_state().held_master, 109);
  EXPECT_EQ(game->interface_mode, 1);
  EXPECT_EQ(tools->buttons[debug_tool_panel::OBJ]->get_state(), 1);
  // In a session the list does not open.
  game->set_single_player(0);
  game->set_multiplayer(1);
  tools->action(tools->buttons[debug_tool_panel::OBJ], 1, 0, 0);
  EXPECT_EQ(the_panel_system.find_panel("Object List Dialog"), nullptr);
  game->set_multiplayer(0);
  game->set_single_player(1);
  // The Game Screen deleted with the list open takes it along.
  tools->action(tools->buttons[debug_tool_panel::OBJ], 1, 0, 0);
  EXPECT_NE(tools->list, nullptr);
}

// ---- the close request ------------------------------------------------------------------

TEST_F(Game_Dialogs_Test, ACloseRequestEndsAFullMapPrintFirst) {
  the_map_print().step = Map_Print::RENDER;
  game->set_pause(1, 1);
  EXPECT_EQ(screen->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(the_map_print().step, Map_Print::IDLE);
  EXPECT_NE(the_panel_system.find_panel("CloseProgramDialog"), nullptr) << "and the close is asked about";
  // The print's pause ended; the game alone stands still again behind the question.
  EXPECT_EQ(game->is_paused(1), 1);
}

// ---- chat -------------------------------------------------------------------------------

TEST(Chat_Lines, TheFirstCharacterChoosesTheRecipientsOfThatLine) {
  // Slots 1 to 3 hold players, 2 an ally; the chat log sends to slot 3 only.
  const std::array<int, 9> log = {0, 0, 1, 0, 0, 0, 0, 0, 0};
  auto has_player = [](int slot) { return slot <= 3; };
  auto ally = [](int slot) { return slot == 2; };
  struct Case {
    const char* line;
    const char* to;
  } const cases[] = {
      {";to friends", "NYNNNNNNN"}, {"#to the others", "YNYNNNNNN"},
      {"*to everyone", "YYYNNNNNN"}, {"plain", "NNYNNNNNN"}, {"", "NNYNNNNNN"},
  };
  for (const Case& c : cases) {
    const std::array<char, 9> to = chat::line_recipients(c.line, log, has_player, ally);
    EXPECT_EQ(std::string(to.data(), to.size()), c.to) << c.line;
  }
}

TEST(Chat_Lines, TheHistoryShowsLinesWithoutTheirLeadingMarkup) {
  struct Case {
    const char *line, *shown;
  } const cases[] = {
      {"<RED>attack", "attack"},         {"<WHITE>hello", "hello"},      {"@#3tribute", "tribute"},
      {"<3 you <RED>", "<3 you <RED>"},  {"plain <BLUE>", "plain <BLUE>"}, {"@#", "@#"},
  };
  for (const Case& c : cases) EXPECT_EQ(chat::strip_chat_markup(c.line), c.shown) << c.line;
  EXPECT_EQ(chat::strip_chat_markup(std::string(3000, 'x')).size(), game_messages::LINE_LIMIT);
}

TEST_F(Game_Dialogs_Test, TheQuickChatKeyOpensTheStripWhichEnterAndEscapeClose) {
  auto strip = [] {
    return dynamic_cast<SendQuickMessageDialog*>(the_panel_system.find_panel("Send Quick Message Dialog"));
  };
  for (int code : {0, 1}) {
    ASSERT_EQ(game->is_paused(1), 0);
    EXPECT_TRUE(screen->run_hotkey(20));
    SendQuickMessageDialog* d = strip();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(game->is_paused(1), 1);
    EXPECT_EQ(d->get_focused_child(), d->input);
    EXPECT_EQ(d->get_width(), 540);
    {
      ui::Dispatch_Guard guard;
      d->action(d->input, code, 0, 0);   // Enter with nothing typed, then Escape
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(strip(), nullptr) << code;
    EXPECT_EQ(game->is_paused(1), 0) << code;
  }
  // A player out of the game is told so and gets no strip.
  world->players[1]->game_status = 2;
  screen->run_hotkey(20);
  EXPECT_EQ(strip(), nullptr);
  EXPECT_EQ(std::string(screen->notifications[0]->get_text()), text(3070));
}

// The strip opened by the Enter key takes what is typed next, and Enter sends it.
TEST_F(Game_Dialogs_Test, TypingIntoTheQuickChatStripSendsTheLine) {
  std::vector<std::string> sent;
  const chat::Line_Sender saved = chat::line_sender();
  chat::line_sender() = [&](int, const std::array<char, 9>&, const std::string& text) { sent.push_back(text); };
  auto pump = [] {
    platform::Message m;
    for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    ui::flush_deferred_destroys();
  };
  platform::script_key_press(platform::VK_RETURN);
  pump();
  auto* d = dynamic_cast<SendQuickMessageDialog*>(the_panel_system.find_panel("Send Quick Message Dialog"));
  ASSERT_NE(d, nullptr);
  platform::script_type(";hello");
  pump();
  EXPECT_STREQ(d->input->get_text(), ";hello");
  platform::script_key_press(platform::VK_RETURN);
  pump();
  EXPECT_EQ(the_panel_system.find_panel("Send Quick Message Dialog"), nullptr);
  EXPECT_EQ(sent, std::vector<std::string>{";hello"});
  chat::line_sender() = saved;
}

// With the input-method option on, each chat input keeps its own open state between openings:
// the strip's input opens in the state it closed with, the chat dialog's in its own.
TEST_F(Game_Dialogs_Test, EachChatInputGetsBackTheInputMethodStateItClosedWith) {
  auto& hooks = ui::host::app_hooks();
  const auto saved_strings = hooks.copy_string;
  hooks.copy_string = [saved_strings](int id, char* buf, int size) {
    if (id == 100 && size > 1) std::snprintf(buf, size_t(size), "1");
    else if (saved_strings) saved_strings(id, buf, size);
  };
  SendQuickMessageDialog::saved_ime_open() = 0;
  SendMessageDialog::saved_ime_open() = 0;
  auto strip = [] {
    return dynamic_cast<SendQuickMessageDialog*>(the_panel_system.find_panel("Send Quick Message Dialog"));
  };
  auto escape = [](dialog_panel* d, panel* input) {
    {
      ui::Dispatch_Guard guard;
      d->action(input, 1, 0, 0);
    }
    ui::flush_deferred_destroys();
  };
  // The player opens the input method in the strip; the next strip opens with it open.
  ASSERT_TRUE(screen->run_hotkey(20));
  ASSERT_NE(strip(), nullptr);
  EXPECT_EQ(strip()->input->is_ime_open(), 0);
  ASSERT_TRUE(platform::set_input_method_open(strip()->input->get_edit_window(), true));
  escape(strip(), strip()->input);
  EXPECT_EQ(SendQuickMessageDialog::saved_ime_open(), 1);
  ASSERT_TRUE(screen->run_hotkey(20));
  ASSERT_NE(strip(), nullptr);
  EXPECT_EQ(strip()->input->is_ime_open(), 1);
  escape(strip(), strip()->input);
  EXPECT_EQ(SendQuickMessageDialog::saved_ime_open(), 1) << "opening over an open state leaves it as it was";
  // The chat dialog keeps a state of its own.
  game->set_slot_player(1, 1);
  screen->handle_command_button(13, 0, 0);
  auto* chat = dynamic_cast<SendMessageDialog*>(the_panel_system.find_panel("Send Message Dialog"));
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->input->is_ime_open(), 0);
  escape(chat, chat->input);
  EXPECT_EQ(SendMessageDialog::saved_ime_open(), 0);
  EXPECT_EQ(SendQuickMessageDialog::saved_ime_open(), 1);
  hooks.copy_string = saved_strings;
  SendQuickMessageDialog::saved_ime_open() = 0;
}

// The Config Dialog's hotkey button opens the hotkey editor over the game, modal; its back
// button brings the Config Dialog back over the Game Screen.
TEST_F(Game_Dialogs_Test, TheHotkeyEditorFromTheGameGoesBackToTheConfigDialog) {
  auto* config = new ConfigDialog(screen);
  ASSERT_EQ(config->error, 0);
  {
    ui::Dispatch_Guard guard;
    config->action(config->options_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  auto* options = dynamic_cast<VORSK_Screen_Options*>(the_panel_system.find_panel("Options"));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->mode, 1);
  EXPECT_EQ(the_panel_system.get_modal_panel(), options);
  EXPECT_EQ(options->get_width(), 800);
  EXPECT_EQ(the_panel_system.find_panel("Config Dialog"), nullptr);
  {
    ui::Dispatch_Guard guard;
    options->action(options->buttons[VORSK_Screen_Options::BACK], 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Options"), nullptr);
  EXPECT_NE(the_panel_system.find_panel("Config Dialog"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen);
  ui::destroy_panel("Config Dialog");
  game->set_pause(0, 0);
}

// ---- the save key -----------------------------------------------------------------------

TEST_F(Game_Dialogs_Test, TheSaveKeyPausesAndOpensTheSaveScreen) {
  ASSERT_EQ(game->is_paused(1), 0);
  EXPECT_TRUE(screen->run_hotkey(62));
  EXPECT_NE(the_panel_system.find_panel("Save Game Screen"), nullptr);
  EXPECT_EQ(game->is_paused(1), 1);
}

}  // namespace

namespace {

// Players who vote to go on without the others and who are all allies with allied victory
// win together at the game's end: the Game Screen then leaves the game instead of letting
// them watch on.
TEST_F(Game_Dialogs_Test, AVoteOfAlliesWhoWinTogetherEndsTheGameAtItsEnd) {
  for (int n = 2; n <= 3; ++n) {
    const std::string name = "player " + std::to_string(n);
    world->players.push_back(std::make_unique<VORSK_Player>(world.get(), world->civilizations[0].get(), int16_t(n),
                                                            name.c_str(), 1, false, true));
  }
  // The dialog asks the game's handler: the captured one for this test, the game's own back after.
  KVO_Comm_Handler* h = handler.get();
  struct Lent {
    VORSK_Game& g;
    KVO_Comm_Handler* own;
    ~Lent() { g.comm_handler = own; }
  } lent{*game, game->comm_handler};
  game->comm_handler = h;
  h->multiplayer = true;
  h->local_player = h->host_player = 1;
  h->host = true;
  for (int p = 1; p <= 3; ++p) {
    h->comm_state[size_t(p)] = 2;
    h->name[size_t(p)] = "player " + std::to_string(p);
    h->last_heard[size_t(p)] = platform::time_ms();
    game->set_slot_player(p, p);
  }
  const struct {
    const char* what;
    int not_allied_from, not_allied_to;  // 0: all allied both ways
    int without_allied_victory;          // 0: every one has it
    int continues;
  } cases[] = {{"allies who win together", 0, 0, 0, 0},
               {"one alliance one way only", 3, 1, 0, 1},
               {"one without allied victory", 0, 0, 2, 1}};
  for (const auto& c : cases) {
    for (int a = 1; a <= 3; ++a) {
      KVO_Player& p = *world->players[size_t(a)];
      p.stances.assign(9, 1);
      for (int b = 1; b <= 3; ++b)
        if (a != b && !(a == c.not_allied_from && b == c.not_allied_to)) p.stances[size_t(b)] = 0;
      p.set_allied_victory(a == c.without_allied_victory ? 0 : 1);
    }
    screen->set_game_over_option(1);
    auto* d = new VoteDialog(screen, 1, nullptr, 0);
    ASSERT_FALSE(d->error) << c.what;
    ASSERT_EQ(d->rows.size(), 3u);
    for (int p = 1; p <= 3; ++p) d->UpdateStatus(p, VoteDialog::GO_ON);
    EXPECT_TRUE(d->getGameCanContinue()) << c.what;
    EXPECT_EQ(screen->multiplayer_continue, c.continues) << c.what;
    ui::destroy_panel("Vote System Dialog");
    EXPECT_EQ(screen->multiplayer_continue, c.continues) << c.what << ", after the dialog";
  }
}

}  // namespace
