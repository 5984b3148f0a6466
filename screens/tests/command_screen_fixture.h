// The Game Screen over a world whose commands are captured: what the command area's and the
// dialogs' tests share. The test makes the world and its players, then `attach_and_open`
// hands it the command object and opens the screen.
#pragma once

#include <memory>
#include <string>

#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "comm/tests/command_test_world.h"
#include "screens/tests/game_screen_fixture.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_host.h"
#include "world/vorsk_world.h"

class Command_Screen_Fixture : public Game_Screen_Fixture {
 protected:
  void release_world() override {
    if (world) world->command = nullptr;
    command.reset();
    world.reset();
    handler.reset();
  }
  // Player 1 of a game alone, on the Game Screen.
  bool attach_and_open() {
    world->local_player = 1;
    handler = std::make_unique<command_test::Capture_Handler>(8, nullptr);
    command = std::make_unique<VORSK_Command>(world.get(), game.get(), handler.get());
    world->command = command.get();
    game->world = world.get();
    before_open();
    game->set_single_player(1);
    screen = open_screen();
    return screen != nullptr;
  }
  // What a fixture installs once the world is the game's, before the screen opens.
  virtual void before_open() {}
  static std::string text(int id) {
    char buffer[512] = {};
    ui::host::copy_string(id, buffer, sizeof buffer);
    return buffer;
  }

  std::unique_ptr<VORSK_World> world;
  std::unique_ptr<command_test::Capture_Handler> handler;
  std::unique_ptr<VORSK_Command> command;
  VORSK_Screen_Game* screen = nullptr;
};
