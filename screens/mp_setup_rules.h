// The rules of the game setup screen that need no panel: where the rows sit, which lines
// its lists hold and how they map to the game settings, what the reset and the start do
// to the settings (random map types, random teams, sides), the launch refusals, the
// countdown's lines, chat recipients and what each communications event asks of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VORSK_Game;
struct QrnPresetData;

namespace mp_setup {

// Communications player states of a row.
enum Player_State { STATE_OPEN = 0, STATE_CLOSED = 1, STATE_HUMAN = 2, STATE_COMPUTER = 4 };

constexpr int ROWS = 8;
constexpr int RANDOM_CIVILIZATION = 30;
constexpr int RANDOM_TEAM = 6;
// A civilization or team raised by this marks a value the host chose for a shared colour.
constexpr int HOST_MARK = 50;
constexpr int SCRIPT_PREFIX_ID = 13501;
constexpr int MAX_SCRIPT_PART = 30;
// This program's version code in the slots of a session ("1.0").
constexpr int LOCAL_VERSION_CODE = 1;

// The top of row i in design coordinates.
int row_top(bool multiplayer, int row);
int transfer_bar_top(int row);

// A list line: its text id (or, with text_id -1, its literal text) and its line id.
struct Line {
  int text_id;
  int id;
  std::string text;
};

// The name list of a row. `scripts` are the computer-player script names (without ".ai").
std::vector<Line> name_list_lines(bool multiplayer, int row, const std::string& profile_name,
                                  const std::vector<std::string>& scripts);

// Game type list: line index <-> game type (line 3 is the scenario game).
constexpr int GAME_TYPE_LINES = 7;
int game_type_of_line(int line);
// The line of a game type; a type without a line reads as line 0.
int line_of_game_type(int game_type);
const std::vector<Line>& game_type_lines();

// Map lists. Style 0 in list order (sorted by the caller's list); `game_type` 7 leaves
// out lines 17 and 37 unless `keep_all` is set (a change of style lists them all).
std::vector<Line> map_lines(int style, int game_type, bool keep_all);
// The style a map type is listed under: 1 for 38..49 and 55, 2 for 52, else 0.
int map_style_of_type(int map_type);
// The map type the list shows for the settings' type: a type without a line gives the
// style's default (11, or 38 for style 1).
int listed_map_type(int map_type, int game_type);

const std::vector<Line>& difficulty_lines();
const std::vector<Line>& resource_lines();
const std::vector<Line>& age_lines();
const std::vector<Line>& visibility_lines();
const std::vector<Line>& speed_lines();
// Victory kind 9 ("other", which only a lobby's preset or a save sets) has no line of its
// own: when it is the kind shown it gets one more line with line 0's text.
std::vector<Line> victory_lines(bool multiplayer, bool scenario, int shown_kind = -1);
const std::vector<Line>& time_lines();
// The lists whose single lines have their own rollover help, and that help's text id for a
// line id (0 when the line has none).
enum class Help_List { game_type, victory, map };
int line_help_id(Help_List list, int line_id);
std::vector<Line> score_lines();
std::vector<Line> population_lines();
std::vector<Line> opponent_lines();
// The speed line of a multiplayer game speed, and back.
int speed_line_of(float speed);
float speed_of_line(int line);
// The speed line of the float bits a multiplayer save's header keeps: above 1.5 line 2, 1.5
// line 1, anything below (or not a number) line 0.
int saved_speed_line(std::int32_t speed_bits);

// What the settings panel's controls hold, as line ids.
struct Settings_Choice {
  int game_type_line = 0;
  int map_id = 9;
  std::string map_text;         // the map line's text (a script name for style 2)
  int map_size = 2;
  int difficulty = 3;
  int resources = 0;
  int age = 0;
  int population = 75;
  int victory = 0;
  int time = 11000;
  int score = 8000;
  int visibility = 0;
  bool allies_together = true;
  bool teams_locked = false;
  bool no_civ_bonuses = false;
  bool speed_locked = false;
  int speed_line = 1;
  bool cheats = false;
};
// The choice the controls show for the game's settings (game type 4 reads as line 0).
Settings_Choice choice_from_settings(VORSK_Game& game);
// Writes the choice into the settings (multiplayer also the speed, its lock and cheats).
// A death match stores starting resources 0 whatever the list shows.
void store_choice(VORSK_Game& game, const Settings_Choice& choice, bool multiplayer);
// The reset button's values.
void reset_settings(VORSK_Game& game);

// ---- the start --------------------------------------------------------------------------
// A slot as the start sees it.
struct Slot {
  int state = STATE_OPEN;
  int colour = 1;
  int civilization = RANDOM_CIVILIZATION;
  int team = 1;
};
using Random = std::function<int()>;   // 0..32767

// Map types 28, 53 and 55 become one concrete type; any other type stays.
int resolve_random_map_type(int map_type, bool computer_playing, const Random& rand);
// Random teams (team value 6) of the taking-part slots of 0..count-1 resolved side by side.
void resolve_random_teams(std::vector<Slot>& slots, const Random& rand);
// Sides: each computer counts one, present humans once per colour.
int count_sides(const std::vector<Slot>& slots);
// What a scenario game asks of its sides: at most its player count, exactly that many when
// its players have conditions of their own.
struct Scenario_Fit {
  int players = 0;
  bool exact = false;
};
// The text id that refuses a multiplayer start on sides and humans (9670), or for a
// scenario on its player count (9667 at most, 9669 exactly; formatted with the count), or 0.
int check_sides(const std::vector<Slot>& slots, const Scenario_Fit* scenario = nullptr);
// 13500 when a computer slot's script part is longer than 30 characters, else 0.
int check_script_names(const std::vector<std::string>& script_parts);
// A restored game's teams: 9789 when the saved humans who are absent are not all of one
// team and the present ones are, else 0. A group is not of one team when two of its teams
// differ or one of them is 1 (no team).
int check_restore_teams(const std::vector<int>& absent_teams, const std::vector<int>& present_teams);

// ---- countdown and chat -------------------------------------------------------------------
// The chat lines of a countdown value: text ids, with the value where the text is a format.
struct Countdown_Line {
  int text_id;
  bool formatted;
};
std::vector<Countdown_Line> countdown_lines(int value);
// The players 1..8 a typed chat line goes to (bit i - 1 for player i) and the text to send;
// `team_states` are the rows' team button states, `local` the local row.
struct Chat_Target {
  unsigned recipients = 0xFF;
  bool to_all = true;
};
Chat_Target chat_target(const std::string& line, int local, const std::array<int, ROWS>& team_states,
                        const std::array<bool, ROWS>& present);
// A received chat line as shown: one that begins "@#" from its fourth character (nothing
// when it has no fourth character).
std::string shown_chat_line(const std::string& line);

// ---- communications events ------------------------------------------------------------------
enum class Reaction {
  none,
  file_progress,
  file_done,
  update_players,
  update_params,
  launch,
  cancel_and_leave_cancelled,   // cancel the countdown, leave with 9674
  leave_cancelled,              // leave with 9674
  cancel_and_leave_kicked,      // cancel the countdown, leave with 9673
  cancel_screen,
  cancel_and_refill,
  bad_version,
  service_error,
  host_busy,
  shared_data_sent,
  file_exists,
  file_failed,
  countdown,
  player_rejected,
  chat,
};
Reaction reaction_of(unsigned code);
// Values from peers are checked before use: a pregame choice (6096 colour, 6097
// civilization, 6098 team) and a countdown value. `from_host`: the sender hosts.
bool pregame_value_valid(int message, int value, int civilization_count, bool from_host);
bool countdown_value_valid(int value, bool from_host);

// ---- the lobby's preset --------------------------------------------------------------------
// What a lobby's preset record fixes on the setup screen. A setting left at -1 is free; the
// others are the line id (or box state, colour, team) the screen shows, locked.
struct Preset_Locks {
  std::vector<Line> maps;   // with the map lock: the maps offered, in entry order
  bool map_list_locked = false;   // exactly one map offered
  int map_size = -1, difficulty = -1, resources = -1, speed_line = -1, age = -1, victory = -1;
  int time = -1, score = -1, visibility = -1;
  int allies = -1, teams_locked = -1, speed_locked = -1, record_game = -1, cheats = -1;
  int colour = -1, team = -1;
  bool no_team_bonuses = false;
  std::int32_t seed = 0;   // non-zero: the random map's seed
  // Whether any setting of the panel is fixed (the reset button is then hidden).
  bool any() const;
};
Preset_Locks preset_locks(const QrnPresetData& preset);
// The map of an availability entry (0 and unknown indexes: the first map), style in *style.
Line preset_map_entry(int index, const std::string& file_name, int* style);

}  // namespace mp_setup
