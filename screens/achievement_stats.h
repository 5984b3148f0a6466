// What the Achievements Screen shows in its statistic tabs, apart from any panel: the cell
// texts of each player row, the best-value marks of each column, the time texts and the
// continue button's choice by how the screen was opened.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace achievements {

constexpr int TABS = 6, MAX_ROWS = 8, MAX_COLUMNS = 8;
// Tab 3 marks score item 32 on its own, as a seventh column.
constexpr int MARK_COLUMNS = 7;

// A player's numbers as the world keeps them. Every function takes the player number.
struct Source {
  int player_count = 0;   // the world's, Gaia included: rows are players 1 .. count - 1
  std::function<int32_t(int player, int item)> value;            // a score item's value
  std::function<int32_t(int player, int category)> category_points;
  std::function<int32_t(int player)> total;                      // the score total
  std::function<int64_t(int player, int kind)> event_time;      // history event's world time; 0 none
  std::function<int32_t(int player)> available_researches;
  std::function<std::string(int id)> text;                      // a string id's text
};

struct Tab {
  int title_id = 0;
  int first_header_id = 0;
  int first_help_id = 0;
  int columns = 0;
  std::array<std::array<std::string, MAX_COLUMNS>, MAX_ROWS> cells;   // empty strings
  std::array<std::array<bool, MARK_COLUMNS>, MAX_ROWS> marks{};
};

// The number of statistic columns of a tab (1..6; 0 for the timeline and anything else).
int column_count(int tab);
// The tab's cells and marks for rows 1 .. min(8, player_count - 1).
Tab make_tab(int tab, const Source& s);

// A history time in milliseconds as the tab shows it.
std::string format_time(int64_t ms);
// The world's time as the top right label shows it: hours, minutes, seconds.
std::string format_game_time(int64_t ms);

// How the screen was opened: 0 from the in-game menu while the game goes on, 1 from the
// in-game menu after it is over, 2 at the end of the game.
struct Situation {
  int mode = 0;
  bool multiplayer = false;
  bool campaign_scenario = false;   // a campaign game that is a scenario game
  bool campaign_from_save = false;  // another campaign game, loaded from a saved game
  bool lobby_launch = false;
};
struct Continue_Choice {
  int text_id = 0, help_id = 0, code = 0;
};
// Codes: 1 back to the game (resuming it), 2 back to the game, 3 close the program, 4 and 5
// leave for the menus.
Continue_Choice continue_choice(const Situation& s);
// Whether the restart button is offered.
bool offers_restart(const Situation& s);

}  // namespace achievements
