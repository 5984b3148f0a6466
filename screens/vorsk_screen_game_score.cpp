// The Game Screen's score lines over the map, filled from the bottom up in the mini-map's
// display mode: the players' scores with their team averages, the local player's units by
// kind, or its economy (idle and working gatherers, market prices).
#include <cstdio>
#include <string>
#include <vector>

#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_speed.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "screens/score_lines.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_host.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_diamond_map_view.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using namespace ui;

namespace {

// Reads figures from the world, the local player and the communications handler, turns them into
// text and puts them in one shared set of message panels. refresh_score_lines chooses one of three
// update methods, and each of these passes its text to set_score_line with a position counted from
// the bottom. clear_score_lines switches off the panels not in use, so a shorter list or a change
// of mode leaves no old text behind. The texts come from the string table by number, and those
// that take two numbers are checked before they are used as formats.
VORSK_Game* app() { return the_vorsk_game(); }

std::string text_of(int id) {
  char buffer[256] = {};
  host::copy_string(id, buffer, sizeof buffer);
  return buffer;
}

// A string-table text as the format of two numbers, used only when it holds just those.
std::string format_two_numbers(const std::string& format, int a, int b) {
  // snprintf trusts its format, so a text that doesn't take exactly two integers must not reach
  // it. Such a text is kept as a plain label with the numbers added: "Price" with 100 and 70 gives
  // "Price 100 70".
  if (!format_fits(format.c_str(), "dd")) return format + " " + std::to_string(a) + " " + std::to_string(b);
  char out[300];
  std::snprintf(out, sizeof out, format.c_str(), a, b);
  return out;
}

int player_score(KVO_Player* p) { return p && p->victory ? p->victory->score_total : 0; }

constexpr ui::Rgb GREY = 0xdfdfdf;

// The unit-count lines: their text and the classes (and one master) they count.
struct Count_Line {
  int text;
  std::vector<int> classes;
  // -1 means the line counts classes alone.
  int master = -1;
};
// The table is built on the first call and then shared by reference, and its order is the order of
// the lines from the bottom up.
const std::vector<Count_Line>& count_lines() {
  static const std::vector<Count_Line> LINES = {
      {20515, {9, 10}},           {20516, {11, 13, 15, 16, 17}}, {20517, {32, 33, 34, 35, 36}, 1239},
      {20518, {37, 38, 39, 40}},  {20519, {43, 48, 59}},         {20520, {47, 53}},
      {20521, {49, 52, 55, 56}},  {20528, {44}},                 {20522, {50, 51}},
      {20524, {54}},              {20525, {14, 45, 58}},         {20526, {57}}};
  return LINES;
}

// The economy counters by the gatherer's master (class 58 at work).
int worker_counter(int master) {
  switch (master) {
    case 124: case 220: return 2;
    case 579: case 581: return 3;
    case 123: case 218: return 4;
    case 122: case 216: return 5;
    case 120: case 354: return 6;
    case 214: case 259: return 7;
    case 156: case 222: return 8;
    case 118: case 212: return 9;
    case 56: case 57: return 11;
    case 590: case 592: return 12;
    // -1 tells the caller to leave this gatherer out of the counters.
    default: return -1;
  }
}

}  // namespace

// An index outside 0 to 7 gives white, which is also how a row without a player, passed as -1,
// gets its colour.
ui::Rgb VORSK_Screen_Game::score_colour(int colour_index) {
  static constexpr ui::Rgb COLOURS[8] = {0xeba66e, 0x6464ff, 0x00ff00, 0x00ffff, 0xffff00, 0xe86cf1, 0xdfdfdf, 0x15b4ff};
  return colour_index >= 0 && colour_index < 8 ? COLOURS[colour_index] : 0xffffff;
}

// Fills the line at panel index (from the bottom), or returns false when all are used.
bool VORSK_Screen_Game::set_score_line(int from_bottom, const std::string& text, ui::Rgb colour, int font,
                                       int picture1, int picture2) {
  if (from_bottom < 0 || from_bottom >= SCORE_LINES) return false;
  // The array runs from top to bottom, so the position is mirrored: 0 is the last panel and
  // SCORE_LINES - 1 the first.
  pnl_msg* line = score_lines[size_t(SCORE_LINES - 1 - from_bottom)];
  if (!line) return false;
  int w = 0, h = 0;
  Font_Ref f = host::get_font(font, &w, &h);
  KVO_Shape* shape = misc_icons;
  // A negative picture number means no picture, and then no shape is passed for it either.
  line->show_picture_message(5, text.c_str(), colour, 0, f, w, h, picture1 >= 0 ? shape : nullptr, picture1,
                             picture2 >= 0 ? shape : nullptr, picture2);
  line->set_active(1);
  return true;
}

void VORSK_Screen_Game::clear_score_lines(int from_bottom) {
  for (int i = from_bottom; i < SCORE_LINES; ++i)
    if (pnl_msg* line = score_lines[size_t(SCORE_LINES - 1 - i)]) line->set_active(0);
}

void VORSK_Screen_Game::refresh_score_lines() {
  if (!score_display) return;
  // Without a mini-map the scores are shown. A mode other than 0, 1 or 2 leaves the lines as they
  // are.
  switch (mini_map ? mini_map->get_display_mode() : 0) {
    case 0: update_score_lines(); break;
    case 1: update_military_lines(); break;
    case 2: update_statistics_lines(); break;
    default: break;
  }
}

void VORSK_Screen_Game::update_score_lines() {
  VORSK_Game* g = app();
  if (!g || !world) return;
  const int players = int(world->players.size());
  // Number 0 and numbers past the end give null, which the callbacks below turn into a score of 0
  // or a plain false.
  auto player_of = [&](int n) { return n > 0 && n < players ? world->players[size_t(n)].get() : nullptr; };
  score_lines::Score_Source s;
  s.slot_count = g->get_number_players();
  s.player_count = players;
  s.slot_player = [&](int slot) { return g->get_slot_player(slot); };
  s.score = [&](int n) { return player_score(player_of(n)); };
  s.allied_victory = [&](int n) { return player_of(n) && player_of(n)->get_allied_victory() != 0; };
  // An alliance counts only when it is mutual: each player's diplomacy towards the other must be
  // 0.
  s.allies = [&](int a, int b) {
    return player_of(a) && player_of(b) && player_of(a)->get_diplomacy(b) == 0 && player_of(b)->get_diplomacy(a) == 0;
  };
  const std::vector<score_lines::Score_Row> rows = score_lines::make_score_rows(s);
  // The best row is at the top: the last row goes to the bottom line.
  const int n = int(rows.size());
  const std::string a = text_of(3106), b = text_of(3107);
  KVO_Comm_Handler* comm = g->comm_handler;
  const bool multiplayer = g->is_multiplayer() != 0;
  const VORSK_World* vw = dynamic_cast<const VORSK_World*>(world);
  const int victory_kind = vw ? vw->victory_kind : 0;
  // A slot's turn time is the frame time its machine last reported.
  auto turn_time = [&](int slot) {
    return comm && comm->speed && slot >= 1 && slot <= 9 ? comm->speed->frame[size_t(slot)] : 0;
  };
  auto comm_state = [&](int slot) { return comm ? comm->get_player_state(slot) : 0; };
  // This is an index into rows, not a slot, as the loop compares it with i. -1 matches no row.
  const int slowest = multiplayer && comm ? score_lines::slowest_peer(rows, comm_state, turn_time) : -1;
  for (int i = 0; i < n; ++i) {
    const score_lines::Score_Row& r = rows[size_t(i)];
    KVO_Player* p = player_of(r.player);
    score_lines::Line_Facts f;
    if (comm) f.name = comm->get_player_name(r.slot);
    // The player's own name stands in when there is no communications handler or it has no name
    // for the slot.
    if (f.name.empty() && p) f.name = p->name;
    f.score = r.score, f.average = r.average;
    f.attribute_7 = p && p->attributes.size() > 7 ? p->attributes[7] : 0.0f;
    f.victory_kind = victory_kind;
    // The score detail is the world's display switch that saved games carry; the players keep
    // no mark of their own, so that prefix never shows.
    f.detail = vw && vw->screen_toggle != 0;
    const int state = comm ? comm->get_player_state(r.slot) : 0;
    const bool dropped = comm && comm->is_player_dropped(r.slot) != 0;
    const int font = score_lines::small_font(p && p->game_status == STATUS_LOST, multiplayer, state, dropped) ? 8 : 11;
    int picture1 = -1, picture2 = -1;
    if (multiplayer && comm && state == 2) {
      picture1 = score_lines::latency_frame(comm->get_player_latency(r.slot));
      if (i == slowest) picture2 = score_lines::SLOWEST_FRAME;
    }
    // With four rows, row 0 goes to position 3 and row 3 to position 0.
    set_score_line(n - 1 - i, score_lines::line_text(f, a, b), score_colour(p ? p->get_color_id() : -1), font,
                   picture1, picture2);
  }
  clear_score_lines(n);
}

void VORSK_Screen_Game::update_military_lines() {
  // Clearing comes first, so the lines are blank if there is no local player, and the loop only
  // has to switch on those it fills.
  clear_score_lines(0);
  KVO_Player* p = game_services::local_player();
  if (!p) return;
  auto class_count = [&](int c) { return c >= 0 && c < int(p->built_class_counts.size()) ? p->built_class_counts[size_t(c)] : 0; };
  auto master_count = [&](int m) { return m >= 0 && m < int(p->built_counts.size()) ? p->built_counts[size_t(m)] : 0; };
  int at = 0;
  for (const Count_Line& c : count_lines()) {
    // The master's count is added to the class counts: text 20517 shows classes 32 to 36 plus
    // master 1239.
    int count = c.master >= 0 ? master_count(c.master) : 0;
    for (int k : c.classes) count += class_count(k);
    // A kind with no units takes no line, so the ones shown stay together without gaps.
    if (count <= 0) continue;
    if (!set_score_line(at, format_number(text_of(c.text), count), GREY, 11)) break;
    ++at;
  }
}

void VORSK_Screen_Game::update_statistics_lines() {
  // The cast gives null both for no local player and for one that is not a VORSK_Player.
  VORSK_Player* p = dynamic_cast<VORSK_Player*>(game_services::local_player());
  if (!p) {
    clear_score_lines(0);
    return;
  }
  int counters[14] = {};
  if (p->objects)
    for (KVO_Static_Object* o : p->objects->listed()) {
      if (!o || !o->master) continue;
      const int c = o->master->unit_class;
      // A class 14 object at work matches none of these branches and is not counted.
      if (c == 14 && o->is_idle()) ++counters[0];
      else if (c == 12 || c == 45) ++counters[13];
      else if (c == 58) {
        // Being idle outweighs the kind of work: master 123 adds to counter 4 while working but to
        // counter 10 when idle.
        const int k = o->is_idle() ? 10 : worker_counter(o->master->id);
        if (k >= 0) ++counters[k];
      }
    }
  int at = 0;
  auto add = [&](const std::string& text) {
    // The position moves on only when a line was really filled, so it is also the number of lines
    // in use.
    if (set_score_line(at, text, GREY, 11)) ++at;
  };
  // The prices take the three lowest lines, and only once the player has at least one of master
  // 84. The size test must come first to keep the index in range.
  if (p->built_counts.size() > 84 && p->built_counts[84] > 0)
    for (auto [id, resource] : {std::pair{20500, 1}, {20501, 0}, {20502, 2}})
      add(format_two_numbers(text_of(id), p->get_market_price(resource, 1), p->get_market_price(resource, 2)));
  // Pairs of counter index and text number, listed from the bottom line up.
  static constexpr std::pair<int, int> COUNTERS[] = {{0, 20503},  {2, 20505},  {3, 20527},  {4, 20506}, {5, 20507},
                                                     {6, 20508},  {7, 20509},  {8, 20510},  {9, 20511}, {10, 20512},
                                                     {11, 20513}, {12, 20514}, {13, 20523}};
  for (auto [k, id] : COUNTERS)
    if (counters[k] > 0) add(format_number(text_of(id), counters[k]));
  // Only the lines above the last one filled are switched off, those below having just been
  // rewritten.
  clear_score_lines(at);
}
