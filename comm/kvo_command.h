// The world's command object, in both layers. Until player commands are built it is a
// stand-in: it keeps the world and the application object it is made for and executes
// nothing, so a world read from its data file is whole.
#pragma once

class basegame;
class KVO_Game_World;

class KVO_Command {
 public:
  KVO_Command(KVO_Game_World* world, basegame* game) : world(world), game(game) {}
  virtual ~KVO_Command() = default;
  KVO_Command(const KVO_Command&) = delete;
  KVO_Command& operator=(const KVO_Command&) = delete;

  // Executes the commands due in this turn; none are ever queued yet.
  virtual int do_commands() { return 0; }

  KVO_Game_World* world;
  basegame* game;
};

// The game layer's command object: the game's own codes join the engine's here.
class VORSK_Command : public KVO_Command {
 public:
  using KVO_Command::KVO_Command;
};
