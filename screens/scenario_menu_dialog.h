// The Scenario Menu Dialog over the Scenario Editor Screen: quit, save, save as, open, new,
// test and back. Each button puts the editor in front, deletes the menu and then acts.
#pragma once

#include <array>

#include "ui/dialog_panel.h"

class pnl_btn;
class scr_sed;

class ScenarioMenuDialog : public dialog_panel {
 public:
  static constexpr const char* NAME = "Scenario Menu Dialog";
  static constexpr int BUTTONS = 7;
  explicit ScenarioMenuDialog(scr_sed* editor);
  ~ScenarioMenuDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  scr_sed* editor = nullptr;
  // In the order quit, save, save as, open, new, test, back.
  std::array<pnl_btn*, BUTTONS> buttons{};
};
