// What the interface reads of the world's players through its own host records: the
// help-text tags of a prototype or research of the current player, and the current player's
// prototypes for the object list dialog. Installed once by the game when it makes its world.
#pragma once

class basegame;
class KVO_Game_World;
namespace ui {
struct help_tag_values;
}

void install_player_services(basegame& game);
// The help-tag values of prototype n (mode 0) or research n (mode 1) of the world's current
// player; nothing found leaves them empty.
void fill_help_tag_values(KVO_Game_World* world, int n, int mode, ui::help_tag_values& out);
