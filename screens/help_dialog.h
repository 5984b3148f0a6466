// The Help Dialog: the help text of what was clicked in help mode, placed beside the point
// asked about so that it stays on the opener, with OK (a click outside does the same).
#pragma once

#include <string>

#include "ui/dialog_panel.h"

class pnl_btn;
class pnl_txt;

class HelpDialog : public dialog_panel {
 public:
  static constexpr const char* NAME = "Help Dialog";
  static constexpr int WIDTH = 340;
  // return_screen becomes current again when the dialog closes; (x, y) is the point asked
  // about, in screen pixels. The keyword id names a page of a help viewer, which this game
  // does not have.
  HelpDialog(panel* opener, const char* return_screen, const char* text, int keyword_id, int x, int y);
  ~HelpDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;

  // The dialog's place in the opener's rectangle (ox, oy, ow, oh) for the point (x, y) and the
  // dialog's height: right of the point when it fits, else left of it, else centred; above
  // the point when it fits, else below, else centred; never negative.
  struct Place {
    int x, y;
  };
  static Place place_for(int x, int y, int ox, int oy, int ow, int oh, int height);

  pnl_txt* label = nullptr;
  pnl_btn* ok_button = nullptr;
  std::string return_screen;

 private:
  void close();
};

// Opens the dialog over the panel help was asked on; false when it could not be made.
bool open_help_dialog(panel* owner, const char* text, int keyword_id, int x, int y);
