// The game setup screen's rules without panels (see the header).
#include "screens/mp_setup_rules.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/core/field_bytes.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_lobby.h"
#include "screens/vorsk_screen_load_game.h"

namespace mp_setup {

// In a single-player game row 0 stands apart from the rest: rows 0, 1, 2 lie at 84, 134, 158,
// against 84, 108, 132 in multiplayer.
int row_top(bool multiplayer, int row) {
  if (multiplayer || row == 0) return 84 + 24 * row;
  return 134 + 24 * (row - 1);
}

// 21 pixels below the top of the same multiplayer row.
int transfer_bar_top(int row) { return 105 + 24 * row; }

// A text_id of -1 means the line's own string is its whole text, here and in the number lists
// below. Multiplayer rows offer only slot states and ignore the profile name and scripts. In a
// single-player game only row 0 offers the human, and each script becomes a further computer line
// with its name after the common prefix text.
std::vector<Line> name_list_lines(bool multiplayer, int row, const std::string& profile_name,
                                  const std::vector<std::string>& scripts) {
  std::vector<Line> lines;
  if (multiplayer) return {{9683, STATE_COMPUTER, {}}, {9684, STATE_CLOSED, {}}, {9685, STATE_OPEN, {}}};
  if (row == 0) lines.push_back({-1, STATE_HUMAN, profile_name});
  lines.push_back({9683, STATE_COMPUTER, {}});
  for (const std::string& s : scripts) lines.push_back({SCRIPT_PREFIX_ID, STATE_COMPUTER, s});
  return lines;
}

// ---- game type ------------------------------------------------------------------------------

namespace {
constexpr int GAME_TYPE_OF_LINE[GAME_TYPE_LINES] = {0, 1, 2, 3, 5, 6, 7};
}

int game_type_of_line(int line) { return line >= 0 && line < GAME_TYPE_LINES ? GAME_TYPE_OF_LINE[line] : 0; }

int line_of_game_type(int game_type) {
  for (int i = 0; i < GAME_TYPE_LINES; ++i)
    if (GAME_TYPE_OF_LINE[i] == game_type) return i;
  return 0;
}

// The ids are line numbers, not game types, and must pass through game_type_of_line() before they
// are stored.
const std::vector<Line>& game_type_lines() {
  static const std::vector<Line> lines = {{9653, 0, {}},  {9753, 1, {}}, {9751, 2, {}}, {13540, 3, {}},
                                          {9762, 4, {}},  {9761, 5, {}}, {9763, 6, {}}};
  return lines;
}

// ---- maps -----------------------------------------------------------------------------------

namespace {

// Listed in display order, which is not the order of the map ids. Ids 28 and 53 are not here
// because map_lines() adds them at the end.
const std::vector<Line>& style0_group() {
  static const std::vector<Line> lines = {
      {10875, 9, {}},  {10895, 33, {}}, {10876, 10, {}}, {10877, 11, {}}, {10878, 12, {}}, {10879, 13, {}},
      {10880, 14, {}}, {10902, 15, {}}, {10881, 16, {}}, {10882, 17, {}}, {10898, 36, {}}, {10883, 18, {}},
      {10884, 19, {}}, {10885, 20, {}}, {10903, 21, {}}, {10886, 22, {}}, {10887, 23, {}}, {10904, 24, {}},
      {10892, 30, {}}, {10901, 37, {}}, {10897, 35, {}}, {10888, 25, {}}, {10893, 32, {}}, {10891, 29, {}},
      {10889, 26, {}}, {10905, 27, {}}, {10894, 31, {}}};
  return lines;
}

}  // namespace

// Style 1 lists maps 38 to 49 with texts 13544 to 13555, then 55; any other style gets the style 0
// list. Game type 7 loses map 17, and also map 37 unless keep_all is set. Entries 28, 53 and 55
// are random choices that resolve_random_map_type() turns into real maps at the start.
std::vector<Line> map_lines(int style, int game_type, bool keep_all) {
  std::vector<Line> lines;
  if (style == 1) {
    for (int i = 0; i < 12; ++i) lines.push_back({13544 + i, 38 + i, {}});
    lines.push_back({10890, 55, {}});
    return lines;
  }
  for (const Line& l : style0_group()) {
    if (game_type == 7 && l.id == 17) continue;
    if (game_type == 7 && !keep_all && l.id == 37) continue;
    lines.push_back(l);
  }
  lines.push_back({10890, 28, {}});
  lines.push_back({10899, 53, {}});
  return lines;
}

int map_style_of_type(int map_type) {
  if ((map_type >= 38 && map_type <= 49) || map_type == 55) return 1;
  if (map_type == 52) return 2;
  return 0;
}

// Turns a stored map type into one the list can show. Map 37 under game type 7 is not listed, so
// it becomes 11; map 52 passes unchanged because it stands for a script and has no list line.
int listed_map_type(int map_type, int game_type) {
  const int style = map_style_of_type(map_type);
  if (style == 2) return 52;
  for (const Line& l : map_lines(style, game_type, false))
    if (l.id == map_type) return map_type;
  return style == 1 ? 38 : 11;
}

// ---- the other lists --------------------------------------------------------------------------

const std::vector<Line>& difficulty_lines() {
  // The ids run downwards, so a line's position is not its difficulty: the first line is 4 and the
  // last is 0.
  static const std::vector<Line> l = {{11220, 4, {}}, {11219, 3, {}}, {11218, 2, {}}, {11217, 1, {}}, {11216, 0, {}}};
  return l;
}
const std::vector<Line>& resource_lines() {
  static const std::vector<Line> l = {{4327, 0, {}}, {9736, 1, {}}, {9737, 2, {}}, {9738, 3, {}}};
  return l;
}
const std::vector<Line>& age_lines() {
  // Id 1 is skipped; preset_locks() adds one to its age values for the same reason.
  static const std::vector<Line> l = {{4327, 0, {}}, {4201, 2, {}}, {4202, 3, {}}, {4203, 4, {}}, {4204, 5, {}},
                                      {4205, 6, {}}};
  return l;
}
const std::vector<Line>& visibility_lines() {
  static const std::vector<Line> l = {{9755, 0, {}}, {9756, 1, {}}, {9757, 2, {}}};
  return l;
}
const std::vector<Line>& speed_lines() {
  static const std::vector<Line> l = {{13101, 0, {}}, {13102, 1, {}}, {13103, 2, {}}};
  return l;
}
// Kind 11 is offered only in multiplayer. Kind 9 is listed only while it is the kind being shown,
// and it borrows the text of the first line; line_help_id() likewise gives 0 and 9 the same help.
std::vector<Line> victory_lines(bool multiplayer, bool scenario, int shown_kind) {
  std::vector<Line> l = {{scenario ? 4327 : 4332, 0, {}}, {4321, 1, {}}, {4329, 7, {}}, {4330, 8, {}}};
  if (multiplayer) l.push_back({4333, 11, {}});
  if (shown_kind == 9) l.push_back({l.front().text_id, 9, {}});
  return l;
}
// Returns 0 when a line has no help. For game types the id is the list line, for the other lists
// it is the stored value.
int line_help_id(Help_List list, int id) {
  switch (list) {
    case Help_List::game_type: return id >= 0 && id < GAME_TYPE_LINES ? 30170 + id : 0;
    case Help_List::victory:
      switch (id) {
        case 0:
        case 9: return 30190;
        case 1: return 30191;
        case 7: return 30192;
        case 8: return 30193;
        case 11: return 30194;
        default: return 0;
      }
    case Help_List::map: {
      // Only 38 to 47 have consecutive help ids (30135 to 30144). Maps 48 and 49 continue at
      // 30147, after the ids of 52 and 55, so they are in the table below.
      if (id >= 38 && id <= 47) return 30135 + (id - 38);
      static constexpr std::pair<int, int> MAPS[] = {
          {9, 30110},  {10, 30112}, {11, 30113}, {12, 30114}, {13, 30115}, {14, 30116}, {15, 30149},
          {16, 30117}, {17, 30118}, {18, 30120}, {19, 30121}, {20, 30122}, {21, 30150}, {22, 30123},
          {23, 30124}, {24, 30151}, {25, 30128}, {26, 30131}, {27, 30152}, {28, 30133}, {29, 30130},
          {30, 30125}, {31, 30132}, {32, 30129}, {33, 30111}, {35, 30127}, {36, 30119}, {37, 30126},
          {48, 30147}, {49, 30148}, {52, 30145}, {53, 30134}, {55, 30146}};
      for (const auto& [map, help] : MAPS)
        if (map == id) return help;
      return 0;
    }
  }
  return 0;
}

const std::vector<Line>& time_lines() {
  static const std::vector<Line> l = {{9780, 15000, {}}, {9781, 13000, {}}, {9782, 11000, {}}, {9783, 9000, {}},
                                      {9784, 7000, {}},  {9785, 5000, {}},  {9786, 3000, {}}};
  return l;
}
std::vector<Line> score_lines() {
  std::vector<Line> l;
  for (int v = 14000; v >= 4000; v -= 1000) l.push_back({-1, v, std::to_string(v)});
  return l;
}
std::vector<Line> population_lines() {
  std::vector<Line> l;
  for (int v = 25; v <= 200; v += 25) l.push_back({-1, v, std::to_string(v)});
  return l;
}
// The text counts opponents while the id counts all players, the local one included: the line "3"
// has id 4.
std::vector<Line> opponent_lines() {
  std::vector<Line> l;
  for (int v = 1; v <= 7; ++v) l.push_back({-1, v + 1, std::to_string(v)});
  return l;
}

// Exact comparison works because 1.0 and 1.5 have exact float forms; every other speed counts as
// the fastest line.
int speed_line_of(float speed) { return speed == 1.0f ? 0 : speed == 1.5f ? 1 : 2; }
float speed_of_line(int line) { return line == 0 ? 1.0f : line == 1 ? 1.5f : 2.0f; }

int saved_speed_line(std::int32_t speed_bits) {
  float speed = 0;
  std::memcpy(&speed, &speed_bits, sizeof speed);
  return speed > 1.5f ? 2 : speed == 1.5f ? 1 : 0;
}

// ---- settings ---------------------------------------------------------------------------------

Settings_Choice choice_from_settings(VORSK_Game& game) {
  const VORSK_Game_Settings& s = game.settings();
  Settings_Choice c;
  c.game_type_line = line_of_game_type(s.game_type);
  c.map_id = listed_map_type(s.map_type, s.game_type);
  if (c.map_id == 52) c.map_text = s.get_map_script_name();
  c.map_size = s.map_size >= 0 && s.map_size <= 5 ? s.map_size : 2;
  c.difficulty = std::clamp(game.get_difficulty(), 0, 4);
  c.resources = s.starting_resources >= 0 && s.starting_resources <= 3 ? s.starting_resources : 0;
  c.age = s.starting_tech_level;
  c.population = s.population_limit;
  c.victory = s.victory_kind;
  // Time and score share one stored amount, and the victory kind tells which it is. Kind 8 with
  // 9000 gives score 9000 and leaves time at its default of 11000.
  c.time = s.victory_kind == 7 ? s.victory_amount : 11000;
  c.score = s.victory_kind == 8 ? s.victory_amount : 8000;
  c.visibility = s.map_visibility;
  // The setting is stored the other way round, as separate_allies; store_choice() turns it back.
  c.allies_together = s.separate_allies == 0;
  c.teams_locked = game.get_teams_locked() != 0;
  c.no_civ_bonuses = s.no_civ_bonuses != 0;
  c.speed_locked = game.get_speed_locked() != 0;
  // Multiplayer and single-player games keep their speeds in different places, so the kind of game
  // decides which is read.
  c.speed_line = speed_line_of(game.is_multiplayer() ? game.get_mp_game_speed() : game.get_game_speed());
  c.cheats = game.get_cheats_enabled() != 0;
  return c;
}

// The counterpart of choice_from_settings(): writes the whole choice into the game's settings and
// then sends the options. It expects values that the lists can produce and does no range checks of
// its own.
void store_choice(VORSK_Game& game, const Settings_Choice& c, bool multiplayer) {
  VORSK_Game_Settings& s = game.settings();
  // A scenario name left from an earlier choice must not stay with another game type.
  if (c.game_type_line != 3) game.set_scenario_name("");
  if (c.game_type_line == 3) {
    game.set_game_type(3);
    // Every machine must play the same scenario: its header's stamp, ".scx" before ".scn".
    const std::string name = game.get_scenario_name() ? game.get_scenario_name() : "";
    // A checksum of 0 counts as "no such file", which is what leads to the second try with ".scn".
    // An empty name skips both tries and stores 0.
    int sum = name.empty() ? 0 : game.get_scenarion_checksum((name + ".scx").c_str());
    if (sum == 0 && !name.empty()) sum = game.get_scenarion_checksum((name + ".scn").c_str());
    s.setFileChecksum(sum);
  } else {
    game.set_game_type(game_type_of_line(c.game_type_line));
    s.set_map_script_name(c.map_text);
    s.setFileChecksum(c.game_type_line == 0 ? checksum_map_script(c.map_text) : 0);
    game.set_map_type(c.map_id);
    game.set_map_size(c.map_size);
  }
  game.set_difficulty(c.difficulty);
  // Asked after the game type has been stored above. A death match stores 0 whatever resources
  // were chosen.
  s.starting_resources = s.is_death_match() ? 0 : c.resources;
  s.starting_tech_level = c.age;
  s.set_population_cap(c.population);
  // Only kinds 7 and 8 take an amount from the choice; every other kind is stored with 1.
  if (c.victory == 7) s.set_victory(7, c.time);
  else if (c.victory == 8) s.set_victory(8, c.score);
  else s.set_victory(c.victory, 1);
  s.separate_allies = c.allies_together ? 0 : 1;
  s.map_visibility = c.visibility;
  s.no_civ_bonuses = c.no_civ_bonuses ? 1 : 0;
  if (c.teams_locked) game.lock_teams();
  else game.unlock_teams();
  // Speed, its lock and the cheats are written for multiplayer only; in a single-player game these
  // fields of the choice have no effect here.
  if (multiplayer) {
    if (c.speed_locked) game.lock_speed();
    else game.unlock_speed();
    game.set_mp_game_speed(speed_of_line(c.speed_line));
    game.set_cheats_enabled(c.cheats ? 1 : 0);
  }
  // Must stay last, so that the options go out with every change above already in the settings.
  game.send_game_options();
}

// Puts the options back to fixed starting values: map 31 at size 2, difficulty 3, population 75,
// nothing locked. The game type, the scenario name and the speed itself are not touched, and
// nothing is sent to the other players.
void reset_settings(VORSK_Game& game) {
  VORSK_Game_Settings& s = game.settings();
  game.set_record_game(0);
  s.set_victory(0, 0);
  s.map_visibility = 0;
  game.set_map_size(2);
  s.separate_allies = 0;
  s.no_civ_bonuses = 0;
  s.starting_resources = 0;
  s.starting_tech_level = 0;
  s.set_population_cap(75);
  game.set_difficulty(3);
  game.set_cheats_enabled(0);
  game.set_map_type(31);
  game.unlock_speed();
  game.unlock_teams();
}

// ---- the start --------------------------------------------------------------------------------

int resolve_random_map_type(int map_type, bool computer_playing, const Random& rand) {
  // The draws index these tables directly, so rand must not return negative numbers, and the sizes
  // here must match the divisors below. Every LAND entry is also in ANY; maps 16, 17, 18, 33 and
  // 37 are in neither and can only be picked by name.
  static constexpr int ANY[22] = {10, 11, 13, 14, 19, 9, 22, 23, 25, 20, 26, 30, 31, 29, 36, 35, 32, 12, 15, 24, 21, 27};
  static constexpr int LAND[11] = {13, 14, 19, 9, 25, 30, 31, 29, 36, 35, 15};
  if (map_type == 28) {
    int t = ANY[rand() % 22];
    // With a computer player taking part, maps 23 and 24 are swapped for 11, which then comes up
    // in 3 of 22 draws instead of 1.
    if (computer_playing && (t == 23 || t == 24)) t = 11;
    return t;
  }
  if (map_type == 53) return LAND[rand() % 11];
  if (map_type == 55) {
    // Draws 0 to 11 give maps 38 to 49; draws 12 and 13 fall back to 38, so that map has 3 chances
    // in 14.
    const int r = rand() % 14;
    return r <= 11 ? 38 + r : 38;
  }
  return map_type;
}

namespace {

bool takes_part(const Slot& s) { return s.state == STATE_HUMAN || s.state == STATE_COMPUTER; }

// Each taking-part slot's side leader (itself when it leads); -1 for the others.
std::vector<int> side_leaders(const std::vector<Slot>& slots) {
  // A computer leads its own side at all times. A human joins the first earlier leader with the
  // same colour, else leads. Three humans with colours 2, 5, 2 get leaders 0, 1, 0. A leader's
  // index is never greater than that of its members.
  std::vector<int> leader(slots.size(), -1);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!takes_part(slots[i])) continue;
    leader[i] = int(i);
    if (slots[i].state == STATE_COMPUTER) continue;
    for (size_t j = 0; j < i; ++j)
      if (leader[j] == int(j) && slots[j].colour == slots[i].colour) {
        leader[i] = int(j);
        break;
      }
  }
  return leader;
}

}  // namespace

// Gives every side whose team is still random a definite one, leaders first and members after.
// Fewer than four sides all get team 1. From four sides on, two teams are opened and then filled
// evenly: four random sides end as two on team 2 and two on team 3. Slots that take no part are
// left alone.
void resolve_random_teams(std::vector<Slot>& slots, const Random& rand) {
  const int n = int(slots.size());
  if (n == 0) return;
  const std::vector<int> leader = side_leaders(slots);
  int sides = 0;
  std::array<int, 7> count{};   // sides per team value
  for (int i = 0; i < n; ++i)
    if (leader[size_t(i)] == i) {
      ++sides;
      const int t = slots[size_t(i)].team;
      if (t >= 1 && t <= 6) ++count[size_t(t)];
    }
  // Counts the distinct teams among 2 to 5 that some side already holds; team 1 is left out.
  int in_use = 0;
  for (int t = 2; t <= 5; ++t) in_use += count[size_t(t)] > 0;

  std::vector<int> order(static_cast<size_t>(n));
  // Scales a draw of 0 to 32767 to a slot. The largest draw gives n itself, which the next line
  // folds back to 0.
  int start = n * rand() / 32767;
  if (start >= n) start -= n;
  for (int k = 0; k < n; ++k) order[size_t(k)] = (start + k) % n;
  // Swapping keeps the order a permutation, so each slot is still visited exactly once; a swap of
  // a place with itself does no harm.
  for (int k = 0; k < 10; ++k) {
    const int a = rand() % n, b = rand() % n;
    std::swap(order[size_t(a)], order[size_t(b)]);
  }
  for (int i : order) {
    Slot& s = slots[size_t(i)];
    if (leader[size_t(i)] != i || s.team != RANDOM_TEAM) continue;
    int team = 1;
    if (sides >= 4) {
      // Fewer than two teams are in use, so at least three of the four are empty and the loop
      // always finds one. The lowest empty number is taken.
      if (in_use < 2) {
        for (int t = 2; t <= 5; ++t)
          if (count[size_t(t)] == 0) {
            team = t;
            break;
          }
        ++in_use;
      } else {
        // Starts above any possible count. At least two teams are in use here, so a real minimum
        // is found, the candidates are not empty, and the remainder below never divides by zero.
        // Teams nobody holds are not considered.
        int fewest = 1 << 30;
        for (int t = 2; t <= 5; ++t)
          if (count[size_t(t)] > 0) fewest = std::min(fewest, count[size_t(t)]);
        std::vector<int> candidates;
        for (int t = 2; t <= 5; ++t)
          if (count[size_t(t)] == fewest) candidates.push_back(t);
        team = candidates[size_t(rand() % int(candidates.size()))];
      }
    }
    // The counts follow each decision at once, because the next random side is balanced against
    // them.
    --count[RANDOM_TEAM];
    ++count[size_t(team)];
    s.team = team;
  }
  // One side plays one team: its other members take the leader's.
  for (int i = 0; i < n; ++i)
    if (leader[size_t(i)] >= 0 && leader[size_t(i)] != i && slots[size_t(i)].team == RANDOM_TEAM)
      slots[size_t(i)].team = slots[size_t(leader[size_t(i)])].team;
}

// Each computer is a side, and humans sharing a colour are one side together. Humans with colours
// 1, 1, 3 and two computers make four sides. The mask keeps any colour value inside the array.
int count_sides(const std::vector<Slot>& slots) {
  int sides = 0;
  std::array<bool, 256> colour_seen{};
  for (const Slot& s : slots) {
    if (s.state == STATE_COMPUTER) ++sides;
    if (s.state == STATE_HUMAN && !colour_seen[size_t(s.colour & 0xFF)]) {
      colour_seen[size_t(s.colour & 0xFF)] = true;
      ++sides;
    }
  }
  return sides;
}

// Returns the text id of the first objection, or 0 when the game may start. A null scenario skips
// both of its tests. Enough sides alone do not suffice: one human against three computers passes
// the first test but is refused at the end for having fewer than two humans.
int check_sides(const std::vector<Slot>& slots, const Scenario_Fit* scenario) {
  const int sides = count_sides(slots);
  if (sides < 2) return 9670;
  if (scenario && scenario->players < sides) return 9667;
  if (scenario && scenario->exact && scenario->players != sides) return 9669;
  const auto humans = std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.state == STATE_HUMAN; });
  return humans < 2 ? 9670 : 0;
}

// One part that is too long refuses the whole list; a length of exactly MAX_SCRIPT_PART still
// passes.
int check_script_names(const std::vector<std::string>& parts) {
  for (const std::string& p : parts)
    if (int(p.size()) > MAX_SCRIPT_PART) return 13500;
  return 0;
}

int check_restore_teams(const std::vector<int>& absent, const std::vector<int>& present) {
  // Team 1 counts as differing even when everyone has it, as it does in a list of one. An empty
  // list does not differ, and front() is not reached for it.
  auto differs = [](const std::vector<int>& teams) {
    for (int t : teams)
      if (t == 1 || t != teams.front()) return true;
    return false;
  };
  // Objects only when the absent players' teams differ and those of the present do not: absent 2,
  // 3 with present 2, 2 gives 9789, while absent 2, 2 gives 0.
  return differs(absent) && !differs(present) ? 9789 : 0;
}

// ---- countdown and chat -------------------------------------------------------------------------

std::vector<Countdown_Line> countdown_lines(int value) {
  // 666 and 667 are messages sent in place of a number. 10 opens the count with two extra lines, 2
  // to 9 show one line, and everything else, 1 included, shows 12107.
  if (value == 666) return {{12109, false}};
  if (value == 667) return {{13114, false}};
  if (value == 10) return {{12106, true}, {12110, false}, {12111, false}};
  if (value >= 2 && value <= 9) return {{12106, true}};
  return {{12107, false}};
}

// The first character picks the receivers, and a line without one of the three marks keeps the
// default target. With the local player in row 0, team states 2, 3, 2 and all three rows present,
// ";" gives bits 0 and 2 (5), "#" gives bit 1 (2) and "*" gives 7. The sender's own row is
// included for ";" and "*".
Chat_Target chat_target(const std::string& line, int local, const std::array<int, ROWS>& team_states,
                        const std::array<bool, ROWS>& present) {
  Chat_Target t;
  if (line.empty() || (line[0] != ';' && line[0] != '#' && line[0] != '*')) return t;
  t.to_all = false;
  t.recipients = 0;
  // A local row out of range matches as -1 instead of reading outside the array.
  const int mine = local >= 0 && local < ROWS ? team_states[size_t(local)] : -1;
  for (int i = 0; i < ROWS; ++i) {
    if (!present[size_t(i)]) continue;
    const bool same = team_states[size_t(i)] == mine;
    if (line[0] == '*' || (line[0] == ';' && same) || (line[0] == '#' && !same)) t.recipients |= 1u << i;
  }
  return t;
}

// Drops the "@#" mark together with the one character after it: "@#1hello" shows as "hello", and a
// line with nothing after the mark shows as empty.
std::string shown_chat_line(const std::string& line) {
  if (line.rfind("@#", 0) != 0) return line;
  return line.size() > 3 ? line.substr(3) : std::string();
}

// ---- communications events ----------------------------------------------------------------------

Reaction reaction_of(unsigned code) {
  // Only names the reaction; acting on it is left to the caller. Codes that are not listed have no
  // effect on the setup screen.
  switch (code) {
    case 6056: return Reaction::file_progress;
    case 6058: return Reaction::file_done;
    case 6061: return Reaction::update_players;
    case 6063: return Reaction::update_params;
    case 6064: return Reaction::launch;
    case 6066: return Reaction::cancel_and_leave_cancelled;
    case 6067: return Reaction::leave_cancelled;
    case 6068:
    case 6076: return Reaction::cancel_and_leave_kicked;
    case 6072: return Reaction::cancel_screen;
    case 6077: return Reaction::cancel_and_refill;
    case 6080: return Reaction::bad_version;
    case 6081: return Reaction::service_error;
    case 6083: return Reaction::host_busy;
    case 6085: return Reaction::shared_data_sent;
    case 6088: return Reaction::file_exists;
    case 6090: return Reaction::file_failed;
    case 6099: return Reaction::countdown;
    case 6100: return Reaction::player_rejected;
    case 6101: return Reaction::chat;
    default: return Reaction::none;
  }
}

// Checks a value received from another machine before it is used. Only the host may send a value
// raised by HOST_MARK, and only for messages 6097 and 6098; from anyone else such a value is
// refused. An unknown message is refused whatever its value.
bool pregame_value_valid(int message, int value, int civilization_count, bool from_host) {
  switch (message) {
    case 6096: return value >= 1 && value <= 8;
    case 6097: {
      auto plain = [&](int v) { return (v >= 1 && v <= civilization_count - 1) || v == RANDOM_CIVILIZATION; };
      return plain(value) || (from_host && plain(value - HOST_MARK));
    }
    case 6098: return (value >= 1 && value <= 6) || (from_host && value - HOST_MARK >= 1 && value - HOST_MARK <= 6);
    default: return false;
  }
}

// The numbers accepted are the ones countdown_lines() has a meaning for, and only the host may
// send them; 0 is refused.
bool countdown_value_valid(int value, bool from_host) {
  return from_host && ((value >= 1 && value <= 10) || value == 666 || value == 667);
}

// ---- the lobby's preset --------------------------------------------------------------------

Line preset_map_entry(int index, const std::string& file_name, int* style) {
  // Entries 6..26 of style 0: text id and map id.
  static constexpr int NAMED[21][2] = {{10902, 15}, {10881, 16}, {10882, 17}, {10883, 18}, {10884, 19}, {10885, 20},
                                       {10903, 21}, {10886, 22}, {10887, 23}, {10904, 24}, {10888, 25}, {10889, 26},
                                       {10905, 27}, {10891, 29}, {10892, 30}, {10894, 31}, {10893, 32}, {10895, 33},
                                       {10897, 35}, {10898, 36}, {10901, 37}};
  *style = 0;
  // style is 0 unless a branch below sets it. Entry 1 is text 10876 with map 10, and entry 5 is
  // text 10880 with map 14.
  if (index >= 1 && index <= 5) return {10875 + index, 9 + index, {}};
  if (index >= 6 && index <= 26) return {NAMED[index - 6][0], NAMED[index - 6][1], {}};
  // The comma sets the style before the line is returned. Entry 27 is map 38 and entry 38 is map
  // 49.
  if (index >= 27 && index <= 38) return *style = 1, Line{13544 + index - 27, 38 + index - 27, {}};
  if (index == 39) return *style = 2, Line{-1, 52, file_name};
  if (index == 40) return {10899, 53, {}};
  if (index == 41) return {10890, 28, {}};
  if (index == 42) return *style = 1, Line{10890, 55, {}};
  // Entry 0 and every index outside the table give map 9.
  return {10875, 9, {}};
}

// A negative field means the preset leaves that setting free. The seed is not a lock and does not
// count.
bool Preset_Locks::any() const {
  for (int v : {map_size, difficulty, resources, speed_line, age, victory, time, score, visibility, allies, teams_locked,
                speed_locked, record_game, cheats, colour, team})
    if (v >= 0) return true;
  return !maps.empty() || no_team_bonuses;
}

// Takes over only settings whose lock byte is set; the others keep their "free" value. A locked
// setting with an unknown value gets a default rather than being freed, except colour and team,
// which stay free.
Preset_Locks preset_locks(const QrnPresetData& preset) {
  const auto& b = preset.bytes;
  Preset_Locks l;
  // Each setting byte is followed by its lock byte.
  auto locked = [&](int at) { return b[std::size_t(at + 1)] != 0; };
  auto value = [&](int at) { return int(b[std::size_t(at)]); };
  // Byte 326 switches the map list on. The 43 flags before it, bytes 283 to 325, are numbered as
  // preset_map_entry() expects, and 39 is the script entry.
  if (b[326]) {
    // The script entry names a file of the random-map folder: a name that is empty or could
    // reach elsewhere is not offered.
    const std::string script = preset.game_filename();
    const bool script_ok = !script.empty() && stored_games::is_plain_name(script);
    for (int i = 0; i < 43; ++i)
      if (b[std::size_t(283 + i)] && (i != 39 || script_ok)) {
        int style = 0;
        l.maps.push_back(preset_map_entry(i, script, &style));
      }
    // A single offered map leaves nothing to choose, so the list is locked; with several the
    // player may still pick among them.
    l.map_list_locked = l.maps.size() == 1;
  }
  if (locked(327)) {
    const int v = value(327);
    l.map_size = v == 0 || v == 1 || v == 3 || v == 4 || v == 5 ? v : 2;
  }
  if (locked(329)) {
    const int v = value(329);
    // The preset counts difficulty the other way round: 1 gives 3, 4 gives 0, and 0 or an unknown
    // value gives 4.
    l.difficulty = v >= 1 && v <= 4 ? 4 - v : 4;
  }
  if (locked(331)) l.resources = value(331) >= 1 && value(331) <= 3 ? value(331) : 0;
  if (locked(341)) l.speed_line = value(341) == 0 || value(341) == 2 ? value(341) : 1;
  // Ages 1 to 5 become ids 2 to 6, because age_lines() has no id 1.
  if (locked(343)) l.age = value(343) >= 1 && value(343) <= 5 ? value(343) + 1 : 0;
  if (locked(345)) {
    static constexpr int KIND[5] = {9, 1, 7, 8, 11};
    l.victory = value(345) >= 1 && value(345) <= 4 ? KIND[value(345)] : 9;
    // The amount has its own lock byte at 352 and is used only when the victory kind just read is
    // time (7) or score (8).
    const std::int32_t amount = load_le_i32(b.data() + 348);
    if (b[352] && l.victory == 7) l.time = amount;
    if (b[352] && l.victory == 8) l.score = amount;
  }
  if (locked(353)) l.allies = value(353) ? 1 : 0;
  if (locked(355)) l.teams_locked = value(355) ? 1 : 0;
  if (locked(357)) l.speed_locked = value(357) ? 1 : 0;
  if (locked(359)) l.record_game = value(359) ? 1 : 0;
  if (locked(361)) l.visibility = value(361) >= 1 && value(361) <= 3 ? value(361) : 0;
  if (locked(365)) l.cheats = value(365) ? 1 : 0;
  if (locked(369) && value(369) >= 1 && value(369) <= 8) l.colour = value(369);
  if (locked(371) && value(371) >= 1 && value(371) <= 6) l.team = value(371);
  // Set only when the preset both locks this byte and holds 0 in it; an unlocked 0 means nothing.
  l.no_team_bonuses = locked(373) && value(373) == 0;
  // Read whether or not anything is locked, since it has no lock byte tested here.
  l.seed = load_le_i32(b.data() + 376);
  return l;
}

}  // namespace mp_setup
