// The modal message box of the popups: a word-wrapped text over a row of one, two or
// three buttons; the pressed button's position goes to the opener's action.
#pragma once

#include <array>
#include <cstdint>

#include <functional>

#include "ui/dialog_panel.h"

class pnl_btn;
class pnl_txt;

class MessageDialog : public dialog_panel {
 public:
  explicit MessageDialog(const char* name);
  ~MessageDialog() override;

  int handle_idle() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  using dialog_panel::setup;
  int setup(panel* opener, const char* info_name, int info_id, int width, int height, int type,
            const char* text, int button_width, int button_height, int centre, int inherit);
  // Appends the laid-out lines, each with "\n", while they fit (see the .cpp).
  int get_text(char* buffer, int size);

  // The captions (string ids) of a button set, left to right, and its button count (0 for a
  // set that does not exist).
  static int button_count(int type);
  static int button_text_id(int type, int index);
  // The x of button i and the common y, for a dialog of that size.
  static int button_x(int dialog_width, int count, int button_width, int index);
  static int button_y(int dialog_height, int button_height) { return dialog_height - button_height - 7; }

  uint8_t type = 0;
  pnl_txt* text = nullptr;
  std::array<pnl_btn*, 3> buttons{};
};

// The front end's list choice dialog: a caption, a list with a scroll bar, OK and Cancel.
class pnl_lst;
class pnl_scbr;

class ListChoiceDialog : public dialog_panel {
 public:
  explicit ListChoiceDialog(const char* name);
  ~ListChoiceDialog() override;

  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  using dialog_panel::setup;
  int setup(panel* opener, const char* info_name, int info_id, int width, int height, int caption_x,
            int caption_y, int caption_w, int caption_h, const char* caption, int list_x, int list_y, int list_w,
            int list_h, const char* const* lines, int line_count, int preselected, int ok_x, int cancel_x,
            int buttons_y, int button_w, int button_h);

  virtual int get_selected_line() { return selected_line; }
  virtual const char* get_selected_text() { return selected_text; }

  pnl_txt* caption = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  int16_t selected_line = -1;
  const char* selected_text = nullptr;
};
using list_dialog = ListChoiceDialog;

// Run by every message dialog's idle: the application ends its busy state there.
std::function<void()>& message_dialog_idle_hook();
