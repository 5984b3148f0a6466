// The Game Screen's hidden tool row: interface modes that move, delete and turn objects or
// change the terrain, and a switch that stops the world. The tools change the world
// directly, so they work only in a game played alone or in the scenario editor, never in a
// session.
#pragma once

#include <array>

#include "ui/panel.h"

class object_list_dialog;
class pnl_btn;

class debug_tool_panel : public panel {
 public:
  enum { GAME, OBJ, MOVE, DEL, TURN, ELEV, CMD, BUTTONS };
  debug_tool_panel() = default;
  ~debug_tool_panel() override;
  int setup_tools(KVO_Draw_Area* area, panel* parent);
  void draw() override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void select_tool_button(int old_mode, int new_mode);
  // A game alone or the editor: the only places the tools may change the world.
  static bool tools_allowed();
  // Raises (1) or lowers (-1) the map view's marked tiles by a level and smooths around them.
  void change_marked_elevation(int step);

  // The Obj tool: the list of the local player's object types; its OK holds the chosen
  // type for placing and enters the place-object mode, its Cancel keeps the mode in force.
  void open_object_list();

  std::array<pnl_btn*, BUTTONS> buttons{};
  object_list_dialog* list = nullptr;   // the open object list, owned

 private:
  void close_object_list();
  void reselect_mode();
};
