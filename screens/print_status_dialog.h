// The Full Map Print Status Dialog: the title, the two status lines the print writes as it
// goes, and Cancel.
#pragma once

#include <string>

#include "app/map_print.h"
#include "ui/dialog_panel.h"

class pnl_btn;
class pnl_txt;

class FullMapPrintStatusDialog : public dialog_panel, public Map_Print_Status {
 public:
  static constexpr const char* NAME = "Full Map Print Status Dialog";
  explicit FullMapPrintStatusDialog(panel* opener);
  ~FullMapPrintStatusDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_status_line(int line, const std::string& text) override;
  // Stops the print at its next step and gives the game back, running again.
  void cancel();

  pnl_txt* title = nullptr;
  pnl_txt* lines[2] = {};
  pnl_btn* cancel_button = nullptr;
};
