// The Achievements Screen's statistics (see the header).
#include "screens/achievement_stats.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace achievements {
namespace {

// Builds the statistic tabs as plain data: make_tab picks the string ids from TAB_INFO, asks the
// functions of Source for each player's numbers, writes them as cell texts and keeps the raw
// values beside them in Mark_Values. The marks come last, since apply_marks can compare a column
// only when all its rows are in. The time formatters and the two functions on Situation stand
// alone, and nothing here keeps state between calls.
std::string number(int64_t v) { return std::to_string(v); }

struct Tab_Info {
  int title, header, help, columns;
};
// Indexed by tab - 1. The all-zero last entry makes column_count give 0 for tab 6, as for a number
// out of range.
constexpr Tab_Info TAB_INFO[TABS] = {
    {9938, 9886, 42300, 5}, {9939, 9896, 42310, 6}, {9940, 9906, 42320, 6},
    {9941, 9916, 42330, 6}, {9942, 9926, 42340, 6}, {0, 0, 0, 0},
};

// The values that decide a column's marks, and how.
struct Mark_Values {
  std::array<int64_t, MAX_ROWS> v{};
  bool marked = false;
  bool earliest = false;   // times: the lowest wins
};

// The first pass finds the best value, the second sets the marks. Zero counts as no value in both,
// so a column of zeros gets no mark: 40, 0, 40 marks rows 0 and 2.
void apply_marks(Tab& t, int rows, int column, const Mark_Values& m) {
  if (!m.marked) return;
  int64_t best = m.earliest ? std::numeric_limits<int64_t>::max() : 0;
  for (int r = 0; r < rows; ++r) {
    const int64_t v = m.v[size_t(r)];
    if (v == 0) continue;
    if (m.earliest ? v <= best : v >= best) best = v;
  }
  // Every cell that holds the best value keeps its mark: ties all show.
  for (int r = 0; r < rows; ++r) {
    const int64_t v = m.v[size_t(r)];
    t.marks[size_t(r)][size_t(column)] = v != 0 && v == best;
  }
}

}  // namespace

int column_count(int tab) { return tab >= 1 && tab <= TABS ? TAB_INFO[tab - 1].columns : 0; }

// Part seconds are cut off, and hours appear only from 3600 seconds on: 59999 ms gives "00:59",
// 3600000 gives "1:00:00" and 36000000 gives "10:00:00".
std::string format_time(int64_t ms) {
  const int64_t s = ms / 1000;
  char out[32];
  if (s < 60) std::snprintf(out, sizeof out, "%02ld:%02ld", 0L, long(s));
  else if (s < 3600) std::snprintf(out, sizeof out, "%02ld:%02ld", long(s / 60), long(s % 60));
  else if (s >= 36000) std::snprintf(out, sizeof out, "%2ld:%02ld:%02ld", long(s / 3600), long(s / 60 % 60), long(s % 60));
  else std::snprintf(out, sizeof out, "%1ld:%02ld:%02ld", long(s / 3600), long(s / 60 % 60), long(s % 60));
  return out;
}

std::string format_game_time(int64_t ms) {
  const int64_t s = ms / 1000;
  char out[40];
  std::snprintf(out, sizeof out, "%02ld:%02ld:%02ld", long(s / 3600), long(s / 60 % 60), long(s % 60));
  return out;
}

Tab make_tab(int tab, const Source& s) {
  Tab t;
  if (tab < 1 || tab > TABS) return t;
  const Tab_Info& info = TAB_INFO[tab - 1];
  t.title_id = info.title;
  t.first_header_id = info.header;
  t.first_help_id = info.help;
  t.columns = info.columns;
  if (tab == 6) return t;
  // The clamp gives no rows for a player count of 0 and keeps a large count inside the MAX_ROWS
  // arrays.
  const int rows = std::clamp(s.player_count - 1, 0, MAX_ROWS);
  std::array<Mark_Values, MARK_COLUMNS> marks{};
  // Calling an empty std::function throws, so each one is tested first and an unset one reads as
  // 0.
  auto value = [&](int p, int item) -> int64_t { return s.value ? s.value(p, item) : 0; };
  auto put = [&](int r, int c, int64_t v, bool marked) {
    t.cells[size_t(r)][size_t(c)] = number(v);
    marks[size_t(c)].v[size_t(r)] = v;
    marks[size_t(c)].marked = marked;
  };
  static constexpr int TAB2[6] = {0, 88, 1, 89, 10, 3};
  static constexpr int TAB3[5] = {84, 85, 86, 87, 28};
  static constexpr int TAB5[5] = {83, 81, 13, 27, 5};
  static constexpr int CATEGORIES[4] = {0, 1, 3, 5};
  for (int r = 0; r < rows; ++r) {
    const int p = r + 1;
    switch (tab) {
      case 1:
        for (int c = 0; c < 4; ++c) put(r, c, s.category_points ? s.category_points(p, CATEGORIES[c]) : 0, false);
        put(r, 4, s.total ? s.total(p) : 0, true);
        break;
      case 2:
        for (int c = 0; c < 6; ++c) put(r, c, value(p, TAB2[c]), true);
        break;
      case 3: {
        for (int c = 0; c < 5; ++c) put(r, c, value(p, TAB3[c]), true);
        // One cell carries two marks: with "12/3" in row 0 and "9/5" in row 1, row 0 is marked in
        // column 5 and row 1 in column 6.
        const int64_t a = value(p, 91), b = value(p, 32);
        t.cells[size_t(r)][5] = number(a) + "/" + number(b);
        marks[5].v[size_t(r)] = a;
        marks[5].marked = true;
        marks[6].v[size_t(r)] = b;
        marks[6].marked = true;
        break;
      }
      case 4: {
        for (int c = 0; c < 3; ++c) {
          // An event that never happened shows a blank and is stored as 0, which apply_marks
          // skips; otherwise it would win as the earliest time.
          const int64_t when = s.event_time ? s.event_time(p, c) : 0;
          t.cells[size_t(r)][size_t(c)] = when > 0 ? format_time(when) : " ";
          marks[size_t(c)].v[size_t(r)] = when > 0 ? when : 0;
          marks[size_t(c)].marked = true;
          marks[size_t(c)].earliest = true;
        }
        const int64_t explored = value(p, 7), tech = value(p, 17);
        t.cells[size_t(r)][3] = number(explored) + "%";
        marks[3].v[size_t(r)] = explored;
        marks[3].marked = true;
        put(r, 4, tech, true);
        // A count of 0 must not reach the division. The percentage is cut down, so 15 of 40 shows
        // "37%", and this column gets no marks.
        const int64_t available = s.available_researches ? s.available_researches(p) : 0;
        t.cells[size_t(r)][5] = number(available > 0 ? tech * 100 / available : 0) + "%";
        break;
      }
      default:
        for (int c = 0; c < 5; ++c) put(r, c, value(p, TAB5[c]), true);
        t.cells[size_t(r)][5] = value(p, 22) >= 1 && s.text ? s.text(4003) : "";
        break;
    }
  }
  for (int c = 0; c < MARK_COLUMNS; ++c) apply_marks(t, rows, c, marks[size_t(c)]);
  return t;
}

// Mode 0 is settled before anything else. After that a single-player campaign scenario at mode 2
// gets code 5, while a multiplayer game at mode 2 gets 3 or 4 by lobby_launch.
Continue_Choice continue_choice(const Situation& s) {
  constexpr Continue_Choice BACK{9881, 42227, 2}, NEXT{9883, 42228, 5}, MENUS{9882, 42229, 4},
      CLOSE{9884, 42230, 3};
  if (s.mode == 0) return {9881, 42227, 1};
  if (!s.multiplayer) {
    if (s.campaign_scenario) return s.mode == 2 ? NEXT : BACK;
    if (s.campaign_from_save) return NEXT;
    return s.mode == 2 ? MENUS : BACK;
  }
  if (s.mode == 1) return BACK;
  return s.lobby_launch ? CLOSE : MENUS;
}

bool offers_restart(const Situation& s) { return !s.multiplayer && (s.mode == 1 || s.mode == 2); }

}  // namespace achievements
