// The diplomacy dialog ("Diplomacy Dialog"), modal over the Game Screen: every player with
// its civilisation and its stance toward the local player; the local player's own stance
// toward each, allied victory and tributes are planned here and sent as commands by OK, so
// that every machine of a session applies them in the same turn.
#pragma once

#include <array>

#include "ui/dialog_panel.h"

class KVO_Player;
class KVO_Shape;
class pnl_btn;
class pnl_txt;

class DiplomacyDialog : public dialog_panel {
 public:
  static constexpr int ROWS = 8;
  static constexpr int COLUMNS = 4;
  // The resource of each tribute column, left to right.
  static constexpr std::array<int, COLUMNS> COLUMN_RESOURCE = {1, 0, 3, 2};

  explicit DiplomacyDialog(panel* opener);
  ~DiplomacyDialog() override;

  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void draw() override;

  // True when the column's resource has nothing left to give (or the game is over here).
  bool refresh_column(int column);
  // What is left of a resource once the planned tributes and their fees are paid.
  float remaining(int resource) const;

  struct Row {
    pnl_txt* name = nullptr;
    pnl_txt* civilization = nullptr;
    pnl_txt* stance = nullptr;
    std::array<pnl_btn*, 3> stances{};   // ally, neutral, enemy; none in the own row
    std::array<pnl_btn*, COLUMNS> tribute{};
  };

  KVO_Shape* tribute_pictures = nullptr;
  KVO_Shape* colour_bars = nullptr;
  std::array<pnl_txt*, 12> labels{};
  pnl_txt* fee_label = nullptr;
  pnl_txt* market_note = nullptr;
  std::array<Row, ROWS> rows{};
  std::array<std::array<float, 4>, ROWS> planned{};   // by row and resource
  std::array<float, 4> planned_total{};               // by resource, fees included
  std::array<pnl_txt*, COLUMNS> stock_labels{};
  pnl_btn* allied_victory = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* clear_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  pnl_btn* help_button = nullptr;
  int row_count = 0;
  int own_row = -1;
  bool has_market = false;
  bool was_paused = false;   // the game was paused before the opener paused it

 private:
  bool build(panel* opener);
  bool label(int id, int x, int y, int w, int h, int centre, int wrap);
  void plan_tribute(int row, int column);
  void clear_plans();
  void show_stock(int column);
  void send_changes();
  void close();
  KVO_Player* me() const;
  float fee_factor() const;
};
