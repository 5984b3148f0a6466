// What the tests of the dialogs over the Game Screen share: a game alone with Gaia and one
// player of the test's own civilisation, the command object capturing what is sent, and
// the Game Screen opened over it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "comm/tests/command_test_world.h"
#include "screens/objective_dialog.h"
#include "screens/tests/command_screen_fixture.h"
#include "screens/vorsk_screen_game.h"
#include "ui/object_list_dialog.h"
#include "ui/help_tag_source.h"
#include "ui/panel_host.h"
#include "ui/pnl_txt.h"
#include "world/kvo_civilization.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

// Builds a small world in memory, opens the screen over it and gives tests helpers to open, read
// and close the objectives dialog. SetUp redirects the dialog's text source to the fixture's own
// member, and start() assembles the world before attaching it. The text source, list sources and
// help tag provider outlive a single test, so TearDown resets them.
class Game_Dialogs_Test : public Command_Screen_Fixture {
 protected:
  void SetUp() override {
    set_up(1024, 768);
    if (IsSkipped()) return;
    // The lambda reads the member at call time, so a test can change texts after SetUp. It
    // captures this, so it must not stay installed once the fixture is gone.
    ObjectiveDialog::texts_source() = [this] { return texts; };
    ASSERT_TRUE(start());
  }
  // GoogleTest runs this even when SetUp skipped or failed, so each reset must work without a
  // started game.
  void TearDown() override {
    Game_Screen_Fixture::TearDown();
    ObjectiveDialog::texts_source() = saved_source;
    object_list_sources() = object_list_source{};
    ui::set_help_tag_provider(nullptr);
  }
  bool start() {
    if (!make_game(800, 600)) return false;
    world = std::make_unique<VORSK_World>();
    add_map_and_colours(*world, 20);
    world->research = std::make_unique<VORSK_Research_List>();
    auto civ = std::make_unique<VORSK_Civilization>();
    civ->attributes.assign(200, 0.0f);
    // Prototypes are indexed by id; slots not filled below stay null.
    civ->prototypes.resize(700);
    for (int16_t id : {83, 109, 13, 84}) {
      auto m = std::make_unique<player_test::Test_Unit_Master>();
      m->id = id, m->base_id = id, m->hit_points = 10, m->available = 1;
      // Id 13 matches none of the tests and falls through to "archer".
      m->name = id == 83 ? "worker" : id == 109 ? "centre" : id == 84 ? "market" : "archer";
      civ->prototypes[size_t(id)] = std::move(m);
    }
    world->civilizations.push_back(std::move(civ));
    // Gaia must take index 0 and the player index 1, since the cast below relies on it. Both share
    // one civilisation.
    world->players.push_back(std::make_unique<VORSK_Gaia>(world.get(), world->civilizations[0].get(), 0, "GAIA", 0));
    world->players.push_back(
        std::make_unique<VORSK_Player>(world.get(), world->civilizations[0].get(), 1, "player 1", 1, false, true));
    static_cast<VORSK_Player*>(world->players[1].get())->research_state->update_states();
    return attach_and_open();
  }
  void before_open() override { install_player_services(*game); }
  // Gives null when the panel found is of another type.
  ObjectiveDialog* objectives() {
    return dynamic_cast<ObjectiveDialog*>(the_panel_system.find_panel("Objective Dialog"));
  }
  ObjectiveDialog* open_objectives() {
    screen->handle_command_button(168, 0, 0);
    return objectives();
  }
  void close_objectives() {
    ui::destroy_panel("Objective Dialog");
    the_panel_system.set_current_panel("Game Screen", 0);
    game->set_pause(0, 0);
  }
  static std::vector<std::string> lines(pnl_txt* t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->get_line_count(); ++i) out.push_back(t->get_line_text(i));
    return out;
  }

  // Initialised at construction, before SetUp replaces the source, so it holds the earlier one.
  std::function<ObjectiveDialog::Texts()> saved_source = ObjectiveDialog::texts_source();
  ObjectiveDialog::Texts texts;
};
